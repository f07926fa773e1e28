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

std::vector<std::string> Module::write_simulation_sources(bool server, bool user_data) {
  std::vector<GeneratedFile> files;
  std::vector<std::string> texts;
  if (server) {
    const std::string path = SimulationJxcDir + "/zars_" + name + ".cc";
    std::ostringstream text;
    SIMUL_JXC_put(text);
    files.push_back({path, path, OldFile::replaced, "Cannot open zars file:"});
    texts.push_back(text.str());
  }
  if (user_data) {
    std::ostringstream header, body;
    SIMUL_JXC_put_user_files(header, body);
    const std::string stem = SimulationJxcDir + "/user_data_" + name;
    const std::pair<std::string, std::string> pair[] = {{stem + ".h", marked_skeleton(header.str())},
                                                        {stem + ".cc", marked_skeleton(body.str())}};
    for (const auto& [path, text] : pair) {
      // A file the user completed stays where it is; the new skeleton goes beside it.
      const std::string to = user_file_destination(path, text);
      if (to != path)
        std::cerr << "File: " << path << " is not the skeleton this build writes: it is kept, and the new skeleton is "
                  << to << std::endl;
      const OldFile old = to == path ? OldFile::said_rewritten : OldFile::replaced;
      files.push_back({to, to, old, "Cannot open user data file:"});
      texts.push_back(text);
    }
  }
  write_generated_files(files, [&](std::vector<std::ostream*>& out) {
    for (size_t i = 0; i < out.size(); ++i) *out[i] << texts[i];
  });
  std::vector<std::string> paths;
  for (const GeneratedFile& f : files) paths.push_back(f.path);
  return paths;
}

void Module::save_zars_code() { write_simulation_sources(true, false); }

void Module::save_user_data_code() { write_simulation_sources(false, true); }

std::vector<std::string> Module::save_value_server_files() { return write_simulation_sources(true, true); }

void Module::simulate() {
  if (compilation == nullptr) throw IllegalOperationException("Simulation requires compilation", nullptr);
  std::string path = SimulationDir + name + ".blif";
  if (finalised == 0) finalize(0);
  // A stale netlist must not be simulated.
  if (!write_generated_files({{path, path, OldFile::said_rewritten}}, [&](std::vector<std::ostream*>& out) {
        BLIF_put(*out[0], !Compilation::KeepWiresFlag);
      }))
    return;
  std::string command = "blif_simul " + shell_quote(path);
  int status = std::system(command.c_str());
  (void)status;
}
