// The native document file: a document survives saving and opening, the
// file is framed as the format says, and a save never destroys the last
// good copy.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "files/cvd_format.h"
#include "files/files_globals.h"
#include "files_fixture.h"
#include "foundation/background_save.h"
#include "foundation/worker_pool.h"

namespace {

// Saves documents with saveCvdFormat, then checks the bytes on disk or loads them back with
// loadCvdFormat and compares fields and pixels. The tests work on the global doc array and on cd,
// the index of the current document, which a load moves to the slot it opens. Setting modified to
// 2 before a load marks a document as changed, so that the load leaves it in place for comparison
// and takes another slot, unless the paths match.
class CvdFormat : public FilesTest {};

TEST_F(CvdFormat, FixtureDocumentSurvivesSaveAndOpen) {
  makeFixtureDocument();
  const std::wstring path = folder("roundtrip") + L"fixture.cvd";
  cd = 1;
  ASSERT_TRUE(saveCvdFormat(path));

  const std::vector<uint8_t> bytes = fileBytes(path);
  ASSERT_GE(bytes.size(), 16u);
  // The header is four 32-bit words: a leading mark, the version, the width and the height.
  // OldFilesGetTheirMasksConverted rewrites the second one.
  EXPECT_EQ(wordAt(bytes, 0), 100202);
  EXPECT_EQ(wordAt(bytes, 4), 243);
  EXPECT_EQ(wordAt(bytes, 8), 300);
  EXPECT_EQ(wordAt(bytes, 12), 200);
  std::vector<size_t> boundaries;
  std::string why;
  EXPECT_TRUE(walkCvd(bytes, boundaries, why)) << why;

  // Open into a second slot: the first is changed, so a new document opens.
  doc[1].modified = 2;
  // A document whose path equals the file's would be reused for the load, leaving nothing to
  // compare with.
  doc[1].path.clear();
  ASSERT_EQ(loadCvdFormat(path), 1) << (shownMessages().empty() ? "" : narrow(shownMessages()[0]));
  ASSERT_EQ(cd, 2);
  const _DOCUMENT& a = doc[1];
  const _DOCUMENT& b = doc[2];
  expectSameDocument(a, b);
  EXPECT_EQ(b.currentLayer, 3);
  EXPECT_EQ(b.refLayer, 1);
  EXPECT_EQ(b.dpi, 300);
  EXPECT_EQ(b.kalei.center.x, 120);
  EXPECT_EQ(b.kalei.pairs, 5);
  EXPECT_EQ(b.kalei.recentre, 0);
  EXPECT_EQ(b.stat.openings, 2);
  EXPECT_EQ(b.modified, 0);
  EXPECT_EQ(b.path, path);

  // The text keeps its block and its characters, one run each.
  const _mtext& t = b.layers[8].text;
  EXPECT_EQ(t.angle, 0.5);
  EXPECT_EQ(t.posX, 12);
  EXPECT_TRUE(t.nameKept);
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(t.lines[0].align, 1);
  ASSERT_EQ(t.lines[0].runs.size(), 2u);
  EXPECT_EQ(t.lines[0].runs[0].text, L"H");
  EXPECT_EQ(t.lines[0].runs[1].text, L"i");
  EXPECT_EQ(t.lines[0].runs[1].family, L"Sans");
  EXPECT_EQ(t.lines[0].runs[1].style, L"Bold");
  // Colours are held as fractions of one, so the stored 30 comes back as 30/255.
  EXPECT_FLOAT_EQ(t.lines[0].runs[1].color.b * 255, 30);
  EXPECT_FLOAT_EQ(t.lines[0].runs[1].size, 30);
}

TEST_F(CvdFormat, LayerWithoutTilesAndPlainLayerRecords) {
  doc[1].init(64, 64, 2);
  doc[1].layersCount = 2;
  const std::wstring path = folder("records") + L"empty.cvd";
  ASSERT_TRUE(saveCvdFormat(path));
  const std::vector<uint8_t> bytes = fileBytes(path);
  std::vector<size_t> at;
  std::string why;
  ASSERT_TRUE(walkCvd(bytes, at, why)) << why;
  // Find each layer's text record (length 0: not a text layer) and its tile record (count 0).
  int texts = 0, emptyTiles = 0;
  for (size_t p : at) {
    // A record is a tag word, a length word and the payload, so p + 4 is the length and p + 8 the
    // first payload word. A tile record of length 4 holds its count and nothing else.
    if (wordAt(bytes, p) == cvdtag::layerText && wordAt(bytes, p + 4) == 0) ++texts;
    if (wordAt(bytes, p) == cvdtag::pixelsRle && wordAt(bytes, p + 4) == 4 && wordAt(bytes, p + 8) == 0)
      ++emptyTiles;
  }
  EXPECT_EQ(texts, 2);
  EXPECT_EQ(emptyTiles, 2);
}

TEST_F(CvdFormat, ReopeningTheSamePathReusesItsDocument) {
  makeFixtureDocument();
  const std::wstring path = folder("reopen") + L"same.cvd";
  ASSERT_TRUE(saveCvdFormat(path));
  doc[1].path = path;
  doc[1].modified = 2;
  paintRect(doc[1].layers[0], 0, 0, 10, 10, _rgba{1, 2, 3, 255});
  // The matching path wins over the changed state: slot 1 is read again, and its first red byte
  // goes from the painted 1 back to the saved 250.
  ASSERT_EQ(loadCvdFormat(path), 1);
  EXPECT_EQ(cd, 1);
  EXPECT_FALSE(doc[2].isOpen());
  EXPECT_EQ(doc[1].layers[0].tiles[80 + (80 << 9)].pixels[0], 250);
}

TEST_F(CvdFormat, PngAndJpgLayerRecordsReadBack) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE("layer mode " + std::to_string(mode));
    // A fresh array for each mode empties slot 2, where the load below is expected to open.
    delete[] doc;
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(200, 200, 2);
    paintRect(doc[1].layers[1], 0, 0, 130, 20, _rgba{200, 100, 50, 255});
    cvdCompress.layerMode = mode;
    const std::wstring path = folder("modes" + std::to_string(mode)) + L"m.cvd";
    const bool saved = saveCvdFormat(path);
    // Set back before the assertion, because a failing ASSERT leaves the test at once and later
    // tests would save in this mode.
    cvdCompress.layerMode = 0;
    ASSERT_TRUE(saved);
    doc[1].modified = 2;
    ASSERT_EQ(loadCvdFormat(path), 1);
    const _layer& l = doc[2].layers[1];
    // The transparent tiles of the picture are dropped; the painted two stay.
    int tiles = 0;
    for (int i = 0; i < tilegrid::gridSlots; ++i) tiles += l.tiles[i].pixels != nullptr;
    // The 130 pixel wide strip covers columns 0 to 127 of one tile and two columns of the next;
    // its 20 rows stay in one tile row.
    EXPECT_EQ(tiles, 2);
    const uint8_t* p = l.tiles[80 + (80 << 9)].pixels;
    ASSERT_TRUE(p);
    // Mode 2 is lossy, so its values may be off by up to 6; mode 1 must return them exactly.
    EXPECT_NEAR(p[0], 200, mode == 2 ? 6 : 0);
    EXPECT_NEAR(p[3], 255, mode == 2 ? 6 : 0);
  }
}

