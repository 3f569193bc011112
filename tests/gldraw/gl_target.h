// The shared set-up of the drawing tests: the interface object and its 80
// windows, and an offscreen colour target with the top-left projection the
// window framework sets for the primitives and the shader layer alike, read
// back pixel by pixel in window coordinates.
#pragma once
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "document/document_globals.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/x11_window.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace gltest {

// The software driver keeps a small allocation for good the first time it
// draws in immediate mode, out of code the leak checker cannot unwind, so
// its suppressions of the driver do not apply. One draw with the checker
// paused makes that allocation before any test runs.
inline void warmUpDriver() {
  static bool done = false;
  if (done) return;
  done = true;
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  glBegin(GL_TRIANGLES);
  glVertex2f(0, 0);
  glVertex2f(1, 0);
  glVertex2f(0, 1);
  glEnd();
  glFinish();
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
}

struct Pixel {
  int r = 0, g = 0, b = 0, a = 0;
  bool lit() const { return r > 0 || g > 0 || b > 0; }
};

// Records every message box instead of showing it.
inline std::vector<std::wstring>& messages() {
  static std::vector<std::wstring> m;
  return m;
}
inline int recordMessage(const wchar_t* text, const wchar_t*, int) {
  messages().push_back(text ? text : L"");
  return 1;
}

// An RGBA8 framebuffer object of width x height, bound while it lives.
class Target {
 public:
  Target(int width, int height) : width_(width), height_(height) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2Dmy(0, width, height, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    shirf.prepareOrtho(0, 0, float(width), float(height));
    clear(0, 0, 0, 0);
  }
  ~Target() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &texture_);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  bool complete() const {
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  void clear(float r, float g, float b, float a) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The pixel at (x, y) with y growing downward from the top edge.
  Pixel at(int x, int y) const {
    uint8_t p[4] = {};
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Pixel{p[0], p[1], p[2], p[3]};
  }
  // The smallest rectangle holding every pixel whose colour is not black;
  // false when there is none. x2 and y2 are inclusive.
  bool litBox(int& x1, int& y1, int& x2, int& y2) const {
    std::vector<uint8_t> all(size_t(width_) * size_t(height_) * 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
    x1 = y1 = 1 << 30;
    x2 = y2 = -1;
    for (int row = 0; row < height_; ++row)
      for (int x = 0; x < width_; ++x) {
        const uint8_t* p = &all[(size_t(row) * size_t(width_) + size_t(x)) * 4];
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
        const int y = height_ - 1 - row;
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
      }
    return x2 >= 0;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  GLuint texture_ = 0, fbo_ = 0;
};

// The interface object and its windows, the shared quad, and no layout pass;
// message boxes are recorded. Torn down again after each test.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    setCurrentWnd(0);
    notRealDrawFl = false;
    messages().clear();
    messageBoxHook = &recordMessage;
    if (cvtest::hasGL()) {
      warmUpDriver();
      shad.preinit();
    }
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    notRealDrawFl = false;
    releaseWndsFonts();
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    drawState = _drawstate{};
    viewset = _viewsettings{};
    tool = 1;
  }
};

}  // namespace gltest
