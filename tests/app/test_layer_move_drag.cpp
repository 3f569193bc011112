// The move tool's drag through the program's mouse handlers and turns: a
// step that comes while the canvas has not yet shown the one before is
// passed over, and the last one of a drag is still taken, by the next turn
// or by the release, so the layer comes to rest under the pointer.
#include "spine_fixture.h"

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/canvas_view.h"
#include "document/new_document.h"

namespace {

class LayerMoveDragTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (IsSkipped()) return;
    kept = cd;
    ASSERT_GT(newDoc(300, 200, L"Move"), 0);
    settle();
    brushToolOnBareCanvas();
    tool = maintool = kToolMoveLayer;
    keptSnap = lsnap.enabled;
    lsnap.enabled = 0;  // the offsets follow the pointer alone
  }
  void TearDown() override {
    if (IsSkipped()) return;
    lsnap.enabled = keptSnap;
    tool = maintool = kToolBrush;
    doc[cd].modified = 0;
    doc[cd].deleteDoc();
    cd = kept;
  }
  static void settle() {
    for (int i = 0; i < 200 && (doc[cd].rebuildUnder || doc[cd].needUpload.load()); i++) MyIdle();
  }
  // The layer's offset a drag from x0 to x1 on the row y gives.
  static int64_t offsetAfter(float x0, float x1, float y) {
    const _layer& l = doc[cd].layers[doc[cd].currentLayer];
    return l.offsetX + int64_t(std::lround(calPoint(x0, y).x - calPoint(x1, y).x));
  }
  int kept = 1;
  uint8_t keptSnap = 0;
};

}  // namespace

TEST_F(LayerMoveDragTest, TheLastStepOfADragIsTakenThoughTheCanvasWasBehind) {
  const float y = float(WindowHeight / 2), x0 = float(WindowWidth / 2);
  for (const bool heldThroughATurn : {true, false}) {
    SCOPED_TRACE(heldThroughATurn ? "held, then a turn" : "let go at once");
    const _layer& l = doc[cd].layers[doc[cd].currentLayer];
    const int64_t want = offsetAfter(x0, x0 + 80, y);
    onMouseMove(x0, y);
    onMouseLeftDown(mousex, mousey);
    onMouseMove(x0 + 40, y);
    ASSERT_NE(doc[cd].needUpload.load(), 0) << "the first step waits to be shown";
    // The drag's last step comes before a turn has shown the first.
    onMouseMove(x0 + 80, y);
    if (heldThroughATurn) {
      // The turns after the canvas has shown the first step take it.
      for (int i = 0; i < 20 && l.offsetX != want; i++) MyIdle();
      EXPECT_EQ(l.offsetX, want) << "the turns take the step passed over";
    }
    onMouseLeftUp(mousex, mousey);
    EXPECT_EQ(l.offsetX, want) << "the layer rests under the pointer's release";
    settle();
  }
}
