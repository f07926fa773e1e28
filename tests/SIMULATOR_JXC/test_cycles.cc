// Programs at the edge of the dependance cycles, through build_example: a shape that closes no
// cycle reacts as its hand-worked trace says, and a refused one gets one message at the line
// of its loop or local scope.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"
#include "data_tables_scope.h"
#include "jxc_flow.h"
#include "module_and_files.h"

namespace {

// The folder of the hand-worked traces, beside the project's root.
std::string regress_dir() {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/') + 1) + "../../../shared/regress/";
}

// A reaction's result "O=T P=B" as a map from output to colour letter.
std::map<std::string, char> colours(const std::string& result) {
  std::map<std::string, char> c;
  std::istringstream in(result);
  for (std::string word; in >> word;) {
    size_t eq = word.find('=');
    if (eq != std::string::npos && eq + 1 < word.size()) c[word.substr(0, eq)] = word[eq + 1];
  }
  return c;
}

// Builds <name>.jx of the traces' folder with build_example and drives its module as
// <name>.trace says (inputs not named are false; T F _ E per output, ? for any); "" when every
// reaction matches, else what differs.
std::string trace_differences(const std::string& name) {
  const std::string base = regress_dir() + name;
  std::ifstream trace(base + ".trace");
  std::string module;
  std::vector<std::string> inputs, outputs, given;
  std::vector<std::map<std::string, char>> expected;
  for (std::string line; std::getline(trace, line);) {
    std::istringstream in(line);
    std::string head;
    in >> head;
    if (head == "module") in >> module;
    std::vector<std::string>* names = head == "inputs" ? &inputs : head == "outputs" ? &outputs : nullptr;
    if (names != nullptr)
      for (std::string w; in >> w;) names->push_back(w);
    if (head.size() < 2 || head[0] != 'r' || line.find('|') == std::string::npos) continue;
    std::map<std::string, std::string> set;
    for (const std::string& i : inputs) set[i] = "F";
    std::string w;
    while (in >> w && w != "|") set[w.substr(0, w.find('='))] = w.substr(w.find('=') + 1);
    std::string step;
    for (const auto& s : set) step += (step.empty() ? "" : " ") + s.first + "=" + s.second;
    given.push_back(step);
    expected.push_back(colours(line.substr(line.find('|') + 1)));
  }
  if (module.empty() || given.empty()) return "no trace in " + base + ".trace";
  ScratchDir dir{"zarim_cycles"};
  std::ifstream src(base + ".jx");
  std::stringstream text;
  text << src.rdbuf();
  Built built = build_example(text.str(), dir.path);
  if (built.status != 0) return "not built: " + built.output;
  DataTablesScope tables;
  jxc_load_request request;
  request.explain = 0;
  jxc_load_result read = jxc_load(dir.path + "/" + module + ".jxc", request);
  if (!read.ok()) return "not read: " + read.error;
  Trace got = run_read_module(read.module, given);
  jxc_release(read.module);
  DataTablesScope::free_read_tables();
  std::string differences;
  for (size_t r = 0; r < given.size(); ++r) {
    std::map<std::string, char> shown = colours(got[r]);
    for (const auto& o : expected[r]) {
      char want = o.second == '_' ? 'B' : o.second;
      if (want != '?' && shown[o.first] != want)
        differences += "r" + std::to_string(r + 1) + " " + o.first + ": " + shown[o.first] + " for " + o.second + "\n";
    }
  }
  return differences;
}

bool have_traces() { return file_exists(regress_dir() + "README.md"); }

// A called automaton whose final state ends it, restarted by a loop in the instant it ends:
// its end reads its registers and the transition's trigger, not its restart.
TEST(Cycles, AutomatonRestartedInItsFinalInstantReactsAsItsTrace) {
  if (!have_traces()) GTEST_SKIP() << "no hand-worked traces beside the project";
  EXPECT_EQ(trace_differences("open/f2_aut_final_loop"), "");
}

// Meaningful programs that the equations turn into a cycle: status 1, nothing written, one
// message at the line of the loop or local scope concerned that names the signals on the
// cycle, says why and gives the rewrite where there is one; that rewrite builds and reacts as
// worked by hand.
TEST(Cycles, RefusedShapesAreSaidAtTheirLoopOrScope) {
  struct Shape {
    const char* source;
    const char* message;  // after "<file>:"
  } shapes[] = {
      {"module Par:\nInput: C;\nOutput: O;\npause >>\nloop {\n  {present C {pause}} || {pause >> emit O}\n}\nend\n",
       "5: module Par: the body of this loop never ends in the instant it starts, but its end is compiled as reading a "
       "branch of a parallel that can (a `present` without else), which the loop's restart turns into a dependance "
       "cycle through C; make that branch wait where it would end at once, as `present C {pause} else {pause}` for "
       "`present C {pause}` beside a branch that waits"},
      {"module Loc:\nOutput: O;\nemit O >>\nlocal L {\n  emit L >> present L {emit O} else {pause} >> emit L\n}\nend\n",
       "4: module Loc: local L is tested where an emission of it in the same instant depends on the test: a test reads "
       "every emission of its instant, so the compiler reads a dependance cycle through L; emit L only before its tests "
       "in an instant, or emit another local after them"},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.source);
    ScratchDir dir{"zarim_cycles"};
    Built built = build_example(s.source, dir.path);
    EXPECT_EQ(built.status, 1);
    const std::string module = std::string(s.message).substr(std::string(s.message).find("module ") + 7);
    EXPECT_EQ(built.output, dir.path + "/program.jx:" + s.message +
                                " (ERROR in Module `" + module.substr(0, module.find(':')) +
                                "': detecting variables in a dependance cycle; build_example --equations writes its "
                                "equations to " + dir.path + "/" + module.substr(0, module.find(':')) + ".cycle)\n");
    EXPECT_FALSE(file_exists(dir.path + "/Par.jxc") || file_exists(dir.path + "/Loc.jxc"));
  }
  ScratchDir dir{"zarim_cycles"};
  Built built = build_example(
      "module Par:\nInput: C;\nOutput: O;\nloop {\n  {present C {pause} else {pause}} || {pause >> emit O}\n}\nend\n",
      dir.path);
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_EQ(jxc_trace(dir.path + "/Par.jxc", {"C=T", "", "C=T", ""}), (Trace{"O=B", "O=T", "O=T", "O=T"}));
  // States re-entered from themselves, in a run that a loop restarts through a strong abort: the
  // parallel after the loop merges its branches back on the loop's cycle.
  ScratchDir self{"zarim_cycles"};
  Built refused = build_example(
      "module Top:\nInput: A, B, C;\nOutput: O, P, Q, R;\n{wait A >> loop { {strong abort { run M1 [O \\ Q] } when A "
      ">> emit P} } >> {run M1 || weak abort { {nothing || emit Q} } when A}}\nend\n"
      "module M1:\nInput: A, B, C;\nOutput: Q, R;\nautomaton\nstate: S0 run M2 [C \\ A, C \\ B, Q \\ P] / Q ;\n"
      "state: S1 run M2 [C \\ B, R \\ P] ;\nstate: Fin final ;\ntransition:\ninitial -> S0 ;\nS0 [C] weak-> S0 ;\n"
      "S0 [A] strong-> S1 ;\nS1 [B] weak-> S1 ;\nS1 normalterm-> Fin ;\nend\n"
      "module M2:\nInput: A, B, C;\nOutput: P, R;\n{{pause || emit P} || {emit P || pause}}\nend\n",
      self.path);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output.rfind(self.path + "/program.jx:4: module Top: the body of this loop can end in the instant "
                                 "it starts", 0), 0u) << refused.output;
  EXPECT_FALSE(file_exists(self.path + "/Top.jxc"));
}

