// The programs with reactions worked by hand kept beside the project (../shared/regress from
// its root): each program built by build_example, the traced module's .jxc driven by the engine
// reaction by reaction, valued signals served by the module's generated value server compiled
// with g++ and the completed user files found beside the program. One test per trace, so that
// one runs alone with --gtest_filter=*/u6_ctl; the reproducers of open/ form the group Open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"
#include "load_jxc.h"
#include "module_and_files.h"
#include "reaction_harness.h"
#include "server_tables.h"
#include "test_scope.h"

namespace {

// Traces the tree gets wrong today: each is run, and its differences skip it instead of
// failing; one that passes says so in the log and should leave the list.
const std::set<std::string> kKnownFailing = {};

const std::string kRegress = folder_of(__FILE__) + "../../../shared/regress";

// The traces of open/ or of every other folder, as "folder/name"; {""} when the folder of
// traces is absent (the test skips).
std::vector<std::string> traces(bool open) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& folder : fs::directory_iterator(kRegress, ec)) {
    const std::string f = folder.path().filename().string();
    if (!folder.is_directory() || (f == "open") != open) continue;
    for (const auto& file : fs::directory_iterator(folder.path(), ec))
      if (file.path().extension() == ".trace") found.push_back(f + "/" + file.path().stem().string());
  }
  std::sort(found.begin(), found.end());
  if (found.empty()) found.push_back("");
  return found;
}

// One reaction of a trace: "name=letter[:value]" inputs, "name=letter" outputs, "name=text"
// values shown.
struct Row {
  std::string label;
  std::vector<std::string> inputs, outputs, values;
};

struct TraceFile {
  std::string module;
  std::vector<Row> rows;
};

TraceFile parse(const std::string& text) {
  TraceFile t;
  std::map<std::string, size_t> row_of;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string head, w;
    in >> head;
    if (head == "module") {
      in >> t.module;
    } else if (head == "val") {
      in >> head;
      if (row_of.count(head) == 0) continue;
      while (in >> w) t.rows[row_of[head]].values.push_back(w);
    } else if (head.size() > 1 && head[0] == 'r' && std::isdigit(static_cast<unsigned char>(head[1]))) {
      row_of[head] = t.rows.size();
      t.rows.push_back(Row{head, {}, {}, {}});
      bool out = false;
      while (in >> w) {
        if (w == "|")
          out = true;
        else
          (out ? t.rows.back().outputs : t.rows.back().inputs).push_back(w);
      }
    }
  }
  return t;
}

Signal* named(const std::vector<Signal*>& list, const std::string& name) {
  for (Signal* s : list)
    if (s->getOriginalName() == name) return s;
  return nullptr;
}

// Drives the module of dir/<module>.jxc through the rows (an input not named is false) and
// says every output colour or value shown that differs from the trace.
std::vector<std::string> drive(const std::string& jxc, const TraceFile& t, socket_type* server) {
  static const std::map<char, Colour> colours = {
      {'T', Colour::Bleu}, {'F', Colour::Jaune}, {'_', Colour::Noir}, {'E', Colour::Vert}};
  DataTablesScope tables;
  jxc_load_request request;
  request.explain = 0;
  jxc_load_result read = jxc_load(jxc, request);
  if (!read.ok()) return {"not read: " + read.error};
  std::vector<std::string> diffs;
  Simulation sim;
  sim.setSocket(server);
  sim.load(read.module);
  for (const Row& r : t.rows) {
    for (Signal* s : sim.inputs()) sim.setInputColour(s, Colour::Jaune);
    for (const std::string& w : r.inputs) {
      Signal* s = named(sim.inputs(), w.substr(0, w.find('=')));
      const size_t eq = w.find('=');
      if (s == nullptr || eq + 1 >= w.size() || colours.count(w[eq + 1]) == 0) {
        diffs.push_back(r.label + ": no input " + w);
        continue;
      }
      sim.setInputColour(s, colours.at(w[eq + 1]));
      if (eq + 2 < w.size() && w[eq + 2] == ':') sim.setInputValue(s, w.substr(eq + 3));
    }
    ReactionReport report = sim.react();
    if (!report.ran) diffs.push_back(r.label + ": refused: " + report.refusal);
    for (const std::string& w : r.outputs) {
      const size_t eq = w.find('=');
      Signal* s = named(sim.outputs(), w.substr(0, eq));
      char got = s == nullptr ? '-' : colourLetter(sim.colourOf(s));
      got = got == 'B' ? '_' : got;
      const char want = eq + 1 < w.size() ? w[eq + 1] : '-';
      if (want != '?' && want != got) diffs.push_back(r.label + " " + w.substr(0, eq) + "=" + got + " (" + w + ")");
    }
    for (const std::string& w : r.values) {
      const size_t eq = w.find('=');
      Signal* s = named(sim.outputs(), w.substr(0, eq));
      const std::string got = s == nullptr ? "(no output)" : sim.outputValue(s);
      if (got != w.substr(eq + 1))
        diffs.push_back("val " + r.label + " " + w.substr(0, eq) + "=" + got + " (" + w + ")");
    }
  }
  sim.load(nullptr);
  jxc_release(read.module);
  DataTablesScope::free_read_tables();
  return diffs;
}

class RegressTrace : public ::testing::TestWithParam<std::string> {};

TEST_P(RegressTrace, ReactsAsWorkedByHand) {
  const std::string name = GetParam();
  if (name.empty()) GTEST_SKIP() << kRegress << " absent";
  const std::string base = kRegress + "/" + name;
  const TraceFile t = parse(read_file(base + ".trace"));
  ASSERT_FALSE(t.module.empty() || t.rows.empty()) << base << ".trace: no module or no reaction";
  ScratchDir scratch{"zarim_regress"};
  Descendants descendants;  // the server's stand-in simulator, gone before dir
  const std::string& dir = scratch.path;
  std::vector<std::string> diffs;
  Built b = build_example(read_file(base + ".jx"), dir);
  if (b.status != 0) {
    diffs.push_back("build_example status " + std::to_string(b.status) + ": " + b.output.substr(0, 1500));
  } else if (!file_exists(dir + "/zars_" + t.module + ".cc")) {
    diffs = drive(dir + "/" + t.module + ".jxc", t, nullptr);
  } else {
    if (!have_gxx()) GTEST_SKIP() << "g++ missing";
    const std::string user = folder_of(base) + "user_data_" + t.module;
    std::string cmd = "cp '" + user + ".h' '" + user + ".cc' '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_EQ(compile_generated_server(dir, t.module), 0);
    GeneratedServer server(dir, t.module, "server.log");
    ASSERT_NE(server.client, nullptr) << server.failed << read_file(server.log);
    diffs = drive(dir + "/" + t.module + ".jxc", t, server.client);
    const std::string status = server.close();
    if (status != "0\n") diffs.push_back("value server's status: " + status + read_file(server.log));
  }
  std::string said;
  for (const std::string& d : diffs) said += "\n  " + d;
  if (kKnownFailing.count(name) == 0)
    EXPECT_TRUE(diffs.empty()) << name << ":" << said;
  else if (diffs.empty())
    std::cout << name << " passes now: take it out of kKnownFailing\n";
  else
    GTEST_SKIP() << name << " fails as known:" << said;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param.empty() ? "absent" : info.param;
  std::replace(n.begin(), n.end(), '/', '_');
  return n;
}

INSTANTIATE_TEST_SUITE_P(Kept, RegressTrace, ::testing::ValuesIn(traces(false)), test_name);
INSTANTIATE_TEST_SUITE_P(Open, RegressTrace, ::testing::ValuesIn(traces(true)), test_name);

}  // namespace
