// Program-wide objects of the runtime foundation. Their classes are in
// options.h (`_options`), trycatch.h (`_trycatch`), worker_pool.h (`_mthr`)
// and stopwatch.h (`Timer`); the default theme palette is in theme_colours.h.
#pragma once
#include "foundation/types.h"

class _options;
class _trycatch;
class _mthr;
class Timer;

extern _options opt;      // preferences
extern _trycatch mtry;    // breadcrumb trail and crash log
extern _mthr mthr;        // worker pool and thread hub
extern Timer MyTimer;     // the program clock

// Added to every level-of-detail bias set on preview textures (resample.h).
extern float bias;

// The main painting colour: red, green, blue 0..255 and alpha 255 (L, a, b
// in a LAB document); the second and previous colours: painting_colours.h.
extern _rgbaf maincolor;

// The interface texts: 850 rows of 255 wide characters (localisation.h).
extern wchar_t* loc;
// The font family the language asks for: 1 Japanese and Chinese, 3 Russian,
// 4 Korean, 0 the others.
extern int YaHei;
