// The PSD reader and writer over bytes: the PackBits coding, the layout the
// writer produces, and what the reader makes of files written by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files/psd.h"

using namespace psdlib;

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }

// A small file: a 4 x 3 canvas and two layers, the upper one masked.
Psd twoLayers() {
  Psd p;
  p.width = 4;
  p.height = 3;
  p.mergedImage.assign(4 * 3 * 4, 0);
  for (size_t i = 0; i < p.mergedImage.size(); i += 4)
    p.mergedImage[i] = 255, p.mergedImage[i + 1] = 10, p.mergedImage[i + 2] = 20, p.mergedImage[i + 3] = 30;
  Layer a;
  a.setName("a");
  a.setOffset(0, 0);
  a.setSize(2, 2);
  a.imageData = {255, 1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 0, 0, 0};
  Layer b = a;
  b.setName("b");
  b.setOffset(-1, 1);
  b.hasMask = true;
  b.maskLeft = 0, b.maskTop = 0, b.maskRight = 3, b.maskBottom = 1;
  b.maskDefaultColor = 255;
  b.maskData = {0, 100, 200};
  p.layers = {a, b};
  return p;
}

// Where the layer info part starts: its length word.
size_t layerInfoAt(const std::vector<uint8_t>& f) {
  size_t at = 26;
  at += 4 + be32(f, at);
  at += 4 + be32(f, at);
  return at + 4;
}

}  // namespace

TEST(PsdPackBits, RowsPackAsRunsOfTwoBytes) {
  struct Case {
    std::vector<uint8_t> row;
    size_t packed;
  };
  const std::vector<Case> cases = {
      {{7}, 2},
      {{5, 5, 5}, 2},
      {std::vector<uint8_t>(128, 9), 4},
      {{1, 2, 1, 2, 1}, 10},
      {std::vector<uint8_t>(200, 3), 4},
      {{'a', 'a', 'b', 'b', 'b', 'c'}, 6},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    const int n = packRle(c.row.data(), out, 1, int(c.row.size()));
    EXPECT_EQ(size_t(n), 2 + c.packed) << "row of " << c.row.size();
    EXPECT_EQ(be16(out, 0), c.packed);
  }
  std::vector<uint8_t> out;
  const std::vector<uint8_t> run(200, 3);
  packRle(run.data(), out, 1, 200);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 4, uint8_t(-126), 3, uint8_t(-72), 3}));
}

TEST(PsdPackBits, UnpackGivesThePlaneBack) {
  std::mt19937 random(3);
  for (int w : {1, 3, 127, 128, 300}) {
    std::vector<uint8_t> plane(size_t(w) * 5);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = (random() % 4 == 0) ? uint8_t(random()) : 7;
    std::vector<uint8_t> packed, back(plane.size());
    const int n = packRle(plane.data(), packed, 5, w);
    EXPECT_EQ(unpackRle(packed.data(), packed.size(), back.data(), 5, w), n);
    EXPECT_EQ(back, plane) << "width " << w;
  }
}

TEST(PsdPackBits, RowsThatDoNotComeToTheirWidthAreRefused) {
  // Row 0 holds a run of 3 in a row of 2: it would spill into row 1.
  std::vector<uint8_t> block = {0, 4, 0, 2, uint8_t(-2), 9, 0, 7, uint8_t(-1), 5};
  std::vector<uint8_t> plane(4, 0);
  EXPECT_EQ(unpackRle(block.data(), block.size(), plane.data(), 2, 2), -1);
  // A run past the plane's end; a header 128 is skipped alone.
  block = {0, 5, 128, uint8_t(-100), 4, 0, 1};
  plane.assign(3, 0);
  EXPECT_EQ(unpackRle(block.data(), block.size(), plane.data(), 1, 3), -1);
  // A row whose packets stop short of its width.
  block = {0, 2, uint8_t(-1), 4};
  EXPECT_EQ(unpackRle(block.data(), block.size(), plane.data(), 1, 3), -1);
  // Exactly the width, with a header 128 skipped, is read.
  block = {0, 3, 128, uint8_t(-2), 4};
  EXPECT_EQ(unpackRle(block.data(), block.size(), plane.data(), 1, 3), 5);
  EXPECT_EQ(plane, (std::vector<uint8_t>{4, 4, 4}));
  // Counts that claim more than the block holds are refused.
  block = {0, 40, 0, 1};
  EXPECT_EQ(unpackRle(block.data(), block.size(), plane.data(), 1, 3), -1);
}

