// Reading source (.jx) files: a generated module of N interface signals (inputs and outputs,
// every other one valued), a data part of N type names, and a module body of about N
// statements, read alone and then taken on to its compiled-module text; and the shapes whose
// compile time grew faster than their size: a sequence of parallels, a wide parallel over
// distinct signals, a module of many inputs or outputs, runs of a module, many one-line
// modules, nested parallels, a chain of modules each running the next, a long wait, loops nested
// in each other's local scopes, loops whose bodies are doubled, strong aborts side by side and
// restarted by loops, an else chain; data conditions in sequence, valued locals in sequence,
// strong aborts and sustain loops with outputs of their own, strong aborts nested over
// parallels. peak_MB is the process's peak resident size so far: run one
// benchmark per process (--benchmark_filter) to read it; bytes the size of the compiled-module
// texts. --growth checks the growth of each shape (growth.h).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "g_exit.h"
#include "g_messages.h"
#include "growth.h"
#include "module.h"

#include "parse_jx.h"
#include "reader_tables.h"

namespace {

std::string generate_signals(long n) {
  std::ostringstream os;
  os << "data: Type: int; end data\nmodule big:\n";
  for (const char* kind : {"Input:", "Output:"}) {
    os << kind;
    for (long i = 0; i < n / 2; ++i)
      os << (i == 0 ? " " : ",\n  ") << kind[0] << i << (i % 2 == 0 ? ": int" : "");
    os << ";\n";
  }
  os << "nothing\nend\n";
  return os.str();
}

std::string generate_types(long n) {
  std::ostringstream os;
  os << "data:\nType:";
  for (long i = 0; i < n; ++i) os << (i == 0 ? " " : ",\n  ") << "type_" << i;
  os << ";\nend data\nmodule small: end\n";
  return os.str();
}

// Groups of eight statements (two parallel branches of a present, a wait, an emission and
// two pauses, their Pn and Sn) in one flat sequence.
// ">>" binds tighter than "||": the groups make one flat parallel of their halves, unless
// bracketed, when they follow one another.
std::string generate_statements(long n, bool in_sequence = false) {
  std::ostringstream os;
  os << "module big: Input: I; Output: O, P;\n";
  const char* open = in_sequence ? "{" : "";
  const char* close = in_sequence ? "}" : "";
  for (long i = 0; i < n / 8; ++i)
    os << (i == 0 ? "" : " >>\n") << open << "{present I emit O else pause >> wait I} || {emit P >> pause}" << close;
  os << "\nend\n";
  return os.str();
}

void read_jx(benchmark::State& state, const std::string& text, long n) {
  for (auto _ : state) {
    std::istringstream in(text);
    std::string report;
    int status = jx_read_source(in, report);
    state.PauseTiming();
    if (status != 0) {
      state.SkipWithError(report.c_str());
      break;
    }
    drop_modules(Compilation::ModTable);
    drop_data_tables();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_ReadJxSignals(benchmark::State& state) { read_jx(state, generate_signals(state.range(0)), state.range(0)); }
BENCHMARK(BM_ReadJxSignals)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadJxTypes(benchmark::State& state) { read_jx(state, generate_types(state.range(0)), state.range(0)); }
BENCHMARK(BM_ReadJxTypes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A comment line of N characters (kind 0), or one signal of a name of N characters declared
// and read (kind 1, two tokens of N): the time per character stays flat as N grows.
std::string generate_long_tokens(long n, long kind) {
  const std::string name = "S" + std::string(static_cast<size_t>(kind == 1 ? n : 1), 'x');
  const std::string comment = kind == 0 ? ";; " + std::string(static_cast<size_t>(n), 'c') + "\n" : "";
  return comment + "module big: Input: " + name + "; Output: O;\npresent " + name + " emit O\nend\n";
}

void BM_ReadJxLongTokens(benchmark::State& state) {
  read_jx(state, generate_long_tokens(state.range(0), state.range(1)), state.range(0));
}
BENCHMARK(BM_ReadJxLongTokens)
    ->ArgsProduct({{1 << 12, 1 << 16, 1 << 20, 1 << 22, 1 << 23}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_ReadJxStatements(benchmark::State& state) {
  read_jx(state, generate_statements(state.range(0)), state.range(0));
}
BENCHMARK(BM_ReadJxStatements)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// n branches, branch k "present Ik emit Ok": every branch over signals of its own.
std::string generate_distinct_parallel(long n) {
  std::ostringstream os;
  os << "module big:\nInput:";
  for (long i = 0; i < n; ++i) os << (i == 0 ? " " : ", ") << "I" << i;
  os << ";\nOutput:";
  for (long i = 0; i < n; ++i) os << (i == 0 ? " " : ", ") << "O" << i;
  os << ";\n";
  for (long i = 0; i < n; ++i) os << (i == 0 ? "" : " ||\n") << "{present I" << i << " emit O" << i << "}";
  os << "\nend\n";
  return os.str();
}

// n pure inputs and one output, or one input and n pure outputs; the body emits O0.
std::string generate_interface(long n, bool inputs) {
  std::ostringstream os;
  os << "module big:\nInput:";
  for (long i = 0; i < (inputs ? n : 1); ++i) os << (i == 0 ? " " : ", ") << "I" << i;
  os << ";\nOutput:";
  for (long i = 0; i < (inputs ? 1 : n); ++i) os << (i == 0 ? " " : ", ") << "O" << i;
  os << ";\nemit O0\nend\n";
  return os.str();
}

// n runs of a small module one after the other, each alone or followed by a pause, or n groups
// of the sequence's two branches with a third that runs it.
enum class Runs { in_sequence, with_pauses, in_groups };
std::string generate_runs(long n, Runs shape) {
  std::ostringstream os;
  os << "module Sub: Input: A; Output: B; present A emit B >> pause end\n"
     << "module big: Input: I; Output: O, P;\n";
  for (long i = 0; i < n; ++i) {
    os << (i == 0 ? "" : " >>\n");
    if (shape == Runs::in_groups)
      os << "{{present I emit O else pause >> wait I} || {emit P >> pause} || {run Sub [I \\ A, O \\ B]}}";
    else
      os << "run Sub [I \\ A, O \\ B]" << (shape == Runs::with_pauses ? " >> pause" : "");
  }
  os << "\nend\n";
  return os.str();
}

// n runs of a module with a valued output, each under a strong abort, the caller emitting that
// output too: the bindings the runs make, kept by the cleaning and masked by the aborts.
std::string generate_valued_runs(long n) {
  std::ostringstream os;
  os << "data: Type: int; Constant: int 1; end data\n"
     << "module Sub: Input: A: int; Output: B: int, C: int; present A { emit B(#A + 1) || emit C(#B + 1) } >> pause end\n"
     << "module big: Input: I: int, K; Output: O: int, P: int;\n";
  for (long i = 0; i < n; ++i)
    os << (i == 0 ? "" : " >>\n") << "{ strong abort { run Sub [I \\ A, O \\ B, P \\ C] } when K || present K emit O(#I) }";
  os << "\nend\n";
  return os.str();
}

// n runs of a Mealy module onto O, in parallel with the caller's own emission of O, run i
// after i mod 8 pauses: each machine, idle before its start, adds nothing to O.
std::string generate_mealy_runs(long n) {
  std::ostringstream os;
  os << "module Par: Input: A; Output: B; Mealy Machine Register: p : 0 : pn ; pn = p xor A; B = p or A; end\n"
     << "module big: Input: I; Output: O;\nloop { emit O >> pause }";
  for (long i = 0; i < n; ++i) {
    os << " ||\n{";
    for (long k = 0; k < i % 8; ++k) os << "pause >> ";
    os << "run Par [I \\ A, O \\ B]}";
  }
  os << "\nend\n";
  return os.str();
}

// n parallels each nested in the right branch of the one before: {pause || {pause || ... emit O}}.
std::string generate_nested_parallels(long n) {
  std::string text = "module big: Output: O;\n";
  for (long i = 0; i < n; ++i) text += "{pause || ";
  text += "emit O" + std::string(static_cast<size_t>(n), '}') + "\nend\n";
  return text;
}

// A chain of n + 1 modules: M<k> runs M<k+1> after a pause, M<n> reacts alone.
std::string generate_run_chain(long n) {
  std::ostringstream os;
  os << "module M" << n << ": Input: A; Output: B; present A emit B end\n";
  for (long k = n - 1; k >= 0; --k)
    os << "module M" << k << ": Input: A; Output: B; pause >> run M" << k + 1 << " [A \\ A, B \\ B] end\n";
  return os.str();
}

// n one-line modules, each over signals of its own.
std::string generate_modules(long n) {
  std::ostringstream os;
  for (long i = 0; i < n; ++i) os << "module M" << i << ": Input: A; Output: B; present A emit B end\n";
  return os.str();
}

// n times "wait n A" in one: wait n makes n statements.
std::string generate_wait(long n) {
  return "module big: Input: A; Output: O;\nwait " + std::to_string(n) + " A >> emit O\nend\n";
}

// d loops each in the local scope of the one around it, the inner one after a pause:
// loop { local L1 { emit L1 >> present L1 emit O >> pause >> loop { local L2 { ... } } } }.
std::string generate_nested_local_loops(long d) {
  std::string body;
  for (long k = 1; k <= d; ++k) {
    std::string l = "L" + std::to_string(k);
    body += "loop { local " + l + " { emit " + l + " >> present " + l + " emit O >> pause" + (k < d ? " >> " : "");
  }
  for (long k = 0; k < d; ++k) body += " } }";
  return "module big: Output: O;\n" + body + "\nend\n";
}

// Module big with the given interface and n copies of statement in parallel.
std::string parallel_copies(const std::string& interface, const std::string& statement, long n) {
  std::ostringstream os;
  os << "module big:\n" << interface;
  for (long i = 0; i < n; ++i) os << (i == 0 ? "" : " ||\n") << statement;
  os << "\nend\n";
  return os.str();
}

// n loops in parallel, each with a body that ends at once through a present without else and
// restarts a weak abort in the instant the abort ends it, all emitting Q.
std::string generate_present_restart_loops(long n) {
  return parallel_copies("Input: A, D;\nOutput: Q;\n",
                         "loop { {present A {pause}} >> weak abort { loop { emit Q >> pause } } when D }", n);
}

// n copies in parallel of a loop that restarts a strong abort in the instant it ends it.
std::string generate_sustain_loops(long n) {
  return parallel_copies("Input: A;\nOutput: Q, O;\n",
                         "loop { sustain Q until A >> strong abort { loop { emit O >> pause } } when A }", n);
}

// n strong aborts in parallel, each around its own loop.
std::string generate_strong_aborts(long n) {
  return parallel_copies("Input: A, B;\nOutput: O;\n", "strong abort { loop { present B emit O >> pause } } when A", n);
}

// n strong aborts nested in one another around one loop: each masks what the ones inside it
// emitted.
std::string generate_nested_strong_aborts(long n) {
  std::string text = "module big:\nInput: A;\nOutput: O;\n";
  for (long i = 0; i < n; ++i) text += "strong abort { ";
  text += "loop { emit O >> pause }";
  for (long i = 0; i < n; ++i) text += " } when A";
  return text + "\nend\n";
}

// n runs of a valued module, chained through valued locals (each reads the value of the one
// before) or in parallel, each onto a valued output of its own.
std::string generate_valued_run_chain(long n, bool chained) {
  std::ostringstream os;
  os << "data:\n  Type: num;\n  Constant:\n    num lim := 10;\n    num 1;\nend data\n\n"
     << "module Inc:\nInput: I : num;\nOutput: O : num;\nemit O(#I + 1)\nend\n"
     << "module big:\nInput: A : num;\nOutput: ";
  if (chained) {
    os << "O : num;\nloop {\nlocal ";
    for (long k = 1; k <= n; ++k) os << (k == 1 ? "" : ", ") << "V" << k << " : num";
    os << " {\nrun Inc [A \\ I, V1 \\ O]";
    for (long k = 2; k <= n; ++k) os << " ||\nrun Inc [V" << k - 1 << " \\ I, V" << k << " \\ O]";
    os << " ||\n{present V" << n << " emit O(#V" << n << ")}\n} >> pause\n}\nend\n";
  } else {
    for (long k = 0; k < n; ++k) os << (k == 0 ? "" : ", ") << "O" << k << " : num";
    os << ";\nloop {\n{";
    for (long k = 0; k < n; ++k) os << (k == 0 ? "" : " ||\n") << "run Inc [A \\ I, O" << k << " \\ O]";
    os << "}\n>> pause\n}\nend\n";
  }
  return os.str();
}

// present I emit O else present I emit O else ... emit O, n presents deep.
std::string generate_else_chain(long n) {
  std::string text = "module big:\nInput: I;\nOutput: O;\n";
  for (long i = 0; i < n; ++i) text += "present I emit O else ";
  return text + "emit O\nend\n";
}

// An automaton of n states, each running a module of two parallels and re-entered by a weak
// transition from itself, run by a module that loops over a strong abort of it: refused at its
// loop (a dependance cycle through the run), whose refusal is timed.
std::string generate_self_states(long n) {
  const char* renamings[] = {"[C \\ A, C \\ B, Q \\ P] / Q", "[C \\ B, R \\ P]", "[C \\ A, Q \\ P] / Q",
                             "[R \\ P, A \\ C, B \\ B, Q \\ R]"};
  const char* triggers[] = {"C", "B", "B", "C"};
  std::ostringstream os;
  os << "module Top:\nInput: A, B, C;\nOutput: O, P, Q, R;\n"
        "{wait A >> loop { {strong abort { run M1 [O \\ Q] } when A >> emit P} } >> "
        "{run M1 || weak abort { {nothing || emit Q} } when A}}\nend\n\n"
        "module M1:\nInput: A, B, C;\nOutput: Q, R;\nautomaton\n";
  for (long k = 0; k < n; ++k) os << "state: S" << k << " run M2 " << renamings[k % 4] << " ;\n";
  os << "state: Fin final ;\ntransition:\ninitial -> S0 ;\n";
  for (long k = 0; k < n; ++k) {
    os << "S" << k << " [" << triggers[k % 4] << "] weak-> S" << k << " ;\n";
    if (k == 0 && n > 1) os << "S0 [A] strong-> S1 ;\n";
    if (k == 1) os << "S1 normalterm-> Fin ;\n";
  }
  os << "end\n\nmodule M2:\nInput: A, B, C;\nOutput: P, R;\n{{pause || emit P} || {emit P || pause}}\nend\n";
  return os.str();
}

// ----- shapes a user writes whose outputs are their own (see bench/README.md) -----

// Strong aborts nested n deep, each level a loop emitting an output of its own in parallel
// with the next level, each level preempted by an input of its own.
std::string generate_strong_abort_levels(long n) {
  std::string body = "strong abort { loop { emit O" + std::to_string(n - 1) + " >> pause } } when A" + std::to_string(n - 1);
  for (long k = n - 2; k >= 0; --k)
    body = "strong abort { loop { emit O" + std::to_string(k) + " >> pause } ||\n{ " + body + " } } when A" +
           std::to_string(k);
  std::string inputs, outputs;
  for (long k = 0; k < n; ++k) {
    inputs += (k == 0 ? "A" : ", A") + std::to_string(k);
    outputs += (k == 0 ? "O" : ", O") + std::to_string(k);
  }
  return "module big:\nInput: " + inputs + ";\nOutput: " + outputs + ";\n" + body + "\nend\n";
}

// n strong aborts in parallel, each around a loop emitting ten outputs of its own.
std::string generate_strong_aborts_own_outputs(long n) {
  std::ostringstream os;
  os << "module big:\nInput: A;\nOutput: ";
  for (long i = 0; i < n; ++i)
    for (int j = 0; j < 10; ++j) os << (i + j == 0 ? "" : ", ") << "O" << i << "_" << j;
  os << ";\n";
  for (long i = 0; i < n; ++i) {
    os << (i == 0 ? "" : " ||\n") << "strong abort { loop { {";
    for (int j = 0; j < 10; ++j) os << (j == 0 ? "" : " || ") << "emit O" << i << "_" << j;
    os << "} >> pause } } when A";
  }
  os << "\nend\n";
  return os.str();
}

// generate_sustain_loops with two outputs of its own per copy.
std::string generate_sustain_loops_own_outputs(long n) {
  std::ostringstream os;
  os << "module big:\nInput: A;\nOutput: ";
  for (long i = 0; i < n; ++i) os << (i == 0 ? "" : ", ") << "Q" << i << ", O" << i;
  os << ";\n";
  for (long i = 0; i < n; ++i)
    os << (i == 0 ? "" : " ||\n") << "loop { sustain Q" << i << " until A >> strong abort { loop { emit O" << i
       << " >> pause } } when A }";
  os << "\nend\n";
  return os.str();
}

const char* const kNumData = "data:\n  Type: num;\n  Constant:\n    num lim := 10;\n    num 1;\nend data\n\n";

// n data conditions in sequence in a loop, a pause after each.
std::string generate_data_conditions(long n) {
  std::ostringstream os;
  os << kNumData << "module big:\nInput: T : num;\nOutput: H, C;\nloop {\n";
  for (long i = 0; i < n; ++i) os << (i == 0 ? "" : " >>\n") << "if #T > lim { emit H } else { emit C } >> pause";
  os << "\n}\nend\n";
  return os.str();
}

// n valued locals emitted in sequence in one instant, each reading the previous one's value.
std::string generate_valued_sequence(long n) {
  std::ostringstream os;
  os << kNumData << "module big:\nInput: A : num;\nOutput: O : num;\nloop {\nlocal ";
  for (long k = 1; k <= n; ++k) os << (k == 1 ? "" : ", ") << "V" << k << " : num";
  os << " {\n{present A emit V1(#A + 1)}";
  for (long k = 2; k <= n; ++k) os << " >>\n{present V" << k - 1 << " emit V" << k << "(#V" << k - 1 << " + 1)}";
  os << " >>\n{present V" << n << " emit O(#V" << n << ")}\n} >> pause\n}\nend\n";
  return os.str();
}

void count_peak(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Reads text as a source into the module table, then takes module only ("" for every one) to
// its compiled-module text as build_example takes them: every one compiled (a module run by
// another is compiled with it), then every one finalised, then every one written. The bytes
// written, or -1 with the reader's report.
long build(const std::string& text, const std::string& only, std::string& report) {
  std::istringstream in(text);
  if (jx_read_source(in, report) != 0) return -1;
  std::vector<Module*> modules;
  if (!only.empty())
    modules.push_back(Compilation::ModTable->get(only));
  else
    for (const auto& entry : *Compilation::ModTable->table) modules.push_back(entry.second);
  for (Module* m : modules)
    if (m->getSet() == nullptr) m->compile();
  for (Module* m : modules) m->finalize(0);
  long bytes = 0;
  for (Module* m : modules) {
    std::ostringstream out;
    m->JXC_put(out, 0, 0, 0);
    bytes += static_cast<long>(out.str().size());
  }
  return bytes;
}

// One build of module "big" of text, or of every module, and its modules dropped (the growth
// check).
void build_once(const std::string& text, const std::string& only = "big") {
  std::string report;
  if (build(text, only, report) < 0) std::fprintf(stderr, "refused: %s\n", report.c_str());
  drop_modules(Compilation::ModTable);
  drop_data_tables();
}

// One build of every module of text, which the compiler refuses: its reports and refusal dropped.
void refused_once(const std::string& text) {
  g_exit_throwing_scope throwing;
  forms_sink quiet;
  quiet.show = [](forms_box_kind, const std::string&) {};
  quiet.writes_stderr = true;
  forms_set_sink(quiet);
  std::string report;
  try {
    build(text, "", report);
  } catch (const std::exception&) {
  }
  forms_reset_sink();
  drop_modules(Compilation::ModTable);
  drop_data_tables();
}

// The builds of module only of text ("" for every module); bytes counts the texts written.
void builds(benchmark::State& state, const std::string& text, const std::string& only) {
  long bytes = 0;
  for (auto _ : state) {
    std::string report;
    bytes = build(text, only, report);
    if (bytes < 0) {
      state.SkipWithError(report.c_str());
      break;
    }
    benchmark::DoNotOptimize(bytes);
    state.PauseTiming();
    drop_modules(Compilation::ModTable);
    drop_data_tables();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(bytes);
  count_peak(state);
}

// Source to compiled-module text of module big: read, compile, finalise, write.
void source_to_jxc(benchmark::State& state, const std::string& text) { builds(state, text, "big"); }

void statements_to_jxc(benchmark::State& state, bool in_sequence) {
  source_to_jxc(state, generate_statements(state.range(0), in_sequence));
}

void BM_JxStatementsToJxc(benchmark::State& state) { statements_to_jxc(state, false); }
BENCHMARK(BM_JxStatementsToJxc)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same groups one after the other: each parallel forks a system holding every group before it.
void BM_JxSequenceToJxc(benchmark::State& state) { statements_to_jxc(state, true); }
BENCHMARK(BM_JxSequenceToJxc)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// wait n: n statements in one, each a new instant of the output's occurrences.
void BM_JxWaitToJxc(benchmark::State& state) { source_to_jxc(state, generate_wait(state.range(0))); }
BENCHMARK(BM_JxWaitToJxc)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Loops nested d deep, each in the local scope of the one around it: each body scopes a signal.
void BM_JxNestedLocalLoopsToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_nested_local_loops(state.range(0)));
}
BENCHMARK(BM_JxNestedLocalLoopsToJxc)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// n loops whose bodies can end at once through a present without else, each body doubled.
void BM_JxPresentRestartLoopsToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_present_restart_loops(state.range(0)));
}
BENCHMARK(BM_JxPresentRestartLoopsToJxc)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// A flat parallel of n branches, each over an input and an output of its own.
void BM_JxDistinctParallelToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_distinct_parallel(state.range(0)));
}
BENCHMARK(BM_JxDistinctParallelToJxc)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Each run includes the same module: its cost should follow the run module, not the caller.
void BM_JxRunsToJxc(benchmark::State& state) { source_to_jxc(state, generate_runs(state.range(0), Runs::in_sequence)); }
BENCHMARK(BM_JxRunsToJxc)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// The same runs, each followed by a pause.
void BM_JxRunsWithPausesToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_runs(state.range(0), Runs::with_pauses));
}
BENCHMARK(BM_JxRunsWithPausesToJxc)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_JxRunGroupsToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_runs(state.range(0), Runs::in_groups));
}
BENCHMARK(BM_JxRunGroupsToJxc)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_JxValuedRunsToJxc(benchmark::State& state) { source_to_jxc(state, generate_valued_runs(state.range(0))); }
BENCHMARK(BM_JxValuedRunsToJxc)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_JxMealyRunsToJxc(benchmark::State& state) { source_to_jxc(state, generate_mealy_runs(state.range(0))); }
BENCHMARK(BM_JxMealyRunsToJxc)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// Every module of text from source to compiled-module text, as build_example takes them.
void modules_to_jxc(benchmark::State& state, const std::string& text) { builds(state, text, ""); }

