// The program-wide objects live in the globals files of their subsystems,
// so the language fixes no order among them. This pass gives them their
// initial state in the one order the program relies on, before anything
// uses them: each numbered step is the place where its subsystem puts the
// set-up of its objects, in particular the initial values of objects whose
// classes have no constructor.
#include "foundation/program_objects.h"

#include "foundation/options.h"
#include "foundation/stopwatch.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"

void createProgramObjects() {
  // 1. mydialogbox: the save-before-close question (lists and generic panels).
  // 2. loading: the start-up state (window framework).
  // 3. globvideo: the video encoder and joiner state (document files).
  // 4. mttool: the text tool's initial values (text layers).
  // 5. globalstat: usage statistics (document model).

  // 6. The preferences, at their defaults.
  opt = _options();

  // 7. OpenGlversionString (platform layer).
  // 8. swat: swatches (colour panels).
  // 9. mydebugprint: on-screen debug lines (drawing layer).
  // 10. crop, nftex (undo history and image operations; dialogs).
  // 11. brushf, grmini, brformf, texturef, texarr, brformsarr: empty
  //     resource lists (brush model, resource library).
  // 12. stabglob, stabpresets (stroke engine).
  // 13. fastexport, bfp, wtit, mlab, collib, reccol, recbru, fastwnd,
  //     tooltips, gtemp, canvpres, clip, gradglob, refedge (their subsystems).

  // 14. The thread hub: constructed without threads; the pool starts in
  //     the first start-up stage. Nothing to give it here.

  // 15. ctrlb, ctrlu, crange, liq, seaml, shad (filters, selection, warp,
  //     document model, stroke engine).
  // 16. shirf: its three matrices at identity (drawing layer).
  // 17. layerslist, autosave, lmio, hwndplace, holdkeys (their subsystems).

  // 18. The breadcrumb trail, empty and with no errors counted.
  mtry = _trycatch();

  // 19. cobton, fblur, showform (resource library, filters, brush panels).
  // 20. brtool: the brush list logic's initial values (resource library).
  // 21. captureform, groupiconf, brgroups, brprev (brush panels, library).
  // 22. The default theme palette is constant (theme_colours.h).
  // 23. glow, startfileopen, recentN, shinel, lsnap (their subsystems).

  // 24. The program clock, not started.
  MyTimer = Timer();

  // 25. winwnd: the platform sub-window stub (platform layer).
}
