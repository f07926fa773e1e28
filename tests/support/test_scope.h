// Test support: state a test sets up and leaves as it found it.
#ifndef TEST_SCOPE_H
#define TEST_SCOPE_H

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "g_messages.h"

// The longest a test waits for a step of another process or thread (a build, a server's start
// or end): a guard against a step that never ends, far above what the sanitizer build takes at
// idle, so that a busy machine does not fail the test. Speed is the benchmarks' to measure.
constexpr int kStepSeconds = 120;

// Checks done every 10 ms until it holds or seconds have passed: whether it held.
inline bool wait_until(const std::function<bool()>& done, int seconds = kStepSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A fresh directory under /tmp, removed with everything in it.
struct ScratchDir {
  std::string path;
  explicit ScratchDir(const std::string& stem = "zarim") {
    std::string tmpl = "/tmp/" + stem + "_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) path = buf.data();
    EXPECT_FALSE(path.empty()) << "mkdtemp";
  }
  ~ScratchDir() {
    if (path.empty()) return;
    std::string cmd = "rm -rf '" + path + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

// The processes a test starts in the background and those they leave behind (a value server
// starts its simulator with "&", a shell's background job outlives the shell): while one lives,
// this process adopts every orphaned descendant (it is their child subreaper); when it goes, it
// waits for each child, and kills by its id every one left after the time given, and reaps it.
// Declared after the ScratchDir those processes write into, it goes first: none of them still
// writes there when the folder is removed.
class Descendants {
 public:
  explicit Descendants(int seconds = 30) : seconds_(seconds) {
    prctl(PR_GET_CHILD_SUBREAPER, &was_subreaper_);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~Descendants() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
    std::vector<pid_t> killed;
    for (;;) {
      int status = 0;
      const pid_t pid = waitpid(-1, &status, WNOHANG);
      if (pid > 0 || (pid < 0 && errno == EINTR)) continue;
      if (pid < 0) break;  // no child left
      if (std::chrono::steady_clock::now() >= deadline) {
        // The children left, by id; those they leave in turn come to this process.
        for (pid_t child : children()) {
          if (std::find(killed.begin(), killed.end(), child) != killed.end()) continue;
          std::cerr << "Descendants: process " << child << " still running after " << seconds_ << " s: killed\n";
          kill(child, SIGKILL);
          killed.push_back(child);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    prctl(PR_SET_CHILD_SUBREAPER, was_subreaper_);
  }
  Descendants(const Descendants&) = delete;
  Descendants& operator=(const Descendants&) = delete;

  // The ids of this process's children that have not ended, read from /proc.
  static std::vector<pid_t> children() {
    std::vector<pid_t> out;
    DIR* d = opendir("/proc");
    if (d == nullptr) return out;
    const pid_t self = getpid();
    while (dirent* e = readdir(d)) {
      const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      // pid (comm) state ppid ...: comm may hold blanks and parentheses, the last ')' ends it.
      const std::size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      long ppid = 0;
      const bool read = std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2;
      if (read && ppid == self && state != 'Z') out.push_back(pid);
    }
    closedir(d);
    return out;
  }

 private:
  int seconds_;
  int was_subreaper_ = 0;
};

// A tmpfs of a few kilobytes mounted on a scratch folder, unmounted afterwards; only root can
// mount it (why says why it is not mounted).
struct SmallTmpfs {
  ScratchDir scratch{"zarim_tmpfs"};
  const std::string path = scratch.path;
  std::string why;
  explicit SmallTmpfs(long kilobytes) {
    if (geteuid() != 0) {
      why = "mounting a tmpfs needs root";
      return;
    }
    std::string cmd = "mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k tmpfs '" + path + "' 2>/dev/null";
    if (system(cmd.c_str()) != 0) why = "the tmpfs could not be mounted";
  }
  ~SmallTmpfs() {
    if (why.empty()) {
      EXPECT_EQ(system(("umount '" + path + "'").c_str()), 0);
    }
  }
  bool mounted() const { return why.empty(); }
  // Fills it with the file "fill" until at most free_kilobytes are left.
  void fill_leaving(long free_kilobytes) {
    struct statvfs st;
    ASSERT_EQ(statvfs(path.c_str(), &st), 0);
    long left = static_cast<long>(st.f_bavail * st.f_frsize) - free_kilobytes * 1024;
    FILE* f = std::fopen((path + "/fill").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::string block(1024, 'f');
    for (; left > 0; left -= 1024) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
};

// Message boxes and listings recorded instead of shown; the default sink comes back afterwards.
struct RecordedBoxes {
  std::vector<std::string> texts;
  std::vector<std::list<std::string>> listings;  // each listing's title, then its entries
  RecordedBoxes() {
    forms_sink sink;
    sink.show = [this](forms_box_kind, const std::string& text) { texts.push_back(text); };
    sink.listing = [this](const std::list<std::string>& lines, const std::string& title) {
      listings.push_back(lines);
      listings.back().push_front(title);
    };
    forms_set_sink(sink);
  }
  ~RecordedBoxes() { forms_reset_sink(); }
  RecordedBoxes(const RecordedBoxes&) = delete;
  RecordedBoxes& operator=(const RecordedBoxes&) = delete;
};

#endif
