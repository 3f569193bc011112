// Saving through a temporary file: a failed write keeps the old file, and a
// process killed at any moment leaves the old or the new file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "platform/file_records.h"
#include "platform/safe_save.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Version v of the test file: its length and stamp, then that many bytes of
// the stamp, so a torn, short or mixed file shows.
std::vector<uint8_t> version(uint32_t v) {
  const uint32_t length = 600 + (v % 5) * 900;
  std::vector<uint8_t> bytes(8 + length, uint8_t(v));
  for (int k = 0; k < 4; ++k) {
    bytes[size_t(k)] = uint8_t(length >> (8 * k));
    bytes[size_t(4 + k)] = uint8_t(v >> (8 * k));
  }
  return bytes;
}

// The version a file holds whole, or -1.
int64_t wholeVersion(const std::string& bytes) {
  if (bytes.size() < 8) return -1;
  uint32_t length = 0, v = 0;
  for (int k = 0; k < 4; ++k) {
    length |= uint32_t(uint8_t(bytes[size_t(k)])) << (8 * k);
    v |= uint32_t(uint8_t(bytes[size_t(4 + k)])) << (8 * k);
  }
  if (bytes.size() != 8 + size_t(length)) return -1;
  for (size_t i = 8; i < bytes.size(); ++i)
    if (uint8_t(bytes[i]) != uint8_t(v)) return -1;
  return v;
}

bool save(const std::wstring& target, uint32_t v) {
  const std::vector<uint8_t> bytes = version(v);
  return writeFileThroughTemporary(target, bytes.data(), bytes.size());
}

}  // namespace

TEST(SafeSave, WritesTheNewFileOrKeepsTheOldOne) {
  const std::string dir = cvtest::freshFolder("safe_save");
  const std::string file = dir + "/a.dat";
  const std::wstring target = stringToWstring(file);

  ASSERT_TRUE(save(target, 1));
  EXPECT_EQ(wholeVersion(readAll(file)), 1);
  ASSERT_TRUE(save(target, 2));
  EXPECT_EQ(wholeVersion(readAll(file)), 2);
  EXPECT_FALSE(exists(file + ".tmp"));

  // A writer that reports failure, after writing part of its file.
  EXPECT_FALSE(saveThroughTemporary(target, [](FILE* f) {
    std::fputs("half", f);
    return false;
  }));
  EXPECT_EQ(wholeVersion(readAll(file)), 2);
  EXPECT_FALSE(exists(file + ".tmp"));

  // A writer that throws, after writing part of its file.
  EXPECT_THROW(saveThroughTemporary(target,
                                    [](FILE* f) -> bool {
                                      std::fputs("half", f);
                                      throw std::bad_alloc();
                                    }),
               std::bad_alloc);
  EXPECT_EQ(wholeVersion(readAll(file)), 2);
  EXPECT_FALSE(exists(file + ".tmp"));

  // A temporary name that cannot be created.
  ASSERT_EQ(mkdir((file + ".tmp").c_str(), 0755), 0);
  EXPECT_FALSE(save(target, 3));
  EXPECT_EQ(wholeVersion(readAll(file)), 2);
  rmdir((file + ".tmp").c_str());

  // A folder that does not exist.
  EXPECT_FALSE(save(stringToWstring(dir + "/missing/b.dat"), 4));

  // Nothing to write makes an empty file.
  ASSERT_TRUE(writeFileThroughTemporary(target, nullptr, 0));
  EXPECT_TRUE(readAll(file).empty());
}

TEST(SafeSave, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  const std::string dir = cvtest::freshFolder("safe_save_kill");
  const std::string file = dir + "/k.dat";
  const std::wstring target = stringToWstring(file);

  // Each writer saves once, says so, and saves on until it is killed; the
  // kill lands anywhere in its next few saves.
  const auto before = std::chrono::steady_clock::now();
  for (uint32_t v = 1; v <= 5; ++v) ASSERT_TRUE(save(target, v));
  const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - before) / 5;
  std::mt19937 random(63);
  std::uniform_int_distribution<int64_t> delay(0, 3 * saveTime.count() + 50);

  int later = 0;  // kills that found a save after the first one
  for (uint32_t kill = 0; kill < 200; ++kill) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const uint32_t first = 1000 * (kill + 1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      const char saved = save(target, first);
      if (write(ready[1], &saved, 1) != 1) _exit(2);
      for (uint32_t v = first + 1;; ++v) save(target, v);
    }
    close(ready[1]);
    char saved = 0;
    ASSERT_EQ(read(ready[0], &saved, 1), 1);
    close(ready[0]);
    usleep(useconds_t(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(saved, 1);

    const int64_t now = wholeVersion(readAll(file));
    ASSERT_GE(now, 0) << "kill " << kill << " left a torn file";
    ASSERT_TRUE(now >= first && now < first + 1000) << "kill " << kill << ": version " << now;
    later += now > first;
  }
  // Not every kill came before the second save had replaced the first.
  EXPECT_GT(later, 0);
  RecordProperty("killsAfterALaterSave", later);
}
