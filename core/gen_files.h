// File names and the writing of files shared by the compiled-module writer, the value-server
// and user-data writers and the target code generators.
#ifndef GEN_FILES_H
#define GEN_FILES_H

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The name of a generated file: Module::OutputFile when it holds extension (anywhere,
// last occurrence searched), Module::OutputFile + extension when it does not, and
// module_name + extension when Module::OutputFile is empty.
std::string generated_file_name(const std::string& module_name, const std::string& extension);

// Module::OutputDir + "/" + name.
std::string in_output_dir(const std::string& name);

// What becomes of a file that the new one replaces: nothing is said; or "File: " + path +
// " already exists. File rewrited." is said on standard error once it is replaced.
enum class OldFile { replaced, said_rewritten };

// text after a first line that marks it as a skeleton a build wrote, with a check of text:
// a later build recognises it unedited and replaces it. A change anywhere, the mark line
// included, makes it the user's.
std::string marked_skeleton(const std::string& text);

// Where a new skeleton of a file that the user completes by hand goes: path when nothing is
// there, when the file there is a marked skeleton that nobody edited since, or when it is
// neither a regular file nor a symbolic link (writing it is then refused); otherwise path +
// ".new", the file at path being the user's, which is neither replaced nor moved.
std::string user_file_destination(const std::string& path);

// One file of a writer: the path written, the name its messages give, what becomes of a file
// it replaces, the text before that name when the file cannot be opened, and whether it is a
// skeleton that the user completes: such a file replaces only what user_file_destination would
// replace, judged before it is opened and again just before the renames.
struct GeneratedFile {
  std::string path;
  std::string shown;
  OldFile old = OldFile::replaced;
  std::string refusal = "Cannot open output file: ";
  bool users = false;
};

// Writes every file whole or leaves it as it was. Each file is first a temporary beside it
// (a whole_file); write gets their streams in the order of files. Only when every write and
// every close succeeded do the temporaries take the files' names (a symbolic link there is
// replaced itself, the file it names left alone). A file that cannot be opened gives its
// refusal + shown name + ": " + the reason, and write is not called; a failed write, close or
// rename gives "Cannot write output file: " + shown + ": " + the reason; each in a message box
// and on standard error. A user's file met at a skeleton's path, before the opening or just
// before the renames, is such a refusal, with the reason "edited since a build wrote it, so it
// is kept". A failure before the renames leaves every file untouched; the temporaries are
// removed in every case, also when write throws. SIGINT, SIGTERM and SIGHUP, whatever thread they
// come to, wait until the renames are done (temporary_files.h). Returns whether every file was
// written.
bool write_generated_files(const std::vector<GeneratedFile>& files,
                           const std::function<void(std::vector<std::ostream*>&)>& write);

// Files whose texts are built whole before any is written, written later as one group.
struct FileGroup {
  std::vector<GeneratedFile> files;
  std::vector<std::string> texts;  // one per file
};

// Writes the group through write_generated_files. A skeleton the user completes goes to
// user_file_destination, said on one line of standard error when that is path + ".new"
// ("File: <path> is not the skeleton this build writes: it is kept, and the new skeleton is
// <path>.new"); files[i].path and shown become where it went. From that judgement to the last
// rename the group holds the folder of its first file locked (flock on the folder), so that
// builds into one folder take turns: one that finds it held says so on standard error, naming
// the holding process where the system tells it, and waits; a folder that exists but may not
// be read cannot be locked, which is said, and the group is written unlocked. Returns whether
// every file was written.
bool write_file_group(FileGroup& group);

#endif
