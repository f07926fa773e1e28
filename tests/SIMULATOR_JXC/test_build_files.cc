// What build_example does with its output folder when it is not a plain one: files of other
// kinds at the outputs' names, a signal while it writes, temporaries left by a killed run, a
// module name as long as a file name may be, a folder it may not write.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "module_and_files.h"
#include "server_tables.h"
#include "test_scope.h"

namespace {

const std::vector<std::string> kExampleFiles = {"Blink.jxc", "Valued.jxc", "zars_Valued.cc", "user_data_Valued.h",
                                                 "user_data_Valued.cc"};

std::string valued_source() { return valued_example_dir() + "valued.jx"; }

// How a build runs: as the user uid unless it is -1; its output and errors into logs +
// ".printed" and ".errors" (logs the folder written when empty); in a PID namespace of its own
// when asked (as in a container that shares the folder).
struct How {
  uid_t uid = static_cast<uid_t>(-1);
  std::string logs;
  bool own_pid_namespace = false;
};

// build_example source out in a child. SIGALRM ends it after kStepSeconds: a build that blocks
// ends the test.
pid_t start_build(const std::string& source, const std::string& out, const How& how = How()) {
  const std::string logs = how.logs.empty() ? out : how.logs;
  const std::string printed = logs + ".printed", errors = logs + ".errors";
  pid_t pid = fork();
  if (pid != 0) return pid;
  int o = open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int e = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
  if (how.uid != static_cast<uid_t>(-1) &&
      (setgroups(0, nullptr) != 0 || setgid(how.uid) != 0 || setuid(how.uid) != 0))
    _exit(126);
  alarm(kStepSeconds);
  if (how.own_pid_namespace)
    execlp("unshare", "unshare", "--pid", "--fork", "--kill-child", ZARIM_BUILD_EXAMPLE, source.c_str(), out.c_str(),
           static_cast<char*>(nullptr));
  else
    execl(ZARIM_BUILD_EXAMPLE, "build_example", source.c_str(), out.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int wait_build(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
      << "build_example did not end within " << kStepSeconds << " s";
  return status;
}

struct Built {
  int status;
  std::string printed, errors;
};

Built build(const std::string& source, const std::string& out, const How& how = How()) {
  const int status = wait_build(start_build(source, out, how));
  const std::string logs = how.logs.empty() ? out : how.logs;
  return {status, read_file(logs + ".printed"), read_file(logs + ".errors")};
}

bool ended_with(const Built& b, int code) { return WIFEXITED(b.status) && WEXITSTATUS(b.status) == code; }

// The names in dir ending with ".tmp".
std::set<std::string> temporaries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) names.insert(n);
    }
    closedir(d);
  }
  return names;
}

std::string said_not_written(const std::string& path, const std::string& why) {
  return "build_example: " + path + " not written: " + why + "\n";
}

// A socket bound at path (closed, the socket file stays); false when it cannot be made.
bool make_socket(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return false;
  std::strcpy(a.sun_path, path.c_str());
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool made = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) close(s);
  return made;
}

