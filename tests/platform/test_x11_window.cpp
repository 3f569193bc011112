// The stylus set-up on fake device lists, the swap thread, frame timing,
// and the real window (in a child process started by e2e_main_window.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "foundation/options.h"
#include "foundation/stopwatch.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/x11_window.h"

// X11 defines macros that clash with C++ names: its headers come last.
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

TEST(StylusDevice, FirstStylusWithInputClassesWins) {
  struct Case {
    const char* name;
    std::vector<_inputdevinfo> devices;
    int chosen;
  };
  const Case cases[] = {
      {"pad and eraser lose",
       {{"Virtual core pointer", 2}, {"Pen pad", 3}, {"Pen eraser", 4}, {"Pen stylus", 4}},
       3},
      {"word anywhere in the name", {{"Wacom Intuos Pro M Pen stylus", 3}}, 0},
      {"first of two", {{"Pen stylus", 3}, {"Other stylus", 3}}, 0},
      {"no input class is passed over", {{"Pen stylus", 0}, {"Second stylus", 1}}, 1},
      {"case matters", {{"Pen Stylus", 3}, {"STYLUS", 3}}, -1},
      {"no stylus", {{"Virtual core keyboard", 1}, {"Pen eraser", 3}}, -1},
      {"empty list", {}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseStylusDevice(c.devices), c.chosen) << c.name;
}

TEST(StylusDevice, EventTypesFromTheOpenedClasses) {
  // A key class twice (the last counts), buttons, valuators, focus and
  // "other"; no proximity class.
  std::vector<_devclassinfo> classes = {
      {kXiKeyClass, 60}, {kXiButtonClass, 70}, {kXiValuatorClass, 80},
      {kXiFocusClass, 90}, {kXiOtherClass, 100}, {kXiKeyClass, 66}};
  _gninputevent t;
  t.proximityInType = 55;  // overwritten with 0: the device lacks the class
  std::vector<unsigned long> ev;
  readStylusEventTypes(classes, 9, t, ev);
  EXPECT_EQ(t.keyPressType, 66);
  EXPECT_EQ(t.keyReleaseType, 67);
  EXPECT_EQ(t.focusInType, 90);
  EXPECT_EQ(t.focusOutType, 91);
  EXPECT_EQ(t.buttonPressType, 70);
  EXPECT_EQ(t.buttonReleaseType, 71);
  EXPECT_EQ(t.proximityInType, 0);
  EXPECT_EQ(t.proximityOutType, 0);
  EXPECT_EQ(t.motionType, 80);
  EXPECT_EQ(t.stateNotifyType, 100);
  EXPECT_EQ(t.mappingNotifyType, 101);
  EXPECT_EQ(t.changeNotifyType, 102);
  std::vector<unsigned long> expected;
  for (int type : {66, 67, 90, 91, 70, 71, 80, 100, 101, 102})
    expected.push_back(9ul << 8 | unsigned(type));
  EXPECT_EQ(ev, expected);
}

TEST(StylusDevice, AxesTheDeviceLacksKeepTheirValues) {
  _lstylus s;
  s.pressureMax = 111;
  s.tiltXMax = 22;
  s.rotationMax = 33;
  // Two axes only, after classes that carry none.
  int unknown = readStylusAxes({{kXiKeyClass, {}, 0},
                                {kXiButtonClass, {}, 0},
                                {kXiFeedbackClass, {}, 0},
                                {kXiValuatorClass, {32767, 16383}, 2540},
                                {kXiFocusClass, {}, 0},
                                {kXiProximityClass, {}, 0}},
                               s);
  EXPECT_EQ(s.xMax, 32767);
  EXPECT_EQ(s.yMax, 16383);
  EXPECT_EQ(s.xResolution, 2540);
  EXPECT_EQ(s.pressureMax, 111);
  EXPECT_EQ(s.tiltXMax, 22);
  EXPECT_EQ(s.rotationMax, 33);
  EXPECT_EQ(unknown, 2);  // feedback and proximity

  readStylusAxes({{kXiValuatorClass, {1, 2, 3, 4, 5, 6, 7}, 9}}, s);
  EXPECT_EQ(s.pressureMax, 3);
  EXPECT_EQ(s.tiltXMax, 4);
  EXPECT_EQ(s.tiltYMax, 5);
  EXPECT_EQ(s.rotationMax, 6);
  // A valuator class without axes changes nothing, its resolution included.
  readStylusAxes({{kXiValuatorClass, {}, 77}}, s);
  EXPECT_EQ(s.xResolution, 9);
}

TEST(SwapThread, RunsOnlyWhileThePreferenceAsks) {
  opt.swapThread = 0;
  mthr.swapRequest = 1;
  disableVsync();
  EXPECT_EQ(mthr.vsyncRun.load(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(mthr.swapRequest.load(), 1);  // nobody took the frame

  opt.swapThread = 1;
  disableVsync();
  EXPECT_EQ(mthr.vsyncRun.load(), 1);
  // The thread presents the waiting frame and clears the request.
  for (int i = 0; i < 2000 && mthr.swapRequest.load() == 1; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(mthr.swapRequest.load(), 0);

  opt.swapThread = 0;
  disableVsync();
  EXPECT_EQ(mthr.vsyncRun.load(), 0);
  // Let the detached thread see the flag before the test ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  mthr.swapRequest = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(mthr.swapRequest.load(), 1);
  mthr.swapRequest = 0;
}

// Frame timing on a stopped clock whose reading the test sets.
TEST(FrameTiming, HerzAndFrameRateFollowTheClock) {
  Timer saved = MyTimer;
  auto setClockMs = [](long ms) {
    MyTimer.stopped = 1;
    MyTimer.startCount = timeval{0, 0};
    MyTimer.endCount = timeval{ms / 1000, (ms % 1000) * 1000};
  };
  setClockMs(0);
  CalculateHerz();
  setClockMs(40);
  CalculateHerz();
  EXPECT_NEAR(FPSherz, 0.040, 1e-6);
  EXPECT_EQ(timeGetTime(), 40);

  // 7 frames up to 501 ms: the window closes, FPS = 2 x 7, and the next
  // window starts at exactly 500 ms.
  FPS = -1;
  for (long t : {100, 200, 300, 400, 450, 480}) {
    setClockMs(t);
    CalculateFrameRate();
  }
  EXPECT_EQ(FPS, -1);
  setClockMs(501);
  CalculateFrameRate();
  EXPECT_EQ(FPS, 14);
  setClockMs(1000);
  CalculateFrameRate();
  EXPECT_EQ(FPS, 14);
  setClockMs(1001);  // past 500 + 500, not 501 + 500
  CalculateFrameRate();
  EXPECT_EQ(FPS, 4);
  MyTimer = saved;
}

// Without an input context (the input method failed at start-up) typed
// characters still come through, by plain key lookup.
TEST(KeyCharacters, PlainLookupWithoutAnInputContext) {
  ASSERT_EQ(ic, nullptr);
  wchar_t out[20] = {};
  EXPECT_EQ(macLookupChars(nullptr, out, 20), 0);
  Display* d = XOpenDisplay(nullptr);
  if (!d) GTEST_SKIP() << "no display";
  XKeyEvent ev{};
  ev.type = KeyPress;
  ev.display = d;
  ev.keycode = XKeysymToKeycode(d, XK_a);
  EXPECT_EQ(macLookupChars(&ev, out, 20), 1);
  EXPECT_EQ(out[0], L'a');
  ev.state = ShiftMask;
  EXPECT_EQ(macLookupChars(&ev, out, 20), 1);
  EXPECT_EQ(out[0], L'A');
  ev.state = 0;
  ev.keycode = XKeysymToKeycode(d, XK_Left);  // no character
  EXPECT_EQ(macLookupChars(&ev, out, 20), 0);
  XCloseDisplay(d);
}

// Without a window connection there is no swap interval to set.
TEST(SwapInterval, NotSetWithoutAConnection) {
  ASSERT_EQ(dpy, nullptr);
  EXPECT_FALSE(macSwapIntervalOff());
}

// The child side of e2e_main_window.sh, run only when the script asks for
// it with CV_MACINIT_CHILD naming its stop file: opens the real window,
// keeps presenting red frames until the stop file appears, then closes.
TEST(MacInitChild, ShowsRedFramesUntilStopped) {
  const char* stopFile = std::getenv("CV_MACINIT_CHILD");
  if (!stopFile) GTEST_SKIP() << "run by e2e_main_window.sh";
  int32_t rc = MacInit();
  std::printf("MacInit returned %d\n", rc);
  macSwapIntervalOff();
  myHideCursor();
  std::printf("READY\n");
  std::fflush(stdout);
  for (int i = 0; i < 1200 && !std::ifstream(stopFile); i++) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    mySwapBuffers();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  macExit();
  EXPECT_EQ(dpy, nullptr);
}

}  // namespace
