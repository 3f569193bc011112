// The paper texture as layers of a PSD file, and files in Lab colours.
#include "document/paper_texture.h"
#include "files/psd.h"
#include "files/psd_document.h"
#include "foundation/lab_tables.h"
#include "files_fixture.h"

namespace {

// Builds PSD layers from a document with a paper texture and checks their order, blend keys,
// opacity and pixels; then writes a Lab PSD, loads it into a document and compares its pixels with
// the conversion table. Both tests work on the shared doc array: the first builds straight from
// document 1, while the second goes through a file on disk and finds its result through cd.
class PsdTextureLab : public FilesTest {};

// A 3 x 2 grey texture, offset by one texel, on a 5 x 4 document with one
// painted layer.
void textureDocument(_DOCUMENT& d) {
  d.init(5, 4, 1);
  d.layersCount = 1;
  d.layers[0].name = L"Ink";
  paintRect(d.layers[0], 0, 0, 5, 4, _rgba{10, 20, 30, 255});
  _doctex& t = d.paperTexture;
  t.docIndex = 1;
  t.enabled = 1;
  t.width = 3;
  t.height = 2;
  // One grey byte per texel, row by row: row 0 is 0, 50, 100 and row 1 is 150, 200, 250.
  t.paperData = new uint8_t[6]{0, 50, 100, 150, 200, 250};
  t.offsetXPx = 1;
  t.offsetYPx = 0;
  // 0.5 * 255 is 127.5, which the built layer holds as 127; 1.0 gives 255.
  t.underOpacity.val = 0.5f;
  t.overOpacity.val = 1.0f;
}

}  // namespace

TEST_F(PsdTextureLab, ThePaperTextureIsALayerOfEachPassItIsOnIn) {
  _DOCUMENT& d = doc[1];
  textureDocument(d);
  // Layer 0 has no other layer under it, so getSubFoldsNum counts 1 with the under texture on and
  // 0 without it.
  d.currentLayer = 0;
  struct Case {
    bool under, over;
    int underBlend, overBlend;
    std::vector<std::string> names;
    // A null key marks a pass that is off; the checks on that pass are skipped, so it is not
    // compared.
    const char* underKey;
    const char* overKey;
    int target;
  };
  const std::vector<std::string> both = {"Canvas Texture", "Ink", "Canvas Texture"};
  for (const Case& c : {Case{true, true, 3, 12, both, "mul ", "over", 1},
                        Case{true, false, 5, 13, {"Canvas Texture", "Ink"}, "lbrn", nullptr, 1},
                        Case{false, true, 1, 13, {"Ink", "Canvas Texture"}, nullptr, "sLit", 0},
                        Case{false, false, 3, 12, {"Ink"}, nullptr, nullptr, 0},
                        Case{true, true, 8, 2, both, "norm", "norm", 1}}) {
    d.paperTexture.underOn = c.under;
    d.paperTexture.overOn = c.over;
    d.paperTexture.underBlend = c.underBlend;
    d.paperTexture.overBlend = c.overBlend;
    psdlib::Psd p;
    ASSERT_TRUE(buildPsdFromDocument(1, p, false));
    std::vector<std::string> names;
    for (const psdlib::Layer& l : p.layers) names.push_back(l.name);
    EXPECT_EQ(names, c.names) << c.under << c.over;
    EXPECT_EQ(getSubFoldsNum(1), c.target) << "the under texture counts below the current layer";
    if (c.under) {
      const psdlib::Layer& u = p.layers.front();
      EXPECT_EQ(u.blendModeKey, c.underKey);
      EXPECT_EQ(u.opacity, 127);
      EXPECT_EQ(u.left, 0);
      EXPECT_EQ(u.width(), 5);
      EXPECT_EQ(u.height(), 4);
      // Alpha first; document pixel (x, y) shows texel ((x + 1) mod 3, y mod 2).
      const uint8_t expect[] = {255, 50, 50, 50, 255, 100, 100, 100, 255, 0, 0, 0};
      // Pixels 0, 1 and 2 take texels 1, 2 and 0, so the third one already shows the wrap at the
      // texture's width.
      EXPECT_EQ(std::vector<uint8_t>(u.imageData.begin(), u.imageData.begin() + 12),
                std::vector<uint8_t>(expect, expect + 12));
      // Byte 21: pixel 5 starts the second row, and the byte after its alpha is red. It shows
      // texel (1, 1), which is 200.
      EXPECT_EQ(u.imageData[(1 * 5 + 0) * 4 + 1], 200) << "second row";
    }
    if (c.over) {
      EXPECT_EQ(p.layers.back().blendModeKey, c.overKey);
      EXPECT_EQ(p.layers.back().opacity, 255);
    }
  }
  // Mirrored tiling flips every second repetition: x 2 is texel 2, x 3 the
  // first of a mirrored repetition, texel 2 again.
  d.paperTexture.mirrored = 1;
  d.paperTexture.offsetXPx = 0;
  d.paperTexture.underOn = 1;
  psdlib::Psd p;
  ASSERT_TRUE(buildPsdFromDocument(1, p, false));
  const std::vector<uint8_t>& px = p.layers.front().imageData;
  EXPECT_EQ(px[2 * 4 + 1], 100);
  EXPECT_EQ(px[3 * 4 + 1], 100);
  // The mirrored repetition runs 100, 50, 0 from x 3 on, so x 4 shows 50.
  EXPECT_EQ(px[4 * 4 + 1], 50);
}

