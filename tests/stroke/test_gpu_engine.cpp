// The GPU painting engine: loading its programs, the modes, the work
// sizes, the support check, and what broken or missing program files do.
#include <GL/glew.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "aids/mirror.h"
#include "document/wrap_around.h"
#include "gpu_fixture.h"

namespace fs = std::filesystem;
using gputest::GpuTest;
using gputest::messages;

namespace {

// Each byte becomes one wide character, which gives the right path for plain ASCII names.
std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A copy of the installed program folder for a test to break.
std::string shaderCopy(const std::string& name) {
  // The folder must be empty, because copy_file throws when the target exists. The returned path
  // ends in a slash, so file names can be appended directly.
  const std::string dir = cvtest::freshFolder(name);
  for (const auto& e : fs::directory_iterator(cvtest::dataDir() + "/Sdata/Shaders"))
    fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
  return dir + "/";
}

}  // namespace

TEST_F(GpuTest, StartUpLoadsEveryProgramAndARoundBrushPaintsOnTheGpu) {
  EXPECT_TRUE(shad.shadersReady);
  EXPECT_TRUE(shad.computeReady);
  EXPECT_FALSE(shad.noImageBarrier);
  const uint32_t programs[] = {shad.progCircle, shad.progBlendgrab, shad.progBlendcalc,
                               shad.progVors,   shad.progSimple,    shad.progBlur,
                               shad.progCanvas, shad.progCorners,   shad.progHybr,
                               shad.progMtolay, shad.progVorsPa,    shad.progPickarea};
  for (uint32_t p : programs) EXPECT_NE(p, 0u);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(shad.workSize, 1024);
  EXPECT_NE(shad.blendTexture, 0u);
  EXPECT_NE(shad.cornersTexture, 0u);
  // Enable answers from the state this check leaves behind, so the tests call it after a change to
  // the brush or the options and before asking Enable.
  shad.cheackSupportFunc();
  EXPECT_TRUE(shad.Enable(0));
  EXPECT_TRUE(shad.Enable(1));
  EXPECT_TRUE(shad.Enable(2));
}

TEST_F(GpuTest, GpuPaintingOffInThePreferencesLeavesTheEngineOff) {
  // The fixture has already started the engine, so it is taken down first and started again with
  // the option off.
  shad.destroy();
  opt.gpuPaint = 0;
  shad.init();
  shad.cheackSupportFunc();
  EXPECT_FALSE(shad.Enable(0));
  EXPECT_FALSE(shad.Enable(1));
}

TEST_F(GpuTest, WorkSizeFollowsTheTruncatedMaximumBrushSize) {
  const struct {
    float max;
    int side;
  } cases[] = {{1000, 1024}, {1000.5f, 1024}, {1001, 2048}, {2000, 2048}, {2001, 4096}};
  // The steps lie at 1000 and 2000, not at the powers of two, and the fraction is dropped first:
  // 1000.5 counts as 1000 and still fits 1024, while 1001 needs 2048.
  for (const auto& c : cases) EXPECT_EQ(_mshaders::workSizeFor(c.max), c.side) << c.max;
  opt.maxBrushSize.val = 1500;
  shad.onChangedMaxBrushSize();
  EXPECT_EQ(shad.workSize, 2048);
  // Changing the work size must not cost the engine its programs.
  EXPECT_TRUE(shad.shadersReady);
}

