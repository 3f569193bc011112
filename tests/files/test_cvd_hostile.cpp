// Damaged and hostile native files: each is refused with a message (or, for
// a paper texture that may not be imported, read without it), never
// crashes, never asks for more than the document's layer slots and writes
// nothing outside "Brush/Textures/".
#include <filesystem>

#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "files/cvd_format.h"
#include "files_fixture.h"

namespace {

class CvdHostile : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    makeFixtureDocument();
    dir = folder("hostile");
    good = dir + L"good.cvd";
    ASSERT_TRUE(saveCvdFormat(good));
    bytes = fileBytes(good);
    std::string why;
    ASSERT_TRUE(walkCvd(bytes, boundaries, why)) << why;
    bad = dir + L"bad.cvd";
    // A faulty read into a reused document would reset document 1.
    doc[1].path = bad;
    doc[1].modified = 2;
  }
  // The start of the first record with this tag after position from.
  size_t recordAt(int32_t tag, size_t from = 16) {
    for (size_t p : boundaries)
      if (p >= from && wordAt(bytes, p) == tag) return p;
    ADD_FAILURE() << "no record " << tag;
    return 0;
  }
  size_t resourceSection() { return boundaries[1]; }
  size_t layerSection() { return recordAt(cvdtag::layerSection); }
  // Loads bytes as bad.cvd; expects a refusal that leaves document 1 alone.
  void expectRefused(const std::vector<uint8_t>& b, const char* what) {
    SCOPED_TRACE(what);
    writeBytes(bad, b);
    shownMessages().clear();
    EXPECT_EQ(loadCvdFormat(bad), 0);
    EXPECT_FALSE(shownMessages().empty());
    EXPECT_EQ(cd, 1);
    EXPECT_FALSE(doc[2].isOpen());
    EXPECT_EQ(doc[1].layersCount, 9);
    ASSERT_TRUE(doc[1].layers[0].tiles[80 + (80 << 9)].pixels);
    EXPECT_EQ(doc[1].layers[0].tiles[80 + (80 << 9)].pixels[0], 250);
  }
  // Replaces the payload of a resource record, keeping the framing right.
  std::vector<uint8_t> withResource(int32_t tag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b = bytes;
    const size_t at = recordAt(tag);
    const int32_t oldLen = wordAt(b, at + 4);
    b.erase(b.begin() + long(at + 8), b.begin() + long(at + 8 + size_t(oldLen)));
    b.insert(b.begin() + long(at + 8), payload.begin(), payload.end());
    setWord(b, at + 4, int32_t(payload.size()));
    const size_t rs = resourceSection();
    setWord(b, rs + 4, wordAt(b, rs + 4) + int32_t(payload.size()) - oldLen);
    return b;
  }
  std::wstring dir, good, bad;
  std::vector<uint8_t> bytes;
  std::vector<size_t> boundaries;
};

void putWord(std::vector<uint8_t>& b, int32_t v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  b.insert(b.end(), p, p + 4);
}
void putText(std::vector<uint8_t>& b, const std::wstring& s) {
  putWord(b, int32_t(s.size()));
  for (wchar_t c : s) b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
}
// A paper-texture record that carries a 2 x 2 grey picture.
std::vector<uint8_t> carriedTexture(const std::wstring& folder, const std::wstring& name) {
  std::vector<uint8_t> b{1};
  putText(b, folder);
  putText(b, name);
  putWord(b, 0);
  putWord(b, 2);
  putWord(b, 2);
  putWord(b, 1);
  const uint8_t grey[4] = {10, 20, 30, 40};
  std::vector<uint8_t> coded;
  _cvd::packRle(grey, coded, 2, 2);
  putWord(b, int32_t(coded.size()));
  b.insert(b.end(), coded.begin(), coded.end());
  return b;
}

std::vector<std::string> filesUnder(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(e.path().string());
  return out;
}

TEST_F(CvdHostile, TruncatedAtEveryRecordBoundary) {
  for (size_t cut : boundaries) {
    for (size_t at : {cut, cut + 4}) {
      std::vector<uint8_t> b(bytes.begin(), bytes.begin() + long(std::min(at, bytes.size() - 1)));
      expectRefused(b, ("truncated at " + std::to_string(at)).c_str());
    }
  }
  expectRefused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10), "inside the header");
}

