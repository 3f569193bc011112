// The key table: the X key code that sets each key index and the name the
// chord texts show for it.
#include "foundation/key_state.h"

#include <array>

namespace {

// One key index: the X key code that sets it (0 none) and its display name
// (null none).
struct _keydef {
  unsigned code = 0;
  const wchar_t* name = nullptr;
};

// Runs at compile time, so the table is ready before any file's objects are constructed. An index
// not assigned here keeps code 0 and a null name: no press sets it, and intToWchart reports it as
// "11".
constexpr std::array<_keydef, kKeyCount> makeKeyTable() {
  std::array<_keydef, kKeyCount> t{};
  t[0] = {136, nullptr};
  t[kKeyBsp] = {22, L"Bsp"};
  t[kKeyTab] = {23, L"Tab"};
  t[kKeyReturn] = {36, nullptr};
  t[kKeyShift] = {50, L"Shift"};
  t[kKeyCtrl] = {105, L"Ctrl"};
  t[kKeyAlt] = {64, L"Alt"};
  t[kKeyPause] = {127, nullptr};
  t[kKeyCapsLock] = {66, L"CapsLck"};
  t[kKeyEsc] = {9, L"Esc"};
  t[kKeySpace] = {65, L"Space"};
  t[kKeyPageUp] = {112, L"PageUp"};
  t[kKeyPageDown] = {117, L"PageDown"};
  t[kKeyEnd] = {115, L"End"};
  t[kKeyHome] = {110, L"Home"};
  t[kKeyLeft] = {113, L"LeftArrow"};
  t[kKeyUp] = {111, L"UpArrow"};
  t[kKeyRight] = {114, L"RightArrow"};
  t[kKeyDown] = {116, L"DownArrow"};
  t[kKeyInsert] = {118, L"Insert"};
  t[kKeyDel] = {119, L"Del"};
  constexpr unsigned digitCodes[10] = {19, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  constexpr const wchar_t* digitNames[10] = {L"0", L"1", L"2", L"3", L"4",
                                             L"5", L"6", L"7", L"8", L"9"};
  // The codes follow the keys' places on the board, where 0 comes after 9: digit 1 has code 10 and
  // digit 0 code 19.
  for (int d = 0; d < 10; ++d) t[kKeyDigit0 + d] = {digitCodes[d], digitNames[d]};
  constexpr unsigned letterCodes[26] = {38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                                        57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};
  constexpr const wchar_t* letterNames[26] = {
      L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j", L"k", L"l", L"m",
      L"n", L"o", L"p", L"q", L"r", L"s", L"t", L"u", L"v", L"w", L"x", L"y", L"z"};
  for (int l = 0; l < 26; ++l) t[kKeyA + l] = {letterCodes[l], letterNames[l]};
  constexpr const wchar_t* padNames[10] = {L"npd0", L"npd1", L"npd2", L"npd3", L"npd4",
                                           L"npd5", L"npd6", L"npd7", L"npd8", L"npd9"};
  // Code 0 keeps these out of the reverse table, yet their names can still appear in a chord text.
  for (int d = 0; d < 10; ++d) t[kKeyPadDigit0 + d] = {0, padNames[d]};
  t[kKeyPadMultiply] = {63, L"*"};
  t[kKeyPadPlus] = {86, L"+"};
  t[kKeyPadDecimal] = {91, L"/"};
  t[kKeyPadMinus] = {0, L"-"};
  t[kKeyPadDot] = {0, L"."};
  t[kKeyPadDivide] = {106, L"/"};
  constexpr const wchar_t* fNames[10] = {L"F1", L"F2", L"F3", L"F4", L"F5",
                                         L"F6", L"F7", L"F8", L"F9", L"F10"};
  for (int f = 0; f < 10; ++f) t[kKeyF1 + f] = {67u + unsigned(f), fNames[f]};
  t[kKeyF11] = {95, L"F11"};
  t[kKeyF12] = {96, L"F12"};
  // This code is too large for the 256-entry reverse table, so makeCodeTable passes over it and
  // keyIndexOfCode tests for it separately.
  t[kKeyRightClick] = {kRightButtonCode, L"RightClick"};
  t[kKeyPeriod] = {60, L"."};
  t[kKeySemicolon] = {47, L";"};
  t[kKeyEqual] = {21, L"="};
  t[kKeyComma] = {59, L","};
  t[kKeyMinus] = {20, L"-"};
  t[kKeySlash] = {61, L"/"};
  t[kKeyApostrophe] = {48, L"~"};
  t[kKeyBracketLeft] = {34, L"["};
  t[kKeyBar] = {0, L"|"};
  t[kKeyBracketRight] = {35, L"]"};
  t[kKeyClear] = {0, L"Clear"};
  t[kKeyCmd] = {37, L"Cmd"};
  return t;
}

constexpr std::array<_keydef, kKeyCount> kKeyTable = makeKeyTable();

// X key codes are below 256; the reverse table answers a press in one step.
constexpr std::array<int16_t, 256> makeCodeTable() {
  std::array<int16_t, 256> t{};
  for (int16_t& v : t) v = -1;
  // Code 0 is skipped because it means no key. The other codes have to stay unique: of two indices
  // sharing one, the higher would take the entry.
  for (int k = 0; k < kKeyCount; ++k)
    if (kKeyTable[k].code != 0 && kKeyTable[k].code < 256) t[kKeyTable[k].code] = int16_t(k);
  return t;
}

constexpr std::array<int16_t, 256> kCodeTable = makeCodeTable();

}  // namespace

int _keystate::keyIndexOfCode(unsigned code) {
  if (code < 256) return kCodeTable[code];
  return code == kRightButtonCode ? kKeyRightClick : -1;
}

// Clears only the held keys; lastKeyKind stays as the last press left it.
void _keystate::releaseAllKeys() {
  for (uint8_t& k : keys) k = 0;
}

// Unused slots are recognised only by the value 200, so a stray 170 would count as a key in
// usedSlots until it is changed here.
void _keystate::fixDefKey150(_definekeybase* chord) {
  for (uint8_t& k : chord->key)
    if (k >= kKeyCount) k = kNoKey;
}

// Hands out a static string the caller must not free, and never a null pointer.
void _keystate::intToWchart(int k, const wchar_t** out) {
  const wchar_t* name = (k >= 0 && k < kKeyCount) ? kKeyTable[k].name : nullptr;
  *out = name ? name : L"11";
}

// Keys 9, 8, 40 and 200 give " Ctrl+Shift+a"; an empty chord gives the single blank. The plus
// depends on the slot number, not on the text so far, which relies on the used slots coming first.
std::wstring _keystate::getHotkeyWstring(_definekeybase c) {
  std::wstring text = L" ";
  for (int s = 0; s < 4; ++s) {
    if (c.key[s] == kNoKey) continue;
    const wchar_t* name = nullptr;
    intToWchart(c.key[s], &name);
    if (std::wstring(name) == L"11") continue;
    if (s != 0) text += L"+";
    text += name;
  }
  return text;
}