TEST_F(GpuTest, SupportCheckTable) {
  _mirror symmetry;
  doc[cd].mirror = &symmetry;
  bool pickPending = false;
  static bool* pending = nullptr;
  // A static's initialiser runs once per process, so the pointer is set separately to reach this
  // run's variable when the test is repeated. Being static, it can be used by the lambda without a
  // capture.
  pending = &pickPending;
  shad.areaPickPending = [] { return *pending; };
  const struct {
    const char* what;
    void (*set)(_brush&, bool&);
    bool unsupported;
  } cases[] = {
      {"plain round brush", [](_brush&, bool&) {}, false},
      {"clone", [](_brush& b, bool&) { b.cloneMode = 1; }, true},
      {"wrap-around", [](_brush&, bool&) { seaml.on = 1; }, true},
      {"symmetry with bristles",
       [](_brush& b, bool&) {
         // Symmetry alone is supported, as the round brush case below shows; together with
         // bristles it is not.
         doc[cd].mirror->on = 1;
         b.isBristle = 1;
       },
       true},
      {"symmetry, round brush", [](_brush&, bool&) { doc[cd].mirror->on = 1; }, false},
      {"bristles", [](_brush& b, bool&) { b.isBristle = 1; }, false},
      {"bristles squeezed", [](_brush& b, bool&) { b.isBristle = 1; b.squeeze.val = 0.5f; }, true},
      {"bristles mixing colour",
       [](_brush& b, bool&) {
         b.isBristle = 1;
         b.colorAmount.val = 0.5f;
       },
       false},
      {"bristles, paused", [](_brush& b, bool&) { b.isBristle = 1; shad.gpuPaused = 1; }, true},
      {"round colour mixing", [](_brush& b, bool&) { b.colorAmount.val = 0.5f; }, false},
      {"form colour mixing",
       [](_brush& b, bool&) {
         b.tipKind = 2;
         b.colorAmount.val = 0.5f;
       },
       false},
      {"form colour mixing with blur",
       [](_brush& b, bool&) {
         b.tipKind = 2;
         b.colorAmount.val = 0.5f;
         b.blur.val = 0.5f;
       },
       false},
      {"bristles, GPU bristles off",
       [](_brush& b, bool&) {
         b.isBristle = 1;
         opt.gpuBristles = 0;
       },
       true},
      {"free transform", [](_brush&, bool&) { maintool = 33; }, true},
      {"crop", [](_brush&, bool&) { maintool = 64; }, true},
      {"move layer chosen", [](_brush&, bool&) { maintool = 14; }, true},
      {"move layer held", [](_brush&, bool&) { tool = 14; }, true},
      {"drag-copy", [](_brush&, bool&) { tool = 79; }, true},
      {"size 39.9", [](_brush& b, bool&) { b.size.val = 39.9f; }, true},
      {"size 40", [](_brush& b, bool&) { b.size.val = 40; }, false},
      {"size 39.9, area pick pending",
       [](_brush& b, bool& pick) {
         // Sizes under 40 are left to the CPU, with three exceptions in this table: a pending area
         // pick, a brush mixing with the layer, and gpuSmall at 0.
         b.size.val = 39.9f;
         pick = true;
       },
       false},
      {"size 39.9, mixing with the layer",
       [](_brush& b, bool&) {
         b.size.val = 39.9f;
         b.ownBlend = 1;
       },
       false},
      {"size 39.9, small brushes allowed",
       [](_brush& b, bool&) {
         b.size.val = 39.9f;
         opt.gpuSmall = 0;
       },
       false},
      {"brush's own GPU switch off", [](_brush& b, bool&) { b.gpuFl = 0; }, true},
      {"paused", [](_brush&, bool&) { shad.gpuPaused = 1; }, true},
      {"on the mixing pad", [](_brush&, bool&) { cd = 0; }, true},
  };
  for (const auto& c : cases) {
    // The baseline is a round brush of size 100 without squeeze, which is supported, so a case's
    // result comes from its own change.
    _brush b;
    b.tipKind = 1;
    b.size = {100, 100, 0, 1000};
    b.squeeze = {1, 1, 0, 1};
    b.squeeze2 = {1, 1, 0, 1};
    c.set(b, pickPending);
    EXPECT_EQ(shad.unsupportedFor(b), c.unsupported) << c.what;
    // The brush is new for each case, but these settings are global and would leak into the next
    // one. A case that touches another global needs its reset here.
    seaml.on = 0;
    symmetry.on = 0;
    tool = maintool = 1;
    opt.gpuBristles = 1;
    opt.gpuSmall = 1;
    shad.gpuPaused = 0;
    pickPending = false;
    cd = 1;
  }
  // The mirror is a local of this test, so the document must not keep pointing to it.
  doc[cd].mirror = nullptr;
}

