// A current OpenGL context on a small unmapped window of the display, for the
// benchmarks that draw (run under a virtual X server).
#pragma once
#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

inline bool openBenchGL() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  int attribs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                   GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None};
  XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attribs);
  if (!vi) return false;
  Window root = RootWindow(dpy, vi->screen);
  XSetWindowAttributes swa{};
  swa.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
  Window win = XCreateWindow(dpy, root, 0, 0, 64, 64, 0, vi->depth, InputOutput, vi->visual,
                             CWColormap, &swa);
  GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
  XFree(vi);
  if (!ctx || !glXMakeCurrent(dpy, win, ctx)) return false;
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return false;
  glGetError();
  return true;
}
