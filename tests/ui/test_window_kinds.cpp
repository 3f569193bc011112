// Window kinds: the one list fills the members into the window table, and
// a kind added as its own file with one table row is created, drawn into its
// texture and given its messages without any other change.
#include <GL/glew.h>

#include <cstring>
#include <vector>

#include "gldraw/gldraw_globals.h"
#include "gldraw/text_drawing.h"
#include "probe_panel.h"
#include "ui/messages.h"
#include "ui/window_ids.h"
#include "ui_fixture.h"

namespace {

TEST(WindowKinds, EveryListedKindHasItsRowsAndUnknownKindsNone) {
  EXPECT_TRUE(registerWindowKinds());
  EXPECT_NE(wndRow(kWndAbout).message, nullptr);
  EXPECT_NE(wndRow(kWndCustom1).message, nullptr);  // one kind for the three custom panels
  const struct {
    const char* kind;
    int rows;
  } cases[] = {{"Custom1", 3}, {"Layers", 1}, {"Brprev", 1}, {"Brushgroupicons", 1}, {"Brushpresets", 1},
               {"NoSuchKind", 0}, {"layers", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(setWndKindMembers(c.kind, nullptr, nullptr, nullptr), c.rows) << c.kind;
  registerWindowKinds();  // the members the cases cleared
  // The brush icon, category icon and brush presets windows have builders.
  for (int id : {19, 48, 79}) EXPECT_NE(wndRow(id).create, nullptr) << id;
  // The custom panels are captioned "Custom 1" to "Custom 3".
  EXPECT_EQ(wndRow(23).captionText, 98);
  EXPECT_EQ(wndRow(27).captionText, 99);
  EXPECT_EQ(wndRow(28).captionText, 100);
}

class AboutBoxTest : public UiTest {};

TEST_F(AboutBoxTest, ClosesOnAReleaseOrCancelAndOnNothingElse) {
  for (unsigned closing : {kMsgLeftUp, kMsgCancel}) {
    _wnd& a = wnd[kWndAbout];
    a.popup = 1, a.w = 356, a.h = 150;
    showMenuWnd(kWndAbout, 500, 400);
    for (unsigned other : {kMsgMove, kMsgLeftDown, kMsgConfirm, kMsgKeyDown}) {
      a.getMessage(other);
      EXPECT_TRUE(a.shown) << other;
    }
    a.getMessage(closing);
    EXPECT_FALSE(a.shown) << closing;
    EXPECT_FALSE(irf->modalOpen) << closing;
  }
}

class ProbeKindTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
    saved = replaceWndRow(kProbeRow);
    probeLog = {};
    irf->init();
    // The 80 ids are the table's, so the spare one is not in the creation
    // order: it is made the way init makes every window.
    irf->createWnd(kProbeId);
    for (int i = 0; i < kWindowCount; i++) wnd[i].shown = 0;
    _wnd& p = wnd[kProbeId];
    p.shown = 1;
    p.x = 1500, p.y = 600;
  }
  void TearDown() override {
    if (cvtest::hasGL()) {
      replaceWndRow(saved);
      releaseWndsFonts();
    }
    UiTest::TearDown();
  }
  // The colour the window rendered at (x, y) of its own units.
  _rgba renderedAt(const _wnd& w, int x, int y) {
    std::vector<uint8_t> px(size_t(w.texW) * size_t(w.texH) * 4);
    glBindTexture(GL_TEXTURE_2D, w.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The picture is upside down in the texture.
    const size_t at = (size_t(w.texH) - 1 - size_t(y)) * size_t(w.texW) + size_t(x);
    return {px[at * 4], px[at * 4 + 1], px[at * 4 + 2], px[at * 4 + 3]};
  }
  _wndrow saved{};
};

TEST_F(ProbeKindTest, ANewKindIsCreatedDrawnIntoItsTextureAndTakesItsMessages) {
  _wnd& p = wnd[kProbeId];
  EXPECT_EQ(probeLog.created, 1);
  ASSERT_EQ(p.buttons.size(), 4u);  // the caption's three and its own
  EXPECT_EQ(p.caption, L"Probe");

  irf->drawWnds();
  EXPECT_NE(p.texture, 0u);
  EXPECT_GE(p.renderCount, 1);
  EXPECT_GE(probeLog.laidOut, 1);
  EXPECT_EQ(probeLog.drawn, p.renderCount);
  EXPECT_FLOAT_EQ(p.h, kProbeH);
  const _rgba mark = renderedAt(p, int(kProbeMarkX) + 25, int(kProbeMarkY) + 15);
  EXPECT_EQ(mark.r, 0);
  EXPECT_EQ(mark.g, 255);
  EXPECT_EQ(mark.b, 0);
  const _rgba body = renderedAt(p, 150, 120);
  EXPECT_NE(body.g, 255) << "the mark stays inside its rectangle";

  const _button& b = p.buttons[3];
  const float cx = p.x + b.x + b.w / 2, cy = p.y + b.y + b.h / 2;
  moveTo(cx, cy);  // makes it the active window
  ASSERT_EQ(irf->activeWnd, kProbeId);
  moveTo(cx, cy);
  press(cx, cy);
  release();
  EXPECT_EQ(probeLog.clicks, 1);
  EXPECT_EQ(probeLog.messages, 3);
  // Its caption buttons are its own to call: the close button still closes.
  notRealDrawFl = true;
  p.drawCaption();
  notRealDrawFl = false;
  const _button& close = p.buttons[0];
  moveTo(p.x + close.x + close.w / 2, p.y + close.y + close.h / 2);
  press(mousex, mousey);
  release();
  EXPECT_FALSE(p.shown);
}

}  // namespace
