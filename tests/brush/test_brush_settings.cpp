// The brush record: the new-brush reset, the repairs, the preset copy and the
// small setters.
#include <gtest/gtest.h>

#include <cmath>

#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_params.h"
#include "brush_test_support.h"
#include "foundation/options.h"
#include "library/brush_list_state.h"

using brushtest::kNaN;

namespace {

// The arguments follow the field order of _property's braces: value, working value val2, minimum,
// limit max. EXPECT rather than ASSERT lets one call report every field that differs, each
// labelled with the parameter's name.
void expectProperty(const _property& p, float val, float cur, float min, float limit,
                    const char* what) {
  EXPECT_FLOAT_EQ(p.val, val) << what;
  EXPECT_FLOAT_EQ(p.val2, cur) << what;
  EXPECT_FLOAT_EQ(p.min, min) << what;
  EXPECT_FLOAT_EQ(p.max, limit) << what;
}

}  // namespace

TEST(BrushSettings, InitGivesTheNewBrushDefaults) {
  // The reset takes the upper limit of the size from this global option, so it must be set before
  // init() runs. 1500 differs from the usual 1000, which shows that the limit is read and not
  // fixed.
  opt.maxBrushSize.val = 1500;
  _brush b;
  // Disturb what the reset puts back.
  b.size = {3, 3, 1, 9};
  b.opacity = {0.1f, 0.1f, 0, 1};
  b.brushColor = {1, 2, 3, 0.5f};
  b.hotkey.key[0] = 7;
  b.name = L"Old";
  b.tipKind = 2;
  b.pickUp = 0;
  b.follow[8] = 1;
  // What the reset keeps.
  b.ctrl[4].usePressure = 1;
  b.presetName = L"Kept";
  b.curPreset = 3;
  b.init();

  expectProperty(b.size, 25, 25, 0, 1500, "size");
  // The working value is not always a copy of the value: opacity rests at 0.5 with 255 beside it.
  expectProperty(b.opacity, 0.5f, 255, 0, 1, "opacity");
  expectProperty(b.blending, 1, 0.5f, 0, 1, "transparency");
  expectProperty(b.feature, 0.5f, 0, 0, 1, "bristle density");
  expectProperty(b.textureScale, 100, 100, 0, 4096, "texture size");
  EXPECT_FLOAT_EQ(b.brushColor.r, 255);
  EXPECT_FLOAT_EQ(b.brushColor.g, 90);
  EXPECT_FLOAT_EQ(b.brushColor.b, 5);
  EXPECT_FLOAT_EQ(b.brushColor.a, 1);
  EXPECT_FLOAT_EQ(b.labelColor.r, 180);
  // Only key[0] was disturbed, but the whole array must hold 200 after the reset.
  for (uint8_t k : b.hotkey.key) EXPECT_EQ(k, 200);
  EXPECT_EQ(b.name, L"Brush");
  EXPECT_EQ(b.tipKind, 1);
  EXPECT_EQ(b.pickUp, 1);
  EXPECT_EQ(b.follow[8], 0);
  EXPECT_EQ(b.fileVersion, 230);
  EXPECT_EQ(b.vorsSeed, 99999999);
  EXPECT_EQ(b.texPack.names.size(), 1u);
  EXPECT_EQ(b.formsPack.names.size(), 3u);
  EXPECT_EQ(b.presetName, L"Kept");
  EXPECT_EQ(b.curPreset, 3);
  EXPECT_EQ(b.ctrl[4].usePressure, 1);
  // The thirty controls: numbered, with their defaults.
  for (int i = 0; i < kControls; ++i) {
    const _control& c = b.ctrl[i];
    EXPECT_EQ(c.id, i);
    EXPECT_EQ(c.off, 0);
    EXPECT_EQ(c.randomPerDab, 1);
    EXPECT_EQ(c.fadeBySize, 1);
    EXPECT_EQ(c.startPressure, 1);
    EXPECT_FLOAT_EQ(c.randomMax, 100);
    EXPECT_FLOAT_EQ(c.fadeLength, 100);
    EXPECT_FLOAT_EQ(c.panelD, 5000);
    EXPECT_EQ(c.graph[kPressureGraph].count, 2);
  }
  // The option is shared by the whole test program, and the preset copy test expects a size limit
  // of 1000. The checks above are non-fatal, so this line is reached even when one fails.
  opt.maxBrushSize.val = 1000;
}