TEST(PsdFile, WriteThenReadKeepsLayers) {
  Psd p = twoLayers();
  p.layers[1].setBlendModeKey("mul ");
  p.layers[1].setOpacity(128);
  p.layers[1].setVisible(false);
  p.layers[1].setLoocking(true);
  p.layers[1].clipping = 1;
  p.layers[1].maskFlags = 0xFF;
  for (int compression : {0, 1}) {
    Psd src = p;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(src.writeToMemory(bytes, compression), kOk);
    Psd q;
    ASSERT_EQ(q.loadFromMemory(bytes.data(), bytes.size()), kOk) << "compression " << compression;
    ASSERT_EQ(q.layers.size(), 2u);
    EXPECT_EQ(q.layers[0].imageData, p.layers[0].imageData);
    const Layer& b = q.layers[1];
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(b.left, -1);
    EXPECT_EQ(b.top, 1);
    EXPECT_EQ(b.blendModeKey, "mul ");
    EXPECT_EQ(b.opacity, 128);
    EXPECT_EQ(b.flags, 3);
    EXPECT_EQ(b.clipping, 1);
    EXPECT_TRUE(b.hasMask);
    EXPECT_EQ(b.maskFlags, 7) << "flag bits 3 to 7 are not written";
    EXPECT_EQ(b.maskRight, 3);
    EXPECT_EQ(b.maskDefaultColor, 255);
    const std::vector<uint8_t>* mask = nullptr;
    for (const ChannelInfo& c : b.channelInfos)
      if (c.id == -2) mask = &c.data;
    ASSERT_TRUE(mask);
    EXPECT_EQ(*mask, p.layers[1].maskData);
    EXPECT_TRUE(q.mergedImage.empty()) << "with layers the merged image is not read";
  }
}

TEST(PsdFile, LayoutOfTheSectionsAndRecords) {
  Psd p = twoLayers();
  Layer folder;
  folder.setName("G");
  folder.setFolderType(kClosedFolder);
  p.layers.push_back(folder);
  std::vector<uint8_t> f;
  ASSERT_EQ(p.writeToMemory(f, kRle), kOk);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "8BPS");
  const size_t info = layerInfoAt(f);
  const size_t sectionEnd = info + be32(f, info - 4);
  const size_t infoEnd = info + 4 + be32(f, info);
  EXPECT_EQ(infoEnd % 2, info % 2) << "the layer info part has an even length";
  // Behind the layer info only the empty global mask info; no bare "8BIM".
  EXPECT_EQ(sectionEnd, infoEnd + 4);
  EXPECT_EQ(be32(f, infoEnd), 0u);
  // A section record: empty rectangle, four channels of just the compression word.
  Psd q;
  ASSERT_EQ(q.loadFromMemory(f.data(), f.size()), kOk);
  const Layer& g = q.layers[2];
  EXPECT_TRUE(g.isSection);
  EXPECT_EQ(g.folderType, kClosedFolder);
  EXPECT_EQ(g.flags, 24);
  EXPECT_EQ(g.width(), 0);
  ASSERT_EQ(g.channelInfos.size(), 4u);
  for (const ChannelInfo& c : g.channelInfos) EXPECT_EQ(c.length, 2u);
}

