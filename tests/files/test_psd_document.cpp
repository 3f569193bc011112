// Documents through PSD files: what the export writes, what the import
// builds, the image resources, and files the import must refuse.
#include <cstdlib>
#include <fstream>

#include "files/psd.h"
#include "files/psd_document.h"
#include "document/solo_layer.h"
#include "files_fixture.h"

namespace {

// A layer pixel at canvas (x, y), or null where no tile is.
const uint8_t* canvasPixel(const _layer& l, int x, int y) {
  // The layer's offset turns a canvas position into one on its tile grid, so a layer starting left
  // of the canvas still has positions from 0 up there. Anything outside the grid has no tile to
  // look up and gives null.
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  if (gx < 0 || gy < 0 || gx >= tilegrid::gridPixels || gy >= tilegrid::gridPixels) return nullptr;
  // A tile is 128 x 128 pixels of four bytes, and tiles lie row after row, 1 << gridShift to a
  // row. Grid position (300, 130) is column 2, row 1, then pixel (44, 2) inside the tile, at byte
  // (2 * 128 + 44) * 4 = 1200.
  const uint8_t* t = l.tiles[(gx >> 7) + ((gy >> 7) << tilegrid::gridShift)].pixels;
  return t ? t + ((gy & 127) * 128 + (gx & 127)) * 4 : nullptr;
}

// Bottom to top: a plain layer; folder G holding folder H holding a layer;
// a layer with preserve opacity and a hidden unlinked mask; a clipped
// multiply layer at 50 %; a hidden layer; an empty layer; a layer moved
// 10 px left. Names are not all ASCII.
void makePeerFixture(_DOCUMENT& d) {
  d.init(200, 150, 10);
  d.layersCount = 10;
  const wchar_t* names[] = {L"Plain é", L"Inner", L"H", L"G", L"Masked", L"Mask", L"Clipped ♥", L"Hidden", L"Empty", L"Moved"};
  for (int i = 0; i < 10; ++i) d.layers[i].name = names[i];
  paintRect(d.layers[0], 0, 0, 200, 150, _rgba{240, 230, 220, 255});
  paintRect(d.layers[1], 20, 20, 50, 40, _rgba{10, 120, 10, 255});
  // Members come before their folder in the slots: Inner (1) points at H (2), which points at G
  // (3). The parent is a slot number, so the order here must match the names above.
  d.layers[1].parent = 2;
  d.layers[2].isFolder = 1;
  d.layers[2].parent = 3;
  d.layers[3].isFolder = 1;
  d.layers[3].open = 0;
  paintRect(d.layers[4], 90, 10, 60, 60, _rgba{200, 20, 20, 255});
  d.layers[4].preserveopacity = 1;
  // The mask has a slot of its own directly above its base, slot 4. In the file the two become a
  // single record.
  d.layers[5].isMask = 1;
  d.layers[5].visible = 0;
  d.layers[5].maskLinked = 0;
  paintRect(d.layers[5], 90, 10, 30, 30, _rgba{128, 128, 128, 255});
  paintRect(d.layers[6], 100, 20, 20, 20, _rgba{0, 0, 250, 200});
  d.layers[6].clipping = 1;
  d.layers[6].blendmode = 3;
  d.layers[6].opacity = 0.5f;
  paintRect(d.layers[7], 5, 100, 10, 10, _rgba{1, 2, 3, 255});
  d.layers[7].visible = 0;
  paintRect(d.layers[9], -10, 120, 30, 20, _rgba{50, 60, 70, 255});
  // Slot 6 is record 7 in the file: two group dividers are added below it and the mask is folded
  // into its base. The round trip therefore has to convert the index both ways.
  d.currentLayer = 6;
  d.dpi = 150;
}

class PsdDocumentTest : public FilesTest {};

}  // namespace