// The programs of regress/refused, and the first of them in a weak abort in a loop, are refused
// as a dependance cycle in one message each, as soon as the compile meets the cycle (timeout
// is a guard: they took many minutes while the compile wrote the cycle's equations as sums of
// products); with --equations, the equations go to the file the message names, one too large
// for a sum of products written by its nodes.
TEST(Cycles, RefusedAsSoonAsMetWithTheirEquationsApart) {
  if (!have_traces()) GTEST_SKIP() << "no hand-worked traces beside the project";
  const std::string loop =
      ": module Top: the body of this loop never ends in the instant it starts, but its end is compiled as reading "
      "a branch of a parallel that can (`emit P`, `emit O`, a `present` without else and `nothing`), which the "
      "loop's restart turns into a dependance cycle through ";
  const std::string rewrite =
      "; make that branch wait where it would end at once, as `present C {pause} else {pause}` for `present C "
      "{pause}` beside a branch that waits";
  ScratchDir dir{"zarim_cycles"};
  write_file(dir.path + "/aborted.jx",
             "module Top:\nInput: A, B, C, D, K;\nOutput: O, P, Q, R;\nloop { weak abort { loop { loop { {{present D "
             "{emit P >> emit O >> {present A {wait C}}} else {emit O}} >> {{present B {nothing || wait C}} || {emit O "
             ">> {emit Q >> pause >> emit O} >> sustain Q until D} || {emit R >> pause}}} } } } when K }\nend\n");
  const struct {
    std::string source, said;
    bool nodes;  // an equation on the cycle written by its nodes
  } programs[] = {
      {regress_dir() + "refused/cycle_slow.jx", ":5" + loop + "A, B and D" + rewrite, false},
      {regress_dir() + "refused/cycle_slow_data.jx", ":22" + loop + "B and D" + rewrite, false},
      {dir.path + "/aborted.jx",
       ":4: module Top: a dependance cycle through a parallel in this loop, and through A, B, C, D and K", true},
  };
  for (const auto& p : programs) {
    for (const std::string option : {"", "--equations "}) {
      SCOPED_TRACE(p.source + " " + option);
      const std::string cmd = "timeout " + std::to_string(kStepSeconds) + " '" + std::string(ZARIM_BUILD_EXAMPLE) +
                              "' " + option + "'" + p.source + "' '" + dir.path + "' >/dev/null 2>'" + dir.path +
                              "/errors'";
      const int status = std::system(cmd.c_str());
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(WEXITSTATUS(status), 124) << "build_example did not end within " << kStepSeconds << " s";
      EXPECT_EQ(WEXITSTATUS(status), 1);
      const std::string file = dir.path + "/Top.cycle";
      EXPECT_EQ(read_file(dir.path + "/errors"),
                p.source + p.said + " (ERROR in Module `Top': detecting variables in a dependance cycle; " +
                    (option.empty() ? "build_example --equations writes its equations to " : "its equations are in ") +
                    file + ")\n");
      EXPECT_FALSE(file_exists(dir.path + "/Top.jxc"));
      EXPECT_EQ(file_exists(file), !option.empty());
      if (option.empty()) continue;
      const std::string equations = read_file(file);
      std::remove(file.c_str());
      EXPECT_EQ(equations.rfind("variables on the cycle:\n _s_", 0), 0u);
      EXPECT_EQ(equations.find(" = #1 with #1 = ") != std::string::npos, p.nodes);
      EXPECT_LT(equations.size(), 1000000u);
    }
  }
}

