// The display texts of actions that the Script panel shows on both sides of
// the position.
#include <iterator>

#include "foundation/localisation.h"
#include "script/script.h"

namespace {

// Gives an empty string without loaded texts or for a number out of range, so the negative codes
// in the tables below cannot reach locText.
std::wstring text(int n) { return loc && n >= 0 && n < kLocTexts ? std::wstring(locText(n)) : std::wstring(); }

// A brush-parameter action's name: a text number (-1 none, -2 "H", -3 "S",
// -4 "B") and whether " min" follows, by parameter number.
struct _paramname {
  int text;
  bool min;
};
// Indexed by the action's subtype, so the order is fixed and a new entry belongs at the end.
// Subtype 1 is {7, true}: text 7 followed by " min".
constexpr _paramname kParamNames[80] = {
    {7, false},   {7, true},    {10, false},  {10, true},   {14, false},  {14, false},  {14, true},
    {15, false},  {15, true},   {16, false},  {16, true},   {17, false},  {17, true},   {17, false},
    {17, true},   {39, false},  {39, true},   {9, false},   {9, true},    {12, false},  {12, true},
    {13, false},  {13, true},   {11, false},  {11, true},   {40, false},  {40, true},   {-2, false},
    {-2, true},   {-3, false},  {-3, true},   {-4, false},  {-4, true},   {46, false},  {46, true},
    {49, false},  {49, true},   {19, false},  {19, true},   {20, false},  {20, true},   {436, false},
    {436, true},  {41, false},  {41, true},   {8, false},   {8, true},    {45, false},  {45, true},
    {47, false},  {41, false},  {42, false},  {43, false},  {351, false}, {352, false}, {161, false},
    {30, false},  {31, false},  {32, false},  {23, false},  {238, false}, {422, false}, {161, false},
    {27, false},  {28, false},  {29, false},  {22, false},  {-1, false},  {48, false},  {35, false},
    {422, false}, {236, false}, {35, false},  {235, false}, {-1, false},  {348, false}, {41, false},
    {35, false},  {422, false}, {454, false}};

std::wstring paramName(int subtype) {
  if (subtype < 0 || subtype >= int(std::size(kParamNames))) return {};
  const _paramname& p = kParamNames[subtype];
  std::wstring name;
  switch (p.text) {
    // Returns before the suffix is added, so an unnamed parameter never shows a lone " min".
    case -1: return {};
    case -2: name = L"H"; break;
    case -3: name = L"S"; break;
    case -4: name = L"B"; break;
    default: name = text(p.text);
  }
  if (p.min) name += L" min";
  return name;
}

// Layer operations by `_layeroperation`; -1 a blank, -2 "Folder".
constexpr int kLayerTexts[33] = {-3,  152, 114, 114, 322, 153, -2,  426, 113, 235, 350,
                                 349, 365, 318, 152, 114, 318, 468, 357, 484, 530, 536,
                                 537, 539, 538, 25,  624, 624, 530, 153, 235, 424, 754};
// Selections and fills by sub-operation.
constexpr int kSelectTexts[14] = {435, 307, 162, 325, 280, 279, 308, 296, 134, 135, 148, 465, 581, 435};
// In the order of the cases in play_fillOperation, 0 to 5.
constexpr int kFillTexts[6] = {295, 281, 41, 145, 144, 456};

// N is taken from the table itself, so the range check follows when an entry is added. A subtype
// outside it gives a single space, not an empty string.
template <size_t N>
std::wstring fromTable(const int (&table)[N], int subtype) {
  if (subtype < 0 || size_t(subtype) >= N) return L" ";
  return text(table[subtype]);
}

}  // namespace

std::wstring _script::getActionText(int index) const {
  // Checked against both count and the list, because the index is used on actions directly
  // afterwards.
  if (index < 0 || index >= count || index >= int(actions.size())) return L" ";
  const _action& a = actions[size_t(index)];
  switch (a.type) {
    case kActionStroke: return text(442);
    case kActionBrushChange: return text(443);
    // The two parts are joined without a separator. For an unnamed parameter paramName is empty
    // and the general text stands alone.
    case kActionBrushParam: return text(446) + paramName(a.subtype);
    case kActionBrushReset: return text(447);
    case kActionMainColour: return text(83);
    case kActionAreaColour: return text(293);
    case kActionGuides: return text(304);
    case kActionMirror: return text(347);
    case kActionLayer: {
      if (a.subtype < 0 || a.subtype >= int(std::size(kLayerTexts))) return L" ";
      const int n = kLayerTexts[a.subtype];
      // The codes -2 and -3 must be caught before the last return, as text would turn them into an
      // empty string. A -1 is left to do exactly that.
      if (n == -2) return L"Folder";
      if (n == -3) {
        // A new layer, folder or mask by its first value.
        const int what = a.ivals.empty() ? -1 : a.ivals[0];
        // Texts 149 to 151 stand in a row, so a first value of 2 gives 149 + 2 = 151. A record
        // without values becomes -1 and shows a space.
        return what >= 0 && what <= 2 ? text(149 + what) : std::wstring(L" ");
      }
      return text(n);
    }
    case kActionSelect: return fromTable(kSelectTexts, a.subtype);
    case kActionFill: return fromTable(kFillTexts, a.subtype);
    case kActionViewFlip: return text(167);
    case kActionClone: return text(454);
    case kActionColourCorrection: return text(493);
    case kActionHierarchy: return text(696);
    case kActionDocSettings: return text(633);
    case kActionQuickMask: return L"Qmask";
    // Action types without a text show a space, the same as an index out of range.
    default: return L" ";
  }
}