TEST_F(PsdDocumentTest, WrittenRecordsFollowTheStack) {
  makePeerFixture(doc[1]);
  psdlib::Psd p;
  // This fills the Psd structure without going through file bytes, so the checks below see the
  // export's own choices and not what the byte writer makes of them.
  ASSERT_TRUE(buildPsdFromDocument(1, p, false));
  // Bottom first: Plain, divider G, divider H, Inner, H, G, Masked (with
  // the mask), Clipped, Hidden, Empty, Moved.
  std::vector<std::string> names;
  for (const psdlib::Layer& l : p.layers) names.push_back(l.name);
  // Names are UTF-8 in the records: é is C3 A9 and the heart E2 99 A5. Ten slots give eleven
  // records, one fewer for the mask and two more for the dividers.
  EXPECT_EQ(names, (std::vector<std::string>{"Plain \xc3\xa9", "</Layer group>", "</Layer group>", "Inner", "H", "G",
                                             "Masked", "Clipped \xe2\x99\xa5", "Hidden", "Empty", "Moved"}));
  // Records run from the bottom up, so a group starts with its divider and ends with the record
  // that carries its name and open state. The two dividers in a row are G's and then H's.
  EXPECT_EQ(p.layers[1].folderType, psdlib::kDivider);
  EXPECT_EQ(p.layers[4].folderType, psdlib::kOpenFolder);
  EXPECT_EQ(p.layers[5].folderType, psdlib::kClosedFolder);
  // The fixture gives G no blend mode, yet a folder goes out as pass-through.
  EXPECT_EQ(p.layers[5].blendModeKey, "pass");
  const psdlib::Layer& masked = p.layers[6];
  EXPECT_TRUE(masked.hasMask);
  // The unlinked state and the disabled state take one bit each, 1 + 2 = 3.
  EXPECT_EQ(masked.maskFlags, 3) << "unlinked and disabled";
  EXPECT_EQ(masked.maskDefaultColor, 255);
  // Bit 0 of the record flags carries preserve opacity.
  EXPECT_EQ(masked.flags & 1, 1);
  EXPECT_EQ(masked.maskData[0], 255) << "unpainted mask shows";
  // The mask plane is one byte a pixel and covers the tile from canvas (0, 0), 128 wide. The
  // painted square starts at (90, 10), hence row 10, column 90.
  EXPECT_EQ(masked.maskData[10 * 128 + 90], 128);
  const psdlib::Layer& clipped = p.layers[7];
  EXPECT_EQ(clipped.clipping, 1);
  EXPECT_EQ(clipped.blendModeKey, "mul ");
  // 0.5 * 255 = 127.5 is cut to 127, not rounded up. The round trip allows for this loss.
  EXPECT_EQ(clipped.opacity, 127);
  // Bit 1 is set for a hidden layer, so the flag has the opposite sense of visible.
  EXPECT_EQ(p.layers[8].flags & 2, 2);
  EXPECT_EQ(p.layers[9].width(), 1) << "a layer without tiles is one pixel";
  EXPECT_EQ(p.layers[9].imageData, std::vector<uint8_t>(4, 0));
  // The paint starts at x = -10, inside the tile that runs from -128 to -1, and whole tiles are
  // exported.
  EXPECT_EQ(p.layers[10].left, -128) << "rounded out to whole tiles";
}

TEST_F(PsdDocumentTest, TargetLayerIndex) {
  _DOCUMENT& d = doc[1];
  // Plain layer, folder holding two layers, a layer above the folder.
  d.init(50, 50, 5);
  d.layersCount = 5;
  d.layers[1].parent = 3;
  d.layers[2].parent = 3;
  d.layers[3].isFolder = 1;
  struct Case {
    int current, bgMode, index;
  };
  // The records are plain 0, divider 1, slot 1 at 2, slot 2 at 3, the folder at 4 and slot 4 at 5.
  // With bgMode 2 one more record lies below them all, which moves 5 to 6.
  for (const Case& c : {Case{4, 0, 5}, Case{4, 2, 6}, Case{1, 0, 2}, Case{3, 0, 4}}) {
    d.currentLayer = c.current;
    d.bgMode = c.bgMode;
    EXPECT_EQ(getSubFoldsNum(1), c.index) << "current " << c.current << " background " << c.bgMode;
  }
  // A masked base at the bottom and a plain layer above.
  _DOCUMENT& e = doc[2];
  e.init(50, 50, 3);
  e.layersCount = 3;
  e.layers[1].isMask = 1;
  e.currentLayer = 2;
  // The mask in slot 1 has no record, so slot 2 is record 1. With the mask itself current, the
  // index is that of its base, 0.
  EXPECT_EQ(getSubFoldsNum(2), 1);
  e.currentLayer = 1;
  EXPECT_EQ(getSubFoldsNum(2), 0);
}

