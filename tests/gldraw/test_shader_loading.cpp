// Reading GLSL sources and building programs, and what the built-in
// fragment programs compute.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gl_target.h"
#include "foundation/lab_tables.h"
#include "foundation/worker_pool.h"
#include "gldraw/program_cache.h"
#include "gldraw/shader_loading.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

using gltest::DrawTest;
using gltest::messages;
using gltest::Target;

namespace {

// Each corner is moved from the range -1 to 1 into 0 to 1, so a corner at (-1, 1) becomes (0, 1),
// and that value serves both as texture coordinate and as position. VP therefore works on a unit
// square, and a fixture that scales the model by the target's size covers the target exactly. The
// extension line is needed because layout(location) on a vertex input is not core in GLSL 1.50.
const char* const kVertex = R"(#version 150
#extension GL_ARB_explicit_attrib_location : require
layout(location = 0) in vec3 vertex;
uniform mat4 VP;
out vec2 texCoords;
void main() {
  texCoords = (vertex.xy + 1.0) * 0.5;
  gl_Position = VP * vec4(texCoords, 0.0, 1.0);
}
)";

// Its input has the name and type of the vertex stage's output, so the two link. The colour is
// constant, which is enough for the tests that only ask whether a program builds.
const char* const kFragment = R"(#version 150
in vec2 texCoords;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Gives each test its own folder of sources, filled by write() and handed to the loaders through
// wfolder().
class Loading : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    // The slash belongs to the stored path, because write() and the tests append bare file names
    // to it.
    folder = cvtest::freshFolder("shaders") + "/";
  }
  // Replaces a file of the same name. The stream is a temporary that is closed at the end of the
  // statement, so a loader called next sees the whole text.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder + name, std::ios::binary) << text;
  }
  std::wstring wfolder() const { return stringToWstring(folder); }
  std::string folder;
};

TEST_F(Loading, TextFileReadGivesTheWholeFileOrNull) {
  write("a_f.vsh", "void main() {}\n");
  write("empty_f.vsh", "");
  // A null path gives null without a message, unlike the missing and the empty file below.
  EXPECT_EQ(textFileRead(nullptr), nullptr);
  EXPECT_TRUE(messages().empty());

  char* text = textFileRead((wfolder() + L"a_f.vsh").c_str());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "void main() {}\n");
  // The caller owns the returned text and releases it with free, not delete.
  std::free(text);

  EXPECT_EQ(textFileRead((wfolder() + L"missing_f.vsh").c_str()), nullptr);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"Error load shader at " + wfolder() + L"missing_f.vsh");

  // An empty file is no source either, and says so.
  EXPECT_EQ(textFileRead((wfolder() + L"empty_f.vsh").c_str()), nullptr);
  // The count runs on from the missing file: one message for that and one for the empty file.
  EXPECT_EQ(messages().size(), 2u);
}

// The stem gets "_f.vsh" for the fragment stage. The flag picks the vertex stage: false takes the
// shared vert.vsh, true takes the stem with "_v.vsh".
TEST_F(Loading, OwnVertexStageIsReadFromTheStemOtherwiseTheSharedOne) {
  CV_REQUIRE_GL();
  write("vert.vsh", kVertex);
  write("plain_f.vsh", kFragment);
  write("own_v.vsh", kVertex);
  write("own_f.vsh", kFragment);
  uint32_t prog = 0;
  EXPECT_TRUE(loadShader(prog, L"plain", false, wfolder()));
  EXPECT_NE(prog, 0u);
  EXPECT_TRUE(loadShader(prog, L"own", true, wfolder()));
  // "plain" has no vertex file of its own.
  messages().clear();
  // The fragment file exists, so the single message can only name the vertex file, and there is no
  // fallback to vert.vsh.
  EXPECT_FALSE(loadShader(prog, L"plain", true, wfolder()));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"Error load shader at " + wfolder() + L"plain_v.vsh");
  EXPECT_NE(prog, 0u) << "a failed load still yields a program name";
}

