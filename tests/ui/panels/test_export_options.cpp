// The quick-export options window: its layout, its lists, its fields, its
// presets and its two states.
#include <memory>

#include "../ui_fixture.h"
#include "../../common/test_support.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "files/fast_export.h"
#include "files/files_globals.h"
#include "foundation/strings.h"
#include "gldraw/gldraw_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/panels/export_options/export_options.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

class ExportOptionsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    macProfilePath();
    saved = std::make_unique<_fastexport>(fastexport);
    fastexport = _fastexport();
    for (int id : {kWndCombobox, kWndExportopt}) wndRow(id).create(wnd[id]);
  }
  void TearDown() override {
    closeExportOptions();
    fastexport = *saved;
    if (doc) {
      delete[] doc;
      doc = nullptr;
    }
    UiTest::TearDown();
  }
  _wnd& w() { return wnd[kWndExportopt]; }
  void layout() {
    w().layoutOnly = 1;
    wndRow(kWndExportopt).draw(w());
    w().layoutOnly = 0;
  }
  void send(unsigned msg) { wndRow(kWndExportopt).message(w(), msg); }
  // The shared drop-down answering the window.
  void choose(int tag, int item) {
    irf->combobox.owner = kWndExportopt, irf->combobox.tag = tag, irf->combobox.result = item;
    send(kMsgComboChosen);
  }
  std::unique_ptr<_fastexport> saved;
};

TEST_F(ExportOptionsTest, LayoutAndTheTemplateLists) {
  fastexport.showSettingsWnd();
  layout();
  EXPECT_EQ(w().w, 585);
  EXPECT_EQ(w().h, 710);
  EXPECT_EQ(w().x, (1920 - 585) / 2.0f);
  EXPECT_EQ(w().y, (1080 - 710) / 2.0f);
  EXPECT_TRUE(w().shown);
  EXPECT_EQ(exportOptionsOpener(), 0);
  // The tenth entry of a picture template is the random characters; of a
  // layer template the tenth is the layer name.
  choose(1, 9);
  EXPECT_EQ(fastexport.comps[1].type, 10);
  choose(5, 9);
  EXPECT_EQ(fastexport.comps[5].type, 9);
  choose(2, -1);  // cancelled: nothing changes
  EXPECT_EQ(fastexport.comps[2].type, 5);
  choose(28, 1);
  EXPECT_EQ(fastexport.format, 2);
  choose(120, 4);
  EXPECT_EQ(fastexport.sizeMode, 4);
  choose(9, 1);
  EXPECT_EQ(fastexport.existsMode, 1);
  // A custom text is the field's text: the example follows it.
  choose(3, 2);
  w().edits[3].text = L"end";
  EXPECT_EQ(fastexport.getExampleFname(true), L"Untitled001end");
}

TEST_F(ExportOptionsTest, NumberFieldsKeepTheirRanges) {
  fastexport.sizeMode = 4;
  fastexport.showSettingsWnd();
  layout();
  EXPECT_EQ(w().edits[8].text, L"512");
  EXPECT_GT(w().edits[8].y, 0);     // width shown in mode 4
  EXPECT_LT(w().edits[9].y, -1000); // height not
  _edit& width = w().edits[8];
  width.startInput();
  width.text = L"5";
  width.confirm();
  EXPECT_EQ(fastexport.customWidth, 8);
  EXPECT_EQ(width.text, L"8");
  width.startInput();
  width.text = L"20000";
  width.confirm();
  EXPECT_EQ(fastexport.customWidth, 15000);
  fastexport.sizeMode = 0;
  layout();
  for (int k : {8, 9, 10}) EXPECT_LT(w().edits[size_t(k)].y, -1000) << k;
}

TEST_F(ExportOptionsTest, PresetsRestoreEverySetting) {
  fastexport.showSettingsWnd();
  layout();  // shows the folder: an empty one became the user data folder
  EXPECT_EQ(fastexport.folder, std::wstring(profilePath));
  fastexport.format = 2, fastexport.sizeMode = 3, fastexport.customWidth = 300, fastexport.gap = 7;
  fastexport.comps[3] = {2, L"x"};
  wnd[kWndCombobox].edits[0].text = L"mine";
  irf->combobox.owner = kWndExportopt, irf->combobox.tag = 11, irf->combobox.result = 0;
  send(kMsgComboNamed);
  ASSERT_EQ(fastexport.presets.size(), 1u);
  EXPECT_EQ(fastexport.getCurPresetName(), L"mine");
  const _fastexportpreset kept = fastexport.presets[0];
  // Another step of the quality shows no preset; back again shows it.
  fastexport.quality.val = 9;
  EXPECT_EQ(fastexport.getCurPresetId(), -1);
  fastexport.quality.val = 10;
  EXPECT_EQ(fastexport.getCurPresetName(), L"mine");
  // Everything changed, then the preset chosen again.
  fastexport.format = 1, fastexport.sizeMode = 0, fastexport.customWidth = 512, fastexport.gap = 0;
  fastexport.destMode = 2, fastexport.askFirst = false, fastexport.comps[3] = {0, L""};
  w().edits[3].text.clear();
  choose(12, 0);
  EXPECT_TRUE(fastexport.sameSettings(kept));
  EXPECT_EQ(w().edits[3].text, L"x");
  EXPECT_EQ(w().edits[8].text, L"300");
  // Two equal presets: delete takes the first.
  fastexport.presets.push_back(kept);
  fastexport.presets.back().presetName = L"copy";
  layout();
  const _button& del = w().buttons[5];
  irf->activeWnd = kWndExportopt;
  w().x = 0, w().y = 0;
  mousex = mousestartx = del.x + 5, mousey = mousestarty = del.y + 5;
  pen.penDown = 1;
  send(kMsgLeftDown);
  pen.penDown = 0;
  send(kMsgLeftUp);
  ASSERT_EQ(fastexport.presets.size(), 1u);
  EXPECT_EQ(fastexport.presets[0].presetName, L"copy");
}

TEST_F(ExportOptionsTest, EnterInTheTwoStates) {
  // Settings state: Enter closes.
  fastexport.showSettingsWnd();
  send(kMsgConfirm);
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(irf->modalOpen, 0);

  // Export state: the first export of a document opens it, Enter exports.
  doc = new _DOCUMENT[kDocumentCount];
  cd = 1;
  doc[1].init(20, 10, 1);
  const std::string dir = cvtest::freshFolder("export_options_enter");
  fastexport.destMode = 3;
  fastexport.folder = std::wstring(dir.begin(), dir.end());
  fastexport.hooks.savePicture = [](const std::wstring& path) {
    return writeFileThroughTemporary(path, std::vector<uint8_t>{1});
  };
  fastexport.doExport(0, true, true);
  EXPECT_TRUE(w().shown);
  EXPECT_EQ(exportOptionsOpener(), 1);
  const std::wstring file = fastexport.folder + L"/Untitled_001.jpg";
  EXPECT_FALSE(FileExistsWchar(file));
  send(kMsgConfirm);
  EXPECT_TRUE(FileExistsWchar(file));
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(exportOptionsOpener(), 0);
}

}  // namespace
