// Script files: the layout round trip, links, the texts of renames, the
// extension, older and longer records, substitute brushes, and damaged or
// hostile files that must be refused while changing nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/doc_settings.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "script_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes readBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

int32_t intAt(const Bytes& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

void putInt(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A hand-built file, remembering where each count stands.
struct Builder {
  Bytes b;
  template <class T>
  void put(T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
  }
  size_t i32(int32_t v) {
    put(v);
    return b.size() - 4;
  }
  void text(const std::wstring& s) {
    i32(int32_t(s.size()));
    for (wchar_t c : s) put(uint16_t(c));
  }
};

// Offsets of the counts and lengths of `minimalFile`.
struct Offsets {
  size_t slots, actions, segments, pairs, ivals, fvals, points, dvals, hirSection, hirs, chunk, body,
      setSection, docsets, text;
};

// No brushes, one rename action with one entry in every list, one
// hierarchy entry and one settings record; `extra` bytes lengthen the
// hierarchy body.
Bytes minimalFile(Offsets& o, int version = 247, int extra = 0) {
  Builder w;
  w.i32(version);
  o.slots = w.i32(0);
  w.put(300.0f), w.put(300.0f);
  o.actions = w.i32(1);
  for (int v : {7, 0, 1, 2}) w.i32(v);           // bristle seed, slot, texture offsets
  w.put(uint8_t(1));                              // step
  w.put(0.5f);                                    // pen value
  w.i32(99);                                      // seed
  w.i32(8), w.i32(31);                            // type, subtype
  w.put(1.0f);                                    // texture scale
  o.segments = w.i32(1), w.i32(0);
  o.pairs = w.i32(1), w.i32(3), w.i32(4);
  o.ivals = w.i32(1), w.i32(5);
  o.fvals = w.i32(1), w.put(2.5f);
  o.points = w.i32(1);
  w.put(0.7f), w.i32(11), w.put(0.1f), w.put(0.2f), w.put(0.3f), w.put(0.4f), w.put(12.0), w.put(13.0);
  o.dvals = w.i32(1), w.put(6.25);
  w.i32(246);
  o.hirSection = w.i32(0);
  o.hirs = w.i32(1);
  o.chunk = w.i32(0);
  w.i32(1001);
  o.body = w.i32(0);
  w.i32(3), w.put(uint8_t(1)), w.put(uint8_t(0)), w.put(uint8_t(0)), w.i32(-1);
  for (int i = 0; i < 4; ++i) w.put(uint8_t(i == 0));
  w.put(0.5f);
  for (int i = 0; i < 3; ++i) w.put(uint8_t(1));
  w.text(L"Layer one");
  for (int i = 0; i < extra; ++i) w.put(uint8_t(0xee));
  putInt(w.b, o.body, int32_t(w.b.size() - o.body - 4));
  putInt(w.b, o.chunk, int32_t(w.b.size() - o.chunk - 4));
  putInt(w.b, o.hirSection, int32_t(w.b.size() - o.hirSection - 4));
  w.i32(246);
  o.setSection = w.i32(0);
  o.docsets = w.i32(1);
  w.put(uint8_t(10)), w.put(uint8_t(20)), w.put(uint8_t(30));
  w.i32(2), w.i32(0);
  w.i32(3);
  for (int i = 0; i < 4; ++i) w.put(uint8_t(0));
  w.i32(512), w.i32(12), w.put(uint8_t(0));
  for (float f : {512.0f, 1.0f, 100.0f, 100.0f, 1.0f, 0.0f, 0.0f}) w.put(f);
  w.text(L"");
  putInt(w.b, o.setSection, int32_t(w.b.size() - o.setSection - 4));
  o.text = w.b.size();
  w.text(L"Renamed");
  return w.b;
}

class ScriptFileTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (!profilePath[0]) macProfilePath();
    dir = fs::path(std::getenv("HOME")) / "scripts";
    fs::create_directories(dir);
    brushf[0].resId = 5001;
    brushf[1].resId = 5002;
    chosen.clear();
    fileChooserHook = [](int, const std::wstring&) { return chosen; };
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    ScriptTest::TearDown();
  }

  // A script of two strokes and a rename, saved at `name`.
  fs::path recordAndSave(const char* name) {
    // Library brushes come from their files, normalised as they load.
    brushf[0].opacity = {1, 1, 0, 1};
    const std::wstring file = (dir / "library.dat").wstring();
    EXPECT_TRUE(brushf[0].saveBrush(file.c_str()));
    EXPECT_EQ(brushf[0].loadBrush(file.c_str()), 1);
    script->startRecord();
    stroke(50, 50, 250, 80);
    brushf[0].size.val = 30;
    stroke(50, 150, 250, 180);
    script->stopRecord();
    _action& a = push(8);
    a.subtype = 31;
    a.text = L"Sky";
    const fs::path p = dir / name;
    EXPECT_TRUE(script->save(p.wstring()));
    return p;
  }

  // Loading `bytes` is refused with a message, and the script and the brush
  // list stay as they were.
  void expectRefused(const Bytes& bytes, const char* what) {
    SCOPED_TRACE(what);
    const fs::path p = dir / "hostile.cvnscript";
    writeBytes(p, bytes);
    const int before = script->count;
    const std::wstring name = script->fileName;
    const int library = numberOfBrushes;
    const size_t shown = messages.size();
    EXPECT_FALSE(script->load(p.wstring()));
    EXPECT_GT(messages.size(), shown);
    EXPECT_EQ(script->count, before);
    EXPECT_EQ(script->fileName, name);
    EXPECT_EQ(numberOfBrushes, library);
  }

  fs::path dir;
  static inline std::wstring chosen;
};