TEST_F(Loading, StatusDecidesNotTheLengthOfTheLog) {
  CV_REQUIRE_GL();
  write("vert.vsh", kVertex);
  // Compiles, with a warning about the unset variable in its log. The driver
  // keeps compiled shaders in a disk cache and gives no log for a cached one,
  // so the source is made unique to this run.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The stamp and the process id sit in a GLSL comment, so they change the source text but not
  // what it computes.
  write("warn_f.vsh", "#version 150\n// run " + std::to_string(stamp) + " " +
                          std::to_string(getpid()) +
                          "\nin vec2 texCoords;\nout vec4 fragColor;\n"
                          "void main() { float notSet; fragColor = vec4(notSet); }\n");
  // The operand missing after the plus sign is a syntax error, so this stage cannot compile.
  write("broken_f.vsh", "#version 150\nout vec4 fragColor;\nvoid main() { fragColor = 1.0 +; }\n");
  uint32_t prog = 0;
  // The loader prints the driver's log to standard output, so the capture is placed around the
  // load to get at that text.
  testing::internal::CaptureStdout();
  const bool warned = loadShader(prog, L"warn", false, wfolder());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(warned);
  // Looking for the variable's name shows that the warning itself was printed while the load still
  // returned true.
  EXPECT_NE(printed.find("notSet"), std::string::npos) << printed;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(loadShader(prog, L"broken", false, wfolder()));
  EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
}

