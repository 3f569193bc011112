// A brush preset: every setting of a brush as one flat record. `_brush`
// begins with one; its preset lists hold more.
//
// Each range parameter is a `_property`, used here as:
//   val  - the value the user sets with the parameter's main slider
//   val2 - the working value of the dab being computed (cur)
//   min  - the lower end of the range (the slider's second handle)
//   max  - the highest value val may take (the slider's end, the limit)
// For every dab the stroke engine sets val2 = t * val + (1 - t) * min, t
// being the output of the parameter's dynamics control.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "brush/curves.h"
#include "brush/gradients.h"
#include "foundation/types.h"
#include "stroke/stabilizer.h"

// ---- Dynamics controls ---------------------------------------------------------

// Indices of a control's seven response curves.
enum : int {
  kPressureGraph = 0,
  kRandomGraph = 1,  // the distribution of the random source, not a response
  kSpeedGraph = 2,
  kTiltGraph = 3,
  kFadeGraph = 4,
  kAfterCorrectionGraph = 5,
  kPerspectiveGraph = 6,
  kControlGraphs = 7
};

// The number of controls of every brush; control i drives one parameter.
constexpr int kControls = 30;

// How pen input moves one parameter inside its range from dab to dab.
class _control {
 public:
  int32_t id = 0;  // its index in the brush, set by the owning brush
  uint8_t off = 0; // output 1: the parameter stays at its value
  // Sources, in file order.
  uint8_t usePressure = 0;
  uint8_t useTiltDirection = 0;
  uint8_t useSpeed = 0;
  uint8_t useRotation = 0;
  uint8_t useTilt = 0;
  uint8_t useRandom = 0;
  uint8_t useFade = 0;
  uint8_t useAfterCorrection = 0;
  uint8_t useStrokeDirection = 0;
  // Modifiers of the fade and random sources.
  uint8_t fadeRepeat = 0;
  uint8_t fadeByRandom = 0;
  uint8_t fadeByPressure = 0;
  uint8_t fadeByTilt = 0;
  uint8_t fadeMax = 0;
  uint8_t fadeBySize = 1;
  uint8_t randomPerDab = 1;
  uint8_t randomPerStroke = 0;
  uint8_t startPressure = 1;   // after-correction also weighs the stroke's start pressure
  uint8_t usePerspective = 0;  // distance to the perspective guides or ruler
  _graphminibase graph[kControlGraphs];
  uint8_t graphEdited[kControlGraphs] = {};  // only edited curves are stored
  float strokeRandom = 1.0f;  // drawn at stroke start
  float randomMax = 100;      // percent
  float panelA = 0;           // kept for the dynamics panel, not stored
  float randomMin = 0;        // percent
  float panelB = 100;         // kept for the dynamics panel, not stored
  float fadeLength = 100;     // canvas pixels before the multipliers
  float panelC = 0;           // kept for the dynamics panel, not stored
  float storedValue = 0;      // stored with the control, read by nothing
  float panelD = 5000;        // kept for the dynamics panel, not stored
  int32_t sourceIcon = 1;     // 1 no source, 27 several, else the source's icon

  // Sets sourceIcon from the sources that are on.
  void updateIcon();
};

// The ten source flags in file order (perspective last); the curve, if any,
// each feeds; and the slider icon of each.
struct _controlsource {
  uint8_t _control::*flag;
  int32_t icon;
};
inline constexpr _controlsource kControlSources[10] = {
    {&_control::usePressure, 17},        {&_control::useTiltDirection, 20},
    {&_control::useSpeed, 21},           {&_control::useRotation, 19},
    {&_control::useTilt, 18},            {&_control::useRandom, 22},
    {&_control::useFade, 23},            {&_control::useAfterCorrection, 24},
    {&_control::useStrokeDirection, 28}, {&_control::usePerspective, 42}};

// ---- Packs and the form-centre offset -------------------------------------------

// The brush's own list of textures, cycled per stroke.
struct _texselfpack {
  std::vector<std::wstring> names;  // relative paths under "Brush/Textures/"
  uint8_t on = 0;
  int32_t sequential = 1;  // nonzero: in order, zero: at random
  int32_t current = 0;

