// Compiling a module that runs another module n times in sequence (n instances): the
// called module is compiled once and included n times under its instance suffixes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compilation.h"
#include "growth.h"
#include "module.h"
#include "module_and_files.h"
#include "module_signal.h"
#include "statement_control.h"
#include "statement_machine.h"
#include "statement_time.h"

namespace {

// The called module: pause >> present A emit B.
Module* callee(const std::string& name) {
  Module* k = new Module(name);
  Signal* a = add_input(k, "A");
  Signal* b = add_output(k, "B");
  k->addBodyStatement(new Sequence(name + "Q", k, new Pause(name + "PS", k),
                                   new Present(name + "Pr", k, a, new Emit(name + "E", k, b))));
  return k;
}

// A caller of n Runs in sequence, all reading I; each drives its own output O<r>, or all drive
// O (shared: every instance ORs into the one equation of O). The callee is entered in the
// module table under a name of its own.
Module* caller(int n, bool shared, const std::string& called) {
  Module* m = new Module("Caller");
  Signal* i = add_input(m, "I");
  Signal* o = add_output(m, "O");
  int counter = 0;
  Sn* body = new Sn(m->generateName("Sn", counter), m);
  for (int r = 0; r < n; ++r) {
    Signal* out = shared ? o : add_output(m, "O" + std::to_string(r));
    ::Run::Renamings renamings{{"A", i}, {"B", out}};
    ::Run* run = new ::Run(m->generateName("R", counter), m, called);
    run->setRenamingTable(&renamings);
    body->append(run);
  }
  m->addBodyStatement(body);
  return m;
}

int round_number = 0;

// One compile of a caller of n runs (the growth check).
void compileOnce(long n, bool shared) {
  std::string called = "Callee" + std::to_string(round_number++);
  Module* k = callee(called);
  Compilation::ModTable->add(k);
  Module* m = caller(static_cast<int>(n), shared, called);
  m->compile();
  Compilation::ModTable->table->erase(called);
  delete m;
  delete k;
}

void runInstances(benchmark::State& state, bool shared) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string called = "Callee" + std::to_string(round_number++);
    Module* k = callee(called);
    Compilation::ModTable->add(k);
    Module* m = caller(n, shared, called);
    state.ResumeTiming();
    m->compile();
    benchmark::DoNotOptimize(m->getBddWood());
    state.PauseTiming();
    Compilation::ModTable->table->erase(called);
    delete m;
    delete k;
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
void BM_RunInstancesCompile(benchmark::State& state) { runInstances(state, false); }
BENCHMARK(BM_RunInstancesCompile)->RangeMultiplier(2)->Range(125, 1000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RunInstancesSharedOutputCompile(benchmark::State& state) { runInstances(state, true); }
BENCHMARK(BM_RunInstancesSharedOutputCompile)
    ->RangeMultiplier(2)
    ->Range(125, 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

// Runs compile in more than linear time (the README's figures): the growth check expects it.
int main(int argc, char** argv) {
  return growth_or_benchmarks(argc, argv,
                              {{"BM_RunInstancesCompile", 250, 2, [](long n) { compileOnce(n, false); }},
                               {"BM_RunInstancesSharedOutputCompile", 250, 2, [](long n) { compileOnce(n, true); }}});
}
