/*
 * Holds the library's perspective transform behind an untyped pointer, created and deleted with
 * the object, so each call casts it back before forwarding.
 */
#include "selection/perspective.h"

#include <agg_trans_perspective.h>

_perspective::_perspective() : m(new agg::trans_perspective) {}
_perspective::~_perspective() { delete static_cast<agg::trans_perspective*>(m); }

bool _perspective::quadToQuad(const double* from, const double* to) {
  return static_cast<agg::trans_perspective*>(m)->quad_to_quad(from, to);
}

void _perspective::transform(double* x, double* y) const { static_cast<const agg::trans_perspective*>(m)->transform(x, y); }
