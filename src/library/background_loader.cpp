/*
 * Splits picture loading between a decoding thread and the main thread, which uploads. loadFunc
 * walks kinds 0, 1 and 2 and passes through servePauses before each item, so a pause or a kill
 * takes effect between items and never inside a decode. The main thread holds the loader with
 * pauseRequest, usually waits for pauseAck, completes what it needs and resumes. Start resets the
 * shared flags before it creates the thread, and killLoadFunc joins it and clears the pause state.
 */
#include "library/background_loader.h"

#include <algorithm>
#include <chrono>

namespace {

void sleepMicro(int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

}  // namespace

// A std::thread destroyed while joinable ends the program, so the loader has to be joined before
// the members go.
_bgloader::~_bgloader() {
  killLoadFunc();
  if (thread.joinable()) thread.join();
}

bool _bgloader::servePauses() {
  if (kill.load()) return false;
  // kill is tested inside this wait as well, so a thread held by a pause can end without a resume.
  while (pauseRequest.load() == 1) {
    pauseAck.store(1);
    sleepMicro(100);
    if (kill.load()) {
      pauseAck.store(0);
      return false;
    }
  }
  pauseAck.store(0);
  return true;
}

void _bgloader::loadFunc() {
  auto end = [this] { running.store(0); };
  stage.store(0, std::memory_order_relaxed);
  // Brush previews; list changes pause here too, between brushes.
  for (bool again = true; again;) {
    // The pass repeats until it decodes nothing, because a list changed during a pause can put an
    // undecoded brush behind i.
    again = false;
    for (int i = 0; i < hooks.count(0); ++i) {
      if (!servePauses()) return end();
      if (hooks.decoded(0, i)) continue;
      if (hooks.entryOnly(i)) {
        hooks.markLoaded(i);
        continue;
      }
      hooks.decode(0, i);
      again = true;
    }
  }
  for (int kind = 1; kind <= 2; ++kind) {
    stage.store(kind, std::memory_order_relaxed);
    for (;;) {
      if (!servePauses()) return end();
      // Picked after the pause check and searched from 0 each time, so entries added or moved
      // during a pause are found.
      int next = -1;
      for (int i = 0; i < hooks.count(kind) && next == -1; ++i)
        if (!hooks.decoded(kind, i)) next = i;
      if (next == -1) break;
      if (kind == 2) currentTexture.store(next);
      hooks.decode(kind, next);
    }
  }
  if (!servePauses()) return end();
  pauseAck.store(0);
  // finished goes up before running goes down, so makeTexturesGl does not find both at 0 between
  // the two. A run that ended early leaves pending at 1, which lets Start begin again.
  finished.store(1);
  pending = 0;
  running.store(0);
}

void _bgloader::Start() {
  if (!pending || running.load()) return;
  // Assigning over a joinable std::thread would end the program, so the thread of an earlier run
  // is joined first.
  if (thread.joinable()) thread.join();
  if (hooks.firstFrame) hooks.firstFrame();
  if (hooks.currentBrush) makeForCurBrush(hooks.currentBrush());
  running.store(1);
  stage.store(0);
  pauseRequest.store(0);
  pauseAck.store(0);
  currentTexture.store(-1);
  kill.store(0);
  finished.store(0);
  pauseDepth = 0;
  thread = std::thread([this] { loadFunc(); });
}

void _bgloader::killLoadFunc() {
  if (running.load()) {
    kill.store(1);
    while (running.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (thread.joinable()) thread.join();
  pauseRequest.store(0);
  pauseAck.store(0);
  pauseDepth = 0;
}

void _bgloader::pause() {
  if (pauseDepth++ > 0 || !running.load()) return;
  // The loader lets go of the previous pause before the next one is asked.
  while (pauseAck.load() != 0 && running.load()) sleepMicro(50);
  // Were the old acknowledgement still 1 here, the wait below would end at once while the loader
  // was already decoding again.
  pauseRequest.store(1);
  while (pauseAck.load() == 0 && running.load()) sleepMicro(100);
}

void _bgloader::resume() {
  if (pauseDepth > 0) --pauseDepth;
  if (pauseDepth == 0) pauseRequest.store(0);
}

void _bgloader::makeTexturesGl() {
  if (!running.load() && !finished.load()) return;
  const bool all = finished.load();
  int previews = 0;
  for (int i = 0; i < hooks.count(0); ++i)
    if (hooks.decoded(0, i) && hooks.prepared(0, i)) {
      hooks.upload(0, i);
      // With six previews waiting and each upload going through, one turn uploads four, the next
      // two, and the turn after that the first form.
      if (!all && ++previews == 4) break;
    }
  if (!all && previews) return;
  for (int kind = 1; kind <= 2; ++kind)
    for (int i = 0; i < hooks.count(kind); ++i)
      if (hooks.decoded(kind, i) && hooks.prepared(kind, i) && !hooks.uploaded(kind, i)) {
        hooks.upload(kind, i);
        if (!all) return;
      }
  finished.store(0);
}

void _bgloader::completeItem(int kind, int i) {
  if (i < 0 || i >= hooks.count(kind)) return;
  if (!hooks.decoded(kind, i)) {
    hooks.decode(kind, i);
  } else if (hooks.uploaded(kind, i) || !hooks.prepared(kind, i)) {
    return;
  }
  if (!hooks.uploaded(kind, i)) hooks.upload(kind, i);
}

void _bgloader::completePreview(int i) {
  if (i < 0 || i >= hooks.count(0)) return;
  if (!hooks.decoded(0, i)) {
    if (hooks.entryOnly(i))
      hooks.markLoaded(i);
    else
      hooks.decode(0, i);
  }
  if (!hooks.entryOnly(i) && hooks.prepared(0, i)) hooks.upload(0, i);
}

void _bgloader::completeBrform(int i) { completeItem(1, i); }
void _bgloader::completeTexture(int i) { completeItem(2, i); }

void _bgloader::makeFor(int i, bool force) {
  std::vector<int> seen;
  // Partners can link back: if 3 and 7 name each other, each is handled once and the second 3 ends
  // the loop.
  while (i >= 0 && i < hooks.count(0) && std::find(seen.begin(), seen.end(), i) == seen.end()) {
    seen.push_back(i);
    int partner = -1;
    std::vector<int> forms, textures;
    hooks.needs(i, force, partner, forms, textures);
    completePreview(i);
    if (partner != -1) completePreview(partner);
    for (int f : forms) completeBrform(f);
    for (int t : textures) completeTexture(t);
    i = partner;
  }
}

void _bgloader::makeForCurBrush(int i) { makeFor(i, false); }
void _bgloader::makeForCurBrushForceSelfPack(int i) { makeFor(i, true); }

void _bgloader::onBrushChangeWith(bool force) {
  const int c = hooks.currentBrush ? hooks.currentBrush() : -1;
  if (!running.load()) {
    makeFor(c, force);
    return;
  }
  // Wait for the loader only when the texture it holds is one this brush
  // needs (or it holds none); an unrelated texture is never touched here.
  int partner = -1;
  std::vector<int> forms, textures;
  if (c >= 0 && c < hooks.count(0)) hooks.needs(c, force, partner, forms, textures);
  const int held = currentTexture.load();
  // With textures 2 and 5 needed, a held 5 waits in pause() while a held 9 only raises the
  // request. The -1 covers the stages before the first texture is picked.
  const bool related = held == -1 || std::find(textures.begin(), textures.end(), held) != textures.end();
  if (related) {
    pause();
  } else {
    // Counted by hand because pause() is bypassed; resume() below takes it off again.
    ++pauseDepth;
    pauseRequest.store(1);
  }
  makeFor(c, force);
  resume();
}

void _bgloader::onBrushChange() { onBrushChangeWith(false); }
void _bgloader::onBrushChangeForceSelfPack() { onBrushChangeWith(true); }

void _bgloader::onChooseBrform(int i) {
  if (i < 0 || i >= hooks.count(1)) return;
  if (hooks.decoded(1, i) && hooks.uploaded(1, i)) return;
  pause();
  completeBrform(i);
  resume();
}

void _bgloader::onChooseTexture(int i) {
  if (i < 0 || i >= hooks.count(2)) return;
  pause();
  completeTexture(i);
  resume();
}

void _bgloader::uploadAll(int kind) {
  for (int i = 0; i < hooks.count(kind); ++i)
    if (hooks.decoded(kind, i) && hooks.prepared(kind, i) && (kind == 0 || !hooks.uploaded(kind, i)))
      hooks.upload(kind, i);
}

void _bgloader::makeAllPreviews() { uploadAll(0); }
void _bgloader::makeAllBrforms() { uploadAll(1); }
void _bgloader::makeAllTextures() { uploadAll(2); }

void _bgloader::waitForLoadPreviews() {
  if (!running.load()) return;
  while (running.load() && stage.load() == 0) sleepMicro(100);
  makeAllPreviews();
}

void _bgloader::waitForLoadBrforms() {
  if (!running.load()) return;
  while (running.load() && stage.load() == 1) sleepMicro(100);
  makeAllBrforms();
}

void _bgloader::waitForLoadTextures() {
  if (!running.load()) return;
  while (running.load()) sleepMicro(100);
  makeAllTextures();
}

// Must not be called while paused: the loader would stay in servePauses and neither stage nor
// running would change. Each kind is uploaded as soon as its stage has passed.
void _bgloader::waitForLoadAll() {
  if (!running.load()) return;
  while (running.load() && stage.load() == 0) sleepMicro(100);
  makeAllPreviews();
  while (running.load() && stage.load() == 1) sleepMicro(100);
  makeAllBrforms();
  while (running.load()) sleepMicro(100);
  makeAllTextures();
}

float _bgloader::spinnerAngle() {
  if (loadingTime > 100000) loadingTime = 0;
  // 0.6 seconds give 180 degrees, so a full turn takes 1.2 seconds; the angle is not reduced, and
  // 2 seconds give 600.
  return 300 * loadingTime;
}
