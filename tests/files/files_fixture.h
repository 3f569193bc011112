// Shared set-up of the file tests: the documents, a fixture document with
// the kinds of layers a file must carry, comparison of two documents, and
// the messages shown.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "files/cvd_format.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/user_folders.h"
#include "../common/test_support.h"
#include "../document/compositing_fixture.h"  // paintRect

// Gives the file tests a fresh set of documents, a rich sample document, and tools to compare
// documents and take native files apart. FilesTest allocates the global doc array and redirects
// message boxes into the list returned here, so a test can check what the user would have seen. A
// typical test calls makeFixtureDocument, saves, loads into another document and passes both to
// expectSameDocument. The byte helpers read, patch and write whole files, and walkCvd uses them to
// check the lengths in a file and collect the places where records start.
inline std::vector<std::wstring>& shownMessages() {
  static std::vector<std::wstring> m;
  return m;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    macProfilePath();
    gtemp.quietFl = 1;
    shownMessages().clear();
    // The lambda captures nothing and reaches the list through shownMessages(). Returning 1
    // answers every box at once, so no test waits for a user.
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      shownMessages().push_back(text);
      return 1;
    };
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
  }
  // The hook goes first, then the documents. Setting doc to null keeps later code from using the
  // deleted array, and cd returns to the value SetUp chose.
  void TearDown() override {
    messageBoxHook = nullptr;
    delete[] doc;
    doc = nullptr;
    cd = 1;
    gtemp.reopenFl = 0;
  }
  // The result ends in "/", so tests append file names directly.
  std::wstring folder(const std::string& name) {
    return stringToWide(cvtest::freshFolder(name)) + L"/";
  }
  // Converts character by character, as narrow does in the other direction. This holds for plain
  // ASCII names only; it is not a UTF-8 conversion.
  static std::wstring stringToWide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
  static std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }
};

// Fills whole tiles (column, row) with random bytes.
inline void noiseTiles(_layer& l, int c0, int r0, int c1, int r1, uint32_t seed) {
  // The standard fixes the output of mt19937, so a seed gives the same tiles in every run. Both
  // tile ranges include their end: 81, 80, 81, 80 fills exactly one tile.
  std::mt19937 random(seed);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      uint8_t* t = l.tileForWrite(c, r);
      for (int i = 0; i < tilegrid::tileBytes; ++i) t[i] = uint8_t(random());
    }
}

