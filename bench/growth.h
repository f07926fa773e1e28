// The main of a compile benchmark program. With --growth [part of a name] it checks instead
// that each of its compile shapes (those whose name holds that part) grows as it should: every
// shape is built at size n and 2n, and one whose processor time per build grows by more than
// 1.5 x 2^k for a shape known to grow as n^k fails: 3 for a linear shape, which a quadratic one
// (4) passes never and n^1.58 just does; k = 2 or 3, or 4 for one that doubles at every level,
// checked at 6 levels. A linear shape's time grows by more than its work where its tables leave
// a core's caches: valseq's instructions grow by 2.08 from 1,000 to 2,000 and its time by 2.6 to
// 2.8 on a machine with 2 MB of second-level cache a core. The figures are printed, the status
// is 1 when one shape fails. The ratio is taken within one run, so that it does not depend on
// the machine's speed, each measure in a fresh process, so that it does not depend on the builds
// before it.
// bench/smoke.sh runs it. Otherwise Google Benchmark runs as usual.
#ifndef BENCH_GROWTH_H
#define BENCH_GROWTH_H

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// What the alarm says before it ends a measuring process, a build that does not end in its
// time being one that grows far faster than it should (an exponential one).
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

// seconds_per_build(s, n) in a process of its own, given limit seconds, after one build of
// size n that is not timed: the modules and tables that builds of other sizes left (they live
// until the process ends) weigh on no measure, and every measure, of either size, starts with
// a heap that has held one such build. A process that ends otherwise (past its limit, having
// said so) ends this one with status 1.
inline double measured_apart(const GrowthShape& s, long n, unsigned limit) {
  int channel[2];
  if (pipe(channel) != 0) {
    std::perror("growth: pipe");
    std::exit(1);
  }
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("growth: fork");
    std::exit(1);
  }
  if (child == 0) {
    close(channel[0]);
    std::signal(SIGALRM, growth_overrun);
    alarm(limit);
    s.build(n);
    const double seconds = seconds_per_build(s, n);
    _exit(write(channel[1], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds) ? 0 : 1);
  }
  close(channel[1]);
  double seconds = 0;
  const bool got = read(channel[0], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
  return seconds;
}

// Time per build at 2n over time per build at n: seven rounds, each measuring both sizes side
// by side (in turn first), the median of the rounds' ratios, so that other work on the machine,
// which comes and goes, weighs on both sizes of a round alike and a burst on one round does not
// count; small and large are the medians of the times. Each measure of size n has at most 60 s,
// of size 2n 20 s or 40 times the bound over size n's time: past that the run ends.
inline double growth_ratio(const GrowthShape& s, double bound, double& small, double& large) {
  constexpr int kRounds = 7;
  std::vector<double> ratios, smalls, larges;
  for (int round = 0; round < kRounds; ++round) {
    auto measure_small = [&] {
      std::snprintf(overrun_text(), 256, "%-40s n %7ld more than 60 s: FAILED\n", s.name.c_str(), s.n);
      smalls.push_back(measured_apart(s, s.n, 60));
    };
    auto measure_large = [&] {
      const double known = smalls.empty() ? 0.2 : *std::max_element(smalls.begin(), smalls.end());
      const unsigned limit = static_cast<unsigned>(std::max(20.0, 40 * bound * std::max(known, 0.2)));
      std::snprintf(overrun_text(), 256, "%-40s n %7ld %9.4f s  2n more than %u s: FAILED\n", s.name.c_str(), s.n,
                    known, limit);
      larges.push_back(measured_apart(s, 2 * s.n, limit));
    };
    if (round % 2 == 0) {
      measure_small();
      measure_large();
    } else {
      measure_large();
      measure_small();
    }
    ratios.push_back(larges.back() / smalls.back());
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  small = median(smalls);
  large = median(larges);
  return median(ratios);
}

// The shapes whose name holds only ("" for every one). A shape past its bound is measured
// again, twice at most, and fails when it is past it each time: a burst of other work on the
// machine does not fail it, a growth of its own does.
inline int growth_check(const std::vector<GrowthShape>& shapes, const std::string& only) {
  int failed = 0;
  for (const GrowthShape& s : shapes) {
    if (s.name.find(only) == std::string::npos) continue;
    const double bound = 1.5 * std::pow(2.0, s.exponent);
    for (int again = 0; again < 3; ++again) {
      double small = 0, large = 0;
      const double ratio = growth_ratio(s, bound, small, large);
      const bool ok = ratio <= bound;
      std::printf("%-40s n %7ld %9.4f s  2n %9.4f s  ratio %5.2f  (bound %4.1f) %s\n", s.name.c_str(), s.n, small,
                  large, ratio, bound, ok ? "ok" : again < 2 ? "past the bound: measured again" : "FAILED");
      std::fflush(stdout);
      if (ok) break;
      failed += again == 2 ? 1 : 0;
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