// A FIFO, a socket or a device at one output's name: that file is refused with its kind,
// without blocking, and the others, which go with it, are not written either; the status is 1
// and the special file is left as it was.
TEST(BuildFiles, AFileOfAnotherKindAtAnOutputsNameIsRefusedWithoutBlocking) {
  struct Case {
    const char* name;
    mode_t kind;
    const char* why;
  };
  const std::vector<Case> cases = {{"Valued.jxc", S_IFIFO, "it is a FIFO"},
                                   {"zars_Valued.cc", S_IFIFO, "it is a FIFO"},
                                   {"user_data_Valued.h", S_IFIFO, "it is a FIFO"},
                                   {"Blink.jxc", S_IFSOCK, "it is a socket"},
                                   {"user_data_Valued.cc", S_IFCHR, "it is a device"}};
  ScratchDir scratch{"zarim_kinds"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = scratch.path + "/" + c.name + ".out", special = out + "/" + c.name;
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    const bool made = c.kind == S_IFIFO   ? mkfifo(special.c_str(), 0644) == 0
                      : c.kind == S_IFSOCK ? make_socket(special)
                                           : mknod(special.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!made) continue;  // a device needs the right to make one
    const Built b = build(valued_source(), out);
    EXPECT_TRUE(ended_with(b, 1)) << b.errors;
    EXPECT_EQ(b.printed, "");
    for (const std::string& f : kExampleFiles) {
      const std::string path = out + "/" + f;
      if (f == c.name)
        EXPECT_NE(b.errors.find(said_not_written(path, c.why)), std::string::npos) << b.errors;
      else
        EXPECT_NE(b.errors.find(said_not_written(path, "it goes with " + special + ", which could not be written")),
                  std::string::npos)
            << b.errors;
      EXPECT_EQ(file_exists(path), f == c.name) << f;
    }
    struct stat st;
    ASSERT_EQ(lstat(special.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
    EXPECT_TRUE(temporaries(out).empty());
  }
}

// The example's data part and n copies of its valued module: 4n files to write, the value
// servers and user files written while they are generated.
std::string many_valued_modules(int n) {
  const std::string example = read_file(valued_source());
  const size_t data_end = example.find("end data") + 8, from = example.find("module Valued:");
  const std::string body = example.substr(from + 14, example.find("\nend\n", from) + 5 - from - 14);
  std::string s = example.substr(0, data_end) + "\n";
  for (int k = 0; k < n; ++k) s += "module V" + std::to_string(k) + ":" + body;
  return s;
}

// Starts build_example and stops it (SIGSTOP) at a moment when at least that many of its
// temporaries are in out: its pid, stopped, or -1 when it ended first (reaped).
pid_t stopped_while_writing(const std::string& source, const std::string& out, size_t at_least = 1) {
  int watch = inotify_init1(IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(inotify_add_watch(watch, out.c_str(), IN_CREATE), 0);
  pid_t pid = start_build(source, out);
  alignas(inotify_event) char events[8192];
  pollfd p{watch, POLLIN, 0};
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (poll(&p, 1, 100) != 1) continue;
    const ssize_t n = read(watch, events, sizeof events);
    bool created = false;
    for (ssize_t at = 0; at < n;) {
      const inotify_event* e = reinterpret_cast<const inotify_event*>(events + at);
      created = created || (e->len > 0 && std::strstr(e->name, ".tmp") != nullptr);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    if (!created || temporaries(out).size() < at_least) continue;
    kill(pid, SIGSTOP);
    if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) break;  // it ended
    if (temporaries(out).size() >= at_least) {
      close(watch);
      return pid;
    }
    kill(pid, SIGCONT);
  }
  close(watch);
  return -1;
}

// SIGINT, SIGTERM or SIGHUP while build_example writes 200 files at once, 150 of them begun: it
// ends with that signal and leaves no temporary. SIGKILL leaves its temporaries; the next run removes them and keeps those of a
// process that still runs, those of other names, and one named with the killed PID that a
// process holds locked (a writer in another PID namespace).
TEST(BuildFiles, ASignalDuringTheWritesLeavesNoTemporary) {
  ScratchDir scratch{"zarim_signal"};
  const std::string source = scratch.path + "/many.jx";
  write_file(source, many_valued_modules(50));
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string out = scratch.path + "/out" + std::to_string(sig);
    pid_t pid = -1;
    for (int attempt = 0; attempt < 5 && pid < 0; ++attempt) {
      ASSERT_EQ(std::system(("rm -rf '" + out + "' && mkdir '" + out + "'").c_str()), 0);
      pid = stopped_while_writing(source, out, 150);
    }
    ASSERT_GT(pid, 0) << "no temporary seen";
    kill(pid, sig);
    kill(pid, SIGCONT);
    const int status = wait_build(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    if (sig != SIGKILL) {
      EXPECT_EQ(temporaries(out), std::set<std::string>()) << read_file(out + ".errors");
      continue;
    }
    const std::set<std::string> left = temporaries(out);
    ASSERT_FALSE(left.empty());
    const std::string live = "V1.jxc." + std::to_string(getpid()) + ".1.tmp";
    const std::string other = "Other.jxc." + std::to_string(pid) + ".1.tmp";
    const std::string held = "V2.jxc." + std::to_string(pid) + ".999.tmp";
    write_file(out + "/" + live, "");
    write_file(out + "/" + other, "");
    write_file(out + "/" + held, "");
    const int lock = open((out + "/" + held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const Built b = build(source, out);
    close(lock);
    EXPECT_TRUE(ended_with(b, 0)) << b.errors;
    EXPECT_EQ(temporaries(out), (std::set<std::string>{live, other, held}));
  }
}

// The lines of the calls of syscalls (strace's -e trace= set) that build_example makes when it
// builds source into out, which it makes first.
std::vector<std::string> calls_of(const std::string& syscalls, const std::string& source, const std::string& out) {
  const std::string trace = out + ".trace";
  const std::string cmd = "mkdir -p '" + out + "' && timeout " + std::to_string(kStepSeconds) + " strace -qq -e trace=" +
                          syscalls + " -o '" + trace + "' '" + ZARIM_BUILD_EXAMPLE + "' '" + source + "' '" + out +
                          "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << " (124: not ended within " << kStepSeconds << " s)";
  std::vector<std::string> calls;
  std::istringstream lines(read_file(trace));
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, 3, "---") != 0 && line.compare(0, 3, "+++") != 0) calls.push_back(line);
  return calls;
}

// The number, from 1, of the first call whose line holds text (0 when none does).
int call_with(const std::vector<std::string>& calls, const std::string& text) {
  for (size_t k = 0; k < calls.size(); ++k)
    if (calls[k].find(text) != std::string::npos) return static_cast<int>(k) + 1;
  return 0;
}

// build_example under strace, stopped (SIGSTOP) as the when-th of its calls of syscalls returns;
// its output and errors into logs + ".printed" and ".errors".
struct StoppedBuild {
  pid_t strace = -1;  // ends as the build does, with its status
  pid_t build = -1;   // stopped; -1 when it did not stop within kStepSeconds
};

StoppedBuild stop_at(const std::string& syscalls, int when, const std::string& source, const std::string& out,
                     const std::string& logs) {
  StoppedBuild b;
  const std::string trace = logs + ".trace", inject = syscalls + ":signal=SIGSTOP:when=" + std::to_string(when);
  b.strace = fork();
  if (b.strace == 0) {
    int o = open((logs + ".printed").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int e = open((logs + ".errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    alarm(3 * kStepSeconds);  // strace's end kills the build it started
    execlp("strace", "strace", "-qq", "-f", "-o", trace.c_str(), "-e", ("trace=" + syscalls).c_str(), "-e",
           ("inject=" + inject).c_str(), ZARIM_BUILD_EXAMPLE, source.c_str(), out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  std::string text;
  if (wait_until([&] {
        text = read_file(trace);
        return text.find("stopped by SIGSTOP") != std::string::npos || waitpid(b.strace, &status, WNOHANG) != 0;
      }) &&
      text.find("stopped by SIGSTOP") != std::string::npos) {
    b.build = std::atoi(text.c_str());  // strace -f begins each line with the thread's id
    return b;
  }
  ADD_FAILURE() << "build_example did not stop at call " << when << " of " << syscalls << " within " << kStepSeconds
                << " s:\n" << text;
  return b;
}

// SIGINT, SIGTERM or SIGHUP that comes as one of the build's files takes its name, sent to the
// renaming thread (strace injects it) or to the process (kill: any thread that does not hold it
// takes it, the compiler's worker among them): every file takes its name before the build ends
// with the signal, leaving no temporary.
TEST(BuildFiles, ASignalBetweenTheBuildsRenamesWaitsForThem) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace missing";
  ScratchDir scratch{"zarim_group_signal"};
  const std::string renames = "rename,renameat,renameat2", ref = scratch.path + "/ref";
  const std::vector<std::string> calls = calls_of(renames, valued_source(), ref);
  std::vector<int> group;
  for (const std::string& f : kExampleFiles) group.push_back(call_with(calls, ref + "/" + f + "\")"));
  std::sort(group.begin(), group.end());
  ASSERT_EQ(group.size(), kExampleFiles.size());
  ASSERT_GT(group[0], 0);
  auto whole = [&](const std::string& out) {
    for (const std::string& f : kExampleFiles) EXPECT_EQ(read_file(out + "/" + f), read_file(ref + "/" + f)) << f;
    EXPECT_EQ(temporaries(out), std::set<std::string>());
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string out = scratch.path + "/thread" + std::to_string(sig);
    const std::string cmd = "mkdir '" + out + "' && timeout " + std::to_string(kStepSeconds) +
                            " strace -qq -f -e trace=" + renames + " -e inject=" + renames +
                            ":signal=" + std::to_string(sig) + ":when=" + std::to_string(group[0]) + " '" +
                            ZARIM_BUILD_EXAMPLE + "' '" + valued_source() + "' '" + out + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig)
        << status << " (124: not ended within " << kStepSeconds << " s)";
    whole(out);
    for (int when : group) {
      SCOPED_TRACE("to the process, at rename " + std::to_string(when));
      const std::string out = scratch.path + "/process" + std::to_string(sig) + "_" + std::to_string(when);
      ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
      const StoppedBuild b = stop_at(renames, when, valued_source(), out, out);
      ASSERT_GT(b.build, 0);
      kill(b.build, sig);
      kill(b.build, SIGCONT);
      int status = 0;
      ASSERT_EQ(waitpid(b.strace, &status, 0), b.strace);
      // strace ends as the build did, by the signal or with 128 + its number.
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sig) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig))
          << status;
      whole(out);
    }
  }
}

// A source whose every file differs from the example's: another data part and another Blink.
std::string other_source() {
  std::string text = read_file(valued_source());
  const std::string method = "num twice(num);", blink = "emit Tick >> pause >> pause";
  text.replace(text.find(method), method.size(), method + " num half(num);");
  return text.replace(text.find(blink), blink.size(), blink + " >> pause");
}

// Two builds of two sources into one folder, the first stopped at each of its calls that lock
// the folder, make a temporary or rename one: the second runs whole before the first takes the
// folder, or waits for it, saying so and naming it, and writes last. Both end with status 0,
// and every file of the folder is the one build's that wrote last, no temporary left.
TEST(BuildFiles, BuildsIntoOneFolderTakeTurnsAtEveryWrite) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace missing";
  ScratchDir scratch{"zarim_turns"};
  const std::string other = scratch.path + "/other.jx", first_ref = scratch.path + "/first";
  write_file(other, other_source());
  // Each call as its system call's name and its number among that call's (strace counts each
  // system call apart).
  std::vector<std::pair<std::string, int>> calls;
  std::map<std::string, int> made;
  for (const std::string& line : calls_of("flock,linkat,rename,renameat,renameat2", valued_source(), first_ref)) {
    const std::string name = line.substr(0, line.find('('));
    calls.emplace_back(name, ++made[name]);
  }
  const std::string second_ref = scratch.path + "/second";
  ASSERT_TRUE(ended_with(build(other, second_ref), 0));
  for (const std::string& f : kExampleFiles) ASSERT_NE(read_file(first_ref + "/" + f), read_file(second_ref + "/" + f));
  ASSERT_GE(calls.size(), 2 * kExampleFiles.size());
  int waited = 0;
  for (size_t k = 0; k < calls.size(); ++k) {
    const auto& [call, when] = calls[k];
    SCOPED_TRACE("the first build stopped at " + call + " " + std::to_string(when));
    const std::string out = scratch.path + "/out" + std::to_string(k);
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    const std::string one = out + "_one";  // a trace of its own: stop_at reads it as strace writes it
    const StoppedBuild first = stop_at(call, when, valued_source(), out, one);
    ASSERT_GT(first.build, 0);
    How two;
    two.logs = out + "_two";
    const pid_t second = start_build(other, out, two);
    const std::string waiting = "Folder: " + out + " is being written by another build (process " +
                                std::to_string(first.build) + " (build_example)): waiting for it\n";
    int second_status = 0, status = 0;
    bool ended = false, said = false;
    EXPECT_TRUE(wait_until([&] {
      ended = ended || waitpid(second, &second_status, WNOHANG) == second;
      said = read_file(two.logs + ".errors").find("is being written by another build") != std::string::npos;
      return ended || said;
    })) << "the second build neither waited nor ended within " << kStepSeconds << " s";
    kill(first.build, SIGCONT);
    ASSERT_EQ(waitpid(first.strace, &status, 0), first.strace);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(one + ".errors");
    if (!ended) second_status = wait_build(second);
    const std::string errors = read_file(two.logs + ".errors");
    EXPECT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0) << errors;
    if (said) {
      ++waited;
      EXPECT_NE(errors.find(waiting), std::string::npos) << errors;
    }
    const std::string& last = said ? second_ref : first_ref;
    for (const std::string& f : kExampleFiles) EXPECT_EQ(read_file(out + "/" + f), read_file(last + "/" + f)) << f;
    EXPECT_EQ(temporaries(out), std::set<std::string>());
  }
  EXPECT_GT(waited, 0);
}

