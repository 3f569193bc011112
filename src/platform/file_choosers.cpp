// File choosers: modal GTK choosers, answered in a nested GTK loop.
#include "platform/file_choosers.h"

#include <cstdio>

#include "foundation/key_state.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

// GTK after the program's own headers: it pulls in X11 through GDK.
#include <gtk/gtk.h>

namespace {

enum : int { kOpenChooser = 0, kSaveChooser = 1, kFolderChooser = 2 };

GtkWidget* dialog = nullptr;  // the chooser being shown

void myDialogResponse(GtkDialog* chooser, gint response, gpointer) {
  dialogReturnString.clear();
  if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_OK ||
      response == GTK_RESPONSE_YES || response == GTK_RESPONSE_APPLY) {
    // The name as the file system gives it, decoded by the locale; a name
    // that does not decode is no usable path.
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
      std::wstring wide;
      if (localeToWide(name, wide)) dialogReturnString = wide;
      g_free(name);
    }
  }
  gtk_widget_destroy(GTK_WIDGET(chooser));
  dialog = nullptr;
  gtk_main_quit();
}

// A chooser with the two buttons every chooser here has.
GtkWidget* newChooser(const char* title, GtkFileChooserAction action, const char* acceptLabel) {
  return gtk_file_chooser_dialog_new(title, nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                     acceptLabel, GTK_RESPONSE_ACCEPT, nullptr);
}

// The hook's answer, or nothing when there is no hook.
bool answeredByHook(int kind, const std::wstring& proposed, std::wstring& answer) {
  if (!fileChooserHook) return false;
  dialogReturnString = fileChooserHook(kind, proposed);
  answer = dialogReturnString;
  return true;
}

bool gtkUsable() {
  if (ensureGtk()) return true;
  std::fputs("No display for the file chooser; nothing chosen\n", stderr);
  dialogReturnString.clear();
  return false;
}

}  // namespace

std::wstring runFileChooser(void* chooser) {
  dialog = static_cast<GtkWidget*>(chooser);
  dialogReturnString.clear();
  g_signal_connect(dialog, "response", G_CALLBACK(myDialogResponse), nullptr);
  gtk_widget_grab_focus(dialog);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(dialog);
  gtk_main();
  // Keys let go while the chooser had the focus never reach the main window.
  keystate.releaseAllKeys();
  return dialogReturnString;
}

std::wstring MacOpenDialog() {
  std::wstring answer;
  if (answeredByHook(kOpenChooser, std::wstring(), answer)) return answer;
  if (!gtkUsable()) return std::wstring();
  return runFileChooser(newChooser("Open File", GTK_FILE_CHOOSER_ACTION_OPEN, "_Open"));
}

std::wstring MacSave(const std::wstring& name) {
  std::wstring answer;
  if (answeredByHook(kSaveChooser, name, answer)) return answer;
  if (!gtkUsable()) return std::wstring();
  GtkWidget* chooser = newChooser("Save File", GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
  // Left to itself the chooser opens on its recently used files, where a
  // name alone cannot be saved until a folder is picked.
  std::string folder;
  if (wideToLocale(getDocumentsFolder(), 4095, folder))
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), dialogText(name).c_str());
  return runFileChooser(chooser);
}

std::wstring macChooseFolderDialog() {
  std::wstring answer;
  if (answeredByHook(kFolderChooser, std::wstring(), answer)) return answer;
  if (!gtkUsable()) return std::wstring();
  GtkWidget* chooser = newChooser("Save File", GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_OK");
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  return runFileChooser(chooser);
}

namespace {
std::wstring dialogFolder;  // the folder of the last accepted quick export
}  // namespace

const std::wstring& quickExportDialogFolder() { return dialogFolder; }

std::wstring MacSaveForFastExport(int format, bool whole, QuickExportNamer proposeName) {
  const std::wstring start = dialogFolder.empty() ? getDocumentsFolder() : dialogFolder;
  std::wstring name = proposeName ? proposeName(start, format, whole) : std::wstring();
  const size_t slash = name.find_last_of(L'/');
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  std::wstring answer;
  if (!answeredByHook(kSaveChooser, name, answer)) {
    if (!gtkUsable()) return std::wstring();
    GtkWidget* chooser = newChooser("Save File", GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
    std::string folder;
    if (wideToLocale(start, 4095, folder))
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), dialogText(name).c_str());
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    answer = runFileChooser(chooser);
  }
  const size_t end = answer.find_last_of(L'/');
  dialogFolder = end == std::wstring::npos ? std::wstring() : answer.substr(0, end + 1);
  return answer;
}

std::wstring myOpenDialog(const wchar_t*, int) { return MacOpenDialog(); }

std::wstring chooseFolderDialog() { return macChooseFolderDialog(); }

namespace {

// The names proposed for the program's own package and preset files.
struct _savename {
  std::wstring_view key;
  std::wstring_view name;
};
constexpr _savename kSaveNames[] = {
    {L"cvnbrushes", L"Untitled.cvnbrushes"}, {L"cvnui", L"Untitled.cvnui"},
    {L"cvngrad", L"Untitled.cvngrad"},       {L"cvnkbd", L"Untitled.cvnkbd"},
    {L"cvncc", L"Untitled.cvncc"},           {L"cvncollib", L"Untitled.cvncollib"},
    {L"cvnscript", L"Untitled.cvnscript"},   {L"Cvnrstates", L"Untitled.cvnrstates"},
    {L"cvnstab", L"Untitled.cvnstab"},
};

}  // namespace

std::wstring saveDialogProposedName(std::wstring_view key, std::wstring_view docName) {
  if (key == L"mp4") {
    size_t dot = docName.rfind(L'.');
    return std::wstring(docName.substr(0, dot)) + L".mp4";
  }
  for (const _savename& s : kSaveNames)
    if (s.key == key) return std::wstring(s.name);
  // A document whose name ends in a three-letter extension keeps it (Save As
  // of sketch.png proposes sketch.png); any other gets the native one.
  if (docName.size() >= 4 && docName[docName.size() - 4] == L'.') return std::wstring(docName);
  return std::wstring(docName) + L".cvd";
}

std::wstring (*currentDocumentNameHook)() = nullptr;

std::wstring mySaveDialog(std::wstring_view key, int) {
  std::wstring docName = currentDocumentNameHook ? currentDocumentNameHook() : std::wstring(L"Untitled");
  return MacSave(saveDialogProposedName(key, docName));
}
