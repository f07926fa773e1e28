// The bundled example program from its source: build_example writes Blink.jxc, Valued.jxc,
// the value server and the user-data skeleton; the pure module read back reacts as its
// source says, and the valued one reacts with the values of the server compiled from the
// generated code and the completed user file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data_tables_scope.h"
#include "evaluation.h"
#include "jxc_flow.h"
#include "load_jxc.h"
#include "module_and_files.h"
#include "module_signal.h"
#include "server_tables.h"
#include "sock.h"
#include "test_scope.h"
#include "valued_session.h"

namespace {

// build_example on the example source into dir; its status.
int build_example(const std::string& dir) {
  std::string cmd = std::string("'") + ZARIM_BUILD_EXAMPLE + "' '" + valued_example_dir() + "valued.jx' '" + dir +
                    "' >'" + dir + "/built' 2>&1";
  return std::system(cmd.c_str());
}

class ExampleFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(build_example(dir), 0) << read_file(dir + "/built");
  }
  // The generated server compiled with the example's completed user file (g++ flags), started
  // in the background with a stand-in simulator that records its arguments.
  void start_server(const std::string& flags) {
    std::string ex = valued_example_dir();
    std::string cmd = "cp '" + ex + "user_data_Valued.h' '" + ex + "user_data_Valued.cc' '" + dir + "' && cd '" + dir +
                      "' && g++ " + flags + " -o zars_Valued zars_Valued.cc user_data_Valued.cc";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/bin").c_str(), 0755), 0);
    write_file(dir + "/bin/zars", "#!/bin/sh\necho \"$@\" > argv\n");
    ASSERT_EQ(chmod((dir + "/bin/zars").c_str(), 0755), 0);
    cmd = "cd '" + dir + "' && (PATH=\"$PWD/bin:$PATH\" timeout " + std::to_string(kStepSeconds) +
          " ./zars_Valued 2>server.log; echo $? > status) &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The example with plain replaced by changed, and more appended, built into dir as name.jx.
  void build_changed(const std::string& name, const std::string& plain, const std::string& changed,
                     const std::string& more = "") {
    std::string source = read_file(valued_example_dir() + "valued.jx");
    ASSERT_NE(source.find(plain), std::string::npos);
    source.replace(source.find(plain), plain.size(), changed);
    write_file(dir + "/" + name + ".jx", source + more);
    std::string cmd = std::string("'") + ZARIM_BUILD_EXAMPLE + "' '" + dir + "/" + name + ".jx' '" + dir + "' >'" +
                      dir + "/built' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file(dir + "/built");
  }
  ScratchDir scratch{"zarim_example"};
  const std::string dir = scratch.path;
  Descendants descendants;  // a server and the simulator it starts, gone before dir
};

TEST_F(ExampleFlow, BuildsEveryFileAndThePureModuleReacts) {
  for (const char* f : {"Blink.jxc", "Valued.jxc", "zars_Valued.cc", "user_data_Valued.h", "user_data_Valued.cc"})
    EXPECT_TRUE(file_exists(dir + "/" + f)) << f;
  EXPECT_FALSE(file_exists(dir + "/zars_Blink.cc"));
  DataTablesScope tables;
  jxc_load_request request;
  request.explain = 0;
  jxc_load_result read = jxc_load(dir + "/Blink.jxc", request);
  ASSERT_TRUE(read.ok()) << read.error;
  // Tick every other instant; Stop is seen in R4, a pause instant of the body, and Done follows.
  EXPECT_EQ(run_read_module(read.module, {"Stop=T", "", "", "Stop=T", ""}),
            (Trace{"Tick=T Done=B", "Tick=B Done=B", "Tick=T Done=B", "Tick=B Done=T", "Tick=B Done=B"}));
  jxc_release(read.module);
  DataTablesScope::free_read_tables();
}

// The generated server, compiled with the completed user file, started with a stand-in
// simulator that records its arguments; the engine loads Valued.jxc and connects itself.
TEST_F(ExampleFlow, ValuedModuleReactsWithTheValuesOfItsServer) {
  if (!have_gxx()) GTEST_SKIP() << "g++ missing";
  start_server("-O1 -Wall -Wextra -Werror");
  ValuedSession s(dir);
  ASSERT_EQ(s.error, "");
  Simulation& sim = s.sim;
  Signal *a = s.a, *o = s.o, *p = s.p, *q = s.q, *d = s.d;
  testing::internal::CaptureStderr();
  std::vector<std::string> trace;
  for (const char* value : {"21", "3", "", "1234567", "9007199254740993"}) {
    sim.setInputColour(a, *value != 0 ? Colour::Bleu : Colour::Noir);
    if (*value != 0) sim.setInputValue(a, value);
    ReactionReport rep = sim.react();
    EXPECT_TRUE(rep.ran) << rep.refusal;
    trace.push_back(std::string("D=") + colourLetter(sim.colourOf(d)) + " O=" + colourLetter(sim.colourOf(o)) + ":" +
                    sim.outputValue(o) + " P=" + sim.outputValue(p) + " Q=" + sim.outputValue(q));
  }
  testing::internal::GetCapturedStderr();
  // Without A the outputs are absent and keep their last values; D's condition, without a
  // value, is not asked. A real is written whole: 617283.5 with its 7 digits, and mix(2^53 + 1,
  // 0.5), 2^52 as a double, with the 16 it needs to read back the same.
  EXPECT_EQ(trace, (std::vector<std::string>{"D=T O=T:31 P=10.5 Q=1", "D=B O=T:13 P=1.5 Q=2", "D=B O=B:13 P=1.5 Q=2",
                                             "D=T O=T:1234577 P=617283.5 Q=3",
                                             "D=T O=T:9007199254741003 P=4503599627370496 Q=4"}));

  EXPECT_EQ(s.close(dir), "0\n");
  EXPECT_EQ(ValuedSession::recorded_arguments(dir), s.simulator_arguments());
  const std::string requests = served_requests(dir);
  // Per reaction with A: D's condition, V, O, the server constant, P, Q.
  EXPECT_EQ(requests,
            "BOP,21,num, > ,10,num\nMC,twice,21\nBOP,21,num, + ,10,num\nCONST,rate\nMC,mix,21,0.5\nMC,count,\n"
            "BOP,3,num, > ,10,num\nMC,twice,3\nBOP,3,num, + ,10,num\nCONST,rate\nMC,mix,3,0.5\nMC,count,\n"
            "BOP,1234567,num, > ,10,num\nMC,twice,1234567\nBOP,1234567,num, + ,10,num\nCONST,rate\n"
            "MC,mix,1234567,0.5\nMC,count,\n"
            "BOP,9007199254740993,num, > ,10,num\nMC,twice,9007199254740993\nBOP,9007199254740993,num, + ,10,num\n"
            "CONST,rate\nMC,mix,9007199254740993,0.5\nMC,count,\n");
}