// A build in a PID namespace of its own, where the PID in the temporaries of a live writer (this
// test, which holds them locked, as a build elsewhere that shares the folder does) names no
// process: it leaves those temporaries, and writes every file whole.
TEST(BuildFiles, ABuildInAnotherPidNamespaceLeavesALiveWritersTemporaries) {
  if (std::system("unshare --pid --fork true 2>/dev/null") != 0) GTEST_SKIP() << "no PID namespace can be made here";
  ScratchDir scratch{"zarim_namespace"};
  const std::string ref = scratch.path + "/ref", out = scratch.path + "/out";
  ASSERT_TRUE(ended_with(build(valued_source(), ref), 0));
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  std::set<std::string> live;
  std::vector<int> held;
  for (const std::string& f : kExampleFiles) {
    const std::string name = f + "." + std::to_string(getpid()) + ".1.tmp";
    write_file(out + "/" + name, "being written");
    held.push_back(open((out + "/" + name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(held.back(), LOCK_EX), 0);
    live.insert(name);
  }
  How elsewhere;
  elsewhere.logs = scratch.path + "/second";
  elsewhere.own_pid_namespace = true;
  const Built second = build(valued_source(), out, elsewhere);
  for (int fd : held) close(fd);
  EXPECT_TRUE(ended_with(second, 0)) << second.errors;
  EXPECT_EQ(temporaries(out), live);
  for (const std::string& f : kExampleFiles) EXPECT_EQ(read_file(out + "/" + f), read_file(ref + "/" + f)) << f;
}

// A user file completed by hand (the example's) is never replaced nor moved: three builds in a
// row and two at once leave it as it is, each saying on one line where the new skeleton is, and
// put the skeleton there; an unchanged skeleton beside it is replaced. A build that cannot
// write the new skeleton there ends with status 1, says why, and leaves the user file, the
// header and the value server as they were.
TEST(BuildFiles, ACompletedUserFileSurvivesRepeatedAndConcurrentBuilds) {
  ScratchDir scratch{"zarim_user_file"};
  const std::string out = scratch.path + "/out", body = out + "/user_data_Valued.cc", beside = body + ".new";
  Built b = build(valued_source(), out);
  ASSERT_TRUE(ended_with(b, 0)) << b.errors;
  const std::string skeleton = read_file(body), header = read_file(out + "/user_data_Valued.h");
  const std::string completed = read_file(valued_example_dir() + "user_data_Valued.cc");
  ASSERT_NE(completed, skeleton);
  write_file(body, completed);
  const std::string said =
      "File: " + body + " is not the skeleton this build writes: it is kept, and the new skeleton is " + beside + "\n";
  for (int round = 0; round < 2; ++round) {
    b = build(valued_source(), out);
    EXPECT_TRUE(ended_with(b, 0)) << b.errors;
    EXPECT_NE(b.errors.find(said), std::string::npos) << b.errors;
    const std::string rewritten = "File: " + out + "/user_data_Valued.h already exists. File rewrited.\n";
    EXPECT_NE(b.errors.find(rewritten), std::string::npos) << b.errors;
    EXPECT_NE(b.printed.find(beside + "\n"), std::string::npos) << b.printed;
    EXPECT_EQ(read_file(body), completed);
    EXPECT_EQ(read_file(beside), skeleton);
  }
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("two builds at once, round " + std::to_string(round));
    How one, two;
    one.logs = scratch.path + "/one";
    two.logs = scratch.path + "/two";
    const pid_t first = start_build(valued_source(), out, one), second = start_build(valued_source(), out, two);
    const int first_status = wait_build(first), second_status = wait_build(second);
    EXPECT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0) << read_file(one.logs + ".errors");
    EXPECT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0) << read_file(two.logs + ".errors");
    EXPECT_EQ(read_file(body), completed);
    EXPECT_EQ(read_file(beside), skeleton);
    EXPECT_EQ(read_file(out + "/user_data_Valued.h"), header);
  }
  EXPECT_TRUE(temporaries(out).empty());

  ASSERT_EQ(unlink(beside.c_str()), 0);
  ASSERT_EQ(mkdir(beside.c_str(), 0755), 0);
  write_file(out + "/zars_Valued.cc", "old server");
  b = build(valued_source(), out);
  EXPECT_TRUE(ended_with(b, 1)) << b.errors;
  EXPECT_NE(b.errors.find(said), std::string::npos) << b.errors;
  EXPECT_NE(b.errors.find(said_not_written(beside, "Is a directory")), std::string::npos) << b.errors;
  EXPECT_EQ(read_file(body), completed);
  EXPECT_EQ(read_file(out + "/zars_Valued.cc"), "old server");
  EXPECT_EQ(read_file(out + "/user_data_Valued.h"), header);
}

