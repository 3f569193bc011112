// The version check against a small HTTP server on 127.0.0.1.
#include <memory>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/test_support.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "platform/version_check.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// Answers every request with one canned reply; "" closes the connection
// without a word, and hold keeps it open without answering.
class TinyServer {
 public:
  // Port 0 lets the kernel pick a free port, and getsockname reads the choice back into port_. The
  // socket is listening before the thread starts, so a client that connects straight after
  // construction waits in the backlog. The thread starts in the body, when the members it uses are
  // already built.
  TinyServer(std::string reply, bool hold) : reply_(std::move(reply)), hold_(hold) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The worker sees stop_ after at most one 50 ms poll once it is idle. Only the worker fills
  // held_, so after the join the list can be closed without a lock.
  ~TinyServer() {
    stop_ = true;
    thread_.join();
    for (int c : held_) close(c);
    close(fd_);
  }
  int port() const { return port_; }
  // The worker writes request_, hence the lock. Before any request, find gives npos and the result
  // is an empty string.
  std::string firstRequestLine() {
    std::lock_guard<std::mutex> lock(m_);
    return request_.substr(0, request_.find("\r\n"));
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The short time-out brings the loop back to stop_ when no client comes; a blocking accept
      // would leave the destructor stuck in join.
      if (poll(&p, 1, 50) <= 0) continue;
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string req;
      char buf[1024];
      // TCP may deliver the header in pieces, so reading goes on to the blank line that ends it,
      // or until the client closes or fails.
      while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, size_t(n));
      }
      {
        std::lock_guard<std::mutex> lock(m_);
        // Stored before the reply goes out, so a client that has its answer can rely on
        // firstRequestLine() being up to date.
        request_ = req;
      }
      if (hold_) {
        // Kept open on purpose: closing it would look like the "no reply at all" case instead of
        // making the client wait.
        held_.push_back(c);
        continue;
      }
      // MSG_NOSIGNAL turns a client that has already hung up into an error return; SIGPIPE would
      // end the whole test program.
      if (!reply_.empty()) send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      close(c);
    }
  }
  std::string reply_;
  bool hold_;
  int fd_ = -1, port_ = 0;
  // Set by the test's thread and read by the worker, so it must be atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<int> held_;
  std::mutex m_;
  std::string request_;
};