TEST_F(PsdDocumentTest, ResourcesArePatchedInPlace) {
  _DOCUMENT& d = doc[1];
  d.init(50, 50, 1);
  d.layersCount = 1;
  d.dpi = 72;
  createImageResources(1);
  // With no block kept yet, a new one is built from two records with 12-byte heads: 12 + 16 for
  // the resolution and 12 + 2 for the target layer, 42 in all.
  ASSERT_EQ(d.psdResourcesLen, 42);
  // The resolution data starts at byte 12. Its horizontal value has the whole dpi in bytes 12 and
  // 13, its vertical one in bytes 20 and 21.
  EXPECT_EQ(d.psdResources[12], 0);
  EXPECT_EQ(d.psdResources[13], 72);
  EXPECT_EQ(d.psdResources[21], 72);
  // A block kept from a file: an unknown record with an odd name first.
  std::vector<uint8_t> kept = {'8', 'B', 'I', 'M', 0x04, 0x04, 3, 'a', 'b', 'c', 0, 0, 0, 3, 7, 8, 9, 0};
  // The record in front takes 4 + 2 + 4 + 4 + 3 + 1 = 18 bytes: signature, id, name with its
  // length byte, data length, data and a pad byte. A walk that forgets the pad misses the
  // resolution behind it.
  kept.insert(kept.end(), d.psdResources, d.psdResources + 42);
  // The document holds this block as a new[] array with its length beside it, so the two are
  // replaced together.
  delete[] d.psdResources;
  d.psdResources = new uint8_t[kept.size()];
  std::memcpy(d.psdResources, kept.data(), kept.size());
  d.psdResourcesLen = int32_t(kept.size());
  d.dpi = 300;
  createImageResources(1);
  std::vector<uint8_t> after(d.psdResources, d.psdResources + d.psdResourcesLen);
  // 300 is 1 * 256 + 44. Only these four bytes may differ: the unknown record, the order and the
  // total length stay as they were.
  kept[18 + 12] = 1, kept[18 + 13] = 44;
  kept[18 + 20] = 1, kept[18 + 21] = 44;
  EXPECT_EQ(after, kept);
}

