// The temporaries that whole_file writes beside its targets: their names, the table of those
// that this process has not yet replaced or removed, and the removal of those that an ended
// process left.
#ifndef BIBLIOCPP_TEMPORARY_FILES_H
#define BIBLIOCPP_TEMPORARY_FILES_H

#include <signal.h>

#include <string>

// The n-th temporary of path in this process: path + "." + pid + "." + n + ".tmp", the name in
// its folder cut at its end before the suffix where the whole would pass the folder's longest
// file name (then the name is exactly that long).
std::string temporary_name(const std::string& path, unsigned long n);

// Makes temporary (open with O_EXCL, mode 0666 less the umask), locked (flock, exclusive) for as
// long as a descriptor of it stays open, and registers it for removal when
// this process ends by exit, SIGINT, SIGTERM or SIGHUP (whose handlers are installed with the
// first call where the signal's action is the default one, and end the process with the signal once
// the temporaries are removed). Returns its descriptor, with errno set on failure (-1), and
// sets slot to its registration, -1 when the fixed table is full or the path is longer than a
// path may be (then it is not registered). Those signals are held while the file is made, and
// a thread that begins making one after the handler has started waits for the end: no
// temporary made by another thread while the handler removes them is left behind.
int open_temporary(const std::string& temporary, int& slot);

// While one lives, SIGINT, SIGTERM and SIGHUP are held in its thread, and their handler, run by
// another thread, waits until it goes (a few seconds at most) before it removes the
// temporaries and ends the process: what its thread does meanwhile (the renames of a group of
// files) is done whole. Made once the handler has begun, it waits for the process to end.
class ending_held {
 public:
  ending_held();
  ~ending_held();
  ending_held(const ending_held&) = delete;
  ending_held& operator=(const ending_held&) = delete;

 private:
  sigset_t before_;
};

// Forgets a slot of open_temporary (nothing for -1), once its temporary is renamed or
// removed.
void release_temporary(int slot);

// Removes the temporaries of path that a process that no longer exists left in its folder, each
// only when its lock can be taken (the PID in a name may be that of a live writer in another PID
// namespace): the folder is read once per process, the first time a temporary of it is asked for.
void remove_stale_temporaries(const std::string& path);

#endif
