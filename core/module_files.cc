// Generated simulation files of a module: the value-server source, the user-data
// skeleton and the BLIF netlist handed to the external simulator.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compilation.h"
#include "gen_files.h"
#include "module.h"
#include "sexception.h"

namespace {

// The path as one single-quoted shell word.
std::string shell_quote(const std::string& s) {
  // Each embedded single quote closes the quoted run, adds an escaped quote and reopens it, so
  // it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

}  // namespace

// The paths in group.files and the strings in group.texts are pushed in step, so files[i] is
// written with texts[i]. The server source and the two user-data files get different old-file
// policies and error prefixes.
FileGroup Module::simulation_sources(bool server, bool user_data) {
  FileGroup group;
  if (server) {
    const std::string path = SimulationJxcDir + "/zars_" + name + ".cc";
    std::ostringstream text;
    SIMUL_JXC_put(text);
    group.files.push_back({path, path, OldFile::replaced, "Cannot open zars file:"});
    group.texts.push_back(text.str());
  }
  if (user_data) {
    std::ostringstream header, body;
    SIMUL_JXC_put_user_files(header, body);
    const std::string stem = SimulationJxcDir + "/user_data_" + name;
    // The header goes before the body, so a group holding all three files lists them as zars
    // source, header, body.
    for (const auto& [path, text] :
         {std::make_pair(stem + ".h", header.str()), std::make_pair(stem + ".cc", body.str())}) {
      group.files.push_back({path, path, OldFile::said_rewritten, "Cannot open user data file:", true});
      // Both skeleton texts pass through marked_skeleton; the server source is stored as
      // generated.
      group.texts.push_back(marked_skeleton(text));
    }
  }
  return group;
}

FileGroup Module::value_server_group() { return simulation_sources(true, true); }

void Module::save_zars_code() {
  FileGroup group = simulation_sources(true, false);
  write_file_group(group);
}

void Module::save_user_data_code() {
  FileGroup group = simulation_sources(false, true);
  write_file_group(group);
}

// The paths come back in the group's order, right after all three files are written.
std::vector<std::string> Module::save_value_server_files() {
  FileGroup group = value_server_group();
  write_file_group(group);
  std::vector<std::string> paths;
  for (const GeneratedFile& f : group.files) paths.push_back(f.path);
  return paths;
}

void Module::simulate() {
  if (compilation == nullptr) throw IllegalOperationException("Simulation requires compilation", nullptr);
  std::string path = SimulationDir + name + ".blif";
  // The module is finalized, when it is not yet, before its netlist is written.
  if (finalised == 0) finalize(0);
  // A stale netlist must not be simulated.
  if (!write_generated_files({{path, path, OldFile::said_rewritten}}, [&](std::vector<std::ostream*>& out) {
        BLIF_put(*out[0], !Compilation::KeepWiresFlag);
      }))
    return;
  // Quoting keeps a path with spaces or quotes as one argument to the simulator.
  std::string command = "blif_simul " + shell_quote(path);
  // The simulator's exit status is not checked.
  int status = std::system(command.c_str());
  (void)status;
}
