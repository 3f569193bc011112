// Quick export joined to the program: the keyboard's commands, the picture
// writer and the document memory it asks for.
#pragma once

// Fills the hooks of `fastexport`.
// Start-up calls it.
void connectFastExport();
// The settings file, read with the workspace and written with it.
void loadQuickExportSettings();
void saveQuickExportSettings();
// Ages the result message; once per main-loop turn.
void quickExportIdle();
// Draws the result message; once per frame, after the windows.
void drawQuickExportResult();
