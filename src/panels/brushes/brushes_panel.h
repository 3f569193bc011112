// The Brushes panel (window 11): the category strip, the list of the shown
// category's brushes, folders and separators (or the search results), the
// search field and filter, and the bottom row of buttons: new brush,
// delete, list or grid view, drag the current brush, the context menu.
#pragma once

class _wnd;
class _sheet;

void createObj_Brushes(_wnd& w);
void drawObjects_Brushes(_wnd& w);
void getMessage_Brushes(_wnd& w, unsigned msg);
// The panel's list.
_sheet& brushesPanelList();

namespace brushespanel {

// Buttons after the three caption buttons; the category buttons follow.
enum : int {
  kNewBrush = 3,
  kDelete = 4,
  kView = 5,
  kDragBrush = 6,
  kMenu = 7,
  kSearch = 8,
  kFilter = 9,
  kFirstCategory = 10,
};

// Drop-down and name-field tags the panel answers (the context menu opens
// them with this panel as their owner).
enum : int { kTagImport = 1, kTagExport = 2, kTagReset = 3, kTagSaveDefault = 4, kTagFilter = 15 };

// The strip's position (category_strip.h), thickness, scroll and content
// length, and the category drag.
struct _panelstate {
  int position = 1;
  float thickness = 60;
  float scroll = 0;
  float length = 0;
  int draggedCategory = -1;
  int dropTarget = -1;
  float pressX = 0, pressY = 0;  // where a press in the strip began
  int stripDrag = 0;              // 1 pressed in the strip, 2 drag-scrolling it
  int draggedSeparator = -1;      // index in the category separators
  double hoverSince = 0;  // when the pointer came to hoverCategory
  int hoverCategory = -1;
  int dropGap = -1;       // the gap the drop marker shows: before display position dropGap
  int editedCategory = 0;  // the category whose icon window 48 sets
};
extern _panelstate panel;

// What the panel runs of the application, connected at start-up; each
// one is optional.
struct _panelactions {
  void (*brushChange)(int brush) = nullptr;
  void (*centerSheetOnCur)(int window) = nullptr;
  bool (*importAbr)(bool fromFormPanel) = nullptr;
};
extern _panelactions actions;

// Rebuilds the panel's buttons: the fixed ones, then one per category.
void remakeCategoryButtons();

// While a reset of many brushes runs: its progress box, centred in the main
// window over everything else (drawn after the windows in each frame).
void drawResetProgress();

// One press of a bottom-row or category button, as a click runs it.
void pressButton(_wnd& w, int button);
// Whether the panel is used as the quick window now.
bool isQuickWindow(const _wnd& w);
// The search title's filter text, "( ... )" or empty for filter 0.
const wchar_t* filterText(int filter);
// Deletes what the delete button deletes, without asking; false when
// nothing could be deleted.
bool deleteHighlighted();
// While a brush row is dragged: the pointer over category `over` (-1 none)
// at time `now` in seconds. Resting more than half a second on another
// category's button makes it current, its list at the top, so the brush
// can be dropped there; true when it switched.
bool hoverCategoryWhileDragging(int over, double now);
// A press (kMsgLeftDown), a move with the button held (kMsgMove) or a
// release (kMsgLeftUp) at pointer (x, y), for the strip; true when it
// took the message: moving more than 5 units along the strip after a press
// in it scrolls the strip, and the release that ends such a scroll clicks
// no category.
bool stripDragScroll(_wnd& w, unsigned msg, float x, float y);
// The category drag's drop target for the pointer over the button of the
// category at display position `at`, in its second half along the strip
// when `after`: the position the dragged category takes once it left its
// own (its own place when it would not move).
int categoryDropTarget(int dragged, int at, bool after);

}  // namespace brushespanel
