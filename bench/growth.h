// The main of a compile benchmark program. With --growth [part of a name] it checks instead
// that each of its compile shapes (those whose name holds that part) grows as it should: every
// shape is built at size n and 2n, and one whose processor time per build grows by more than
// 2.4 for a linear shape (1.2 x 2; 3.0 would let n^1.58 pass), or 1.5 x 2^k for a shape known
// to grow as n^k, k = 2 or 3, fails. The figures are printed, the status is 1 when one
// shape fails. The ratio is taken within one run, so that it does not depend on the machine.
// bench/smoke.sh runs it. Otherwise Google Benchmark runs as usual.
#ifndef BENCH_GROWTH_H
#define BENCH_GROWTH_H

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct GrowthShape {
  std::string name;  // the benchmark's
  long n;            // the smaller size
  int exponent;      // of the known growth: 1 linear, 2 quadratic
  std::function<void(long)> build;
};

// The process's processor time (every thread's: the compile runs on a thread of its own), less
// disturbed than the wall clock by other work on the machine.
inline double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor seconds per build of size n: as many builds as take 0.2 s (one at least), so that
// a quick shape is not timed by the clock's grain.
inline double seconds_per_build(const GrowthShape& s, long n) {
  const double start = processor_seconds();
  long builds = 0;
  double spent = 0;
  do {
    s.build(n);
    ++builds;
    spent = processor_seconds() - start;
  } while (spent < 0.2);
  return spent / static_cast<double>(builds);
}

// Set while size 2n is built: what the alarm says before it ends the run, a build that does
// not end in its time being one that grows far faster than it should (an exponential one).
inline char* overrun_text() {
  static char text[256];
  return text;
}

extern "C" inline void growth_overrun(int) {
  const char* text = overrun_text();
  ssize_t written = write(1, text, std::strlen(text));
  (void)written;
  _exit(1);
}

// Time per build at 2n over time per build at n: both sizes in turn, five times, the best of
// each, so that what a long run leaves in the heap weighs on both alike. Each round has at most
// 60 s for size n, and 10 s or 20 times the bound over size n's time for size 2n: past that
// the run ends.
inline double growth_ratio(const GrowthShape& s, double bound, double& small, double& large) {
  small = large = 1e300;
  std::signal(SIGALRM, growth_overrun);
  for (int round = 0; round < 5; ++round) {
    std::snprintf(overrun_text(), 256, "%-40s n %7ld more than 60 s: FAILED\n", s.name.c_str(), s.n);
    alarm(60);
    small = std::min(small, seconds_per_build(s, s.n));
    const unsigned limit = static_cast<unsigned>(std::max(10.0, 20 * bound * std::max(small, 0.2)));
    std::snprintf(overrun_text(), 256, "%-40s n %7ld %9.4f s  2n more than %u s: FAILED\n", s.name.c_str(), s.n, small,
                  limit);
    alarm(limit);
    large = std::min(large, seconds_per_build(s, 2 * s.n));
    alarm(0);
  }
  return large / small;
}

// The shapes whose name holds only ("" for every one). A shape past its bound is measured once
// more, and fails when it is past it again: a burst of other work on the machine does not fail
// it, a growth of its own does.
inline int growth_check(const std::vector<GrowthShape>& shapes, const std::string& only) {
  int failed = 0;
  for (const GrowthShape& s : shapes) {
    if (s.name.find(only) == std::string::npos) continue;
    const double bound = s.exponent == 1 ? 2.4 : 1.5 * std::pow(2.0, s.exponent);
    for (int again = 0; again < 2; ++again) {
      double small = 0, large = 0;
      const double ratio = growth_ratio(s, bound, small, large);
      const bool ok = ratio <= bound;
      std::printf("%-40s n %7ld %9.4f s  2n %9.4f s  ratio %5.2f  (bound %4.1f) %s\n", s.name.c_str(), s.n, small,
                  large, ratio, bound, ok ? "ok" : again == 0 ? "past the bound: measured again" : "FAILED");
      std::fflush(stdout);
      if (ok) break;
      failed += again;
    }
  }
  return failed == 0 ? 0 : 1;
}

inline int growth_or_benchmarks(int argc, char** argv, const std::vector<GrowthShape>& shapes) {
  if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--growth") == 0)
    return growth_check(shapes, argc == 3 ? argv[2] : "");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#endif
