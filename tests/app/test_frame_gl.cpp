/*
 * Reads the GL version as major * 10 + minor, so 3.2 gives 32, and requires EXT framebuffer
 * objects.
 */
#include <gtest/gtest.h>
#include <GL/glew.h>

#include "../common/test_support.h"

TEST(TestFrame, GLVersionIsAtLeast32) {
  CV_REQUIRE_GL();
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  EXPECT_GE(major * 10 + minor, 32) << glGetString(GL_VERSION);
  EXPECT_TRUE(GLEW_EXT_framebuffer_object);
}