  // The texture-list index of entry i. An unknown name heals itself to the
  // first texture's and gives 0.
  int getTexId(int i);
  // Moves to the next entry (in order, or at random) and makes it the
  // painting brush's texture.
  void stepToNext();
  // Confirms the textures panel: one texture, chosen (the list off; an index
  // outside the texture list gives 0), or the list.
  void doOK(bool single, int chosen);
};

// The brush's own list of tip forms (the form pack).
struct _brformsselfpack {
  uint8_t sequential = 0;  // one form per dab in order instead of by control 12
  int32_t current = 0;
  std::vector<std::wstring> names;  // relative paths under "Brush/Brforms/"

  // The form-list index of entry i. An unknown name heals itself to the
  // first form's and gives 0.
  int getId(int i);
};

// The shift of a form dab away from the stroke point, and the form flips.
struct _formsdvig {
  float distance = 0;
  float offsetAngle = 0;  // radians
  float spare1 = 100, spare2 = 100;  // kept with the record, not stored
  float value5 = 0;
  uint8_t flipX = 0, flipY = 0;
  uint8_t reverse = 0;          // not stored
  uint8_t affectGradients = 0;
  uint8_t randomFlipX = 0, randomFlipY = 0;

  // Shifts a dab position of the painting brush by its form-centre offset.
  void calculate(float& x, float& y) const;
  // Draws the painting brush's random flips for a stroke.
  void calcRandReverse() const;
};

// Indices of the partner-follow flags of a double brush (flag k at k - 1).
enum : int {
  kFollowAngle = 3,
  kFollowSqueeze = 4,
  kFollowPack = 5,
  kFollowOpacity = 6,
  kFollowTransparency = 7,
  kFollowSize = 8,
  kFollowFlags = 10
};

// ---- The preset record ------------------------------------------------------------

