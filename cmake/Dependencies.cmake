# Every library the program uses, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(JPEG REQUIRED)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FTGL REQUIRED IMPORTED_TARGET ftgl)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(GTK2 REQUIRED IMPORTED_TARGET gtk+-2.0)
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)

add_library(cv_deps INTERFACE)
target_include_directories(cv_deps SYSTEM INTERFACE /usr/include/stb)
target_link_libraries(cv_deps INTERFACE
  PkgConfig::GLEW PkgConfig::GLU OpenGL::OpenGL OpenGL::GLX
  X11::X11 X11::Xi
  PkgConfig::FTGL PkgConfig::FREETYPE PkgConfig::CURL PkgConfig::GTK2
  PkgConfig::AGG PkgConfig::FFMPEG
  JPEG::JPEG Threads::Threads stb)
