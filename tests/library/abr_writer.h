// Writes ABR brush sets byte by byte, in versions 1, 2 and 6, for the
// reader's and the import's tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace abrtest {

using AbrBytes = std::vector<uint8_t>;

inline void u8(AbrBytes& b, int v) { b.push_back(uint8_t(v)); }
inline void u16(AbrBytes& b, int v) { u8(b, v >> 8), u8(b, v); }
inline void u32(AbrBytes& b, uint32_t v) { u16(b, int(v >> 16)), u16(b, int(v & 0xffff)); }
inline void put(AbrBytes& b, const AbrBytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct Tip {
  int w = 2, h = 2;
  AbrBytes samples;       // w x h
  int compression = 0;    // 0 raw, 1 run-length
  int depth = 8;
};

inline AbrBytes samplesOf(int w, int h, int seed) {
  AbrBytes s;
  for (int i = 0; i < w * h; ++i) s.push_back(uint8_t(seed * 37 + i * 11));
  return s;
}

// Image data of a tip: raw, or each row as one literal run.
inline AbrBytes imageData(const Tip& t) {
  const int bps = t.depth / 8;
  AbrBytes row, out;
  if (t.compression == 0) {
    for (uint8_t v : t.samples)
      for (int k = 0; k < bps; ++k) u8(out, k == 0 ? v : 0);
    return out;
  }
  AbrBytes counts, rows;
  for (int y = 0; y < t.h; ++y) {
    AbrBytes r;
    u8(r, t.w * bps - 1);
    for (int x = 0; x < t.w; ++x)
      for (int k = 0; k < bps; ++k) u8(r, k == 0 ? t.samples[size_t(y * t.w + x)] : 0);
    u16(counts, int(r.size()));
    put(rows, r);
  }
  put(out, counts);
  put(out, rows);
  return out;
}

// A version 1 or 2 set; a tip without samples stands for a computed brush.
inline AbrBytes setV12(int version, const std::vector<Tip>& tips, const std::wstring& name = L"tip") {
  AbrBytes f;
  u16(f, version);
  u16(f, int(tips.size()));
  for (const Tip& t : tips) {
    AbrBytes d;
    if (t.samples.empty()) {
      d.assign(20, 0);
      u16(f, 1);
    } else {
      u32(d, 0);
      u16(d, 25);
      if (version == 2) {
        u32(d, uint32_t(name.size()));
        for (wchar_t c : name) u16(d, int(c));
      }
      u8(d, 1);
      u16(d, 0), u16(d, 0), u16(d, t.h), u16(d, t.w);  // top, left, bottom, right
      for (int i = 0; i < 4; ++i) u32(d, 0);
      u16(d, 8);
      u8(d, t.compression);
      put(d, imageData(t));
      u16(f, 2);
    }
    u32(f, uint32_t(d.size()));
    put(f, d);
  }
  return f;
}

// A version 6 set: a pattern section, then the "samp" section.
inline AbrBytes setV6(int sub, const std::vector<Tip>& tips, bool withSamp = true) {
  AbrBytes f;
  u16(f, 6);
  u16(f, sub);
  AbrBytes other = {1, 2, 3, 4, 5};
  f.insert(f.end(), {'8', 'B', 'I', 'M', 'p', 'a', 't', 't'});
  u32(f, uint32_t(other.size()));
  put(f, other);
  if (!withSamp) return f;
  AbrBytes sec;
  const size_t boundsAt = sub == 1 ? 47 : 301;
  for (const Tip& t : tips) {
    AbrBytes e(boundsAt, 0xAA);
    u32(e, 0), u32(e, 0), u32(e, uint32_t(t.h)), u32(e, uint32_t(t.w));
    u16(e, t.depth);
    u8(e, t.compression);
    put(e, imageData(t));
    u32(sec, uint32_t(e.size()));
    put(sec, e);
    while (sec.size() % 4) u8(sec, 0);
  }
  f.insert(f.end(), {'8', 'B', 'I', 'M', 's', 'a', 'm', 'p'});
  u32(f, uint32_t(sec.size()));
  put(f, sec);
  return f;
}

}  // namespace abrtest
