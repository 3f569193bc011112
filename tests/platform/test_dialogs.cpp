// Message boxes, file choosers and launchers. The dialogs open as real GTK
// windows on the test display and are answered by keys sent with xdotool,
// as a user would answer them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>

#include "../common/test_support.h"
#include "platform/file_choosers.h"
#include "platform/file_records.h"
#include "platform/launchers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"

#include <gtk/gtk.h>

namespace {

bool haveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d && ensureGtk();
}

#define REQUIRE_DISPLAY() \
  if (!haveDisplay()) GTEST_SKIP() << "no display for GTK"

// Answers the dialog once it is on screen, from a second thread while the
// dialog's nested loop runs on this one. steps are xdotool commands, run one
// by one: a chain would let "type" swallow what follows it.
class KeysToDialog {
 public:
  explicit KeysToDialog(std::initializer_list<std::string> steps) {
    // GTK names its windows after the program; the test main's own GL
    // window is never mapped, so the one visible window is the dialog.
    std::string script =
        "id=$(xdotool search --sync --onlyvisible --classname '^test_platform$' | head -n1); "
        "xdotool windowfocus --sync \"$id\"; sleep 0.3";
    for (const std::string& step : steps) script += "; sleep 0.2; xdotool " + step;
    std::string cmd = "{ " + script + "; } >/dev/null 2>&1";
    worker_ = std::thread([cmd] { std::system(cmd.c_str()); });
    // Should the keys never arrive, cancel the dialog rather than hang. A
    // loaded machine can take half a minute to show a chooser and take a
    // typed path, so the wait is generous.
    watchdog_ = g_timeout_add_seconds(120, &KeysToDialog::cancelAll, this);
  }
  explicit KeysToDialog(const std::string& keys)
      : KeysToDialog(std::initializer_list<std::string>{"key " + keys}) {}
  ~KeysToDialog() {
    worker_.join();
    if (!fired_) g_source_remove(watchdog_);
  }
  bool fired() const { return fired_; }

 private:
  static gboolean cancelAll(gpointer self) {
    static_cast<KeysToDialog*>(self)->fired_ = true;
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next)
      if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    g_list_free(all);
    return FALSE;
  }
  std::thread worker_;
  guint watchdog_ = 0;
  bool fired_ = false;
};

struct BoxCase {
  int type;
  const char* keys;
  int expected;
};