TEST_F(CvdFormat, KilledWriterLeavesThePreviousFileIntact) {
  doc[1].init(1024, 1024, 4);
  for (int s = 0; s < 4; ++s) noiseTiles(doc[1].layers[s], 80, 80, 87, 87, uint32_t(s));
  const std::wstring path = folder("killed") + L"work.cvd";
  ASSERT_TRUE(saveCvdFormat(path));
  const std::vector<uint8_t> before = fileBytes(path);

  // New seeds change the pixels, so a target replaced by the second save would differ from the
  // bytes kept in before.
  for (int s = 0; s < 4; ++s) noiseTiles(doc[1].layers[s], 80, 80, 87, 87, uint32_t(s + 10));
  const std::string temporary = narrow(path) + ".tmp";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    saveCvdFormat(path);  // killed while writing
    // Ends the child here without running the parent's assertions, the fixture's teardown or exit
    // handlers a second time.
    _exit(0);
  }
  // Kill the writer once the temporary file has grown but is not complete.
  struct stat st {};
  for (int i = 0; i < 20000; ++i) {
    // The upper limit of half the previous size leaves the writer much still to do when the signal
    // arrives. The loop gives up after 20000 waits of at least 200 microseconds, about four
    // seconds.
    if (stat(temporary.c_str(), &st) == 0 && st.st_size > 100000 && size_t(st.st_size) < before.size() / 2)
      break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // A child that reached _exit was not ended by the signal, and the comparison below would then
  // prove nothing about an interrupted save.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it could be killed";

  EXPECT_EQ(fileBytes(path), before);
  doc[1].modified = 2;
  EXPECT_EQ(loadCvdFormat(path), 1);
}

