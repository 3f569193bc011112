// Launchers of the browser and the file manager.
#include "platform/launchers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_records.h"
#include "platform/version_check.h"

extern char** environ;

namespace {

// The program's full path, searched on PATH the way a shell would; empty
// when it is not there.
std::string findOnPath(const char* program) {
  std::string name = program;
  if (name.find('/') != std::string::npos) return access(program, X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return std::string();
}

// Starts path with arg without waiting for it: a short-lived child starts
// the program and exits at once, so the program is handed to the system's
// reaper. Between fork and exec only async-signal-safe calls are made, as
// other threads may hold locks at the fork.
bool spawnDetached(const std::string& path, const std::string& arg) {
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), const_cast<char*>(arg.c_str()),
                             nullptr};
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t grandchild = fork();
    if (grandchild == 0) {
      execve(argv[0], argv.data(), environ);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int32_t showInFileManager(std::wstring_view path) {
  std::string arg;
  if (!wideToLocale(path, 4095, arg)) return 0;
  return launchDetached({"xdg-open", "nautilus"}, arg) ? 1 : 0;
}

}  // namespace

bool launchDetached(std::initializer_list<const char*> programs, const std::string& arg) {
  for (const char* program : programs) {
    std::string path = findOnPath(program);
    if (!path.empty()) return spawnDetached(path, arg);
  }
  return false;
}

std::string helpPageAddress() { return "https://" + vendorSiteHost() + "/help.html"; }

int32_t ShellExecute(int, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int) {
  return launchDetached({"xdg-open", "firefox"}, helpPageAddress()) ? 1 : 0;
}

int32_t ShellExecuteW(int, const wchar_t*, const wchar_t* file, const wchar_t*, const wchar_t*,
                      int) {
  return showInFileManager(file ? file : L"");
}

void openExplorerAtPath(std::wstring_view path) { showInFileManager(path); }
