// The main of every test executable.
//
// Each process runs with HOME set to a fresh empty folder, so no test can
// touch a real user data folder, and with CORVENDALE_DATA pointing at the
// build tree's assembled data folder. When an X display is available it also
// makes a GL compatibility context current on the main thread, on a window
// that is never mapped, so tests of GL code need no set-up of their own.
#include <gtest/gtest.h>
// X11 defines macros (None, Bool, Status) that clash with C++ names, so its
// headers come after everything else.
#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <link.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace cvtest {
extern std::string g_homeDir;
extern bool g_hasGL;
}  // namespace cvtest

namespace {

Display* g_display = nullptr;
Window g_window = 0;
GLXContext g_context = nullptr;
Colormap g_colormap = 0;

// Mesa unloads its driver before the leak check runs, so the driver's own
// allocations could no longer be attributed to it and suppressed; keeping the
// driver libraries resident lets the suppressions apply.
void keepGLDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri") != std::string::npos || name.find("mesa") != std::string::npos ||
            name.find("LLVM") != std::string::npos || name.find("gallium") != std::string::npos)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

void openGL() {
  const char* disp = std::getenv("DISPLAY");
  if (!disp || !*disp) return;
  XInitThreads();
  g_display = XOpenDisplay(nullptr);
  if (!g_display) return;
  int attribs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                   GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
  XVisualInfo* vi = glXChooseVisual(g_display, DefaultScreen(g_display), attribs);
  if (!vi) {
    int fallback[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, None};
    vi = glXChooseVisual(g_display, DefaultScreen(g_display), fallback);
  }
  if (!vi) return;
  Window root = RootWindow(g_display, vi->screen);
  g_colormap = XCreateColormap(g_display, root, vi->visual, AllocNone);
  XSetWindowAttributes swa{};
  swa.colormap = g_colormap;
  g_window = XCreateWindow(g_display, root, 0, 0, 64, 64, 0, vi->depth, InputOutput,
                           vi->visual, CWColormap, &swa);
  g_context = glXCreateContext(g_display, vi, nullptr, True);
  XFree(vi);
  if (!g_context || !glXMakeCurrent(g_display, g_window, g_context)) return;
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return;
  glGetError();  // glewInit may leave an error behind on core contexts
  cvtest::g_hasGL = true;
  keepGLDriversLoaded();
}

void closeGL() {
  if (!g_display) return;
  if (g_context) {
    glXMakeCurrent(g_display, None, nullptr);
    glXDestroyContext(g_display, g_context);
  }
  if (g_window) XDestroyWindow(g_display, g_window);
  if (g_colormap) XFreeColormap(g_display, g_colormap);
  XCloseDisplay(g_display);
}

std::string makeHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "cvtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::setlocale(LC_ALL, "en_US.utf-8")) std::setlocale(LC_ALL, "C.UTF-8");
  cvtest::g_homeDir = makeHome();
  setenv("HOME", cvtest::g_homeDir.c_str(), 1);
  setenv("CORVENDALE_DATA", CV_TEST_DATA_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  openGL();
  int rc = RUN_ALL_TESTS();
  keepGLDriversLoaded();  // drivers a test loaded later, too
  closeGL();
  std::error_code ec;
  std::filesystem::remove_all(cvtest::g_homeDir, ec);  // does not follow links
  return rc;
}
