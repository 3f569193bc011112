// Helpers of the brush model's tests: a little-endian byte writer that
// builds files by hand (independent of the program's own writers), file
// access, and a capture of message boxes so that no dialog ever opens.
#pragma once
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform_globals.h"
#include "../common/test_support.h"

namespace brushtest {

struct Bytes {
  std::vector<uint8_t> b;

  Bytes& raw(const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
    return *this;
  }
  Bytes& u8(uint8_t v) { return raw(&v, 1); }
  Bytes& i32(int32_t v) { return raw(&v, 4); }
  Bytes& f32(float v) { return raw(&v, 4); }
  Bytes& f64(double v) { return raw(&v, 8); }
  Bytes& wstr(const std::wstring& s) {
    i32(int32_t(s.size()));
    for (wchar_t c : s) {
      const uint16_t u = uint16_t(c);
      raw(&u, 2);
    }
    return *this;
  }
  // A curve record of points (x, y) with handles on the points.
  Bytes& curve(const std::vector<std::pair<double, double>>& pts) {
    i32(int32_t(pts.size()));
    for (auto [x, y] : pts) {
      f64(x).f64(y).f64(x).f64(y).f64(x).f64(y);
      const uint8_t pad[8] = {};
      raw(pad, 8);
    }
    return *this;
  }
  // A frame: tag and a length patched by close.
  size_t open(int32_t tag) {
    i32(tag);
    const size_t at = b.size();
    i32(0);
    return at;
  }
  void close(size_t at) {
    const int32_t length = int32_t(b.size() - at - 4);
    std::memcpy(&b[at], &length, 4);
  }
  size_t size() const { return b.size(); }
};

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

inline std::string narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out.push_back(char(c));
  return out;
}

inline std::wstring writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
  return widen(path);
}

inline std::vector<uint8_t> readBytes(const std::wstring& path) {
  std::ifstream in(narrow(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline int32_t i32At(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// Every message box shown while one of these lives is answered 1 and kept.
class MessageCapture {
 public:
  MessageCapture() {
    texts().clear();
    messageBoxHook = [](const wchar_t* text, const wchar_t* caption, int) {
      texts().push_back(std::wstring(text ? text : L"") + L" | " + (caption ? caption : L""));
      return 1;
    };
  }
  ~MessageCapture() { messageBoxHook = nullptr; }
  static std::vector<std::wstring>& texts() {
    static std::vector<std::wstring> t;
    return t;
  }
};

}  // namespace brushtest
