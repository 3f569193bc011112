// The PSD writer run by the background save. Minimal until PSD export
// lands: nothing is written and the save reports failure, so a PSD save is
// never taken for a success.
#include "foundation/background_save.h"
#include "foundation/worker_pool.h"

bool savePsdFormat_THREAD(const std::wstring& /*path*/) {
  mthr.saver.releaseDocument();
  return false;
}
