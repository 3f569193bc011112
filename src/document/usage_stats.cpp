/*
 * Counts running time, active time, strokes, starts and days of use for the program, and passes
 * strokes and times on to the counters of the documents it is handed. Loading goes through decode
 * into the stored fields, while calcTimer and doMazok grow only the fields of this run. encode
 * adds the two halves without changing either, so saving repeatedly counts nothing twice. Loading
 * belongs once, ahead of the first save: each successful decode counts a start, and reading back a
 * file this run has saved would add the run's share again.
 */
#include "document/usage_stats.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>

#include "document/doc_stats.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

_globalstat globalstat;

namespace {

constexpr double kIdleLimit = 3.0;  // seconds without pointer movement before work pauses

void putI32(uint8_t* p, int32_t v) {
  // Shifting the unsigned value fixes the order at low byte first on every machine; 100 is stored
  // as 100, 0, 0, 0.
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; i++) p[i] = uint8_t(u >> (8 * i));
}

void putF64(uint8_t* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; i++) p[i] = uint8_t(u >> (8 * i));
}

int32_t getI32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift, since a high byte of 128 or more shifted as
  // an int would run into the sign bit.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

double getF64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; i++) u |= uint64_t(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// isfinite also turns away NaN, which would otherwise spread through every later sum.
bool validSeconds(double v) { return std::isfinite(v) && v >= 0; }

}  // namespace

// Four 32-bit numbers, two doubles and two more 32-bit numbers make 16 + 16 + 8 = 40 bytes. decode
// reads the same offsets, so the two must change together.
void _globalstat::encode(uint8_t out[kFileSize], int32_t month, int32_t day) const {
  putI32(out + 0, kFormat);
  putI32(out + 4, runs);
  putI32(out + 8, int32_t(int64_t(storedStrokes) + strokes));
  putI32(out + 12, days);
  putF64(out + 16, storedActive + activeTime);
  putF64(out + 24, storedRun + runTime);
  putI32(out + 32, month);
  putI32(out + 36, day);
}

bool _globalstat::decode(const uint8_t* b, size_t size, int32_t month, int32_t day) {
  if (!b || size != kFileSize) return false;
  const int32_t fileRuns = getI32(b + 4), fileStrokes = getI32(b + 8), fileDays = getI32(b + 12);
  const double active = getF64(b + 16), run = getF64(b + 24);
  // Every value is checked before the first member is assigned, so a rejected file leaves the
  // counters as they were.
  if (fileRuns < 0 || fileStrokes < 0 || fileDays < 0 || !validSeconds(active) || !validSeconds(run))
    return false;
  // A count at its limit stays there rather than turning negative.
  runs = fileRuns < INT32_MAX ? fileRuns + 1 : fileRuns;
  storedStrokes = fileStrokes;
  days = fileDays;
  storedActive = active;
  storedRun = run;
  // A file with 7 days saved on the 4th and loaded on the 5th gives 8; loaded again on the day it
  // was saved, it stays at 7.
  if ((getI32(b + 32) != month || getI32(b + 36) != day) && days < INT32_MAX) days += 1;
  return true;
}

void _globalstat::load(int32_t month, int32_t day) {
  if (!appPath(L"stats.dat")) return;
  FILE* f = _wfopen(std::wstring(strPath), L"rb");
  if (!f) return;
  // One byte more than the file should hold tells a longer file apart.
  uint8_t bytes[kFileSize + 1];
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  // A short read and the 41 bytes of a longer file both fail decode's size test.
  decode(bytes, n, month, day);
}

void _globalstat::load() {
  int32_t month = 0, day = 1;
  getCurrentMonthAndDay(month, day);
  load(month, day);
}

bool _globalstat::save(int32_t month, int32_t day) const {
  if (!appPath(L"stats.dat")) return false;
  uint8_t bytes[kFileSize];
  encode(bytes, month, day);
  return writeFileThroughTemporary(std::wstring(strPath), bytes, kFileSize);
}

bool _globalstat::save() const {
  int32_t month = 0, day = 1;
  getCurrentMonthAndDay(month, day);
  return save(month, day);
}

bool _globalstat::calcTimer(double dt, _docstat* const* open, int count, _docstat* working) {
  runTime += dt;
  bool due = false;
  tick += dt;
  // The remainder is dropped, not carried over: with turns of 0.3 s the redraw falls due on every
  // fourth turn, at 1.2 s.
  if (tick > 1.0) {
    tick = 0;
    due = true;
  }
  // The idle time grows before it is tested, so a single turn of 4 s adds no active time even when
  // the pointer moved just before it.
  idleTime += dt;
  for (int i = 0; i < count; i++)
    if (open && open[i]) open[i]->openTime += dt;
  if (windowActive && idleTime < kIdleLimit) {
    activeTime += dt;
    if (working) working->activeTime += dt;
  }
  return due;
}

void _globalstat::doMazok(_docstat* d) {
  strokes += 1;
  if (d) d->strokes += 1;
}

int _globalstat::getSecondsFromTimer(double s) { return int(s); }
int _globalstat::getMinutesFromTimer(double s) { return int(s / 60); }
int _globalstat::getHoursFromTimer(double s) { return int(s / 60 / 60); }
int _globalstat::getDaysFromTimer(double s) { return int(s / 60 / 60 / 24); }
int _globalstat::getSecondsFromTimer_ostatok(double s) {
  // The remainders take off whole larger units: 90061 s is 1501 minutes and 1 s, 25 hours and 1
  // minute, or 1 day and 1 hour.
  return int(s - 60.0 * double(getMinutesFromTimer(s)));
}
int _globalstat::getMinutesFromTimer_ostatok(double s) {
  return int((s - getHoursFromTimer(s) * 3600.0) / 60);
}
int _globalstat::getHoursFromTimer_ostatok(double s) {
  return int((s - getDaysFromTimer(s) * 86400.0) / 3600);
}

std::wstring _globalstat::getWstringFromTimer(double s) {
  const int D = getDaysFromTimer(s);
  const int h = getHoursFromTimer_ostatok(s);
  const int m = getMinutesFromTimer_ostatok(s);
  const int x = getSecondsFromTimer_ostatok(s);
  wchar_t buf[48];
  std::wstring out;
  // Each part is tested on its own, so exactly one day reads "1d 0m 0s " with no hours between.
  if (D != 0) {
    std::swprintf(buf, 48, L"%dd ", D);
    out += buf;
  }
  if (h != 0) {
    std::swprintf(buf, 48, L"%dh ", h);
    out += buf;
  }
  std::swprintf(buf, 48, L"%dm %ds ", m, x);
  out += buf;
  return out;
}