// A data condition whose value the server cannot give (a sum outside num, a text num does not
// read) leaves D as a false one does, and the reaction's report says which it was, at its line
// and in its module, once per condition: a run's condition as its module writes it, with its
// text in the caller's signals; nothing is asked with an operand that has no value. A value
// text holding a NUL, which would cut the request at the server, refuses the reaction as a
// comma does.
TEST_F(ExampleFlow, AConditionWithoutAValueIsSaidAndNothingIsAskedWithIt) {
  if (!have_gxx()) GTEST_SKIP() << "g++ missing";
  ASSERT_NO_FATAL_FAILURE(build_changed(
      "silent", "if #A > 10 emit D", "if (#A + ten) > ten emit D || run Probe [A \\ V, D \\ W]",
      "module Probe:\nInput: V: num;\nOutput: W;\nif (#V + ten) > ten emit W\nend\n"));
  start_server("-O1");
  ValuedSession s(dir);
  ASSERT_EQ(s.error, "");
  Simulation& sim = s.sim;
  const std::string silent =
      "***warning: FenPrincipale:Simuler: the condition (#A + ten) > ten at line 23 of module Valued has no value";
  const std::string probe = "***warning: FenPrincipale:Simuler: the condition (#V + ten) > ten at line 38 of module "
                            "Probe, (#A + ten) > ten in Valued, has no value";
  // Said in the source's names, at the emission's line, the system's text after.
  const std::string no_o = "***warning: FenPrincipale:Simuler: the valued output O, emitted at line 22 of module "
                           "Valued with #A + ten, has no value (valued output with an undefined value: O)";
  testing::internal::CaptureStderr();
  std::vector<std::string> trace;
  // Without A the condition is not tested: nothing is said of it.
  for (const std::string value : {"9223372036854775800", " 41", "-5", "5", ""}) {
    sim.setInputColour(s.a, value.empty() ? Colour::Jaune : Colour::Bleu);
    sim.setInputValue(s.a, value);
    ReactionReport rep = sim.react();
    EXPECT_TRUE(rep.ran) << rep.refusal;
    std::string line = std::string("D=") + colourLetter(sim.colourOf(s.d)) + " O=" + sim.outputValue(s.o);
    for (const std::string& w : rep.warnings)
      line += w == silent ? " [D's condition]" : w == probe ? " [Probe's condition]" : w == no_o ? " [O]" : " " + w;
    trace.push_back(line);
  }
  // A NUL in a value text: the reaction is refused and nothing is sent.
  sim.setInputColour(s.a, Colour::Bleu);
  sim.setInputValue(s.a, std::string("4\0" "1", 3));
  ReactionReport refused = sim.react();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(refused.ran);
  EXPECT_NE(refused.refusal.find("input A holds a comma or a control character"), std::string::npos)
      << refused.refusal;
  const std::string no_p = " ***warning: FenPrincipale:Simuler: the valued output P, emitted at line 22 of module "
                           "Valued with mix(#A, rate), has no value (valued output with an undefined value: P)";
  EXPECT_EQ(trace, (std::vector<std::string>{"D=B O=-- [D's condition] [Probe's condition] [O]",
                                             "D=B O=-- [D's condition] [Probe's condition] [O]" + no_p, "D=B O=5",
                                             "D=T O=15", "D=B O=15"}));
  EXPECT_NE(err.find(silent + "\n"), std::string::npos) << err;
  EXPECT_NE(err.find(probe + "\n"), std::string::npos) << err;

  EXPECT_EQ(s.close(dir), "0\n");
  const std::string requests = served_requests(dir);
  // Each condition's sum is asked; the comparison, whose left operand has no value, is not.
  EXPECT_EQ(requests.find("--"), std::string::npos) << requests;
  const std::string sum = "BOP,9223372036854775800,num, + ,10,num\n";
  EXPECT_EQ(requests.rfind(sum + sum + "MC,twice,9223372036854775800\n", 0), 0) << requests;
  std::size_t compared = 0;
  for (std::size_t at = requests.find(" > "); at != std::string::npos; at = requests.find(" > ", at + 1)) ++compared;
  EXPECT_EQ(compared, 4u) << requests;
  EXPECT_NE(requests.find("BOP,5,num, > ,10,num\n"), std::string::npos) << requests;
  EXPECT_EQ(requests.find("BOP,4"), std::string::npos) << requests;
  EXPECT_EQ(ValuedSession::recorded_arguments(dir), s.simulator_arguments());
}

// One valued output given two different values in one instant, by the module and by a module
// it runs, or by two branches: the reaction's message and standard error name the output and
// both values; the value shown is the one it was. Two emissions of one value say nothing. A
// valued local given two values is said by its source's name, module and lines, as a warning:
// the reaction goes on.
TEST_F(ExampleFlow, TwoValuesOfAnOutputInOneInstantAreSaid) {
  if (!have_gxx()) GTEST_SKIP() << "g++ missing";
  ASSERT_NO_FATAL_FAILURE(build_changed("twice", "emit O(#A + ten)",
                                        "emit O(#A + ten) || run Twice [A \\ A, O \\ O] || emit Q(#A) || emit V(#A)",
                                        "module Twice: Input: A: num; Output: O: num; emit O(twice(#A)) end\n"));
  start_server("-O1");
  ValuedSession s(dir);
  ASSERT_EQ(s.error, "");
  testing::internal::CaptureStderr();
  std::vector<std::string> trace;
  for (const std::string value : {"3", "10", "1"}) {
    s.sim.setInputColour(s.a, Colour::Bleu);
    s.sim.setInputValue(s.a, value);
    ReactionReport rep = s.sim.react();
    EXPECT_TRUE(rep.ran) << rep.refusal;
    std::string line = "O=" + s.sim.outputValue(s.o) + " Q=" + s.sim.outputValue(s.q);
    for (const std::string& w : rep.warnings) line += " [" + w + "]";
    trace.push_back(line);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string said = "***warning: FenPrincipale:Simuler: the valued output ";
  // The local V as the source names it (the compiled module names it V_ValuedLo_0).
  const std::string local = "[***warning: FenPrincipale:Simuler: the valued local V of module Valued, emitted at "
                            "line 22, is given two values in one instant: ";
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "O=6 Q=3 " + local + "3 and 6] [" + said + "O is given two values in one instant: 6 and 13 (6 "
                           "is shown)] [" + said + "Q is given two values in one instant: 3 and 1 (3 is shown)]",
                       "O=20 Q=10 " + local + "10 and 20] [" + said +
                           "Q is given two values in one instant: 10 and 2 (10 is shown)]",
                       "O=2 Q=1 " + local + "1 and 2] [" + said + "O is given two values in one instant: 2 and 11 (2 "
                           "is shown)] [" + said + "Q is given two values in one instant: 1 and 3 (1 is shown)]"}));
  EXPECT_NE(err.find(said + "O is given two values in one instant: 6 and 13 (6 is shown)\n"), std::string::npos)
      << err;
  EXPECT_EQ(s.close(dir), "0\n");
}