TEST_F(GpuTest, TheMixingPadKeepsOutOfTheDocumentsGrid) {
  // Document 1 spans two tiles; its tile 0 holds a red pixel.
  openDocument(1100, 300);
  // The red pixel sits where the pad's blue one will be, so an upload from the pad into this tile
  // would show in the comparison at the end.
  put(layer(), 5, 5, 255, 0, 0, 255);
  shad.copyLayerToTextures(&layer(), -1, 0, 0, 0);
  // Both the texture's name and its texels are kept: a grid made anew would change the first, an
  // upload into it the second.
  const uint32_t tile0 = shad.layerTextures[0];
  const std::vector<uint8_t> before = read(tile0, 0, 0, 16, 16);
  ASSERT_EQ(before[(5 * 16 + 5) * 4], 255);
  // The pad, a blue document of one tile, is loaded, refreshed and undone on.
  cd = 0;
  doc[0].init(600, 600, 1);
  put(doc[0].layers[0], 5, 5, 0, 0, 255, 255);
  // While cd is 0, these calls must leave the grid alone. A grid made for the pad would have one
  // column, since 600 pixels fit in one tile.
  shad.docInit();
  shad.copyLayerToTextures(&doc[0].layers[0], -1, 0, 0, 0);
  shad.copyUnderlayerToTextures(-1, 0, 0, 0);
  // Its strokes stay on the CPU.
  shad.cheackSupportFunc();
  EXPECT_FALSE(shad.Enable(1));
  cd = 1;
  EXPECT_EQ(shad.tileCols, 2);
  EXPECT_EQ(shad.layerTextures[0], tile0);
  EXPECT_EQ(read(tile0, 0, 0, 16, 16), before);
}

TEST_F(GpuTest, DirectCanvasComesBackAfterTwoChanges) {
  shad.cheackSupportFunc();
  ASSERT_TRUE(shad.Enable(1));
  // The flag is set by hand, goes off when the clone brush turns the engine off, and must return
  // by itself once the brush is supported again.
  shad.directCanvas = 1;
  brush->cloneMode = 1;
  shad.cheackSupportFunc();
  EXPECT_FALSE(shad.Enable(1));
  EXPECT_FALSE(shad.directCanvas);
  brush->cloneMode = 0;
  shad.cheackSupportFunc();
  EXPECT_TRUE(shad.Enable(1));
  EXPECT_TRUE(shad.directCanvas);
}

TEST_F(GpuTest, AMissingFragmentFileStopsTheLoadingThere) {
  const std::string dir = shaderCopy("noblur");
  fs::remove(dir + "blur_f.vsh");
  shad.loadPrograms(widen(dir));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"Error load shader at " + widen(dir) + L"blur_f.vsh");
  EXPECT_FALSE(shad.shadersReady);
  // This program is loaded before the blur one, so it is there; those below come after it. The
  // fixture had loaded them all, so their zeros also show that loadPrograms drops the earlier
  // programs.
  EXPECT_NE(shad.progSimple, 0u);
  for (uint32_t p : {shad.progCanvas, shad.progCorners, shad.progHybr, shad.progMtolay,
                     shad.progPickarea, shad.progVors, shad.progVorsPa})
    EXPECT_EQ(p, 0u);
  shad.cheackSupportFunc();
  EXPECT_FALSE(shad.Enable(0));
  EXPECT_FALSE(shad.Enable(1));
}

