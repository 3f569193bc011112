// GLSL program loading and the start-up of the interface drawing layer.
#include "gldraw/shader_loading.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "foundation/trycatch.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/program_cache.h"
#include "platform/gl_utils.h"
#include "gldraw/shader_shapes.h"
#include "platform/message_boxes.h"
#include "platform/user_folders.h"

char* textFileRead(const wchar_t* path) {
  _trail trail("textFileRead");
  if (!path) return nullptr;
  FILE* f = _wfopen(path, L"rt");
  long length = 0;
  if (f) {
    std::fseek(f, 0, SEEK_END);
    length = std::ftell(f);
    std::rewind(f);
  }
  if (!f || length < 1) {
    // An empty file is as useless as a missing one, and only the message
    // tells the user which of the files is broken.
    if (f) std::fclose(f);
    const std::wstring text = L"Error load shader at " + std::wstring(path);
    MessageBoxW(0, text.c_str(), L"Error", 0);
    return nullptr;
  }
  char* buffer = static_cast<char*>(std::malloc(size_t(length) + 1));
  const size_t got = std::fread(buffer, 1, size_t(length), f);
  buffer[got] = 0;
  std::fclose(f);
  return buffer;
}

namespace {

// A stage whose file could not be read gets an empty text, which fails to
// compile rather than handing OpenGL a null source.
void setSource(GLuint shader, const char* text) {
  const char* src = text ? text : "";
  glShaderSource(shader, 1, &src, nullptr);
}

void printLog(const char* what, GLint length, bool program, GLuint object) {
  if (length <= 1) return;
  std::string log(size_t(length) + 1, '\0');
  if (program)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  std::printf("GLSL %s log:\n%s\n", what, log.c_str());
  std::fflush(stdout);
}

// The compile status decides; drivers also write warnings into the log of
// a stage that compiled, and those are printed but do not fail it.
bool compileStage(GLuint shader, const char* what) {
  glCompileShader(shader);
  GLint status = GL_FALSE, length = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  printLog(what, length, false, shader);
  return status == GL_TRUE;
}

bool linkProgram(GLuint program) {
  glLinkProgram(program);
  GLint status = GL_FALSE, length = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  printLog("link", length, true, program);
  return status == GL_TRUE;
}

// A program whose binary is kept from an earlier run is loaded from it;
// any other is compiled, and its binary kept when it linked.
bool buildPair(uint32_t& programName, const char* vertexText, const char* fragmentText) {
  const _programsource source{{{GL_VERTEX_SHADER, vertexText}, {GL_FRAGMENT_SHADER, fragmentText}}};
  if (vertexText && fragmentText)
    if (const uint32_t kept = loadKeptProgram(source)) {
      programName = kept;
      return true;
    }
  const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
  const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
  setSource(vs, vertexText);
  setSource(fs, fragmentText);
  bool ok = vertexText && fragmentText;
  ok = compileStage(vs, "vertex") && ok;
  ok = compileStage(fs, "fragment") && ok;
  const GLuint program = glCreateProgram();
  programName = program;
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  prepareToKeepProgram(program);
  ok = linkProgram(program) && ok;
  if (ok) keepProgram(program, source);
  return ok;
}

}  // namespace

bool loadShaderPair(uint32_t& programName, const std::wstring& stem, bool ownVertexStage,
                    const std::wstring& folder) {
  _trail trail("loadShader");
  const std::wstring vertexPath = folder + (ownVertexStage ? stem + L"_v.vsh" : L"vert.vsh");
  const std::wstring fragmentPath = folder + stem + L"_f.vsh";
  char* vertexText = textFileRead(vertexPath.c_str());
  char* fragmentText = textFileRead(fragmentPath.c_str());
  const bool ok = buildPair(programName, vertexText, fragmentText);
  std::free(vertexText);
  std::free(fragmentText);
  return ok;
}

namespace {
// The folder's shared "vert.vsh" with the given fragment source.
bool buildWithSharedVertex(uint32_t& programName, const std::wstring& folder, const char* fragmentText) {
  const std::wstring vertexPath = folder + L"vert.vsh";
  char* vertexText = textFileRead(vertexPath.c_str());
  const bool ok = buildPair(programName, vertexText, fragmentText);
  std::free(vertexText);
  return ok;
}
}  // namespace

bool loadShader_H(uint32_t& programName, const std::wstring& folder, int builtinSource) {
  return buildWithSharedVertex(programName, folder, builtinFragmentSource(builtinSource));
}

bool loadCanvasVariant(uint32_t& programName, const std::wstring& folder, unsigned features) {
  return buildWithSharedVertex(programName, folder, canvasFragmentSource(features).c_str());
}

