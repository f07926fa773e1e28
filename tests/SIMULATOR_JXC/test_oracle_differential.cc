// Random pure programs, a third of them with automata and Mealy machines among their callees,
// compared reaction by reaction with the reference interpreter kept beside the project
// (../shared/oracle from its root), which shares no code with the compiler: each program is
// built by build_example and its module Top driven by the engine. Per instant and output,
// presence must agree and error must agree (false and bottom are one for the interpreter). A
// program the compiler refuses for a causality cycle, or that the interpreter finds not
// constructive or an instantaneous loop on its inputs, is counted apart.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"
#include "module_and_files.h"
#include "random_blocks.h"
#include "test_scope.h"

namespace {

const std::string kOracle = folder_of(__FILE__) + "../../../shared/oracle";

// Programs that differ today, by number (generator seed 1), each reported in the log and not
// failed; one that agrees says so in the log and should leave the list.
const std::set<unsigned> kKnownDifferences = {};

// Runs the interpreter's command line on each dir/<base>.jx (module Top, inputs <base>.in)
// within one interpreter process; its output goes to <base>.ref.
const char* kBatch =
    "import contextlib, io, sys\n"
    "sys.path.insert(0, sys.argv[1])\n"
    "import jexa_ref\n"
    "for base in sys.argv[2:]:\n"
    "    out = io.StringIO()\n"
    "    with contextlib.redirect_stdout(out):\n"
    "        sys.argv = ['jexa_ref.py', base + '.jx', 'Top', base + '.in']\n"
    "        try:\n"
    "            jexa_ref.main()\n"
    "        except Exception as e:\n"
    "            print('EXCEPTION %r' % e)\n"
    "    open(base + '.ref', 'w').write(out.getvalue())\n";

// Program n is number n of the generator's seed, in one of three shapes by n % 3: plain, with
// loops around local scopes that span the loop's pause, and of several modules whose callees
// are mostly automata and Mealy machines. Each shape is generated in its own folder.
const char* const kShapes[] = {"", "GEN_LOOPLOCAL=1 ", "GEN_MACHINES=1 "};
const char* const kShapeFolders[] = {"d/", "l/", "m/"};
std::string shape(unsigned n) { return kShapes[n % 3]; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// "O=T P=_" or "O=T P=B" -> output -> letter, bottom and false as one ('F').
std::map<std::string, char> colours(const std::string& row) {
  std::map<std::string, char> out;
  std::istringstream in(row);
  for (std::string w; in >> w;) {
    const size_t eq = w.find('=');
    if (eq == std::string::npos || eq + 1 >= w.size()) continue;
    const char c = w[eq + 1];
    out[w.substr(0, eq)] = c == '_' || c == 'B' ? 'F' : c;
  }
  return out;
}

struct Counts {
  unsigned programs = 0, built = 0, refused = 0, refused_meaningful = 0, not_constructive = 0, reactions = 0,
           differences = 0;
};

// ZARIM_ORACLE_PROGRAMS programs (300) of the generator's seed ZARIM_ORACLE_SEED (1), in
// blocks.
class OracleDifferential : public ::testing::TestWithParam<int> {};

TEST_P(OracleDifferential, RandomProgramsReactAsTheInterpreter) {
  if (!file_exists(kOracle + "/jexa_ref.py")) GTEST_SKIP() << kOracle << " absent";
  const unsigned seed = random_blocks::from_environment("ZARIM_ORACLE_SEED", 1);
  const random_blocks::Seeds block =
      random_blocks::block_seeds(GetParam(), random_blocks::from_environment("ZARIM_ORACLE_PROGRAMS", 300), 0);
  if (block.begin >= block.end) GTEST_SKIP() << "no program in this block";
  ScratchDir scratch{"zarim_oracle"};
  const std::string& dir = scratch.path;
  // Every shape of the generator, programs 0 to end - 1 (it numbers them from 0).
  std::string batch;
  for (unsigned k = 0; k < 3; ++k) {
    const std::string cmd = std::string(kShapes[k]) + "python3 '" + kOracle + "/jexa_gen.py' " +
                            std::to_string(seed) + " " + std::to_string(block.end) + " '" + dir + "/" +
                            kShapeFolders[k] + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  auto base = [&](unsigned n) {
    char name[16];
    snprintf(name, sizeof name, "p%05u", n);
    return dir + "/" + kShapeFolders[n % 3] + name;
  };
  for (unsigned n = block.begin; n < block.end; ++n) batch += " '" + base(n) + "'";
  write_file(dir + "/batch.py", kBatch);
  const std::string cmd = "python3 '" + dir + "/batch.py' '" + kOracle + "'" + batch;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  Counts c;
  for (unsigned n = block.begin; n < block.end; ++n) {
    ++c.programs;
    const std::string source = read_file(base(n) + ".jx");
    const std::vector<std::string> ref = lines_of(read_file(base(n) + ".ref"));
    const std::string said = "program " + std::to_string(n) + " (" + shape(n) + "jexa_gen.py " + std::to_string(seed) +
                             " " + std::to_string(n + 1) + " DIR: " + base(n).substr(dir.size() + 3) + ".jx)";
    ASSERT_FALSE(ref.empty() || ref[0].rfind("EXCEPTION", 0) == 0 || ref[0].rfind("SKIP", 0) == 0)
        << said << ": the interpreter says " << (ref.empty() ? "nothing" : ref[0]) << "\n"
        << source;
    bool not_constructive = false;
    for (const std::string& l : ref)
      not_constructive |= l.rfind("NONCONSTRUCTIVE", 0) == 0 || l.rfind("INSTLOOP", 0) == 0;
    ScratchDir out{"zarim_oracle_built"};
    Built b = build_example(source, out.path);
    if (b.status != 0) {
      const bool cycle = b.status == 1 && (b.output.find("cycle") != std::string::npos ||
                                           b.output.find("self-dependance") != std::string::npos);
      EXPECT_TRUE(cycle || not_constructive) << said << ": build_example status " << b.status << "\n"
                                             << b.output.substr(0, 1500) << source;
      c.refused += cycle ? 1 : 0;
      c.refused_meaningful += cycle && !not_constructive ? 1 : 0;
      c.not_constructive += not_constructive ? 1 : 0;
      continue;
    }
    ++c.built;
    if (not_constructive) {
      ++c.not_constructive;
      continue;
    }
    Trace inputs;
    for (const std::string& l : lines_of(read_file(base(n) + ".in"))) {
      const std::string present = " " + l + " ";
      std::string row;
      for (const std::string in : {"A", "B", "C"})
        row += (row.empty() ? "" : " ") + in + (present.find(" " + in + " ") == std::string::npos ? "=F" : "=T");
      inputs.push_back(row);
    }
    const Trace got = jxc_trace(out.path + "/Top.jxc", inputs);
    std::string diff;
    for (size_t i = 0; i < inputs.size(); ++i) {
      const std::string want_row = i < ref.size() ? ref[i].substr(ref[i].find('|') + 1) : "(none)";
      std::map<std::string, char> want = colours(want_row);
      std::map<std::string, char> have = colours(i < got.size() ? got[i] : "");
      if (want != have)
        diff += "  r" + std::to_string(i + 1) + " " + inputs[i] + ": interpreter" + want_row + ", built " +
                (i < got.size() ? got[i] : "(none)") + "\n";
    }
    c.reactions += static_cast<unsigned>(inputs.size());
    if (diff.empty()) {
      if (kKnownDifferences.count(n) != 0 && seed == 1) std::cout << said << " agrees now: take it out of the list\n";
      continue;
    }
    ++c.differences;
    if (kKnownDifferences.count(n) != 0 && seed == 1)
      std::cout << said << " differs as known\n";
    else
      ADD_FAILURE() << said << " differs:\n" << diff << source;
  }
  std::cout << c.programs << " programs, " << c.built << " built, " << c.refused << " refused for a cycle ("
            << c.refused_meaningful << " that the interpreter runs), " << c.not_constructive
            << " not constructive for the interpreter, " << c.reactions << " reactions compared, " << c.differences
            << " differences\n";
  // A fair share of the programs is compared (about four in five build): the check is not vacuous.
  EXPECT_GT(c.built * 4, c.programs);
}

INSTANTIATE_TEST_SUITE_P(Programs, OracleDifferential, ::testing::Range(0, random_blocks::kBlocks));

}  // namespace
