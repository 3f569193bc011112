// Which stroke engine paints and with what: `cm` (0 the main brush, 1 the
// double brush's partner), the painting brush `brush` and its tip form
// `brform`. Every switch from one engine to the other goes through
// selectEngine, the one place that sets the three; the engines' own code
// then reads them as the painting state.
#pragma once
#include <cstdint>

class _brush;
class _brform;

struct _paintingengine {
  int32_t engine = 0;
  _brush* brush = nullptr;
  _brform* form = nullptr;
};

// The engine painting now, with its brush and form.
_paintingengine paintingEngine();
// Engine `engine` paints with brush b and tip form f.
void selectEngine(int32_t engine, _brush* b, _brform* f);
inline void selectEngine(const _paintingengine& p) { selectEngine(p.engine, p.brush, p.form); }

// The tip form of b when the form list holds it, else null.
_brform* listedFormOf(const _brush& b);

// Engine `engine` paints with brush b while the object lives, for work
// that the engines' code does with "the painting brush"; the engine and
// brush before come back when it goes. The tip form is not touched: the
// lent brush works with the form that was current.
class _lentengine {
 public:
  _lentengine(int32_t engine, _brush* b);
  ~_lentengine();
  _lentengine(const _lentengine&) = delete;
  _lentengine& operator=(const _lentengine&) = delete;

 private:
  int32_t keptEngine_;
  _brush* keptBrush_;
};
