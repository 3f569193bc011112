// Helpers of the library's tests: a fresh library per test in the test
// process's HOME, a capture of message boxes, package bytes written by
// hand, and listings of the files under a folder.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/library_setup.h"
#include "../common/test_support.h"
#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "library/arrangement_lists.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/brush_packages.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace libtest {

namespace fs = std::filesystem;

inline std::vector<std::wstring>& messages() {
  static std::vector<std::wstring> m;
  return m;
}

// Every message box is answered Yes and kept.
inline int answerYes(const wchar_t* text, const wchar_t* caption, int) {
  messages().push_back(std::wstring(text ? text : L"") + L" | " + (caption ? caption : L""));
  return 1;
}

// Every message box is kept as by answerYes and answered gAnswer.
inline int gAnswer = 1;
inline int answer(const wchar_t* text, const wchar_t* caption, int type) {
  answerYes(text, caption, type);
  return gAnswer;
}

// What a file chooser hook of a test hands back.
inline std::wstring& chosen() {
  static std::wstring c;
  return c;
}

inline fs::path home() { return fs::path(cvtest::homeDir()); }
inline fs::path userFolder() { return home() / "Corvendale"; }
// The brush settings folder of the user data folder.
inline fs::path settings() { return userFolder() / "Brush" / "Settings"; }

using cvtest::resetLists;
using cvtest::startLibrary;

// Switches the user data folder to home/name (a second library).
inline void useProfile(const fs::path& h) {
  fs::create_directories(h);
  setenv("HOME", h.c_str(), 1);
  GETProfilePath();
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages().clear();
    messageBoxHook = answerYes;
    useProfile(home());
    std::error_code ec;
    fs::remove_all(userFolder(), ec);
    resetLists();
  }
  void TearDown() override {
    resetLists();
    useProfile(home());
    messageBoxHook = nullptr;
  }
};

// Every regular file below root, as paths relative to root.
inline std::set<std::string> filesUnder(const fs::path& root) {
  std::set<std::string> out;
  std::error_code ec;
  if (!fs::exists(root, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) out.insert(fs::relative(it->path(), root, ec).string());
  return out;
}

inline std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Little-endian bytes of a package built by hand.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& i32(int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
    return *this;
  }
  Bytes& wstr(const std::wstring& s) {
    i32(int32_t(s.size()));
    for (wchar_t c : s) {
      const uint16_t u = uint16_t(c);
      const auto* p = reinterpret_cast<const uint8_t*>(&u);
      b.insert(b.end(), p, p + 2);
    }
    return *this;
  }
  Bytes& raw(const std::vector<uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  Bytes& element(int32_t kind, const std::wstring& path, const std::vector<uint8_t>& body) {
    return i32(kind).wstr(path).i32(int32_t(body.size())).raw(body);
  }
};

// The kinds and paths of a package's elements, in file order.
inline std::vector<std::pair<int32_t, std::wstring>> elementsOf(const fs::path& package) {
  const std::vector<uint8_t> bytes = readBytes(package);
  _packagereader r(bytes);
  r.skip(8);
  std::vector<std::pair<int32_t, std::wstring>> out;
  _packageelement e;
  while (readPackageElement(r, e) == 1) out.push_back({e.kind, e.path});
  return out;
}

inline std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace libtest
