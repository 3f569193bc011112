// The stack queries on a fixture that holds folders, masks and a clipping
// group, with slot numbers unrelated to the stack positions.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "doc_fixture.h"

namespace {

// Bottom to top. F holds A and G; G holds B and its mask BM; FM is F's mask.
struct Row {
  const char* name;
  int slot;
  const char* parent;  // nullptr: top level
  char kind;           // 'l' layer, 'f' folder, 'm' mask, 'c' clipping layer
};
constexpr Row kStack[] = {
    {"P", 12, nullptr, 'l'}, {"C1", 3, nullptr, 'c'}, {"C2", 40, nullptr, 'c'},
    {"C3", 7, nullptr, 'c'}, {"B", 25, "G", 'l'},     {"BM", 26, "G", 'm'},
    {"G", 5, "F", 'f'},      {"A", 0, "F", 'l'},      {"F", 2, nullptr, 'f'},
    {"FM", 31, nullptr, 'm'}, {"T", 150, nullptr, 'l'}};
constexpr int kCount = int(std::size(kStack));

}  // namespace

class LayerStack : public DocTest {
 protected:
  void SetUp() override {
    openDocument(64, 64, 0);
    _DOCUMENT& D = d();
    for (int a = 0; a < kCount; ++a) {
      const Row& r = kStack[a];
      at[r.name] = r.slot;
      _layer& l = D.layers[r.slot];
      l.arrange = a;
      l.init(64, 64, r.slot);
      l.isFolder = r.kind == 'f';
      l.isMask = r.kind == 'm';
      l.clipping = r.kind == 'c';
    }
    for (const Row& r : kStack)
      if (r.parent) D.layers[r.slot].parent = at[r.parent];
    D.layersCount = kCount;
  }

 public:
  _layer& L(const char* name) { return d().layers[at[name]]; }
  int S(const char* name) { return at[name]; }
  std::map<std::string, int> at;
};

TEST_F(LayerStack, FindIdAndMasks) {
  _DOCUMENT& D = d();
  EXPECT_EQ(D.findId(-1), kNoLayer);
  EXPECT_EQ(D.findId(kCount), kNoLayer);
  EXPECT_EQ(D.findId(6), S("G"));
  EXPECT_EQ(D.layerHaveMask(S("B")), S("BM"));
  EXPECT_EQ(D.layerHaveMask(S("F")), S("FM"));
  EXPECT_EQ(D.layerHaveMask(S("T")), kNoLayer);  // top of the stack
  EXPECT_EQ(D.layerHaveMask(S("C1")), kNoLayer);  // an ordinary layer above
  // A deleted layer keeps its old links but holds no position.
  L("T").arrange = -1;
  L("T").state = 1;
  EXPECT_EQ(D.findId(10), kNoLayer);
}

TEST_F(LayerStack, FolderMembership) {
  _DOCUMENT& D = d();
  EXPECT_TRUE(D.layerInFolder(S("B"), S("F")));
  EXPECT_TRUE(D.layerInFolder(S("B"), S("G")));
  EXPECT_FALSE(D.layerInFolder(S("G"), S("G")));
  EXPECT_FALSE(D.layerInFolder(S("P"), S("F")));
  EXPECT_EQ(D.layerInNumFolder(S("P"), 0), 0);
  EXPECT_EQ(D.layerInNumFolder(S("B"), 0), 2);
  EXPECT_EQ(D.layerInNumFolder(S("A"), 5), 6);
  EXPECT_EQ(D.numLayersInFolder(S("F")), 4);
  EXPECT_EQ(D.numLayersInFolder(S("G")), 2);
  // A deleted member still names the folder but is not counted.
  _layer& gone = D.layers[60];
  gone.init(64, 64, 60);
  gone.arrange = -1;
  gone.state = 1;
  gone.parent = S("F");
  EXPECT_EQ(D.numLayersInFolder(S("F")), 4);
  // The live ancestor folder of lowest slot number: F (slot 2), not G (5).
  EXPECT_EQ(D.layerInWhatFolder(S("B")), S("F"));
  EXPECT_EQ(D.layerInWhatFolder(S("T")), kNoLayer);
}

TEST_F(LayerStack, DamagedParentChainsEndTheWalk) {
  _DOCUMENT& D = d();
  L("G").parent = S("B");  // a cycle G -> B -> G
  L("A").parent = 4000;    // outside the slots
  EXPECT_FALSE(D.layerInFolder(S("B"), S("F")));
  EXPECT_FALSE(D.layerInFolder(S("A"), S("F")));
  EXPECT_EQ(D.layerInNumFolder(S("B"), 0), 100);
}

TEST_F(LayerStack, LowestRowOfAFolder) {
  _DOCUMENT& D = d();
  EXPECT_TRUE(D.isLastLayInAnyFolder(S("B")));
  EXPECT_FALSE(D.isLastLayInAnyFolder(S("A")));
  EXPECT_FALSE(D.isLastLayInAnyFolder(S("P")));  // top level
  L("G").open = 0;
  EXPECT_TRUE(D.isLastLayInAnyFolder(S("G")));   // its members are hidden
}

