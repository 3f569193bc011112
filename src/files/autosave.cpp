// The autosave clock, autosave and drawing-step names, and pruning of the
// two folders.
#include "files/autosave.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <memory>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/background_save.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "platform/x11_window.h"

namespace {

constexpr float kMinute = 60000;
constexpr float kLongGap = 5000;  // a blocked loop (a modal dialog): not counted
constexpr size_t kStampChars = 24;  // "Mon-Dec--4-01-43-41-2026"

// Reads three characters from `at` without a bounds check; the caller must have made sure of the
// length.
bool letters(const std::wstring& s, size_t at) {
  for (size_t i = at; i < at + 3; ++i)
    if (!std::iswalpha(wint_t(s[i]))) return false;
  return true;
}

bool digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring stampNow() { return getCurTimeWstring(); }

}  // namespace

// ---- Names ------------------------------------------------------------------

std::wstring autosaveBase(const std::wstring& name) {
  // Only the last extension goes: "a.b.cvd" gives "a.b". A name whose only dot comes first is kept
  // whole, as cutting it would leave nothing.
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::wstring autosaveFileName(const std::wstring& base, const std::tm& t, const wchar_t* ext) {
  return base + L" " + timeWstringOf(t) + ext;
}

// Matches by fixed positions counted back from the end, so the base may itself hold blanks, dashes
// or dots. Pruning deletes by this answer, so a looser match would put other files in the folder
// at risk.
bool isAutosaveFileName(const std::wstring& name, const wchar_t* ext) {
  const std::wstring e(ext);
  // Room for one blank, the stamp and the extension, 29 characters for ".cvd". This also keeps s
  // at 1 or more, so reading s - 1 below stays inside the name.
  if (name.size() < 1 + kStampChars + e.size()) return false;
  if (name.compare(name.size() - e.size(), e.size(), e) != 0) return false;
  const size_t s = name.size() - e.size() - kStampChars;
  if (name[s - 1] != L' ') return false;
  // Www-Mmm-dd-hh-mm-ss-yyyy, the day either "-d" or "dd".
  if (!letters(name, s) || name[s + 3] != L'-' || !letters(name, s + 4) || name[s + 7] != L'-')
    return false;
  // Offsets count from the start of the stamp: in "Mon-Dec--4-01-43-41-2026" the day is at 8 and
  // 9, the hour at 11 and 12, and the year at 20 to 23. Only the shape is checked, not whether the
  // numbers form a real date.
  if (!(digit(name[s + 8]) || name[s + 8] == L'-') || !digit(name[s + 9])) return false;
  static const size_t kDigits[] = {11, 12, 14, 15, 17, 18, 20, 21, 22, 23};
  static const size_t kDashes[] = {10, 13, 16, 19};
  for (size_t d : kDigits)
    if (!digit(name[s + d])) return false;
  for (size_t d : kDashes)
    if (name[s + d] != L'-') return false;
  return true;
}

std::vector<std::wstring> oldestToDelete(const std::vector<std::pair<std::wstring, int32_t>>& names,
                                         int max) {
  const int n = int(names.size());
  // A full folder still loses a file, which makes room for the one about to be written.
  if (max > n) return {};
  std::vector<std::pair<std::wstring, int32_t>> byAge = names;
  // Stable: equal times keep the alphabetical order.
  std::stable_sort(byAge.begin(), byAge.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  // With max 10, 10 names lose 1 and 13 lose 4, leaving 9 either way. A max of 0 or less selects
  // all of them.
  const int count = max <= 0 ? n : n - max + 1;
  std::vector<std::wstring> out;
  for (int i = 0; i < count; ++i) out.push_back(byAge[size_t(i)].first);
  return out;
}

// ---- Folders ----------------------------------------------------------------

std::wstring _autosave::getPath(bool steps) const {
  const bool def = steps ? stepsDefaultFolder : defaultFolder;
  const std::wstring& custom = steps ? stepsCustomFolder : customFolder;
  // An empty custom folder falls back to the default even when the default is switched off. Every
  // result ends in a slash, so callers append the file name directly.
  if (def || custom.empty())
    return std::wstring(profilePath) + (steps ? L"Drawing steps/" : L"Autosaves/");
  // A chosen folder is joined with a separator, however it was typed.
  return custom.back() == L'/' ? custom : custom + L'/';
}

// Tells whether the path lies directly in the autosave folder; the drawing steps folder and
// subfolders do not count.
bool _autosave::holds(const std::wstring& path) const {
  const size_t slash = path.find_last_of(L'/');
  if (path.empty() || slash == std::wstring::npos) return false;
  // Both folders as the file system sees them: "a//b", "a/./b" or a link to
  // the folder are the same place.
  namespace fs = std::filesystem;
  std::error_code e1, e2;
  // weakly_canonical accepts parts that do not exist, so a folder not created yet can still be
  // compared.
  const fs::path mine = fs::weakly_canonical(fs::path(getPath(false)), e1);
  // The slash is kept because getPath ends in one too; a path with a trailing slash and one
  // without would compare as different.
  const fs::path theirs = fs::weakly_canonical(fs::path(path.substr(0, slash + 1)), e2);
  if (e1 || e2) return false;
  return mine.lexically_normal() == theirs.lexically_normal();
}

std::wstring _autosave::getPathCut(bool steps) const {
  const std::wstring p = getPath(steps);
  if (p.size() <= 49) return p;
  // The path has at least 50 characters here, so the first 20 and the last 30 never overlap.
  return p.substr(0, 20) + L"..." + p.substr(p.size() - 30);
}

// ---- Pruning ----------------------------------------------------------------

std::vector<std::wstring> _autosave::deleteOldFiles(bool steps) {
  // The limit covers the whole folder, not each document: the oldest files go first, whichever
  // drawing they came from. Returns the selected names without their folder.
  const std::wstring dir = getPath(steps);
  const wchar_t* ext = steps ? L".jpg" : L".cvd";
  const int max = int(steps ? stepsMaxFiles.val : maxFiles.val);
  const std::wstring pattern = dir + L"*" + ext;
  const int32_t listed = countupFilesInFolder(pattern);
  if (listed <= 0) return {};
  std::unique_ptr<std::wstring[]> items(new std::wstring[size_t(listed)]);
  _filelist list{items.get()};
  // The array was sized by the count above, and only the entries reported as filled are looked at
  // below.
  const int32_t got = createFileList(pattern, &list, listed);
  std::vector<std::pair<std::wstring, int32_t>> names;
  for (int32_t i = 0; i < got; ++i)
    if (isAutosaveFileName(items[size_t(i)], ext))
      names.emplace_back(items[size_t(i)], getFileDateTime(dir + items[size_t(i)]));
  std::vector<std::wstring> gone = oldestToDelete(names, max);
  for (const std::wstring& name : gone) myDeleteFile(dir + name);
  return gone;
}

// ---- Writing ------------------------------------------------------------------

void _autosave::saveFile() {
  _trail trail("autosave");
  // Document 0 is never autosaved, nor is an index outside the array or a closed document.
  if (!doc || cd <= 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return;
  const std::wstring dir = getPath(false);
  if (!isDirectoryExists(dir)) myCreateFolder(dir);
  // Pruning comes before the new file gets its name, so with a positive limit the folder ends at
  // the limit rather than one above it.
  deleteOldFiles(false);
  const std::wstring path = dir + autosaveBase(doc[cd].name) + L" " + stampNow() + L".cvd";
  inProgress = true;
  mthr.saver.nativeFormat.store(1);  // sequentially consistent: a full fence
  // pendingPath is set only for a save that really started. takeFinishedSave waits on it, so a
  // refused start has to clear inProgress here.
  if (mthr.saver.savePsd_inBackground(path, true)) pendingPath = path;
  else inProgress = false;
}

void _autosave::step_saveFile() {
  _trail trail("drawing step");
  if (!doc || cd <= 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return;
  const std::wstring dir = getPath(true);
  if (!isDirectoryExists(dir)) myCreateFolder(dir);
  deleteOldFiles(true);
  // No pendingPath is set for a step, so its end never touches lastPath or the crash record.
  mthr.saver.saveJpg_inBackground(dir + autosaveBase(doc[cd].name) + L" " + stampNow() + L".jpg");
}

// Picks up the result of a background autosave on the clock's own turn; does nothing while none is
// pending or the saver is still busy.
void _autosave::takeFinishedSave() {
  if (pendingPath.empty() || mthr.saver.busy.load()) return;
  inProgress = false;
  // The saver also does other saves, so success alone is not enough: its path must still be the
  // one this autosave asked for.
  const bool complete = mthr.saver.succeeded.load() == 1 && mthr.saver.savePath == pendingPath;
  if (complete) {
    lastPath = pendingPath;
    saveCrash(true);
  }
  // Cleared after a failure too, so each autosave is judged once; lastPath then keeps naming the
  // previous complete one.
  pendingPath.clear();
}

// ---- The clock ----------------------------------------------------------------

void _autosave::calculate(bool idle) { calculateAt(idle, float(timeGetTime())); }

// Takes the time in milliseconds as an argument, so the clock can be driven without the system
// timer.
void _autosave::calculateAt(bool idle, float now) {
  // The counter stops one past kRecoveryFrame, so the equality below holds on exactly one call and
  // the records are loaded once. That call goes on to the timers; earlier ones return.
  if (callCount <= kRecoveryFrame) {
    ++callCount;
    if (callCount == kRecoveryFrame) {
      loadCrash();
      loadScriptCrash();
    }
    // Nothing is saved before the recovery has read the record: an
    // autosave of this run would otherwise be offered as a crash's.
    if (callCount < kRecoveryFrame) return;
  }
  // Runs before the enabled test, so a save already under way is still concluded after autosaving
  // is switched off.
  takeFinishedSave();
  if (!enabled) return;
  // The first turn only sets the starting point; otherwise the whole system timer value would
  // count as elapsed time.
  if (!havePrevTime) {
    prevTime = now;
    havePrevTime = true;
  }
  const float d = now - prevTime;
  if (d < kLongGap) {
    timeAutosave += d;
    timeWorkspace += d;
    timeSteps += d;
    timeScript += d;
  }
  // Moves on even when the gap was not counted, so a long pause is dropped for good instead of
  // being measured again next turn.
  prevTime = now;
  const bool saving = mthr.saver.busy.load() != 0;
  // A timer is reset only when its branch runs, so a step that falls due while the user is busy or
  // a save is running is made at the first turn that allows it.
  if (stepsEnabled && !saving && timeSteps / kMinute > stepsInterval && idle) {
    step_saveFile();
    timeSteps = 0;
  }
  // Does not wait for the saver, unlike the other three, and starts over even when no hook is set.
  if (timeWorkspace / kMinute > 5 && idle) {
    if (hooks.saveWorkspace) hooks.saveWorkspace();
    timeWorkspace = 0;
  }
  // Asks the saver afresh, as the step above may have just started a job. The autosave then keeps
  // its time and waits for a later turn.
  if (!mthr.saver.busy.load() && timeAutosave / kMinute > interval && idle) {
    saveFile();
    timeAutosave = 0;
  }
  if (!mthr.saver.busy.load() && timeScript / kMinute > 1 && idle) {
    // Without a recording nothing is written, yet the minute starts over.
    if (hooks.scriptRecording && hooks.scriptRecording()) saveScriptFile();
    timeScript = 0;
  }
}
