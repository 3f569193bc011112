// The stopwatch `Timer`: elapsed wall-clock time with microsecond
// resolution. Its instance `MyTimer` is the program's clock.
#pragma once
#include <sys/time.h>

#include "foundation/foundation_globals.h"

class Timer {
 public:
  double startTimeInMicroSec = 0;
  double endTimeInMicroSec = 0;
  int stopped = 0;
  timeval startCount{};
  timeval endCount{};

  void start();  // running, from now
  void stop();   // freezes the elapsed time
  // Time from start to now (to the stop while stopped).
  double getElapsedTimeInMicroSec();
  double getElapsedTimeInMilliSec();
  double getElapsedTimeInSec();
  double getElapsedTime();  // seconds
};
