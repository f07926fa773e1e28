// Compiling an explicit automaton of n states in a ring (state i moves to i + 1 on I, the
// last back to the first; every state emits O), alone and with the finalisation; and rings
// of n states that each run a module and re-enter themselves, from source to .jxc text, one
// of them restarted by a loop in the instant it ends.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "growth.h"
#include "module.h"
#include "module_signal.h"
#include "parse_jx.h"
#include "reader_tables.h"
#include "statement_automaton.h"

namespace {

Module* ring(int n) {
  Module* m = new Module("ring");
  Signal* i = new Signal("I", m, m->getBddWood());
  i->is_input = true;
  m->addInputSignal(i);
  Signal* o = new Signal("O", m, m->getBddWood());
  o->is_output = true;
  m->addOutputSignal(o);
  Automaton* a = new Automaton("ringAu_1", m);
  std::vector<State*> states;
  for (int k = 0; k < n; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "s%05d", k);
    State* s = new State(name);
    s->moore.push_back(o);
    (*a->state_table)[name] = s;
    states.push_back(s);
  }
  Transition* in = new Transition;
  in->initial = true;
  in->target = states[0];
  a->transition_list->push_back(in);
  for (int k = 0; k < n; ++k) {
    Transition* t = new Transition;
    t->source = states[static_cast<size_t>(k)];
    t->target = states[static_cast<size_t>((k + 1) % n)];
    t->trigger = i;
    a->transition_list->push_back(t);
  }
  m->addBodyStatement(a);
  return m;
}

void run(benchmark::State& state, bool finalize) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Module* m = ring(n);
    state.ResumeTiming();
    m->compile();
    if (finalize) m->finalize(0);
    state.PauseTiming();
    delete m;  // statements and signals are never freed
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void BM_AutomatonRingCompile(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_AutomatonRingCompile)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_AutomatonRingCompileAndFinalize(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_AutomatonRingCompileAndFinalize)->Arg(1000)->Unit(benchmark::kMillisecond);

// State k runs Steps, moves to k + 1 on I and re-enters itself on J (weak): each such state
// compiles its module twice. bytes is the size of the .jxc text.
std::string reentered_ring(int n) {
  std::ostringstream os;
  os << "module Steps: Input: T; Output: A, B; emit A >> wait T >> emit B >> halt end\n"
     << "module big: Input: I, J, T; Output: A, B;\nautomaton\n";
  for (int k = 0; k < n; ++k) os << "state: s" << k << " run Steps;\n";
  os << "transition:\ninitial -> s0;\n";
  for (int k = 0; k < n; ++k)
    os << "s" << k << " [I] -> s" << (k + 1) % n << ";\ns" << k << " [J and not I] weak-> s" << k << ";\n";
  os << "end\n";
  return os.str();
}

// The module named top of text from source to .jxc text: the size of that text, or -1 with the
// reader's report. The modules read are dropped after.
long to_jxc(const std::string& text, const char* top, std::string& report) {
  std::istringstream in(text);
  if (jx_read_source(in, report) != 0) return -1;
  Module* m = Compilation::ModTable->get(top);
  m->compile();
  m->finalize(0);
  std::ostringstream out;
  m->JXC_put(out, 0, 0, 0);
  return static_cast<long>(out.str().size());
}

// bytes is the size of the .jxc text.
void source_to_jxc(benchmark::State& state, const std::string& text, const char* top) {
  long bytes = 0;
  for (auto _ : state) {
    std::string report;
    bytes = to_jxc(text, top, report);
    if (bytes < 0) {
      state.SkipWithError(report.c_str());
      break;
    }
    state.PauseTiming();
    drop_modules(Compilation::ModTable);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_AutomatonReenteredStatesToJxc(benchmark::State& state) {
  source_to_jxc(state, reentered_ring(static_cast<int>(state.range(0))), "big");
}
// The compile runs in a thread of its own: its real time is the measure.
BENCHMARK(BM_AutomatonReenteredStatesToJxc)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

// State k runs Pulse, which ends on D and can start again in that instant, moves to k + 1 on
// I and re-enters itself on its Pulse's end; K leaves the first state, which the start enters,
// weakly for a final state, and a loop starts the automaton again: each state compiles its
// module twice, and the loop doubles the automaton.
std::string restarted_ring(int n) {
  std::ostringstream os;
  os << "module Pulse: Input: D; Output: A; weak abort { loop { emit A >> pause } } when D end\n"
     << "module big: Input: I, D, K; Output: A;\nautomaton\n";
  for (int k = 0; k < n; ++k) os << "state: s" << k << " run Pulse;\n";
  os << "state: fin final;\ntransition:\ninitial -> s0;\ns0 [K and not I] weak-> fin;\n";
  for (int k = 0; k < n; ++k)
    os << "s" << k << " [I] -> s" << (k + 1) % n << ";\ns" << k << " normalterm-> s" << k << ";\n";
  os << "end\nmodule top: Input: I, D, K; Output: A; loop { run big } end\n";
  return os.str();
}

void BM_AutomatonRestartedStatesToJxc(benchmark::State& state) {
  source_to_jxc(state, restarted_ring(static_cast<int>(state.range(0))), "top");
}
BENCHMARK(BM_AutomatonRestartedStatesToJxc)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// n levels of automata nested through runs: level k is L_k, `weak abort { loop { run B_k } }
// when D`, B_k an automaton whose one state runs L_(k-1) and re-enters itself on its end.
std::string nested_reentries(int n) {
  std::ostringstream os;
  os << "module L0: Input: I, D; Output: A; weak abort { loop { emit A >> pause } } when D end\n";
  for (int k = 1; k <= n; ++k)
    os << "module B" << k << ": Input: I, D; Output: A;\nautomaton\nstate: s0 run L" << k - 1
       << ";\ntransition:\ninitial -> s0;\ns0 normalterm-> s0;\nend\nmodule L" << k
       << ": Input: I, D; Output: A; weak abort { loop { run B" << k << " } } when D end\n";
  os << "module Top: Input: I, D; Output: A; run L" << n << " end\n";
  return os.str();
}

void BM_AutomatonNestedReentriesToJxc(benchmark::State& state) {
  source_to_jxc(state, nested_reentries(static_cast<int>(state.range(0))), "Top");
}
BENCHMARK(BM_AutomatonNestedReentriesToJxc)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The ring compiles in more than linear time (2.5 to 3.3 times as long for twice the states
// from 1,000 states on): the growth check expects it. The ring of re-entered states is linear.
int main(int argc, char** argv) {
  return growth_or_benchmarks(argc, argv,
                              {{"BM_AutomatonRingCompile", 1000, 2,
                                [](long n) {
                                  Module* m = ring(static_cast<int>(n));
                                  m->compile();
                                  delete m;
                                }},
                               {"BM_AutomatonReenteredStatesToJxc", 100, 1, [](long n) {
                                  std::string report;
                                  if (to_jxc(reentered_ring(static_cast<int>(n)), "big", report) < 0)
                                    std::fprintf(stderr, "refused: %s\n", report.c_str());
                                  drop_modules(Compilation::ModTable);
                                }},
                               {"BM_AutomatonNestedReentriesToJxc", 8, 3, [](long n) {
                                  std::string report;
                                  if (to_jxc(nested_reentries(static_cast<int>(n)), "Top", report) < 0)
                                    std::fprintf(stderr, "refused: %s\n", report.c_str());
                                  drop_modules(Compilation::ModTable);
                                }}});
}
