// Test support: programs of several modules taken through build_example into a scratch
// folder, and the reactions of the modules it writes (.jxc read back, valued signals served by
// a loopback value server, the generated one or another), beside a module of a program
// compiled alone.
#ifndef BUILT_PROGRAM_H
#define BUILT_PROGRAM_H

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jxc_flow.h"
#include "module_and_files.h"
#include "sock.h"
#include "test_scope.h"
#include "value_server.h"

struct Built {
  int status;
  std::string output;  // standard output and error
};

// build_example on source (written to dir/program.jx) into dir, ended after kStepSeconds
// (status 124, said in the output). Every module of a program it builds loads back: one that
// does not is a failure.
inline Built build_example(const std::string& source, const std::string& dir) {
  write_file(dir + "/program.jx", source);
  std::string cmd = "timeout " + std::to_string(kStepSeconds) + " '" + ZARIM_BUILD_EXAMPLE + "' '" + dir +
                    "/program.jx' '" + dir + "' >'" + dir + "/built' 2>&1";
  int status = std::system(cmd.c_str());
  Built b{WIFEXITED(status) ? WEXITSTATUS(status) : 128, read_file(dir + "/built")};
  if (b.status == 124) b.output += "build_example did not end within " + std::to_string(kStepSeconds) + " s\n";
  if (b.status == 0) {
    EXPECT_EQ(not_loading_back(dir), "") << "built, but does not load back:\n" << source;
  }
  return b;
}

// A stand-in simulator that only records its arguments (dir/argv), in dir/bin.
inline int stand_in_simulator(const std::string& dir) {
  mkdir((dir + "/bin").c_str(), 0755);
  write_file(dir + "/bin/zars", "#!/bin/sh\necho \"$@\" >> argv\n");
  return std::system(("chmod +x '" + dir + "/bin/zars'").c_str());
}

// Compiles the value server build_example wrote, dir/zars_<name>.cc, with the completed user
// files dir/user_data_<name>.{h,cc} (or the user part given, an object say) and the flags
// given, and puts the stand-in simulator in dir/bin. The compiler's status.
inline int compile_generated_server(const std::string& dir, const std::string& name, const std::string& flags = "",
                                    const std::string& user = "") {
  if (stand_in_simulator(dir) != 0) return -1;
  std::string cmd = "cd '" + dir + "' && g++ -O0 " + flags + " -o zars_" + name + " zars_" + name + ".cc " +
                    (user.empty() ? "user_data_" + name + ".cc" : "'" + user + "'");
  return std::system(cmd.c_str());
}

// The generated value server dir/zars_<name>, started in dir with the stand-in simulator of
// dir/bin, and the engine's connexion to it (null when the server gave no port within
// kStepSeconds, said in its log). The test holds a Descendants scope: the stand-in outlives the
// server.
struct GeneratedServer {
  GeneratedServer(const std::string& dir, const std::string& name, const std::string& log) : log(dir + "/" + log) {
    std::string cmd = "cd '" + dir + "' && (PATH=\"$PWD/bin:$PATH\" timeout " + std::to_string(kStepSeconds) +
                      " ./zars_" + name + " 2>'" + log + "'; echo $? > '" + log + ".status') &";
    if (std::system(cmd.c_str()) != 0) return;
    const std::string key = "allocated port number is ";
    std::string text;
    if (wait_until([&] {
          text = read_file(this->log);
          return text.rfind(key, 0) == 0 && text.find('\n') != std::string::npos;
        }))
      client = SOCK_make_client("127.0.0.1", std::atoi(text.c_str() + key.size()));
    else
      failed = "no port within " + std::to_string(kStepSeconds) + " s; ";
  }
  // Closes the connexion; the server's exit status as it wrote it, or that it has not ended
  // within kStepSeconds.
  std::string close() {
    SOCK_shutdown(client, 1);
    client = nullptr;
    std::string status;
    if (!wait_until([&] { return !(status = read_file(log + ".status")).empty(); }))
      return "none: not ended within " + std::to_string(kStepSeconds) + " s\n";
    return status;
  }
  ~GeneratedServer() {
    if (client != nullptr) close();
  }

  std::string log;
  std::string failed;  // why client is null, when the server gave no port
  socket_type* client = nullptr;
};

// The reactions of a module, values shown, asked of the value server at the other end of
// client; with none, of a loopback value server, whose requests are given when asked for.
inline Trace served(Module* m, const Trace& inputs, std::vector<std::string>* requests, socket_type* client) {
  std::unique_ptr<ValueServer> loopback(client == nullptr ? new ValueServer : nullptr);
  ReactionHarness h(m);
  h.show_values = true;
  h.simulation().load(m);
  h.simulation().setSocket(client != nullptr ? client : loopback->client());
  Trace t = h.run(inputs);
  if (requests != nullptr && loopback != nullptr) *requests = loopback->requests();
  return t;
}

// The reactions of the module read from path.
inline Trace jxc_trace(const std::string& path, const Trace& inputs, std::vector<std::string>* requests = nullptr,
                       socket_type* client = nullptr) {
  DataTablesScope tables;
  jxc_load_request request;
  request.explain = 0;
  jxc_load_result read = jxc_load(path, request);
  if (!read.ok()) return {"not read: " + read.error};
  Trace t = served(read.module, inputs, requests, client);
  jxc_release(read.module);
  DataTablesScope::free_read_tables();
  return t;
}

// The module compiled alone from the program (its runs compiled, not finalised), saved into
// dir; the reactions of the module read back.
inline Trace alone_trace(const std::string& source, const std::string& module, const std::string& dir,
                         const Trace& inputs) {
  {
    SourceHarness src(source);
    src.build(module);
    const std::string saved = Module::OutputDir;
    Module::OutputDir = dir;
    src.module(module)->save();
    Module::OutputDir = saved;
  }
  return jxc_trace(dir + "/" + module + ".jxc", inputs);
}

// A trace on one line: "[O=T P=B] [O=B P=B] ".
inline std::string joined(const Trace& t) {
  std::string s;
  for (const std::string& r : t) s += "[" + r + "] ";
  return s;
}

#endif
