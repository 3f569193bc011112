// The font list: live previews on the selected text layers, Escape taking
// them back as one undo that leaves nothing to redo, choosing as one step,
// and its size.
#include "../ui/text_ui_fixture.h"
#include "panels/font_list/font_list.h"

namespace {

using namespace optionsbar;

// Opens the font list from the options bar, moves over its rows and checks the text layers'
// families, their pixels and the undo position. The selected layers and the current layer have to
// be set before opening, because opening over a selected text records the undo step that the
// previews share. Escape takes that step back and a click keeps it. Without a text, or while one
// is being edited, opening records nothing.
class FontList : public TextUiTest {
 protected:
  void openList() {
    layoutBar();
    const _cheack& c = wnd[kWndUp].items[kItemTextFont];
    clickAt(wnd[kWndUp].x + c.x + c.w / 2, wnd[kWndUp].y + c.y + c.h / 2);
    ASSERT_TRUE(wnd[kWndFontslist].shown);
  }
  // Families other than the one previewed last and the text's own.
  std::vector<int> others(int n) {
    std::vector<int> out;
    // Moving over the row previewed last does nothing, and the text's own family would show no
    // change, so both are left out. At most 20 families are looked at, so the result can be
    // shorter than n.
    for (int i = 0; int(out.size()) < n && i < 20; ++i)
      if (i != fontlist::lastPreviewed() && i != mttool.curFamily) out.push_back(i);
    return out;
  }
  std::wstring name(int i) { return mttool.families[size_t(i)].name; }
  void escape() { irf->sendMessage(kMsgCancel); }
};

TEST_F(FontList, ThreePreviewsThenEscapeGiveTheTextBackWithNothingToRedo) {
  const _mtext& t = makeText(0, L"Ab");
  d().bundle.slots = {0};
  d().currentLayer = 0;
  const std::vector<uint8_t> before = pixels(layer(0));
  const std::vector<std::wstring> fams = families(t);
  const int family = mttool.curFamily;
  openList();
  // Read after opening, so it already includes the step recorded then. That is why Escape ends at
  // pos - 1.
  const int pos = d().ctrlz.pos;
  for (int f : others(3)) {
    hoverRow(f);
    EXPECT_EQ(families(t)[0], name(f));
    EXPECT_EQ(d().ctrlz.pos, pos);  // previews record nothing
  }
  EXPECT_NE(pixels(layer(0)), before);
  escape();
  EXPECT_FALSE(wnd[kWndFontslist].shown);
  EXPECT_FALSE(irf->modalOpen);
  EXPECT_EQ(families(t), fams);
  EXPECT_EQ(pixels(layer(0)), before);
  EXPECT_EQ(mttool.curFamily, family);
  EXPECT_EQ(d().ctrlz.pos, pos - 1);
  EXPECT_LT(d().ctrlz.top, d().ctrlz.pos);  // redo has nothing
  // Passing false steps forward, so this tries a redo, which must leave the text as it is.
  d().ctrlz.undo(d().ctrlz.pos, false);
  EXPECT_EQ(families(t), fams);
}

TEST_F(FontList, ChoosingKeepsTheFamilyAsOneUndoStep) {
  const _mtext& t = makeText(0, L"Ab");
  makeText(1, L"Cd");
  d().bundle.slots = {0, 1};
  d().currentLayer = 0;
  const std::vector<std::wstring> fams = families(t);
  // Read before opening, unlike in the test above, so the expected pos + 1 covers opening, both
  // previews and the choice.
  const int pos = d().ctrlz.pos;
  openList();
  const std::vector<int> f = others(2);
  hoverRow(f[0]);
  hoverRow(f[1]);
  // The mouse is still over the row of f[1], so the press chooses that family.
  press(mousex, mousey);
  release();
  EXPECT_FALSE(wnd[kWndFontslist].shown);
  EXPECT_EQ(families(t)[0], name(f[1]));
  EXPECT_EQ(families(layer(1).text)[0], name(f[1]));
  EXPECT_EQ(d().ctrlz.pos, pos + 1);
  // Undo and redo name the same step: from pos + 1 the step taken back is pos, and afterwards the
  // position itself is the step to redo.
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(families(t), fams);
  d().ctrlz.undo(d().ctrlz.pos, false);
  EXPECT_EQ(families(t)[0], name(f[1]));
  EXPECT_EQ(families(layer(1).text)[0], name(f[1]));
}

TEST_F(FontList, TheLastPreviewedFontIsNotPreviewedAgainAlsoAcrossOpenings) {
  _mtext& t = makeText(0, L"Ab");
  d().bundle.slots = {0};
  d().currentLayer = 0;
  const std::wstring own = families(t)[0];
  openList();
  const std::vector<int> f = others(2);
  hoverRow(f[0]);
  hoverRow(f[1]);
  ASSERT_EQ(families(t)[0], name(f[1]));
  // Changed behind the list's back as a marker: another preview of the same row would overwrite
  // it.
  t.lines[0].runs[0].family = L"Marked";
  hoverRow(f[1], 80);  // the same row again
  EXPECT_EQ(families(t)[0], L"Marked");
  hoverRow(f[0]);
  EXPECT_EQ(families(t)[0], name(f[0]));
  escape();
  ASSERT_EQ(families(t)[0], own);
  openList();
  // f[0] was previewed last before Escape, and closing does not clear that memory, so the text
  // keeps its own family until another row is reached.
  hoverRow(f[0]);  // previewed last at the previous opening
  EXPECT_EQ(families(t)[0], own);
  hoverRow(f[1]);
  EXPECT_EQ(families(t)[0], name(f[1]));
  escape();
}

TEST_F(FontList, WithoutTextHoveringIsInertAndEscapeOnlyCloses) {
  d().bundle.slots = {0};
  d().currentLayer = 0;
  const int pos = d().ctrlz.pos, top = d().ctrlz.top, family = mttool.curFamily, last = fontlist::lastPreviewed();
  openList();
  EXPECT_EQ(d().ctrlz.pos, pos);
  // With no text on the layer, a row must change neither the tool's family nor the memory of the
  // last preview.
  hoverRow(others(1)[0]);
  EXPECT_EQ(mttool.curFamily, family);
  EXPECT_EQ(fontlist::lastPreviewed(), last);
  escape();
  EXPECT_FALSE(wnd[kWndFontslist].shown);
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(d().ctrlz.top, top);
}

TEST_F(FontList, WhileTheTextIsEditedEscapeClosesWithoutUndoing) {
  _mtext& t = makeText(0, L"Ab");
  d().bundle.slots = {0};
  d().currentLayer = 0;
  t.editing = true;
  // Selects both characters of the only line, from position 0 to 2.
  t.selAnchorLine = t.selEndLine = 0, t.selAnchorPos = 0, t.selEndPos = 2;
  const int pos = d().ctrlz.pos;
  openList();
  EXPECT_EQ(d().ctrlz.pos, pos);
  const int f = others(1)[0];
  hoverRow(f);
  EXPECT_EQ(families(t)[1], name(f));  // the selection takes the preview
  escape();
  EXPECT_FALSE(wnd[kWndFontslist].shown);
  // No step was recorded on opening, so Escape has nothing to take back and the previewed family
  // stays.
  EXPECT_EQ(families(t)[1], name(f));
  EXPECT_EQ(d().ctrlz.pos, pos);
}

TEST_F(FontList, TheListIs520WideAndFourFifthsOfTheWindowHigh) {
  for (int height : {1080, 700}) {
    WindowHeight = height;
    _wnd& w = wnd[kWndFontslist];
    w.layoutOnly = 1;
    wndRow(kWndFontslist).draw(w);
    w.layoutOnly = 0;
    EXPECT_EQ(w.w, 520) << height;
    // The window's height is in unscaled units, so four fifths of the screen is divided by the
    // scale: 700 gives 560 before the division.
    EXPECT_FLOAT_EQ(w.h, 0.8f * float(height) / Scale(kWndFontslist)) << height;
  }
  // The height is a global, so it is put back for the tests that follow.
  WindowHeight = 1080;
}

}  // namespace