TEST_F(LayerStack, SeekFolderFindsTheOutermostMaskedFolder) {
  _DOCUMENT& D = d();
  int out[4];
  D.seekFolder(S("B"), out);
  EXPECT_EQ(out[0], S("F"));
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 8);
  D.seekFolder(S("F"), out);
  EXPECT_EQ(out[0], S("F"));
  D.seekFolder(S("P"), out);
  for (int v : out) EXPECT_EQ(v, kNoLayer);
  EXPECT_TRUE(D.isHaveMasksInFolderWithMask(0, 10));
  EXPECT_FALSE(D.isHaveMasksInFolderWithMask(0, 7));  // G has no mask
}

TEST_F(LayerStack, ClosedAndHiddenFolders) {
  _DOCUMENT& D = d();
  EXPECT_FALSE(D.isLayerInCloseFolder(S("B")));
  EXPECT_EQ(D.idfOfLastClosedFoldForLayerInIt(S("B")), -1);
  L("G").open = 0;
  EXPECT_TRUE(D.isLayerInCloseFolder(S("G")));
  EXPECT_TRUE(D.isLayerInCloseFolder(S("B")));
  EXPECT_FALSE(D.isLayerInCloseFolder(S("A")));
  EXPECT_EQ(D.idfOfLastClosedFoldForLayerInIt(S("B")), S("G"));
  L("G").open = 1;
  L("F").open = 0;
  EXPECT_TRUE(D.isLayerInCloseFolder(S("G")));  // open, inside a closed one
  L("G").open = 0;
  EXPECT_EQ(D.idfOfLastClosedFoldForLayerInIt(S("B")), S("F"));
  EXPECT_FALSE(D.isLayerInInvisibleFolder(S("B")));
  L("F").visible = 0;
  EXPECT_TRUE(D.isLayerInInvisibleFolder(S("B")));
  EXPECT_FALSE(D.isLayerInInvisibleFolder(S("F")));
}

TEST_F(LayerStack, ClipFindGivesTheBaseOfEachClippedLayer) {
  for (const char* c : {"C1", "C2", "C3"}) EXPECT_EQ(d().clipFind(S(c)), S("P")) << c;
}

struct ClipCase {
  const char* layer;
  std::function<void(LayerStack&)> change;
  bool allowed;
};

class SetClipping : public LayerStack, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SetClipping, Rules) {
  const ClipCase& c = GetParam();
  if (c.change) c.change(*this);
  d().clips[0].buffer = new uint8_t[16];
  EXPECT_EQ(d().setClipping(S(c.layer)), c.allowed) << c.layer;
  // An allowed clipping releases the group buffers for the compositor to rebuild.
  EXPECT_EQ(d().clips[0].buffer == nullptr, c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    LayerStack, SetClipping,
    ::testing::Values(
        ClipCase{"C2", nullptr, true},          // on another clipping layer
        ClipCase{"C1", nullptr, true},
        ClipCase{"BM", nullptr, false},         // a mask
        ClipCase{"G", nullptr, false},          // a folder
        ClipCase{"B", nullptr, false},          // has a mask
        ClipCase{"P", nullptr, false},          // the bottom layer
        ClipCase{"A", nullptr, false},          // lower neighbour is a folder
        ClipCase{"T", nullptr, false},          // lower neighbour is a mask
        ClipCase{"B", [](LayerStack& t) { t.L("BM").isMask = 0; }, false}));  // lower neighbour in another folder

TEST_F(LayerStack, ClippingCorrectClearsOnlyInvalidFlags) {
  _DOCUMENT& D = d();
  L("A").clipping = 1;
  L("T").clipping = 1;
  D.clips[7].buffer = new uint8_t[16];
  D.clippingCorrect();
  EXPECT_EQ(L("A").clipping, 0);
  EXPECT_EQ(L("T").clipping, 0);
  for (const char* c : {"C1", "C2", "C3"}) EXPECT_EQ(L(c).clipping, 1) << c;
  EXPECT_EQ(D.clips[7].buffer, nullptr);
}

TEST_F(LayerStack, ReferenceLayerCorrection) {
  _DOCUMENT& D = d();
  D.refLayer = S("T");  // slot 150, above the layer count: still a live layer
  D.reflayCorrect();
  EXPECT_EQ(D.refLayer, S("T"));
  // Delete T: the reference moves to the bottom layer.
  L("T").arrange = -1;
  L("T").state = 1;
  D.layersCount = kCount - 1;
  D.reflayCorrect();
  EXPECT_EQ(D.refLayer, S("P"));
  D.refLayer = kNoLayer;
  L("A").arrange = 99;  // slot 0 holds no live position
  D.reflayCorrect();
  EXPECT_EQ(D.refLayer, S("P"));
}