TEST_F(ScriptFileTest, SaveLoadAndSaveAgainIsByteIdentical) {
  const fs::path first = recordAndSave("first.cvnscript");
  const Bytes a = readBytes(first);
  ASSERT_GT(a.size(), 8u);
  EXPECT_EQ(intAt(a, 0), 247);
  EXPECT_EQ(intAt(a, 4), 1);
  const int recorded = script->count;

  script->init();
  ASSERT_TRUE(script->load(first.wstring()));
  EXPECT_TRUE(script->present);
  EXPECT_TRUE(script->saved);
  EXPECT_EQ(script->fileName, L"first.cvnscript");
  EXPECT_EQ(script->count, recorded);
  EXPECT_EQ(script->brushes, (std::vector<int32_t>{0}));
  EXPECT_EQ(script->actions.back().text, L"Sky");
  const fs::path second = dir / "second.cvnscript";
  ASSERT_TRUE(script->save(second.wstring()));
  const Bytes b = readBytes(second);
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  EXPECT_TRUE(diff.first == a.end() && diff.second == b.end())
      << "first difference at byte " << (diff.first - a.begin()) << " of " << a.size() << " / " << b.size();
}

TEST_F(ScriptFileTest, TheLayoutOfSmallCases) {
  // No brushes: the canvas size follows the count directly.
  script->recWidth = 640, script->recHeight = 480;
  ASSERT_TRUE(script->save((dir / "empty.cvnscript").wstring()));
  Bytes b = readBytes(dir / "empty.cvnscript");
  EXPECT_EQ(intAt(b, 4), 0);
  float w = 0;
  std::memcpy(&w, b.data() + 8, 4);
  EXPECT_EQ(w, 640.0f);

  // A brush and its partner: the partner's slot links to the main brush's.
  brushf[0].partner = 1;
  script->brushes = {0, 1};
  script->sbrushes.assign(2, _brush());
  ASSERT_TRUE(script->save((dir / "pair.cvnscript").wstring()));
  b = readBytes(dir / "pair.cvnscript");
  EXPECT_EQ(intAt(b, 8), 5001);
  EXPECT_EQ(intAt(b, 12), 5002);
  EXPECT_EQ(intAt(b, 16), -1);
  EXPECT_EQ(intAt(b, 20), 0);
  brushf[0].partner = -1;

  // Three renames end the file with their three texts in order.
  script->init();
  for (const wchar_t* name : {L"A", L"Bc", L"Def"}) {
    _action& a = push(8);
    a.subtype = 31;
    a.text = name;
  }
  push(0);
  ASSERT_TRUE(script->save((dir / "texts.cvnscript").wstring()));
  b = readBytes(dir / "texts.cvnscript");
  const Bytes tail = {1, 0, 0, 0, 'A', 0, 2, 0, 0, 0, 'B', 0, 'c', 0, 3, 0, 0, 0, 'D', 0, 'e', 0, 'f', 0};
  ASSERT_GE(b.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), b.end() - std::ptrdiff_t(tail.size())));
}