// n one-line modules. What a module costs before it makes its first node (its manager and
// tables, the compile's thread) counts n times.
void BM_JxModulesToJxc(benchmark::State& state) { modules_to_jxc(state, generate_modules(state.range(0))); }
// One build each, so that peak_MB is one build's: a dropped module leaves its signals and
// statement tree behind.
BENCHMARK(BM_JxModulesToJxc)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each parallel's right branch compiles in a copy of the system, merged back into the copy of
// the parallel around it: what a level adds is copied once per level above it.
void BM_JxNestedParallelsToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_nested_parallels(state.range(0)));
}
BENCHMARK(BM_JxNestedParallelsToJxc)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// Module k holds the n - k instances below it, each signal named by its whole path of
// instances: the files are quadratic in n each and cubic together.
void BM_JxRunChainToJxc(benchmark::State& state) { modules_to_jxc(state, generate_run_chain(state.range(0))); }
BENCHMARK(BM_JxRunChainToJxc)->Arg(40)->Arg(80)->Arg(160)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each strong abort masks what its body emits, not every emission of the module.
void BM_JxSustainLoopsToJxc(benchmark::State& state) { source_to_jxc(state, generate_sustain_loops(state.range(0))); }
BENCHMARK(BM_JxSustainLoopsToJxc)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_JxStrongAbortsToJxc(benchmark::State& state) { source_to_jxc(state, generate_strong_aborts(state.range(0))); }
BENCHMARK(BM_JxStrongAbortsToJxc)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);

