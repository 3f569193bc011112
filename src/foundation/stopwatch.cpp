/*
 * Measures elapsed wall-clock time as the difference of two clock readings; the other getters
 * scale the microsecond result.
 */
#include "foundation/stopwatch.h"

#include <cstddef>

void Timer::start() {
  stopped = 0;
  gettimeofday(&startCount, nullptr);
}

void Timer::stop() {
  stopped = 1;
  gettimeofday(&endCount, nullptr);
}

double Timer::getElapsedTimeInMicroSec() {
  // While running, each query moves endCount to now; after stop() it stays put.
  if (!stopped) gettimeofday(&endCount, nullptr);
  // Seconds become microseconds in double, so 2 s and 5 µs give 2000005.
  startTimeInMicroSec = startCount.tv_sec * 1000000.0 + startCount.tv_usec;
  endTimeInMicroSec = endCount.tv_sec * 1000000.0 + endCount.tv_usec;
  return endTimeInMicroSec - startTimeInMicroSec;
}

double Timer::getElapsedTimeInMilliSec() { return getElapsedTimeInMicroSec() * 0.001; }

double Timer::getElapsedTimeInSec() { return getElapsedTimeInMicroSec() * 0.000001; }

double Timer::getElapsedTime() { return getElapsedTimeInSec(); }