TEST_F(ScriptFileTest, SaveAsAddsTheExtensionOnlyWhereItIsMissing) {
  struct Case {
    const char* chosen;
    const char* written;
  };
  for (const Case& c : {Case{"a", "a.cvnscript"}, Case{"b.cvnscript", "b.cvnscript"},
                        Case{"c.123456789", "c.123456789"}, Case{"d.png", "d.png.cvnscript"}}) {
    SCOPED_TRACE(c.chosen);
    script->saved = false;
    chosen = (dir / c.chosen).wstring();
    ASSERT_TRUE(script->saveAs());
    EXPECT_TRUE(fs::exists(dir / c.written));
    EXPECT_TRUE(script->saved);
    EXPECT_EQ(script->fileName, fs::path(c.written).wstring());
  }
  // Cancelled, or a folder that does not exist: nothing is marked saved.
  script->saved = false;
  chosen.clear();
  EXPECT_FALSE(script->saveAs());
  chosen = (dir / "missing" / "x").wstring();
  EXPECT_FALSE(script->saveAs());
  EXPECT_FALSE(script->saved);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(ScriptFileTest, OlderAndLongerRecordsLoad) {
  Offsets o{};
  // The current layout, then a version without links whose hierarchy body
  // carries bytes this reader does not know.
  for (int version : {247, 242}) {
    for (int extra : {0, 9}) {
      SCOPED_TRACE(version * 100 + extra);
      writeBytes(dir / "made.cvnscript", minimalFile(o, version, extra));
      ASSERT_TRUE(script->load((dir / "made.cvnscript").wstring()));
      ASSERT_EQ(script->count, 1);
      const _action& a = script->actions[0];
      EXPECT_EQ(a.type, 8);
      EXPECT_EQ(a.text, L"Renamed");
      ASSERT_EQ(a.points.size(), 1u);
      EXPECT_EQ(a.points[0].x, 12.0);
      EXPECT_EQ(a.points[0].seed, 11);
      EXPECT_EQ(a.points[0].tiltDirection, 0.2f);
      EXPECT_EQ(a.dvals, (std::vector<double>{6.25}));
      ASSERT_EQ(script->hirs.size(), 1u);
      EXPECT_EQ(script->hirs[0].name, L"Layer one");
      EXPECT_EQ(script->hirs[0].blend, 3);
      ASSERT_EQ(script->docsets.size(), 1u);
      EXPECT_EQ(script->docsets[0]->bgColor.g, 20);
      EXPECT_EQ(script->docsets[0]->bgMode, 2);
    }
  }
  // A version-242 file with a brush: no link block, every link -1.
  const Bytes full = readBytes(recordAndSave("full.cvnscript"));
  Bytes old(full.begin(), full.begin() + 12);
  putInt(old, 0, 242);
  old.insert(old.end(), full.begin() + 16, full.end());
  writeBytes(dir / "old.cvnscript", old);
  ASSERT_TRUE(script->load((dir / "old.cvnscript").wstring()));
  EXPECT_EQ(script->links, (std::vector<int32_t>{-1}));
  EXPECT_EQ(script->brushes, (std::vector<int32_t>{0}));
}

TEST_F(ScriptFileTest, AMissingBrushTakesTheFirstFreeLibraryBrush) {
  const Bytes full = readBytes(recordAndSave("full.cvnscript"));
  Bytes b = full;
  putInt(b, 8, 777);  // an id no library brush has
  writeBytes(dir / "missing.cvnscript", b);
  ASSERT_TRUE(script->load((dir / "missing.cvnscript").wstring()));
  EXPECT_EQ(script->brushes, (std::vector<int32_t>{0}));

  // Every library brush already in use by the script.
  Builder w;
  w.i32(247), w.i32(2), w.i32(5001), w.i32(777), w.i32(-1), w.i32(-1);
  const size_t embedded = 16;  // the first slot's two files in the saved file
  const int32_t l1 = intAt(full, embedded);
  const int32_t l2 = intAt(full, embedded + 4 + size_t(l1));
  const auto from = full.begin() + std::ptrdiff_t(embedded);
  const auto to = from + 8 + l1 + l2;
  for (int k = 0; k < 2; ++k) w.b.insert(w.b.end(), from, to);
  w.b.insert(w.b.end(), to, full.end());
  brushf.resize(1);
  numberOfBrushes = 1;
  messages.clear();
  writeBytes(dir / "busy.cvnscript", w.b);
  ASSERT_TRUE(script->load((dir / "busy.cvnscript").wstring()));
  EXPECT_EQ(script->brushes, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(messages, (std::vector<std::wstring>{L"Can not find brush for script"}));
}

TEST_F(ScriptFileTest, HostileFilesAreRefusedAndChangeNothing) {
  recordAndSave("current.cvnscript");
  script->fileName = L"current.cvnscript";
  Offsets o{};
  const Bytes good = minimalFile(o);

  // Cut short after every byte.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    expectRefused(Bytes(good.begin(), good.begin() + std::ptrdiff_t(n)), "truncated");
    if (HasFailure()) break;
  }
  // Counts that no file can hold.
  for (size_t at : {o.slots, o.actions, o.segments, o.pairs, o.ivals, o.fvals, o.points, o.dvals, o.hirs,
                    o.docsets, o.text})
    for (int32_t v : {0x7fffffff, -1}) {
      SCOPED_TRACE(at);
      Bytes b = good;
      putInt(b, at, v);
      expectRefused(b, "count");
    }
  // Lengths past the end.
  for (size_t at : {o.hirSection, o.chunk, o.body, o.setSection}) {
    SCOPED_TRACE(at);
    Bytes b = good;
    putInt(b, at, intAt(b, at) + 1000);
    expectRefused(b, "length");
    putInt(b, at, -5);
    expectRefused(b, "negative length");
  }
  // A version from the future.
  Bytes b = good;
  putInt(b, 0, 999);
  expectRefused(b, "version");

  // Embedded files: a length past the end, and a slot linked to itself.
  const Bytes full = readBytes(dir / "current.cvnscript");
  b = full;
  putInt(b, 16, 0x7fffffff);
  expectRefused(b, "embedded length");
  b = full;
  putInt(b, 12, 0);
  expectRefused(b, "self-link");
  // A damaged embedded brush.
  b = full;
  for (size_t i = 20; i < 60; ++i) b[i] = 0xff;
  expectRefused(b, "embedded brush");
  // Cut inside the embedded files and the strokes.
  for (size_t n : {size_t(18), full.size() / 3, full.size() / 2, full.size() - 3}) {
    SCOPED_TRACE(n);
    expectRefused(Bytes(full.begin(), full.begin() + std::ptrdiff_t(n)), "cut");
  }
  // A file that cannot be opened.
  const size_t shown = messages.size();
  EXPECT_FALSE(script->load((dir / "nowhere.cvnscript").wstring()));
  EXPECT_GT(messages.size(), shown);
  EXPECT_EQ(script->fileName, L"current.cvnscript");
}

}  // namespace