// A program that linked is kept as its binary in the user folder and loaded
// from it the next time, with no shaders to compile; a kept file that is cut
// short, lengthened, made by another driver or for other sources, or whose
// binary is damaged, is ignored: the program is compiled again and its file
// made anew.
TEST_F(Loading, LinkedProgramsAreKeptAndBadKeptFilesIgnored) {
  CV_REQUIRE_GL();
  // The user folder under the test's own home, for this test only.
  ASSERT_TRUE(GETProfilePath());
  // The destructor clears the path on every way out of the test, including the early returns made
  // by the ASSERT macros and GTEST_SKIP.
  struct _unset {
    ~_unset() { profilePath[0] = 0; }
  } unset;
  write("vert.vsh", kVertex);
  // Unique to this run, so that the first load compiles.
  const std::string fragment = std::string(kFragment) + "// " +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                               " " + std::to_string(getpid()) + "\n";
  write("kept_f.vsh", fragment);
  // Holds the same two texts as the files that loadShader reads, since the path of the kept file
  // depends on the sources. It points into fragment, which has to outlive it.
  const _programsource source{{{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, fragment.c_str()}}};
  const std::wstring wide = keptProgramPath(source);
  // Narrows character by character, which holds as long as the path is plain ASCII.
  const std::string path(wide.begin(), wide.end());
  // Tells where a program came from: 2 shaders are attached after compiling the vertex and
  // fragment stages, 0 after loading a binary. The start value of -1 matches neither if the query
  // writes nothing.
  const auto attached = [](uint32_t p) {
    GLint n = -1;
    glGetProgramiv(p, GL_ATTACHED_SHADERS, &n);
    return n;
  };
  const auto linked = [](uint32_t p) {
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
  };
  // A file that cannot be opened gives an empty vector, because the stream iterator then equals
  // the end iterator at once.
  const auto readFile = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  uint32_t prog = 0;
  ASSERT_TRUE(loadShader(prog, L"kept", false, wfolder()));
  EXPECT_EQ(attached(prog), 2);
  // The intact bytes, from which the damaged versions below are made. Empty means that no file was
  // kept, and the test is then skipped.
  const std::vector<char> good = readFile();
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (good.empty()) GTEST_SKIP() << "the driver hands out no program binaries (" << formats << " formats)";
  // Same sources a second time: the program must be linked although nothing was attached to it.
  ASSERT_TRUE(loadShader(prog, L"kept", false, wfolder()));
  EXPECT_TRUE(linked(prog));
  EXPECT_EQ(attached(prog), 0) << "made from the kept binary";

  // The driver text's length is stored in bytes 8 to 11 and the text starts at byte 12. Another 16
  // bytes follow it and then comes the binary, so a text of 40 bytes puts the binary at 12 + 40 +
  // 16 = 68.
  uint32_t driverLength = 0;
  std::memcpy(&driverLength, good.data() + 8, 4);
  const size_t binaryAt = 12 + driverLength + 16;
  // The offsets used below need at least one byte of binary, so a shorter file ends the test here.
  ASSERT_GT(good.size(), binaryAt);
  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  // The entries that start as plain copies of the good file are altered below by index, so the
  // order here and those indexes have to change together.
  std::vector<Case> cases = {
      {"cut short", std::vector<char>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
      {"one byte short", std::vector<char>(good.begin(), good.end() - 1)},
      {"one byte long", good},
      {"another driver", good},
      {"other sources", good},
      {"a damaged binary", good},
      {"empty", {}},
  };
  cases[2].bytes.push_back(0);
  // Byte 12 is the first character of the driver text, and flipping one bit keeps its length.
  cases[3].bytes[12] ^= 1;
  // The first byte after the driver text, which the loader must hold against the sources it was
  // given.
  cases[4].bytes[12 + driverLength] ^= 1;
  // Inverts up to 64 bytes from the middle of the binary and leaves all before it intact. With the
  // binary at 68 and 1000 bytes long, bytes 568 to 631 change. The test against good.size() stops
  // the loop at the end of a short binary.
  for (size_t i = binaryAt + (good.size() - binaryAt) / 2; i < good.size() && i < binaryAt + (good.size() - binaryAt) / 2 + 64; ++i)
    cases[5].bytes[i] = char(~cases[5].bytes[i]);
  for (const Case& c : cases) {
    // Opening the stream truncates the file, so nothing of the previous case's content remains,
    // and the empty case leaves a file of zero bytes.
    std::ofstream(path, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
    ASSERT_TRUE(loadShader(prog, L"kept", false, wfolder())) << c.what;
    EXPECT_TRUE(linked(prog)) << c.what;
    EXPECT_EQ(attached(prog), 2) << c.what << ": compiled again";
    // Only the size is compared, so the new binary need not equal the first one byte for byte.
    EXPECT_EQ(readFile().size(), good.size()) << c.what << ": kept anew";
    // A further load shows that the file just written is usable, and it leaves a good file behind
    // before the next case overwrites it.
    ASSERT_TRUE(loadShader(prog, L"kept", false, wfolder()));
    EXPECT_EQ(attached(prog), 0) << c.what << ": then loaded from the new file";
  }

  // Changed sources are another program: compiled, and kept in a file of their own.
  write("kept_f.vsh", fragment + "// changed\n");
  ASSERT_TRUE(loadShader(prog, L"kept", false, wfolder()));
  EXPECT_EQ(attached(prog), 2);
  const std::string changed = fragment + "// changed\n";
  // Computed from the changed text, as loadShader reads it from the rewritten file. The path must
  // differ from the first one, so the two programs do not overwrite each other's file.
  const std::wstring other = keptProgramPath({{{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, changed.c_str()}}});
  EXPECT_NE(other, wide);
  EXPECT_TRUE(std::ifstream(std::string(other.begin(), other.end())).good());
}

TEST_F(Loading, ComputeProgramsLoadFromTheirStem) {
  CV_REQUIRE_GL();
  // Compute shaders are core from OpenGL 4.3 on, so an older context skips the test instead of
  // failing it.
  if (!GLEW_VERSION_4_3) GTEST_SKIP() << "no compute shaders";
  // A compute program has a single stage, read from the stem with "_c.vsh".
  write("sum_c.vsh", "#version 430\nlayout(local_size_x = 1) in;\nvoid main() {}\n");
  uint32_t prog = 0;
  EXPECT_TRUE(loadShader_comp(prog, L"sum", wfolder()));
  EXPECT_FALSE(loadShader_comp(prog, L"nothing", wfolder()));
}

TEST_F(Loading, BuiltInSourcesBuildWithTheSharedVertexStage) {
  CV_REQUIRE_GL();
  write("vert.vsh", kVertex);
  // These numbers have a built-in fragment source, while 5, used below, has none: its source is
  // null and its load must return false.
  for (int n : {4, 6, 8, 11}) {
    uint32_t prog = 0;
    EXPECT_TRUE(loadShader_H(prog, wfolder(), n)) << n;
  }
  uint32_t prog = 0;
  EXPECT_EQ(builtinFragmentSource(5), nullptr);
  // Keeps whatever the failing load prints out of the test output.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(loadShader_H(prog, wfolder(), 5));
  testing::internal::GetCapturedStdout();
}

// Draws the full target with a built-in program whose "tex" is one texel.
class BuiltIn : public Loading {
 protected:
  void SetUp() override {
    Loading::SetUp();
    // Without a context no GL call may be made. The texture name then stays 0, which TearDown
    // tests before deleting.
    if (!cvtest::hasGL()) return;
    // The built-in programs bring only their fragment stage, so the shared vertex stage has to be
    // in the folder before use() loads one.
    write("vert.vsh", kVertex);
    glGenTextures(1, &texel);
  }
  void TearDown() override {
    if (texel) glDeleteTextures(1, &texel);
    glUseProgram(0);
    Loading::TearDown();
  }
  // Replaces the texture's single texel, so every texture coordinate samples this colour. It
  // leaves unit 0 active with the texture bound, ready for draw().
  void setTexel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t p[4] = {r, g, b, a};
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texel);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  // Builds the program and makes it current first, because glUniform writes to the current
  // program. The scale stretches the unit square to the target: on an 8 x 8 target the corner (1,
  // 1) goes to (8, 8). The program stays current, so tests can set further uniforms straight away.
  uint32_t use(int number, Target& t) {
    uint32_t prog = 0;
    EXPECT_TRUE(loadShader_H(prog, wfolder(), number));
    glUseProgram(prog);
    shirf.prepareOrtho(0, 0, float(t.width()), float(t.height()));
    shirf.resetMatrix();
    shirf.sirfScale(float(t.width()), float(t.height()));
    shirf.completeMatrix(prog);
    // Unit 0 is where setTexel() binds the texture.
    glUniform1i(glGetUniformLocation(prog, "tex"), 0);
    return prog;
  }
  // With blending off the program's output replaces the target's pixels, alpha included, so the
  // tests can check alpha directly.
  void draw() {
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  GLuint texel = 0;
};

TEST_F(BuiltIn, CanvasShowsRgbAndConvertsLabWhite) {
  CV_REQUIRE_GL();
  Target t(8, 8);
  const uint32_t prog = use(4, t);
  glUniform1f(glGetUniformLocation(prog, "multx"), 1);
  glUniform1f(glGetUniformLocation(prog, "multy"), 1);
  glUniform1f(glGetUniformLocation(prog, "scale"), 1);
  setTexel(200, 100, 50, 255);
  draw();
  EXPECT_NEAR(t.at(4, 4).r, 200, 1);
  EXPECT_NEAR(t.at(4, 4).g, 100, 1);
  EXPECT_NEAR(t.at(4, 4).b, 50, 1);

  glUniform1i(glGetUniformLocation(prog, "colormode"), 1);
  setTexel(255, 128, 128, 255);  // Lab white: L 100, a 0, b 0
  draw();
  EXPECT_GE(t.at(4, 4).r, 250);
  EXPECT_GE(t.at(4, 4).g, 250);
  EXPECT_GE(t.at(4, 4).b, 250);

  // Uniforms keep their values between draws, so Lab has to be switched off before the grey
  // preview is tested alone.
  glUniform1i(glGetUniformLocation(prog, "colormode"), 0);
  glUniform1i(glGetUniformLocation(prog, "blackwhiteFl"), 1);
  setTexel(255, 0, 0, 255);
  draw();
  EXPECT_NEAR(t.at(4, 4).g, 76, 1);  // 0.299 of full red
  EXPECT_NEAR(t.at(4, 4).r, 76, 1);
}

// The canvas shows a LAB document's pixels as the tables convert them, so
// what the artist sees is what pickers and exports give: every LAB byte
// triple of a 17-step grid and the LAB form of every colour of a 17-step
// RGB grid, drawn through the canvas program and read back.
TEST_F(BuiltIn, CanvasShowsLabPixelsAsTheTablesConvertThem) {
  CV_REQUIRE_GL();
  // The worker threads run only around the switch to mode 1 and are stopped again before any
  // drawing.
  mthr.startLiveThreads();
  _mlab::useMode(1);
  mthr.stopLiveThreads();
  ASSERT_TRUE(_mlab::currentIsLab());
  // Steps of 16 from 0 to 240, and the last one, 16 * 16 = 256, is held to 255 so that it fits a
  // byte.
  auto step = [](int i) { return uint8_t(std::min(255, i * 16)); };
  // Takes two entries per grid point, 2 * 17 * 17 * 17 = 9826 in all.
  std::vector<_rgba> lab;
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 17; ++j)
      for (int k = 0; k < 17; ++k) {
        lab.push_back({step(i), step(j), step(k), 255});
        _rgba l;
        _mlab::RGB2LAB_table(_rgba{step(i), step(j), step(k), 255}, &l);
        lab.push_back(l);
      }
  constexpr int kRow = 1024;  // texels drawn at a time, one per target pixel
  Target t(kRow, 1);
  const uint32_t prog = use(4, t);
  glUniform1f(glGetUniformLocation(prog, "multx"), 1);
  glUniform1f(glGetUniformLocation(prog, "multy"), 1);
  glUniform1f(glGetUniformLocation(prog, "scale"), 1);
  glUniform1i(glGetUniformLocation(prog, "colormode"), 1);
  std::vector<uint8_t> texels(kRow * 4), shown(kRow * 4);
  int worst = 0;
  // 9826 colours in rows of 1024 take ten passes, and the last one has 9826 - 9216 = 610 colours.
  for (size_t from = 0; from < lab.size(); from += kRow) {
    const size_t n = std::min(lab.size() - from, size_t(kRow));
    for (size_t i = 0; i < size_t(kRow); ++i) {
      // Past the end of the list the last colour is repeated, so a short row is still filled. Only
      // the first n pixels are compared.
      const _rgba c = lab[from + std::min(i, n - 1)];
      texels[i * 4] = c.r, texels[i * 4 + 1] = c.g, texels[i * 4 + 2] = c.b, texels[i * 4 + 3] = 255;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texel);
    // The texture is as wide as the target, so texel i lands on pixel i and the read-back can be
    // compared by index.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kRow, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter needs mipmaps, and a texture this wide with only level 0 would
    // be incomplete without this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    draw();
    glReadPixels(0, 0, kRow, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    for (size_t i = 0; i < n; ++i) {
      _rgba want;
      _mlab::LAB2RGB_table(lab[from + i], &want);
      const uint8_t* got = &shown[i * 4];
      // The largest difference among the three channels; one step is allowed for rounding.
      const int d = std::max({std::abs(got[0] - want.r), std::abs(got[1] - want.g), std::abs(got[2] - want.b)});
      worst = std::max(worst, d);
      EXPECT_LE(d, 1) << "LAB " << int(lab[from + i].r) << " " << int(lab[from + i].g) << " "
                      << int(lab[from + i].b) << " shows " << int(got[0]) << " " << int(got[1]) << " "
                      << int(got[2]) << ", the table gives " << int(want.r) << " " << int(want.g) << " "
                      << int(want.b);
      // Leaves this row after its first mismatch, so a broken conversion reports at most one
      // colour per pass.
      if (d > 1) break;
    }
  }
  // The mode is global, so it is put back for later tests. The checks in the loop are EXPECT,
  // which do not return, so this line is still reached after a mismatch.
  _mlab::useMode(0);
  RecordProperty("worst", worst);
}

TEST_F(BuiltIn, CanvasTrimsTheTileBeyondTheCanvasEdge) {
  CV_REQUIRE_GL();
  Target t(8, 8);
  const uint32_t prog = use(4, t);
  glUniform1f(glGetUniformLocation(prog, "multx"), 1);
  glUniform1f(glGetUniformLocation(prog, "multy"), 1);
  glUniform1i(glGetUniformLocation(prog, "x_edge"), 1);
  glUniform1f(glGetUniformLocation(prog, "twfx"), 256);
  // 128 of 256 is half, so on the 8 pixel target the edge lies at x = 4: pixel 1 is canvas and
  // pixel 6 must come out with alpha 0.
  glUniform1f(glGetUniformLocation(prog, "widthsc"), 128);  // half the tile is canvas
  setTexel(255, 255, 255, 255);
  draw();
  EXPECT_EQ(t.at(1, 4).r, 255);
  EXPECT_EQ(t.at(6, 4).a, 0);
}

// Each canvas variant draws what the program of all steps draws for a frame
// that needs exactly its steps: the paper over a pixel, a Lab pixel, the
// grey preview and the grid at zoom 16, alone and together.
TEST_F(BuiltIn, CanvasVariantsDrawAsTheWholeProgramForTheirSteps) {
  CV_REQUIRE_GL();
  GLuint paper = 0;
  glGenTextures(1, &paper);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, paper);
  const uint8_t grain[4] = {40, 90, 160, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grain);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Back to unit 0, so that later texture bindings do not replace the paper on unit 1.
  glActiveTexture(GL_TEXTURE0);
  Target t(16, 16);
  // Draws one frame with the given program and returns its pixels. The bits in steps become on or
  // off values, and each switch is written every time because the whole program is reused and
  // would keep the previous frame's settings. A uniform that a variant lacks has location -1,
  // which glUniform ignores, so both kinds of program take the same calls.
  auto picture = [&](uint32_t prog, unsigned steps) {
    glUseProgram(prog);
    shirf.prepareOrtho(0, 0, 16, 16);
    shirf.resetMatrix();
    shirf.sirfScale(16, 16);
    shirf.completeMatrix(prog);
    auto set1i = [&](const char* n, int v) { glUniform1i(glGetUniformLocation(prog, n), v); };
    auto set1f = [&](const char* n, float v) { glUniform1f(glGetUniformLocation(prog, n), v); };
    set1i("tex", 0);
    set1f("multx", 1), set1f("multy", 1), set1f("scale", 16), set1f("texsize", 256);
    set1i("colormode", (steps & kCanvasLab) ? 1 : 0);
    set1i("blackwhiteFl", (steps & kCanvasGrey) ? 1 : 0);
    set1i("grid", (steps & kCanvasGrid) ? 1 : 0);
    set1i("dcdtex_enable", (steps & kCanvasPaper) ? 1 : 0);
    set1i("dcdtex_texture", 1), set1i("dcdtex_bpp", 4), set1i("dcdtex_topblendmode", 0);
    set1f("dcdtex_texture_sizex", 1), set1f("dcdtex_texture_sizey", 1), set1f("dcdtex_topopacity", 0.5f);
    setTexel(200, 100, 50, 255);
    draw();
    std::vector<int> px;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const auto p = t.at(x, y);
        // Three values per pixel, 16 * 16 * 3 = 768 in all; alpha is not compared.
        px.insert(px.end(), {int(p.r), int(p.g), int(p.b)});
      }
    return px;
  };
  uint32_t whole = 0;
  ASSERT_TRUE(loadShader_H(whole, wfolder(), 4));
  const std::vector<int> plain = picture(whole, 0);
  // Goes through every combination below kCanvasAll, starting with 0, which has no step at all.
  for (unsigned steps = 0; steps < kCanvasAll; ++steps) {
    uint32_t variant = 0;
    ASSERT_TRUE(loadCanvasVariant(variant, wfolder(), steps)) << steps;
    const std::vector<int> want = picture(whole, steps), got = picture(variant, steps);
    EXPECT_EQ(got, want) << "steps " << steps;
    // Each step changes the picture, so a variant that left its step out
    // fails above.
    if (steps != 0) {
      EXPECT_NE(want, plain) << "steps " << steps;
    }
    // The variant is still current here. GL only marks it for deletion and frees it once picture()
    // makes another program current.
    glDeleteProgram(variant);
  }
  glDeleteProgram(whole);
  glDeleteTextures(1, &paper);
}

TEST_F(BuiltIn, FillTextureHalvesTheAlpha) {
  CV_REQUIRE_GL();
  Target t(8, 8);
  const uint32_t prog = use(6, t);
  for (const char* name : {"width", "height", "sizex", "sizey"})
    glUniform1f(glGetUniformLocation(prog, name), 1);
  glUniform1i(glGetUniformLocation(prog, "bpp"), 4);
  setTexel(10, 20, 30, 200);
  draw();
  // 200 halved is 100. Green stays at 20, so the colour is not multiplied by the alpha.
  EXPECT_NEAR(t.at(4, 4).a, 100, 1);
  EXPECT_NEAR(t.at(4, 4).g, 20, 1);
}

}  // namespace
