// The autosave clock, the names of autosaves, pruning of the folder, and
// the crash-recovery record with the offer to load the last autosave.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>

#include "files/autosave.h"
#include "files/files_globals.h"
#include "files_fixture.h"
#include "foundation/background_save.h"
#include "foundation/worker_pool.h"

namespace {

// Tests autosaving through the global autosave object: its frame clock, file names, folder pruning
// and the crash record "cr.dat". The tests call calculateAt with invented times, so nothing
// depends on the real clock. A save runs in the background: its path stays in pendingPath until
// the write has finished and a later frame or takeFinishedSave moves it to lastPath. The fixture
// swaps in a default object and restores the old one afterwards, and writeCrash builds records
// byte by byte so that reading is tested apart from saveCrash.
class Autosave : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    myCreateFolder(std::wstring(profilePath));
    myCreateFolder(std::wstring(profilePath) + L"Data");
    saved = autosave;
    autosave = _autosave();
    autosave.callCount = 31;  // past the recovery frame
    autosave.hooks = {};
  }
  void TearDown() override {
    // Waits first, so that no write is still running when the autosave object is replaced and the
    // base class deletes the documents.
    mthr.saver.waitForFileSaving_withHDD();
    autosave = saved;
    FilesTest::TearDown();
  }
  std::wstring crPath() { return std::wstring(profilePath) + L"Data/cr.dat"; }
  // Layout: a 4-byte 232, the dirty byte, a 4-byte count of characters, then two bytes per
  // character, low byte first. The count is in characters, so "/a/b.cvd" has count 8 and takes 16
  // bytes.
  void writeCrash(uint8_t dirty, const std::wstring& last) {
    std::vector<uint8_t> b(5);
    setWord(b, 0, 232);
    b[4] = dirty;
    std::vector<uint8_t> count(4);
    setWord(count, 0, int32_t(last.size()));
    b.insert(b.end(), count.begin(), count.end());
    for (wchar_t c : last) b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
    writeBytes(crPath(), b);
  }
  _autosave saved;
};

// Creates the file empty, or empties an existing one, then sets its times, since writing would set
// them to now.
void touch(const std::wstring& path, time_t when) {
  FILE* f = std::fopen(std::string(path.begin(), path.end()).c_str(), "wb");
  ASSERT_TRUE(f);
  std::fclose(f);
  utimbuf t{when, when};
  utime(std::string(path.begin(), path.end()).c_str(), &t);
}

bool present(const std::wstring& path) {
  struct stat s;
  return stat(std::string(path.begin(), path.end()).c_str(), &s) == 0;
}

TEST_F(Autosave, FrameGapsOfFiveSecondsOrMoreAreNotCounted) {
  // The interval is in minutes, so 1000 keeps an autosave from falling due and resetting the
  // counters during the test.
  autosave.interval = 1000;
  struct {
    float gap, added;
  } cases[] = {{6000, 0}, {5000, 0}, {4900, 4900}, {16, 16}};
  for (const auto& c : cases) {
    autosave.timeAutosave = autosave.timeSteps = autosave.timeScript = 0;
    // The first call only sets the reference time; the second measures the gap. A gap of 5000 adds
    // nothing at all, while 4900 is added in full.
    autosave.calculateAt(true, 1000);
    autosave.calculateAt(true, 1000 + c.gap);
    EXPECT_FLOAT_EQ(autosave.timeAutosave, c.added) << c.gap;
    EXPECT_FLOAT_EQ(autosave.timeSteps, c.added) << c.gap;
    EXPECT_FLOAT_EQ(autosave.timeScript, c.added) << c.gap;
    // Makes the next case start with a new reference time instead of measuring from the end of
    // this one.
    autosave.havePrevTime = false;
  }
}

