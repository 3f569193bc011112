/*
 * Tests colour balance at two levels. The table test builds lookup tables in a local _ctrlb and
 * needs no document. The others run the shared ctrlb over a painted layer: start, change sliders,
 * then Set to preview or finish to commit, and compare pixels or whole snapshots.
 */
#include <cmath>

#include "filters_fixture.h"

namespace {

class ColourBalance : public FilterTest {};

// Largest distance from zero, so a result of 0 proves that the whole table is zero.
float maxAbs(const std::array<float, 256>& t) {
  float m = 0;
  for (float v : t) m = std::max(m, std::fabs(v));
  return m;
}

TEST_F(ColourBalance, Tables) {
  _ctrlb b;
  b.init();
  b.buildTables(false);
  for (const auto& t : b.tables) EXPECT_EQ(maxAbs(t), 0.0f);  // neutral: every entry 0

  // Highlights raised act three times as strongly as lowered by as much.
  b.highlights.val = 150;
  b.buildTables(false);
  // A copy, because the next buildTables refills b.tables.
  const auto up = b.tables[0];
  b.highlights.val = 50;
  b.buildTables(false);
  // Without this, two all-zero tables would pass the ratio check below.
  EXPECT_GT(maxAbs(up), 1.0f);
  for (int i = 0; i < 256; ++i) ASSERT_NEAR(up[i], -3 * b.tables[0][i], 0.01f) << i;

  // Every slider at its top: no entry above +255.
  for (_property* p : {&b.r0, &b.r1, &b.r2, &b.g0, &b.g1, &b.g2, &b.b0, &b.b1, &b.b2, &b.brightness, &b.contrast,
                       &b.shadows, &b.midtones, &b.highlights})
    p->val = 200;
  b.buildTables(false);
  for (const auto& t : b.tables)
    for (float v : t) ASSERT_LE(v, 255.0f);

  // In LAB the tone sliders change L only.
  b.init();
  b.brightness.val = 150, b.contrast.val = 170, b.shadows.val = 20, b.midtones.val = 130, b.highlights.val = 160;
  b.buildTables(true);
  EXPECT_GT(maxAbs(b.tables[0]), 1.0f);
  EXPECT_EQ(maxAbs(b.tables[1]), 0.0f);
  EXPECT_EQ(maxAbs(b.tables[2]), 0.0f);
}

TEST_F(ColourBalance, ShadowBalanceLinkedAndUnlinked) {
  open(8, 8);
  // Repaints on each call and cancels at the end, so no run starts from another's result.
  auto run = [&](uint8_t linked, _px c) {
    paint(0, 0, 8, 8, c);
    ctrlb.linked = linked;
    EXPECT_TRUE(ctrlb.start(false));
    ctrlb.r0.val = 200;
    ctrlb.Set(true);
    const _px out = pixel(4, 4);
    ctrlb.Cancel();
    return out;
  };
  const _px linked = run(1, {50, 50, 50, 200});
  // Linked, raising red holds red and pulls green and blue down to 0; alpha stays.
  EXPECT_NEAR(linked[0], 50, 1);
  EXPECT_EQ(linked[1], 0);
  EXPECT_EQ(linked[2], 0);
  EXPECT_EQ(linked[3], 200);
  EXPECT_EQ(run(0, {0, 0, 0, 255}), (_px{0, 0, 0, 255}));  // unlinked keeps black black
  const _px unlinked = run(0, {50, 50, 50, 255});
  EXPECT_GT(unlinked[0], 50);
  EXPECT_EQ(unlinked[1], 50);
  // ctrlb outlives the test, so the linked setting is put back.
  ctrlb.linked = 1;
}

TEST_F(ColourBalance, NeutralExactCancelAndUndo) {
  open(300, 140);
  for (int x = 0; x < 300; x += 10) paint(x, 0, x + 10, 140, {uint8_t(x * 5 / 6), uint8_t(255 - x * 5 / 6), 90, 255});
  const _tilesnap before = snapshot();
  ASSERT_TRUE(ctrlb.start(false));
  ctrlb.Set(true);
  EXPECT_TRUE(snapshot() == before);  // no colour conversion: neutral is exact
  ctrlb.contrast.val = 170, ctrlb.g1.val = 30;
  ctrlb.Set(true);
  EXPECT_FALSE(snapshot() == before);
  ctrlb.Cancel();
  EXPECT_TRUE(snapshot() == before);

  std::vector<uint8_t> m(300 * 140, 0);
  // Selection strength climbs from 30 to 249 across the columns, so undo and redo are tried on
  // partly selected pixels.
  for (int y = 20; y < 60; ++y)
    for (int x = 30; x < 250; ++x) m[y * 300 + x] = uint8_t(x);
  setMask(m);
  ASSERT_TRUE(ctrlb.start(false));
  ctrlb.brightness.val = 160;  // not previewed: finish computes it
  ctrlb.finish();
  const _tilesnap after = snapshot();
  EXPECT_FALSE(after == before);
  // Column 10 lies left of the selection. Its stripe was painted with 10 * 5 / 6 = 8 and 255 - 8 =
  // 247.
  EXPECT_EQ(pixel(10, 10), (_px{8, 247, 90, 255}));  // unselected
  undoOnce();
  EXPECT_TRUE(snapshot() == before);
  redoOnce();
  EXPECT_TRUE(snapshot() == after);
}

}  // namespace
