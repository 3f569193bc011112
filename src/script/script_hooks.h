// Operations of the interface and the program that playback runs, filled by
// the program at start-up. An empty slot falls back to the plain model
// operation (tests run without the interface).
#pragma once

struct _scripthooks {
  // Makes brush-list entry `index` the current brush (`_INTERFACE::brushChange`).
  void (*brushChange)(int index) = nullptr;
  // The picked colour bytes into the main colour and the brush (`colorDop`).
  void (*colorDop)(int r, int g, int b) = nullptr;
  // A new document of the given size becomes current (`newDoc`); false when
  // none could be made.
  bool (*newDoc)(int width, int height) = nullptr;
  // The interface's dab toggle (keyboard command 131): read and set.
  bool (*dabToggle)() = nullptr;
  void (*setDabToggle)(bool on) = nullptr;
  // After playback stopped: interface mode, the Script panel active.
  void (*afterPlayback)() = nullptr;
  // Autosaves a finished recording.
  void (*autosave)() = nullptr;
  // The colour-correction window's curve editors take the curves a replay set.
  void (*showCorrectionCurves)() = nullptr;
};

extern _scripthooks scripthooks;
