// The document settings window: live changes that Cancel takes back, OK as
// one undo step and one script action, its height and the texture size.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../common/test_support.h"
#include "../ui/ui_fixture.h"
#include "dialogs/document_properties/document_properties.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/options.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/messages.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

class DocumentPropertiesTest : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    savedSteps = opt.undoSteps.val, savedMemory = opt.undoMemory.val;
    opt.undoSteps.val = 100, opt.undoMemory.val = 4000;
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].newCanvas(300, 200, L"Untitled");
    for (int id : {kWndCombobox, kWndDocprop}) wndRow(id).create(wnd[id]);
    if (!script) script = new _script, ownScript = true;
    script->mode = 3;
    showMenuWnd(kWndDocprop, 100, 100);
    send(kMsgMove);
    upload();
  }
  void TearDown() override {
    if (script) script->mode = 0;
    if (ownScript) delete script, script = nullptr;
    delete[] doc;
    doc = nullptr;
    opt.undoSteps.val = savedSteps, opt.undoMemory.val = savedMemory;
    UiTest::TearDown();
  }
  _DOCUMENT& d() { return doc[1]; }
  _wnd& w() { return wnd[kWndDocprop]; }
  void send(unsigned msg) {
    w().layoutOnly = 1;
    wndRow(kWndDocprop).draw(w());
    w().layoutOnly = 0;
    wndRow(kWndDocprop).message(w(), msg);
  }
  void choose(int tag, int item) {
    irf->combobox.owner = kWndDocprop, irf->combobox.tag = tag, irf->combobox.result = item;
    send(kMsgComboChosen);
  }
  void upload() {
    d().refresh();
    d().canvas.putx1 = 0, d().canvas.puty1 = 0;
    d().canvas.putx2 = d().canvas.width, d().canvas.puty2 = d().canvas.height;
    d().canvas.drawSubImage();
  }
  std::vector<uint8_t> composite() {
    upload();
    const size_t n = size_t(d().canvas.width) * size_t(d().canvas.height) * 4;
    return d().renderdata ? std::vector<uint8_t>(d().renderdata, d().renderdata + n) : std::vector<uint8_t>();
  }

  float savedSteps = 0, savedMemory = 0;
  bool ownScript = false;
};

}  // namespace

TEST_F(DocumentPropertiesTest, CancelTakesBackTheLiveChangesWithoutAStep) {
  const std::vector<uint8_t> before = composite();
  ASSERT_FALSE(before.empty());
  const int steps = d().ctrlz.pos;
  choose(2, 1);  // black, at once
  EXPECT_EQ(d().bgMode, 1);
  EXPECT_NE(composite(), before);
  d().paperTexture.underBlend = 5, d().paperTexture.overBlend = 13;  // as the lists set them
  send(kMsgCancel);
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(d().bgMode, 0);
  EXPECT_EQ(d().paperTexture.underBlend, 3);
  EXPECT_EQ(d().paperTexture.overBlend, 12);
  EXPECT_EQ(composite(), before);
  EXPECT_EQ(d().ctrlz.pos, steps);
}

TEST_F(DocumentPropertiesTest, OkIsOneUndoStepAndOneScriptAction) {
  const int steps = d().ctrlz.pos, actions = script->count;
  choose(2, 1);
  choose(2, 0);
  choose(2, 1);
  send(kMsgConfirm);
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(d().bgMode, 1);
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  EXPECT_EQ(script->count, actions + 1);
  EXPECT_EQ(script->actions[size_t(actions)].type, 15);
  // Opened again and closed by OK without a change: the action only.
  showMenuWnd(kWndDocprop, 100, 100);
  send(kMsgMove);
  send(kMsgConfirm);
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  EXPECT_EQ(script->count, actions + 2);
}

TEST_F(DocumentPropertiesTest, HeightFollowsTheTextureAndSmallSizesBecomeTen) {
  send(kMsgMove);
  EXPECT_EQ(w().h, 170);
  d().paperTexture.enabled = 1;
  send(kMsgMove);
  EXPECT_EQ(w().h, 430);
  _polzun& size = w().polzuns[0];
  ASSERT_EQ(size.paramId, 229);
  size.setParam(5);
  EXPECT_EQ(d().paperTexture.sizeValue.val, 10);
  EXPECT_EQ(d().paperTexture.size, 10);
  d().paperTexture.enabled = 0;
}
