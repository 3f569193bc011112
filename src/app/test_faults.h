// Faults the end-to-end scripts raise in the running program, so that the
// error handler and its emergency exit are tried where they really run.
// Only test builds (CV_TESTS) honour the request; elsewhere this is empty.
#pragma once

// In a test build started with CV_TEST_FAULT=idle, each SIGUSR1 the process
// receives makes the next idle turn without a stroke under way throw inside
// its guard, as a failure of the turn's work would (a critical error: the
// emergency exit follows). A stroke that the signal finds under way thus
// ends, and is merged into its layer, first.
// Installs the signal handler at its first call.
void raiseRequestedFault();
