/*
 * Defines the shared objects of the file code and, while the program starts, connects the fields
 * of autosave to their option slots.
 */
#include "files/files_globals.h"

#include "files/autosave.h"
#include "files/cvd_format.h"
#include "files/fast_export.h"
#include "foundation/options.h"

_autosave autosave;
_fastexport fastexport;
_cvdCompress cvdCompress;

// Hands out addresses inside the global autosave. It runs from the initialiser of a constant
// defined below that object, so autosave is already constructed; the constant must stay below it.
void linkAutosaveOptions() {
  setOptionSlot(kOptAutosaveEnabled, &autosave.enabled);
  setOptionSlot(kOptAutosaveDefaultFolder, &autosave.defaultFolder);
  setOptionSlot(kOptAutosaveInterval, &autosave.interval);
  setOptionSlot(kOptAutosaveMaxFiles, &autosave.maxFiles);
  setOptionSlot(kOptAutosaveCustomFolder, &autosave.customFolder);
  setOptionSlot(kOptStepsEnabled, &autosave.stepsEnabled);
  setOptionSlot(kOptStepsDefaultFolder, &autosave.stepsDefaultFolder);
  setOptionSlot(kOptStepsInterval, &autosave.stepsInterval);
  setOptionSlot(kOptStepsMaxFiles, &autosave.stepsMaxFiles);
  setOptionSlot(kOptStepsCustomFolder, &autosave.stepsCustomFolder);
}

namespace {
// The preferences file carries the autosave settings.
const bool autosaveOptionsLinked = (linkAutosaveOptions(), true);
}  // namespace
