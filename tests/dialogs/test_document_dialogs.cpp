// The new-document, image size and canvas size windows: fields, units,
// presets, refusals and the documents they make or change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "../gldraw/gl_target.h"
#include "../ui/ui_fixture.h"
#include "app/frame_rendering.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "dialogs/size_dialogs/size_dialogs.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "gldraw/gldraw_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "foundation/lab_tables.h"
#include "script/script.h"
#include "selection/clipboard.h"
#include "script/script_globals.h"
#include "ui/messages.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

// Holds the text and caption of one message box, so a test can check what was said and count how
// many boxes came up.
struct _box {
  std::wstring text, caption;
};
// At namespace scope because the hook that fills it captures nothing. SetUp clears it, so each
// test counts from zero.
std::vector<_box> boxes;

// Drives the three windows by messages instead of real input. Each test starts with document 1
// open at 1000 x 800 and the windows' controls created, and reads results from the fields, the
// documents and the recorded boxes.
class DocumentDialogsTest : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    // Answers 1 at once, so no warning waits for a user. Null pointers become empty strings, since
    // a std::wstring can't be built from null.
    messageBoxHook = [](const wchar_t* t, const wchar_t* c, int) {
      boxes.push_back({t ? t : L"", c ? c : L""});
      return 1;
    };
    boxes.clear();
    ASSERT_TRUE(GETProfilePath());
    myCreateFolder(std::wstring(profilePath));
    myCreateFolder(std::wstring(profilePath) + L"Data");
    // Other tests share these options, so they are saved for TearDown. The values set here leave
    // room for the undo steps that tests count through ctrlz.pos.
    savedSteps = opt.undoSteps.val, savedMemory = opt.undoMemory.val;
    opt.undoSteps.val = 100, opt.undoMemory.val = 4000;
    canvpres = _canvaspresets();
    newfile.unit = newfile.sizeUnit = 0;
    newfile.lastWidth = newfile.lastHeight = 0;
    newfile.settings.bgMode = 0;
    // The array is made anew for each test and every document is told its own slot, before
    // newCanvas runs on slot 1.
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].newCanvas(1000, 800, L"Untitled");
    // With 2 here OK puts the new document into slot 2 and leaves this one alone;
    // TheUntouchedStartDocumentIsReplaced sets 1 to get the opposite.
    doc[1].modified = 2;
    for (int id : {kWndCombobox, kWndFileNew, kWndImageresize, kWndCanvasresize}) wndRow(id).create(wnd[id]);
    // Both halves of the comma expression hang on the if, so ownScript is set just when this
    // fixture made the script, and TearDown deletes no script it found already there.
    if (!script) script = new _script, ownScript = true;
  }
  void TearDown() override {
    if (ownScript) delete script, script = nullptr;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    opt.undoSteps.val = savedSteps, opt.undoMemory.val = savedMemory;
    canvpres = _canvaspresets();
    UiTest::TearDown();
  }
  _wnd& w(int id) { return wnd[id]; }
  // Runs the window's draw with layoutOnly set before passing the message, so the handler finds
  // the controls placed for the window's present state. The flag is cleared first so that the
  // handler does not run under it.
  void send(int id, unsigned msg) {
    w(id).layoutOnly = 1;
    wndRow(id).draw(w(id));
    w(id).layoutOnly = 0;
    wndRow(id).message(w(id), msg);
  }
  // Stands in for a pick from a drop-down list: the answer must be in irf->combobox before the
  // message arrives. In the new-document window the tests use tag 0 for the preset, 1 for the unit
  // and 2 for the background.
  void choose(int id, int tag, int item) {
    irf->combobox.owner = id, irf->combobox.tag = tag, irf->combobox.result = item;
    send(id, kMsgComboChosen);
  }
  // Types text into field k of window id and confirms it.
  void type(int id, int k, const std::wstring& t) {
    // The text is set after startInput, so it replaces what the field held, and confirm then turns
    // it into the number. In millimetres at 72 dpi, 25.4 ends as 72.
    _edit& e = w(id).edits[size_t(k)];
    e.startInput();
    e.text = t;
    e.confirm();
  }
  // The first move lays the window out, so the button's place is current when its centre is worked
  // out. The window's scale is not multiplied in, so the centre is exact at scale 1.
  void clickButton(int id, int i) {
    send(id, kMsgMove);
    const _button& b = w(id).buttons[size_t(i)];
    const float x = w(id).x + b.x + b.w / 2, y = w(id).y + b.y + b.h / 2;
    // Old, present and start positions are all the same point, so the press carries no movement.
    // The second move lets the window meet the pointer there before the button goes down.
    mouseoldx = mousex = mousestartx = x, mouseoldy = mousey = mousestarty = y;
    send(id, kMsgMove);
    pen.penDown = 1;
    send(id, kMsgLeftDown);
    pen.penDown = 0;
    send(id, kMsgLeftUp);
  }
  // A size field's number is in pixels whatever unit is shown, while text gives what the user
  // sees: 50 typed as percent of 1000 reads 500 here.
  float number(int id, int k) { return w(id).edits[size_t(k)].number; }
  std::wstring text(int id, int k) { return w(id).edits[size_t(k)].text; }

  float savedSteps = 0, savedMemory = 0;
  bool ownScript = false;
};

}  // namespace