TEST(BrushSettings, ParameterRepairTable) {
  struct Case {
    _property in;
    float val, min;
  };
  // The order of the repairs matters. For {7, 0, 6, 5} the value first drops to the limit 5, and
  // only then is the minimum 6 lowered to that new value, 5. A value that is not a number also
  // discards a sound minimum: 0.3 becomes 0.00001.
  const Case cases[] = {
      {{kNaN, 0, 0.3f, 1}, 1, 0.00001f},  // value not a number: the limit
      {{kNaN, 0, 0.3f, 5}, 5, 0.00001f},
      {{7, 0, 2, 5}, 5, 2},               // above the limit
      {{7, 0, 6, 5}, 5, 5},               // then the minimum above the value
      {{0.4f, 0, kNaN, 1}, 0.4f, 0},      // minimum not a number
      {{0.4f, 0, 0.6f, 1}, 0.4f, 0.4f},   // minimum above the value
      {{0.4f, 0.9f, 0.1f, 1}, 0.4f, 0.1f},  // sound values stay
  };
  for (const Case& c : cases) {
    _property p = c.in;
    nanFixParam(p);
    EXPECT_FLOAT_EQ(p.val, c.val);
    EXPECT_FLOAT_EQ(p.min, c.min);
    EXPECT_FLOAT_EQ(p.val2, c.in.val2);  // the working value is never touched
    EXPECT_FLOAT_EQ(p.max, c.in.max);
  }
  // The brush repairs exactly its five table-marked parameters.
  _brush b;
  b.size.val = b.opacity.val = b.colorAmount.val = b.hale.val = b.blending.val = kNaN;
  b.jitter.val = kNaN;
  b.nanFix();
  // Each name must be in the parameter table, because the lookup result is dereferenced directly.
  // The jitter below stays not a number, which shows that the repair is selective.
  for (const char* name : {"size", "opacity", "colorAmount", "hale", "blending"})
    EXPECT_FALSE(std::isnan((b.*findBrushParam(name)->member).val)) << name;
  EXPECT_TRUE(std::isnan(b.jitter.val));
}

TEST(BrushSettings, StabiliserResetKeepsTheWorkingValues) {
  _stabilizer s;
  s.curve.val = 0.4f;
  s.curve.val2 = 0.7f;
  s.strength.val2 = 0.9f;
  s.catchUp = 0;
  s.init();
  EXPECT_FLOAT_EQ(s.curve.val, 2.0f);
  EXPECT_FLOAT_EQ(s.curve.val2, 0.7f);
  EXPECT_FLOAT_EQ(s.strength.val2, 0);  // the strength is reset whole
  EXPECT_EQ(s.catchUp, 1);
}

TEST(BrushSettings, PresetCopyTakesSettingsButNotTheBrushsOwn) {
  _brush from, to;
  from.presetName = L"From";
  from.brushColor = {1, 2, 3, 4};
  from.labelColor = {9, 9, 9, 9};
  from.dirtColor = {5, 5, 5, 5};
  from.partnerCopy = 12;
  from.size = {40, 41, 2, 333};
  from.spacing = {3, 4, 1, 20};
  from.paperContrast = {150, 151, 10, 190};
  from.ctrl[7].useRandom = 1;
  from.ctrl[7].graph[kRandomGraph].reset(1);
  from.hardnessCurve.reset(2);
  from.grad.count = 3;
  from.stab.catchUp = 0;
  from.eraser = 1;
  // Of the follow flags, 0, 8 and 9 travel with a preset. Flag 3 is set as well to prove that it
  // stays behind.
  from.follow[0] = from.follow[8] = from.follow[9] = 1;
  from.follow[3] = 1;
  to.textureOffset[0] = 17;
  to.presetName = L"To";

  _brushtool::copyBrush(&from, &to);
  EXPECT_EQ(to.presetName, L"To");
  EXPECT_FLOAT_EQ(to.brushColor.r, 255);
  EXPECT_FLOAT_EQ(to.labelColor.r, 180);
  EXPECT_FLOAT_EQ(to.dirtColor.r, 0);
  EXPECT_EQ(to.partnerCopy, 0);
  // Three depths of copy are told apart here. Size takes 40 and the minimum 2 but keeps its own
  // working value 25 and limit 1000; spacing also takes the limit 20; paper contrast takes all
  // four numbers, including the working 151.
  expectProperty(to.size, 40, 25, 2, 1000, "size: range only");
  expectProperty(to.spacing, 3, 1, 1, 20, "spacing: with its limit");
  expectProperty(to.paperContrast, 150, 151, 10, 190, "paper contrast: whole");
  EXPECT_EQ(to.ctrl[7].useRandom, 1);
  EXPECT_FLOAT_EQ(to.ctrl[7].graph[kRandomGraph].returnXY(0.3).y, 0.5f);
  EXPECT_FLOAT_EQ(to.hardnessCurve.returnXY(0.3).y, 1.0f);
  EXPECT_EQ(to.grad.count, 3);
  EXPECT_EQ(to.stab.catchUp, 0);
  EXPECT_EQ(to.eraser, 1);
  EXPECT_EQ(to.follow[0] + to.follow[8] + to.follow[9], 3);
  EXPECT_EQ(to.follow[3], 0);
  EXPECT_EQ(to.textureOffset[0], 0);
}