TEST_F(PsdDocumentTest, RoundTripKeepsTheDocument) {
  makePeerFixture(doc[1]);
  const std::wstring path = folder("psdround") + L"doc.psd";
  // Saving and loading both work on the current document, so cd picks the source first and then an
  // unused slot for the import. The original stays at hand for comparing.
  cd = 1;
  ASSERT_TRUE(savePsdFormat(path));
  cd = 2;
  ASSERT_EQ(loadPsdFormat(path), 1);
  ASSERT_EQ(cd, 2);
  const _DOCUMENT& a = doc[1];
  const _DOCUMENT& b = doc[2];
  ASSERT_EQ(b.layersCount, a.layersCount);
  EXPECT_EQ(b.dpi, 150);
  // The index travels as record 7 in the resources and must come back as slot 6.
  EXPECT_EQ(b.currentLayer, 6);
  EXPECT_EQ(b.name, L"doc.psd");
  for (int s = 0; s < a.layersCount; ++s) {
    SCOPED_TRACE("slot " + std::to_string(s));
    const _layer& x = a.layers[s];
    const _layer& y = b.layers[s];
    EXPECT_EQ(y.arrange, s);
    // A mask's name has no place in its layer's record, so for a mask the name is compared with
    // itself and passes.
    EXPECT_EQ(y.name, x.isMask ? y.name : x.name);
    EXPECT_EQ(y.isFolder, x.isFolder);
    if (x.isFolder) {
      EXPECT_EQ(y.open, x.open);
    }
    EXPECT_EQ(y.parent, x.parent);
    EXPECT_EQ(y.isMask, x.isMask);
    EXPECT_EQ(y.visible, x.visible);
    // Opacity is stored in one byte: 0.5 comes back as 127 / 255, about 0.498, which is within one
    // step.
    EXPECT_NEAR(y.opacity, x.opacity, 1.0 / 255);
    EXPECT_EQ(y.blendmode, x.blendmode);
    EXPECT_EQ(y.clipping, x.clipping);
    EXPECT_EQ(y.preserveopacity, x.preserveopacity);
    if (x.isMask) {
      EXPECT_EQ(y.maskLinked, x.maskLinked);
      EXPECT_EQ(y.maskBlack, x.maskBlack);
    }
    int differing = 0;
    // The range reaches at least a tile beyond the 200 x 150 canvas on every side, so pixels off
    // the canvas, such as those of the layer moved left, are compared too.
    for (int py = -128; py < 300; ++py)
      for (int px = -128; px < 330; ++px) {
        const uint8_t* p = canvasPixel(x, px, py);
        const uint8_t* q = canvasPixel(y, px, py);
        uint8_t pv[4] = {0, 0, 0, 0}, qv[4] = {0, 0, 0, 0};
        // Where no tile is, a mask counts as its opaque background colour and other layers as
        // transparent. A missing tile on one side then equals a tile filled with that value on the
        // other.
        if (x.isMask) pv[0] = pv[1] = pv[2] = x.maskBlack ? 0 : 255, pv[3] = 255;
        if (y.isMask) qv[0] = qv[1] = qv[2] = y.maskBlack ? 0 : 255, qv[3] = 255;
        if (p) std::memcpy(pv, p, 4);
        if (q) std::memcpy(qv, q, 4);
        // The colour under zero alpha cannot be seen and may change on the way through the file.
        if (pv[3] == 0 && qv[3] == 0) continue;
        if (std::memcmp(pv, qv, 4) != 0) ++differing;
      }
    EXPECT_EQ(differing, 0);
  }
  EXPECT_TRUE(shownMessages().empty());
}

// Solo hides layers only on screen: the file keeps the flags from before
// solo. Slots 1 and 2 trade stack positions so that a slot is not its
// position, and the layer at position 1 is hidden.
TEST_F(PsdDocumentTest, SavingDuringSoloKeepsTheRealVisibility) {
  CV_REQUIRE_GL();
  _DOCUMENT& d = doc[1];
  d.init(64, 64, 4);
  d.layersCount = 4;
  // Bottom to top the slots are now 0, 2, 1, 3.
  d.layers[1].arrange = 2;
  d.layers[2].arrange = 1;
  d.layers[2].visible = 0;
  for (int s = 0; s < 4; ++s) paintRect(d.layers[s], s * 8, 0, 8, 8, _rgba{uint8_t(40 * s), 10, 10, 255});
  d.currentLayer = 1;
  d.bundle.slots.assign(1, 1);
  // Bottom up as they were before solo: slots 0, 2 (hidden), 1, 3.
  const std::vector<int> before = {1, 0, 1, 1};
  cd = 1;
  d.solo.enterToSolo(3);
  ASSERT_EQ(d.solo.soloOn, 1);
  // Slot 1 was visible and solo has switched it off. An export that took the flags as they stand
  // would write position 2 as hidden.
  ASSERT_EQ(d.layers[1].visible, 0);
  const std::wstring path = folder("psdsolo") + L"solo.psd";
  ASSERT_TRUE(savePsdFormat(path));
  EXPECT_EQ(d.solo.soloOn, 1) << "saving left solo";
  EXPECT_EQ(d.layers[1].visible, 0) << "saving changed a flag on screen";
  cd = 2;
  ASSERT_EQ(loadPsdFormat(path), 1);
  ASSERT_EQ(cd, 2);
  ASSERT_EQ(doc[2].layersCount, 4);
  for (int a = 0; a < 4; ++a) {
    // The import may number its slots differently from the source, so the layers are looked up by
    // stack position.
    const int s = doc[2].findId(a);
    ASSERT_NE(s, kNoLayer) << "position " << a;
    EXPECT_EQ(int(doc[2].layers[s].visible), before[size_t(a)]) << "position " << a;
  }
  d.solo.exitFromSolo();
  EXPECT_EQ(d.layers[1].visible, 1);
  // Leaving solo brings back each layer's earlier flag and does not simply show everything: slot 2
  // was hidden before and stays so.
  EXPECT_EQ(d.layers[2].visible, 0);
}

