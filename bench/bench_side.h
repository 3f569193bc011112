// The side of the big test pictures the benchmarks work on: 4096, or the
// smaller multiple of 512 CV_BENCH_SIDE asks for (the test run only checks
// that each benchmark works).
#pragma once
#include <cstdlib>

inline int benchSide() {
  const char* env = std::getenv("CV_BENCH_SIDE");
  const int side = env ? std::atoi(env) : 0;
  return side >= 512 && side <= 4096 ? side / 512 * 512 : 4096;
}
