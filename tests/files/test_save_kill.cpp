// A save killed at any moment leaves the file it replaces whole: a child
// process writes the document over an existing file and is killed
// (SIGKILL) at a random moment of the write; the file on disk is then
// byte for byte either the old one or the new one, never a mix, never cut.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "files/psd_document.h"
#include "files_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct _savekind {
  const char* name;
  const wchar_t* file;
  int runs;
  bool (*save)(const std::wstring& path);
};

bool saveCvd(const std::wstring& path) {
  _cvd c;
  c.inBackground = 0;
  return c.saveFile(path, cd);
}
bool savePsd(const std::wstring& path) { return savePsdFormat(path); }

class SaveKill : public FilesTest {
 protected:
  // A folder in memory where there is one: the syncs to the disk would
  // make each save take most of a second on a busy machine, and the
  // rename's atomicity is the same.
  std::wstring memoryFolder(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ec)) {
      const std::filesystem::path p = shm / ("cv-test-" + std::to_string(getpid()) + "-" + name);
      std::filesystem::remove_all(p, ec);
      if (std::filesystem::create_directories(p, ec)) {
        made_.push_back(p);
        return stringToWide(p.string()) + L"/";
      }
    }
    return folder(name);
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& p : made_) std::filesystem::remove_all(p, ec);
    FilesTest::TearDown();
  }
  std::vector<std::filesystem::path> made_;

  // Runs save in a child process and returns the child's pid.
  static pid_t startSave(bool (*save)(const std::wstring&), const std::wstring& path) {
    const pid_t pid = fork();
    if (pid == 0) _exit(save(path) ? 0 : 3);
    return pid;
  }
  // The document as the old (first) or the new (second) version: the
  // second has another painted area and one layer more.
  static void version(int which) {
    delete[] doc;
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    _DOCUMENT& d = doc[1];
    cd = 1;
    d.init(300, 200, 3);
    d.layersCount = which == 0 ? 2 : 3;
    noiseTiles(d.layers[0], 80, 80, 82, 81, uint32_t(11 + which));
    paintRect(d.layers[1], 10 + which * 40, 10, 120, 90, _rgba{20, 30, uint8_t(200 - which * 50), 255});
    if (which == 1) noiseTiles(d.layers[2], 81, 80, 81, 80, 5);
  }
};

TEST_F(SaveKill, TheTargetIsAlwaysTheOldOrTheNewFileWhole) {
  CV_REQUIRE_GL();  // documents make layer thumbnails
  // Each kill costs a process start of this test binary under the
  // sanitizers; CV_SAVE_KILLS=200 runs the full count by hand.
  const char* asked = std::getenv("CV_SAVE_KILLS");
  const int kills = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 12;
  const _savekind kinds[] = {{"native", L"picture.cvd", kills, saveCvd}, {"PSD", L"picture.psd", kills / 3 + 1, savePsd}};
  std::mt19937 random(20261215);
  for (const _savekind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::wstring dir = memoryFolder(std::string("kill-") + k.name);
    const std::wstring target = dir + k.file;
    // The new file as a completed save writes it; its time sets the span
    // the kills fall in.
    version(1);
    const auto start = Clock::now();
    const pid_t whole = startSave(k.save, target);
    int status = 0;
    ASSERT_EQ(waitpid(whole, &status, 0), whole);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<uint8_t> newer = fileBytes(target);
    version(0);
    ASSERT_TRUE(k.save(target));
    const std::vector<uint8_t> older = fileBytes(target);
    ASSERT_FALSE(older.empty());
    ASSERT_NE(older, newer);
    version(1);
    const auto runsStart = Clock::now();

    std::uniform_int_distribution<int64_t> when(0, span.count() * 6 / 5);
    int oldSeen = 0, newSeen = 0;
    bool replaced = false;
    for (int run = 0; run < k.runs; ++run) {
      if (replaced) writeBytes(target, older);
      const pid_t pid = startSave(k.save, target);
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
      kill(pid, SIGKILL);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      const std::vector<uint8_t> now = fileBytes(target);
      replaced = now != older;
      if (!replaced) {
        ++oldSeen;
      } else {
        ASSERT_EQ(now, newer) << "run " << run << ": a torn file of " << now.size() << " bytes";
        ++newSeen;
      }
    }
    std::printf("%s: a whole save %lld us, %d kills in %.1f s\n", k.name, (long long)span.count(), k.runs,
                std::chrono::duration<double>(Clock::now() - runsStart).count());
    // Where the kills fell: before the rename (old) or after it (new).
    std::printf("%s: old file %d times, new file %d times\n", k.name, oldSeen, newSeen);
  }
}

}  // namespace
