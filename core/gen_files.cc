// File names and the writing of files shared by the compiled-module writer, the value-server
// and user-data writers and the target code generators.
#include "gen_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "g_messages.h"
#include "module.h"
#include "whole_file.h"

namespace {

void report(const std::string& text) { fl_report_S(forms_box_kind::message, text); }

// Whether path names a file (a link among them); nothing is opened.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Whether path, followed when a link, is a regular file that holds text and nothing else.
bool holds(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == text.size();
  std::string read(text.size() + 1, '\0');
  size_t got = 0;
  while (same) {
    const ssize_t n = ::read(fd, &read[got], read.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    same = got <= text.size();
  }
  ::close(fd);
  return same && got == text.size() && read.compare(0, got, text) == 0;
}

}  // namespace

std::string generated_file_name(const std::string& module_name, const std::string& extension) {
  const std::string& chosen = Module::OutputFile;
  if (chosen.empty()) return module_name + extension;
  if (chosen.rfind(extension) != std::string::npos) return chosen;
  return chosen + extension;
}

std::string in_output_dir(const std::string& name) { return Module::OutputDir + "/" + name; }

std::string user_file_destination(const std::string& path, const std::string& text) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))) return path;
  return holds(path, text) ? path : path + ".new";
}

bool write_generated_files(const std::vector<GeneratedFile>& files,
                           const std::function<void(std::vector<std::ostream*>&)>& write) {
  // Every file is written to a temporary of its own first: a failure anywhere leaves every
  // file as it was, and the temporaries go with outputs, also when write throws.
  std::vector<std::unique_ptr<whole_file>> outputs;
  std::vector<std::ostream*> streams;
  bool opened = true;
  for (const GeneratedFile& f : files) {
    outputs.push_back(std::make_unique<whole_file>(f.path));
    streams.push_back(&outputs.back()->stream());
    if (!outputs.back()->is_open()) {
      report(f.refusal + f.shown + ": " + outputs.back()->why());
      opened = false;
    }
  }
  if (!opened) return false;
  write(streams);
  bool written = true;
  for (size_t i = 0; i < files.size(); ++i)
    if (!outputs[i]->finish()) {
      report("Cannot write output file: " + files[i].shown + ": " + outputs[i]->why());
      written = false;
    }
  for (size_t i = 0; written && i < files.size(); ++i) {
    const bool existed = files[i].old == OldFile::said_rewritten && exists(files[i].path);
    if (!outputs[i]->replace()) {
      report("Cannot write output file: " + files[i].shown + ": " + outputs[i]->why());
      written = false;
    } else if (existed) {
      std::cerr << "File: " << files[i].path << " already exists. File rewrited." << std::endl;
    }
  }
  return written;
}
