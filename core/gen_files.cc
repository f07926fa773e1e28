// File names and the writing of files shared by the compiled-module writer, the value-server
// and user-data writers and the target code generators.
#include "gen_files.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "Stringpp.h"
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

// The text of path, followed when a link, when it is a regular file of at most limit bytes;
// false otherwise (nothing is opened that is not a regular file: no FIFO blocks it).
bool read_regular(const std::string& path, size_t limit, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= limit;
  text.assign(ok ? static_cast<size_t>(st.st_size) + 1 : 0, '\0');
  size_t got = 0;
  while (ok && got < text.size()) {
    const ssize_t n = ::read(fd, &text[got], text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  ok = ok && got <= limit;
  text.resize(ok ? got : 0);
  return ok;
}

// The first line of a skeleton a build writes, before the check of the text after it.
const char* const SkeletonMark = "// Unedited skeleton ";
const size_t CheckDigits = 16;

// FNV-1a of text, as 16 hexadecimal digits.
std::string check_of(const std::string& text) {
  unsigned long long h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return hex8toS(static_cast<long>(h >> 32)) + hex8toS(static_cast<long>(h & 0xFFFFFFFFu));
}

// Whether text is a skeleton a build wrote whose text after its mark line nobody changed.
bool unedited_skeleton(const std::string& text) {
  const std::string mark = SkeletonMark;
  const size_t end = text.find('\n');
  if (text.compare(0, mark.size(), mark) != 0 || end == std::string::npos || end < mark.size() + CheckDigits)
    return false;
  return text.compare(mark.size(), CheckDigits, check_of(text.substr(end + 1))) == 0;
}

}  // namespace

std::string generated_file_name(const std::string& module_name, const std::string& extension) {
  const std::string& chosen = Module::OutputFile;
  if (chosen.empty()) return module_name + extension;
  if (chosen.rfind(extension) != std::string::npos) return chosen;
  return chosen + extension;
}

std::string in_output_dir(const std::string& name) { return Module::OutputDir + "/" + name; }

std::string marked_skeleton(const std::string& text) {
  return SkeletonMark + check_of(text) +
         ": a build replaces this file while nothing after this line changes; once edited, it is yours and kept\n" +
         text;
}

std::string user_file_destination(const std::string& path, const std::string& text) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))) return path;
  // A skeleton is small: a larger file is the user's.
  std::string there;
  const bool read = read_regular(path, std::max<size_t>(text.size(), 1u << 20), there);
  return read && (there == text || unedited_skeleton(there)) ? path : path + ".new";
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
  // SIGINT and SIGTERM wait until the renames are done: one between two of them would leave
  // the files part new, part old.
  sigset_t held, before;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &held, &before);
  for (size_t i = 0; written && i < files.size(); ++i) {
    const bool existed = files[i].old == OldFile::said_rewritten && exists(files[i].path);
    if (!outputs[i]->replace()) {
      report("Cannot write output file: " + files[i].shown + ": " + outputs[i]->why());
      written = false;
    } else if (existed) {
      std::cerr << "File: " << files[i].path << " already exists. File rewrited." << std::endl;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return written;
}
