// Builds the examples: reads a Jexa source, compiles every one of its modules, then
// finalises each and saves it as <dir>/<module>.jxc (a module run by another is included as
// compiled, so none is finalised before all are compiled); a module with data bindings also gets its value server
// zars_<module>.cc and its user-data skeleton user_data_<module>.{h,cc} in dir. Every file of
// the build is written all or none, the folder locked meanwhile (a user file that is not a
// skeleton nobody edited is kept, the skeleton written to its name + ".new" and said so on
// standard error). dir is created when missing,
// once the text of every file is built: a refused source makes no folder. The tool chain's
// option flags stay unset.
//
//   build_example [--equations] <source.jx> <dir>
//
// Prints the path of each file written. Status 0 when every file is written; 1 when the
// source is refused, a module cannot be built, dir cannot be created or a file cannot be
// written whole (the file and the reason on standard error; every file is left as it was); the
// compiler's own fatal ends keep their status; SIGINT, SIGTERM and SIGHUP end it with the
// signal, no temporary of its files left (nor one that an ended run left), after the renames
// when they have begun. Every module is compiled, then every one finalised (a module run by
// another is included as compiled), then the text of every file built, before any file is
// written, so that a refused source writes nothing. Builds into one folder take turns: a
// folder's files all come from one build. A refusal is one message on standard
// error: the file, the line (for the reader, and for the compiler in a run) and the module,
// what is wrong and the system's own text, with the reports that the refused step showed
// before it ended. A dependance cycle is said at the line of its loop or local scope, in the
// user's signals; with --equations its equations go to dir/<module>.cycle, which the message
// names (without, the message says how to have them, and the compile makes no text of them).
// What the reader or the compiler accepted but a user should hear of (a state that no "state:"
// declares, a `normalterm->` from a state that runs no module) goes to standard error before
// the rest, one line each, as "<file>:<line>: module <M>: <what>" (and the compiler's text in
// parentheses).
#include <sys/resource.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Bddexpression.h"
#include "compilation.h"
#include "gen_files.h"
#include "g_exit.h"
#include "g_messages.h"
#include "module.h"
#include "parse_jx.h"
#include "refusal.h"

namespace {

// Texts of the library's message boxes since the last clear: the library names there each file
// it cannot open. They go to standard error when their step is done (flush_shown), or into the
// message of its refusal.
std::vector<std::string> shown;

// The folder the files go to; whether a refused dependance cycle writes its equations there.
std::string out_dir;
bool write_equations = false;

// Creates the folder the files go to when missing; false after saying why it cannot.
bool make_out_dir() {
  std::error_code failed;
  std::filesystem::create_directories(out_dir, failed);
  if (!failed) return true;
  std::cerr << "build_example: cannot create the folder " << out_dir << ": " << failed.message() << "\n";
  return false;
}

void flush_shown() {
  for (const std::string& text : shown) std::cerr << text << "\n";
  shown.clear();
}

std::string joined_shown() {
  std::string all;
  for (const std::string& text : shown) all += (all.empty() ? "" : "\n") + text;
  shown.clear();
  return all;
}

// Why the library did not write path: the reason after "<path>: " in its message that names
// it ("" when none does).
std::string why_not_written(const std::string& path) {
  for (const std::string& text : shown) {
    size_t at = text.find(path + ": ");
    if (at != std::string::npos) return text.substr(at + path.size() + 2);
  }
  return "";
}

// Writes the group, all or none; prints each path written and says why of each other one. True
// when all were written.
bool write_files(FileGroup& group) {
  flush_shown();
  write_file_group(group);
  std::vector<std::string> paths, why;
  for (const GeneratedFile& f : group.files) paths.push_back(f.path);
  std::string refused;
  for (const std::string& path : paths) {
    why.push_back(why_not_written(path));
    if (!why.back().empty() && refused.empty()) refused = path;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (refused.empty())
      std::cout << paths[i] << "\n";
    else
      std::cerr << "build_example: " << paths[i] << " not written: "
                << (why[i].empty() ? "it goes with " + refused + ", which could not be written" : why[i]) << "\n";
  }
  flush_shown();
  return refused.empty();
}

// The status to end with after a refusal: a fatal end's own, else 1.
int refusal_status(const std::exception& e) {
  const g_exit_error* end = dynamic_cast<const g_exit_error*>(&e);
  return end != nullptr ? end->status : 1;
}

// Runs a step on m (compiling, finalising, writing); false on a refusal, after its one
// message, with the status to end with.
bool attempt(Module* m, const std::string& source, int& status, const std::function<void()>& step) {
  try {
    CompileScope place(m->getName());
    step();
  } catch (const std::exception& e) {
    take_compile_notes();  // the refusal is the one message
    status = refusal_status(e);
    Refusal refusal = compile_refusal(e, joined_shown());
    if (!refusal.equations.empty()) {
      const std::string path = out_dir + "/" + refusal.module + ".cycle";
      if (write_equations) {
        // Written as every other file: whole, through a temporary, never through a link or
        // into a FIFO, a device or a socket at its name.
        if (make_out_dir() &&
            write_generated_files({{path, path}}, [&](std::vector<std::ostream*>& out) { *out[0] << refusal.equations; }))
          refusal.system += "; its equations are in " + path;
        else
          refusal.system += "; its equations cannot be written to " + path + ": " + why_not_written(path);
        shown.clear();
      } else {
        refusal.system += "; build_example --equations writes its equations to " + path;
      }
    }
    std::cerr << refusal.message(source);
    return false;
  }
  // A note says the text that the step showed for it.
  for (const Refusal& note : take_compile_notes()) {
    std::cerr << note.message(source);
    shown.erase(std::remove(shown.begin(), shown.end(), note.system), shown.end());
  }
  flush_shown();
  return true;
}

void compile(Module* m) {
  if (m->getSet() == nullptr) m->compile();  // a module run by another is compiled already
}

// The files of m, their texts built, added to the build's: its value server and user-data pair
// when it has data bindings, then its .jxc (renamed after them).
void generate(Module* m, FileGroup& files) {
  for (FileGroup group : {m->data_table != nullptr ? m->value_server_group() : FileGroup(), m->jxc_group()}) {
    files.files.insert(files.files.end(), group.files.begin(), group.files.end());
    files.texts.insert(files.texts.end(), group.texts.begin(), group.texts.end());
  }
}

}  // namespace

