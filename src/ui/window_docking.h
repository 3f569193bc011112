// Docking windows into the dock columns and out of them, moving whole
// columns, hiding and showing windows, snapping a moved window and the
// pointer resize of a window.
#pragma once

class _marg;

// While liquify runs or the panels are hidden the columns take no pointer
// message; while liquify, colour correction, hue/saturation or colour
// balance runs they are not drawn.
bool margInputPaused();
bool margDrawingPaused();
// The column's pointer handling: its width drag, the insertion and
// new-column marks while a window is dragged, and the drop. 0 when the
// column took the message.
int margGetMessage(_marg& m, unsigned msg);
// Docks the interface's active window at the column's mark; false (nothing
// changed) when the column is full or the window may not dock.
bool margInsertNewWnd(_marg& m);
// A new column for the active window at the edge of column col that carried
// the new-column mark (`dragSub` 1 the edge at the right); false when the
// side already uses three columns.
bool margAddNewMarg(int col);
// Moves column from (width and windows) to column to; from becomes empty.
void margSwap(int from, int to);
// Frees column col by moving it and the columns inward of it one step.
void margShiftForInsert(int col);
// The pointer lies over the column's width with no window under it while
// the brush tool's hidden cursor is shown: the column draws the arrow there,
// since the canvas cursor lies under the column.
bool margDrawsArrowCursor(const _marg& m);
// Windows that never dock: popups, the tool options bar, the custom panels
// and the kaleidoscope.
bool wndMayDock(int id);
// Snaps the active window after a move step to the other windows and the
// screen edges, at most 10 pixels from where the pointer put it.
void snapWnd();
// One pointer step of a resize of window id.
void wndResizeStretch(int id);
// The tool options bar while it is dragged: docks under the menu bar within
// 5 pixels of it and undocks 5 pixels below.
void dragToolOptionsBar();
// While docked, the tool options bar sits under the menu bar, as wide as
// the main window.
void setWndupWidth();
