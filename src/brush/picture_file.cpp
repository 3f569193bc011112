/*
 * Loads a file into memory in one read, sized by seeking to its end.
 */
#include "brush/picture_file.h"

#include <climits>
#include <cstdio>

#include "platform/user_folders.h"

bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& out) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // Decoders take the length as an int. After a failed read, out may hold partial data.
  ok = ok && size > 0 && size < INT_MAX && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(size_t(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}
