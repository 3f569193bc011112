// Not a test of its own: the end-to-end script runs this binary with
// CV_SEND_WM_DELETE set to have it ask the running program's window to
// close, as a window manager does (a ClientMessage carrying
// "WM_DELETE_WINDOW", not a destroyed window).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Window findByName(Display* d, Window w, const char* name) {
  char* got = nullptr;
  if (XFetchName(d, w, &got) && got) {
    const bool match = std::strcmp(got, name) == 0;
    XFree(got);
    if (match) return w;
  }
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &rootReturn, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; i++) found = findByName(d, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

TEST(SpineWmDelete, SendToRunningProgram) {
  const char* name = std::getenv("CV_SEND_WM_DELETE");
  if (!name) GTEST_SKIP() << "only for the end-to-end script";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window w = findByName(d, DefaultRootWindow(d), name);
  ASSERT_NE(w, 0u) << "no window named " << name;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  EXPECT_NE(XSendEvent(d, w, False, NoEventMask, &e), 0);
  XSync(d, False);
  XCloseDisplay(d);
}

// Also for the end-to-end script: a small window of another client takes the
// keyboard focus for CV_TAKE_FOCUS seconds, as a dialog of another program
// would, then goes away and the focus returns to the pointer's window.
TEST(SpineWmDelete, TakeFocusForAWhile) {
  const char* seconds = std::getenv("CV_TAKE_FOCUS");
  if (!seconds) GTEST_SKIP() << "only for the end-to-end script";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 1900, 0, 10, 10, 0, 0, 0);
  XSelectInput(d, w, ExposureMask);
  XMapWindow(d, w);
  XEvent e;
  XWindowEvent(d, w, ExposureMask, &e);  // mapped and viewable
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  usleep(unsigned(std::atof(seconds) * 1e6));
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}
