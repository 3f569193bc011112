// The curve and gradient records that data files embed, and the curve
// presets file "Data/graph.dat". A record has no tag, version or length of
// its own: the file that embeds it decides where it stands. Little-endian.
#pragma once
#include <cstdint>
#include <cstdio>

class _graphminibase;
class _gradientmini;

// Curve record: int32 point count, then each point as its 56 bytes.
// Returns false when a write failed.
bool writeGraphminibaseToFile(const _graphminibase* curve, FILE* file);
// Reads a curve record into curve, resizing its point list to the stored
// count. A short record, a count below 0, of 1, above kMaxCurveRecordPoints
// or beyond the end of the file, a coordinate that is not a finite number or
// points out of order of x leave curve as it was and return false.
bool readGraphminibaseFromFile(_graphminibase* curve, FILE* file);
constexpr int32_t kMaxCurveRecordPoints = 1000;

// Gradient record: int32 stop count, then each stop packed in 25 bytes:
// value, position, kind (one byte), red, green, blue, alpha.
bool saveGradientminToFile(const _gradientmini* gradient, FILE* file);
// Reads a gradient record: sets the count and overwrites the first count
// stops; the flag, name, texture and selected stop stay. A count of 0 reads
// no stops; a negative count, one above 20 or one the file cannot hold
// leaves the gradient as it was and returns false.
bool loadGradientminFromFile(_gradientmini* gradient, FILE* file);
// Copies the count, the flag and the stops in use; dst keeps its selected
// stop, name and texture.
void copyGradientmini(const _gradientmini& src, _gradientmini* dst);

// "Data/graph.dat": int32 version (142), int32 preset count, the preset
// curves, then the global pen-pressure curve.
constexpr int kCurvePresets = 50;
// Reads the file into presets[0 .. slots - 1] and pressure. Stored presets
// beyond the slots are skipped. A missing file changes nothing; values the
// file does not hold stay as they were. False when the file is missing,
// short or damaged.
bool readGraphFile(const wchar_t* path, _graphminibase* presets, int slots,
                   _graphminibase* pressure);
// Writes the file through a temporary file; false (old file kept) on failure.
bool writeGraphFile(const wchar_t* path, const _graphminibase* presets, int count,
                    const _graphminibase* pressure);