int main(int argc, char** argv) {
  write_equations = argc == 4 && std::string(argv[1]) == "--equations";
  if (argc != 3 && !write_equations) {
    std::cerr << "usage: build_example [--equations] <source.jx> <dir>\n";
    return 1;
  }
  Bddexpressionwood::cycle_equations = write_equations;
  const std::string source = argv[argc - 2], dir = argv[argc - 1];
  std::error_code no_status;
  if (std::filesystem::is_directory(source, no_status)) {
    std::cerr << source << ": is a directory\n";
    return 1;
  }
  std::ifstream in(source);
  if (!in) {
    std::cerr << source << ": cannot be read\n";
    return 1;
  }
  forms_sink sink;
  sink.show = [](forms_box_kind, const std::string& text) { shown.push_back(text); };
  sink.writes_stderr = true;  // by flush_shown or in a refusal's message
  forms_set_sink(sink);
  g_set_exit_handler(g_throwing_exit);
  Module::OutputDir = dir;
  out_dir = dir;
  Module::SimulationJxcDir = dir;
  std::string report;
  Refusal refusal;
  try {
    if (jx_read_source(in, report, &refusal) != 0) {
      std::cerr << refusal.message(source);
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << refusal.message(source);
    return refusal_status(e);
  }
  for (const Refusal& note : Compilation::pjx_parser->notes) std::cerr << note.message(source);
  flush_shown();
  int status = 0;
  for (const auto& entry : *Compilation::ModTable->table)
    if (!attempt(entry.second, source, status, [m = entry.second] { compile(m); })) return status;
  for (const auto& entry : *Compilation::ModTable->table)
    if (!attempt(entry.second, source, status, [m = entry.second] { m->finalize(0); })) return status;
  FileGroup files;
  for (const auto& entry : *Compilation::ModTable->table)
    if (!attempt(entry.second, source, status, [&] { generate(entry.second, files); })) return status;
  if (!make_out_dir()) return 1;
  // Every file is open while the group is written, two descriptors each.
  rlimit open_files;
  if (::getrlimit(RLIMIT_NOFILE, &open_files) == 0 && open_files.rlim_cur < open_files.rlim_max) {
    open_files.rlim_cur = open_files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &open_files);
  }
  return write_files(files) ? 0 : 1;
}
