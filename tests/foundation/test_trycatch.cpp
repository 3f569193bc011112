// The breadcrumb trail, the crash log and the error limits.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "../common/test_support.h"

namespace fs = std::filesystem;

namespace {

// What the error handler did outside itself, in order.
std::vector<std::string> events;
std::vector<std::wstring> messages;
int answer = 0;  // the answer every question gets

int recordBox(const wchar_t* text, const wchar_t* caption, int type) {
  messages.push_back(text);
  events.push_back(std::string(type ? "ask:" : "tell:") +
                   (std::wstring(caption) == L"save" ? "save" : "other"));
  return type ? answer : 1;
}
void recordExit(int status) { events.push_back("exit" + std::to_string(status)); }
void recordWait() { events.push_back("wait"); }
_rescue saveResult = _rescue::saved;  // what every save comes to
_rescue recordSaveAs(std::wstring& written) {
  events.push_back("saveas" + std::to_string(cd));
  written = L"/home/artist/doc" + std::to_wstring(cd) + L".cvd";
  return saveResult;
}
void recordWorkspace() { events.push_back("workspace"); }
void recordDrawWnds() { events.push_back("repair:drawWnds"); }
void recordLayerToData() { events.push_back("repair:layerToData"); }
void recordStartDraw() { events.push_back("repair:startDraw"); }

int countOf(const std::string& what) {
  int n = 0;
  for (const std::string& e : events) n += e == what;
  return n;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A user data folder with an empty "Logs/", and every hook of the error
// handler recording instead of acting.
class TrailTest : public ::testing::Test {
 protected:
  fs::path logs;
  _trycatchslots saved;

  void SetUp() override {
    ASSERT_TRUE(GETProfilePath());
    logs = fs::path(cvtest::homeDir()) / "Corvendale" / "Logs";
    fs::remove_all(logs);
    fs::create_directories(logs);
    saved = mtryslots;
    mtryslots.exitProcess = recordExit;
    mtryslots.waitForSaving = recordWait;
    mtryslots.saveAsFile = recordSaveAs;
    mtryslots.saveWorkSpace = recordWorkspace;
    mtryslots.repairDrawWnds = recordDrawWnds;
    mtryslots.repairLayerToData = recordLayerToData;
    mtryslots.repairStartDraw = recordStartDraw;
    messageBoxHook = recordBox;
    events.clear();
    messages.clear();
    answer = 0;
    saveResult = _rescue::saved;
  }
  void TearDown() override {
    mtryslots = saved;
    messageBoxHook = nullptr;
  }

  std::vector<fs::path> logFiles() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(logs)) files.push_back(e.path());
    return files;
  }
};

// Waits for the start of a second, so that what follows happens within one.
void startOfSecond() {
  auto now = std::chrono::system_clock::now();
  auto secs = std::chrono::floor<std::chrono::seconds>(now);
  std::this_thread::sleep_until(secs + std::chrono::milliseconds(1010));
}

}  // namespace

TEST(TrycatchTrail, PopBackRemovesTheLastLineButNeverTheFirstCharacter) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"start", "s"},
      {"\n Idle:", "\n"},
      {"x", "x"},
      {"", ""},
      {"\n Idle:\ndrawSelect", "\n Idle:"},
      {"\nMAIN:\nf label n=3\n", "\nMAIN:\nf label n=3"},
  };
  for (const Case& c : cases) {
    _trycatch t;
    t.trail = c.before;
    t.popBack();
    EXPECT_EQ(t.trail, c.after) << "from \"" << c.before << "\"";
  }
}

TEST(TrycatchTrail, EnteringAndLeavingRestoresTheTrail) {
  _trycatch t;
  t.trail = "\n Idle:";
  t.addToStr("f");
  t.addToStrLabel("L1");
  t.addToStr("g");
  t.addToStrInt("n", -7, false);
  t.addToStrFloat("v", 0.5f, true);
  EXPECT_EQ(t.trail, "\n Idle:\nf L1\ng n=-7\n v=0.500000");
  t.popBack();  // the value line
  t.popBack();  // g
  EXPECT_EQ(t.trail, "\n Idle:\nf L1");
  t.popBack();  // f
  EXPECT_EQ(t.trail, "\n Idle:");
}

TEST(TrycatchTrail, TheScopeGuardPopsOnNormalExitAndKeepsTheLinesOfAnException) {
  const std::string saved = mtry.trail;
  mtry.trail = "\n Idle:";
  auto inner = [](bool fail) {
    _trail trail("g");
    if (fail) throw std::runtime_error("broken");
  };
  auto outer = [&](bool fail) {
    _trail trail("f");
    inner(fail);
  };
  outer(false);
  EXPECT_EQ(mtry.trail, "\n Idle:");

  std::string caught;
  try {
    outer(true);
  } catch (...) {
    caught = mtry.trail;
  }
  EXPECT_EQ(caught, "\n Idle:\nf\ng");

  // A guarded function run by a destructor while an exception unwinds still
  // leaves the trail as it found it.
  struct _cleanup {
    ~_cleanup() {
      _trail trail("cleanup");
      seen = mtry.trail;
    }
    std::string& seen;
  };
  mtry.trail = "\n Idle:";
  std::string duringCleanup;
  try {
    _trail trail("h");
    _cleanup c{duringCleanup};
    throw std::runtime_error("broken");
  } catch (...) {
    caught = mtry.trail;
  }
  EXPECT_EQ(duringCleanup, "\n Idle:\nh\ncleanup");
  EXPECT_EQ(caught, "\n Idle:\nh");
  mtry.trail = saved;
}