TEST_F(DocumentDialogsTest, APresetAndOkMakeItsDocument) {
  canvpres.selected = canvpres.defaultIndex;  // as start-up leaves it
  newDocWnd();
  ASSERT_TRUE(w(kWndFileNew).shown);
  EXPECT_EQ(number(kWndFileNew, 1), 1600) << "the default preset's size the first time";
  EXPECT_EQ(text(kWndFileNew, 0), L"Untitled 1");
  choose(kWndFileNew, 0, 2);
  EXPECT_EQ(w(kWndFileNew).items[0].text, L"1920x1080 (Full HD)");
  EXPECT_EQ(text(kWndFileNew, 1), L"1920");
  choose(kWndFileNew, 2, 1);  // black background
  EXPECT_EQ(newfile.settings.bgMode, 1);
  send(kWndFileNew, kMsgConfirm);
  EXPECT_FALSE(w(kWndFileNew).shown);
  // Slot 2, because SetUp marked document 1 as changed.
  ASSERT_EQ(cd, 2);
  EXPECT_EQ(doc[2].canvas.width, 1920);
  EXPECT_EQ(doc[2].canvas.height, 1080);
  EXPECT_EQ(doc[2].bgMode, 1);
  EXPECT_EQ(doc[2].bgColor.packed(), (_rgba{0, 0, 0, 255}).packed());
  EXPECT_EQ(doc[2].name, L"Untitled 1");
  EXPECT_EQ(doc[1].canvas.width, 1000) << "the changed document stays";
  EXPECT_EQ(newfile.lastWidth, 1920);
}

TEST_F(DocumentDialogsTest, TheUntouchedStartDocumentIsReplaced) {
  // Lowered from the 2 set in SetUp, so OK reuses slot 1: cd stays 1 and slot 2 is not opened.
  doc[1].modified = 1;
  newDocWnd();
  type(kWndFileNew, 1, L"640");
  type(kWndFileNew, 2, L"480");
  send(kWndFileNew, kMsgConfirm);
  EXPECT_EQ(cd, 1);
  EXPECT_EQ(doc[1].canvas.width, 640);
  EXPECT_EQ(doc[1].canvas.height, 480);
  EXPECT_FALSE(doc[2].isOpen());
}

TEST_F(DocumentDialogsTest, TypedSizesAreKeptInPixels) {
  newDocWnd();
  choose(kWndFileNew, 1, 2);  // millimetres
  type(kWndFileNew, 1, L"25.4");
  // 25.4 mm is one inch, which is 72 pixels at 72 dpi. Going back to pixels below changes the text
  // and leaves this number as it is.
  EXPECT_FLOAT_EQ(number(kWndFileNew, 1), 72);
  choose(kWndFileNew, 1, 0);
  EXPECT_EQ(text(kWndFileNew, 1), L"72");
  const float h = number(kWndFileNew, 2);
  // Field 3 is the resolution. Going from 72 to 144 doubles the pixels, so the width goes from 72
  // to 144 and the height to twice the value read just before.
  type(kWndFileNew, 3, L"144");
  EXPECT_FLOAT_EQ(number(kWndFileNew, 1), 144);
  EXPECT_FLOAT_EQ(number(kWndFileNew, 2), 2 * h);
  EXPECT_EQ(text(kWndFileNew, 1), L"144");
}

