// The global stabiliser. Minimal until the stabiliser settings land: the
// global block that brushes may follow and the preferences file carries.
#pragma once

#include "stroke/stabilizer.h"

class _stabglob {
 public:
  _stabilizer global;
};