TEST_F(CvdHostile, CountsSizesAndIndexesOutsideTheModel) {
  const size_t counts = recordAt(cvdtag::layerCount);
  std::vector<uint8_t> b = bytes;
  setWord(b, counts + 8, 100000);
  expectRefused(b, "layer count 100000");
  setWord(b, counts + 8, 300);
  expectRefused(b, "layer count 300: the quick-mask slot stays free");
  b = bytes;
  setWord(b, counts + 16, 256);
  expectRefused(b, "tile edge 256");
  b = bytes;
  setWord(b, recordAt(cvdtag::currentLayers) + 4, -5);
  expectRefused(b, "negative record length");
  b = bytes;
  setWord(b, 8, -1);
  expectRefused(b, "negative width");
  b = bytes;
  setWord(b, 12, 60000);
  expectRefused(b, "height beyond the layer grid");

  // The first layer's tile record: count, then index and coded size of its first tile.
  const size_t tiles = recordAt(cvdtag::pixelsRle, layerSection());
  ASSERT_GT(wordAt(bytes, tiles + 8), 0);
  for (int32_t index : {262144, -1}) {
    b = bytes;
    setWord(b, tiles + 12, index);
    expectRefused(b, ("tile index " + std::to_string(index)).c_str());
  }
  b = bytes;
  setWord(b, tiles + 8, 1 << 20);
  expectRefused(b, "tile count beyond its record");
  b = bytes;
  setWord(b, tiles + 16, wordAt(bytes, tiles + 16) - 2);
  expectRefused(b, "coded size smaller than the rows state");
  // The bottom layer is one colour: each row is a run of 127 (header 0x82)
  // and a run of one. A run of 128 instead spills into the next row, so the
  // decoded size differs from the stated one.
  b = bytes;
  const size_t rows = tiles + 20 + 1024;
  ASSERT_EQ(b[rows], 0x82);
  b[rows] = 0x81;
  expectRefused(b, "decoded size differs from the stated one");
  b = bytes;
  setWord(b, recordAt(cvdtag::layerFolder, layerSection()) + 10, 77);
  expectRefused(b, "parent folder outside the file");
  b = bytes;
  setWord(b, recordAt(cvdtag::layerFlags, layerSection()) + 12, 99);
  expectRefused(b, "unknown blend mode");
}

TEST_F(CvdHostile, UnknownRecordsOfLaterVersionsAreSkipped) {
  std::vector<uint8_t> b = bytes;
  std::vector<uint8_t> unknown;
  putWord(unknown, 5555);
  putWord(unknown, 4);
  putWord(unknown, 12345);
  const size_t rs = resourceSection();
  b.insert(b.begin() + long(rs + 8), unknown.begin(), unknown.end());
  setWord(b, rs + 4, wordAt(b, rs + 4) + 12);
  setWord(b, 4, 250);  // a later version reads the same way
  writeBytes(bad, b);
  doc[1].path.clear();
  ASSERT_EQ(loadCvdFormat(bad), 1);
  expectSameDocument(doc[1], doc[cd]);
}

TEST_F(CvdHostile, ImpossibleStackIsReadWithoutHarm) {
  // A mask at the bottom of the stack and clipping on the bottom layer have
  // nothing to act on; the compositor must still draw the document.
  std::vector<uint8_t> b = bytes;
  const size_t maskRecord = recordAt(cvdtag::layerMask, layerSection());
  b[maskRecord + 8] = 1;
  b[maskRecord + 9] = 1;
  writeBytes(bad, b);
  doc[1].path.clear();
  ASSERT_EQ(loadCvdFormat(bad), 1);
  doc[cd].refresh();
  doc[cd].makeRenderData();
  EXPECT_EQ(doc[cd].layers[0].isMask, 1);
}

TEST_F(CvdHostile, TextureFolderOrNameCannotLeaveTheTextureFolder) {
  const std::string home = cvtest::homeDir();
  const size_t before = filesUnder(home).size();
  struct Case {
    const wchar_t* folder;
    const wchar_t* name;
  };
  for (const Case& c : {Case{L"../..", L"x"}, Case{L"Basic", L"../../x"}, Case{L"", L"x"},
                        Case{L"a/b", L"x"}, Case{L"..", L".."}}) {
    SCOPED_TRACE(narrow(std::wstring(c.folder) + L" | " + c.name));
    writeBytes(bad, withResource(cvdtag::paperRle, carriedTexture(c.folder, c.name)));
    shownMessages().clear();
    doc[1].path.clear();
    EXPECT_EQ(loadCvdFormat(bad), 1);  // the layers are read; the paper is not imported
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_NE(shownMessages().back().find(L"not allowed"), std::wstring::npos);
    EXPECT_EQ(doc[cd].paperTexture.enabled, 0);
    doc[cd].deleteDoc();
    cd = 1;
  }
  // Only the files written by the test itself are new.
  for (const std::string& f : filesUnder(home))
    EXPECT_EQ(f.find("/x"), std::string::npos) << f;
  EXPECT_EQ(filesUnder(home).size(), before + 1);  // bad.cvd
}

TEST_F(CvdHostile, CarriedTextureIsImportedIntoItsFolder) {
  CV_REQUIRE_GL();
  writeBytes(bad, withResource(cvdtag::paperRle, carriedTexture(L"Imported", L"grain")));
  doc[1].path.clear();
  const int entries = numberOfTextures;
  ASSERT_EQ(loadCvdFormat(bad), 1);
  const std::string png = cvtest::homeDir() + "/Corvendale/Brush/Textures/Imported/grain.png";
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_EQ(numberOfTextures, entries + 1);
  EXPECT_EQ(texturef.back().relPath, L"Imported/grain.png");
  EXPECT_EQ(doc[cd].paperTexture.textureIndex, numberOfTextures - 1);
  EXPECT_EQ(doc[cd].paperTexture.enabled, 1);
  for (_texture& t : texturef) t.destructor();
  texturef.clear();
  numberOfTextures = 0;
}

}  // namespace