// The output folder is made when missing; a file that cannot be written is named with the
// reason, the others are not written either (each said to go with it), nothing is printed as
// written, and the status is 1.
TEST(ExampleBuilder, MakesItsFolderAndReportsAFileItCannotWrite) {
  ScratchDir scratch{"zarim_builder"};
  const std::string made = scratch.path + "/new/out";
  const std::string run = std::string("'") + ZARIM_BUILD_EXAMPLE + "' '" + valued_example_dir() + "valued.jx' ";
  ASSERT_EQ(std::system((run + "'" + made + "' >'" + scratch.path + "/out1' 2>&1").c_str()), 0)
      << read_file(scratch.path + "/out1");
  for (const char* f : {"Blink.jxc", "Valued.jxc", "zars_Valued.cc", "user_data_Valued.h", "user_data_Valued.cc"})
    EXPECT_TRUE(file_exists(made + "/" + f)) << f;

  const std::string blocked = scratch.path + "/blocked";
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((blocked + "/Blink.jxc").c_str(), 0755), 0);
  const int status = std::system((run + "'" + blocked + "' >'" + scratch.path + "/printed' 2>'" + scratch.path +
                                  "/errors'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string printed = read_file(scratch.path + "/printed"), errors = read_file(scratch.path + "/errors");
  EXPECT_EQ(printed, "");
  EXPECT_NE(errors.find("build_example: " + blocked + "/Blink.jxc not written: Is a directory\n"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("build_example: " + blocked + "/Valued.jxc not written: it goes with " + blocked +
                        "/Blink.jxc, which could not be written\n"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(file_exists(blocked + "/Valued.jxc"));

  write_file(scratch.path + "/plain", "");
  EXPECT_NE(std::system((run + "'" + scratch.path + "/plain/out' 2>/dev/null").c_str()), 0);
}

const std::vector<std::string> kExampleFiles = {"Blink.jxc", "Valued.jxc", "zars_Valued.cc", "user_data_Valued.h",
                                                 "user_data_Valued.cc"};

bool is_user_file(const std::string& f) { return f.rfind("user_data_", 0) == 0; }

std::string repeat(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

// The names in dir.
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// build_example into a tmpfs left with 0 to 40 KB free, over older texts of its files, the
// header an unchanged skeleton and the user-data body completed by the user: the files, the
// body's new skeleton among them (beside the user's body, which stays), are all written whole
// and printed, or all left as they were and named with the reason on standard error, the
// status then 1; no temporary is left beside them.
TEST(ExampleBuilder, AFullDiskLeavesEachFileWholeOrAsItWas) {
  SmallTmpfs disk(128);
  if (!disk.mounted()) GTEST_SKIP() << disk.why;
  ScratchDir scratch{"zarim_full"};
  const std::string ref = scratch.path + "/ref", out = disk.path + "/out";
  const std::string run = std::string("'") + ZARIM_BUILD_EXAMPLE + "' '" + valued_example_dir() + "valued.jx' ";
  ASSERT_EQ(std::system((run + "'" + ref + "' >/dev/null 2>&1").c_str()), 0);
  // Each file written and the file of ref it holds once written.
  const std::vector<std::pair<std::string, std::string>> targets = {
      {"Blink.jxc", "Blink.jxc"},
      {"Valued.jxc", "Valued.jxc"},
      {"zars_Valued.cc", "zars_Valued.cc"},
      {"user_data_Valued.h", "user_data_Valued.h"},
      {"user_data_Valued.cc.new", "user_data_Valued.cc"}};
  const std::string completed = "completed user_data_Valued.cc";
  std::set<size_t> written_counts;
  for (long free_kb = 0; free_kb <= 40; free_kb += 4) {
    SCOPED_TRACE("free KB " + std::to_string(free_kb));
    ASSERT_EQ(std::system(("rm -rf '" + out + "' '" + disk.path + "/fill'").c_str()), 0);
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    std::map<std::string, std::string> before;
    for (const char* f : {"Blink.jxc", "Valued.jxc", "zars_Valued.cc"}) before[f] = std::string("old ") + f;
    before["user_data_Valued.h"] = read_file(ref + "/user_data_Valued.h");
    before["user_data_Valued.cc"] = completed;
    for (const auto& [f, text] : before) write_file(out + "/" + f, text);
    disk.fill_leaving(free_kb);
    const int status = std::system((run + "'" + out + "' >'" + scratch.path + "/printed' 2>'" + scratch.path +
                                    "/errors'").c_str());
    const std::string printed = read_file(scratch.path + "/printed"), errors = read_file(scratch.path + "/errors");
    std::set<std::string> expected_entries = {"user_data_Valued.cc"};
    size_t written = 0;
    for (const auto& [f, from] : targets) {
      const std::string path = out + "/" + f;
      if (printed.find(path + "\n") != std::string::npos) {
        ++written;
        EXPECT_EQ(read_file(path), read_file(ref + "/" + from)) << f;
        expected_entries.insert(f);
        continue;
      }
      if (before.count(f) != 0) {
        EXPECT_EQ(read_file(path), before[f]) << f;
        expected_entries.insert(f);
      }
      const std::string line = "build_example: " + path + " not written: ";
      EXPECT_TRUE(errors.find(line + "No space left on device\n") != std::string::npos ||
                  errors.find(line + "it goes with " + out + "/") != std::string::npos)
          << f << "\n" << errors;
    }
    EXPECT_TRUE(written == 0 || written == targets.size()) << errors;
    EXPECT_EQ(read_file(out + "/user_data_Valued.cc"), completed);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), written == targets.size() ? 0 : 1) << errors;
    EXPECT_EQ(entries(out), expected_entries);
    written_counts.insert(written);
  }
  // From nothing written to everything.
  EXPECT_EQ(written_counts, (std::set<size_t>{0, targets.size()}));
}

// Outputs named by symbolic links: each link is replaced by the new file and the file it named
// is left as it was; a link to a user file that is not the skeleton is kept, the skeleton
// written beside it.
TEST(ExampleBuilder, ReplacesALinkAndLeavesTheFileItNames) {
  ScratchDir scratch{"zarim_links"};
  const std::string ref = scratch.path + "/ref", out = scratch.path + "/out", kept = scratch.path + "/kept";
  const std::string run = std::string("'") + ZARIM_BUILD_EXAMPLE + "' '" + valued_example_dir() + "valued.jx' ";
  ASSERT_EQ(std::system((run + "'" + ref + "' >/dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
  for (const std::string& f : kExampleFiles) {
    write_file(kept + "/" + f, "kept " + f);
    ASSERT_EQ(symlink(("../kept/" + f).c_str(), (out + "/" + f).c_str()), 0);
  }
  ASSERT_EQ(std::system((run + "'" + out + "' >/dev/null 2>'" + scratch.path + "/errors'").c_str()), 0)
      << read_file(scratch.path + "/errors");
  for (const std::string& f : kExampleFiles) {
    const std::string written = out + "/" + f + (is_user_file(f) ? ".new" : "");
    struct stat st;
    ASSERT_EQ(lstat(written.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << f;
    EXPECT_EQ(read_file(written), read_file(ref + "/" + f)) << f;
    EXPECT_EQ(read_file(kept + "/" + f), "kept " + f);
    if (is_user_file(f)) {
      EXPECT_EQ(lstat((out + "/" + f).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
  }
}

// A loop whose body can be instantaneous: status 1 and one message at the loop's line; the
// equations of the cycle go to the file it names with --equations only.
TEST(ExampleBuilder, ReportsACausalityCycleAtItsLoopWithItsEquationsApart) {
  ScratchDir scratch{"zarim_cycle"};
  write_file(scratch.path + "/cycle.jx",
             "module M:\nInput: I, T;\nOutput: A, B, C;\n"
             "loop { sustain A until I >> { sustain B until T || sustain C until T } }\nend\n");
  for (const std::string option : {"", "--equations "}) {
    SCOPED_TRACE(option);
    const std::string cmd = std::string("'") + ZARIM_BUILD_EXAMPLE + "' " + option + "'" + scratch.path +
                            "/cycle.jx' '" + scratch.path + "/out' >/dev/null 2>'" + scratch.path + "/errors'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string file = scratch.path + "/out/M.cycle";
    const std::string where = option.empty() ? "; build_example --equations writes its equations to " + file + ")\n"
                                             : "; its equations are in " + file + ")\n";
    EXPECT_EQ(read_file(scratch.path + "/errors"),
              scratch.path + "/cycle.jx:4: module M: the body of this loop can end in the instant it starts (`sustain A "
                             "until ...` and `sustain C until ...`), and the loop restarts it in that instant: a "
                             "dependance cycle through I and T; make every path through the body wait an instant, as "
                             "`loop { emit O >> pause }` for `loop { emit O }` (ERROR in Module `M': detecting "
                             "variables in a dependance cycle" + where);
    EXPECT_EQ(file_exists(file), !option.empty());
  }
  const std::string equations = read_file(scratch.path + "/out/M.cycle");
  EXPECT_EQ(equations.rfind("variables on the cycle:\n _s_", 0), 0u) << equations;
  EXPECT_NE(equations.find("\nequations:\n<"), std::string::npos) << equations;
  EXPECT_NE(equations.find(" weight: 1 usertype: 9\n"), std::string::npos) << equations;

  // The file is written as every other: a link at its name replaced itself (the file it names,
  // outside the folder, left alone; a dangling one's never made), a FIFO refused unopened, a
  // full disk leaving no file; what cannot be written is said with the reason, status 1.
  const std::string file = scratch.path + "/out/M.cycle", outside = scratch.path + "/outside";
  auto build = [&](const std::string& out, std::string& errors) {
    const std::string cmd = "timeout " + std::to_string(kStepSeconds) + " '" + std::string(ZARIM_BUILD_EXAMPLE) +
                            "' --equations '" + scratch.path + "/cycle.jx' '" + out + "' >/dev/null 2>'" +
                            scratch.path + "/errors'";
    const int status = std::system(cmd.c_str());
    errors = read_file(scratch.path + "/errors");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 124)
      errors += "build_example did not end within " + std::to_string(kStepSeconds) + " s\n";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string errors;
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling link" : "link");
    ASSERT_EQ(std::system(("rm -f '" + file + "' '" + outside + "'").c_str()), 0);
    if (!dangling) write_file(outside, "the user's");
    ASSERT_EQ(symlink(outside.c_str(), file.c_str()), 0);
    EXPECT_EQ(build(scratch.path + "/out", errors), 1);
    EXPECT_NE(errors.find("; its equations are in " + file + ")\n"), std::string::npos) << errors;
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(file), equations);
    EXPECT_EQ(file_exists(outside), !dangling);
    if (!dangling) {
      EXPECT_EQ(read_file(outside), "the user's");
    }
  }
  ASSERT_EQ(std::system(("rm -f '" + file + "'").c_str()), 0);
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
  EXPECT_EQ(build(scratch.path + "/out", errors), 1);
  EXPECT_NE(errors.find("; its equations cannot be written to " + file + ": it is a FIFO)\n"), std::string::npos)
      << errors;
  SmallTmpfs disk(64);
  if (!disk.mounted()) GTEST_SKIP() << disk.why;
  ASSERT_EQ(mkdir((disk.path + "/out").c_str(), 0755), 0);
  disk.fill_leaving(0);
  EXPECT_EQ(build(disk.path + "/out", errors), 1);
  EXPECT_NE(errors.find("; its equations cannot be written to " + disk.path + "/out/M.cycle: No space left on device)\n"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(file_exists(disk.path + "/out/M.cycle"));
}

// A valued local emitted under a test of its own value, in a loop: the critical paths walk a
// cycle they cannot break by inlining. build_example refuses it at the scope's line, in bounded
// time (timeout ends a compile that would not), in one message; the walks' warnings, once per
// walk, not once per path around the cycle, go with the equations.
TEST(ExampleBuilder, RefusesACycleThroughAValuedLocalInBoundedTime) {
  ScratchDir scratch{"zarim_value_cycle"};
  write_file(scratch.path + "/cycle.jx",
             "data: Type: int; Method: int twice(int); Constant: int K; int 1; int 2; end data\n"
             "module M: Input: A, C, X: int; Output: B, D, Y: int;\n"
             "local W0: int { { loop { { local L0 { { if #X > 2 { { local G1L0 { emit Y(2) } } ||\n"
             "{ present C { emit B } else { pause } } } } || { if #W0 > 2 { { local G2L0 { emit W0(2) } } ||\n"
             "{ present C { emit D } else { pause } } } } } } >> pause } } || { present W0 emit Y(#W0) } }\nend\n");
  // Bounded in time and in what it writes: a compile that does not end prints without end.
  const std::string cmd = "{ timeout " + std::to_string(kStepSeconds) + " '" + std::string(ZARIM_BUILD_EXAMPLE) +
                          "' --equations '" + scratch.path + "/cycle.jx' '" + scratch.path +
                          "/out' 2>&1 >/dev/null; echo $? >'" + scratch.path + "/status'; } | head -c 1000000 >'" +
                          scratch.path + "/errors'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_file(scratch.path + "/status"), "1\n") << "124: not ended within " << kStepSeconds << " s";
  const std::string errors = read_file(scratch.path + "/errors");
  EXPECT_NE(errors.find(scratch.path + "/cycle.jx:3: module M: local W0 is tested where an emission of it in the "
                                       "same instant depends on the test"),
            std::string::npos)
      << errors.substr(0, 2000);
  const std::string warning = "WARNING in Bddexpressionwood::up_critical_path():\n";
  EXPECT_EQ(errors.find(warning), std::string::npos) << errors.substr(0, 2000);
  const std::string equations = read_file(scratch.path + "/out/M.cycle");
  size_t warnings = 0;
  for (size_t at = equations.find(warning); at != std::string::npos; at = equations.find(warning, at + 1))
    ++warnings;
  EXPECT_GT(warnings, 0u);
  EXPECT_LT(warnings, 1000u);  // the loop's body, which holds local scopes, is doubled
}

// A loop around a parallel with a branch that ends at once beside a branch that waits: build_example
// refuses it with status 1 and one message at the loop's line (line 6, in a parallel here) that
// gives the form in sequence; that form, built the same way, reacts from its .jxc as worked by
// hand. A loop whose body does end at once is refused at its line as such.
TEST(ExampleBuilder, RefusesALoopAroundAnInstantBranchAtItsLine) {
  struct Case {
    const char* parallel;
    const char* sequence;
    Trace reactions;  // of the sequence, for the inputs below
  };
  const Trace inputs = {"", "A=T", "", "A=T", "A=T"};
  const std::vector<Case> cases = {
      {"emit F || wait A", "emit F >> wait A", {"F=T G=T", "F=T G=T", "F=B G=T", "F=T G=T", "F=T G=T"}},
      {"emit F || pause", "emit F >> pause", {"F=T G=T", "F=T G=T", "F=T G=T", "F=T G=T", "F=T G=T"}},
      {"nothing || pause", "nothing >> pause", {"F=F G=T", "F=F G=T", "F=F G=T", "F=F G=T", "F=F G=T"}},
      {"present A emit F || pause", "present A emit F >> pause",
       {"F=B G=T", "F=T G=T", "F=B G=T", "F=T G=T", "F=T G=T"}},
  };
  ScratchDir scratch{"zarim_instant_branch"};
  auto build = [&](const std::string& name, const std::string& body, std::string& errors) {
    const std::string file = scratch.path + "/" + name + ".jx";
    write_file(file, "module M:\nInput: A;\nOutput: F, G;\nloop { emit G >> pause }\n||\nloop {\n  " + body +
                         "\n}\nend\n");
    const std::string cmd = std::string("'") + ZARIM_BUILD_EXAMPLE + "' '" + file + "' '" + scratch.path + "/" + name +
                            "' >/dev/null 2>'" + scratch.path + "/errors'";
    const int status = std::system(cmd.c_str());
    errors = read_file(scratch.path + "/errors");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string errors;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].parallel);
    const std::string name = "loop" + std::to_string(k);
    EXPECT_EQ(build(name, cases[k].parallel, errors), 1);
    EXPECT_EQ(errors, scratch.path + "/" + name + ".jx:6: module M: a branch of a parallel in this loop ends in the "
                          "instant it starts, which the compiler reads as a dependance cycle through the loop; write "
                          "that branch before the others in sequence, as `emit F >> wait A` for `emit F || wait A` "
                          "(LoopInstantBranchException: ML_1)\n");
    EXPECT_FALSE(file_exists(scratch.path + "/" + name + "/M.jxc"));
    ASSERT_EQ(build(name + "seq", cases[k].sequence, errors), 0) << errors;
    DataTablesScope tables;
    jxc_load_request request;
    request.explain = 0;
    jxc_load_result read = jxc_load(scratch.path + "/" + name + "seq/M.jxc", request);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(run_read_module(read.module, inputs), cases[k].reactions);
    jxc_release(read.module);
    DataTablesScope::free_read_tables();
  }
  EXPECT_EQ(build("instant", "emit F || nothing", errors), 1);
  EXPECT_EQ(errors.rfind(scratch.path + "/instant.jx:6: module M: the body of this loop can end in the instant it "
                                        "starts (`nothing`), and the loop restarts it in that instant",
                         0),
            0u)
      << errors;
}

// Each mistake of a source, and each source of bytes the reader refuses, read and compiled by
// build_example: status 1, one message on standard error that begins with the file, the line
// where the reader met the name (for a refusal of the compiler, the line of its run or of what
// it checks; none outside a run) and the module, and holds what is wrong, the name and what to
// write instead; the system's own text is kept whole; nothing is printed, no folder is made, and
// in a folder that holds an older .jxc of each module nothing is written. What the builder
// accepts but says (status 0) is one line at its line, the files written.
TEST(ExampleBuilder, RefusesEachMistakeWithOneMessageNamingWhereAndWhat) {
  struct Mistake {
    const char* file;
    const char* where;  // after the file: ":line: module M: " or ": module M: "
    const char* what;   // what is wrong, the name in it; with system "", how the message goes on
    const char* system; // the system's own text, in the message
    int status = 1;
  };
  const char* inner = "module Inner:\nInput: A;\nOutput: B;\npresent A emit B\nend\n";
  const std::string outer = std::string(inner) + "module Outer:\nInput: X;\nOutput: Y;\n";
  const std::string typed = "data:\nType: int, bool;\nMethod:\nint plus1(int);\nbool yes();\nConstant:\nint 3;\nend data\n"
                            "module Typed:\nInput: I : int;\nOutput: O : int;\n";
  const std::string run_inner = outer + "run Inner [";
  const std::vector<std::pair<Mistake, std::string>> mistakes = {
      {{"test", ":6: module Beat: ", "Tock is not a declared signal", "ModuleUnknownSignalException: Tock"},
       "module Beat:\nInput: Tick;\nOutput: Beep;\nloop {\n  pause >>\n  present Tock emit Beep\n}\nend\n"},
      {{"emit", ":5: module Lights: ", "Amber is not a declared signal", "StatementSignalException: Amber"},
       "module Lights:\nInput: Go;\nOutput: Red;\nloop {\n  present Go emit Amber >>\n  pause\n}\nend\n"},
      {{"output", ":6: module Echo: ", "O is an output of module Echo: only inputs and local signals can be tested",
        "ModuleUnknownSignalException: O"},
       "module Echo:\nInput: I;\nOutput: O;\nloop {\n  emit O >> pause >>\n  present O emit O\n}\nend\n"},
      {{"run", ":5: module Top: ", "run Wach: no module Wach is defined", "not defined in file: Wach"},
       "module Top:\nInput: I;\nOutput: O;\nloop {\n  run Wach >> pause\n}\nend\n"},
      {{"run2", ":6: module Alarm: ", "run Wach: no module Wach is defined", "not defined in file: Wach"},
       "module Alarm:\nInput: I;\nOutput: O;\npause >>\n{ pause >>\n  run Wach [I \\ I,\n    O \\ O] }\nend\n"},
      {{"unrenamed", ":9: module Door: ", "run Bell: output Ring of Bell is neither renamed nor an output",
        "RunUnknownSignalException: not ouput expected: Ring"},
       "module Bell:\nInput: Push;\nOutput: Ring;\nloop { present Push emit Ring >> pause }\nend\n"
       "module Door:\nInput: Push;\nOutput: Open;\nrun Bell >> emit Open\nend\n"},
      {{"unrenamed_input", ":9: module Outer: ", "run Inner: input A of Inner is neither renamed nor an input",
        "not input expected: A"},
       outer + "run Inner\nend\n"},
      // Guards that may hold together: the second transition, and how to write it.
      {{"automaton", ":11: module Choice: ",
        "two transitions from state S0 can be taken in the same instant; make this one a weak transition (`weak->`), "
        "which yields to the other when both hold, or exclude the other's condition from this one's guard, as "
        "`[B and not A]` beside `[A]` (ERROR: Non determinist automaton: Several possible transitions from state "
        "\"S0\" \n\n   --> compilation process aborted ...)",
        ""},
       "module Choice:\nInput: A, B;\nOutput: X, Y;\nautomaton\nstate: S0;\nstate: S1 / X;\nstate: S2 / Y;\n"
       "transition:\ninitial -> S0;\nS0 [A] -> S1;\nS0 [B] -> S2;\nS1 -> S0;\nS2 -> S0;\nend\n"},
      {{"guards", ":15: module Therm: ",
        "two transitions from state Ok can be taken in the same instant: each `[value: ...]` guard is a condition of "
        "its own, which the compiler cannot compare with another, so guards meant to exclude each other are taken as "
        "overlapping; make this one a weak transition (`weak->`), which yields to the other when both hold (ERROR: "
        "Non determinist automaton: Several possible transitions from state \"Ok\" \n\n   --> compilation process "
        "aborted ...)",
        ""},
       "data:\nType: int;\nConstant: int lo := 10; int hi := 20;\nend data\nmodule Therm:\nInput: T : int;\n"
       "Output: Cold, Hot;\nautomaton\nstate: Ok;\nstate: C / Cold;\nstate: H / Hot;\ntransition:\ninitial -> Ok;\n"
       "Ok [value: #T < lo] -> C ;\nOk [value: #T > hi] -> H ;\nC -> Ok;\nH -> Ok;\nend\n"},
      {{"weak", ":11: module W: ",
        "two transitions from state S0 can be taken in the same instant; make the other a strong transition (`->`), "
        "which this one yields to when both hold, or exclude the other's condition from this one's guard, as "
        "`[B and not A]` beside `[A]` (ERROR: Non determinist automaton: Several possible transitions from state "
        "\"S0\" \n\n   --> compilation process aborted ...)",
        ""},
       "module W:\nInput: A, B;\nOutput: X, Y;\nautomaton\nstate: S0;\nstate: S1 / X;\nstate: S2 / Y;\n"
       "transition:\ninitial -> S0;\nS0 [A] weak-> S1;\nS0 [B or A] weak-> S2;\nS1 -> S0;\nS2 -> S0;\nend\n"},
      // Dependance cycles that no loop or local scope of the module holds: the run, and in the
      // called module the state, they go through; an emission of a local that its scope tests.
      {{"machines", ":4: module Top: ",
        "a dependance cycle through `run M1`, through `run M2` in state S0 of M1 at line 11, and through C (ERROR in "
        "Module `Top': detecting variables in a dependance cycle; build_example --equations writes its equations to ",
        "Top.cycle"},
       "module Top:\nInput: A, B, C;\nOutput: O, P, Q, R;\nloop { {weak abort { pause } when C || loop { {strong "
       "abort { run M1 [Q \\ P] } when C >> emit O} } || loop { {strong abort { run M1 [Q \\ Q, B \\ C, O \\ P] "
       "} when B or B >> emit R} }} }\nend\n\nmodule M1:\nInput: C;\nOutput: P, Q;\nautomaton\nstate: S0 run M2 "
       "[Q \\ R, C \\ B, C \\ A] / Q ;\nstate: S1 run M2 [Q \\ Q, C \\ B, Q \\ R, C \\ A] / P ;\nstate: S2 "
       ";\nstate: Fin final ;\ntransition:\ninitial -> S0 ;\nS0 [C and C] strong-> S2 ;\nS0 [not (C and C)] "
       "strong-> S1 ;\nS0 [C] weak-> S2 ;\nS0 [not (C)] weak-> S2 ;\nS0 normalterm-> Fin ;\nS1 [C and C] "
       "strong-> S0 ;\nS1 [not (C and C)] strong-> S0 ;\nS1 normalterm-> Fin ;\nS2 [C] weak-> S1 ;\nS2 [not (C)] "
       "weak-> S0 ;\nend\n\nmodule M2:\nInput: A, B;\nOutput: Q, R;\nemit R\nend\n"},
      {{"tested_local", ":4: module M: ",
        "local L1 is tested where an emission of it in the same instant depends on the test: a test reads every "
        "emission of its instant, so the compiler reads a dependance cycle through `emit L1`; emit L1 only before "
        "its tests in an instant, or emit another local after them (ERROR in Module `M': detecting variables",
        "M.cycle"},
       "module M:\nInput: A;\nOutput: R;\nlocal L1 {\n  {present not L1 {emit L1}} || {present L1 {emit L1} else "
       "{emit R}}\n}\nend\n"},
      {{"cycle", ":3: module Cyc: ", "the body of this loop can end in the instant it starts",
        "ERROR in Module `Cyc': detecting variables in a dependance cycle; build_example --equations writes"},
       "module Cyc:\nOutput: O;\nloop { emit O }\nend\n"},
      {{"arity", ":9: module Outer: ", "", "SYNTAX ERROR at line 9: last token read: \"\\\""},
       run_inner + "X \\ A \\ B]\nend\n"},
      {{"arity1", ":9: module Outer: ", "", "SYNTAX ERROR at line 9: last token read: \"]\""}, run_inner + "X]\nend\n"},
      {{"renamed_unknown", ":9: module Outer: ", "Z, renamed in a run, is not a declared signal",
        "RunUnknownSignalException: undeclared: Z"},
       run_inner + "Z \\ A, Y \\ B]\nend\n"},
      {{"renamed_twice", ":9: module Outer: ", "A is renamed twice in a run", "HashTableAddException: A"},
       run_inner + "X \\ A, X \\ A]\nend\n"},
      {{"types", ":12: module Typed: ", "", "Type check error in binary operator: type: int differs from type: bool"},
       typed + "present I emit O(#I + yes())\nend\n"},
      {{"method", ":12: module Typed: ", "method minus1 is not declared in the data part",
        "UndefinedMethodException: minus1"},
       typed + "present I emit O(minus1(#I))\nend\n"},
      {{"constant", ":12: module Typed: ", "constant four is not declared in the data part",
        "ModuleUndefinedConstantException: four: Typed"},
       typed + "present I emit O(#I + four)\nend\n"},
      {{"type", ":4: ", "type real is not declared in the data part", "UndefinedTypeException: real"},
       "data:\nType: int;\nMethod:\nreal half(int);\nend data\nmodule M:\nOutput: O;\nemit O\nend\n"},
      {{"no_constants", ":4: module E: ", "constant 3 is read, and the source declares no constants",
        "PARSE ERROR: empty constant table detected: "},
       "module E:\nInput: I;\nOutput: O;\npresent I emit O(3)\nend\n"},
      {{"recursive", ":4: module A: ", "run A: module A runs itself", "Run: recursive module call: : A"},
       "module A:\nInput: I;\nOutput: O;\nrun A\nend\n"},
      {{"module_twice", ":5: module Twice: ", "module Twice is defined twice", "HashTableAddException: Twice"},
       "module Twice:\nOutput: O;\nemit O\nend\nmodule Twice:\nOutput: P;\nemit P\nend\n"},
      {{"wait", ":4: module W: ", "wait 0: the count is out of range", "BadValueNumberWaitException: is a bad number"},
       "module W:\nInput: I;\nOutput: O;\nwait 0 I >> emit O\nend\n"},
      {{"states", ":7: module Aut: ", "", "two states or more have the same name: S0"},
       "module Aut:\nInput: A;\nOutput: X;\nautomaton\nstate: S0;\nstate: S1 / X;\nstate: S0;\ntransition:\n"
       "initial -> S0;\nS0 [A] -> S1;\nend\n"},
      {{"mealy", ":5: module Mm: ", "a constant of a Mealy equation is 0 or 1",
        "StatementSignalException:  constant right part is not a Boolean value"},
       "module Mm:\nInput: A;\nOutput: O;\nMealy Machine\nO = A and 2;\nend\n"},
      // A type the data part does not declare, refused once the compiler needs it: the line
      // of the declaration that uses it.
      {{"undeclared_type", ":8: module M: ", "type celsius is not declared in the data part",
        "UndefinedTypeException: celsius"},
       "data:\nType: num;\nMethod:\nnum conv(celsius);\nend data\nmodule M:\nInput: W : num,\n  V : celsius;\n"
       "Output: O : num;\npresent V emit O(conv(#V))\nend\n"},
      // Met once the value an emission reads is written, after the module before it.
      {{"emitted_type", ":10: module Zecho: ", "type reel is not declared in the data part",
        "UndefinedTypeException: reel"},
       "data:\nType: real;\nend data\nmodule Lamp:\nInput: S;\nOutput: L;\nloop { present S emit L >> pause }\nend\n"
       "module Zecho:\nInput: T : reel;\nOutput: L : real;\nloop { present T emit L(#T) >> pause }\nend\n"},
      {{"input_output", ":3: module Echo: ", "signal T is declared twice", "AlreadyDefinedException: T: signal"},
       "module Echo:\nInput: T;\nOutput: T, U;\nloop { present T emit U >> pause }\nend\n"},
      {{"no_end", ":6: module A: ", "`end` expected before `module`",
        "SYNTAX ERROR at line 6: last token read: \"module\""},
       "module A:\nInput: I;\nOutput: O;\npresent I emit O\n\nmodule B:\nOutput: P;\nemit P\nend\n"},
      {{"no_brace", ":5: module L: ", "`}` expected before `end`", "SYNTAX ERROR at line 5: last token read: \"end\""},
       "module L:\nInput: I;\nOutput: O;\nloop { present I emit O >> pause\nend\n"},
      // The brace one level too deep, on line 4003.
      {{"deep", ":4003: module D: ", "", "nested too deep (at most 4000 levels)"},
       [] {
         std::string text = "module D:\nOutput: O;\n";
         for (int i = 0; i < 4001; ++i) text += "loop {\n";
         text += "emit O >> pause";
         for (int i = 0; i < 4001; ++i) text += " }";
         return text + "\nend\n";
       }()},
      // A value given to a pure signal, which cannot carry it.
      {{"pure_value", ":9: module Tick: ", "S is a pure signal: S(#I + 3) gives it a value",
        "a value given to a pure signal: S(#I + 3)"},
       "data:\nType: int;\nConstant:\nint 3;\nend data\nmodule Tick:\nInput: I : int;\nOutput: S;\n"
       "present I emit S(#I + 3)\nend\n"},
      // A comparison grouped as the operand of a sum never has a value.
      {{"truth", ":12: module Typed: ", "in #I + (3 > 3), 3 > 3 gives true or false, not a value of int",
        "a truth value used as a value: #I + (3 > 3)"},
       typed + "if #I + 3 > 3 emit O(#I)\nend\n"},
      // Branches without braces are levels too: the branch too many begins on line 4005.
      {{"unbraced", ":4005: module D: ", "nested too deep (at most 4000 levels)", ""},
       "module D:\nInput: I;\nOutput: O;\n" + repeat("present I\n", 4001) + "emit O\nend\n"},
      // The then branch of the 4001st present, on line 4004.
      {{"else_chain", ":4004: module D: ", "nested too deep (at most 4000 levels)", ""},
       "module D:\nInput: I;\nOutput: O;\n" + repeat("present I emit O else\n", 4001) + "emit O\nend\n"},
      // Sources of bytes the reader reads no token of.
      {{"empty", ":1: ", "empty source", ""}, ""},
      {{"comment", ":3: ", "empty source", ""}, "\n;; nothing but a comment\n"},
      {{"bom", ":1: ", "byte 0xEF at line 1: a UTF-8 byte-order mark? Save the source without it", ""},
       "\xEF\xBB\xBFmodule M:\nOutput: O;\nemit O\nend\n"},
      {{"crlf", ":1: module M: ", "carriage return at line 1: Windows line ends? Save the source with newlines alone",
        ""},
       "module M:\r\nOutput: O;\r\nemit O\r\nend\r\n"},
      {{"letter", ":2: module M: ",
        "byte 0xC3 at line 2: a letter outside ASCII? Names and keywords are ASCII; other letters go in comments and "
        "strings",
        ""},
       "module M:\nOutput: \xC3\xA9t\xC3\xA9;\nemit O\nend\n"},
      {{"nul", ":3: module M: ", "byte 0x00 at line 3: not a text file?", ""},
       "module M:\nOutput: O;\nemit O" + std::string(1, '\0') + "\nend\n"},
      {{"form_feed", ":3: module M: ", "byte 0x0C at line 3: a control character; blanks, tabs and newlines separate "
        "tokens", ""},
       "module M:\nOutput: O;\n\f emit O\nend\n"},
      {{"string_tab", ":4: ", "tab in a string at line 4: a compiled module cannot hold a control character in a "
        "string", ""},
       "data:\nType: text;\nConstant:\ntext greeting := \"hello\tworld\";\nend data\nmodule M:\nOutput: O;\nemit O\n"
       "end\n"},
      {{"string_nul", ":5: ", "byte 0x00 in a string at line 5: a compiled module cannot hold a control character in "
        "a string", ""},
       "data:\nType: text;\nConstant:\ntext greeting := \"hello\nwor" + std::string(1, '\0') +
           "ld\";\nend data\nmodule M:\nOutput: O;\nemit O\nend\n"},
      // A text that a compiled module cannot hold, where it is declared, the byte escaped.
      {{"string_byte", ":4: ", "byte 0xC3 in the value of constant name: a compiled module cannot hold it in a "
        "constant's text; declare name without a value (`text name;`) and give it its value in the user-data header "
        "(ERROR at line 4: a constant's text that a compiled module cannot hold: caf\\xC3\\xA9", ""},
       "data:\nType: text;\nConstant:\ntext name := \"caf\xC3\xA9\";\nend data\nmodule M:\nOutput: O;\nemit O\nend\n"},
      // The value of a pure signal, in a condition and in an emission.
      {{"pure_if", ":8: module M: ", "A is a pure signal and has no value: `#A` reads the value of a valued signal; "
        "declare A with a type (`A : num`), or test it with `present A` (ERROR at line 8: the value of a pure signal "
        "read: #A", ""},
       "data:\nType: num;\nConstant: num lim := 3;\nend data\nmodule M:\nInput: A;\nOutput: O;\nif #A > lim emit O\n"
       "end\n"},
      {{"pure_emit", ":7: module M: ", "B is a pure signal and has no value: `#B` reads the value", ""},
       "data:\nType: num;\nend data\nmodule M:\nInput: A : num, B;\nOutput: O : num;\npresent A emit O(#B)\nend\n"},
      // Loops whose body never ends at once: the branch that the inlined program ends at once.
      {{"loop_run", ":4: module Top: ", "the body of this loop never ends in the instant it starts, but its end is "
        "compiled as reading a branch of a parallel that can (`emit P` in module M), which the loop's restart turns "
        "into a dependance cycle; write that branch before the others in sequence, as `emit F >> wait A` for `emit F "
        "|| wait A` (ERROR in Module `Top': detecting variables", ""},
       "module Top:\nInput: A;\nOutput: P;\nloop { run M }\nend\nmodule M:\nInput: A;\nOutput: P;\n{emit P || wait A}\n"
       "end\n"},
      {{"loop_mealy", ":4: module Top: ", "the body of this loop never ends in the instant it starts, but its end is "
        "compiled as reading a branch of a parallel that can (a `present` without else), which the loop's restart "
        "turns into a dependance cycle through A; make that branch wait", ""},
       "module Top:\nInput: A, X;\nOutput: O;\nloop { {run Z || present A {pause}} }\nend\nmodule Z:\nInput: X;\n"
       "Output: O;\nMealy Machine\nO = X;\nend\n"},
      // The last token of a syntax error on one line, escaped.
      {{"syntax_bytes", ":5: module M: ", "SYNTAX ERROR at line 5: last token read: \"\"na\\xC3\\xAFve\\nline\"\"", ""},
       "module M:\nOutput: O;\nemit O ||\n\"na\xC3\xAFve\nline\"\nend\n"},
      {{"mealy_branch", ":5: module M: ", "a Mealy machine is the whole body of a module or of a `local`, not a "
        "statement among others: make it the body of a module of its own and run that module here (`emit A || run "
        "M`) (SYNTAX ERROR at line 5: last token read: \"Mealy Machine\")", ""},
       "module M:\nInput: X;\nOutput: A, O;\nemit A ||\nMealy Machine\nO = X;\nend\n"},
      {{"local_twice", ":4: module M: ", "local Flag is declared twice in one `local`: declare it once (`local Flag`) "
        "(ERROR at line 4: a local signal declared twice: Flag", ""},
       "module M:\nInput: A;\nOutput: O;\nlocal Flag, Flag {\n  emit Flag >> present Flag emit O\n}\nend\n"},
      {{"register", ":6: module M: ", "r is the current state of a register, which takes the value that rn had in the "
        "instant before: define the next state instead (`rn = ...;`) (ERROR at line 6: an equation of a register's "
        "current state: r", ""},
       "module M:\nInput: X;\nOutput: O;\nMealy Machine\nRegister: r : 0 : rn;\nr = X;\nO = r;\nend\n"},
      // The automaton's checks, at the line of the state or transition.
      {{"final_moore", ":6: module M: ", "final state End emits Done, but the automaton ends as it enters a final "
        "state, which emits nothing: emit Done on the transitions into End (`S / Done -> End;`) (ERROR: The FINAL "
        "state: \"End\" must not have one (or several) Moore action!", ""},
       "module M:\nInput: A;\nOutput: Done;\nautomaton\nstate: Work;\nstate: End final / Done ;\ntransition:\n"
       "initial -> Work;\nWork [A] -> End;\nend\n"},
      {{"trigger_end", ":14: module M: ", "a `normalterm->` transition is taken when the module of its state ends, and "
        "has no trigger: leave Sa on K with a weak or strong transition (`Sa [K] weak-> Sb;`), or test K inside the "
        "module that Sa runs (ERROR: TRIGGER in the Normal Terminaison transition from \"Sa\" is not supported!", ""},
       "module Sub:\nInput: K;\nOutput: P;\nwait K >> emit P\nend\nmodule M:\nInput: K;\nOutput: P;\nautomaton\n"
       "state: Sa run Sub;\nstate: Sb;\ntransition:\ninitial -> Sa;\nSa [K] normalterm-> Sb ;\nend\n"},
      // Accepted, and said: a normal termination of a state that runs no module, a start
      // transition without target, a source state never declared (a misspelt name) that no
      // transition enters.
      {{"end_without_module", ":9: module M: ", "state Work runs no module, so this `normalterm->` transition, taken "
        "when the module of its state ends, is never taken: run a module in Work (`state: Work run M;`), or leave Work "
        "with a weak or strong transition (`Work [A] -> Sb;`) (Warning: No found Run module about state Work: Normal "
        "Terminaison has no effect ...)", "", 0},
       "module M:\nInput: K;\nOutput: P;\nautomaton\nstate: Work / P;\nstate: Sb;\ntransition:\ninitial -> Work;\n"
       "Work normalterm-> Sb ;\nend\n"},
      {{"no_target", ":7: module M: ", "the start transition has no target state, so the automaton never starts: "
        "name the state it starts in (`initial -> S;`) (PROBLEM DETECTED ABOUT FINAL STATE!!!)", "", 0},
       "module M:\nInput: A;\nOutput: O;\nautomaton\nstate: S / O;\ntransition:\ninitial -> ;\nS [A] -> S;\nend\n"},
      {{"misspelt_source", ":10: module M: ", "state Mvoe is never declared and no transition enters it: the automaton "
        "never takes this transition", "", 0},
       "module M:\nInput: Go, Stop;\nOutput: Moving;\nautomaton\nstate: Wait;\nstate: Move / Moving;\ntransition:\n"
       "initial -> Wait;\nWait [Go] -> Move;\nMvoe [Stop] -> Wait ;\nend\n"},
      {{"self_transition", ":15: module M: ", "this transition has no guard, so it leaves state Work in every instant "
        "and enters it again: the module that Work runs is killed in every instant before its outputs are emitted, and "
        "started anew; give it a guard (`Work [A] -> Work;`), or remove it to let Work's module run", "", 0},
       "module Sub:\nInput: K;\nOutput: P;\nloop { present K emit P >> pause }\nend\nmodule M:\nInput: K, Go;\n"
       "Output: P;\nautomaton\nstate: Idle;\nstate: Work run Sub;\ntransition:\ninitial -> Idle;\nIdle [Go] -> Work;\n"
       "Work -> Work;\nend\n"},
      {{"end_of_mealy", ":15: module M: ", "state Cnt runs module Z, which never ends, so this `normalterm->` "
        "transition, taken when the module of its state ends, is never taken: leave Cnt with a weak or strong "
        "transition (`Cnt [A] -> Done;`), or run a module that ends", "", 0},
       "module Z:\nInput: X;\nOutput: O;\nMealy Machine\nO = X;\nend\nmodule M:\nInput: X;\nOutput: O, D;\n"
       "automaton\nstate: Cnt run Z;\nstate: Done / D;\ntransition:\ninitial -> Cnt;\nCnt normalterm-> Done;\nend\n"},
      // A valued local emitted without a value where its value is read in the same instant;
      // nothing is said of a read in another instant or in the other branch of a test.
      {{"unvalued_local", ":9: module M: ", "valued local L is emitted here without a value, and `emit O(#L + 1)` at "
        "line 10 reads its value in the same instant, which then has none (--): give L its value here (`emit L(...)`)",
        "", 0},
       "data:\nType: num;\nConstant: num 1;\nend data\nmodule M:\nInput: A;\nOutput: O : num;\n"
       "local L : num {\n  {present A emit L else emit O(#L)} >>\n  emit O(#L + 1) >> pause >> emit L(1) >> pause >> "
       "emit O(#L)\n}\nend\n"},
      {{"mealy_register", ":6: module M: ", "c is neither a signal nor a register of this Mealy machine: declare it as "
        "an input, an output or a local signal, or as a register in the machine's `Register:` line (`Register: c : 0 : "
        "cn;`, its initial value and the name of its next state, which an equation defines)",
        "a name of a Mealy equation that is neither a signal nor a register: c"},
       "module M:\nInput: T;\nOutput: O;\nMealy Machine\nRegister: q : 0 : qn;\nqn = c or T;\nO = q;\nend\n"},
      // A loop around a run of an automaton that never ends: the branch beside it that can.
      {{"loop_automaton", ":4: module Top: ", "the body of this loop never ends in the instant it starts, but its end "
        "is compiled as reading a branch of a parallel that can (`emit P`), which the loop's restart turns into a "
        "dependance cycle", "ERROR in Module `Top': detecting variables"},
       "module Top:\nInput: A;\nOutput: P, Q;\nloop { {emit P || run M} }\nend\nmodule M:\nInput: A;\nOutput: Q;\n"
       "automaton\nstate: S0;\nstate: S1 / Q;\ntransition:\ninitial -> S0;\nS0 [A] -> S1;\nS1 [A] -> S0;\nend\n"},
      // The presence test of a transition's guard.
      {{"guard_pure", ":13: module M: ", "A is a pure signal and has no value: `#A` reads the value of a valued "
        "signal; declare A with a type (`A : num`), or test it with `[A]` in the transition's guard",
        "the value of a pure signal read: #A"},
       "data:\nType: num;\nConstant: num lim := 3;\nend data\nmodule M:\nInput: A;\nOutput: O;\nautomaton\n"
       "state: S0;\nstate: S1 / O;\ntransition:\ninitial -> S0;\nS0 [value: #A > lim] -> S1;\nS1 -> S0;\nend\n"},
      // Emissions that never come in one instant: how to read a value of an earlier one.
      {{"values_apart", ":7: module M: ", "the value of O emitted here reads P, whose value reads O, in the same "
        "instant: a cycle of values, refused even where its emissions never come in one instant: to read a value "
        "of an earlier instant, keep it in the value server", "a cycle of values through O and P"},
       "data:\nType: num;\nend data\nmodule M:\nInput: C;\nOutput: O : num, P : num;\n"
       "present C emit O(#P) else emit P(#O)\nend\n"},
      // A cycle through the value of a condition, which its equation reads by request: one
      // message at a line, without the walks' warnings.
      {{"condition_cycle", ":13: module Top: ", "a dependance cycle through `run M2`, and through O",
        "ERROR in Module `Top': detecting variables in a dependance cycle"},
       "data:\nType: num;\nConstant: num 5;\nend data\nmodule M2:\nInput: A : num, Y;\nOutput: O : num, Q, W;\n"
       "{{emit Q >> loop { pause }} || emit O(#A)}\nend\nmodule Top:\nInput: A : num, B : num, C, D;\n"
       "Output: O : num, Q, R;\n{if (#A > #O) {run M2 [R \\ W, D \\ Y]} else {run M2 [R \\ W, Q \\ Q, D \\ Y]}} >> "
       "emit O\nend\n"},
      // A string constant as written, between its quotes.
      {{"string_literal", ":8: module M: ", "constant \"*/ x /*\" is not declared in the data part",
        "ModuleUndefinedConstantException: \"*/ x /*\""},
       "data:\nType: text, bool;\nConstant: text hello := \"hi\";\nend data\nmodule M:\nInput: S : text;\n"
       "Output: O;\nif #S == \"*/ x /*\" emit O\nend\n"},
      // A cycle of 1000 values: the first few named, and the count.
      {{"thousand_values", ":7: module M: ", "the value of V1 emitted here reads V2, whose value reads V3, whose value "
        "reads V4, whose value reads V5, whose value reads, through 995 more values, V1, in the same instant: a cycle "
        "of 1000 values", "a cycle of values through V1, V2, V3, V4 and 996 more (1000 signals))"},
       [] {
         std::string text = "data:\nType: num;\nend data\nmodule M:\nOutput: O : num;\nlocal V1 : num";
         for (int i = 2; i <= 1000; ++i) text += ", V" + std::to_string(i) + " : num";
         text += " {\n";
         for (int i = 1; i <= 1000; ++i)
           text += (i == 1 ? "  " : "  || ") + ("emit V" + std::to_string(i)) + "(#V" + std::to_string(i % 1000 + 1) +
                   ")\n";
         return text + "}\nend\n";
       }()},
  };
  ScratchDir scratch{"zarim_mistakes"};
  for (const auto& [m, source] : mistakes) {
    SCOPED_TRACE(m.file);
    const std::string file = scratch.path + "/" + m.file + ".jx", out = scratch.path + "/" + m.file;
    write_file(file, source);
    const int status = std::system(("'" + std::string(ZARIM_BUILD_EXAMPLE) + "' '" + file + "' '" + out + "' >'" +
                                    out + ".printed' 2>'" + out + ".errors'")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), m.status);
    const std::string errors = read_file(out + ".errors");
    EXPECT_EQ(read_file(out + ".printed").empty(), m.status != 0);
    EXPECT_EQ(file_exists(out), m.status == 0) << "a folder made for a refused source";
    if (*m.system == 0) {
      EXPECT_EQ(errors.rfind(file + m.where + m.what, 0), 0u) << errors;
      EXPECT_EQ(errors.find(file, 1), std::string::npos) << "more than one message: " << errors;
      EXPECT_EQ(errors.back(), '\n');
      continue;
    }
    EXPECT_EQ(errors.rfind(file + m.where, 0), 0) << errors;
    EXPECT_EQ(errors.find(file, 1), std::string::npos) << "more than one message: " << errors;
    EXPECT_NE(errors.find(m.what), std::string::npos) << errors;
    const std::size_t system = errors.find(m.system);
    EXPECT_NE(system, std::string::npos) << errors;
    EXPECT_EQ(errors.find(m.system, system + 1), std::string::npos) << "said twice: " << errors;
    if (*m.what != 0) {
      EXPECT_LT(errors.find(m.what), errors.find(" (")) << "the system's text after what is wrong: " << errors;
    }
    EXPECT_EQ(errors.back(), '\n');
    // Again into a folder that holds an older .jxc of each module of the source.
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    std::set<std::string> old;
    for (size_t at = source.find("module "); at != std::string::npos; at = source.find("module ", at + 1)) {
      const std::string name = source.substr(at + 7, source.find_first_of(":\r\n", at) - at - 7);
      if (!name.empty() && name.find('/') == std::string::npos) old.insert(name + ".jxc");
    }
    for (const std::string& f : old) write_file(out + "/" + f, "old");
    EXPECT_EQ(std::system(("'" + std::string(ZARIM_BUILD_EXAMPLE) + "' '" + file + "' '" + out + "' >/dev/null 2>'" +
                           out + ".errors'")
                              .c_str()),
              status);
    EXPECT_EQ(read_file(out + ".errors"), errors);
    EXPECT_EQ(entries(out), old);
    for (const std::string& f : old) EXPECT_EQ(read_file(out + "/" + f), "old") << f;
  }
  // A folder given as the source.
  const int status = std::system(("'" + std::string(ZARIM_BUILD_EXAMPLE) + "' '" + scratch.path + "' '" +
                                  scratch.path + "/out' 2>'" + scratch.path + "/errors'")
                                     .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_file(scratch.path + "/errors"), scratch.path + ": is a directory\n");
  EXPECT_FALSE(file_exists(scratch.path + "/out"));
}

// A transition to a state that no "state:" declares (a misspelt name): the program builds and
// reacts as written, the automaton stopping in that bare state, and build_example says so once,
// at the line of the first transition that enters it.
TEST(ExampleBuilder, SaysAStateNeverDeclaredAndBuildsItsProgram) {
  ScratchDir scratch{"zarim_misspelt"};
  const std::string file = scratch.path + "/door.jx";
  write_file(file, "module Door:\nInput: Open, Stop;\nOutput: Moving, Closed;\nautomaton\nstate: Shut / Closed;\n"
                   "state: Opening / Moving;\ntransition:\ninitial -> Shut;\nShut [Open] -> Opening;\n"
                   "Opening [Stop] -> Shutt;\nOpening [Open and Stop] weak-> Shutt;\nend\n");
  const int status = std::system(("'" + std::string(ZARIM_BUILD_EXAMPLE) + "' '" + file + "' '" + scratch.path +
                                  "/out' >/dev/null 2>'" + scratch.path + "/errors'")
                                     .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(scratch.path + "/errors"),
            file + ":10: module Door: state Shutt is never declared: the automaton stops when it takes this "
                   "transition\n");
  DataTablesScope tables;
  jxc_load_request request;
  request.explain = 0;
  jxc_load_result read = jxc_load(scratch.path + "/out/Door.jxc", request);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(run_read_module(read.module, {"", "Open=T", "", "Stop=T", "Open=T", ""}),
            (Trace{"Moving=B Closed=T", "Moving=T Closed=B", "Moving=T Closed=B", "Moving=B Closed=B",
                   "Moving=B Closed=B", "Moving=B Closed=B"}));
  jxc_release(read.module);
  DataTablesScope::free_read_tables();
}

}  // namespace
