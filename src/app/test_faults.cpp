#include "app/test_faults.h"

#ifdef CV_TEST_FAULTS

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "document/document.h"
#include "document/document_globals.h"

namespace {

volatile std::sig_atomic_t requested = 0;

void onRequest(int) { requested = 1; }

bool armed() {
  static const bool on = [] {
    const char* what = std::getenv("CV_TEST_FAULT");
    if (!what || std::strcmp(what, "idle") != 0) return false;
    std::signal(SIGUSR1, onRequest);
    return true;
  }();
  return on;
}

}  // namespace

void raiseRequestedFault() {
  if (!armed() || !requested) return;
  // A stroke still being drawn is not yet part of its layer.
  if (doc && doc[cd].isOpen() && doc[cd].canvas.strokeActive.load()) return;
  requested = 0;
  throw std::runtime_error("fault requested through CV_TEST_FAULT");
}

#else

void raiseRequestedFault() {}

#endif
