// The program's own yes / no / cancel box (window 72). Whoever asks fills
// `yesnocancel` and shows the window; an answer (0 yes, 1 no, 2 cancel)
// hides it and goes to `takeResult`.
#pragma once
#include <string>

class _wnd;

struct _yesnocancel {
  std::wstring text;
  int mode = 2;                          // 1 two answers, 2 three
  void (*takeResult)(int answer) = nullptr;
};
extern _yesnocancel yesnocancel;

void createObj_Yesnocancel(_wnd& w);
void drawObjects_Yesnocancel(_wnd& w);
void getMessage_Yesnocancel(_wnd& w, unsigned msg);
