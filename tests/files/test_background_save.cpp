// The background save: a document written while the artist keeps painting,
// the per-layer handshake, and how requests and outcomes are handled.
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "files/cvd_format.h"
#include "files/image_files.h"
#include "files/psd.h"
#include "files/psd_document.h"
#include "files_fixture.h"
#include "foundation/background_save.h"
#include "foundation/worker_pool.h"

namespace {

class BackgroundSave : public FilesTest {
 protected:
  void TearDown() override {
    mthr.saver.waitForFileSaving_withHDD();
    FilesTest::TearDown();
  }
  _savepsdthread& saver = mthr.saver;
};

TEST_F(BackgroundSave, FileShowsTheStartWhileStrokesMergeDuringIt) {
  _DOCUMENT& d = doc[1];
  const int side = 1100;  // big enough that a save outlasts many strokes
  d.init(side, side, 6);
  for (int s = 0; s < 6; ++s) {
    paintRect(d.layers[s], 0, 0, side, side, _rgba{uint8_t(40 * s), 100, 200, 255});
    noiseTiles(d.layers[s], 82, 82, 85, 85, uint32_t(s));
  }
  d.currentLayer = 2;
  const std::wstring dir = folder("background");
  const std::wstring atStart = dir + L"start.cvd", saved = dir + L"saved.cvd";
  ASSERT_TRUE(saveCvdFormat(atStart));
  d.modified = 2;

  saver.nativeFormat.store(1);
  ASSERT_TRUE(saver.savePsd_inBackground(saved));
  int strokes = 0;
  std::mt19937 random(5);
  _rgba last{};
  int lx = 0, ly = 0;
  while (saver.busy.load()) {
    saver.beginLayerEdit();
    last = _rgba{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
    lx = int(random() % (side - 100)), ly = int(random() % (side - 100));
    paintRect(d.layers[d.currentLayer], lx, ly, 60, 60, last);
    saver.endLayerEdit();
    ++strokes;
  }
  saver.waitForFileSaving_withHDD();
  ASSERT_GT(strokes, 0);
  EXPECT_EQ(saver.succeeded.load(), 1);
  EXPECT_EQ(d.modified, 2) << "strokes merged during the save are not in the file";

  // The strokes are in the document ...
  const _layer& cur = d.layers[2];
  const int64_t gx = lx + cur.offsetX, gy = ly + cur.offsetY;
  const uint8_t* p = cur.tiles[(gx >> 7) + ((gy >> 7) << 9)].pixels + ((gy & 127) * 128 + (gx & 127)) * 4;
  EXPECT_EQ(p[0], last.r);
  // ... and the file is the document as it was when the save started.
  ASSERT_EQ(loadCvdFormat(saved), 1);
  const int fromSave = cd;
  doc[fromSave].modified = 2;
  ASSERT_EQ(loadCvdFormat(atStart), 1);
  ASSERT_NE(cd, fromSave);
  expectSameDocument(doc[fromSave], doc[cd]);
}

TEST_F(BackgroundSave, HandshakeKeepsWriterAndPainterApartRandomly) {
  constexpr int kLayers = 6;
  std::atomic<int> reading[kLayers] = {}, editing[kLayers] = {};
  std::atomic<int> violations{0}, stop{0}, writes{0};
  saver.saveDoc = 1;
  saver.docIndex.store(1);
  std::thread writer([&] {
    std::mt19937 random(11);
    while (!stop.load()) {
      for (int s = 0; s < kLayers; ++s) {
        saver.enterLayer(1, s);
        reading[s].store(1);
        if (editing[s].load()) violations.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        if (editing[s].load()) violations.fetch_add(1);
        reading[s].store(0);
        writes.fetch_add(1);
      }
    }
    saver.layerIndex.store(-1);
  });
  std::mt19937 random(12);
  for (int i = 0; i < 3000; ++i) {
    const int s = int(random() % kLayers);
    saver.beginLayerEdit(1, s);
    editing[s].store(1);
    if (reading[s].load()) violations.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
    if (reading[s].load()) violations.fetch_add(1);
    editing[s].store(0);
    saver.endLayerEdit();
  }
  stop.store(1);
  writer.join();
  saver.docIndex.store(-1);
  saver.saveDoc = -1;
  EXPECT_EQ(violations.load(), 0);
  EXPECT_GT(writes.load(), kLayers);
}

TEST_F(BackgroundSave, RequestsAndOutcomes) {
  _DOCUMENT& d = doc[1];
  d.init(1024, 1024, 3);
  for (int s = 0; s < 3; ++s) noiseTiles(d.layers[s], 80, 80, 87, 87, uint32_t(s));
  const std::wstring dir = folder("requests");
  saver.nativeFormat.store(1);

  // A complete save of a document not edited meanwhile marks it saved.
  d.modified = 2;
  ASSERT_TRUE(saver.savePsd_inBackground(dir + L"a.cvd"));
  // While it runs an autosave is skipped and a snapshot refused ...
  EXPECT_FALSE(saver.savePsd_inBackground(dir + L"auto.cvd", true));
  EXPECT_FALSE(saver.saveJpg_inBackground(dir + L"step.jpg"));
  // ... but the artist's own save waits for it and then runs.
  EXPECT_TRUE(saver.savePsd_inBackground(dir + L"b.cvd"));
  saver.waitForFileSaving_withHDD();
  EXPECT_EQ(d.modified, 0);
  EXPECT_EQ(fileBytes(dir + L"a.cvd").size(), fileBytes(dir + L"b.cvd").size());
  EXPECT_TRUE(shownMessages().empty());

  // An autosave leaves the document changed.
  d.modified = 2;
  ASSERT_TRUE(saver.savePsd_inBackground(dir + L"auto.cvd", true));
  saver.waitForFileSaving_withHDD();
  EXPECT_EQ(d.modified, 2);

  // A failed save says so and leaves the document changed.
  d.modified = 2;
  ASSERT_TRUE(saver.savePsd_inBackground(dir + L"missing/c.cvd"));
  saver.waitForFileSaving_withHDD();
  EXPECT_EQ(d.modified, 2);
  ASSERT_EQ(shownMessages().size(), 1u);
  EXPECT_EQ(shownMessages()[0], L"Can not write file " + dir + L"missing/c.cvd");

  // A PSD save in the background gives the file the foreground save writes.
  d.modified = 2;
  saver.nativeFormat.store(0);
  ASSERT_TRUE(saver.savePsd_inBackground(dir + L"d.psd"));
  saver.waitForFileSaving_withHDD();
  EXPECT_EQ(shownMessages().size(), 1u);
  EXPECT_EQ(d.modified, 0);
  ASSERT_TRUE(savePsdFormat(dir + L"e.psd"));
  EXPECT_EQ(fileBytes(dir + L"d.psd"), fileBytes(dir + L"e.psd"));

  // The drawing-step snapshot writes the composite as a JPG.
  ASSERT_TRUE(saver.saveJpg_inBackground(dir + L"step.jpg"));
  saver.waitForFileSaving_withHDD();
  const std::vector<uint8_t> jpg = fileBytes(dir + L"step.jpg");
  int w = 0, h = 0, n = 0;
  ASSERT_TRUE(jpegInfo(jpg.data(), jpg.size(), w, h, n));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(n, 3);

  // Without a composite there is no snapshot and nothing starts.
  delete[] d.renderdata;
  d.renderdata = nullptr;
  EXPECT_FALSE(saver.saveJpg_inBackground(dir + L"none.jpg"));
  EXPECT_EQ(saver.busy.load(), 0);
}

// Every section block of a PSD file as its length and the bytes behind the
// type word ("" for a block that ends with the type).
std::vector<std::string> sectionBlocks(const std::vector<uint8_t>& file) {
  std::vector<std::string> out;
  const std::string bytes(file.begin(), file.end());
  for (size_t at = bytes.find("8BIMlsct"); at != std::string::npos; at = bytes.find("8BIMlsct", at + 8)) {
    if (at + 16 > bytes.size()) break;
    const uint32_t length = uint32_t(uint8_t(bytes[at + 8])) << 24 | uint32_t(uint8_t(bytes[at + 9])) << 16 |
                            uint32_t(uint8_t(bytes[at + 10])) << 8 | uint32_t(uint8_t(bytes[at + 11]));
    const size_t tail = length > 4 && at + 12 + length <= bytes.size() ? length - 4 : 0;
    out.push_back(std::to_string(length) + ":" + bytes.substr(at + 16, tail));
  }
  return out;
}

TEST_F(BackgroundSave, BothSavesWriteAFolderAsPassThrough) {
  // Bottom to top: a layer, a folder (given a mode of its own, which the
  // stack does not apply) holding a multiply and a screen layer, a closed
  // empty folder, a layer above.
  _DOCUMENT& d = doc[1];
  d.init(300, 200, 6);
  paintRect(d.layers[0], 0, 0, 300, 200, _rgba{200, 180, 40, 255});
  paintRect(d.layers[1], 20, 20, 100, 100, _rgba{30, 90, 200, 255});
  d.layers[1].blendmode = 3;
  d.layers[1].parent = 3;
  paintRect(d.layers[2], 60, 60, 100, 100, _rgba{120, 20, 20, 255});
  d.layers[2].blendmode = 8;
  d.layers[2].parent = 3;
  d.layers[3].isFolder = 1;
  d.layers[3].blendmode = 19;
  d.layers[4].isFolder = 1;
  d.layers[4].open = 0;
  paintRect(d.layers[5], 200, 100, 80, 80, _rgba{10, 160, 60, 255});
  const std::wstring dir = folder("folderkeys");
  ASSERT_TRUE(savePsdFormat(dir + L"fore.psd"));
  saver.nativeFormat.store(0);
  ASSERT_TRUE(saver.savePsd_inBackground(dir + L"back.psd"));
  saver.waitForFileSaving_withHDD();
  ASSERT_EQ(saver.succeeded.load(), 1);

  const std::vector<std::string> expected{"4:", "12:8BIMpass", "4:", "12:8BIMpass"};
  for (const wchar_t* name : {L"fore.psd", L"back.psd"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    EXPECT_EQ(sectionBlocks(fileBytes(dir + name)), expected);
    psdlib::Psd p;
    ASSERT_EQ(p.loadPsd(dir + name), psdlib::kOk);
    std::vector<std::string> keys;
    for (const psdlib::Layer& l : p.layers) keys.push_back(l.blendModeKey);
    EXPECT_EQ(keys, (std::vector<std::string>{"norm", "norm", "mul ", "scrn", "pass", "norm", "pass", "norm"}));
  }
  EXPECT_EQ(fileBytes(dir + L"fore.psd"), fileBytes(dir + L"back.psd"));
}

}  // namespace
