// The scratch record's starting values, which other subsystems read before
// anything writes them.
#include <gtest/gtest.h>

#include "platform/platform_globals.h"
#include "platform/scratch_record.h"

namespace {

TEST(ScratchRecord, StartsWithItsDocumentedValues) {
  const _globtemp t;
  EXPECT_EQ(t.moveX, 0.0);
  EXPECT_EQ(t.moveY, 0.0);
  EXPECT_EQ(t.operation, 0);
  EXPECT_TRUE(t.path.empty());
  EXPECT_EQ(t.buf1, nullptr);
  EXPECT_EQ(t.buf2, nullptr);
  EXPECT_EQ(t.lassoRect.x1, -1);
  EXPECT_EQ(t.lassoRect.y1 | t.lassoRect.x2 | t.lassoRect.y2, 0);
  EXPECT_EQ(t.sideFl | t.placeImageFl | t.flag | t.reopenFl | t.flag2 | t.greyViewFl | t.quietFl,
            0);
  EXPECT_EQ(&gtemp, &gtemp);  // the program-wide instance links
}

}  // namespace