TEST(PsdFile, ReaderCases) {
  Psd p = twoLayers();
  std::vector<uint8_t> good;
  ASSERT_EQ(p.writeToMemory(good, kRle), kOk);
  const size_t info = layerInfoAt(good);
  const size_t record0 = info + 6;                   // behind the info length and the count
  const size_t record1 = record0 + 18 + 4 * 6 + 16 + be32(good, record0 + 18 + 24 + 12);

  // A negative layer count loads the same layers.
  std::vector<uint8_t> f = good;
  f[info + 4] = 0xFF, f[info + 5] = 0xFE;
  Psd q;
  ASSERT_EQ(q.loadFromMemory(f.data(), f.size()), kOk);
  EXPECT_TRUE(q.firstAlphaIsTransparency);
  ASSERT_EQ(q.layers.size(), 2u);
  EXPECT_EQ(q.layers[1].imageData, p.layers[1].imageData);

  // Channel id 3 in place of the mask is skipped by its length.
  f = good;
  EXPECT_EQ(be16(f, record1 + 18), uint16_t(-2));
  f[record1 + 18] = 0, f[record1 + 19] = 3;
  Psd r;
  ASSERT_EQ(r.loadFromMemory(f.data(), f.size()), kOk);
  EXPECT_EQ(r.layers[1].imageData, p.layers[1].imageData);

  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
    int code;
  };
  // The compression word of the first channel of layer 0.
  const size_t data0 = record1 + 18 + 5 * 6 + 16 + be32(good, record1 + 18 + 30 + 12);
  const std::vector<Case> cases = {
      {"version 2", 4, {0, 2}, kBadSignature},
      {"CMYK", 24, {0, 4}, kBadColorMode},
      {"16 bits", 22, {0, 16}, kBadDepth},
      {"ZIP channel", data0, {0, 2}, kBadCompression},
      {"no 8BIM before the key", record0 + 18 + 24, {'x'}, kNoBlendSignature},
      {"rectangle 40000 wide", record0 + 12, {0, 0, 0x9C, 0x40}, kCorrupt},
      {"inverted rectangle", record0 + 8, {0xFF, 0xFF, 0xFF, 0xFF}, kCorrupt},
      {"layer count 32767", info + 4, {0x7F, 0xFF}, kCorrupt},
      {"channel length past the part", record0 + 20, {0x10, 0, 0, 0}, kCorrupt},
      {"section length past the file", info - 4, {0x10, 0, 0, 0}, kTruncated},
      {"resource length past the file", 30, {0x10, 0, 0, 0}, kTruncated},
      {"extra data past the record", record0 + 18 + 24 + 12, {0, 1, 0, 0}, kCorrupt},
  };
  for (const Case& c : cases) {
    f = good;
    std::memcpy(&f[c.at], c.bytes.data(), c.bytes.size());
    Psd s;
    EXPECT_EQ(s.loadFromMemory(f.data(), f.size()), c.code) << c.what;
  }
  // Cut anywhere, at every section boundary included, the file is refused.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    Psd s;
    EXPECT_NE(s.loadFromMemory(good.data(), cut), kOk) << "cut at " << cut;
  }
}

TEST(PsdFile, FlatFilesGiveOneBackground) {
  for (int channels : {1, 2, 3, 4, 5}) {
    Psd p;
    p.width = 3;
    p.height = 2;
    p.channelCount = uint16_t(channels);
    p.mergedImage.assign(3 * 2 * 4, 0);
    for (size_t i = 0; i < p.mergedImage.size(); i += 4) p.mergedImage[i + 1] = 40, p.mergedImage[i + 2] = 50;
    for (int compression : {0, 1}) {
      std::vector<uint8_t> f;
      ASSERT_EQ(p.writeToMemory(f, compression), kOk);
      Psd q;
      ASSERT_EQ(q.loadFromMemory(f.data(), f.size()), kOk) << channels << " channels";
      ASSERT_EQ(q.layers.size(), 1u);
      EXPECT_EQ(q.layers[0].name, "Background");
      EXPECT_EQ(q.layers[0].width(), 3);
      const uint8_t* px = q.layers[0].imageData.data();
      if (channels == 2 || channels == 5) {
        EXPECT_EQ(px[0], 0) << "unknown channel counts stay transparent";
      } else {
        EXPECT_EQ(px[0], 255);
        EXPECT_EQ(px[1], 40);
        EXPECT_EQ(px[2], channels == 1 ? 40 : 50);
      }
    }
  }
}

TEST(PsdFile, ResourceBlockGivesTheTargetLayer) {
  Psd p = twoLayers();
  p.resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16, 0, 72, 0, 0, 0, 1, 0, 2,
                 0,   72,  0,   0,   0,    1,    0, 2, '8', 'B', 'I', 'M', 0x04, 0, 0, 0, 0, 0, 0, 2, 0, 1};
  ASSERT_EQ(p.resources.size(), 42u);
  std::vector<uint8_t> f;
  ASSERT_EQ(p.writeToMemory(f, kRle), kOk);
  Psd q;
  ASSERT_EQ(q.loadFromMemory(f.data(), f.size()), kOk);
  EXPECT_EQ(q.targetLayer, 1);
  EXPECT_EQ(q.resources, p.resources);
}

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

std::vector<uint8_t> headerOf(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  put16(b, 3);
  put32(b, h);
  put32(b, w);
  put16(b, 8);
  put16(b, 3);
  put32(b, 0);  // colour-mode data
  put32(b, 0);  // image resources
  return b;
}