bool loadComputeShader(uint32_t& programName, const std::wstring& stem,
                       const std::wstring& folder) {
  _trail trail("loadShader_comp");
  const std::wstring path = folder + stem + L"_c.vsh";
  char* text = textFileRead(path.c_str());
  const _programsource source{{{GL_COMPUTE_SHADER, text}}};
  if (text)
    if (const uint32_t kept = loadKeptProgram(source)) {
      std::free(text);
      programName = kept;
      return true;
    }
  const GLuint cs = glCreateShader(GL_COMPUTE_SHADER);
  setSource(cs, text);
  bool ok = text != nullptr;
  ok = compileStage(cs, "compute") && ok;
  const GLuint program = glCreateProgram();
  programName = program;
  glAttachShader(program, cs);
  prepareToKeepProgram(program);
  ok = linkProgram(program) && ok;
  if (ok) keepProgram(program, source);
  std::free(text);
  return ok;
}

namespace {

// The interface programs in their loading order: a stem read from the
// folder, or the number of a built-in fragment source.
// The programs of tools and dialogs that may never open in a run (the fill
// texture preview, the layer highlight, the kaleidoscope, the paper preview)
// are built when first drawn.
struct _irfprogram {
  int slot;
  const wchar_t* stem;
  int builtin;
  bool onFirstUse;
};
constexpr _irfprogram kIrfPrograms[] = {
    {kProgRect, L"rect", 0, false},
    {kProgCapsule, L"capsule", 0, false},
    {kProgRecttex, L"recttex", 0, false},
    {kProgScircle, L"scircle", 0, false},
    {kProgCanvas, nullptr, 4, false},
    {kProgTexpreview, L"texpreview", 0, false},
    {kProgOnebppasalpha, L"onebppasalpha", 0, false},
    {kProgTexregion, L"texregion", 0, false},
    {kProgFillTexture, nullptr, 6, true},
    {kProgShinel, L"shinel", 0, true},
    {kProgKaleidoscope, nullptr, 8, true},
    {kProgPaperPreview, nullptr, 11, true},
};
static_assert(std::size(kIrfPrograms) == kProgSlots - 1);

bool buildIrfProgram(const _irfprogram& p, uint32_t& program, const std::wstring& folder) {
  return p.stem ? loadShaderPair(program, p.stem, false, folder) : loadShader_H(program, folder, p.builtin);
}

}  // namespace

namespace {
std::wstring gIrfFolder;
// Slots built on first use that failed: not tried again.
bool gIrfFailed[kProgSlots] = {};
}  // namespace

uint32_t _mshadersirf::program(int slot) {
  if (slot <= 0 || slot >= kProgSlots) return 0;
  if (programs[slot] || gIrfFailed[slot] || !enabled) return programs[slot];
  for (const _irfprogram& p : kIrfPrograms)
    if (p.slot == slot) {
      uint32_t built = 0;
      if (buildIrfProgram(p, built, gIrfFolder)) {
        programs[slot] = built;
      } else {
        if (built) glDeleteProgram(built);
        gIrfFailed[slot] = true;
      }
    }
  return programs[slot];
}

uint32_t _mshadersirf::canvasProgram(unsigned features) {
  features &= kCanvasAll;
  if (features == kCanvasAll || !programs[kProgCanvas]) return programs[kProgCanvas];
  uint32_t& variant = canvasVariants[features];
  if (variant == 0) {
    uint32_t built = 0;
    if (loadCanvasVariant(built, gIrfFolder, features)) {
      variant = built;
    } else {
      if (built) glDeleteProgram(built);
      variant = programs[kProgCanvas];
    }
  }
  return variant;
}

void _mshadersirf::init() {
  _trail trail("init");
  enabled = true;
  for (uint32_t& v : canvasVariants) v = 0;
  sliderGradTexture = 0;
  if (!myGetGLversionSupport(3, 2)) {
    enabled = false;
    return;
  }
  const std::wstring folder = getExePath(L"/Sdata/Shadersirf/");
  gIrfFolder = folder;
  // Every program is loaded even after a failure, so each missing file is
  // reported.
  bool all = true;
  for (const _irfprogram& p : kIrfPrograms) {
    gIrfFailed[p.slot] = false;
    if (p.onFirstUse) {
      programs[p.slot] = 0;
      continue;
    }
    all = buildIrfProgram(p, programs[p.slot], folder) && all;
  }
  if (all) {
    glGenTextures(1, &sliderGradTexture);
  } else {
    enabled = false;
    MessageBoxW(0, L"Unable to initialize OpenGL. Please install latest video card driver",
                L"Error", 0);
  }
}