// The length is counted from the body, so ok200("") is a well-formed success with Content-Length
// 0.
std::string ok200(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// At namespace scope because the message box hook is a lambda without captures.
std::vector<std::wstring> shownMessages;

class VersionCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GETProfilePath());
    // The result is ignored: the folder may be there from an earlier test.
    mkdir((cvtest::homeDir() + "/Corvendale").c_str(), 0777);
    versionFile_ = cvtest::homeDir() + "/Corvendale/version.ini";
    std::remove(versionFile_.c_str());
    savedIrf_ = irf;
    // The check works through the globals irf and wnd, so they point at the fixture's own objects
    // until TearDown puts the old pointers back.
    irf = &interface_;
    savedWnd_ = wnd;
    wnd = windows_;
    // This flag outlives a single check and makes later ones report, so a value left by another
    // test would break the silent cases.
    forceCheackVersion = 0;
    newVersionWindowRequests = 0;
    shownMessages.clear();
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      shownMessages.push_back(text);
      return 1;
    };
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    irf = savedIrf_;
    wnd = savedWnd_;
    forceCheackVersion = 0;
    unsetenv("CORVENDALE_SITE");
  }
  void pointAt(int port) {
    setenv("CORVENDALE_SITE", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
  }
  // Gives the file's bytes unchanged, line ends included, or an empty string when there is no
  // file.
  std::string versionFile() {
    std::ifstream in(versionFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string versionFile_;
  _INTERFACE interface_;
  _INTERFACE* savedIrf_ = nullptr;
  _wnd windows_[kWindowCount];
  _wnd* savedWnd_ = nullptr;
};

// The unasked check stays silent yet still saves the downloaded body, byte for byte, as the
// version file.
TEST_F(VersionCheck, SameVersionIsReportedOnlyWhenAsked) {
  TinyServer server(ok200("Version: 2.50-120423\r\nmore lines\r\n"), false);
  pointAt(server.port());
  CheackVersion(false);
  EXPECT_TRUE(shownMessages.empty());
  EXPECT_EQ(server.firstRequestLine(), "GET /linuxversion.ini HTTP/1.1");
  EXPECT_EQ(versionFile(), "Version: 2.50-120423\r\nmore lines\r\n");
  CheackVersion(true);
  ASSERT_EQ(shownMessages.size(), 1u);
  EXPECT_EQ(shownMessages[0], L"You have the latest version");
  EXPECT_EQ(newVersionWindowRequests, 0);
  // Once asked for, every later check reports too.
  CheackVersion(false);
  EXPECT_EQ(shownMessages.size(), 2u);
}

// Only the number before the dash counts, and its fraction reads as hundredths: 2.6 is 2.60 and
// beats 2.50, while 2.5 equals it. A line that doesn't parse counts as not newer.
TEST_F(VersionCheck, FirstLineDecidesOnTheNewVersionWindow) {
  struct Case {
    const char* body;
    bool newer;
  };
  const Case cases[] = {
      {"Version: 2.50-120424\n", false},  // another build of the same version
      {"Version: 2.50-12042", false},
      {"Version: 2.51-010124\n", true},
      {"Version: 3.00-010124\n", true},
      {"Version: 2.6", true},              // 2.60
      {"Version: 2.5\n", false},           // 2.50, the same
      {"Version: 2.49-311299\n", false},   // older
      {"Version: 1.99\n", false},
      {"<html>Not here</html>\n", false},  // an error page sent with status 200
      {"Version: x.51\n", false},
      {"Version: 2.\n", false},
  };
  for (const Case& c : cases) {
    TinyServer server(ok200(c.body), false);
    pointAt(server.port());
    newVersionWindowRequests = 0;
    // A newer case leaves window 41 open and active. The objects are rebuilt in place, so irf and
    // wnd stay valid and the next case starts with activeWnd at -1.
    std::destroy_at(&interface_);
    std::construct_at(&interface_);
    std::destroy_at(&windows_[41]);
    std::construct_at(&windows_[41]);
    windows_[41].shown = 0;  // a fresh panel starts shown; this one is closed
    windows_[41].dirty = 0;
    CheackVersion(false);
    // For 2.51 this means one request, with window 41 shown, marked dirty, active and modal; for
    // 2.49 the fresh values must survive.
    EXPECT_EQ(newVersionWindowRequests, c.newer ? 1 : 0) << c.body;
    EXPECT_EQ(windows_[41].shown, c.newer ? 1 : 0) << c.body;
    EXPECT_EQ(windows_[41].dirty, c.newer ? 1 : 0) << c.body;
    EXPECT_EQ(interface_.activeWnd, c.newer ? 41 : -1) << c.body;
    EXPECT_EQ(interface_.modalOpen, c.newer ? 1 : 0) << c.body;
  }
  EXPECT_TRUE(shownMessages.empty());
}

// An error status, an empty reply or a dead server change nothing: the last
// version file stays, no window opens, and only a check asked for reports.
TEST_F(VersionCheck, FailedDownloadsChangeNothing) {
  struct Case {
    const char* name;
    std::string reply;
    bool hold;
  };
  const Case cases[] = {
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", false},
      {"500", "HTTP/1.1 500 Oops\r\nContent-Length: 20\r\n\r\nVersion: 9.99-000000", false},
      {"empty body", ok200(""), false},
      {"no reply at all", "", false},
      {"never answers", "", true},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // check runs.
    std::ofstream(versionFile_) << "Version: 2.50-120423\n";
    for (bool asked : {false, true}) {
      TinyServer server(c.reply, c.hold);
      pointAt(server.port());
      shownMessages.clear();
      // Sets the lasting flag directly, so the call below passes false in both rounds and only the
      // flag decides whether it reports.
      forceCheackVersion = asked;
      // A server that never answers ends in the download's time-out.
      CheackVersion(false);
      // The 500 reply carries version 9.99 in its body: if the status were ignored, a window would
      // be requested and the file overwritten.
      EXPECT_EQ(newVersionWindowRequests, 0) << c.name;
      EXPECT_EQ(versionFile(), "Version: 2.50-120423\n") << c.name;
      if (asked) {
        ASSERT_EQ(shownMessages.size(), 1u) << c.name;
        EXPECT_EQ(shownMessages[0], L"No internet connection or server not respond");
      } else {
        EXPECT_TRUE(shownMessages.empty()) << c.name;
      }
    }
  }
}

TEST_F(VersionCheck, NoServerIsReportedWhenAsked) {
  // The inner scope starts and destroys a server just to learn a port on which nothing listens any
  // more.
  int port;
  { TinyServer gone("", false); port = gone.port(); }
  pointAt(port);
  CheackVersion(true);
  ASSERT_EQ(shownMessages.size(), 1u);
  EXPECT_EQ(shownMessages[0], L"No internet connection or server not respond");
}

TEST(VendorSite, HostIsTheBuiltInOneUnlessALocalServerIsNamed) {
  unsetenv("CORVENDALE_SITE");
  EXPECT_FALSE(vendorSiteHost().empty());
  EXPECT_EQ(vendorSiteHost().find('/'), std::string::npos);
  // Taken while the variable is unset, as the value that refused settings must give.
  const std::string builtIn = vendorSiteHost();
  struct Case { const char* env; bool taken; } cases[] = {
      {"127.0.0.1:8", true},        {"localhost:43210", true}, {"127.0.0.1", true},
      {"", false},                  {"example.org", false},    {"127.0.0.1.example.org", false},
      {"127.0.0.1:80/x", false},    {"localhost:", false},     {"127.0.0.1:1234567", false},
      {"localhostile.org", false},
  };
  for (const Case& c : cases) {
    setenv("CORVENDALE_SITE", c.env, 1);
    EXPECT_EQ(vendorSiteHost(), c.taken ? std::string(c.env) : builtIn) << c.env;
  }
  unsetenv("CORVENDALE_SITE");
}

}  // namespace
