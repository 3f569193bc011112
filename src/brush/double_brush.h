// The double brush: a hidden partner entry of `brushf` (group -2) linked
// both ways with its main brush, its files in "Dbl/" beside the main
// brush's. Minimal until the double brush lands: what the brush library
// needs to load, save, delete and export partners.
#pragma once
#include <cstdio>

class _dblbrush {
 public:
  // Appends a partner for brush i with default settings, links and saves it.
  void makeNewDoubleBrush(int i);
  void saveDoubleBrush(int i);
  void saveDefaultDoubleBrush(int i);
  void loadDoubleBrush(int i);
  // After the list is loaded: appends and loads the partner of every brush
  // whose "Dbl/" files exist; the others lose double mode.
  void onLoadBrushes();
  void deleteDoubleBrushFiles(int i);
  // Package elements 31 to 34 of brush i's partner and its forms and
  // textures; nothing without a partner.
  void exportSingleBrush_Double(int i, FILE* f);
};

extern _dblbrush dblb;
