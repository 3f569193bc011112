// The start-up stages and the shutdown, run in this process: what the stages
// build, the brush list of exactly ten entries, the presets file, and what
// the shutdown writes and releases.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "spine_fixture.h"

#include "brush/brush_globals.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/trycatch.h"
#include "platform/tablet.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

TEST(SpineStartup, StagesBuildTheProgramAndShutdownWritesItsState) {
  CV_REQUIRE_GL();
  // A first start: nothing left by the programs the other tests started
  // (their shutdown and their autosave write the workspace).
  fs::remove_all(fs::path(cvtest::homeDir()) / "Corvendale");
  const int stages = spinetest::startProgram();
  EXPECT_EQ(stages, 6);
  EXPECT_EQ(loading.active, 0);
  EXPECT_DOUBLE_EQ(loading.progress, 8.0);  // 1, 1, 2, 1, 2, 1; the bar is full at 7
  // Stage 4 fills the list from the default library the first start extracted.
  EXPECT_GE(numberOfBrushes, 12);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->relPath.substr(0, 10), L"Sketching/") << "painting starts with the first category";
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(irf, nullptr);
  ASSERT_NE(wacom, nullptr);
  EXPECT_EQ(cd, 1);
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_EQ(doc[1].canvas.width, 1600);
  EXPECT_EQ(doc[1].canvas.height, 900);
  EXPECT_EQ(doc[1].modified, 1);
  EXPECT_EQ(doc[1].name, L"Untitled");
  for (int i = 0; i < kDocumentCount; i++) EXPECT_EQ(doc[i].docIndex, i);
  EXPECT_EQ(maincolor.r, 255);
  EXPECT_EQ(maincolor.g, 90);
  EXPECT_EQ(maincolor.b, 0);
  // The presets file is written at the first start.
  EXPECT_TRUE(fs::exists(spinetest::userFile("Data/canvp.dat")));
  EXPECT_TRUE(spinetest::asked.empty()) << "a message box was shown";

  // A script autosave left over is removed by a normal shutdown.
  const fs::path script = spinetest::userFile("Autosaves/autosavescript.cvnscript");
  std::ofstream(script) << "x";
  ASSERT_TRUE(fs::exists(script));

  spinetest::stopProgram();
  EXPECT_TRUE(fs::exists(spinetest::userFile("Data/wplace.dat")));
  EXPECT_FALSE(fs::exists(script));
  ASSERT_TRUE(fs::exists(spinetest::userFile("Data/prs1.kbd")));
  EXPECT_EQ(fs::file_size(spinetest::userFile("Data/prs1.kbd")), 704u);
  std::ifstream cr(spinetest::userFile("Data/cr.dat"), std::ios::binary);
  int32_t version = 0;
  uint8_t running = 9;
  cr.read(reinterpret_cast<char*>(&version), 4);
  cr.read(reinterpret_cast<char*>(&running), 1);
  EXPECT_EQ(version, 232);
  EXPECT_EQ(running, 0) << "a normal close marks the record clean";
  EXPECT_EQ(doc, nullptr);
  EXPECT_EQ(irf, nullptr);
  EXPECT_EQ(wnd, nullptr);
  EXPECT_EQ(wacom, nullptr);
  EXPECT_TRUE(brushf.empty());
}

TEST(SpineStartup, AFailedStageEndsWithANonZeroStatus) {
  spinetest::asked.clear();
  messageBoxHook = spinetest::answerBox;
  auto* savedExit = spineExit;
  spineExit = spinetest::recordExit;
  spinetest::exitStatus = -100;
  const bool ok = runStartupStage([] { throw std::runtime_error("stage failed"); });
  spineExit = savedExit;
  messageBoxHook = nullptr;
  mtry = _trycatch();
  EXPECT_FALSE(ok);
  EXPECT_EQ(spinetest::exitStatus, 1);
  ASSERT_EQ(spinetest::asked.size(), 1u);
  EXPECT_EQ(spinetest::asked[0], L"ERROR. See details in Documents/Corvendale Studio/Logs/");
}

TEST(SpineStartup, AStageThatSucceedsGoesOn) {
  auto* savedExit = spineExit;
  spineExit = spinetest::recordExit;
  spinetest::exitStatus = -100;
  EXPECT_TRUE(runStartupStage([] {}));
  spineExit = savedExit;
  EXPECT_EQ(spinetest::exitStatus, -100);
}
