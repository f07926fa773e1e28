// File names and the writing of files shared by the compiled-module writer, the value-server
// and user-data writers and the target code generators.
#include "gen_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "Stringpp.h"
#include "g_messages.h"
#include "module.h"
#include "temporary_files.h"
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

// FNV-1a of text, as 16 hexadecimal digits.
std::string check_of(const std::string& text) {
  unsigned long long h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return hex8toS(static_cast<long>(h >> 32)) + hex8toS(static_cast<long>(h & 0xFFFFFFFFu));
}

// The rest of the mark line, after the check.
const char* const MarkEnd =
    ": a build replaces this file while nothing after this line changes; once edited, it is yours and kept\n";

// Whether text is a skeleton a build wrote that nobody changed since, its mark line included.
bool unedited_skeleton(const std::string& text) {
  const size_t end = text.find('\n');
  return end != std::string::npos && text.compare(0, std::strlen(SkeletonMark), SkeletonMark) == 0 &&
         text == SkeletonMark + check_of(text.substr(end + 1)) + MarkEnd + text.substr(end + 1);
}

// Whether a new skeleton may replace what is at path: nothing, an unedited skeleton, or what is
// neither a regular file nor a symbolic link (whose writing is refused). A skeleton is far
// smaller than 64 MiB: a larger file is the user's.
bool replaceable(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))) return true;
  std::string there;
  return read_regular(path, size_t(1) << 26, there) && unedited_skeleton(there);
}

const char* const UsersFile = "edited since a build wrote it, so it is kept";

// The process that holds an exclusive flock on the file st describes, as "process <pid>
// (<name>)", from /proc/locks; "" where the system does not tell it (no /proc, a holder in
// another PID namespace).
std::string lock_holder(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, access, device;
    long pid = 0;
    // A waiter's line has "->" before its kind.
    if (!(fields >> number >> kind >> advisory >> access >> pid >> device) || kind != "FLOCK" || access != "WRITE" ||
        pid <= 0)
      continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3 || major != ::major(st.st_dev) ||
        minor != ::minor(st.st_dev) || inode != static_cast<unsigned long long>(st.st_ino))
      continue;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
  }
  return "";
}

// The folder of path, locked (flock) while this lives, so that builds into one folder take
// turns. One that finds it held says so, naming the holder where the system tells it, and
// waits. A folder that exists but cannot be opened (one that may be written and entered but
// not read) cannot be locked: that is said, and the files are written unlocked; a folder that
// cannot be opened otherwise is not locked either, its files' writes saying why.
class FolderLock {
 public:
  explicit FolderLock(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      const int error = errno;
      if (error == EACCES || error == EPERM)
        std::cerr << "Folder: " << folder << " cannot be locked (" << std::strerror(error)
                  << "): a build that writes into it at the same time may mix its files with these" << std::endl;
      return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
    struct stat st;
    const std::string holder = ::fstat(fd_, &st) == 0 ? lock_holder(st) : "";
    std::cerr << "Folder: " << folder << " is being written by another build"
              << (holder.empty() ? "" : " (" + holder + ")") << ": waiting for it" << std::endl;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::string generated_file_name(const std::string& module_name, const std::string& extension) {
  const std::string& chosen = Module::OutputFile;
  if (chosen.empty()) return module_name + extension;
  if (chosen.rfind(extension) != std::string::npos) return chosen;
  return chosen + extension;
}

std::string in_output_dir(const std::string& name) { return Module::OutputDir + "/" + name; }

std::string marked_skeleton(const std::string& text) { return SkeletonMark + check_of(text) + MarkEnd + text; }

std::string user_file_destination(const std::string& path) { return replaceable(path) ? path : path + ".new"; }

bool write_generated_files(const std::vector<GeneratedFile>& files,
                           const std::function<void(std::vector<std::ostream*>&)>& write) {
  // Every file is written to a temporary of its own first: a failure anywhere leaves every
  // file as it was, and the temporaries go with outputs, also when write throws.
  std::vector<std::unique_ptr<whole_file>> outputs;
  std::vector<std::ostream*> streams;
  bool opened = true;
  for (const GeneratedFile& f : files)
    if (f.users && !replaceable(f.path)) {
      report(f.refusal + f.shown + ": " + UsersFile);
      opened = false;
    }
  if (!opened) return false;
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
  // SIGINT, SIGTERM and SIGHUP wait until the renames are done: one between two of them would leave
  // the files part new, part old. A user's edit saved since the judgement stops them all. What
  // is said waits for their end too.
  std::string failed;
  std::vector<std::string> rewritten;
  {
    ending_held held;
    for (size_t i = 0; written && i < files.size(); ++i)
      if (files[i].users && !replaceable(files[i].path)) {
        failed = "Cannot write output file: " + files[i].shown + ": " + UsersFile;
        written = false;
      }
    for (size_t i = 0; written && i < files.size(); ++i) {
      const bool existed = files[i].old == OldFile::said_rewritten && exists(files[i].path);
      if (!outputs[i]->replace()) {
        failed = "Cannot write output file: " + files[i].shown + ": " + outputs[i]->why();
        written = false;
      } else if (existed) {
        rewritten.push_back(files[i].path);
      }
    }
  }
  for (const std::string& path : rewritten)
    std::cerr << "File: " << path << " already exists. File rewrited." << std::endl;
  if (!failed.empty()) report(failed);
  return written;
}

bool write_file_group(FileGroup& group) {
  if (group.files.empty()) return true;
  const FolderLock lock(group.files.front().path);
  for (GeneratedFile& f : group.files) {
    if (!f.users) continue;
    const std::string to = user_file_destination(f.path);
    if (to == f.path) continue;
    std::cerr << "File: " << f.path << " is not the skeleton this build writes: it is kept, and the new skeleton is "
              << to << std::endl;
    f.path = f.shown = to;
    f.old = OldFile::replaced;
  }
  return write_generated_files(group.files, [&](std::vector<std::ostream*>& out) {
    for (size_t i = 0; i < out.size(); ++i) *out[i] << group.texts[i];
  });
}
