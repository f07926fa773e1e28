// Compiling and finalising statement trees: a sequence of n statements of one instant
// (emissions, sustains, nothings in turn), the same with pauses and waits among them (each
// opens a new occurrence of every output), and a parallel of n branches (pause >> emit).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "growth.h"
#include "module.h"
#include "module_signal.h"
#include "statement_control.h"
#include "statement_parallel.h"
#include "statement_time.h"

namespace {

// A module and its body statement returned apart: the caller attaches the body with
// addBodyStatement before compiling.
struct Built {
  Module* m;
  Statement* body;
};

// Makes a signal on the module's own BDD wood, flags it as input or output and enters it in the
// module's list of that kind.
Signal* newSignal(Module* m, const std::string& name, bool input) {
  Signal* s = new Signal(name, m, m->getBddWood());
  if (input) {
    s->is_input = true;
    m->addInputSignal(s);
  } else {
    s->is_output = true;
    m->addOutputSignal(s);
  }
  return s;
}

// The counter is passed by reference, so all statement names of one module are drawn from the same
// counter.
std::string name(Module* m, const char* prefix, int& counter) { return m->generateName(prefix, counter); }

// Cycles through five statement kinds by j % 5; for example n = 7 with instants false gives Emit
// O, SustainUntil P/I, Nothing, Emit P, Nothing, Emit O, SustainUntil P/I.
Built sequence(int n, bool instants) {
  Module* m = new Module("seq");
  Signal* i = newSignal(m, "I", true);
  Signal* o = newSignal(m, "O", false);
  Signal* p = newSignal(m, "P", false);
  int k = 0;
  Sn* body = new Sn(name(m, "Sn", k), m);
  for (int j = 0; j < n; ++j) {
    switch (j % 5) {
      case 0:
        body->append(new Emit(name(m, "E", k), m, o));
        break;
      case 1:
        if (instants)
          body->append(new Pause(name(m, "PS", k), m));
        else
          body->append(new SustainUntil(name(m, "SU", k), m, p, i));
        break;
      case 2:
        if (instants)
          body->append(new Wait(name(m, "W", k), m, i));
        else
          body->append(new Nothing(name(m, "N", k), m));
        break;
      case 3:
        body->append(new Emit(name(m, "E", k), m, p));
        break;
      default:
        body->append(new Nothing(name(m, "N", k), m));
    }
  }
  return {m, body};
}

// n branches, each Pause then Emit, all emitting the one output O; the module has no input.
Built parallel(int n) {
  Module* m = new Module("par");
  Signal* o = newSignal(m, "O", false);
  int k = 0;
  Pn* body = new Pn(name(m, "Pn", k), m);
  for (int j = 0; j < n; ++j)
    body->append(new Sequence(name(m, "Q", k), m, new Pause(name(m, "PS", k), m), new Emit(name(m, "E", k), m, o)));
  return {m, body};
}

// One compile and finalisation of make(n) (the growth check).
void compileAndFinalizeOnce(Built (*make)(int), long n) {
  // Untimed form of compileAndFinalize, with nothing measured inside: the growth check times whole
  // calls.
  Built b = make(static_cast<int>(n));
  b.m->addBodyStatement(b.body);
  b.m->compile();
  b.m->finalize(0);
  delete b.m;
}

void compileAndFinalize(benchmark::State& state, Built (*make)(int)) {
  int n = static_cast<int>(state.range(0));
  double finalising = 0;  // seconds, summed over the iterations
  for (auto _ : state) {
    // Building and attaching are left out of the timing; only compile and finalize count.
    state.PauseTiming();
    Built b = make(n);
    b.m->addBodyStatement(b.body);
    state.ResumeTiming();
    b.m->compile();
    // Finalize is also timed alone on the steady clock, within the benchmark's timed part.
    auto start = std::chrono::steady_clock::now();
    b.m->finalize(0);
    finalising += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    delete b.m;  // statements and signals are never freed
    state.ResumeTiming();
  }
  // Mean per iteration in milliseconds: for example 0.6 s summed over 3 iterations gives 200.
  state.counters["finalize_ms"] =
      benchmark::Counter(finalising * 1e3 / static_cast<double>(state.iterations()));
  state.SetComplexityN(n);
}

// Fixes the instants flag, giving the Built (*)(int) form that compileAndFinalize and the growth
// shapes take.
Built sequenceOfOneInstant(int n) { return sequence(n, false); }
Built sequenceOfInstants(int n) { return sequence(n, true); }

void BM_SequenceCompile(benchmark::State& state) { compileAndFinalize(state, sequenceOfOneInstant); }
BENCHMARK(BM_SequenceCompile)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SequenceOfInstantsCompile(benchmark::State& state) { compileAndFinalize(state, sequenceOfInstants); }
BENCHMARK(BM_SequenceOfInstantsCompile)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ParallelCompile(benchmark::State& state) { compileAndFinalize(state, parallel); }
BENCHMARK(BM_ParallelCompile)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  // Turns a maker into the build callback of a growth shape.
  auto shape = [](Built (*make)(int)) { return [make](long n) { compileAndFinalizeOnce(make, n); }; };
  // Exponent 1 declares each shape linear, so its bound is 1.5 x 2 = 3, measured at n and 2n
  // (parallel at 500 and 1000).
  return growth_or_benchmarks(argc, argv,
                              {{"BM_SequenceCompile", 1000, 1, shape(sequenceOfOneInstant)},
                               {"BM_SequenceOfInstantsCompile", 1000, 1, shape(sequenceOfInstants)},
                               {"BM_ParallelCompile", 500, 1, shape(parallel)}});
}