class _brushsettings {
 public:
  std::wstring presetName = L"Preset";
  _property formColor;             // control 25: share of a colour form's own colour
  int32_t formColorBlend = 0;      // blend mode of the form colour over the dab colour
  int32_t formColorMode = 0;       // 0 own colour, 1 second colour, 2 gradient by darkness
  _texselfpack texPack;
  _brformsselfpack formsPack;
  _property textureBrightness;     // percent, 100 unchanged
  _property paperBrightness;
  uint8_t textureMirror = 0;       // texture options 1..5
  uint8_t textureAffectsOpacity = 1;
  uint8_t textureAffectsTransparency = 0;
  uint8_t textureAffectsColor = 0;
  uint8_t usePaperTexture = 0;
  // The falloff follows the hardness curve; also raises the smallest CPU dab
  // size to 2.
  uint8_t hardnessCurveOn = 0;
  uint8_t hardnessNoise = 0;
  _property hardness;
  _property bristleSize;           // control 24
  // The brush takes the fifteen settings of the global stabiliser in place
  // of its own (copied in by _stabglob::confirmGlobStabilizerToAllBrushes).
  uint8_t followsGlobalStabilizer = 0;
  uint8_t gpuFl = 1;
  uint8_t cloneMode = 0;
  int32_t bristleSeed = 0;
  _property blur;                  // control 23
  _formsdvig formsdvig;
  uint8_t follow[kFollowFlags] = {};  // double brush: partner follows the main brush
  float ropeLength = 100;          // drawn rope of the stabiliser; not stored
  float ropeHalf = 50;
  uint8_t strokeFlags[2] = {0, 1};
  float working[4] = {};           // zeroed by the reset; not stored
  uint8_t sizeLinked = 1;
  _property textureContrast;
  _property paperContrast;
  int32_t textureBlend = 3;
  int32_t paperBlend = 3;
  _property spacing;               // control 5
  uint8_t spacingAbsolute = 0;
  _property size;                  // control 0; pixels; limit from the preferences
  float referenceSize = -1;        // -1 not set
  _property jitter;                // control 6
  uint8_t jitterBySize = 1;
  uint8_t jitterRandomDirection = 1;
  float jitterOffset[2] = {};      // per dab; not stored
  _property jitterCount;           // control 7
  _property angleOffset;           // control 10; degrees
  _property feature;               // control 11: share of the bristles that paint
  uint8_t dirty = 0;               // keeps the colour mixed at stroke start
  _rgbaf dirtColor;
  int32_t formIndex = 0;           // into the tip-form list; stored as the form's id
  _property angle;                 // control 9; degrees
  float lastAngle = -1;            // -1 not yet taken
  _rgbaf colorCopy{255, 90, 5, 1};
  _rgbaf brushColor{255, 90, 5, 1};  // 0..255 and alpha
  _control ctrl[kControls];
  uint8_t doubleOn = 0;            // the brush has a double-brush partner
  uint8_t pickUp = 0;              // colour pick-up sees the picture, not the layer alone
  _graphminibase hardnessCurve;    // falloff from centre (x 0) to rim (x 1)
  _property opacity;               // control 1
  _property colorAmount;           // control 2
  int32_t tipKind = 0;             // 1 round, 2 tip form
  int32_t blendMode = 0;           // 0..26
  _stabilizer stab;
  _property blending;              // control 4: the alpha ceiling of one stroke
  uint8_t isBristle = 0;
  uint8_t eraser = 0;
  _property hale;                  // control 3
  _rgbaf reservoirColor{1, 1, 1, 1};
  uint8_t reservoirValid = 0;
  int32_t formPackRes = -1;        // -1 a single tip form
  _property formPack;              // control 12
  _property gradientPos;           // control 13
  int32_t gradientSetting = 0;
  int32_t gradientMode = -1;       // -1 brush colour, 0 radial, 1 linear
  uint8_t useGradient = 0;
  _gradientmini grad;
  _property hueShift;              // control 14
  _property saturationShift;       // control 15
  _property brightnessShift;       // control 16
  _property textureScale;          // pixels
  int32_t textureIndex = 0;        // into the texture list; stored as the texture's id
  uint8_t textureOn = 0;
  _property texture;               // control 17
  _property paperTexture;          // control 22
  _property squeeze;               // control 18
  _property squeeze2;              // control 19
  int32_t partnerCopy = 0;         // the partner's index; stored as its unique id
  uint8_t invertMask = 0;
  _rgbaf labelColor{180, 180, 180, 255};  // 180, 180, 180, 255 = no mark
  int32_t iconIndex = 0;           // into the brush icon list; stored as the icon's id
  uint8_t ownBlend = 0;
  _property bristleColor;          // control 20
  _property doubleEffect;          // control 21
  _property dirtStrength;
  // How strongly a picking-up blur brush's first dabs move the paint they
  // carry towards the brush colour; each stroke lowers it by its value.
  // Not stored.
  _property colorRefill;
  uint8_t preserveDirt = 1;        // texture options 2, 1..5
  uint8_t textureRandomSize = 0;
  uint8_t textureOffsetMode = 0;   // 1 per stroke, 2 per dab
  uint8_t textureScalerOpt = 0;
  uint8_t paperScalerOpt = 0;
  int32_t textureOffset[2] = {};
  uint8_t angleFollows = 0;        // control 9 adds the direction of travel
  uint8_t angleOffsetFollows = 0;  // control 10 adds the direction of travel

  // Constructor defaults; the texture and form packs name the first texture
  // and form of the lists.
  _brushsettings();
  // Copied, moved and destroyed out of line (brush_settings.cpp): the sources
  // that copy brushes would otherwise each compile the copies of every member.
  _brushsettings(const _brushsettings&);
  _brushsettings(_brushsettings&&) noexcept;
  _brushsettings& operator=(const _brushsettings&);
  _brushsettings& operator=(_brushsettings&&) noexcept;
  ~_brushsettings();
  // The values of a new brush for every member except the controls, the
  // hardness curve, the gradient and the preset name.
  void resetToNewBrush();
};

// The maximum brush size preference (1000 unless changed).
float maxBrushSizePref();

// Repairs one parameter read from a file: a val that is not a number
// becomes the limit (min 0.00001); otherwise a min that is not a number
// becomes 0 and a val above the limit the limit; min never above val.
void nanFixParam(_property& p);