TEST_F(PsdTextureLab, ALabFileIsReadThroughTheTables) {
  // The channels become colours through the LAB-to-RGB table.
  psdlib::Psd lab;
  lab.width = 4;
  lab.height = 3;
  // 9 is the Lab mode in a PSD header.
  lab.colorMode = 9;
  psdlib::Layer l;
  l.setName("Lab");
  l.setOffset(0, 0);
  l.setSize(4, 3);
  // Every channel of every pixel is 200, so one table lookup gives the colour expected of the
  // whole layer.
  l.imageData.assign(4 * 3 * 4, 200);
  lab.layers = {l};
  std::vector<uint8_t> bytes;
  ASSERT_EQ(lab.writeToMemory(bytes, psdlib::kRle), psdlib::kOk);
  const std::wstring path = folder("psdlab") + L"lab.psd";
  writeBytes(path, bytes);
  makeFixtureDocument();
  cd = 1;
  doc[1].modified = 2;
  // Cleared so that the check after the load sees only messages of the load itself.
  shownMessages().clear();
  EXPECT_NE(loadPsdFormat(path), 0);
  EXPECT_TRUE(shownMessages().empty());
  ASSERT_TRUE(doc[cd].isOpen());
  _rgba expect;
  _mlab::LAB2RGB_table(_rgba{200, 200, 200, 200}, &expect);
  bool found = false;
  for (int s = 0; s < kLayerSlots && !found; ++s) {
    const _layer& L = doc[cd].layers[s];
    if (L.arrange < 0 || L.name != L"Lab" || !L.tiles) continue;
    for (int t = 0; t < tilegrid::gridSlots && !found; ++t) {
      const uint8_t* p = L.tiles[t].pixels;
      if (!p) continue;
      // Tiles are larger than the 4 x 3 layer, so empty pixels are passed over. The first one with
      // alpha is enough because the layer has one colour, and found then ends all three loops.
      for (int i = 0; i < tilegrid::tileBytes && !found; i += 4)
        if (p[i + 3]) {
          found = true;
          EXPECT_EQ(p[i], expect.r);
          EXPECT_EQ(p[i + 1], expect.g);
          EXPECT_EQ(p[i + 2], expect.b);
        }
    }
  }
  EXPECT_TRUE(found) << "no layer named Lab with pixels";
}