TEST_F(GpuTest, ABrokenRoundDabProgramIsReportedOnceAndTheCpuPaints) {
  const struct {
    const char* what;
    // The binary text is given its length, 14, because it holds zero bytes that would otherwise
    // end it. Its literal is split after 7f, since the E of ELF would be read as another hex
    // digit.
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"truncated", "#version 150\nout vec4 fragColor;\nvoid main() {\n  fragColor = vec4(1.0,"},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\x80\x81", 14)},
  };
  for (const auto& c : cases) {
    const std::string dir = shaderCopy(std::string("hostile_") + c.what);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before loadPrograms reads it.
    std::ofstream(dir + "circle_f.vsh", std::ios::binary | std::ios::trunc) << c.text;
    messages().clear();
    testing::internal::CaptureStderr();
    shad.loadPrograms(widen(dir));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shad.shadersReady) << c.what;
    // Loading stops at the round dab program, so the next one is not built either.
    EXPECT_EQ(shad.progBlendgrab, 0u) << c.what;
    size_t said = 0;
    // Counts the reports in the captured output; searching on from at + 1 keeps a hit from being
    // found twice.
    for (size_t at = err.find("circle did not build"); at != std::string::npos;
         at = err.find("circle did not build", at + 1))
      ++said;
    EXPECT_EQ(said, 1u) << c.what;
    EXPECT_LE(messages().size(), 1u) << c.what;
    shad.cheackSupportFunc();
    EXPECT_FALSE(shad.Enable(1)) << c.what;
  }
}

TEST_F(GpuTest, ATargetFormatThatCannotBeRenderedIntoIsRefused) {
  EXPECT_TRUE(_mshaders::targetUsable(GL_RGBA16, "RGBA16"));
  EXPECT_TRUE(_mshaders::targetUsable(GL_R8, "R8"));
  testing::internal::CaptureStderr();
  // A depth format cannot be a colour target. The refusal is reported on stderr under the name
  // passed in.
  EXPECT_FALSE(_mshaders::targetUsable(GL_DEPTH_COMPONENT24, "depth"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("depth"), std::string::npos);
}

// Run again by the test below in a context that claims OpenGL 3.3.
TEST_F(GpuTest, OldContextChild) {
  // In a normal run the variable is not set and the test is skipped, as its expectations hold just
  // for the old context.
  if (!std::getenv("CV_GPU_OLD_CONTEXT")) GTEST_SKIP() << "run by OldContextLeavesBristlesOnTheCpu";
  EXPECT_TRUE(shad.shadersReady);
  // Compute shaders came with OpenGL 4.3 and image barriers with 4.2, so a 3.3 context has neither
  // in its core. The drawing programs still load.
  EXPECT_FALSE(shad.computeReady);
  EXPECT_TRUE(shad.noImageBarrier);
  brush->isBristle = 1;
  shad.cheackSupportFunc();
  // With a bristle brush both modes are refused; switching to a round one brings mode 1 back
  // without a reload.
  EXPECT_FALSE(shad.Enable(2));
  EXPECT_FALSE(shad.Enable(1));
  brush->isBristle = 0;
  shad.cheackSupportFunc();
  EXPECT_TRUE(shad.Enable(1));
}

TEST_F(GpuTest, OldContextLeavesBristlesOnTheCpu) {
  if (std::getenv("CV_GPU_OLD_CONTEXT")) GTEST_SKIP();
  // The version override must be in the environment before the context is made, so a new process
  // is needed. Its program is found through this process's id, because /proc/self inside the
  // command would mean the shell. The shard variables are removed, or the child's single test
  // could fall to another shard and not run.
  const std::string cmd =
      // The child runs its one test whichever half of the suite this is.
      "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX CV_GPU_OLD_CONTEXT=1 MESA_GL_VERSION_OVERRIDE=3.3COMPAT /proc/" +
      std::to_string(getpid()) + "/exe --gtest_filter=GpuTest.OldContextChild > " +
      cvtest::homeDir() + "/old_context.log 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream log(cvtest::homeDir() + "/old_context.log");
  // The extra brackets keep this from being read as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rc, 0) << text;
  // The exit code alone is not enough: a child that skipped its test also ends with 0, but reports
  // 0 tests passed.
  EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

TEST(GpuRenderer, SoftwareRenderersAreKnownByName) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
      {nullptr, false},
  };
  // The name must be matched on the renderer itself and not on LLVM, which the AMD hardware
  // driver's string also contains. An empty or null name counts as hardware.
  for (const auto& c : cases)
    EXPECT_EQ(_mshaders::isSoftwareRenderer(c.renderer), c.software)
        << (c.renderer ? c.renderer : "no renderer");
}
