// The parts of the background save that the files subsystem defines beside
// the controller `mthr.saver` (foundation/background_save.h): the scoped
// layer edit and the writers its thread runs.
#pragma once
#include <string>

// The main thread's side of the layer handshake for one scope: an edit of
// the current layer of the current document.
class _layeredit {
 public:
  _layeredit();
  ~_layeredit();
  _layeredit(const _layeredit&) = delete;
  _layeredit& operator=(const _layeredit&) = delete;
};

// The writers the thread runs; each returns whether its file was written
// completely. The native writer is in files/cvd_format.cpp, the JPG writer in
// files/image_files.cpp, the PSD writer with the PSD export.
bool saveCvdFormat_THREAD(const std::wstring& path);
bool savePsdFormat_THREAD(const std::wstring& path);
bool saveJpgFormat_THREAD(const std::wstring& path);
