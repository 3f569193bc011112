// The sliders' hot keys in "Data/sliderskeys.dat": a version (1), then for
// every window that is not a popup its slider count and one 18-byte record
// per slider (three 4-byte chords, digit keys on, digit table, speed), all
// little-endian. A record belongs to the first slider bound to the same
// parameter, so copies of a slider share its keys.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"

namespace {

constexpr size_t kRecordBytes = 18;
constexpr int kMostSliders = 1000;  // far more than any window holds

struct _keyrecord {
  int param;
  _definekeybase down, up, digits;
  uint8_t digitsOn, digitsExp;
  float speed;
};

// Grown and copied into rather than inserted: the optimiser's overflow check
// misreads an insert at the end of a vector that may still be empty.
void putBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, p, n);
}

void putInt(std::vector<uint8_t>& out, int32_t v) { putBytes(out, &v, 4); }

void putChord(std::vector<uint8_t>& out, const _definekeybase& c) { putBytes(out, c.key, 4); }

// A chord byte names a key or no key.
bool chordValid(const uint8_t* p) {
  for (int i = 0; i < 4; i++)
    if (p[i] >= kKeyCount && p[i] != kNoKey) return false;
  return true;
}

void refuse(const std::wstring& path, const wchar_t* why) {
  const std::wstring text = L"The slider keys file \"" + path + L"\" " + why +
                            L" and was not read; the sliders keep their keys.";
  MessageBoxMy(-1, text.c_str(), L"Corvendale", 0);
}

}  // namespace

bool savePolzunsKeysTo(const std::wstring& path) {
  if (!wnd) return false;
  std::vector<uint8_t> out;
  putInt(out, 1);
  for (int i = 0; i < kWindowCount; i++) {
    if (wnd[i].popup) continue;
    const auto& list = wnd[i].polzuns;
    putInt(out, static_cast<int32_t>(list.size()));
    for (const _polzun& own : list) {
      const _polzun* s = sliderOfParam(own.paramId);
      if (!s) s = &own;
      putChord(out, s->keyMinus);
      putChord(out, s->keyPlus);
      putChord(out, s->keyDigits);
      out.push_back(s->digitsOn);
      out.push_back(s->exponential);
      uint8_t b[4];
      std::memcpy(b, &s->speed, 4);
      out.insert(out.end(), b, b + 4);
    }
  }
  return writeFileThroughTemporary(path, out);
}

bool loadPolzunsKeysFrom(const std::wstring& path) {
  if (!wnd) return false;
  std::vector<uint8_t> data;
  if (FILE* f = _wfopen(path, L"rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
      data.insert(data.end(), buf, buf + n);
      if (data.size() > (64u << 20)) break;
    }
    std::fclose(f);
  } else {
    return false;  // no file: the sliders have no keys
  }
  // Everything is checked before any slider changes.
  size_t pos = 0;
  auto readInt = [&](int32_t& v) {
    if (data.size() - pos < 4) return false;
    std::memcpy(&v, data.data() + pos, 4);
    pos += 4;
    return true;
  };
  int32_t version = 0;
  if (!readInt(version)) {
    refuse(path, L"is too short");
    return false;
  }
  std::vector<_keyrecord> records;
  for (int i = 0; i < kWindowCount && pos < data.size(); i++) {
    if (wnd[i].popup) continue;
    int32_t n = 0;
    if (!readInt(n)) {
      refuse(path, L"ends inside a slider count");
      return false;
    }
    const auto& list = wnd[i].polzuns;
    if (n < 0 || n > kMostSliders) {
      refuse(path, L"holds an impossible slider count");
      return false;
    }
    if (static_cast<size_t>(n) > list.size()) {
      refuse(path, L"holds more sliders than a window has");
      return false;
    }
    if ((data.size() - pos) / kRecordBytes < static_cast<size_t>(n)) {
      refuse(path, L"ends inside a slider record");
      return false;
    }
    for (int k = 0; k < n; k++) {
      const uint8_t* p = data.data() + pos;
      if (!chordValid(p) || !chordValid(p + 4) || !chordValid(p + 8)) {
        refuse(path, L"names a key that does not exist");
        return false;
      }
      _keyrecord r{};
      r.param = list[static_cast<size_t>(k)].paramId;
      std::memcpy(r.down.key, p, 4);
      std::memcpy(r.up.key, p + 4, 4);
      std::memcpy(r.digits.key, p + 8, 4);
      r.digitsOn = p[12] ? 1 : 0;
      r.digitsExp = p[13] ? 1 : 0;
      std::memcpy(&r.speed, p + 14, 4);
      if (!(r.speed >= 0 && r.speed <= 100000)) r.speed = 50;
      records.push_back(r);
      pos += kRecordBytes;
    }
  }
  for (_keyrecord& r : records) {
    _polzun* s = sliderOfParam(r.param);
    if (!s) continue;
    _keystate::fixDefKey150(&r.down);
    _keystate::fixDefKey150(&r.up);
    _keystate::fixDefKey150(&r.digits);
    s->keyMinus = r.down;
    s->keyPlus = r.up;
    s->keyDigits = r.digits;
    s->digitsOn = r.digitsOn;
    s->exponential = r.digitsExp;
    s->speed = r.speed;
  }
  return true;
}

bool loadPolzunsKeys() {
  if (!appPath(L"Data/sliderskeys.dat")) return false;
  return loadPolzunsKeysFrom(std::wstring(strPath));
}

bool savePolzunsKeys() {
  if (!appPath(L"Data/sliderskeys.dat")) return false;
  return savePolzunsKeysTo(std::wstring(strPath));
}
