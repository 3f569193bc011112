/*
 * Replaces a file by writing a neighbour with ".tmp" added and renaming it.
 */
#include "brush/safe_save.h"

#include "platform/user_folders.h"

bool saveThroughTemporary(const std::wstring& target, const std::function<bool(FILE*)>& write) {
  const std::wstring temporary = target + L".tmp";
  FILE* f = _wfopen(temporary, L"wb");
  if (!f) return false;
  bool ok = write(f);
  ok = !std::ferror(f) && ok;
  // Closing flushes buffered bytes, so it can fail too; it stands first so that the file is closed
  // even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  if (ok && myRenameFile(temporary, target)) return true;
  myDeleteFile(temporary);
  return false;
}