// The guard-free form the dab paths use must leave the trail exactly as
// the scope guard does.
TEST(TrycatchTrail, TheWrappedBodyPopsOnReturnAndKeepsItsLineOfAnException) {
  const std::string saved = mtry.trail;
  mtry.trail = "\n Idle:";
  const int got = _trail::around("f", [] {
    EXPECT_EQ(mtry.trail, "\n Idle:\nf");
    return _trail::around("g", [] { return 7; });
  });
  EXPECT_EQ(got, 7);
  EXPECT_EQ(mtry.trail, "\n Idle:");

  // A body that adds a label to its own line still leaves nothing behind.
  _trail::around("f", [] { mtry.addToStrLabel("L1"); });
  EXPECT_EQ(mtry.trail, "\n Idle:");

  std::string caught;
  try {
    _trail::around("f", [] { _trail::around("g", [] { throw std::runtime_error("broken"); }); });
  } catch (...) {
    caught = mtry.trail;
  }
  EXPECT_EQ(caught, "\n Idle:\nf\ng");

  // Run by a destructor while an exception unwinds, it pops as usual.
  struct _cleanup {
    ~_cleanup() {
      _trail::around("cleanup", [this] { seen = mtry.trail; });
    }
    std::string& seen;
  };
  mtry.trail = "\n Idle:";
  std::string duringCleanup;
  try {
    _trail::around("h", [&] {
      _cleanup c{duringCleanup};
      throw std::runtime_error("broken");
    });
  } catch (...) {
    caught = mtry.trail;
  }
  EXPECT_EQ(duringCleanup, "\n Idle:\nh\ncleanup");
  EXPECT_EQ(caught, "\n Idle:\nh");
  mtry.trail = saved;
}

TEST_F(TrailTest, AnExceptionCaughtAboveWritesOneLogWithThePathAndTheDump) {
  _DOCUMENT* savedDoc = doc;
  int savedCd = cd;
  doc = new _DOCUMENT[kDocumentCount];
  cd = 2;
  doc[2].canvas.width = 640;
  doc[2].currentLayer = 5;

  _trycatch t;
  t.trail = "\n Idle:";
  auto g = [&] {
    t.addToStr("g");
    throw std::runtime_error("broken");
  };
  auto f = [&] {
    t.addToStr("f");
    try {
      g();
      t.popBack();
    } catch (...) {
      t.myCatch("Paint");
    }
  };
  f();

  auto files = logFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".txt");
  std::string log = readFile(files[0]);
  // The trail down to the failure, then the dump, one group after another.
  EXPECT_EQ(log.rfind("\n Idle:\nf\ng\n \n mousex=", 0), 0u) << log;
  EXPECT_NE(log.find("\n maintool="), std::string::npos) << log;
  EXPECT_NE(log.find("\n CL=5\n cd=2"), std::string::npos) << log;
  EXPECT_NE(log.find("\n docWidth=640"), std::string::npos) << log;
  EXPECT_EQ(t.errorCount, 1);
  EXPECT_EQ(t.totalCount, 1);
  EXPECT_EQ(countOf("exit0"), 0);

  delete[] doc;
  doc = savedDoc;
  cd = savedCd;
}

TEST_F(TrailTest, TwoErrorsInOneSecondWriteOneFileWithTheFirstTrail) {
  _trycatch t;
  startOfSecond();
  t.trail = "\n Idle:\nfirst";
  t.myCatch("Paint");
  t.trail = "\n Idle:\nsecond";
  t.myCatch("Paint");

  auto files = logFiles();
  ASSERT_EQ(files.size(), 1u);
  std::string log = readFile(files[0]);
  EXPECT_NE(log.find("first"), std::string::npos);
  EXPECT_EQ(log.find("second"), std::string::npos);
  // Named after the local time, its ':' and '.' made '-'.
  std::string name = files[0].stem().string();
  EXPECT_EQ(name.find_first_of(":."), std::string::npos) << name;
  EXPECT_EQ(name.substr(4, 1) + name.substr(7, 1) + name.substr(10, 1), "---") << name;
}

