// Message boxes: modal GTK message dialogs, answered in a nested GTK loop.
#include "platform/message_boxes.h"

#include <cstdio>
#include <string>

#include "foundation/key_state.h"
#include "platform/platform_globals.h"

// GTK after the program's own headers: it pulls in X11 through GDK.
#include <gtk/gtk.h>

namespace {

GtkWidget* dialogMesBox = nullptr;  // the message dialog being shown
int32_t mesBoxReturnResult = 0;     // its answer, 1 or 0

void myMesBoxResponse(GtkDialog* dialog, gint response, gpointer) {
  mesBoxReturnResult = (response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES) ? 1 : 0;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  dialogMesBox = nullptr;
  gtk_main_quit();
}

}  // namespace

bool ensureGtk() {
  static int state = 0;  // 0 not tried, 1 ready, 2 unavailable
  if (state == 0) {
    // GTK would otherwise switch the locale to the environment's, and paths
    // must keep converting under the program's own UTF-8 locale.
    gtk_disable_setlocale();
    state = gtk_init_check(nullptr, nullptr) ? 1 : 2;
  }
  return state == 1;
}

std::string dialogText(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(gunichar));
  glong written = 0;
  gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(text.data()), glong(text.size()),
                               nullptr, &written, nullptr);
  if (!utf8) return std::string();
  std::string out(utf8, size_t(written));
  g_free(utf8);
  return out;
}

int32_t MessageBoxW(int, const wchar_t* text, const wchar_t* caption, int type) {
  const int32_t answer =
      messageBoxHook ? messageBoxHook(text, caption, type)
                     : messageBoxMac(dialogText(text ? text : L"").c_str(),
                                     dialogText(caption ? caption : L"").c_str(), type != 0);
  // Keys let go while the dialog had the focus never reach the main window.
  keystate.releaseAllKeys();
  return answer;
}

int32_t MessageBoxMy(int window, const wchar_t* text, const wchar_t* caption, int type) {
  return MessageBoxW(window, text, caption, type);
}

int32_t messageBoxMac(const char* text, const char*, bool question) {
  if (!ensureGtk()) {
    // Nothing can be asked: report the text and confirm nothing unseen.
    std::fprintf(stderr, "%s\n", text ? text : "");
    return question ? 0 : 1;
  }
  mesBoxReturnResult = 0;
  dialogMesBox = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                        question ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s",
                                        text ? text : "");
  g_signal_connect(dialogMesBox, "response", G_CALLBACK(myMesBoxResponse), nullptr);
  gtk_widget_show_all(dialogMesBox);
  gtk_main();
  return mesBoxReturnResult;
}

int32_t messageBoxYesNoCancel(const wchar_t* text) {
  int32_t answer = 2;
  if (messageBoxHook) {
    answer = messageBoxHook(text, L"", 3);
  } else if (ensureGtk()) {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                            dialogText(text ? text : L"").c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL, "_No",
                           GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    const gint response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
    answer = response == GTK_RESPONSE_YES ? 0 : response == GTK_RESPONSE_NO ? 1 : 2;
  } else {
    std::fprintf(stderr, "%ls\n", text ? text : L"");
  }
  keystate.releaseAllKeys();
  return answer < 0 || answer > 2 ? 2 : answer;
}
