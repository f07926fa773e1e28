// One reaction and one load of the simulator's engine over a module of 10^4 equations: 100
// inputs and 5000 locals (status and value rail each), L_i := (L_{i-1} and I_{i mod 100}) or
// I_{7i mod 100}. And one reaction over chains of n valued locals emitted in one instant, each
// read by the next (V1 := #A + ten, Vk := #V(k-1) + ten, or #V(k-1) + #V(k-1)), with an input
// no num holds and no value server, so that every value is missing: --growth checks that it
// grows linearly from n to 2n (growth.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Bddexpression.h"
#include "chain_module.h"
#include "compilation.h"
#include "evaluation.h"
#include "growth.h"
#include "load_jxc.h"
#include "parse_jx.h"

namespace {

void BM_Reaction(benchmark::State& state) {
  static Module* m = chain_module(5000);
  Simulation sim;
  sim.load(m);
  int k = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < sim.inputs().size(); ++i)
      sim.setInputColour(sim.inputs()[i], (i + static_cast<size_t>(k)) % 3 == 0 ? Colour::Bleu : Colour::Jaune);
    ++k;
    ReactionReport r = sim.react();
    benchmark::DoNotOptimize(r.ran);
  }
  state.counters["equations"] = static_cast<double>(m->getBddWood()->exp_number());
}
BENCHMARK(BM_Reaction)->Unit(benchmark::kMillisecond);

// The load, which fixes the order and ids every reaction reads.
void BM_Load(benchmark::State& state) {
  static Module* m = chain_module(5000);
  Simulation sim;
  for (auto _ : state) {
    sim.load(m);
    benchmark::DoNotOptimize(sim.context().data());
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

std::string valued_chain(long n, bool twice) {
  std::string s = "data:\n  Type: num;\n  Constant:\n    num ten := 10;\nend data\n\nmodule big:\nInput: A: num;\n"
                  "Output: O: num;\nlocal ";
  for (long k = 1; k <= n; ++k) s += (k > 1 ? ", V" : "V") + std::to_string(k) + ": num";
  s += " {\n  loop {\n    present A {\n      emit V1(#A + ten) ||\n";
  for (long k = 2; k <= n; ++k) {
    const std::string prev = "#V" + std::to_string(k - 1);
    s += "      emit V" + std::to_string(k) + "(" + prev + " + " + (twice ? prev : "ten") + ") ||\n";
  }
  return s + "      emit O(#V" + std::to_string(n) + ")\n    }\n    >> pause\n  }\n}\nend\n";
}

// Module big of the chain, compiled, finalised, written and read back as the simulator loads
// it; once per shape and size in the process.
Module* chain_jxc(long n, bool twice) {
  static std::map<std::pair<long, bool>, Module*> built;
  Module*& m = built[{n, twice}];
  if (m != nullptr) return m;
  // Every chain has the same data part: the tables the last read made serve them all. Each
  // module goes out of the table once read, so that the next one can be named big too.
  auto fresh = [] {
    Compilation::ModTable->table->clear();
    Compilation::GDataTypeTable = nullptr;
    Compilation::GDataMethodTable = nullptr;
    Compilation::GDataConstantTable = nullptr;
  };
  fresh();
  std::istringstream in(valued_chain(n, twice));
  std::string report;
  if (jx_read_source(in, report) != 0) {
    std::fprintf(stderr, "refused: %s\n", report.c_str());
    std::exit(1);
  }
  Module* source = Compilation::ModTable->get("big");
  source->compile();
  source->finalize(0);
  char path[] = "/tmp/bench_reaction_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) std::exit(1);
  close(fd);
  {
    std::ofstream out(path);
    source->JXC_put(out, 0, 0, 0);
  }
  fresh();
  jxc_load_request request;
  request.explain = 0;
  jxc_load_result read = jxc_load(path, request);
  Compilation::ModTable->table->clear();
  std::remove(path);
  std::remove((std::string(path) + ".log").c_str());
  if (!read.ok()) {
    std::fprintf(stderr, "not read: %s\n", read.error.c_str());
    std::exit(1);
  }
  return m = read.module;
}

// One reaction of the chain, loaded once, with A = "x" and no value server, its messages
// dropped. Every reaction emits the whole chain again: the loop's body ends with its pause.
void missing_values_reaction(long n, bool twice) {
  static std::map<std::pair<long, bool>, Simulation> loaded;
  Simulation& sim = loaded[{n, twice}];
  if (sim.module() == nullptr) sim.load(chain_jxc(n, twice));
  sim.setInputColour(sim.inputs().at(0), Colour::Bleu);
  sim.setInputValue(sim.inputs().at(0), "x");
  std::fflush(stderr);
  const int kept = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 2);
  ReactionReport r = sim.react();
  std::fflush(stderr);
  dup2(kept, 2);
  close(null);
  close(kept);
  benchmark::DoNotOptimize(r.ran);
}

void BM_ReactionMissingValueChain(benchmark::State& state) {
  chain_jxc(state.range(0), false);
  for (auto _ : state) missing_values_reaction(state.range(0), false);
}
BENCHMARK(BM_ReactionMissingValueChain)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReactionMissingValueDag(benchmark::State& state) {
  chain_jxc(state.range(0), true);
  for (auto _ : state) missing_values_reaction(state.range(0), true);
}
BENCHMARK(BM_ReactionMissingValueDag)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

// The chains are compiled and loaded before the growth check's measuring processes start, which
// share them. Checked at 500 and 1,000: from 2,000 on a reaction's tables outgrow a core's 2 MB
// second-level cache, and the time of the same linear work grows by 2.6 a doubling there.
int main(int argc, char** argv) {
  const long n = 500;
  const std::vector<GrowthShape> shapes = {
      {"BM_ReactionMissingValueChain", n, 1, [](long k) { missing_values_reaction(k, false); }},
      {"BM_ReactionMissingValueDag", n, 1, [](long k) { missing_values_reaction(k, true); }}};
  if (argc >= 2 && std::string(argv[1]) == "--growth")
    for (const GrowthShape& s : shapes)
      if (argc == 2 || s.name.find(argv[2]) != std::string::npos)
        for (long k : {n, 2 * n}) s.build(k);
  return growth_or_benchmarks(argc, argv, shapes);
}
