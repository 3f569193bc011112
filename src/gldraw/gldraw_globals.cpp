/*
 * Defines the drawing layer's shared objects and, during static initialisation, points the
 * progress-bar and shader-loading hooks at this layer's functions, so lower subsystems can call
 * them without depending on it.
 */
#include "gldraw/gldraw_globals.h"

#include "foundation/theme_colours.h"
#include "gldraw/debug_lines.h"
#include "gldraw/draw_state.h"
#include "gldraw/progress_box.h"
#include "gldraw/shader_loading.h"
#include "gldraw/shader_shapes.h"

bool notRealDrawFl = false;
_mshadersirf shirf;
_mydebugprint mydebugprint;
_drawstate drawState;

namespace {

// Indexed by theme slot, so the order of the entries must follow the slot numbers.
constexpr _rgbaf kDefaultTheme[kThemeColours] = {
    defc_WHITE,     defc_LIGHTWHITE, defc_DARKWHITE, defc_GRAY,      defc_DARKGRAY,
    defc_LIGHTGRAY, defc_SHINE,      defc_BLACK,     defc_SELECTION, defc_RED,
    defc_DARKBLACK, defc_LIGHTBLACK, defc_BGROUND,   defc_RWHITE,    defc_RBLACK};

// The progress box and the shader loaders that lower subsystems call.
const bool servicesHooked = (drawProgressBarHook = &drawProgressBox,
                             shaderLoadHooks = _shaderloadhooks{.pair = &loadShaderPair,
                                                                .compute = &loadComputeShader},
                             true);

}  // namespace

// The slot is not range-checked; it must lie in 0..kThemeColours - 1.
const _rgbaf& themeSlot(int slot) {
  return drawState.theme ? drawState.theme[slot] : kDefaultTheme[slot];
}