// Each strong abort's journal keeps what the ones inside it hand over of the rails it masks.
void BM_JxNestedStrongAbortsToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_nested_strong_aborts(state.range(0)));
}
BENCHMARK(BM_JxNestedStrongAbortsToJxc)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);

// Each run places the bindings it adds, and finds a clock's bindings by their index.
void BM_JxValuedRunChainToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_valued_run_chain(state.range(0), true));
}
BENCHMARK(BM_JxValuedRunChainToJxc)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_JxValuedRunsInParallelToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_valued_run_chain(state.range(0), false));
}
BENCHMARK(BM_JxValuedRunsInParallelToJxc)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

// Every branch of the chain compiles in a copy of the system before it, merged back at once.
void BM_JxElseChainToJxc(benchmark::State& state) { source_to_jxc(state, generate_else_chain(state.range(0))); }
BENCHMARK(BM_JxElseChainToJxc)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_JxInputsToJxc(benchmark::State& state) { source_to_jxc(state, generate_interface(state.range(0), true)); }
BENCHMARK(BM_JxInputsToJxc)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_JxOutputsToJxc(benchmark::State& state) { source_to_jxc(state, generate_interface(state.range(0), false)); }
BENCHMARK(BM_JxOutputsToJxc)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_JxDataConditionsToJxc(benchmark::State& state) { source_to_jxc(state, generate_data_conditions(state.range(0))); }
BENCHMARK(BM_JxDataConditionsToJxc)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_JxValuedSequenceToJxc(benchmark::State& state) { source_to_jxc(state, generate_valued_sequence(state.range(0))); }
BENCHMARK(BM_JxValuedSequenceToJxc)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_JxSustainLoopsOwnOutputsToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_sustain_loops_own_outputs(state.range(0)));
}
BENCHMARK(BM_JxSustainLoopsOwnOutputsToJxc)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_JxStrongAbortsOwnOutputsToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_strong_aborts_own_outputs(state.range(0)));
}
BENCHMARK(BM_JxStrongAbortsOwnOutputsToJxc)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_JxStrongAbortLevelsToJxc(benchmark::State& state) {
  source_to_jxc(state, generate_strong_abort_levels(state.range(0)));
}
BENCHMARK(BM_JxStrongAbortLevelsToJxc)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_JxSelfStatesRefused(benchmark::State& state) {
  for (auto _ : state) refused_once(generate_self_states(state.range(0)));
  count_peak(state);
}
BENCHMARK(BM_JxSelfStatesRefused)->Arg(2)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

