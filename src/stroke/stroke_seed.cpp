// The C library's rand() is an additive generator over 31 words: srand fills
// them from the seed with a multiplicative congruential step and throws the
// first 310 numbers away. The same words are worked out here without the
// library's lock and per-number calls, and handed to the library as its
// state with setstate, so every later rand() and srand anywhere in the
// program goes on exactly as after srand(seed). Where the library keeps its
// state otherwise (checked once, against srand itself), srand is used.
#include "stroke/stroke_seed.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kDegree = 31, kType = 3, kTypes = 5;

// A state buffer as initstate and setstate take it: one word naming the
// generator's type and read position, then the 31 words.
struct _randstate {
  int32_t words[1 + kDegree];
};

// 16807^(i - 1) modulo 2^31 - 1 for i = 1..30: word i of the seeded state
// is word 1 times this, so a run of words can start anywhere.
constexpr int64_t kModulus = 2147483647;
struct _powers {
  uint64_t v[kDegree];
};
constexpr _powers makePowers() {
  _powers t{};
  uint64_t p = 1;
  for (int i = 1; i < kDegree; ++i) {
    t.v[i] = p;
    p = p * 16807 % uint64_t(kModulus);
  }
  return t;
}
constexpr _powers kPowers = makePowers();

void fill(_randstate& s, unsigned seed) {
  if (seed == 0) seed = 1;
  // x[n] for n >= 34 is x[n - 31] + x[n - 3], the library's additive step
  // written out; x[31..33] repeat words 0..2, where its first steps read.
  uint32_t x[344];
  int64_t w = int32_t(seed);
  x[0] = uint32_t(w);
  // The library's step of the congruential generator gives 16807 w modulo
  // 2^31 - 1 in 0 .. 2^31 - 2, also for a seed above 2^31 - 1 (negative as a
  // word).
  w = 16807 * w % kModulus;
  if (w < 0) w += kModulus;
  x[1] = uint32_t(w);
  // Words 2..30 in three runs side by side, from words 1, 12 and 22: the
  // next word of a run is 16807 times the last, whose product below 2^46
  // folds to the residue in one step (2^31 is 1 modulo 2^31 - 1).
  auto fold = [](uint64_t p) {
    const uint64_t r = (p & uint64_t(kModulus)) + (p >> 31);
    return r >= uint64_t(kModulus) ? r - uint64_t(kModulus) : r;
  };
  auto start = [&](int i) { return uint32_t(fold(fold(kPowers.v[i] * uint64_t(w)))); };
  x[2] = uint32_t(fold(16807 * uint64_t(x[1])));
  x[12] = start(12);
  x[22] = start(22);
  // The third run's last step makes a word 31 that is set again below.
  for (int i = 3; i < 12; ++i) {
    x[i] = uint32_t(fold(16807 * uint64_t(x[i - 1])));
    x[i + 10] = uint32_t(fold(16807 * uint64_t(x[i + 9])));
    x[i + 20] = uint32_t(fold(16807 * uint64_t(x[i + 19])));
  }
  x[31] = x[0], x[32] = x[1], x[33] = x[2];
  // The 310 numbers srand throws away, in three running sums side by side
  // in the first three lanes of a vector: each step adds x[n - 31..n - 29]
  // and stores x[n..n + 2]. The fourth lane sums along unused; its word,
  // x[n + 3], is written again by the next step.
  using _lanes = uint32_t __attribute__((vector_size(16)));
  x[34] = 0;
  _lanes sums;
  std::memcpy(&sums, x + 31, sizeof sums);
#pragma GCC unroll 4
  for (int n = 34; n < 343; n += 3) {
    _lanes add;
    std::memcpy(&add, x + n - 31, sizeof add);
    sums += add;
    std::memcpy(x + n, &sums, sizeof sums);
  }
  x[343] = sums[0] + x[312];
  // The last 31 numbers are the state, each at its place in the ring (313
  // is 3 modulo 31); the read position is back at 0 and the write position
  // at 3.
  int32_t* st = s.words + 1;
  std::memcpy(st + 3, x + 313, 28 * sizeof *x);
  std::memcpy(st, x + 341, 3 * sizeof *x);
  s.words[0] = kTypes * 0 + kType;
}

// Two buffers in turn: the one being filled is never the library's current.
_randstate states[2];
int next = 0;

bool sameAsLibrary() {
  for (const unsigned seed : {1u, 12345u, 0x80000000u, 0xfffffff0u}) {
    std::srand(seed);
    int expect[40];
    for (int& v : expect) v = std::rand();
    fill(states[next], seed);
    char* old = setstate(reinterpret_cast<char*>(states[next].words));
    next ^= 1;
    bool same = old != nullptr;
    for (const int v : expect) same = same && std::rand() == v;
    if (!same) return false;
  }
  return true;
}

bool ownLayout() {
  static const bool same = sameAsLibrary();
  return same;
}

}  // namespace

void restartRand(unsigned seed) {
  if (!ownLayout()) {
    std::srand(seed);
    return;
  }
  fill(states[next], seed);
  setstate(reinterpret_cast<char*>(states[next].words));
  next ^= 1;
}

// setstate writes the read position into the state it leaves: the library
// holds an empty state of type 0 for the moment the words are copied.
void keepRandPlace(_randplace& place) {
  static_assert(sizeof place.words == sizeof(_randstate));
  place.kept = false;
  if (!ownLayout()) return;
  static _randstate parked{};
  char* const current = setstate(reinterpret_cast<char*>(parked.words));
  if (!current) return;
  std::memcpy(place.words, current, sizeof place.words);
  setstate(current);
  place.kept = true;
}

void resumeRandPlace(const _randplace& place) {
  if (!place.kept || !ownLayout()) return;
  std::memcpy(states[next].words, place.words, sizeof place.words);
  setstate(reinterpret_cast<char*>(states[next].words));
  next ^= 1;
}
