/*
 * Turns one dynamics control into a record of flags, floats and curves and back, and picks the
 * icon that sums up its active sources. Writer and reader walk the same member tables, so table
 * order is the file layout. The tail is optional because the dynamics file stores those bytes
 * apart from its records.
 */
#include "brush/brush_records.h"
#include "brush/brush_settings.h"

namespace {

// The seventeen flag bytes at the head of the record, in file order.
constexpr uint8_t _control::*kRecordFlags[] = {
    &_control::usePressure,      &_control::useTiltDirection,   &_control::useSpeed,
    &_control::useRotation,      &_control::useTilt,            &_control::useRandom,
    &_control::useFade,          &_control::useAfterCorrection, &_control::useStrokeDirection,
    &_control::fadeRepeat,       &_control::fadeByRandom,       &_control::fadeByPressure,
    &_control::fadeByTilt,       &_control::randomPerDab,       &_control::randomPerStroke,
    &_control::startPressure,    &_control::usePerspective};

constexpr float _control::*kRecordFloats[] = {&_control::randomMin, &_control::randomMax,
                                               &_control::storedValue, &_control::fadeLength};

constexpr uint8_t _control::*kRecordTail[] = {&_control::off, &_control::fadeMax,
                                              &_control::fadeBySize};

}  // namespace

void _control::updateIcon() {
  int active = 0;
  for (const _controlsource& s : kControlSources)
    if (this->*s.flag) {
      ++active;
      sourceIcon = s.icon;
    }
  // The loop leaves the icon of the last active source, so it stands only when exactly one is on;
  // two or more end at 27.
  if (active == 0) sourceIcon = 1;
  if (active > 1) sourceIcon = 27;
}

void writeControlRecord(_recordwriter& w, const _control& c, bool withTail) {
  for (auto m : kRecordFlags) w.u8(c.*m);
  for (auto m : kRecordFloats) w.f32(c.*m);
  for (int k = 0; k < kControlGraphs; ++k) {
    const uint8_t edited = c.graphEdited[k] == 1 ? 1 : 0;
    w.u8(edited);
    if (edited) w.curve(c.graph[k]);
  }
  if (withTail)
    for (auto m : kRecordTail) w.u8(c.*m);
}

void readControlRecord(_recordreader& r, _control& c, bool withTail) {
  for (auto m : kRecordFlags) r.u8(c.*m);
  for (auto m : kRecordFloats) r.f32(c.*m);
  // A curve follows only a flag byte of 1, as in the writer; otherwise the graph keeps what it
  // held before.
  for (int k = 0; k < kControlGraphs; ++k)
    if (r.u8(c.graphEdited[k]) && c.graphEdited[k] == 1) r.curve(c.graph[k]);
  if (withTail)
    for (auto m : kRecordTail) r.u8(c.*m);
}
