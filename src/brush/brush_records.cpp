/*
 * Reads and writes binary records on a stdio file, with failures that stick so callers can check
 * once after several calls. The reader tells running out of bytes (`ended_`) from impossible
 * values (`damaged_`). Frames hold a tag, a length and a body; they nest, and each successful
 * enterFrame or beginFrame needs its matching leave or end call.
 */
#include "brush/brush_records.h"

#include "brush/curve_records.h"
#include "platform/file_records.h"

static_assert(kMaxCurvePoints == kMaxCurveRecordPoints);

_recordreader::_recordreader(FILE* f) : file_(f) {
  const long at = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  fileEnd_ = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
}

long _recordreader::left() const {
  const long l = end() - position();
  return l > 0 ? l : 0;
}

bool _recordreader::bytes(void* out, size_t n) {
  if (stopped()) return false;
  if (long(n) > left() || std::fread(out, 1, n, file_) != n) {
    ended_ = true;
    return false;
  }
  return true;
}

bool _recordreader::count(int32_t& n, int32_t cap, long unitBytes) {
  int32_t v;
  if (!i32(v)) return false;
  // Dividing avoids an overflowing product: with 100 bytes left and 56 per unit, 2 is already
  // refused. unitBytes must not be 0.
  if (v < 0 || v > cap || v > left() / unitBytes) {
    damaged_ = true;
    return false;
  }
  n = v;
  return true;
}

bool _recordreader::wstring(std::wstring& s) {
  if (stopped()) return false;
  const long at = position();
  int32_t n;
  if (!i32(n)) return false;
  // A negative count is a valid record (it empties the text).
  if (n > 0 && n > left() / 2) {
    damaged_ = true;
    return false;
  }
  // The count was only a peek; the string reader expects to read it again itself.
  std::fseek(file_, at, SEEK_SET);
  if (freadWstringFromFile(s, file_) == 0) {
    damaged_ = true;
    return false;
  }
  return true;
}

bool _recordreader::curve(_graphminibase& g) {
  if (stopped()) return false;
  const long at = position();
  int32_t n;
  if (!count(n, kMaxCurvePoints, 56)) return false;
  std::fseek(file_, at, SEEK_SET);
  if (!readGraphminibaseFromFile(&g, file_)) {
    damaged_ = true;
    return false;
  }
  return true;
}

bool _recordreader::enterFrame(int32_t& tag) {
  int32_t t, length;
  if (!i32(t) || !i32(length)) return false;
  // An inner frame may not reach past the one around it. On failure nothing is pushed, so
  // leaveFrame must not follow.
  if (length < 0 || length > left()) {
    damaged_ = true;
    return false;
  }
  tag = t;
  ends_.push_back(position() + length);
  return true;
}

void _recordreader::leaveFrame() {
  if (ends_.empty()) return;
  const long frameEnd = ends_.back();
  ends_.pop_back();
  // Seeking to the recorded end skips whatever part of the body was not read.
  std::fseek(file_, frameEnd, SEEK_SET);
  // A frame that ended early ends only itself; the file goes on after it.
  ended_ = false;
}

void _recordwriter::bytes(const void* p, size_t n) {
  if (ok_ && std::fwrite(p, 1, n, file_) != n) ok_ = false;
}

void _recordwriter::wstring(const std::wstring& s) {
  if (!ok_) return;
  fwriteWstringToFile(s, file_);
  if (std::ferror(file_)) ok_ = false;
}

void _recordwriter::curve(const _graphminibase& g) {
  if (ok_ && !writeGraphminibaseToFile(&g, file_)) ok_ = false;
}

void _recordwriter::beginFrame(int32_t tag) {
  i32(tag);
  starts_.push_back(std::ftell(file_));
  // Placeholder that endFrame overwrites once the body's size is known.
  i32(0);
}

void _recordwriter::endFrame() {
  if (starts_.empty()) return;
  const long lengthAt = starts_.back();
  starts_.pop_back();
  const long end = std::ftell(file_);
  // The 4 bytes are the length field itself: a field at 100 and an end at 124 give 20.
  const int32_t length = int32_t(end - lengthAt - 4);
  if (!ok_ || lengthAt < 0 || end < 0) {
    ok_ = false;
    return;
  }
  std::fseek(file_, lengthAt, SEEK_SET);
  i32(length);
  // Back to the end, or the next record would overwrite the body.
  std::fseek(file_, end, SEEK_SET);
}
