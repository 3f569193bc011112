/*
 * Opens one process-wide GL context on a small window that never appears, closes it again, and
 * pins the driver's libraries in memory. openHiddenGL fills the globals in the order display,
 * colormap, window, context; a step that fails returns false at once and leaves what was made so
 * far in them. closeHiddenGL releases whatever they hold in the reverse order, so it can follow a
 * failed open too.
 */
#include "gl_context.h"

// X11 defines macros (None, Bool, Status) that clash with C++ names, so its
// headers come after everything else.
#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>

namespace {

Display* g_display = nullptr;
Window g_window = 0;
GLXContext g_context = nullptr;
Colormap g_colormap = 0;

}  // namespace

namespace cvtest {

// RTLD_NOLOAD only finds libraries already in memory and RTLD_NODELETE keeps them there, so this
// has to run after the driver is loaded; a repeated call picks up later arrivals.
void keepGLDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri") != std::string::npos || name.find("mesa") != std::string::npos ||
            name.find("LLVM") != std::string::npos || name.find("gallium") != std::string::npos)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // A non-zero result would end the walk at this library.
        return 0;
      },
      nullptr);
}

bool openHiddenGL() {
  const char* disp = std::getenv("DISPLAY");
  if (!disp || !*disp) return false;
  XInitThreads();
  g_display = XOpenDisplay(nullptr);
  if (!g_display) return false;
  int attribs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                   GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
  XVisualInfo* vi = glXChooseVisual(g_display, DefaultScreen(g_display), attribs);
  if (!vi) {
    int fallback[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, None};
    vi = glXChooseVisual(g_display, DefaultScreen(g_display), fallback);
  }
  if (!vi) return false;
  Window root = RootWindow(g_display, vi->screen);
  g_colormap = XCreateColormap(g_display, root, vi->visual, AllocNone);
  XSetWindowAttributes swa{};
  // A window whose visual differs from its parent's needs a colormap of that visual; with the
  // inherited one X answers BadMatch.
  swa.colormap = g_colormap;
  g_window = XCreateWindow(g_display, root, 0, 0, 64, 64, 0, vi->depth, InputOutput,
                           vi->visual, CWColormap, &swa);
  g_context = glXCreateContext(g_display, vi, nullptr, True);
  XFree(vi);
  if (!g_context || !glXMakeCurrent(g_display, g_window, g_context)) return false;
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return false;
  glGetError();  // glewInit may leave an error behind on core contexts
  keepGLDriversLoaded();
  return true;
}

void closeHiddenGL() {
  if (!g_display) return;
  if (g_context) {
    glXMakeCurrent(g_display, None, nullptr);
    glXDestroyContext(g_display, g_context);
  }
  if (g_window) XDestroyWindow(g_display, g_window);
  if (g_colormap) XFreeColormap(g_display, g_colormap);
  XCloseDisplay(g_display);
}

}  // namespace cvtest
