/*
 * Holds one row per window id with the window's fixed sizes, texture, flags and caption, and the
 * three functions that create it, draw it and handle its messages. The rows are built at compile
 * time without those functions and copied into a table that can be changed; setWndKindMembers then
 * fills them in by kind name, so a row read before that call lacks them. wndRow reads the table by
 * index, and replaceWndRow exchanges a whole row. Both rely on each row standing at the index
 * equal to its id, which is checked when the program is built.
 */
#include "ui/window_table.h"

#include <array>
#include <cstring>

#include "ui/ui_globals.h"

namespace {

// Short names keep each row of the table on one line. These are bits, joined with | in the flags
// column; those on the next line go in the texture column, one to a row.
constexpr uint8_t P = kWndP, S = kWndS, M = kWndM, R = kWndR, Z = kWndZ;
constexpr uint8_t OWN = kTexOwn, A = kTexA, B = kTexB, MAXW = kTexMaxW;

using _rows = std::array<_wndrow, kWindowCount>;

// id, kind, texture, texW, texH, w, h, minW, minH, caption height, flags,
// shadow, bottom shade, no collapsed bar, caption text, caption literal.
constexpr _rows tableRows() {
  // The values are positional, so a number left out shifts all that follow. Rows with their own
  // texture give its width and height, the two MAXW rows only a height, and the A and B rows
  // neither. A caption is either a text number, as 117 in row 1, or -1 with a literal, as in row
  // 2. Row 43 has a null kind and stands for no window; it only keeps the later rows at their ids.
  // Windows may share a kind: 23, 27 and 28 are all "Custom1" and get the same functions.
  return {{
    {0, "Brush", OWN, 1024, 4096, 180, 700, 170, 100, 23, R | Z, 0, 0, 0, 0, nullptr},
    {1, "Graph", OWN, 1024, 1024, 200, 200, 155, 220, 23, R | Z, 0, 0, 0, 117, nullptr},
    {2, "Menu_Controls", A, 0, 0, 180, 360, 100, 100, 23, P | R | Z, 0, 0, 0, -1, L"Pannel"},
    {3, "Menu_Graph", B, 0, 0, 180, 340, 100, 100, 12, P | M | R | Z, 0, 0, 0, -1, L"Graph"},
    {4, "ColorPicker", OWN, 1024, 1024, 250, 200, 180, 180, 23, R | Z, 0, 0, 0, 83, nullptr},
    {5, "FileNew", A, 0, 0, 400, 250, 100, 100, 0, P | S | M | Z, 10, 0, 0, -1, L"Pannel"},
    {6, "TopMenu", MAXW, 0, 128, 0, 20, 100, 100, 0, P | S, 0, 0.2f, 0, -1, L"Pannel"},
    {7, "Menu_File", A, 0, 0, 130, 200, 100, 100, 0, P | S, 0, 0.3f, 0, -1, L"Pannel"},
    {8, "Navigator", OWN, 1024, 1024, 300, 300, 170, 160, 23, R | Z, 0, 0, 0, 193, nullptr},
    {9, "Layers", OWN, 1024, 3072, 200, 300, 195, 180, 23, R | Z, 0, 0, 0, 114, nullptr},
    {10, "BlendModes", B, 0, 0, 140, 506, 100, 100, 23, P, 0, 0, 0, -1, L"Pannel"},
    {11, "Brushes", OWN, 1024, 3072, 200, 300, 160, 150, 23, R | Z, 0, 0, 0, 78, nullptr},
    {12, "Brforms", A, 0, 0, 400, 340, 431, 250, 23, P | M | R | Z, 0, 0, 0, -1, L"Pannel"},
    {13, "Gradient", A, 0, 0, 250, 300, 200, 220, 10, P | M | R | Z, 0, 0, 0, 112, nullptr},
    {14, "Textures", A, 0, 0, 700, 600, 450, 400, 10, P | M | R | Z, 0, 0, 0, -1, L"Textures"},
    {15, "Tools", OWN, 1024, 2048, 40, 370, 35, 100, 14, R | Z, 0, 0, 0, 212, nullptr},
    {16, "Wndenables", OWN, 1024, 1024, 40, 370, 35, 100, 14, R | Z, 0, 0, 0, -1, L"Wins"},
    {17, "Wndoptions", A, 0, 0, 180, 350, 100, 100, 23, P, 0, 0, 0, -1, L"options"},
    {18, "Up", MAXW, 0, 256, 400, 43, 100, 40, 14, Z, 0, 0, 1, -1, L"Up"},
    {19, "Brprev", A, 0, 0, 200, 300, 100, 100, 23, P | Z, 0, 0, 0, -1, L"Brprev"},
    {20, "Settings", A, 0, 0, 450, 410, 100, 100, 0, P | S | M, 0, 0, 0, -1, L"settings"},
    {21, "DefineKeys", A, 0, 0, 430, 500, 350, 100, 10, P | S | M | R | Z, 0, 0, 0, -1, L"define keys"},
    {22, "Palette", OWN, 1024, 1024, 300, 300, 160, 180, 23, R | Z, 0, 0, 0, 198, nullptr},
    {23, "Custom1", OWN, 1024, 1024, 250, 200, 100, 100, 23, R | Z, 0, 0, 0, 98, nullptr},
    {24, "Ctrlb", A, 0, 0, 456, 500, 300, 100, 0, P | S | M | R | Z, 0, 0, 0, -1, L"Pannel"},
    {25, "Menu_Image", A, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0.3f, 0, -1, L"Pannel"},
    {26, "Ctrlu", A, 0, 0, 456, 370, 300, 100, 0, P | S | M | R | Z, 0, 0, 0, -1, L"Pannel"},
    {27, "Custom1", OWN, 1024, 1024, 250, 200, 100, 100, 23, R | Z, 0, 0, 0, 99, nullptr},
    {28, "Custom1", OWN, 1024, 1024, 250, 200, 100, 100, 23, R | Z, 0, 0, 0, 100, nullptr},
    {29, "Menu_Edit", A, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0.3f, 0, -1, L"Pannel"},
    {30, "Menu_Layer", A, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0.3f, 0, -1, L"Pannel"},
    {31, "Menu_Selection", A, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0.3f, 0, -1, L"Pannel"},
    {32, "Menu_View", A, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0.3f, 0, -1, L"Pannel"},
    {33, "Menu_Other", A, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0.3f, 0, -1, L"Pannel"},
    {34, "Canvasresize", A, 0, 0, 356, 350, 100, 100, 0, P | S | M | Z, 10, 0, 0, -1, L"Pannel"},
    {35, "Imageresize", A, 0, 0, 356, 350, 100, 100, 0, P | S | M | Z, 10, 0, 0, -1, L"Pannel"},
    {36, "Swatches", OWN, 1024, 1024, 200, 300, 160, 180, 23, R | Z, 0, 0, 0, 208, nullptr},
    {37, "Ref", OWN, 2048, 2048, 200, 300, 160, 180, 23, R | Z, 0, 0, 0, 79, nullptr},
    {38, "Docs", A, 0, 0, 140, 206, 100, 100, 23, P, 0, 0, 0, -1, L"Pannel"},
    {39, "Texblend", A, 0, 0, 140, 100, 100, 100, 23, P, 0, 0, 0, -1, L"Pannel"},
    {40, "About", A, 0, 0, 356, 150, 100, 100, 0, P | S | M, 10, 0, 0, -1, L"Pannel"},
    {41, "NewVersion", B, 0, 0, 356, 160, 100, 100, 0, P | S, 10, 0, 0, -1, L"Pannel"},
    {42, "Language", A, 0, 0, 170, 264, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {43, nullptr, OWN, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, nullptr},
    {44, "Combobox", B, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {45, "Tablet", A, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {46, "Polzunprop", A, 0, 0, 210, 200, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {47, "rclickLayer", A, 0, 0, 180, 350, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {48, "Brushgroupicons", A, 0, 0, 200, 300, 100, 100, 23, P, 0, 0, 0, -1, L"Brushgroupicons"},
    {49, "Captureform", A, 0, 0, 200, 300, 100, 100, 23, P | M | Z, 0, 0, 0, -1, L"Captureform"},
    {50, "GradMainSecond", B, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {51, "Centersdvig", B, 0, 0, 190, 200, 100, 100, 0, P | S | M | Z, 0, 0, 0, -1, L"Pannel"},
    {52, "SelectLayer", A, 0, 0, 180, 350, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {53, "Script", OWN, 512, 1024, 220, 340, 200, 340, 23, R | Z, 0, 0, 0, 439, nullptr},
    {54, "Blur", A, 0, 0, 256, 500, 100, 100, 0, P | S | M, 0, 0, 0, -1, L"Pannel"},
    {55, "Menu_Filters", A, 0, 0, 190, 200, 100, 100, 0, P | S, 0, 0.3f, 0, -1, L"Pannel"},
    {56, "ColorRange", A, 0, 0, 500, 400, 100, 100, 0, P | S | M | Z, 0, 0, 0, -1, L"Pannel"},
    {57, "Liquify", OWN, 1024, 1024, 180, 350, 100, 100, 23, 0, 0, 0, 0, 470, nullptr},
    {58, "Fraw", OWN, 2048, 2048, 400, 333, 100, 100, 20, S | M | Z, 0, 0, 0, -1, L"Pannel"},
    {59, "Frawc", OWN, 2048, 2048, 256, 500, 100, 100, 20, S | M | Z, 0, 0, 0, -1, L"Pannel"},
    {60, "FastColorpicker", B, 0, 0, 250, 300, 100, 100, 5, P | S | M | R | Z, 0, 0, 0, 83, nullptr},
    {61, "StatesMenu", A, 0, 0, 250, 300, 100, 100, 5, P | S, 0, 0, 0, -1, L"Pannel"},
    {62, "Colorlib", OWN, 1024, 2048, 200, 300, 180, 200, 23, R | Z, 0, 0, 0, 556, nullptr},
    {63, "RefineEdge", A, 0, 0, 300, 500, 300, 100, 0, P | S | M | R | Z, 0, 0, 0, -1, L"Pannel"},
    {64, "StabOptions", A, 0, 0, 300, 500, 100, 100, 23, P | M | Z, 0, 0, 0, -1, L"options"},
    {65, "StabPresets", B, 0, 0, 180, 350, 100, 100, 23, P, 0, 0, 0, -1, L"options"},
    {66, "Hardness", A, 0, 0, 180, 350, 100, 100, 23, P, 0, 0, 0, -1, L"options"},
    {67, "Docprop", OWN, 3072, 2048, 180, 350, 100, 100, 23, P | M | Z, 0, 0, 0, -1, L"options"},
    {68, "ColorToAlpha", A, 0, 0, 256, 500, 100, 100, 0, P | S | M | R | Z, 0, 0, 0, -1, L"Pannel"},
    {69, "Recentfiles", B, 0, 0, 256, 500, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {70, "Kalei", OWN, 1024, 1024, 256, 500, 100, 100, 23, Z, 0, 0, 0, 658, nullptr},
    {71, "Fontslist", A, 0, 0, 256, 500, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {72, "Yesnocancel", B, 0, 0, 200, 300, 100, 200, 1, P, 0, 0, 0, -1, L"Dialog"},
    {73, "Statistic", A, 0, 0, 385, 410, 100, 200, 23, P | M, 0, 0, 0, -1, L"Statistic"},
    {74, "Exportopt", A, 0, 0, 200, 300, 100, 200, 23, P | M, 0, 0, 0, -1, L"Export"},
    {75, "Video", A, 0, 0, 200, 300, 100, 200, 23, P | M, 0, 0, 0, -1, L"video"},
    {76, "Joinvideos", B, 0, 0, 180, 350, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {77, "Animopt", A, 0, 0, 200, 300, 100, 200, 23, P | M, 0, 0, 0, -1, L"Anim"},
    {78, "RclickBrushes", A, 0, 0, 180, 592, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
    {79, "Brushpresets", A, 0, 0, 180, 350, 100, 100, 0, P | S, 0, 0, 0, -1, L"Pannel"},
  }};
}

// Constexpr, so that the assertion below can run it on the table while compiling.
constexpr bool rowsInIdOrder(const _rows& rows) {
  for (int i = 0; i < kWindowCount; i++)
    if (rows[i].id != i) return false;
  return true;
}
// Lookups index by id without searching, so two exchanged rows would give both windows the wrong
// size and functions. With 7 and 8 exchanged, the row at 7 has id 8 and the build stops; a
// forgotten row at the end is caught the same way.
static_assert(rowsInIdOrder(tableRows()), "the window table is indexed by id");

// The rows with the kinds' members filled in.
constinit _rows gRows = tableRows();

}  // namespace

// Holds every id once except 43, whose row has no kind. The order differs from the ids in places:
// 25 and 29 to 33 come right after 7, and 27 and 28 before 24. A new window needs an entry here as
// well as a row, and the length raised with it.
const int16_t kWndCreationOrder[79] = {
    0,  1,  2,  3,  4,  5,  6,  7,  25, 29, 30, 31, 32, 33, 8,  9,  10, 11, 12, 13,
    14, 19, 15, 16, 18, 17, 20, 21, 22, 23, 27, 28, 24, 26, 34, 35, 36, 37, 38, 39,
    40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
    61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};

namespace {
// Stands in for a row that does not exist. Its null kind is what callers test, as isWindow does in
// the docking code, and its id of -1 matches no window.
constexpr _wndrow kNone = {-1, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, nullptr};
}  // namespace

// The reference points into the table itself, so a caller that keeps it sees later changes by the
// two functions below. An id out of range gets the empty row instead of a read past the end.
const _wndrow& wndRow(int id) {
  if (id < 0 || id >= kWindowCount) return kNone;
  return gRows[id];
}

// Fills every row of the kind and returns how many there were: 3 for "Custom1", 0 for a name no
// row has, which reveals a misspelt kind. A second call for the same kind replaces all three
// functions, null ones included.
int setWndKindMembers(const char* kind, _wndcreatefn create, _wnddrawfn draw,
                      _wndmessagefn message) {
  int rows = 0;
  for (_wndrow& r : gRows) {
    // The null test comes first because strcmp must not be given the null kind of row 43.
    if (!r.kind || std::strcmp(r.kind, kind) != 0) continue;
    r.create = create, r.draw = draw, r.message = message;
    rows++;
  }
  return rows;
}

// The slot is chosen by the new row's own id, so the table stays in id order. The whole row is
// overwritten, functions included, so the new row must bring its own. Passing the returned row
// back restores the former state; after a refused call that row has id -1 and is refused in turn.
_wndrow replaceWndRow(const _wndrow& row) {
  if (row.id < 0 || row.id >= kWindowCount) return kNone;
  _wndrow& slot = gRows[row.id];
  const _wndrow old = slot;
  slot = row;
  return old;
}
