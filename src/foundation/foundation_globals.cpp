// Defined in the order the program constructs them: the preferences first,
// then the thread hub, the breadcrumb trail and the clock; destroyed in
// reverse at exit.
#include "foundation/foundation_globals.h"
#include "foundation/painting_colours.h"

#include "foundation/localisation.h"
#include "foundation/options.h"
#include "foundation/stopwatch.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"

_options opt;
_mthr mthr;
_trycatch mtry;
Timer MyTimer;

// Filled by the owners of the dumped objects and the repairs.
constinit _trycatchslots mtryslots{};
constinit _jobtable jobTable;

namespace {
// Zeroed before anything runs, so every text reads as empty until a
// language is loaded.
constinit wchar_t locTable[kLocTexts * kLocTextChars] = {};
}  // namespace

constinit wchar_t* loc = locTable;
int YaHei = 0;
float bias = -0.5f;
_rgbaf maincolor{0, 0, 0, 255};
_rgbaf secondcolor{255, 255, 255, 255};
_rgbaf prevcolor{0, 0, 0, 255};
