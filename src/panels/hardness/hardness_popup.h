// The hardness popup (window 66): how the round tip falls off from its
// centre: Gaussian with the brush's hardness, or by its hardness curve
// (edited in the curve popup), and the hardness noise option.
#pragma once

class _wnd;

void createObj_Hardness(_wnd& w);
void drawObjects_Hardness(_wnd& w);
void getMessage_Hardness(_wnd& w, unsigned msg);

namespace hardness {

void open(int x, int y);
// The drop-down's answer: index 1 chooses the curve (opening the curve
// popup on it when the brush was Gaussian); index 0 or a cancel changes
// nothing.
void chooseMode(_wnd& w, int index);
// Opens the curve popup near (x, y) on the brush's hardness curve.
void showCurve(int x, int y);

}  // namespace hardness