TEST_F(PsdDocumentTest, PeerStructuresOpen) {
  // Records as other programs write them: "</Layer set>" dividers without a
  // section block, a negative layer count, positions off the canvas.
  psdlib::Psd p;
  p.width = 64;
  p.height = 32;
  psdlib::Layer divider, a, group;
  // No folder type is set here, so the name is all that marks this record as a divider.
  divider.setName("</Layer set>");
  divider.setOffset(0, 0);
  divider.setSize(0, 0);
  // A lone E9 byte is not valid UTF-8, so the import has to fall back to reading it as Latin-1.
  a.setName("A\xe9");  // Latin-1
  a.setOffset(-30, 20);
  a.setSize(4, 2);
  a.imageData.assign(4 * 2 * 4, 0);
  // Pixels in a Psd layer have alpha first, so byte 1 is red. Document tiles have red first, which
  // is why the 9 is looked for in px[0] below.
  for (size_t i = 0; i < a.imageData.size(); i += 4) a.imageData[i] = 255, a.imageData[i + 1] = 9;
  // Pass-through only means something on a group. On a pixel layer it must come in as blend mode
  // 0.
  a.setBlendModeKey("pass");
  group.setName("Set");
  group.setFolderType(psdlib::kClosedFolder);
  p.layers = {divider, a, group};
  std::vector<uint8_t> f;
  ASSERT_EQ(p.writeToMemory(f, psdlib::kRle), 0);
  const std::wstring path = folder("psdpeer") + L"peer.PSD";
  writeBytes(path, f);
  cd = 1;
  doc[1].init(10, 10, 1);
  doc[1].layersCount = 1;
  doc[1].modified = 1;
  ASSERT_EQ(loadPsdFormat(path), 1);
  const _DOCUMENT& d = doc[1];
  // Three records make two slots: the divider only marks where the group begins, A becomes slot 0
  // and the group slot 1.
  ASSERT_EQ(d.layersCount, 2);
  EXPECT_EQ(d.canvas.width, 64);
  EXPECT_EQ(d.layers[0].name, L"A\u00e9");
  EXPECT_EQ(d.layers[0].parent, 1);
  EXPECT_EQ(d.layers[1].isFolder, 1);
  EXPECT_EQ(d.layers[1].open, 0);
  EXPECT_EQ(d.layers[0].blendmode, 0);
  // The offset puts the layer's left edge at gridMargin on the grid: -30 + gridMargin + 30.
  EXPECT_EQ(d.layers[0].offsetX, tilegrid::gridMargin + 30);
  const uint8_t* px = canvasPixel(d.layers[0], -30, 20);
  ASSERT_TRUE(px);
  EXPECT_EQ(px[0], 9);
  // The pixel left of the layer may lack a tile or lie in one, but then with alpha 0.
  EXPECT_FALSE(canvasPixel(d.layers[0], -31, 20) && canvasPixel(d.layers[0], -31, 20)[3]);
}

