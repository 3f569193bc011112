#include "platform/program_locale.h"

#include <clocale>

bool setProgramLocale() {
  if (std::setlocale(LC_ALL, "en_US.utf-8")) return true;
  // Without a UTF-8 locale every non-ASCII path would fail to convert.
  return std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
}
