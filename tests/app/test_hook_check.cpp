// The started program has every hook filled through which a lower floor
// calls up, and the start-up check names one that is left empty.
#include "spine_fixture.h"

#include <string>

#include "app/hook_check.h"
#include "deform/liquify.h"
#include "ui/panels/options_bar/options_bar.h"

TEST_F(SpineTest, TheStartedProgramLeavesNoHookEmpty) {
  const char* empty = firstEmptyHook();
  EXPECT_EQ(empty, nullptr) << empty;

  // A part that stops filling one of its hooks is named by the check.
  const auto keptBrushChange = liqui.brushChange;
  liqui.brushChange = nullptr;
  ASSERT_NE(firstEmptyHook(), nullptr);
  EXPECT_EQ(std::string(firstEmptyHook()), "liqui.brushChange");
  liqui.brushChange = keptBrushChange;
  const auto keptFill = optionsbar::actions.fillAll;
  optionsbar::actions.fillAll = nullptr;
  ASSERT_NE(firstEmptyHook(), nullptr);
  EXPECT_EQ(std::string(firstEmptyHook()), "optionsbar::actions.fillAll");
  optionsbar::actions.fillAll = keptFill;
  EXPECT_EQ(firstEmptyHook(), nullptr);
}