TEST_F(Autosave, ADueAutosaveWaitsForTheFirstIdleFrameAndNamesItOnlyWhenComplete) {
  doc[1].init(64, 48, 1);
  doc[1].name = L"picture.cvd";
  doc[1].modified = 2;
  autosave.interval = 0.01f;  // 600 ms
  // A record left behind by another test would make the check for a missing record below fail.
  std::remove(narrow(crPath()).c_str());
  float now = 0;
  // The first frame sets the reference and 19 gaps of 100 ms follow, so 1900 ms have passed, well
  // over the 600 ms needed. The save still waits, because false reports a frame that is not idle.
  for (int i = 0; i < 20; ++i) autosave.calculateAt(false, now += 100);  // a stroke runs
  EXPECT_TRUE(autosave.pendingPath.empty());
  EXPECT_GT(autosave.timeAutosave, 1500);
  autosave.calculateAt(true, now += 100);
  const std::wstring written = autosave.pendingPath;
  ASSERT_FALSE(written.empty());
  EXPECT_FLOAT_EQ(autosave.timeAutosave, 0);
  // rfind with position 0 can match only at the start, so this tests the prefix: folder, document
  // name without extension, and a space.
  EXPECT_EQ(written.rfind(std::wstring(profilePath) + L"Autosaves/picture ", 0), 0u);
  // Until the file is complete the record does not name it.
  EXPECT_FALSE(present(crPath()));
  EXPECT_TRUE(autosave.lastPath.empty());
  mthr.saver.waitForFileSaving_withHDD();
  // The finished save is picked up even in a frame that is not idle; only starting one needs
  // idleness.
  autosave.calculateAt(false, now += 100);
  EXPECT_EQ(autosave.lastPath, written);
  bool dirty = false;
  std::wstring last;
  ASSERT_TRUE(readCrashRecord(crPath(), dirty, last));
  EXPECT_TRUE(dirty);
  EXPECT_EQ(last, written);
  EXPECT_EQ(doc[1].modified, 2) << "an autosave leaves the document changed";
}

TEST_F(Autosave, NothingIsSavedBeforeTheRecoveryFrame) {
  doc[1].init(64, 48, 1);
  autosave.callCount = 0;
  autosave.interval = 0.01f;
  std::remove(narrow(crPath()).c_str());
  float now = 0;
  // Gaps of 1000 ms exceed the 600 ms interval, so an autosave is due from the second frame on.
  // Only the frame count holds it back: frame 30 does the recovery and frame 31 may save.
  for (int i = 1; i < 30; ++i) {
    autosave.calculateAt(true, now += 1000);
    ASSERT_TRUE(autosave.pendingPath.empty()) << "frame " << i;
  }
  EXPECT_TRUE(shownMessages().empty()) << "no record, no question";
  autosave.calculateAt(true, now += 1000);  // the recovery frame
  autosave.calculateAt(true, now += 1000);
  EXPECT_FALSE(autosave.pendingPath.empty());
}

TEST_F(Autosave, AFailedAutosaveLeavesThePreviousGoodOneOnRecord) {
  doc[1].init(64, 48, 1);
  const std::wstring dir = folder("autosave_fail");
  const std::wstring good = dir + L"good.cvd";
  touch(good, 1000);
  autosave.lastPath = good;
  writeCrash(1, good);
  // A folder that cannot exist: its parent is a file.
  autosave.defaultFolder = false;
  autosave.customFolder = good + L"/sub";
  // Called directly, without the clock. The failure shows up only after the wait, when
  // takeFinishedSave collects the result and has to leave both lastPath and the record alone.
  autosave.saveFile();
  mthr.saver.waitForFileSaving_withHDD();
  autosave.takeFinishedSave();
  EXPECT_EQ(autosave.lastPath, good);
  bool dirty = false;
  std::wstring last;
  ASSERT_TRUE(readCrashRecord(crPath(), dirty, last));
  EXPECT_EQ(last, good);
  EXPECT_FALSE(autosave.inProgress);
}

TEST_F(Autosave, NamesFollowTheDocumentAndTheClock) {
  std::tm t{};
  // tm counts months from 0 and weekdays from Sunday, so 11 is Dec and 1 is Mon. A one-digit day
  // is padded with "-", giving "Dec--4", while the hour is padded with a zero.
  t.tm_wday = 1, t.tm_mon = 11, t.tm_mday = 4, t.tm_hour = 1, t.tm_min = 43, t.tm_sec = 41;
  t.tm_year = 2026 - 1900;
  EXPECT_EQ(autosaveFileName(autosaveBase(L"picture.cvd"), t, L".cvd"), L"picture Mon-Dec--4-01-43-41-2026.cvd");
  t.tm_mday = 14;
  EXPECT_EQ(autosaveFileName(L"x", t, L".jpg"), L"x Mon-Dec-14-01-43-41-2026.jpg");
  // Only the last extension is removed. A name whose only dot comes first is kept whole, so the
  // base does not become empty.
  struct {
    const wchar_t* name;
    const wchar_t* base;
  } bases[] = {{L"picture.cvd", L"picture"}, {L"a.b.c.psd", L"a.b.c"}, {L"plain", L"plain"}, {L".cvd", L".cvd"}};
  for (const auto& b : bases) EXPECT_EQ(autosaveBase(b.name), b.base) << b.name;
  // The time stamp, the space before it and the extension must all match exactly; the base before
  // the space may be empty.
  struct {
    const wchar_t* name;
    bool matches;
  } names[] = {{L"picture Mon-Dec--4-01-43-41-2026.cvd", true},
               {L"a b Tue-Jan-14-23-59-59-2027.cvd", true},
               {L" Mon-Dec--4-01-43-41-2026.cvd", true},
               {L"picture.cvd", false},
               {L"notes.cvd.txt", false},
               {L"picture-Mon-Dec--4-01-43-41-2026.cvd", false},
               {L"picture Mon-Dec--4-01-43-41-2026.jpg", false},
               {L"picture Mon-Dec--4-01:43-41-2026.cvd", false}};
  for (const auto& n : names) EXPECT_EQ(isAutosaveFileName(n.name, L".cvd"), n.matches) << n.name;
}