// The skeletons an earlier build wrote for another data part, which nobody edited, are replaced
// by the new ones, nothing said; once the user changed one, after its mark line or on it, it is
// kept and the new skeleton goes beside it, the other one replaced. A ".new" the user edited is
// kept too, and so is a skeleton edited while a build writes (stopped as it makes the value
// server's temporary): no file of the build is written, its .jxc files included, the status is
// 1 and the file named.
TEST(BuildFiles, AnEarlierSkeletonNobodyEditedIsReplaced) {
  ScratchDir scratch{"zarim_earlier_skeleton"};
  const std::string ref = scratch.path + "/ref", out = scratch.path + "/out", earlier = scratch.path + "/earlier.jx";
  write_file(earlier, other_source());
  ASSERT_TRUE(ended_with(build(valued_source(), ref), 0));
  const std::string header = out + "/user_data_Valued.h", body = out + "/user_data_Valued.cc";
  const std::string kept = "edited since a build wrote it, so it is kept";
  enum Edit { none, after_mark, on_mark };
  for (const Edit edit : {none, after_mark, on_mark}) {
    SCOPED_TRACE(edit == none ? "unedited" : edit == after_mark ? "the body edited" : "its mark line edited");
    ASSERT_EQ(std::system(("rm -rf '" + out + "'").c_str()), 0);
    ASSERT_TRUE(ended_with(build(earlier, out), 0));
    ASSERT_NE(read_file(body), read_file(ref + "/user_data_Valued.cc"));
    std::string mine = read_file(body);
    if (edit == after_mark) mine += "// mine\n";
    if (edit == on_mark) mine.insert(mine.find('\n'), " \\");
    write_file(body, mine);
    const Built b = build(valued_source(), out);
    EXPECT_TRUE(ended_with(b, 0)) << b.errors;
    EXPECT_EQ(read_file(header), read_file(ref + "/user_data_Valued.h"));
    EXPECT_FALSE(file_exists(header + ".new"));
    EXPECT_EQ(read_file(body), edit != none ? mine : read_file(ref + "/user_data_Valued.cc"));
    EXPECT_EQ(file_exists(body + ".new"), edit != none);
    if (edit != none) {
      EXPECT_EQ(read_file(body + ".new"), read_file(ref + "/user_data_Valued.cc"));
    }
    EXPECT_EQ(b.errors.find("is not the skeleton this build writes") != std::string::npos, edit != none) << b.errors;
  }
  const std::string beside = read_file(body + ".new") + "// half, completed here first\n";
  write_file(body + ".new", beside);
  Built b = build(earlier, out);
  EXPECT_TRUE(ended_with(b, 1)) << b.errors;
  EXPECT_EQ(b.printed, "");
  EXPECT_NE(b.errors.find(said_not_written(body + ".new", kept)), std::string::npos) << b.errors;
  EXPECT_EQ(read_file(body + ".new"), beside);
  for (const char* f : {"Blink.jxc", "Valued.jxc", "zars_Valued.cc", "user_data_Valued.h"})
    EXPECT_EQ(read_file(out + "/" + f), read_file(ref + "/" + f)) << f;

  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace missing";
  const std::string before = scratch.path + "/before";
  ASSERT_TRUE(ended_with(build(earlier, before), 0));
  // The value server's temporary, made without a name and linked at its name.
  const int server = call_with(calls_of("linkat", valued_source(), before), before + "/zars_Valued.cc.");
  ASSERT_GT(server, 0) << "no temporary made by linkat";
  ASSERT_EQ(std::system(("rm -rf '" + out + "'").c_str()), 0);
  ASSERT_TRUE(ended_with(build(earlier, out), 0));
  std::map<std::string, std::string> older;
  for (const char* f : {"Blink.jxc", "Valued.jxc", "zars_Valued.cc", "user_data_Valued.h"})
    older[f] = read_file(out + "/" + f);
  const StoppedBuild stopped = stop_at("linkat", server, valued_source(), out, scratch.path + "/window");
  ASSERT_GT(stopped.build, 0);
  const std::string mine = read_file(body) + "// saved while the build writes\n";
  write_file(body, mine);
  kill(stopped.build, SIGCONT);
  int status = 0;
  ASSERT_EQ(waitpid(stopped.strace, &status, 0), stopped.strace);
  const std::string errors = read_file(scratch.path + "/window.errors");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << errors;
  EXPECT_NE(errors.find(said_not_written(body, kept)), std::string::npos) << errors;
  EXPECT_EQ(read_file(body), mine);
  for (const auto& [f, text] : older) EXPECT_EQ(read_file(out + "/" + f), text) << f;
  EXPECT_TRUE(temporaries(out).empty());
}

