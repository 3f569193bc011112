/*
 * Passes change notices to registered listeners and asks registered refusals whether changes are
 * barred. Both registries are fixed arrays filled from the front, and calls run in registration
 * order. The first refusal to return true settles changeRefused, leaving later ones unasked.
 */
#include "foundation/change.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// A handful of owners listen; the lists are fixed in size so that telling a
// change never allocates.
constexpr int kMaxListeners = 8;
std::array<_changelistener, kMaxListeners> listeners{};
int listenerCount = 0;
std::array<_changerefusal, kMaxListeners> refusals{};
int refusalCount = 0;

template <typename F>
void addOnce(std::array<F, kMaxListeners>& list, int& count, F f) {
  // Null and repeated functions are dropped before the capacity check, so only a ninth distinct
  // one aborts.
  if (!f || std::find(list.begin(), list.begin() + count, f) != list.begin() + count) return;
  if (count == kMaxListeners) {
    std::fprintf(stderr, "Corvendale: too many listeners to changes\n");
    std::abort();
  }
  list[size_t(count++)] = f;
}

}  // namespace

void noteChange(const _change& change) {
  for (int i = 0; i < listenerCount; ++i) listeners[size_t(i)](change);
}

bool changeRefused() {
  for (int i = 0; i < refusalCount; ++i)
    if (refusals[size_t(i)]()) return true;
  return false;
}

void listenToChanges(_changelistener listener) { addOnce(listeners, listenerCount, listener); }

void refuseChangesWith(_changerefusal refusal) { addOnce(refusals, refusalCount, refusal); }
