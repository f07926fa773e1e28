// Build times of random programs: a fixed set of programs of the reference interpreter's
// generator (../shared/oracle/jexa_gen.py from the project's root, or $ZARIM_ORACLE), as many
// of each of its shapes (plain; loops around local scopes; automata and Mealy machines among
// the callees; the same with states re-entered from themselves while their module runs), each
// taken to its files by build_example in a process of its own. Printed: per shape the programs,
// those refused, the total processor time (every thread, user and system) and the slowest
// program; then the total, the peak memory and the slowest programs of all. With --against,
// another build_example (that of the commit before, say) builds every program too, in turn with
// this one, and both columns are printed side by side.
//
//   bench_random [--count N] [--seed S] [--limit SECONDS] [--against OTHER_BUILD_EXAMPLE]
//
// N programs per shape (100), generator seed S (1), a program ended past SECONDS of processor
// time (60; counted apart and at the limit). Status 1 when the generator cannot run.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Shape {
  const char* name;
  const char* environment;  // of the generator
};

const Shape kShapes[] = {{"plain", ""},
                         {"looplocal", "GEN_LOOPLOCAL=1 "},
                         {"machines", "GEN_MACHINES=1 "},
                         {"selfrun", "GEN_MACHINES=1 GEN_SELFRUN=1 "}};

// One build: processor seconds, peak resident MB, and how it ended.
struct Run {
  double seconds = 0;
  double peak_mb = 0;
  enum { built, refused, past_limit } end = built;
};

std::string folder_of(const std::string& file) { return file.substr(0, file.find_last_of('/') + 1); }

// build_example program out, its output dropped, at most limit seconds of processor time.
Run build(const std::string& tool, const std::string& program, const std::string& out, long limit) {
  const pid_t child = fork();
  if (child == 0) {
    rlimit cpu{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit + 1)};
    setrlimit(RLIMIT_CPU, &cpu);
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(126);
    execl(tool.c_str(), tool.c_str(), program.c_str(), out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Run r;
  int status = 0;
  rusage use{};
  if (child < 0 || wait4(child, &status, 0, &use) != child) {
    r.end = Run::refused;
    return r;
  }
  r.seconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
              static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
  r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
    r.end = Run::past_limit;
    r.seconds = std::max(r.seconds, static_cast<double>(limit));
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.end = Run::refused;
  }
  return r;
}

struct Program {
  std::string name;  // shape/pNNNNN
  std::vector<Run> runs;  // one per tool
};

struct Totals {
  double seconds = 0, peak_mb = 0;
  unsigned refused = 0, past_limit = 0;
  const Program* slowest = nullptr;
};

Totals totals(const std::vector<Program>& programs, std::size_t tool, const std::string& shape) {
  Totals t;
  for (const Program& p : programs) {
    if (!shape.empty() && p.name.rfind(shape + "/", 0) != 0) continue;
    const Run& r = p.runs[tool];
    t.seconds += r.seconds;
    t.peak_mb = std::max(t.peak_mb, r.peak_mb);
    t.refused += r.end == Run::refused ? 1 : 0;
    t.past_limit += r.end == Run::past_limit ? 1 : 0;
    if (t.slowest == nullptr || r.seconds > t.slowest->runs[tool].seconds) t.slowest = &p;
  }
  return t;
}

void print_line(const std::string& label, unsigned count, const std::vector<Program>& programs, std::size_t tools,
                const std::string& shape) {
  std::printf("%-10s %5u", label.c_str(), count);
  for (std::size_t k = 0; k < tools; ++k) {
    const Totals t = totals(programs, k, shape);
    std::printf("  | %9.2f s %7.0f MB %4u %3u  %-19s %8.3f s", t.seconds, t.peak_mb, t.refused, t.past_limit,
                t.slowest != nullptr ? t.slowest->name.c_str() : "-",
                t.slowest != nullptr ? t.slowest->runs[k].seconds : 0.0);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  unsigned count = 100, seed = 1;
  long limit = 60;
  std::vector<std::string> tools = {ZARIM_BUILD_EXAMPLE};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--count") count = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (option == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (option == "--limit") limit = std::strtol(argv[i + 1], nullptr, 10);
    else if (option == "--against") tools.push_back(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: bench_random [--count N] [--seed S] [--limit SECONDS] [--against BUILD_EXAMPLE]\n");
      return 1;
    }
  }
  const char* given = std::getenv("ZARIM_ORACLE");
  const std::string oracle = given != nullptr ? given : folder_of(__FILE__) + "../../shared/oracle";
  char scratch[] = "/tmp/zarim_bench_random_XXXXXX";
  if (mkdtemp(scratch) == nullptr) return 1;
  const std::string dir = scratch;
  std::vector<Program> programs;
  for (const Shape& s : kShapes) {
    const std::string cmd = std::string(s.environment) + "python3 '" + oracle + "/jexa_gen.py' " +
                            std::to_string(seed) + " " + std::to_string(count) + " '" + dir + "/" + s.name + "'";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "bench_random: the generator did not run: %s\n", cmd.c_str());
      return 1;
    }
    for (unsigned n = 0; n < count; ++n) {
      char base[16];
      std::snprintf(base, sizeof base, "p%05u", n);
      programs.push_back(Program{std::string(s.name) + "/" + base, {}});
    }
  }
  // Each program by every tool in turn, the first tool first on even programs, so that other
  // work on the machine weighs on both alike.
  for (std::size_t i = 0; i < programs.size(); ++i) {
    Program& p = programs[i];
    p.runs.resize(tools.size());
    for (std::size_t j = 0; j < tools.size(); ++j) {
      const std::size_t k = i % 2 == 0 ? j : tools.size() - 1 - j;
      const std::string out = dir + "/out";
      p.runs[k] = build(tools[k], dir + "/" + p.name + ".jx", out, limit);
      std::system(("rm -rf '" + out + "'").c_str());
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  std::printf("%u programs per shape, generator seed %u, limit %ld s of processor time\n", count, seed, limit);
  for (std::size_t k = 0; k < tools.size(); ++k) std::printf("  tool %zu: %s\n", k + 1, tools[k].c_str());
  std::printf("%-10s %5s", "shape", "count");
  for (std::size_t k = 0; k < tools.size(); ++k)
    std::printf("  | %11s %10s %4s %3s  %-19s %10s", "total", "peak", "ref", "lim", "slowest", "");
  std::printf("\n");
  for (const Shape& s : kShapes) print_line(s.name, count, programs, tools.size(), s.name);
  print_line("all", count * 4, programs, tools.size(), "");
  // The ten slowest of the first tool.
  std::vector<const Program*> order;
  for (const Program& p : programs) order.push_back(&p);
  std::sort(order.begin(), order.end(),
            [](const Program* a, const Program* b) { return a->runs[0].seconds > b->runs[0].seconds; });
  std::printf("slowest:\n");
  for (std::size_t i = 0; i < order.size() && i < 10; ++i) {
    std::printf("  %-20s", order[i]->name.c_str());
    for (const Run& r : order[i]->runs)
      std::printf(" %8.3f s %6.0f MB%s", r.seconds, r.peak_mb,
                  r.end == Run::past_limit ? " (past the limit)" : r.end == Run::refused ? " (refused)" : "");
    std::printf("\n");
  }
  return 0;
}