// A replaced file keeps its permission bits, no set-ID bit among them, when the writer owns it;
// one of another user's (root replacing it) gets the default mode under the umask and becomes
// the writer's.
TEST(BuildFiles, AReplacedFileKeepsOnlyTheWritersPermissionBits) {
  ScratchDir scratch{"zarim_modes"};
  const std::string out = scratch.path + "/out";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  const mode_t mask = umask(0);
  umask(mask);
  struct Case {
    const char* name;
    mode_t mode;
    bool others;  // owned by another user (only root can make it so)
    mode_t after;
  };
  std::vector<Case> cases = {{"Valued.jxc", 06777, false, 0777}, {"zars_Valued.cc", 04750, false, 0750}};
  if (geteuid() == 0) {
    cases.push_back({"Blink.jxc", 06755, true, 0666 & ~mask});
    cases[1] = {"zars_Valued.cc", 04777, true, 0666 & ~mask};
  }
  for (const Case& c : cases) {
    const std::string path = out + "/" + c.name;
    write_file(path, "old");
    if (c.others) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
  }
  const Built b = build(valued_source(), out);
  EXPECT_TRUE(ended_with(b, 0)) << b.errors;
  for (const Case& c : cases) {
    struct stat st;
    ASSERT_EQ(stat((out + "/" + c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after) << c.name;
    EXPECT_EQ(st.st_uid, geteuid()) << c.name;
  }
}

// A module name of 245 characters: its .jxc is written (the temporary's name cut to the folder's
// limit) and written again, said to be rewritten once it is; a directory at its name is
// refused with the reason, and not said to be rewritten.
TEST(BuildFiles, AModuleNameAsLongAsAFileNameIsWrittenAndRewritten) {
  ScratchDir scratch{"zarim_long"};
  const std::string name = "M" + std::string(244, 'x'), source = scratch.path + "/long.jx";
  write_file(source, "module " + name + ":\nInput: I;\nOutput: O;\nloop { present I emit O >> pause }\nend\n");
  const std::string out = scratch.path + "/out", jxc = out + "/" + name + ".jxc";
  Built b = build(source, out);
  ASSERT_TRUE(ended_with(b, 0)) << b.errors;
  EXPECT_EQ(b.printed, jxc + "\n");
  EXPECT_EQ(read_file(jxc).rfind("module: " + name + " ", 0), 0u);
  EXPECT_EQ(b.errors, "");
  const std::string text = read_file(jxc);
  write_file(jxc, "old");
  b = build(source, out);
  ASSERT_TRUE(ended_with(b, 0)) << b.errors;
  EXPECT_EQ(b.errors, "File: " + jxc + " already exists. File rewrited.\n");
  EXPECT_EQ(read_file(jxc), text);

  ASSERT_EQ(unlink(jxc.c_str()), 0);
  ASSERT_EQ(mkdir(jxc.c_str(), 0755), 0);
  b = build(source, out);
  EXPECT_TRUE(ended_with(b, 1));
  EXPECT_NE(b.errors.find(said_not_written(jxc, "Is a directory")), std::string::npos) << b.errors;
  EXPECT_EQ(b.errors.find("already exists"), std::string::npos) << b.errors;
  EXPECT_TRUE(temporaries(out).empty());
}

// Writable files in a folder that may not be written: each is refused saying that the folder
// cannot be written, and left as it was (a user file the user's, its new skeleton refused).
// A folder that may be written and entered but not read cannot be locked: that is said, and
// every file written. Root writes and reads any folder: the build then runs as nobody.
TEST(BuildFiles, AFolderThatMayNotBeWrittenOrReadIsSaid) {
  ScratchDir scratch{"zarim_readonly"};
  ASSERT_EQ(chmod(scratch.path.c_str(), 0755), 0);
  const uid_t as = geteuid() == 0 ? 65534 : static_cast<uid_t>(-1);
  const std::string out = scratch.path + "/out", source = scratch.path + "/valued.jx";
  write_file(source, read_file(valued_source()));
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  for (const std::string& f : kExampleFiles) {
    write_file(out + "/" + f, "old " + f);
    ASSERT_EQ(chmod((out + "/" + f).c_str(), 0666), 0);
  }
  if (as == static_cast<uid_t>(-1)) {
    ASSERT_EQ(chmod(out.c_str(), 0555), 0);
  }
  How how;
  how.uid = as;
  const Built b = build(source, out, how);
  if (WIFEXITED(b.status) && WEXITSTATUS(b.status) >= 126) {
    GTEST_SKIP() << "build_example cannot be run as user " << as << " here (status " << WEXITSTATUS(b.status) << ")";
  }
  EXPECT_TRUE(ended_with(b, 1)) << b.errors;
  EXPECT_EQ(b.printed, "");
  for (const std::string& f : kExampleFiles) {
    const std::string refused = out + "/" + f + (f.rfind("user_data_", 0) == 0 ? ".new" : "");
    EXPECT_NE(b.errors.find(said_not_written(refused, "the folder " + out + " cannot be written (Permission denied)")),
              std::string::npos)
        << b.errors;
    EXPECT_EQ(read_file(out + "/" + f), "old " + f);
  }

  ASSERT_EQ(chmod(out.c_str(), 0333), 0);
  const Built unlocked = build(source, out, how);
  EXPECT_TRUE(ended_with(unlocked, 0)) << unlocked.errors;
  EXPECT_NE(unlocked.errors.find("Folder: " + out + " cannot be locked (Permission denied): a build that writes into "
                                 "it at the same time may mix its files with these\n"),
            std::string::npos)
      << unlocked.errors;
  chmod(out.c_str(), 0755);
  for (const char* f : {"Blink.jxc", "Valued.jxc", "zars_Valued.cc"})
    EXPECT_EQ(read_file(out + "/" + f).rfind("old ", 0), std::string::npos) << f;
  for (const std::string f : {"user_data_Valued.h", "user_data_Valued.cc"}) {
    EXPECT_EQ(read_file(out + "/" + f), "old " + f);
    EXPECT_TRUE(file_exists(out + "/" + f + ".new")) << f;
  }
}

}  // namespace