TEST(BrushSettings, ActiveSourcesAndIcons) {
  _brush b;
  _control& c = b.ctrl[3];
  for (const _controlsource& s : kControlSources) c.*s.flag = 1;
  EXPECT_EQ(b.numOfEnabledCtrl(3), 9);  // perspective is not counted
  c.off = 1;
  EXPECT_EQ(b.numOfEnabledCtrl(3), 0);
  _control only;
  only.usePerspective = 1;
  b.ctrl[4] = only;
  EXPECT_EQ(b.numOfEnabledCtrl(4), 0);
  // Index 30 is one past the last control and must count as no sources.
  EXPECT_EQ(b.numOfEnabledCtrl(30), 0);

  struct Case {
    uint8_t _control::*a;
    uint8_t _control::*b;
    int32_t icon;
  };
  // Without a source the icon is 1 and a single source has its own, but two together give the
  // shared icon 27 instead of either one's.
  const Case cases[] = {{nullptr, nullptr, 1},
                        {&_control::usePressure, nullptr, 17},
                        {&_control::useRandom, nullptr, 22},
                        {&_control::useSpeed, nullptr, 21},  // ctrl_stroke_speed
                        {&_control::useTilt, nullptr, 18},   // ctrl_tilt
                        {&_control::useRandom, &_control::useFade, 27}};
  for (const Case& k : cases) {
    _control x;
    if (k.a) x.*k.a = 1;
    if (k.b) x.*k.b = 1;
    x.updateIcon();
    EXPECT_EQ(x.sourceIcon, k.icon);
  }
}

TEST(BrushSettings, ColourAndOpacitySetters) {
  _brush b;
  b.brushColor.a = 0.6f;
  b.setColor({10, 20, 30, 0.1f});
  EXPECT_FLOAT_EQ(b.brushColor.r, 10);
  EXPECT_FLOAT_EQ(b.brushColor.a, 0.6f);  // alpha is never changed
  EXPECT_FLOAT_EQ(b.colorCopy.b, 30);
  EXPECT_FLOAT_EQ(b.reservoirColor.a, 0.6f);

  // Two bristles go with a count of 1 because setColor also writes the element at index vorsCount.
  // The array must therefore hold one more element than the count says.
  _vors bristles[2];
  b.vors = bristles;
  b.vorsCount = 1;
  b.gradientMode = 0;
  b.setColor({1, 2, 3, 1});
  EXPECT_FLOAT_EQ(bristles[1].color.g, 2);
  EXPECT_FLOAT_EQ(bristles[1].second.g, 2);
  // The local array is destroyed before b, so b must let go of it first.
  b.vors = nullptr;

  struct Case {
    float val, min, limit, f, outVal, outMin;
  };
  // The minimum scales by the change really applied, not by the factor asked for. 0.8 x 1.5 = 1.2
  // is cut to 1, a real factor of 1.25, so the minimum goes from 0.2 to 0.25 and not to 0.3.
  const Case cases[] = {{0.8f, 0.2f, 1, 1.5f, 1, 0.25f}, {0.8f, 0.2f, 1, 0.5f, 0.4f, 0.1f}};
  for (const Case& k : cases) {
    b.opacity = {k.val, 0, k.min, k.limit};
    b.opacityChange(k.f);
    EXPECT_FLOAT_EQ(b.opacity.val, k.outVal);
    EXPECT_FLOAT_EQ(b.opacity.val2, k.outVal);
    EXPECT_FLOAT_EQ(b.opacity.min, k.outMin);
  }
}

TEST(BrushSettings, PresetsApplyToThePartnerFirst) {
  brushf.assign(2, _brush());
  numberOfBrushes = 2;
  _brush& main = brushf[0];
  // The partner is an index into brushf. Its presets are held by the main brush in partnerPresets,
  // under the same preset number as the main brush's own.
  main.partner = 1;
  main.presets.resize(3);
  main.partnerPresets.resize(3);
  main.presets[2].size.val = 77;
  main.partnerPresets[2].size.val = 66;
  brush = &brushf[0];
  main.changePreset(2);
  EXPECT_EQ(main.curPreset, 2);
  EXPECT_FLOAT_EQ(main.size.val, 77);
  EXPECT_FLOAT_EQ(brushf[1].size.val, 66);
  // The global brush pointer and cm must be back on the main brush once both presets are applied.
  EXPECT_EQ(brush, &brushf[0]);
  EXPECT_EQ(cm, 0);
  main.changePreset(9);  // no such preset
  EXPECT_EQ(main.curPreset, 2);
  // The brushes are released while the vector still holds them; afterwards the count and the
  // pointer are cleared so that neither refers to removed elements.
  for (_brush& e : brushf) e.destructor();
  brushf.clear();
  numberOfBrushes = 0;
  brush = nullptr;
}