TEST_F(TrailTest, ErrorLimitsAndLabels) {
  struct Case {
    const char* label;
    int harmless;  // errors of this label that leave the program running
    const char* repair;
  };
  const Case cases[] = {
      {"selectLasso", 10, nullptr},
      {"render ", 10, nullptr},  // labels are compared exactly
      {"Render", 10, nullptr},
      {"render", 100, nullptr},
      {"cutdFast", 100, nullptr},
      {"drawWnds", 100, "repair:drawWnds"},
      {"layerToData", 10, "repair:layerToData"},
      {"startDraw", 10, "repair:startDraw"},
      {"ERROR", 0, nullptr},
      {"CRITICAL", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    events.clear();
    _trycatch t;
    for (int i = 0; i < c.harmless; i++) t.myCatch(c.label);
    EXPECT_EQ(countOf("exit0"), 0);
    if (c.repair) {
      EXPECT_EQ(countOf(c.repair), c.harmless);
    }
    t.myCatch(c.label);
    EXPECT_EQ(countOf("exit0"), 1);
    EXPECT_EQ(t.totalCount, c.harmless + 1);
  }
}

TEST_F(TrailTest, EmergencyExitWaitsForTheSaveAsksPerModifiedDocumentAndExitsWithZero) {
  _DOCUMENT* savedDoc = doc;
  int savedCd = cd;
  doc = new _DOCUMENT[kDocumentCount];
  cd = 1;
  // Open and changed: 0 (the mixing pad), 3, 7 and 10; open and saved: 4.
  static _layer stand[kDocumentCount][1];
  for (int j : {0, 3, 4, 7, 10}) {
    doc[j].layers = stand[j];
    doc[j].modified = j == 4 ? 0 : 2;
    doc[j].name = L"doc" + std::to_wstring(j);
  }

  for (int yes : {0, 1}) {
    SCOPED_TRACE(yes);
    events.clear();
    messages.clear();
    answer = yes;
    _trycatch t;
    t.myCatch("ERROR");
    std::vector<std::string> expected = {"wait", "tell:other", "ask:save"};
    if (yes) expected.push_back("saveas3");
    expected.push_back("ask:save");
    if (yes) expected.push_back("saveas7");
    expected.push_back("workspace");
    expected.push_back("wait");  // for the saves just started
    expected.push_back("exit0");
    EXPECT_EQ(events, expected);
    ASSERT_GE(messages.size(), 3u);
    // The message names the folder the log really is in.
    EXPECT_NE(messages[0].find(crashLogFolder()), std::wstring::npos);
    EXPECT_EQ(messages[1], L"Save doc3 ?");
    EXPECT_EQ(messages[2], L"Save doc7 ?");
    EXPECT_EQ(cd, 1);
  }

  // Each Yes ends with the work saved or a message: a save that fails (or
  // throws) is reported, one written elsewhere names its file, and the next
  // document is still offered.
  struct Case {
    const char* what;
    _rescue result;
    bool throws;
    const wchar_t* message;  // shown after each save; null: none
  };
  const Case cases[] = {
      {"saved where chosen", _rescue::saved, false, nullptr},
      {"written elsewhere", _rescue::elsewhere, false, L"Saved to /home/artist/doc"},
      {"not written", _rescue::failed, false, L"Failed to save this file"},
      {"throws", _rescue::saved, true, L"Failed to save this file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    messages.clear();
    answer = 1;
    saveResult = c.result;
    mtryslots.saveAsFile = c.throws ? [](std::wstring&) -> _rescue { throw std::runtime_error("disk full"); }
                                    : recordSaveAs;
    _trycatch t;
    t.myCatch("CRITICAL");
    EXPECT_EQ(countOf("ask:save"), 2);
    // The notice, then per document its question and what became of it.
    ASSERT_EQ(messages.size(), c.message ? 5u : 3u);
    if (c.message) {
      for (size_t at : {2u, 4u}) EXPECT_EQ(messages[at].rfind(c.message, 0), 0u) << at;
    }
    if (c.result == _rescue::elsewhere) {
      EXPECT_EQ(messages[2], L"Saved to /home/artist/doc3.cvd");
    }
    EXPECT_EQ(countOf("exit0"), 1);
    EXPECT_EQ(cd, 1);
  }

  // An error inside a save (every error counts as critical by then) is
  // logged, and the rescue under way goes on to the next document.
  {
    events.clear();
    messages.clear();
    answer = 1;
    const _trycatch before = mtry;
    mtryslots.saveAsFile = [](std::wstring& written) {
      events.push_back("saveas" + std::to_string(cd));
      mtry.myCatch("CRITICAL");
      written = L"/home/artist/saved.cvd";
      return _rescue::saved;
    };
    _trycatch t;
    t.myCatch("CRITICAL");
    EXPECT_EQ(countOf("ask:save"), 2);
    EXPECT_EQ(countOf("saveas3") + countOf("saveas7"), 2);
    EXPECT_EQ(countOf("exit0"), 1);
    mtry = before;
  }

  for (int j : {0, 3, 4, 7, 10}) doc[j].layers = nullptr;
  delete[] doc;
  doc = savedDoc;
  cd = savedCd;
}