// A value that reads itself in the same instant, directly, through another signal's value,
// through a run's: status 1, nothing written (not even the folder, nor a .cycle file with
// --equations), one message at the line of an emission on the cycle of the module's own,
// else of the run that brings one, naming the signals on it. Every program of
// regress/refused is refused so, at a line (timeout is a guard).
TEST(Cycles, ValuesThatReadThemselvesAreRefusedAtAnEmission) {
  if (!have_traces()) GTEST_SKIP() << "no hand-worked traces beside the project";
  ScratchDir dir{"zarim_cycles"};
  const std::string callee = "module M:\nInput: X : num;\nOutput: Y : num;\nemit Y(#X + 1)\nend\n";
  const std::string head = "data:\n  Type: num;\n  Constant: num 1;\nend data\n\nmodule Top:\nOutput: O : num;\n";
  write_file(dir.path + "/through_run.jx",
             head + "local K : num, L : num {\n  emit K(#L)\n  || run M [K \\ X, L \\ Y]\n}\nend\n" + callee);
  write_file(dir.path + "/by_run.jx", head + "local K : num {\n  run M [K \\ X, K \\ Y]\n}\nend\n" + callee);
  // How to read a value of an earlier instant, which no cycle is.
  const std::string cycle = " in the same instant: a cycle of values, refused even where its emissions never come in "
                            "one instant: to read a value of an earlier instant, keep it in the value server with "
                            "methods that store it and give it back (`emit P(keep(#O))`, `emit O(kept())`) (ERROR in "
                            "Module `";
  const struct {
    std::string source, said;
  } programs[] = {
      {regress_dir() + "refused/value_cycle.jx",
       ":23: module Top: the value of O emitted here reads O itself" + cycle + "Top': a cycle of values through O)"},
      {regress_dir() + "refused/value_cycle_aut.jx",
       ":30: module M1: the value of U emitted here reads U itself" + cycle + "M1': a cycle of values through U)"},
      {regress_dir() + "refused/value_cycle_run.jx",
       ":30: module M1: the value of U emitted here reads V, whose value reads U," + cycle +
           "M1': a cycle of values through U and V)"},
      {dir.path + "/through_run.jx",
       ":9: module Top: the value of K emitted here reads L, whose value reads K," + cycle +
           "Top': a cycle of values through K and L)"},
      {dir.path + "/by_run.jx",
       ":9: module Top: the value of K given by this run reads K itself" + cycle +
           "Top': a cycle of values through K)"},
  };
  const std::string out = dir.path + "/out";
  for (const auto& p : programs) {
    for (const std::string option : {"", "--equations "}) {
      SCOPED_TRACE(p.source + " " + option);
      const std::string cmd = "timeout " + std::to_string(kStepSeconds) + " '" + std::string(ZARIM_BUILD_EXAMPLE) +
                              "' " + option + "'" + p.source + "' '" + out + "' >/dev/null 2>'" + dir.path + "/errors'";
      const int status = std::system(cmd.c_str());
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(read_file(dir.path + "/errors"), p.source + p.said + "\n");
      EXPECT_FALSE(file_exists(out));
    }
  }
  std::filesystem::directory_iterator refused(regress_dir() + "refused"), end;
  for (; refused != end; ++refused) {
    const std::string source = refused->path().string();
    if (refused->path().extension() != ".jx") continue;
    SCOPED_TRACE(source);
    const std::string cmd = "timeout " + std::to_string(kStepSeconds) + " '" + std::string(ZARIM_BUILD_EXAMPLE) +
                            "' '" + source + "' '" + out + "' >/dev/null 2>'" + dir.path + "/errors'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = read_file(dir.path + "/errors");
    EXPECT_EQ(said.rfind(source + ":", 0), 0u) << said;
    EXPECT_TRUE(said.size() > source.size() + 1 && std::isdigit(static_cast<unsigned char>(said[source.size() + 1])))
        << said;
    EXPECT_FALSE(file_exists(out));
  }
}

}  // namespace
