#include "platform/safe_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/user_folders.h"

namespace {

int batchDepth = 0;
// A folder of a file written in the batch: its file system is synced at the end.
std::string batchFolder;

std::string folderName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  const std::wstring folder = slash == std::wstring::npos ? L"."
                              : slash == 0               ? L"/"
                                                         : path.substr(0, slash);
  std::string name;
  return wideToLocale(folder, 259, name) ? name : std::string();
}

// Flushes the folder holding path to the disk, so that a rename in it
// survives a power cut. A folder that cannot be opened is left alone: the
// rename has happened either way.
void syncFolderOf(const std::wstring& path) {
  const std::string name = folderName(path);
  if (name.empty()) return;
  const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool saveThroughTemporary(const std::wstring& target, const std::function<bool(FILE*)>& write) {
  const std::wstring temporary = target + L".tmp";
  // A new file in a batch waits for the batch's sync; nothing older hangs on it.
  bool later = batchDepth > 0 && !FileExistsWchar(target);
  if (later && batchFolder.empty()) batchFolder = folderName(target);
  later = later && !batchFolder.empty();
  FILE* f = _wfopen(temporary, L"wb");
  if (!f) return false;
  bool ok = false;
  try {
    ok = write(f);
  } catch (...) {
    // A writer that fails by throwing leaves no part of its file behind.
    std::fclose(f);
    myDeleteFile(temporary);
    throw;
  }
  ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
  // The bytes reach the disk before the new name does.
  ok = ok && (later || fsync(fileno(f)) == 0);
  ok = std::fclose(f) == 0 && ok;
  if (ok && myRenameFile(temporary, target)) {
    if (!later) syncFolderOf(target);
    return true;
  }
  myDeleteFile(temporary);
  return false;
}

bool writeFileThroughTemporary(const std::wstring& target, const uint8_t* data, size_t bytes) {
  return saveThroughTemporary(target,
                              [&](FILE* f) { return bytes == 0 || std::fwrite(data, 1, bytes, f) == bytes; });
}

bool writeFileThroughTemporary(const std::wstring& target, const std::vector<uint8_t>& bytes) {
  return writeFileThroughTemporary(target, bytes.data(), bytes.size());
}

_syncbatch::_syncbatch() { ++batchDepth; }

_syncbatch::~_syncbatch() {
  if (--batchDepth > 0 || batchFolder.empty()) return;
  const int fd = open(batchFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    syncfs(fd);
    close(fd);
  } else {
    sync();
  }
  batchFolder.clear();
}