TEST_F(DocumentDialogsTest, ASizeOutsideTheLimitWarnsAndTheDialogStays) {
  newDocWnd();
  // One below the lower limit of 8. The refusal must leave three traces: one box, the window still
  // open and no document in slot 2.
  type(kWndFileNew, 1, L"7");
  send(kWndFileNew, kMsgConfirm);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Warning");
  EXPECT_EQ(boxes[0].text, L"Canvas size must be from 8 to 30000 pixels");
  EXPECT_TRUE(w(kWndFileNew).shown);
  EXPECT_FALSE(doc[2].isOpen());
}

TEST_F(DocumentDialogsTest, PresetsAreAddedUpToThirtySixAndDeletingKeepsTheDefault) {
  newDocWnd();
  while (canvpres.items.size() < 35) canvpres.items.push_back(canvpres.items[0]);
  // Button 2 adds a preset. With 35 in the list the thirty-sixth is still allowed, so the name
  // prompt opens without a warning.
  clickButton(kWndFileNew, 2);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(irf->combobox.owner, kWndFileNew) << "the name prompt opens";
  // The name prompt answers.
  irf->combobox.owner = kWndFileNew, irf->combobox.tag = 2, irf->combobox.result = 0;
  // Gives the prompt the one edit field from which the name is read, without drawing the prompt.
  wnd[kWndCombobox].edits.resize(1);
  wnd[kWndCombobox].edits[0].text = L"Mine";
  send(kWndFileNew, kMsgComboNamed);
  ASSERT_EQ(canvpres.items.size(), 36u);
  EXPECT_EQ(canvpres.items.back().name, L"Mine");
  EXPECT_EQ(canvpres.selected, 35);
  wnd[kWndCombobox].shown = 0;
  // The list now holds 36, so the same click is refused and the count stays.
  clickButton(kWndFileNew, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Too many presets");
  EXPECT_EQ(boxes[0].caption, L"Corvendale");
  EXPECT_EQ(canvpres.items.size(), 36u);
  // A second object reads the list back, which shows that adding a preset also saved it. A fresh
  // list holds 13, so 36 can come from the load alone.
  _canvaspresets read;
  ASSERT_TRUE(read.loadPresetsList());
  EXPECT_EQ(read.items.size(), 36u);
  // Deleting a preset before the default leaves the same preset the default.
  canvpres = _canvaspresets();
  choose(kWndFileNew, 0, 3);
  ASSERT_EQ(canvpres.selected, 3);
  clickButton(kWndFileNew, 3);
  EXPECT_EQ(canvpres.items.size(), 12u);
  // Item 3 stood before the default, so the default's index drops from 8 to 7 and still names the
  // 1600x900 preset. The deleted preset was the selected one, which leaves -1.
  EXPECT_EQ(canvpres.defaultIndex, 7);
  EXPECT_EQ(canvpres.items[7].name.rfind(L"1600x900*", 0), 0u);
  EXPECT_EQ(canvpres.selected, -1);
}

TEST_F(DocumentDialogsTest, APresetChosenOnATallScreenStopsMatching) {
  newDocWnd();
  // Taller than wide, so the 1920 x 1080 preset is applied turned round, as 1080 x 1920.
  WindowWidth = 1080, WindowHeight = 1920;
  choose(kWndFileNew, 0, 2);
  EXPECT_EQ(number(kWndFileNew, 1), 1080);
  EXPECT_EQ(number(kWndFileNew, 2), 1920);
  // On the next move the fields are matched against the presets again. 1080 x 1920 is not the
  // preset's own 1920 x 1080, so the selection drops to -1 and the label changes.
  send(kWndFileNew, kMsgMove);
  EXPECT_EQ(w(kWndFileNew).items[0].text, std::wstring(locText(540)));
  EXPECT_EQ(canvpres.selected, -1);
}

TEST_F(DocumentDialogsTest, CanvasSizeWithTheCentreAnchorIsOneStep) {
  startCanvasResizeWnd();
  ASSERT_TRUE(w(kWndCanvasresize).shown);
  EXPECT_EQ(text(kWndCanvasresize, 0), L"1000");
  const int steps = doc[1].ctrlz.pos;
  const int64_t x0 = doc[1].layers[doc[1].currentLayer].offsetX;
  // Five columns fewer is 2.5 on each side of the centre, which has to come out as 2 whole pixels.
  // The crop and the layers' shift must share one undo step.
  type(kWndCanvasresize, 0, L"995");
  send(kWndCanvasresize, kMsgConfirm);
  EXPECT_FALSE(w(kWndCanvasresize).shown);
  EXPECT_EQ(doc[1].canvas.width, 995);
  EXPECT_EQ(doc[1].ctrlz.pos, steps + 1);
  EXPECT_EQ(doc[1].layers[doc[1].currentLayer].offsetX, x0 + 2) << "x offset -2 moves the layers by +2";
}

TEST_F(DocumentDialogsTest, PercentAndProportionsInTheImageSizeDialog) {
  // The two units are kept apart, and they are set differently here so that percent leaking into
  // the new-document unit would show.
  newfile.unit = kUnitMillimetres;
  newfile.sizeUnit = kUnitPercent;
  startImageResizeWnd();
  EXPECT_EQ(text(kWndImageresize, 0), L"100.00");
  type(kWndImageresize, 0, L"50");
  // Half of 1000 is 500, and the kept proportions take the height from 800 to 400.
  EXPECT_FLOAT_EQ(number(kWndImageresize, 0), 500);
  EXPECT_FLOAT_EQ(number(kWndImageresize, 1), 400);
  send(kWndImageresize, kMsgConfirm);
  EXPECT_EQ(doc[1].canvas.width, 500);
  EXPECT_EQ(doc[1].canvas.height, 400);
  EXPECT_EQ(newfile.unit, kUnitMillimetres) << "percent is not the new-document unit";
  // 1000 x 500, pixels: 2000 typed shows 1000 in the height at once.
  doc[1].newCanvas(1000, 500, L"Untitled");
  newfile.sizeUnit = kUnitPixels;
  startImageResizeWnd();
  _edit& width = w(kWndImageresize).edits[0];
  // The text is typed but not confirmed. The char message alone must update the other field's
  // text, 2000 * 500 / 1000 = 1000; its number is checked after confirm.
  width.startInput();
  width.text = L"2000";
  send(kWndImageresize, kMsgChar);
  EXPECT_EQ(text(kWndImageresize, 1), L"1000");
  width.confirm();
  EXPECT_FLOAT_EQ(number(kWndImageresize, 1), 1000);
  // 72 to 144 dpi doubles the pixels.
  startImageResizeWnd();
  type(kWndImageresize, 2, L"144");
  EXPECT_FLOAT_EQ(number(kWndImageresize, 0), 2000);
  EXPECT_FLOAT_EQ(number(kWndImageresize, 1), 1000);
}

TEST_F(DocumentDialogsTest, ResizesAreRefusedWhileAScriptRecords) {
  // In this mode both windows must refuse OK with one warning, stay open and leave the canvas at
  // 1000. It is set back to 0 at the end because the script can outlive the test.
  script->mode = 3;
  for (int id : {kWndCanvasresize, kWndImageresize}) {
    boxes.clear();
    id == kWndCanvasresize ? startCanvasResizeWnd() : startImageResizeWnd();
    type(id, 0, L"900");
    send(id, kMsgConfirm);
    EXPECT_TRUE(w(id).shown) << id;
    EXPECT_EQ(doc[1].canvas.width, 1000) << id;
    ASSERT_EQ(boxes.size(), 1u) << id;
    EXPECT_EQ(boxes[0].caption, L"Warning");
  }
  script->mode = 0;
}

TEST_F(DocumentDialogsTest, ACopiedPictureProposesItsSizeUnlessASliver) {
  struct Row {
    int w, h, wantW, wantH;
  } rows[] = {{12, 5, 1600, 900}, {5, 40, 1600, 900}, {40, 30, 40, 30}};
  const bool had = clip.hasContent;
  const int cw = clip.width, ch = clip.height;
  for (const Row& r : rows) {
    clip.hasContent = true, clip.width = r.w, clip.height = r.h;
    newDocWnd();
    EXPECT_EQ(number(kWndFileNew, 1), r.wantW) << r.w << "x" << r.h;
    EXPECT_EQ(number(kWndFileNew, 2), r.wantH) << r.w << "x" << r.h;
    send(kWndFileNew, kMsgCancel);
  }
  clip.hasContent = had, clip.width = cw, clip.height = ch;
}

// The LAB tables (100 MB, written whole) are made only for a document that
// crosses between RGB and LAB; an RGB document after an RGB one leaves them
// unmade.
TEST_F(DocumentDialogsTest, AnRgbDocumentAfterAnRgbOneMakesNoLabTables) {
  // The second number in statm counts resident pages, so it is multiplied by the page size to give
  // bytes. A file that can't be opened or parsed gives -1, which the check on the first reading
  // catches.
  auto resident = [] {
    long total = 0, pages = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return int64_t(-1);
    const int n = std::fscanf(f, "%ld %ld", &total, &pages);
    std::fclose(f);
    return n == 2 ? int64_t(pages) * sysconf(_SC_PAGESIZE) : int64_t(-1);
  };
  // Tables left by an earlier test would already be counted in the first reading and hide a new
  // allocation.
  _mlab::releaseTables();
  const int64_t before = resident();
  ASSERT_GT(before, 0);
  newDocWnd();
  newfile.settings.colorMode = 0;
  send(kWndFileNew, kMsgConfirm);
  ASSERT_EQ(cd, 2);
  EXPECT_FALSE(doc[2].isColorModeLAB());
  // 40 MB leaves room for the document itself, about 5.8 MB for one 1600 x 900 layer of four bytes
  // a pixel, and stays well under the size of the tables.
  EXPECT_LT(resident() - before, int64_t(40) << 20);
}

TEST_F(DocumentDialogsTest, ALabDocumentShowsWhitePaperAsWhite) {
  ASSERT_TRUE(_mlab::haveTables());
  newDocWnd();
  newfile.settings.colorMode = 1;
  send(kWndFileNew, kMsgConfirm);
  ASSERT_EQ(cd, 2);
  _DOCUMENT& d = doc[2];
  ASSERT_TRUE(d.isColorModeLAB());
  d.refresh();
  // The put rectangle is set to the whole canvas, so drawSubImage fills renderdata everywhere,
  // including the pixel read below.
  d.canvas.putx1 = 0, d.canvas.puty1 = 0, d.canvas.putx2 = d.canvas.width, d.canvas.puty2 = d.canvas.height;
  d.canvas.drawSubImage();
  ASSERT_NE(d.renderdata, nullptr);
  // Column 10 of the middle row, four bytes a pixel. At 1600 x 900 the offset is (450 * 1600 + 10)
  // * 4 = 2880040.
  const uint8_t* p = d.renderdata + (size_t(d.canvas.height / 2) * size_t(d.canvas.width) + 10) * 4;
  _rgba shown;
  _mlab::LAB2RGB_table(_rgba{p[0], p[1], p[2], 255}, &shown);
  EXPECT_GE(shown.r, 254);
  EXPECT_GE(shown.g, 254);
  EXPECT_GE(shown.b, 254);
  // SetUp does not reset the colour mode, so a LAB setting left here would carry over into later
  // tests.
  newfile.settings.colorMode = 0;
}

// A stroke in blue in a LAB document made by the window (its LAB bytes, as
// the brush lays the main colour down) reaches the screen in blue's hue,
// beside paper that reaches it white.
TEST_F(DocumentDialogsTest, ALabDocumentShowsABlueStrokeInBluesHue) {
  ASSERT_TRUE(_mlab::haveTables());
  newDocWnd();
  newfile.settings.colorMode = 1;
  send(kWndFileNew, kMsgConfirm);
  newfile.settings.colorMode = 0;
  ASSERT_EQ(cd, 2);
  _DOCUMENT& d = doc[2];
  ASSERT_TRUE(d.isColorModeLAB());
  _rgba blue;
  _mlab::RGB2LAB_table(_rgba{0, 0, 255, 255}, &blue);
  _layer& l = d.layers[d.currentLayer];
  // Paints a block 64 wide and 128 high at the canvas's top left, straight into the layer's tiles.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x) {
      // Canvas coordinates become layer coordinates by adding the layer's offset. Tiles are 128
      // pixels a side, so the shift by 7 picks the tile and the mask the pixel in it: 130 is tile
      // 1, pixel 2.
      const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
      uint8_t* p = l.tileForWrite(int(gx >> 7), int(gy >> 7)) + ((gy & 127) * 128 + (gx & 127)) * 4;
      p[0] = blue.r, p[1] = blue.g, p[2] = blue.b, p[3] = 255;
    }
  // Writing into the tiles by hand went round the brush, so what the layer derives from its pixels
  // is worked out again before the composite reads it.
  l.optSetFullBox();
  l.calculateMinmaxtileAll();
  l.calculateOpt();
  shad.preinit();  // the shared quad the canvas pass draws its tiles with
  if (!shirf.enabled) shirf.init();
  ASSERT_TRUE(shirf.enabled);
  d.remakeUnderlayerInstant();
  d.refresh();
  _canvas& c = d.canvas;
  c.putx1 = 0, c.puty1 = 0, c.putx2 = c.width, c.puty2 = c.height;
  c.drawSubImage();
  ASSERT_NE(c.textures, nullptr);
  // At the origin, at scale 1 and unturned, a canvas column lands on the same column of the 256 x
  // 128 target.
  c.posx = c.posy = 0, c.scale = 1, c.angle = 0;
  const int savedW = WindowWidth, savedH = WindowHeight;
  WindowWidth = 256, WindowHeight = 128;
  gltest::Pixel stroke, paper;
  {
    gltest::Target t(256, 128);
    ASSERT_TRUE(t.complete());
    renderCanvas();
    glFinish();
    // Column 32 is the middle of the 64-pixel stroke and column 200 is bare paper. Row 64 is
    // halfway up, so the reading does not depend on which way up the rows run.
    stroke = t.at(32, 64), paper = t.at(200, 64);
  }
  WindowWidth = savedW, WindowHeight = savedH;
  EXPECT_GE(paper.r, 254);
  EXPECT_GE(paper.g, 254);
  EXPECT_GE(paper.b, 254);
  // The limits leave some room because the colour goes to LAB bytes and back, and whole bytes do
  // not bring it back exactly.
  EXPECT_GE(stroke.b, 245) << stroke.r << " " << stroke.g << " " << stroke.b;
  EXPECT_LE(stroke.r, 12);
  EXPECT_LE(stroke.g, 12);
}

TEST_F(DocumentDialogsTest, TheSizeWindowsOpenCentredWithTheirLabelsBeforeTheFields) {
  const int savedWidth = WindowWidth;
  WindowWidth = 1600;
  for (int id : {kWndImageresize, kWndCanvasresize}) {
    // A place that is not the centre, so the x checked below must come from the opening. 800 is
    // half the window width and 178 half the dialog's, before scaling.
    w(id).x = 200;
    id == kWndCanvasresize ? startCanvasResizeWnd() : startImageResizeWnd();
    ASSERT_TRUE(w(id).shown) << id;
    EXPECT_FLOAT_EQ(w(id).x, 800 - 178 * Scale(id)) << id;
    send(id, kMsgMove);
    // Width and height 60 left of their fields, the resolution 80.
    const int gaps[3] = {60, 60, 80};
    for (int k = 0; k < 3; ++k) {
      const _edit& e = w(id).edits[size_t(k)];
      EXPECT_EQ(e.labelX, int(e.x) - gaps[k]) << id << " field " << k;
    }
    send(id, kMsgCancel);
  }
  WindowWidth = savedWidth;
}