// The growth check's shapes. Known to grow faster than their size: runs, nested parallels, the
// chain of runs, the valued sequence, the branches with outputs of their own and the strong
// abort levels (bench/README.md's figures). Loops nested in local scopes are checked shallow,
// where the occurrence of every local in scope that each pause opens weighs little, and where a
// doubling at every level would still end.
int main(int argc, char** argv) {
  auto source = [](std::string (*generate)(long)) { return [generate](long n) { build_once(generate(n)); }; };
  return growth_or_benchmarks(
      argc, argv,
      {{"BM_JxStatementsToJxc", 4000, 1, [](long n) { build_once(generate_statements(n)); }},
       {"BM_JxSequenceToJxc", 4000, 1, [](long n) { build_once(generate_statements(n, true)); }},
       {"BM_JxWaitToJxc", 2500, 1, source(generate_wait)},
       {"BM_JxNestedLocalLoopsToJxc", 6, 1, source(generate_nested_local_loops)},
       {"BM_JxPresentRestartLoopsToJxc", 100, 1, source(generate_present_restart_loops)},
       {"BM_JxDistinctParallelToJxc", 1000, 1, source(generate_distinct_parallel)},
       {"BM_JxRunsToJxc", 100, 2, [](long n) { build_once(generate_runs(n, Runs::in_sequence)); }},
       {"BM_JxRunsWithPausesToJxc", 100, 2, [](long n) { build_once(generate_runs(n, Runs::with_pauses)); }},
       {"BM_JxRunGroupsToJxc", 50, 2, [](long n) { build_once(generate_runs(n, Runs::in_groups)); }},
       {"BM_JxValuedRunsToJxc", 50, 2, source(generate_valued_runs)},
       {"BM_JxMealyRunsToJxc", 50, 2, source(generate_mealy_runs)},
       {"BM_JxModulesToJxc", 500, 1, [](long n) { build_once(generate_modules(n), ""); }},
       {"BM_JxNestedParallelsToJxc", 50, 2, source(generate_nested_parallels)},
       {"BM_JxRunChainToJxc", 20, 3, [](long n) { build_once(generate_run_chain(n), ""); }},
       {"BM_JxSustainLoopsToJxc", 200, 1, source(generate_sustain_loops)},
       {"BM_JxStrongAbortsToJxc", 200, 1, source(generate_strong_aborts)},
       {"BM_JxNestedStrongAbortsToJxc", 200, 1, source(generate_nested_strong_aborts)},
       {"BM_JxValuedRunChainToJxc", 100, 1, [](long n) { build_once(generate_valued_run_chain(n, true)); }},
       {"BM_JxValuedRunsInParallelToJxc", 100, 1, [](long n) { build_once(generate_valued_run_chain(n, false)); }},
       {"BM_JxElseChainToJxc", 500, 1, source(generate_else_chain)},
       {"BM_JxInputsToJxc", 10000, 1, [](long n) { build_once(generate_interface(n, true)); }},
       {"BM_JxOutputsToJxc", 10000, 1, [](long n) { build_once(generate_interface(n, false)); }},
       {"BM_JxDataConditionsToJxc", 1000, 1, source(generate_data_conditions)},
       {"BM_JxValuedSequenceToJxc", 1000, 1, source(generate_valued_sequence)},
       {"BM_JxSustainLoopsOwnOutputsToJxc", 50, 2, source(generate_sustain_loops_own_outputs)},
       {"BM_JxStrongAbortsOwnOutputsToJxc", 25, 2, source(generate_strong_aborts_own_outputs)},
       {"BM_JxStrongAbortLevelsToJxc", 6, 4, source(generate_strong_abort_levels)},
       {"BM_JxSelfStatesRefused", 2, 1, [](long n) { refused_once(generate_self_states(n)); }}});
}
