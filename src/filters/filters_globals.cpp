/*
 * Defines the shared filter objects; three of their active flags and refedge's decide
 * filterPreviewOpen.
 */
#include "filters/filters_globals.h"

_fblur fblur;
_ctrlu ctrlu;
_ctrlb ctrlb;
_colortoalpha colortoalpha;

#include "filters/filter_activity.h"
#include "selection/refine_edge.h"

bool filterPreviewOpen() { return ctrlu.active || ctrlb.active || fblur.active || refedge.active; }
