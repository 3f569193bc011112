// The key indices of the keyboard's held-key state (0..149), by key. Chords
// store these indices, not the windowing system's key codes; the keyboard
// (app/keyboard.cpp) maps the key codes onto them and names them for the
// chord texts. The indices not named here have no key, but for index 0,
// which a key of no use sets. This header includes nothing, so every
// subsystem can name a key.
#pragma once

// Plain integers rather than an enum: key indices are counted, offset and
// listed together with other ints.
constexpr int kKeyBsp = 4;
constexpr int kKeyTab = 5;
constexpr int kKeyReturn = 7;
constexpr int kKeyShift = 8;          // the left Shift key
constexpr int kKeyCtrl = 9;           // the right Control key
constexpr int kKeyAlt = 10;           // the left Alt key
constexpr int kKeyPause = 11;
constexpr int kKeyCapsLock = 12;
constexpr int kKeyEsc = 13;
constexpr int kKeySpace = 14;
constexpr int kKeyPageUp = 15;
constexpr int kKeyPageDown = 16;
constexpr int kKeyEnd = 17;
constexpr int kKeyHome = 18;
constexpr int kKeyLeft = 19;
constexpr int kKeyUp = 20;
constexpr int kKeyRight = 21;
constexpr int kKeyDown = 22;
constexpr int kKeyInsert = 27;
constexpr int kKeyDel = 28;

// The digits of the top row.
constexpr int kKeyDigit0 = 30, kKeyDigit1 = 31, kKeyDigit2 = 32, kKeyDigit3 = 33,
              kKeyDigit4 = 34, kKeyDigit5 = 35, kKeyDigit6 = 36, kKeyDigit7 = 37,
              kKeyDigit8 = 38, kKeyDigit9 = 39;

constexpr int kKeyA = 40, kKeyB = 41, kKeyC = 42, kKeyD = 43, kKeyE = 44, kKeyF = 45,
              kKeyG = 46, kKeyH = 47, kKeyI = 48, kKeyJ = 49, kKeyK = 50, kKeyL = 51,
              kKeyM = 52, kKeyN = 53, kKeyO = 54, kKeyP = 55, kKeyQ = 56, kKeyR = 57,
              kKeyS = 58, kKeyT = 59, kKeyU = 60, kKeyV = 61, kKeyW = 62, kKeyX = 63,
              kKeyY = 64, kKeyZ = 65;

// The keypad; its digits and its minus and dot have no key code, so they
// are never held.
constexpr int kKeyPadDigit0 = 66;
constexpr int kKeyPadMultiply = 76;
constexpr int kKeyPadPlus = 77;
constexpr int kKeyPadDecimal = 78;
constexpr int kKeyPadMinus = 79;
constexpr int kKeyPadDot = 80;
constexpr int kKeyPadDivide = 81;

constexpr int kKeyF1 = 82, kKeyF2 = 83, kKeyF3 = 84, kKeyF4 = 85, kKeyF5 = 86, kKeyF6 = 87,
              kKeyF7 = 88, kKeyF8 = 89, kKeyF9 = 90, kKeyF10 = 91, kKeyF11 = 92, kKeyF12 = 93;

constexpr int kKeyRightClick = 105;   // the right mouse button counts as a key
constexpr int kKeyPeriod = 112;
constexpr int kKeySemicolon = 113;
constexpr int kKeyEqual = 114;
constexpr int kKeyComma = 115;
constexpr int kKeyMinus = 116;
constexpr int kKeySlash = 117;
constexpr int kKeyApostrophe = 118;
constexpr int kKeyBracketLeft = 119;
constexpr int kKeyBar = 120;          // no key code
constexpr int kKeyBracketRight = 121;
constexpr int kKeyClear = 122;        // no key code
constexpr int kKeyCmd = 123;          // the left Control key, the default command modifier

// The key index of a letter 'a'..'z'.
constexpr int keyOfLetter(char c) { return kKeyA + (c - 'a'); }