class MessageBoxAnswers : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxAnswers, ReturnsTheAnswerGiven) {
  REQUIRE_DISPLAY();
  const BoxCase& c = GetParam();
  int answer = -1;
  {
    KeysToDialog keys(c.keys);
    answer = MessageBoxW(0, L"Save the changes?", L"Corvendale", c.type);
    ASSERT_FALSE(keys.fired()) << "the dialog never got the keys";
  }
  EXPECT_EQ(answer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxAnswers,
    ::testing::Values(BoxCase{1, "alt+y", 1},     // Yes
                      BoxCase{1, "alt+n", 0},     // No
                      BoxCase{1, "Escape", 0},    // closed without an answer: as No
                      BoxCase{0, "Return", 1}));  // a notice's OK

// The text reaches the dialog as it is, never as a format.
TEST(MessageBox, ShowsPercentSignsAsTheyAre) {
  REQUIRE_DISPLAY();
  static std::string shown;
  shown.clear();
  g_timeout_add(
      200,
      [](gpointer) -> gboolean {
        GList* all = gtk_window_list_toplevels();
        for (GList* w = all; w; w = w->next)
          if (GTK_IS_MESSAGE_DIALOG(w->data)) {
            gchar* text = nullptr;
            g_object_get(w->data, "text", &text, nullptr);
            shown = text ? text : "";
            g_free(text);
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
          }
        g_list_free(all);
        return FALSE;
      },
      nullptr);
  EXPECT_EQ(MessageBoxW(0, L"100%s done %d \u00e9", L"", 0), 1);
  EXPECT_EQ(shown, "100%s done %d \xc3\xa9");
}

TEST(MessageBox, HookAnswersWithoutADialog) {
  messageBoxHook = [](const wchar_t* text, const wchar_t*, int type) {
    return (type != 0 && std::wstring(text) == L"Sure?") ? 1 : 7;
  };
  EXPECT_EQ(MessageBoxMy(0, L"Sure?", L"", 1), 1);
  EXPECT_EQ(MessageBoxW(0, L"Other", L"", 0), 7);
  messageBoxHook = nullptr;
}

// ---- File choosers --------------------------------------------------------------

TEST(FileChooser, OpenReturnsTheTypedPath) {
  REQUIRE_DISPLAY();
  std::string folder = cvtest::freshFolder("open chooser");
  std::string file = folder + "/picture.png";
  std::ofstream(file) << "x";
  std::wstring answer;
  {
    // From a real folder (Alt+Home: the home folder) rather than the recent
    // files the chooser starts in, a typed "/" opens the location entry.
    // The chooser lists the folder after Alt+Home has returned; keys typed
    // while it replaces the list go to the list, not to the entry, so the
    // path waits for the listing of the small home folder.
    KeysToDialog keys({"key alt+Home", "sleep 1.5", "type --delay 50 '" + file + "'", "key Return"});
    answer = MacOpenDialog();
    ASSERT_FALSE(keys.fired());
  }
  EXPECT_EQ(answer, stringToWstring(file));
  EXPECT_EQ(dialogReturnString, answer);
}

TEST(FileChooser, CancelReturnsNothingChosen) {
  REQUIRE_DISPLAY();
  for (const char* cancel : {"Escape", "alt+c"}) {
    dialogReturnString = L"stale";
    KeysToDialog keys(cancel);
    EXPECT_EQ(MacOpenDialog(), L"") << cancel;
    EXPECT_EQ(dialogReturnString, L"") << cancel;
  }
}

TEST(FileChooser, SaveProposesTheName) {
  REQUIRE_DISPLAY();
  // An empty folder, so no completion list pops up over the name.
  std::string folder = cvtest::freshFolder("save chooser");
  std::wstring answer;
  {
    // The folder typed in front of the proposed name, then Save.
    KeysToDialog keys({"key Home", "type --delay 50 '" + folder + "/'", "key alt+s"});
    answer = MacSave(L"Sk\u00e9tch.cvd");
    ASSERT_FALSE(keys.fired());
  }
  EXPECT_EQ(answer, stringToWstring(folder) + L"/Sk\u00e9tch.cvd");
}

TEST(FileChooser, HookAnswersEveryKind) {
  static int seenKind;
  static std::wstring seenName;
  fileChooserHook = [](int kind, const std::wstring& proposed) {
    seenKind = kind;
    seenName = proposed;
    return std::wstring(L"/chosen");
  };
  EXPECT_EQ(myOpenDialog(L"*.png", 0), L"/chosen");
  EXPECT_EQ(seenKind, 0);
  EXPECT_EQ(chooseFolderDialog(), L"/chosen");
  EXPECT_EQ(seenKind, 2);
  // No documents exist here: the name is the one of a new document.
  EXPECT_EQ(mySaveDialog(L"mp4", 0), L"/chosen");
  EXPECT_EQ(seenKind, 1);
  EXPECT_EQ(seenName, L"Untitled.mp4");
  fileChooserHook = nullptr;
}

TEST(FileChooser, ProposedNames) {
  struct Case {
    const wchar_t* key;
    const wchar_t* docName;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"mp4", L"Painting.cvd", L"Painting.mp4"},
      {L"mp4", L"Untitled", L"Untitled.mp4"},
      {L"mp4", L"a.b.cvd", L"a.b.mp4"},
      {L"cvnbrushes", L"Painting.cvd", L"Untitled.cvnbrushes"},
      {L"cvnui", L"x", L"Untitled.cvnui"},
      {L"cvngrad", L"x", L"Untitled.cvngrad"},
      {L"cvnkbd", L"x", L"Untitled.cvnkbd"},
      {L"cvncc", L"x", L"Untitled.cvncc"},
      {L"cvncollib", L"x", L"Untitled.cvncollib"},
      {L"cvnscript", L"x", L"Untitled.cvnscript"},
      {L"Cvnrstates", L"x", L"Untitled.cvnrstates"},
      {L"cvnstab", L"x", L"Untitled.cvnstab"},
      // Keys compare exactly: another case is a Save As.
      {L"cvnrstates", L"x", L"x.cvd"},
      {L"PNG (*.png)", L"sketch.png", L"sketch.png"},
      {L"PNG (*.png)", L"sketch", L"sketch.cvd"},
      {L"PNG (*.png)", L"photo.jpeg", L"photo.jpeg.cvd"},
      {L"", L".cvd", L".cvd"},
      {L"", L"ab", L"ab.cvd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(saveDialogProposedName(c.key, c.docName), c.expected)
        << std::wstring(c.key) << L" / " << c.docName;
}

// ---- Launchers -------------------------------------------------------------------

// A folder of stand-in programs on PATH: each writes its argument count and
// arguments to a record file, then waits until it is told to go.
class Launchers : public ::testing::Test {
 protected:
  void SetUp() override {
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    bin_ = cvtest::freshFolder("launch-bin");
    record_ = bin_ + "/record";
    go_ = bin_ + "/go";
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::ofstream(go_) << "";
  }
  void fakeProgram(const std::string& name) {
    std::string path = bin_ + "/" + name;
    // Full paths to the tools: PATH may hold only the stand-ins. The wait
    // ends on its own after a while, should the test never say go.
    std::ofstream(path) << "#!/bin/sh\n"
                        << "{ echo \"" << name << " $#\"; printf '%s\\n' \"$1\"; } > '" << record_
                        << ".tmp'\n/bin/mv '" << record_ << ".tmp' '" << record_ << "'\n"
                        << "i=0; while [ ! -e '" << go_ << "' ] && [ $i -lt 600 ]; do "
                        << "/bin/sleep 0.05; i=$((i+1)); done\n";
    chmod(path.c_str(), 0755);
  }
  // Only the stand-ins and the shell's own tools are reachable.
  void usePath() { setenv("PATH", (bin_ + ":/bin:/usr/bin").c_str(), 1); }
  void useOnlyFakes() { setenv("PATH", bin_.c_str(), 1); }
  std::string waitForRecord() {
    for (int i = 0; i < 400; i++) {
      std::ifstream in(record_);
      if (in) {
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return "(never started)";
  }
  std::string oldPath_, bin_, record_, go_;
};

TEST_F(Launchers, PathIsOneArgumentWithoutShellAndNotWaitedFor) {
  fakeProgram("xdg-open");
  fakeProgram("nautilus");
  usePath();
  // Blanks, quotes and shell syntax must arrive as they are, and non-ASCII
  // characters in the locale's encoding.
  const std::wstring folder = L"/tmp/\u041f\u0430\u043f\u043a\u0430 $(touch x); 'a' \"b\" *";
  // The stand-in waits for "go", so returning at all shows the call does
  // not wait for the program.
  EXPECT_EQ(ShellExecuteW(0, L"open", folder.c_str(), nullptr, nullptr, 0), 1);
  EXPECT_EQ(waitForRecord(), "xdg-open 1\n" + wstringToStringMy(folder) + "\n");
  std::ofstream(go_) << "";
  // The started program is not left as a zombie of ours: it was handed to
  // the system, and the short-lived starter has been reaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(Launchers, FallBackToTheNamedProgramsWithoutXdgOpen) {
  fakeProgram("firefox");
  fakeProgram("nautilus");
  useOnlyFakes();
  setenv("CORVENDALE_SITE", "localhost:8123", 1);
  EXPECT_EQ(ShellExecute(0, nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(waitForRecord(), "firefox 1\nhttps://localhost:8123/help.html\n");
  unsetenv("CORVENDALE_SITE");
  std::remove(record_.c_str());
  openExplorerAtPath(L"/some folder");
  EXPECT_EQ(waitForRecord(), "nautilus 1\n/some folder\n");
}

TEST_F(Launchers, NothingToStartIsReportedAsNotStarted) {
  useOnlyFakes();
  EXPECT_EQ(ShellExecuteW(0, nullptr, L"/tmp", nullptr, nullptr, 0), 0);
  EXPECT_FALSE(launchDetached({"no-such-program"}, "x"));
}

}  // namespace
