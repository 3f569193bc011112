// How long and how much the program is used: the program-wide counters
// `globalstat`, kept in "stats.dat" of the user data folder, beside the
// per-document counters `_docstat` that the native document files carry.
// Every counter is held twice: the lifetime value read from the file and
// what this run gathered; they are added when shown and when saved.
#pragma once
#include <cstdint>
#include <string>

class _docstat;

class _globalstat {
 public:
  double runTime = 0;       // seconds the program has run since it started
  double tick = 0;          // accumulator of the once-a-second redraw
  double idleTime = 0;      // seconds since the pointer last moved
  int32_t runs = 1;         // program starts, this one included
  double storedActive = 0;  // lifetime active seconds read from the file
  double storedRun = 0;     // lifetime running seconds read from the file
  int32_t storedStrokes = 0;
  int32_t days = 1;         // days on which the program was used
  double activeTime = 0;    // active seconds since the start
  int32_t strokes = 0;      // strokes since the start
  uint8_t windowActive = 1; // the program's window has the input focus

  // The file's size and the format number it starts with.
  static constexpr size_t kFileSize = 40;
  static constexpr int32_t kFormat = 100;

  // Reads "stats.dat" at start-up, counting this start and, when the last
  // save was on another month or day than (month 0..11, day 1..31), a new
  // day. A missing file, or one that is not kFileSize bytes or holds
  // negative counts or times that are no finite non-negative numbers,
  // leaves the start values.
  void load(int32_t month, int32_t day);
  // The same with today's local date.
  void load();
  // Writes "stats.dat" with the stored values plus this run's, and the
  // saving day, through a temporary file beside it. False when it failed.
  bool save(int32_t month, int32_t day) const;
  bool save() const;
  // One main-loop turn of dt seconds: every open document's open time grows
  // (open points at count records, nulls skipped), and while the program's
  // window is active and the pointer moved within the last 3 s, the active
  // time of the program and of working (null: none). True once a second:
  // the statistics window is due for a redraw.
  bool calcTimer(double dt, _docstat* const* open, int count, _docstat* working);
  // A finished stroke merged into its layer, on document d (null: none).
  void doMazok(_docstat* d);
  // The pointer moved more than a pixel.
  void pointerMoved() { idleTime = 0; }

  // Durations split for display: whole seconds, minutes, hours, days, and
  // the parts left over after the next larger unit.
  static int getSecondsFromTimer(double s);
  static int getMinutesFromTimer(double s);
  static int getHoursFromTimer(double s);
  static int getDaysFromTimer(double s);
  static int getSecondsFromTimer_ostatok(double s);
  static int getMinutesFromTimer_ostatok(double s);
  static int getHoursFromTimer_ostatok(double s);
  // "1d 1h 1m 1s ": days and hours only when not 0, minutes and seconds
  // always, each part followed by a blank.
  static std::wstring getWstringFromTimer(double s);

  // The file's bytes for these counters saved on (month, day).
  void encode(uint8_t out[kFileSize], int32_t month, int32_t day) const;
  // Takes bytes read from the file (size bytes) and today's date. False,
  // with nothing changed, for a file that is not kFileSize bytes or holds
  // impossible values.
  bool decode(const uint8_t* bytes, size_t size, int32_t month, int32_t day);
};

extern _globalstat globalstat;
