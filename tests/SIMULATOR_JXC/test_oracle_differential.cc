// Random pure programs, a third of them with automata and Mealy machines among their callees,
// compared reaction by reaction with the reference interpreter kept beside the project
// (../shared/oracle from its root), which shares no code with the compiler: each program is
// built by build_example and its module Top driven by the engine. Per instant and output,
// presence must agree and error must agree (false and bottom are one for the interpreter). A
// program the compiler refuses for a causality cycle, or that the interpreter finds not
// constructive or an instantaneous loop on its inputs, is counted apart. Random programs with
// data are compared the same way with the interpreter with data, values included.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"
#include "child_end.h"
#include "module_and_files.h"
#include "random_blocks.h"
#include "server_tables.h"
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
// are mostly automata and Mealy machines; one of four of the last also has states re-entered
// from themselves while their module runs (every program has, with ZARIM_ORACLE_SELFRUN=1).
// Each shape is generated in its own folder.
const char* const kShapes[] = {"", "GEN_LOOPLOCAL=1 ", "GEN_MACHINES=1 ", "GEN_MACHINES=1 GEN_SELFRUN=1 "};
const char* const kShapeFolders[] = {"d/", "l/", "m/", "s/"};
unsigned shape_of(unsigned n) {
  if (random_blocks::from_environment("ZARIM_ORACLE_SELFRUN", 0) != 0) return 3;
  return n % 3 == 2 && n / 3 % 4 == 3 ? 3 : n % 3;
}
std::string shape(unsigned n) { return kShapes[shape_of(n)]; }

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
  for (unsigned k = 0; k < 4; ++k) {
    const std::string cmd = std::string(kShapes[k]) + "python3 '" + kOracle + "/jexa_gen.py' " +
                            std::to_string(seed) + " " + std::to_string(block.end) + " '" + dir + "/" +
                            kShapeFolders[k] + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  auto base = [&](unsigned n) {
    char name[16];
    snprintf(name, sizeof name, "p%05u", n);
    return dir + "/" + kShapeFolders[shape_of(n)] + name;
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

// ----- programs with data -----

// kBatch for the interpreter with data, whose helper process (the user's functions) ends
// after each program.
const char* kDataBatch =
    "import contextlib, io, sys\n"
    "sys.path.insert(0, sys.argv[1])\n"
    "import jexa_data_ref\n"
    "for base in sys.argv[2:]:\n"
    "    out = io.StringIO()\n"
    "    with contextlib.redirect_stdout(out):\n"
    "        sys.argv = ['jexa_data_ref.py', base + '.jx', 'Top', base + '.in']\n"
    "        try:\n"
    "            jexa_data_ref.main()\n"
    "        except Exception as e:\n"
    "            print('EXCEPTION %r' % e)\n"
    "    helper = jexa_data_ref.SERVER\n"
    "    if helper is not None and helper.p is not None:\n"
    "        helper.p.stdin.close()\n"
    "        helper.p.wait()\n"
    "    open(base + '.ref', 'w').write(out.getvalue())\n";

// Program n of the data generator's seed: even ones plain, odd ones with automata among the
// callees, each shape generated in its own folder.
const char* const kDataShapes[] = {"", "GEN_MACHINES=1 "};
const char* const kDataFolders[] = {"d/", "m/"};

// An interpreter's row ("O=T(5) P=_ Q=T") or the harness's ("O=T:5 P=B Q=T") -> output ->
// its letter, bottom and false as one ('F'), and its value text ("" when none is given).
std::map<std::string, std::pair<char, std::string>> valued_colours(const std::string& row) {
  std::map<std::string, std::pair<char, std::string>> out;
  std::istringstream in(row);
  for (std::string w; in >> w;) {
    const size_t eq = w.find('=');
    if (eq == std::string::npos || eq + 1 >= w.size()) continue;
    const char c = w[eq + 1];
    std::string value;
    if (eq + 2 < w.size()) value = w[eq + 2] == '(' ? w.substr(eq + 3, w.size() - eq - 4) : w.substr(eq + 3);
    out[w.substr(0, eq)] = {c == '_' || c == 'B' ? 'F' : c, value};
  }
  return out;
}

// The interpreter's inputs of an instant ("A=5 C", "A" without a value, "-") as the harness
// reads them: each input of Top named, present ones T, a valued one with its text ("--" for
// none), the others F.
std::string harness_inputs(const std::string& line) {
  std::map<std::string, std::string> given;
  std::istringstream in(line);
  for (std::string w; in >> w;)
    if (w != "-") given[w.substr(0, w.find('='))] = w.find('=') == std::string::npos ? "" : w.substr(w.find('=') + 1);
  std::string row;
  for (const char* input : {"A", "B", "C", "D"}) {
    const bool valued = input[0] == 'A' || input[0] == 'B';
    auto it = given.find(input);
    row += std::string(row.empty() ? "" : " ") + input +
           (it == given.end() ? "=F" : !valued ? "=T" : "=T:" + (it->second.empty() ? "--" : it->second));
  }
  return row;
}

struct DataCounts {
  unsigned programs = 0, built = 0, refused = 0, refused_meaningful = 0, cut = 0, not_compared = 0, crashed = 0,
           reactions = 0, values = 0, differences = 0;
};

// ZARIM_DATA_ORACLE_PROGRAMS programs (200) of the data generator's seed
// ZARIM_DATA_ORACLE_SEED (1), in blocks, built the user's way: build_example, then the
// generated value server with the completed user files of the generator, compiled once and
// shared by the servers, drives the engine on Top.jxc in a child process (a crash is said,
// not fatal to the check). Per instant and output, presence and error must agree with the
// interpreter with data, and a valued output present on both sides must show the
// interpreter's value ("--" for none; after a present output without a valued emission, the
// last value shown; none is compared after two values in one instant). After the
// interpreter's NONCONSTRUCTIVE, INSTLOOP or AMBIG rN only the rows before N are compared.
class DataOracleDifferential : public ::testing::TestWithParam<int> {};

TEST_P(DataOracleDifferential, RandomDataProgramsShowTheInterpretersValues) {
  if (!file_exists(kOracle + "/jexa_data_ref.py")) GTEST_SKIP() << kOracle << " absent";
  if (!have_gxx()) GTEST_SKIP() << "g++ missing";
  const unsigned seed = random_blocks::from_environment("ZARIM_DATA_ORACLE_SEED", 1);
  const random_blocks::Seeds block =
      random_blocks::block_seeds(GetParam(), random_blocks::from_environment("ZARIM_DATA_ORACLE_PROGRAMS", 200), 0);
  if (block.begin >= block.end) GTEST_SKIP() << "no program in this block";
  ScratchDir scratch{"zarim_data_oracle"};
  const std::string& dir = scratch.path;
  for (unsigned k = 0; k < 2; ++k) {
    const std::string cmd = std::string(kDataShapes[k]) + "python3 '" + kOracle + "/jexa_data_gen.py' " +
                            std::to_string(seed) + " " + std::to_string(block.end) + " '" + dir + "/" +
                            kDataFolders[k] + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  auto base = [&](unsigned n) {
    char name[16];
    snprintf(name, sizeof name, "p%05u", n);
    return dir + "/" + kDataFolders[n % 2] + name;
  };
  std::string batch;
  for (unsigned n = block.begin; n < block.end; ++n) batch += " '" + base(n) + "'";
  write_file(dir + "/batch.py", kDataBatch);
  std::string cmd = "python3 '" + dir + "/batch.py' '" + kOracle + "'" + batch;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // Every program has the generator's data part and user files: the servers share them.
  const std::string user = dir + "/d/user_data_Top";
  cmd = "g++ -O0 -c -o '" + user + ".o' '" + user + ".cc'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::map<std::string, std::string> servers;  // a generated server's text -> its program

  DataCounts c;
  for (unsigned n = block.begin; n < block.end; ++n) {
    ++c.programs;
    const std::string source = read_file(base(n) + ".jx");
    const std::vector<std::string> ref = lines_of(read_file(base(n) + ".ref"));
    const std::string said = "program " + std::to_string(n) + " (" + kDataShapes[n % 2] + "jexa_data_gen.py " +
                             std::to_string(seed) + " " + std::to_string(n + 1) + " DIR: " +
                             base(n).substr(dir.size() + 1) + ".jx)";
    // Rows compared: up to the interpreter's first line that is not a reaction.
    size_t rows = 0;
    while (rows < ref.size() && ref[rows].rfind("r", 0) == 0 && ref[rows].find('|') != std::string::npos) ++rows;
    const std::string stop = rows < ref.size() ? ref[rows] : "";
    if (rows == 0 && stop.rfind("NONCONSTRUCTIVE", 0) != 0 && stop.rfind("INSTLOOP", 0) != 0 &&
        stop.rfind("AMBIG", 0) != 0) {
      ++c.not_compared;  // SKIP, COMPILEERROR, or a fault of the interpreter
      std::cout << said << ": the interpreter says " << (stop.empty() ? "nothing" : stop) << "\n";
      continue;
    }
    const bool cut = !stop.empty();
    ScratchDir out{"zarim_data_oracle_built"};
    // The server and the simulator it starts in the background, gone before out: one that
    // writes there late (on a busy machine) would keep out from being removed.
    Descendants descendants;
    Built b = build_example(source, out.path);
    if (b.status != 0) {
      const bool cycle = b.status == 1 && (b.output.find("cycle") != std::string::npos ||
                                           b.output.find("self-dependance") != std::string::npos);
      EXPECT_TRUE(cycle || cut) << said << ": build_example status " << b.status << "\n"
                                << b.output.substr(0, 1500) << source;
      c.refused += cycle ? 1 : 0;
      c.refused_meaningful += cycle && !cut ? 1 : 0;
      continue;
    }
    ++c.built;
    c.cut += cut ? 1 : 0;
    // A Top without value expressions has no value server.
    const bool served = file_exists(out.path + "/zars_Top.cc");
    const std::string server_text = served ? read_file(out.path + "/zars_Top.cc") : "";
    auto known = servers.find(server_text);
    if (served && known == servers.end()) {
      cmd = "cp '" + user + ".h' '" + out.path + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      ASSERT_EQ(compile_generated_server(out.path, "Top", "", user + ".o"), 0) << said;
      const std::string kept = dir + "/zars_Top_" + std::to_string(servers.size());
      cmd = "cp '" + out.path + "/zars_Top' '" + kept + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      servers[server_text] = kept;
    } else if (served) {
      cmd = "cp '" + known->second + "' '" + out.path + "/zars_Top'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      ASSERT_EQ(stand_in_simulator(out.path), 0);
    }
    Trace inputs;
    for (const std::string& l : lines_of(read_file(base(n) + ".in")))
      if (!l.empty()) inputs.push_back(harness_inputs(l));
    std::unique_ptr<GeneratedServer> server(served ? new GeneratedServer(out.path, "Top", "server.log") : nullptr);
    ASSERT_TRUE(!served || server->client != nullptr) << said << read_file(out.path + "/server.log");
    socket_type* client = served ? server->client : nullptr;
    std::string report;
    const int end = end_in_child(
        [&] {
          const Trace got = jxc_trace(out.path + "/Top.jxc", inputs, nullptr, client);
          std::string text;
          for (const std::string& r : got) text += r + "\n";
          write_file(out.path + "/got", text);
          return 0;
        },
        &report);
    if (server != nullptr) server->close();
    if (end != 0) {
      ++c.crashed;
      ADD_FAILURE() << said << ": the engine ended with " << end << " (128 + a signal: a crash)\n"
                    << report.substr(report.size() > 1500 ? report.size() - 1500 : 0) << source;
      continue;
    }
    const std::vector<std::string> got = lines_of(read_file(out.path + "/got"));
    std::string diff;
    std::map<std::string, std::string> shown;  // per output, the interpreter's last value; "?" unknown
    for (size_t i = 0; i < inputs.size() && i < rows; ++i) {
      const std::string want_row = ref[i].substr(ref[i].find('|') + 1);
      const auto want = valued_colours(want_row);
      const auto have = valued_colours(i < got.size() ? got[i] : "");
      bool differs = false;
      for (const auto& [o, w] : want) {
        auto h = have.find(o);
        const char hl = h == have.end() ? '-' : h->second.first;
        differs |= hl != w.first;
        if (w.second.empty()) continue;
        std::string expected = w.second;
        if (expected == "~") expected = shown.count(o) != 0 ? shown[o] : "--";
        if (w.second != "~") shown[o] = w.second;
        if (w.first != 'T' || hl != 'T' || expected == "?") continue;
        ++c.values;
        differs |= h->second.second != expected;
      }
      if (differs)
        diff += "  r" + std::to_string(i + 1) + " " + inputs[i] + ": interpreter" + want_row + ", built " +
                (i < got.size() ? got[i] : "(none)") + "\n";
      ++c.reactions;
    }
    if (diff.empty()) continue;
    ++c.differences;
    ADD_FAILURE() << said << " differs:\n" << diff << (cut ? "  (interpreter: " + stop + ")\n" : "") << source;
  }
  std::cout << c.programs << " programs, " << c.built << " built, " << c.refused << " refused for a cycle ("
            << c.refused_meaningful << " that the interpreter runs), " << c.not_compared
            << " not run by the interpreter, " << c.cut << " compared up to the interpreter's stop, " << c.crashed
            << " ended the engine, " << c.reactions << " reactions and " << c.values << " values compared, "
            << c.differences << " differences\n";
  // A fair share of the programs is compared (about three in four build): the check is not
  // vacuous. The few programs of a block of a slow build may all be refused.
  if (c.programs >= 10) {
    EXPECT_GT(c.built * 4, c.programs);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, DataOracleDifferential, ::testing::Range(0, random_blocks::kBlocks));

}  // namespace