// Document 1 as the fixture: a 300 x 200 canvas with a painted bottom
// layer; a folder holding a layer, a layer clipped to it, and a layer with
// a hide-all mask; a layer without tiles; a moved translucent layer in
// multiply mode; and a text layer.
inline void makeFixtureDocument() {
  _DOCUMENT& d = doc[1];
  d.init(300, 200, 9);
  d.layersCount = 9;
  const char* names[] = {"Paper", "Base", "Clipped", "Inked", "Inked mask", "Folder", "Empty", "Moved", "Title"};
  for (int i = 0; i < 9; ++i) d.layers[i].name = std::wstring(names[i], names[i] + std::strlen(names[i]));
  paintRect(d.layers[0], 0, 0, 300, 200, _rgba{250, 240, 230, 255});
  // Slots 1 to 4 belong to the folder in slot 5, so children sit below their folder in the array.
  for (int i = 1; i <= 4; ++i) d.layers[i].parent = 5;
  paintRect(d.layers[1], 5, 5, 100, 100, _rgba{90, 90, 90, 255});
  d.layers[2].clipping = 1;
  d.layers[2].opacity = 0.5f;
  d.layers[2].blendmode = 12;
  d.layers[2].preserveopacity = 1;
  paintRect(d.layers[2], 50, 50, 100, 100, _rgba{255, 0, 0, 128});
  paintRect(d.layers[3], 10, 10, 150, 90, _rgba{20, 30, 200, 255});
  // One tile of noise beside the flat rectangles, because random bytes hardly compress while a
  // single colour does.
  noiseTiles(d.layers[3], 81, 80, 81, 80, 7);
  d.layers[4].isMask = 1;
  d.layers[4].maskBlack = 1;
  d.layers[4].maskLinked = 0;
  paintRect(d.layers[4], 0, 0, 60, 60, _rgba{255, 255, 255, 255});
  _layer& folder = d.layers[5];
  folder.isFolder = 1;
  folder.open = 0;
  folder.labelColor = _rgba{200, 40, 40, 255};
  d.layers[6].visible = 0;
  d.layers[6].locked = 1;
  _layer& moved = d.layers[7];
  // Changes the offset relative to what init set, so no starting value is assumed. The shift of
  // 1000 is far more than the canvas height of 200.
  moved.offsetX -= 37;
  moved.offsetY += 1000;
  moved.opacity = 0.25f;
  moved.blendmode = 2;
  paintRect(moved, 100, 20, 40, 40, _rgba{0, 255, 0, 255});
  _layer& text = d.layers[8];
  text.isText = 1;
  text.text.angle = 0.5;
  text.text.posX = 12;
  text.text.posY = 34;
  text.text.nameKept = true;
  _mstrings line;
  line.align = 1;
  _msubstr run;
  run.text = L"H";
  run.size = 30;
  run.color = _rgbaf{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1};
  run.family = L"Sans";
  run.style = L"Bold";
  // push_back copies the run, so changing its text afterwards yields a second run "i" with the
  // same size, colour and font as "H".
  line.runs.push_back(run);
  run.text = L"i";
  line.runs.push_back(run);
  text.text.lines.push_back(line);
  paintRect(text, 12, 34, 20, 10, _rgba{10, 20, 30, 255});
  // These document settings and the text runs are not covered by expectSameDocument; a test that
  // relies on them has to compare them itself.
  d.currentLayer = 3;
  d.refLayer = 1;
  d.dpi = 300;
  d.kalei.center = _vec2d{120, 80};
  d.kalei.pairs = 5;
}

// Compares two layers field by field and tile by tile.
inline void expectSameLayer(const _layer& a, const _layer& b, int slot) {
  SCOPED_TRACE("slot " + std::to_string(slot));
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.offsetX, b.offsetX);
  EXPECT_EQ(a.offsetY, b.offsetY);
  EXPECT_FLOAT_EQ(a.opacity, b.opacity);
  EXPECT_EQ(a.isMask, b.isMask);
  EXPECT_EQ(a.maskBlack, b.maskBlack);
  EXPECT_EQ(a.maskLinked, b.maskLinked);
  EXPECT_EQ(a.clipping, b.clipping);
  EXPECT_EQ(a.preserveopacity, b.preserveopacity);
  EXPECT_EQ(a.visible, b.visible);
  EXPECT_EQ(a.locked, b.locked);
  EXPECT_EQ(a.blendmode, b.blendmode);
  EXPECT_EQ(a.labelColor.r, b.labelColor.r);
  EXPECT_EQ(a.labelColor.g, b.labelColor.g);
  EXPECT_EQ(a.labelColor.b, b.labelColor.b);
  EXPECT_EQ(a.isFolder, b.isFolder);
  EXPECT_EQ(a.open, b.open);
  EXPECT_EQ(a.parent, b.parent);
  EXPECT_EQ(a.arrange, b.arrange);
  EXPECT_EQ(a.isText, b.isText);
  // Differences are counted and reported once per kind, since one failure per tile could flood the
  // output.
  int differing = 0, presence = 0;
  for (int i = 0; i < tilegrid::gridSlots; ++i) {
    const uint8_t* ta = a.tiles[i].pixels;
    const uint8_t* tb = b.tiles[i].pixels;
    // The negations turn the pointers into "has no tile", so this is true when exactly one side
    // has pixels. Two absent tiles count as equal, and an absent tile differs from an allocated
    // one even if that is blank.
    if (!ta != !tb) ++presence;
    else if (ta && std::memcmp(ta, tb, tilegrid::tileBytes) != 0) ++differing;
  }
  EXPECT_EQ(presence, 0) << "tiles present in one layer only";
  EXPECT_EQ(differing, 0) << "tiles whose pixels differ";
}