TEST_F(PsdDocumentTest, BadFilesChangeNothing) {
  makePeerFixture(doc[1]);
  const std::wstring dir = folder("psdbad");
  const std::wstring good = dir + L"good.psd";
  cd = 1;
  ASSERT_TRUE(savePsdFormat(good));
  const std::vector<uint8_t> bytes = fileBytes(good);

  psdlib::Psd many;
  many.width = 8;
  many.height = 8;
  psdlib::Layer masked;
  masked.setOffset(0, 0);
  masked.setSize(1, 1);
  masked.imageData = {255, 1, 1, 1};
  masked.hasMask = true;
  // A masked layer needs two slots, so 150 of them ask for 300, one more than a document takes.
  many.layers.assign(150, masked);
  std::vector<uint8_t> tooMany;
  ASSERT_EQ(many.writeToMemory(tooMany, psdlib::kRle), 0);
  psdlib::Psd far;
  far.width = 8;
  far.height = 8;
  psdlib::Layer left = masked;
  left.hasMask = false;
  // One pixel beyond the furthest allowed position of -10240.
  left.setOffset(-10241, 0);
  far.layers = {left};
  std::vector<uint8_t> farLeft;
  ASSERT_EQ(far.writeToMemory(farLeft, psdlib::kRle), 0);
  std::vector<uint8_t> deep = bytes;
  // Bytes 22 and 23 of the header hold the bit depth, behind signature, version, reserved bytes,
  // channel count, height and width.
  deep[22] = 0, deep[23] = 16;

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const wchar_t* message;
  };
  // The first three files fail while they are being read. The last two are well formed, coming
  // straight from the writer, and fail only on the limits of a document.
  const std::vector<Case> cases = {
      {"cut in the layer records", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200), L"Error opening file: the file is truncated"},
      {"cut before the merged image", std::vector<uint8_t>(bytes.begin(), bytes.end() - 40), L"Error opening file: the file is truncated"},
      {"16 bits", deep, L"Can not load file. Wrong Color Depth. Corvendale support only 8bit per channel"},
      {"more than 299 slots", tooMany, L"Error opening file: too many layers for one document"},
      {"more than 10240 px left", farLeft, L"Error opening file: a layer lies too far outside the canvas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case so that the count of one below belongs to this file alone.
    shownMessages().clear();
    const std::wstring path = dir + L"bad.psd";
    writeBytes(path, c.file);
    cd = 1;
    EXPECT_EQ(loadPsdFormat(path), 0);
    // A refused file must leave no trace: the same document is current, no second one is open, and
    // the first still has its layers.
    EXPECT_EQ(cd, 1);
    EXPECT_FALSE(doc[2].isOpen()) << "no new document";
    EXPECT_EQ(doc[1].layersCount, 10);
    EXPECT_EQ(doc[1].layers[0].name, L"Plain é");
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0], c.message);
  }
}

