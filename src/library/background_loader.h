// The background loader: a thread that decodes the library's brush
// previews, then its tip forms, then its textures, while the main thread
// (which owns the GL context) uploads a few decoded items per idle turn and
// completes at once whatever the user needs right now, pausing the thread
// around it.
//
// The loader reaches its items only through `_loaderhooks`, so the
// protocol runs the same over the library's lists and over test fakes.
// Kinds: 0 brush previews, 1 tip forms, 2 textures.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

struct _loaderhooks {
  int (*count)(int kind) = nullptr;
  // Brushes: the preview-loaded flag; forms and textures: decoded. Read
  // by both threads; the loader publishes it last.
  bool (*decoded)(int kind, int i) = nullptr;
  // Brushes: decoded pictures wait for upload; forms and textures: the
  // preview is prepared.
  bool (*prepared)(int kind, int i) = nullptr;
  bool (*uploaded)(int kind, int i) = nullptr;
  // A brush-list entry that is a folder or separator: loaded without files.
  bool (*entryOnly)(int i) = nullptr;
  void (*markLoaded)(int i) = nullptr;
  // Decodes the item (either thread) and publishes decoded and prepared.
  void (*decode)(int kind, int i) = nullptr;
  // Main thread: uploads the decoded item and frees its data; refuses a
  // decoded picture whose size is not the expected one.
  void (*upload)(int kind, int i) = nullptr;
  // What brush i needs: its partner when linked (-1 none), its forms and
  // textures (force: the brush's own lists whether or not switched on).
  void (*needs)(int i, bool force, int& partner, std::vector<int>& forms, std::vector<int>& textures) = nullptr;
  int (*currentBrush)() = nullptr;
  // Start: the items the first frame needs besides the current brush (the
  // paper texture, the texture tool's texture, the visible brush cells).
  void (*firstFrame)() = nullptr;
};

class _bgloader {
 public:
  std::thread thread;
  std::atomic<uint8_t> running{0};
  uint8_t pending = 1;
  std::atomic<uint8_t> finished{0};
  std::atomic<int32_t> stage{0};
  std::atomic<int32_t> pauseRequest{0};
  std::atomic<int32_t> pauseAck{0};
  std::atomic<int32_t> currentTexture{-1};
  std::atomic<int32_t> kill{0};
  float loadingTime = 0;
  // The interface icon of the spinner, -1 none (set by the interface).
  int32_t spinnerIcon = -1;
  _loaderhooks hooks;
  // Set by the program's start: the library's scans and brush loading
  // leave the pictures to the loader. Off, everything is decoded at once.
  uint8_t deferDecoding = 0;
  // Nesting of pause() calls of the main thread.
  int32_t pauseDepth = 0;

  explicit _bgloader(const _loaderhooks& h = {}) : hooks(h) {}
  ~_bgloader();

  // If pending: completes what the first frame needs, then starts the thread.
  void Start();
  void loadFunc();
  // Each idle turn: while loading runs, up to four brush previews, or else
  // one form, or else one texture; after it ended, everything left.
  void makeTexturesGl();
  // Stops the thread and waits for it (it ends after its current item).
  void killLoadFunc();
  void completePreview(int i);
  void completeBrform(int i);
  void completeTexture(int i);
  void makeForCurBrush(int i);
  void makeForCurBrushForceSelfPack(int i);
  void onBrushChange();
  void onBrushChangeForceSelfPack();
  void onChooseBrform(int i);
  void onChooseTexture(int i);
  void onLoadCvdWithTexture(int i) { onChooseTexture(i); }
  void waitForLoadPreviews();
  void waitForLoadBrforms();
  void waitForLoadTextures();
  void waitForLoadAll();
  void makeAllPreviews();
  void makeAllBrforms();
  void makeAllTextures();
  // The spinner's angle in degrees; a loading time past 100000 seconds
  // starts again from 0.
  float spinnerAngle();

  // The pause protocol of the main thread: after a resume the loader has
  // let go (pauseAck 0) before the next pause is asked; nested pauses
  // share the outermost one. Nothing while the thread does not run.
  void pause();
  void resume();

 private:
  void completeItem(int kind, int i);
  void makeFor(int i, bool force);
  void onBrushChangeWith(bool force);
  // Serves pause requests between items; false when the thread must end.
  bool servePauses();
  void uploadAll(int kind);
};

// The library's loader, over the brush, form and texture lists.
extern _bgloader bgloader;
_loaderhooks libraryLoaderHooks();

// Holds the loader paused while the brush, form or texture lists change
// (entries added, deleted or moved), in every stage.
class _loaderpause {
 public:
  _loaderpause() { bgloader.pause(); }
  ~_loaderpause() { bgloader.resume(); }
  _loaderpause(const _loaderpause&) = delete;
  _loaderpause& operator=(const _loaderpause&) = delete;
};
