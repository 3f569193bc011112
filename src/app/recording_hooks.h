// The program's side of autosave and time-lapse recording.
#pragma once

// The autosave clock's idle test: no stroke, rebuild, drag, temporary tool,
// free transform or pressed stylus on the current document.
bool autosaveIdle();
// The capture and recovery hooks (part of `connectProgram`).
void connectRecording();
// Start-up (last stage): the time-lapse options, automatic recording of the
// start-up document.
void startRecordingServices();
// Shutdown: every recording finished, the encoder thread ended.
void stopRecordingServices();