// The written file as an independent reader sees it.
TEST_F(PsdDocumentTest, PeersReadWhatWeWrite) {
  if (std::system("/usr/bin/python3 -c 'import psd_tools' 2>/dev/null") != 0) GTEST_SKIP() << "psd-tools is not installed";
  _DOCUMENT& d = doc[1];
  makePeerFixture(d);
  const std::wstring dir = folder("psdpeers");
  const std::wstring path = dir + L"peer.psd";
  cd = 1;
  ASSERT_TRUE(savePsdFormat(path));
  const std::string out = narrow(dir);
  const std::string command = "/usr/bin/python3 " + cvtest::sourceDir() + "/tests/files/tools/psd_describe.py '" +
                              narrow(path) + "' '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(out + "layers.txt");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    size_t at = 0;
    // Splitting at each tab keeps empty cells, so the column numbers hold. The text behind the
    // last tab is added after the loop.
    for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) cells.push_back(line.substr(at, tab - at));
    cells.push_back(line.substr(at));
    rows.push_back(cells);
  }
  // index, path, kind, blend, opacity, visible, clipping, left, top, width, height, mask
  const std::vector<std::vector<std::string>> expected = {
      {"Plain \xc3\xa9", "pixel", "norm", "255", "1", "0", "0", "0", "-"},
      {"G/H/Inner", "pixel", "norm", "255", "1", "0", "0", "0", "-"},
      {"G/H", "group", "pass", "255", "1", "0", "0", "0", "-"},
      {"G", "group", "pass", "255", "1", "0", "0", "0", "-"},
      {"Masked", "pixel", "norm", "255", "1", "0", "0", "0", "1,1"},
      {"Clipped \xe2\x99\xa5", "pixel", "mul ", "127", "1", "1", "0", "0", "-"},
      {"Hidden", "pixel", "norm", "255", "0", "0", "0", "0", "-"},
      {"Empty", "pixel", "norm", "255", "1", "0", "0", "0", "-"},
      {"Moved", "pixel", "norm", "255", "1", "0", "-128", "0", "-"},
  };
  // Eleven records give nine rows, since the reader shows each group once and its dividers not at
  // all.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    ASSERT_EQ(rows[i].size(), 12u);
    // The row index, width and height (cells 0, 9 and 10) are left out; the size is checked
    // against the pixel data further down.
    const std::vector<std::string> got = {rows[i][1], rows[i][2], rows[i][3], rows[i][4], rows[i][5],
                                          rows[i][6], rows[i][7], rows[i][8], rows[i][11]};
    std::vector<std::string> want = expected[i];
    if (i >= 2 && i <= 3) want[7] = got[7];  // a group's rectangle is its members'
    if (i >= 2 && i <= 3) want[6] = got[6];
    EXPECT_EQ(got, want);
  }
  // Layer pixels, at the canvas positions the reader gives them.
  const int slots[] = {0, 1, -1, -1, 4, 6, 7, 8, 9};
  for (size_t i = 0; i < rows.size(); ++i) {
    // Groups have no pixels of their own and are marked -1. Slot 5 is absent from the list because
    // the mask shares its base's row.
    if (slots[i] < 0) continue;
    const std::vector<uint8_t> raw = fileBytes(dir + std::to_wstring(i) + L".raw");
    const int left = std::stoi(rows[i][7]), top = std::stoi(rows[i][8]);
    const int w = std::stoi(rows[i][9]), h = std::stoi(rows[i][10]);
    ASSERT_EQ(raw.size(), size_t(w) * size_t(h) * 4) << "row " << i;
    int off = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* q = raw.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
        const uint8_t* p = canvasPixel(d.layers[slots[i]], left + x, top + y);
        const uint8_t zero[4] = {0, 0, 0, 0};
        // Whole tiles and the single pixel of the empty layer are exported, so a place without a
        // tile counts as transparent black.
        if (!p) p = zero;
        if (p[3] == 0 && q[3] == 0) continue;
        // One step of difference in a channel is accepted here, while the merged image below must
        // match exactly.
        for (int c = 0; c < 4; ++c)
          if (std::abs(p[c] - q[c]) > 1) ++off;
      }
    EXPECT_EQ(off, 0) << "row " << i;
  }
  // The merged image is our composite.
  const std::vector<uint8_t> merged = fileBytes(dir + L"merged.raw");
  // The reader's merged image has three bytes a pixel and renderdata four, so the strides differ
  // and alpha is not compared.
  ASSERT_EQ(merged.size(), size_t(200) * 150 * 3);
  int off = 0;
  for (size_t i = 0; i < size_t(200) * 150; ++i)
    for (int c = 0; c < 3; ++c)
      if (merged[i * 3 + size_t(c)] != d.renderdata[i * 4 + size_t(c)]) ++off;
  EXPECT_EQ(off, 0);
  // ImageMagick lists every layer without a warning.
  const std::string identify = "identify '" + narrow(path) + "' > '" + out + "identify.txt' 2>&1";
  if (std::system("command -v identify > /dev/null") == 0) {
    // The command sends its error output into the same file, so a warning would show up among the
    // lines read below. Searching for "arning" finds it with a capital or a small w.
    EXPECT_EQ(std::system(identify.c_str()), 0);
    std::ifstream id(out + "identify.txt");
    int lines = 0;
    for (std::string line; std::getline(id, line); ++lines) EXPECT_EQ(line.find("arning"), std::string::npos) << line;
    // The merged image plus seven layers: the two groups have no pixels, while the empty layer
    // counts with its one.
    EXPECT_EQ(lines, 8) << "the merged image and every layer with pixels";
  }
}