inline void expectSameDocument(const _DOCUMENT& a, const _DOCUMENT& b) {
  // Has to be an ASSERT: the loop below indexes both documents with the layer count of a. It
  // leaves only this function, so the calling test carries on.
  ASSERT_EQ(a.layersCount, b.layersCount);
  EXPECT_EQ(a.canvas.width, b.canvas.width);
  EXPECT_EQ(a.canvas.height, b.canvas.height);
  for (int s = 0; s < a.layersCount; ++s) expectSameLayer(a.layers[s], b.layers[s], s);
}

// A file that cannot be opened, a short read and an empty file all give an empty vector.
inline std::vector<uint8_t> fileBytes(const std::wstring& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(std::string(path.begin(), path.end()).c_str(), "rb");
  if (!f) return out;
  std::fseek(f, 0, SEEK_END);
  out.resize(size_t(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
  std::fclose(f);
  return out;
}

inline void writeBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(std::string(path.begin(), path.end()).c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Reads a signed word at any alignment. The caller must make sure that at + 4 lies within the
// bytes; setWord has the same precondition.
inline int32_t wordAt(const std::vector<uint8_t>& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, &b[at], 4);
  return v;
}
inline void setWord(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

// Walks a native file as the format frames it: the header, three sections,
// the records of the resource section and every layer entry with its
// property records and pixel record. Each length must equal the bytes it
// frames. Record starts go to boundaries; false and a reason on a mismatch.
inline bool walkCvd(const std::vector<uint8_t>& b, std::vector<size_t>& boundaries, std::string& why) {
  // Boundaries are appended, not cleared, so the caller passes an empty vector. In the returns
  // below, the comma expression stores the reason and then yields false.
  auto fits = [&](size_t at, size_t bytes) { return at + bytes <= b.size(); };
  size_t p = 16;
  const int32_t tags[3] = {cvdtag::imageSection, cvdtag::resourceSection, cvdtag::layerSection};
  for (int s = 0; s < 3; ++s) {
    boundaries.push_back(p);
    if (!fits(p, 8) || wordAt(b, p) != tags[s]) return why = "section tag", false;
    const int32_t len = wordAt(b, p + 4);
    const size_t end = p + 8 + size_t(len);
    // A negative length would wrap when converted to size_t, so the sign is tested along with the
    // end.
    if (len < 0 || end > b.size()) return why = "section length", false;
    p += 8;
    if (s == 1) {
      while (p < end) {
        boundaries.push_back(p);
        if (!fits(p, 8)) return why = "record head", false;
        p += 8 + size_t(wordAt(b, p + 4));
      }
    } else if (s == 2) {
      while (p < end) {
        boundaries.push_back(p);
        // The entry's first word counts all that follows it, the second only the property records.
        // With 20 bytes of properties and a pixel record of 8 + 100, the second word is 20 and the
        // first is 4 + 20 + 108 = 132.
        const size_t entryEnd = p + 4 + size_t(wordAt(b, p));
        const size_t propsEnd = p + 8 + size_t(wordAt(b, p + 4));
        p += 8;
        while (p < propsEnd) {
          boundaries.push_back(p);
          p += 8 + size_t(wordAt(b, p + 4));
        }
        if (p != propsEnd) return why = "property length", false;
        boundaries.push_back(p);
        p += 8 + size_t(wordAt(b, p + 4));
        if (p != entryEnd) return why = "entry length", false;
      }
    } else {
      p = end;
    }
    // A record that runs past its section leaves p beyond end, which ends the loop and is caught
    // here.
    if (p != end) return why = "records do not fill section " + std::to_string(s), false;
  }
  if (p != b.size()) return why = "bytes after the layer section", false;
  return true;
}
