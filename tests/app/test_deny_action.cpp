// Which tools the program refuses on which layers: each case builds its
// layers, folders, masks and clipping with the layer commands on a fresh
// document and asks the brush, the move tool, the fill, the gradient and a
// selection tool in turn.
#include <functional>
#include <string>

#include "spine_fixture.h"

#include "app/brush_tool.h"
#include "app/commands.h"
#include "document/layer_actions.h"
#include "document/new_document.h"
#include "stroke/mazok.h"

namespace {

_DOCUMENT& denyDoc() { return doc[cd]; }

// The layer commands wait for the compositor's rebuild of the layers below.
void denySettle() {
  for (int i = 0; i < 200 && (denyDoc().rebuildUnder || denyDoc().needUpload.load()); i++) MyIdle();
}

// Each a layer command, then the rebuild it started.
void denyNewLayer() { newLayer(), denySettle(); }
void denyNewFolder() { newFolder(), denySettle(); }
void denyNewMask() { newMaskLayer(), denySettle(); }
void denyToggleVisible(int slot) { cmd::layerVisible(slot), denySettle(); }
void denyClip() { clippingLayerOnOff(), denySettle(); }
void denyLock() { layersLockOnOff(), denySettle(); }

struct DenyCase {
  const char* name;
  std::function<void()> build;  // from a document of one plain layer, slot 0
  const char* refused;          // the tools refused, "b" brush, "m" move, "f" fill, "g" gradient
};

const DenyCase kDenyCases[] = {
    {"a plain layer", [] {}, ""},
    {"a hidden layer", [] { denyToggleVisible(0); }, "bmfg"},
    {"a locked layer: the move tool checks the lock itself", [] { denyLock(); }, "bfg"},
    {"two layers selected", [] { denyNewLayer(), denyDoc().bundle.addToBundle(0); }, "bfg"},
    {"two hidden layers selected",
     [] {
       denyNewLayer();
       denyToggleVisible(0), denyToggleVisible(denyDoc().currentLayer);
       denyDoc().bundle.addToBundle(0);
     },
     "bmfg"},
    {"the current of two selected hidden, the other shown",
     [] {
       denyNewLayer();
       denyToggleVisible(0);
       denyDoc().bundle.addToBundle(0);
     },
     "bfg"},
    {"a folder", [] { denyNewFolder(); }, "bfg"},
    {"a layer in a shown folder", [] { denyNewFolder(), denyNewLayer(); }, ""},
    {"a layer in a hidden folder",
     [] {
       denyNewFolder();
       const int folder = denyDoc().currentLayer;
       denyNewLayer();
       denyToggleVisible(folder);
     },
     "bmfg"},
    {"a layer in a shown folder inside a hidden one",
     [] {
       denyNewFolder();
       const int outer = denyDoc().currentLayer;
       denyNewFolder(), denyNewLayer();
       denyToggleVisible(outer);
     },
     "bmfg"},
    {"a mask over a shown layer", [] { denyNewMask(); }, ""},
    {"a mask over a hidden layer", [] { denyNewMask(), denyToggleVisible(0); }, "bmfg"},
    {"a layer clipped to a shown base", [] { denyNewLayer(), denyClip(); }, ""},
    {"a layer clipped to a hidden base", [] { denyNewLayer(), denyClip(), denyToggleVisible(0); }, "bmfg"},
};

class DenyActionTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    kept = cd;
  }
  void TearDown() override {
    if (!doc) return;
    tool = maintool = kToolBrush;
    cd = kept;
  }
  int kept = 1;
};

}  // namespace

TEST_F(DenyActionTest, EachRuleRefusesItsTools) {
  const struct {
    char key;
    int tool;
  } tools[] = {{'b', kToolBrush}, {'m', kToolMoveLayer}, {'f', kToolFill}, {'g', kToolGradient}};
  for (const DenyCase& c : kDenyCases) {
    const int slot = newDoc(300, 200, L"Deny");
    ASSERT_GT(slot, 0) << c.name;
    denySettle();
    ASSERT_EQ(denyDoc().currentLayer, 0);
    c.build();
    for (const auto& t : tools) {
      tool = maintool = t.tool;
      const bool want = std::string(c.refused).find(t.key) != std::string::npos;
      EXPECT_EQ(denyAction(), want) << c.name << ", tool " << t.tool;
    }
    // The other tools are never refused: a selection works on any layer.
    tool = maintool = kToolRectSelect;
    EXPECT_FALSE(denyAction()) << c.name;
    tool = maintool = kToolBrush;
    denyDoc().modified = 0;
    denyDoc().deleteDoc();
    cd = kept;
  }
}

// A press of the brush where it is refused starts no stroke and changes no
// pixel: a layer inside a hidden folder.
TEST_F(DenyActionTest, ABrushPressInAHiddenFolderPaintsNothing) {
  ASSERT_GT(newDoc(300, 200, L"Deny"), 0);
  denySettle();
  denyNewFolder();
  const int folder = denyDoc().currentLayer;
  denyNewLayer();
  const int inner = denyDoc().currentLayer;
  denyToggleVisible(folder);
  EXPECT_EQ(toolBrush_onMouseLeftDown(float(WindowWidth / 2), float(WindowHeight / 2)), 1);
  EXPECT_TRUE(mazok[0].runs.empty());
  EXPECT_TRUE(denyDoc().layers[inner].minmaxtile.empty());
  denyDoc().modified = 0;
  denyDoc().deleteDoc();
}
