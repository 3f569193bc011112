// The program's entry: the window and its OpenGL context, the first start-up
// stage, then the event loop, which never returns.
#include "app/spine.h"
#include "foundation/program_objects.h"
#include "platform/program_locale.h"
#include "platform/x11_window.h"
#include "ui/splash.h"
#include "ui/ui_globals.h"

int main() {
  createProgramObjects();
  loading.active = 1;
  loading.stage = 0;
  setProgramLocale();
  MacInit();
  myMainInit();
  MacCreateLoop();
}