TEST_F(PsdDocumentTest, ResourcesOfAFileAndPlacing) {
  psdlib::Psd p;
  p.width = 16;
  p.height = 8;
  p.mergedImage.assign(16 * 8 * 4, 0);
  for (size_t i = 0; i < p.mergedImage.size(); i += 4) p.mergedImage[i + 1] = 77;
  psdlib::Layer divider, a, group;
  divider.setName("</Layer group>");
  divider.setFolderType(psdlib::kDivider);
  a.setName("A");
  a.setOffset(0, 0);
  a.setSize(2, 2);
  a.imageData.assign(16, 255);
  group.setName("G");
  group.setFolderType(psdlib::kOpenFolder);
  p.layers = {divider, a, group};
  struct Case {
    std::vector<uint8_t> resources;
    int dpi, current;
  };
  const std::vector<uint8_t> res300 = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16, 1, 44, 0, 0, 0, 1,
                                       0, 2, 1, 44, 0, 0, 0, 1, 0, 2};
  std::vector<uint8_t> shortRes = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 4, 1, 44, 0, 0};
  // A target layer record is 14 bytes, and its data is the record index as a 16-bit number.
  auto target = [](int index) {
    return std::vector<uint8_t>{'8', 'B', 'I', 'M', 0x04, 0, 0, 0, 0, 0, 0, 2, 0, uint8_t(index)};
  };
  // Record 0 is the divider, 1 is A (slot 0) and 2 is the group (slot 1). An index that leads to
  // no slot leaves slot 0 current, and without a usable resolution the dpi is 72.
  std::vector<Case> cases = {
      {res300, 300, 0},
      {shortRes, 72, 0},  // a resolution of another length is ignored
      {target(2), 72, 1},  // the group record: slot 1
      {target(0), 72, 0},  // the divider
      {target(9), 72, 0},  // out of range
  };
  const std::wstring dir = folder("psdres");
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    p.resources = cases[i].resources;
    std::vector<uint8_t> f;
    // Each case writes from its own copy, so nothing that writing sets in the structure carries
    // over to the next.
    psdlib::Psd copy = p;
    ASSERT_EQ(copy.writeToMemory(f, psdlib::kRle), 0);
    const std::wstring path = dir + L"r" + std::to_wstring(i) + L".psd";
    writeBytes(path, f);
    cd = 1;
    doc[1].path = path;  // reopening replaces document 1
    ASSERT_EQ(loadPsdFormat(path), 1);
    EXPECT_EQ(cd, 1);
    EXPECT_EQ(doc[1].dpi, cases[i].dpi);
    EXPECT_EQ(doc[1].currentLayer, cases[i].current);
    // The block is kept at its full length even when its resolution or target index was not used.
    EXPECT_EQ(doc[1].psdResourcesLen, int(cases[i].resources.size()));
  }
  // Placing the file as a layer takes only its merged image.
  const int layers = doc[1].layersCount;
  // The flag is global and changes what loadPsdFormat does, so it is cleared again right after the
  // call.
  gtemp.placeImageFl = 1;
  EXPECT_EQ(loadPsdFormat(dir + L"r0.psd"), 1);
  gtemp.placeImageFl = 0;
  EXPECT_EQ(doc[1].layersCount, layers);
  // (10, 5) lies outside A's 2 x 2 square, so a red of 77 can only have come from the merged
  // image.
  const uint8_t* px = canvasPixel(doc[1].layers[doc[1].currentLayer], 10, 5);
  ASSERT_TRUE(px);
  EXPECT_EQ(px[0], 77);
}
