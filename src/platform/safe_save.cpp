#include "platform/safe_save.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_records.h"
#include "platform/user_folders.h"

namespace {

// Flushes the folder holding path to the disk, so that a rename in it
// survives a power cut. A folder that cannot be opened is left alone: the
// rename has happened either way.
void syncFolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  const std::wstring folder = slash == std::wstring::npos ? L"."
                              : slash == 0               ? L"/"
                                                         : path.substr(0, slash);
  std::string name;
  if (!wideToLocale(folder, 259, name)) return;
  const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool saveThroughTemporary(const std::wstring& target, const std::function<bool(FILE*)>& write) {
  const std::wstring temporary = target + L".tmp";
  FILE* f = _wfopen(temporary, L"wb");
  if (!f) return false;
  bool ok = write(f);
  ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
  // The bytes reach the disk before the new name does.
  ok = ok && fsync(fileno(f)) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (ok && myRenameFile(temporary, target)) {
    syncFolderOf(target);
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
