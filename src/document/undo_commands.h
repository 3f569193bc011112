// One step back or forward in the current document's history. The commands
// (cmd::ctrlz, cmd::ctrly) send it to the mixing pad while the pad's window
// is active; the script recorder and the time-lapse follow the change
// notices these send.
#pragma once

// Undoes the latest step; nothing while a change still waits for its upload.
void ctrlz();
// Redoes the next step, with the same guard.
void ctrly();