TEST_F(CvdFormat, OldFilesGetTheirMasksConverted) {
  makeFixtureDocument();
  const std::wstring dir = folder("versions");
  ASSERT_TRUE(saveCvdFormat(dir + L"new.cvd"));
  std::vector<uint8_t> bytes = fileBytes(dir + L"new.cvd");
  // The mask is painted white and opaque: an old file's coverage of 255
  // becomes grey 0; from version 231 on the pixels stay as stored.
  for (int version : {230, 231}) {
    SCOPED_TRACE(version);
    // Both files differ in this word alone, so the differing mask pixels can come only from the
    // version.
    setWord(bytes, 4, version);
    const std::wstring path = dir + L"v" + std::to_wstring(version) + L".cvd";
    writeBytes(path, bytes);
    // cd follows each load, so this marks the document opened last and the next pass gets a slot
    // of its own.
    doc[cd].modified = 2;
    ASSERT_EQ(loadCvdFormat(path), 1);
    const uint8_t* p = doc[cd].layers[4].tiles[80 + (80 << 9)].pixels;
    ASSERT_TRUE(p);
    EXPECT_EQ(p[0], version == 230 ? 0 : 255);
    EXPECT_EQ(p[3], 255);
  }
}

TEST_F(CvdFormat, PlacingAFileWritesItsPreviewIntoTheCurrentLayer) {
  doc[1].init(40, 30, 1);
  paintRect(doc[1].layers[0], 0, 0, 40, 30, _rgba{9, 99, 199, 255});
  doc[1].refresh();
  // Builds the composite from the painted layer before saving, as placing uses the file's preview
  // and not its layers.
  doc[1].makeRenderData();
  const std::wstring path = folder("place") + L"p.cvd";
  ASSERT_TRUE(saveCvdFormat(path));
  doc[2].init(40, 30, 2);
  doc[2].currentLayer = 1;
  cd = 2;
  // With this flag set, the load writes into the current layer of document 2 and opens no
  // document. It is cleared before the result is checked, so a failure can't leave it on.
  gtemp.placeImageFl = 1;
  const int result = loadCvdFormat(path);
  gtemp.placeImageFl = 0;
  ASSERT_EQ(result, 1);
  EXPECT_EQ(cd, 2);
  const uint8_t* p = doc[2].layers[1].tiles[80 + (80 << 9)].pixels;
  ASSERT_TRUE(p);
  EXPECT_EQ(p[0], 9);
  EXPECT_EQ(p[2], 199);
  // The bottom layer has no tile there, which shows that currentLayer chose the target.
  EXPECT_EQ(doc[2].layers[0].tiles[80 + (80 << 9)].pixels, nullptr);
}

TEST_F(CvdFormat, FailedSaveIsReportedAndLeavesTheTargetAlone) {
  doc[1].init(64, 64, 1);
  const std::wstring missing = folder("failed") + L"no such folder/x.cvd";
  EXPECT_FALSE(saveCvdFormat(missing));
  ASSERT_FALSE(shownMessages().empty());
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the path after it open.
  EXPECT_EQ(shownMessages().back().rfind(L"Can not write file ", 0), 0u);
}

}  // namespace