TEST_F(Autosave, PruningKeepsTheMaximumWithTheFileToComeAndOnlyTouchesAutosaves) {
  // Room is made for the file about to be written, so files - max + 1 are deleted: 13 - 10 + 1 =
  // 4. The result is limited to the range from 0 to the number of files, so 5 files with max 0
  // lose 5, not 6.
  struct {
    int files, max, deleted;
  } cases[] = {{10, 10, 1}, {13, 10, 4}, {5, 10, 0}, {5, 0, 5}, {9, 10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files, max " + std::to_string(c.max));
    const std::wstring dir = folder("prune_" + std::to_string(c.files) + "_" + std::to_string(c.max));
    autosave.defaultFolder = false;
    autosave.customFolder = dir.substr(0, dir.size() - 1);  // joined with "/"
    autosave.maxFiles.val = float(c.max);
    std::vector<std::wstring> names;
    for (int i = 0; i < c.files; ++i) {
      wchar_t n[64];
      std::swprintf(n, 64, L"pic Mon-Dec-%2d-01-43-41-2026.cvd", i + 10);
      names.push_back(n);
      // Ages run against the alphabetical order, so deleting by name instead of by time would
      // fail.
      touch(dir + n, 100000 - i * 10);  // the later names are older
    }
    // These two are older than all the autosaves. If pruning counted them, they would be the first
    // to go.
    touch(dir + L"picture.cvd", 1);
    touch(dir + L"notes.cvd.txt", 1);
    const std::vector<std::wstring> gone = autosave.deleteOldFiles(false);
    ASSERT_EQ(int(gone.size()), c.deleted);
    for (int i = 0; i < c.deleted; ++i) {
      // With 13 files, names[12] is the oldest, so the four deleted are names[12] down to
      // names[9].
      EXPECT_EQ(gone[size_t(i)], names[size_t(c.files - 1 - i)]) << "oldest first";
      EXPECT_FALSE(present(dir + gone[size_t(i)]));
    }
    EXPECT_TRUE(present(dir + L"picture.cvd"));
    EXPECT_TRUE(present(dir + L"notes.cvd.txt"));
  }
}

TEST_F(Autosave, EqualTimesAreDeletedInAlphabeticalOrder) {
  const std::vector<std::pair<std::wstring, int32_t>> names = {
      {L"a", 50}, {L"b", 20}, {L"c", 50}, {L"d", 20}, {L"e", 10}};
  // 5 - 3 + 1 = 3 go: e with time 10, then b and d, which share time 20 and are ordered by name. A
  // maximum of 6 leaves room for one more, so nothing goes.
  EXPECT_EQ(oldestToDelete(names, 3), (std::vector<std::wstring>{L"e", L"b", L"d"}));
  EXPECT_EQ(oldestToDelete(names, 0).size(), 5u);
  EXPECT_TRUE(oldestToDelete(names, 6).empty());
}

TEST_F(Autosave, FoldersAndTheirShortForm) {
  autosave.customFolder = L"/x/y";
  autosave.defaultFolder = false;
  EXPECT_EQ(autosave.getPath(false), L"/x/y/");
  autosave.defaultFolder = true;
  EXPECT_EQ(autosave.getPath(false), std::wstring(profilePath) + L"Autosaves/");
  EXPECT_EQ(autosave.getPath(true), std::wstring(profilePath) + L"Drawing steps/");
  autosave.defaultFolder = false;
  autosave.customFolder = std::wstring(60, L'a');
  const std::wstring cut = autosave.getPathCut(false);
  // 60 characters plus the added "/" make 61. The cut form has 20, then "...", then 30 more: 53.
  EXPECT_EQ(cut.size(), 53u);
  EXPECT_EQ(cut.substr(20, 3), L"...");
}

TEST_F(Autosave, OnlyFilesDirectlyInTheAutosaveFolderAreHeld) {
  const std::wstring dir = folder("held");
  myCreateFolder(dir + L"sub");
  autosave.defaultFolder = false;
  autosave.customFolder = dir.substr(0, dir.size() - 1);  // typed without the last "/"
  // Paths are compared by the folder they lead to, not as text: "./", "sub/.." and a doubled "/"
  // still count as the folder, while a file inside sub does not. None of the listed files is
  // created here.
  const struct {
    std::wstring path;
    bool held;
  } cases[] = {
      {dir + L"pic Mon-Dec-14-01-43-41-2026.cvd", true},
      {dir + L"./other.psd", true},
      {dir + L"sub/../pic.cvd", true},
      {dir.substr(0, dir.size() - 1) + L"//pic.cvd", true},
      {dir + L"sub/pic.cvd", false},
      {std::wstring(profilePath) + L"pic.cvd", false},
      {L"pic.cvd", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(autosave.holds(c.path), c.held) << std::string(c.path.begin(), c.path.end());
  autosave.defaultFolder = true;
  EXPECT_TRUE(autosave.holds(std::wstring(profilePath) + L"Autosaves/pic.cvd"));
  // The custom folder is still set, but once the default folder is in use it no longer counts.
  EXPECT_FALSE(autosave.holds(dir + L"pic.cvd"));
}

TEST_F(Autosave, RecoveryOffersADirtyRecordOnceAndNamesTheDocumentRestored) {
  makeFixtureDocument();
  const std::wstring dir = folder("recover");
  const std::wstring file = dir + L"pic Mon-Dec--4-01-43-41-2026.cvd";
  ASSERT_TRUE(saveCvdFormat(file));
  // Starts over with new documents, so the size and layers checked at the end can only come from
  // the file.
  delete[] doc;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  doc[1].init(40, 30, 1);
  doc[1].modified = 1;  // the untouched start-up document
  cd = 1;

  struct {
    uint8_t dirty;
    std::wstring last;
    int asked;
  } cases[] = {{0, file, 0}, {1, dir + L"gone.cvd", 0}, {1, file, 1}};
  // The question needs both a dirty record and an existing file; the first two cases each lack
  // one. The accepted case comes last, because the checks after the loop look at what it loaded.
  for (const auto& c : cases) {
    shownMessages().clear();
    writeCrash(c.dirty, c.last);
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      shownMessages().push_back(text);
      return 1;
    };
    autosave.loadCrash();
    // An ASSERT, because shownMessages()[0] is read after the loop and must exist.
    ASSERT_EQ(int(shownMessages().size()), c.asked);
  }
  EXPECT_EQ(shownMessages()[0], L"Do you want to load the autosave?");
  EXPECT_EQ(doc[cd].name, L"Restored.cvd");
  // The autosave is not the document's file: the folder prunes it later.
  EXPECT_TRUE(doc[cd].path.empty());
  EXPECT_EQ(doc[cd].modified, 2);
  EXPECT_EQ(doc[cd].canvas.width, 300);
  EXPECT_EQ(doc[cd].layersCount, 9);
}

TEST_F(Autosave, HostileCrashRecordsAskNothing) {
  const std::wstring dir = folder("hostile_cr");
  const std::wstring file = dir + L"a.cvd";
  touch(file, 1);
  std::vector<uint8_t> good(5);
  setWord(good, 0, 232);
  good[4] = 1;
  std::vector<std::vector<uint8_t>> files;
  // A path count past the end of the file, a negative and a huge one.
  for (int32_t count : {5, -1, int32_t(0x7fffffff)}) {
    std::vector<uint8_t> b = good;
    b.resize(9 + 4);
    setWord(b, 5, count);
    files.push_back(b);
  }
  std::vector<uint8_t> foreign = good;
  setWord(foreign, 0, 231);
  files.push_back(foreign);
  // Three bytes, so the file ends inside its first word.
  files.push_back({0xe8, 0, 0});
  for (const auto& b : files) {
    writeBytes(crPath(), b);
    shownMessages().clear();
    autosave.loadCrash();
    EXPECT_TRUE(shownMessages().empty());
  }
}

TEST_F(Autosave, TheNormalExitRecordIsCleanAndKeepsThePath) {
  autosave.lastPath = L"/a/b.cvd";
  ASSERT_TRUE(autosave.saveCrash(false));
  const std::vector<uint8_t> b = fileBytes(crPath());
  // Five bytes of head, four for the count and 8 x 2 for the path. A normal exit clears the dirty
  // byte but still stores the path.
  ASSERT_EQ(b.size(), 5u + 4 + 16);
  EXPECT_EQ(wordAt(b, 0), 232);
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(wordAt(b, 5), 8);
}

}  // namespace
