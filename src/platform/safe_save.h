// Writing a file so that neither a failed write, a killed process nor a
// power cut destroys the last good copy.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Opens a temporary file beside target (target + ".tmp"), lets write fill
// it, and renames it over target only when write returned true and every
// byte reached the disk: the temporary file is flushed to the disk before
// the rename and the folder after it, so target is always either the old
// file or the new one, whole. Otherwise the temporary file is removed,
// target is left as it was and false is returned. An exception from write
// removes the temporary file and passes on.
bool saveThroughTemporary(const std::wstring& target, const std::function<bool(FILE*)>& write);
// saveThroughTemporary of bytes bytes at data.
bool writeFileThroughTemporary(const std::wstring& target, const uint8_t* data, size_t bytes);
bool writeFileThroughTemporary(const std::wstring& target, const std::vector<uint8_t>& bytes);

// While one lives, saveThroughTemporary leaves a new file's flushes to the
// end of the outermost one, where one sync of the file system covers all the
// files written meanwhile: for writing many new files at once (the library
// of a first start), whose flushes one by one add up. Each file is still
// written whole under its temporary name before the rename, so a crash
// never leaves a half-written file under its name; a file that replaces an
// older one is still flushed on its own, so no older copy can be lost.
class _syncbatch {
 public:
  _syncbatch();
  ~_syncbatch();
  _syncbatch(const _syncbatch&) = delete;
  _syncbatch& operator=(const _syncbatch&) = delete;
};