// A 4 x 4 file with one side x side layer whose channels hold only the
// given bytes each.
std::vector<uint8_t> layerClaiming(uint32_t side, const std::vector<std::vector<uint8_t>>& channels) {
  std::vector<uint8_t> info;
  put16(info, 1);
  for (uint32_t v : {0u, 0u, side, side}) put32(info, v);
  put16(info, uint32_t(channels.size()));
  for (size_t c = 0; c < channels.size(); ++c) {
    put16(info, uint32_t(int(c) - 1) & 0xFFFF);
    put32(info, uint32_t(channels[c].size()));
  }
  info.insert(info.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
  put32(info, 12);
  put32(info, 0);
  put32(info, 0);
  put32(info, 0);  // an empty name padded to four bytes
  for (const std::vector<uint8_t>& c : channels) info.insert(info.end(), c.begin(), c.end());
  if (info.size() % 2) info.push_back(0);
  std::vector<uint8_t> f = headerOf(4, 4);
  put32(f, uint32_t(info.size()) + 4);
  put32(f, uint32_t(info.size()));
  f.insert(f.end(), info.begin(), info.end());
  put16(f, kRaw);
  f.insert(f.end(), 4 * 4 * 3, 7);
  return f;
}

}  // namespace

// A plane is allocated only for bytes that can fill it: a raw channel holds
// every pixel, a packed row at least two bytes per 128 pixels.
TEST(PsdFile, FewBytesCannotClaimHugePlanes) {
  const std::vector<uint8_t> rawWord = {0, kRaw};
  std::vector<uint8_t> zeroRows = {0, kRle};
  zeroRows.resize(2 + 16000 * 2, 0);
  std::vector<uint8_t> flat = headerOf(30000, 30000);
  put32(flat, 0);
  put16(flat, kRle);
  flat.resize(flat.size() + 30000 * 3 * 2, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const std::vector<Case> cases = {
      {"raw channels of no bytes", layerClaiming(16000, {rawWord, rawWord, rawWord, rawWord})},
      {"raw channel one byte short", layerClaiming(3, {{0, kRaw, 1, 2, 3, 4, 5, 6, 7, 8}})},
      {"packed rows of no bytes", layerClaiming(16000, {zeroRows})},
      {"merged image of empty rows", flat},
  };
  for (const Case& c : cases) {
    Psd p;
    EXPECT_EQ(p.loadFromMemory(c.file.data(), c.file.size()), kCorrupt) << c.what;
  }
  Psd merged;
  EXPECT_FALSE(merged.loadOnlyImagedataFromMemory(flat.data(), flat.size()));

  // Rows of long runs are the smallest a writer makes, and still open.
  Psd wide;
  wide.width = 300;
  wide.height = 2;
  Layer l;
  l.setOffset(0, 0);
  l.setSize(300, 2);
  l.imageData.assign(300 * 2 * 4, 200);
  wide.layers = {l};
  std::vector<uint8_t> f;
  ASSERT_EQ(wide.writeToMemory(f, kRle), kOk);
  Psd back;
  ASSERT_EQ(back.loadFromMemory(f.data(), f.size()), kOk);
  ASSERT_EQ(back.layers.size(), 1u);
  EXPECT_EQ(back.layers[0].imageData, l.imageData);
  const std::vector<uint8_t> nine = layerClaiming(3, {{0, kRaw, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
  EXPECT_EQ(back.loadFromMemory(nine.data(), nine.size()), kOk) << "a whole raw channel";
}

namespace {

// A picture whose rows take every path of the coder: noise, a run longer
// than 127 within noise, a ramp, a flat row; the alpha lane is flat.
std::vector<uint8_t> mixedPixels(int w, int h, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      for (int c = 1; c < 4; ++c) {
        const int kind = (y + c) % 4;
        p[c] = kind == 0   ? uint8_t(random())
               : kind == 1 ? uint8_t(x >= 20 && x < 220 ? 7 : random())
               : kind == 2 ? uint8_t(x + c)
                           : uint8_t(90);
      }
    }
  return px;
}

// Lane c of pixels of four bytes.
std::vector<uint8_t> laneOf(const std::vector<uint8_t>& px, int c) {
  std::vector<uint8_t> out(px.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) out[i] = px[i * 4 + size_t(c)];
  return out;
}

}  // namespace

// The file's channels are exactly the planes as packRle codes them (two
// bytes a run, no literal runs); a plane with a row too long for its 16-bit
// count goes raw, and the merged image's rows follow all its row counts.
TEST(PsdFile, ChannelsAreThePlanesAsPackRleCodesThem) {
  Psd p;
  p.width = 300;
  p.height = 8;
  p.mergedImage = mixedPixels(300, 8, 1);
  Layer a;
  a.setOffset(0, 0);
  a.setSize(300, 8);
  a.imageData = mixedPixels(300, 8, 2);
  Layer wide;
  wide.setOffset(0, 0);
  wide.setSize(33000, 1);
  wide.imageData = mixedPixels(33000, 1, 3);
  p.layers = {a, wide};
  std::vector<uint8_t> f;
  ASSERT_EQ(p.writeToMemory(f, kRle), kOk);

  std::vector<uint8_t> channels;
  int raw = 0;
  for (const Layer& l : p.layers)
    for (int c = 0; c < 4; ++c) {
      const std::vector<uint8_t> plane = laneOf(l.imageData, c);
      std::vector<uint8_t> packed;
      const bool fits = packRle(plane.data(), packed, l.height(), l.width()) >= 0;
      raw += fits ? 0 : 1;
      channels.push_back(0);
      channels.push_back(fits ? kRle : kRaw);
      channels.insert(channels.end(), fits ? packed.begin() : plane.begin(), fits ? packed.end() : plane.end());
    }
  EXPECT_EQ(raw, 1) << "the wide layer's ramp";
  EXPECT_NE(std::search(f.begin(), f.end(), channels.begin(), channels.end()), f.end());

  std::vector<uint8_t> planes;
  for (int c = 1; c < 4; ++c) {
    const std::vector<uint8_t> plane = laneOf(p.mergedImage, c);
    planes.insert(planes.end(), plane.begin(), plane.end());
  }
  std::vector<uint8_t> merged = {0, kRle};
  std::vector<uint8_t> packed;
  ASSERT_GT(packRle(planes.data(), packed, 3 * 8, 300), 0);
  merged.insert(merged.end(), packed.begin(), packed.end());
  ASSERT_GE(f.size(), merged.size());
  EXPECT_TRUE(std::equal(merged.begin(), merged.end(), f.end() - std::ptrdiff_t(merged.size())));

  // Written to a file the bytes are the same.
  char name[] = "/tmp/psd-writeXXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string narrow = name;
  ASSERT_EQ(p.savePsd(std::wstring(narrow.begin(), narrow.end()), kRle), kOk);
  FILE* in = std::fopen(name, "rb");
  std::vector<uint8_t> saved(f.size() + 1);
  const size_t got = std::fread(saved.data(), 1, saved.size(), in);
  std::fclose(in);
  std::remove(name);
  saved.resize(got);
  EXPECT_TRUE(saved == f);

  // The reader takes no layer wider than kMaxSide: read back the other.
  p.layers = {a};
  ASSERT_EQ(p.writeToMemory(f, kRle), kOk);
  Psd back;
  ASSERT_EQ(back.loadFromMemory(f.data(), f.size()), kOk);
  ASSERT_EQ(back.layers.size(), 1u);
  EXPECT_EQ(back.layers[0].imageData, a.imageData);
}

// Packed colour rows that do not decode to exactly their width, in the
// rows of single-byte packets the writer makes of noise, are refused.
TEST(PsdFile, NoisyRowsThatDoNotComeToTheirWidthAreRefused) {
  Psd p;
  p.width = 64;
  p.height = 2;
  Layer l;
  l.setOffset(0, 0);
  l.setSize(64, 2);
  // Every byte differs from its neighbour in its plane.
  std::mt19937 random(5);
  l.imageData.resize(64 * 2 * 4);
  for (size_t i = 0; i < l.imageData.size(); ++i)
    l.imageData[i] = uint8_t((i < 4 ? 0 : l.imageData[i - 4]) + 1 + random() % 200);
  p.layers = {l};
  std::vector<uint8_t> good;
  ASSERT_EQ(p.writeToMemory(good, kRle), kOk);
  const size_t record = layerInfoAt(good) + 6;
  const size_t alpha = record + 18 + 4 * 6 + 16 + be32(good, record + 18 + 24 + 12);
  ASSERT_EQ(be16(good, alpha), kRle);
  ASSERT_EQ(be16(good, alpha + 2), 128u) << "noise packs to two bytes a byte";
  Psd q;
  ASSERT_EQ(q.loadFromMemory(good.data(), good.size()), kOk);
  EXPECT_EQ(q.layers[0].imageData, l.imageData);

  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  const size_t rows = alpha + 2 + 4;  // behind the compression word and two row counts
  const std::vector<Case> cases = {
      {"a row's count two bytes long, the next two short", alpha + 2, {0, 130, 0, 126}},
      {"a literal of two inside the row", rows + 40, {1}},
      {"a literal of two at the row's end", rows + 126, {1}},
      {"a repeat of three at the row's end", rows + 126, {uint8_t(-2)}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    std::memcpy(&f[c.at], c.bytes.data(), c.bytes.size());
    Psd s;
    EXPECT_EQ(s.loadFromMemory(f.data(), f.size()), kCorrupt) << c.what;
  }
}
