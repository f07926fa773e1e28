/*
 * Tests the module file layer: finding and loading .jxc files through a replaceable reader hook,
 * reading .jx sources, and writing a module's generated files with their error reports. Each test
 * gets a fresh scratch directory. The fixture saves the static Module paths, the file list and
 * both Compilation reader hooks, then TearDown restores them, so tests may set these globals
 * freely. A message sink records the text of every shown box. The test readers store what they
 * were handed in file-scope variables, which the test then inspects.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compilation.h"
#include "g_messages.h"
#include "library_exit.h"
#include "module.h"
#include "module_and_files.h"
#include "server_tables.h"
#include "sexception.h"
#include "source_harness.h"
#include "test_scope.h"

namespace {

// A fresh directory per test, the module settings saved and a recording message sink.
class FilesTest : public ::testing::Test {
 protected:
  // Module and Compilation settings are process-wide statics, so they are saved here before any
  // test overwrites them.
  void SetUp() override {
    saved_jxc_dir = Module::SimulationJxcDir;
    saved_sim_dir = Module::SimulationDir;
    saved_list = Module::CompilationFileList;
    saved_reader = Compilation::jxc_reader;
    saved_source_reader = Compilation::jx_reader;
    // Starts from the stderr sink so text still reaches stderr for capture, and replaces only
    // show, so each box's text is also recorded in order.
    forms_sink sink = forms_stderr_sink();
    sink.show = [this](forms_box_kind, const std::string& text) { boxes.push_back(text); };
    forms_set_sink(sink);
  }
  // Restores exactly the set saved in SetUp, and puts back the default sink.
  void TearDown() override {
    Module::SimulationJxcDir = saved_jxc_dir;
    Module::SimulationDir = saved_sim_dir;
    Module::CompilationFileList = saved_list;
    Compilation::jxc_reader = saved_reader;
    Compilation::jx_reader = saved_source_reader;
    forms_reset_sink();
  }

  // Declared before dir so scratch is built first; dir copies its path during member
  // initialisation, so this order must stay.
  ScratchDir scratch{"zarim_files"};
  const std::string dir = scratch.path;
  std::vector<std::string> boxes;
  std::string saved_jxc_dir, saved_sim_dir;
  std::list<std::string>* saved_list = nullptr;
  Compilation::JxcReader saved_reader = nullptr;
  Compilation::JxReader saved_source_reader = nullptr;
};

using JxcLoadingTest = FilesTest;
using JxcLoadingExitTest = FilesTest;
using ModuleFilesTest = FilesTest;

// Test reader: records what it was given, answers with reader_module (or fails).
Module* reader_module = nullptr;
// Overwritten by fake_reader on each call; reader_explain starts at -1, so a value of 1 shows the
// reader was really reached.
std::string reader_text, reader_instance, reader_run_instance;
int reader_explain = -1;

// Has the shape of Compilation::JxcReader. Copies the whole stream, records the instance names and
// the explain flag, and writes parsed to the log stream. Returns 0 with reader_module, or 1 with
// null when reader_module is null.
int fake_reader(std::istream& in, std::ostream& log, int explain, const std::string& instance,
                const std::string& run_instance, std::list<std::string>*, std::list<std::string>*, Module** result) {
  std::ostringstream s;
  s << in.rdbuf();
  reader_text = s.str();
  reader_instance = instance;
  reader_run_instance = run_instance;
  reader_explain = explain;
  log << "parsed\n";
  *result = reader_module;
  return reader_module != nullptr ? 0 : 1;
}

std::string source_text;
// Records the whole source text and always reports success.
int fake_source_reader(std::istream& in, std::string&) {
  std::ostringstream s;
  s << in.rdbuf();
  source_text = s.str();
  return 0;
}

}  // namespace

TEST_F(JxcLoadingTest, FileNameMatchesTheWholeModuleName) {
  write_file(dir + "/ab.jxc", "module: AB  0 1\ninput: x ;\n");
  write_file(dir + "/bar.jxc", "module: BAR  1 1\n");
  write_file(dir + "/a1.jxc", "module: A  1 1\n");
  write_file(dir + "/a2.jxc", "module: A  0 1\n");
  // missing.jxc does not exist and is listed first, yet lookups still go on to the later files.
  std::list<std::string> files = {dir + "/missing.jxc", dir + "/ab.jxc", dir + "/bar.jxc", dir + "/a1.jxc",
                                  dir + "/a2.jxc"};
  Module::CompilationFileList = &files;
  // A is not matched by AB or BAR; the first file in list order wins.
  EXPECT_EQ(Compilation::getJxcFileName("A"), dir + "/a1.jxc");
  EXPECT_EQ(Compilation::getJxcFileName("AB"), dir + "/ab.jxc");
  EXPECT_EQ(Compilation::getJxcFileName("B"), "");
  // The reincarnate value is the first number after the name in the header: a1.jxc holds 1 for A,
  // ab.jxc holds 0 for AB, and -1 means no file.
  EXPECT_EQ(Compilation::getReincarnateFromJxcFile("A"), 1);
  EXPECT_EQ(Compilation::getReincarnateFromJxcFile("AB"), 0);
  EXPECT_EQ(Compilation::getReincarnateFromJxcFile("B"), -1);

  std::list<std::string> empty;
  // An empty list and a null list both find nothing.
  Module::CompilationFileList = &empty;
  EXPECT_EQ(Compilation::getJxcFileName("A"), "");
  EXPECT_EQ(Compilation::getReincarnateFromJxcFile("A"), -1);
  Module::CompilationFileList = nullptr;
  EXPECT_EQ(Compilation::getJxcFileName("A"), "");
  EXPECT_EQ(Compilation::getReincarnateFromJxcFile("A"), -1);
  // With no matching file, no module is created.
  EXPECT_EQ(Compilation::createModuleFromJxcCode("A", nullptr, nullptr), nullptr);
}

TEST_F(JxcLoadingTest, MissingFileIsReportedAndLeavesALog) {
  std::string path = dir + "/none.jxc";
  std::string instance = "i";
  // The missing file is reported on stderr, and a .log beside the path is still made.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Compilation::jxc_parse(path, instance, nullptr, nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File: " + path + " does not exist\n");
  EXPECT_TRUE(file_exists(path + ".log"));
}

TEST_F(JxcLoadingTest, ParseGoesThroughTheReader) {
  std::string path = dir + "/m.jxc";
  write_file(path, "module: M  0 1\n");
  // Replaces the reader hook; TearDown puts the saved one back.
  Compilation::jxc_reader = fake_reader;
  Module m("M");
  reader_module = &m;
  std::string instance = "inst", run_instance = "run";
  // The reader gets the file's text, both instance names and explain set to 1.
  EXPECT_EQ(Compilation::jxc_parse(path, instance, run_instance, nullptr, nullptr), &m);
  EXPECT_EQ(reader_text, "module: M  0 1\n");
  EXPECT_EQ(reader_instance, "inst");
  EXPECT_EQ(reader_run_instance, "run");
  EXPECT_EQ(reader_explain, 1);
  // The .log holds what the reader wrote to its log stream.
  EXPECT_EQ(read_file(path + ".log"), "parsed\n");

  // The four-argument form passes the shared empty run instance.
  EXPECT_EQ(Compilation::jxc_parse(path, instance, nullptr, nullptr), &m);
  EXPECT_EQ(reader_run_instance, "");

  std::list<std::string> files = {path};
  Module::CompilationFileList = &files;
  // M's file is found through the list and parsed with an empty instance name.
  EXPECT_EQ(Compilation::createModuleFromJxcCode("M", nullptr, nullptr), &m);
  EXPECT_EQ(reader_instance, "");

  // A parse failure, and a library without the reader, are load errors.
  reader_module = nullptr;
  // A failing reader and a null hook print the same load error line, so two copies are expected.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Compilation::jxc_parse(path, instance, nullptr, nullptr), nullptr);
  Compilation::jxc_reader = nullptr;
  EXPECT_EQ(Compilation::jxc_parse(path, instance, nullptr, nullptr), nullptr);
  std::string line = "ERROR during loading file : " + path + "\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
}

TEST_F(JxcLoadingTest, SourceParseReadsTheFile) {
  std::string path = dir + "/m.jx";
  write_file(path, "module M: end");
  Compilation::jx_reader = fake_source_reader;
  // jx_parse opens the file and hands its stream to the jx_reader hook.
  Compilation::jx_parse(path.c_str());
  EXPECT_EQ(source_text, "module M: end");
}

TEST_F(JxcLoadingExitTest, UnreadableSourceEndsTheProcess) {
  std::string path = dir + "/none.jx";
  // Messages go straight to stderr so the exit text can be matched.
  forms_set_sink(forms_stderr_sink());
  EXPECT_LIBRARY_EXIT(Compilation::jx_parse(path.c_str()), 1,
                      "Can not open input file:\n" + path + "\n");
}

TEST_F(ModuleFilesTest, GeneratedFileNamesAndOpenFailures) {
  ServerTables tables(false, false);
  Module m("M");
  Module::SimulationJxcDir = dir;
  // Files go into SimulationJxcDir under names built from the module name: zars_M.cc,
  // user_data_M.h and user_data_M.cc.
  m.save_zars_code();
  // rfind at position 0 returning 0 means the generated code starts with the include of its user
  // data header.
  EXPECT_EQ(read_file(dir + "/zars_M.cc").rfind("#include  \"user_data_M.h\"\n", 0), 0u);
  m.save_user_data_code();
  EXPECT_TRUE(file_exists(dir + "/user_data_M.h"));
  EXPECT_TRUE(file_exists(dir + "/user_data_M.cc"));

  // A directory that does not exist makes every open fail.
  Module::SimulationJxcDir = dir + "/no/such";
  testing::internal::CaptureStderr();
  m.save_zars_code();
  m.save_user_data_code();
  std::string err = testing::internal::GetCapturedStderr();
  std::string zars = "Cannot open zars file:" + dir + "/no/such/zars_M.cc: No such file or directory";
  std::string h = "Cannot open user data file:" + dir + "/no/such/user_data_M.h: No such file or directory";
  std::string cc = "Cannot open user data file:" + dir + "/no/such/user_data_M.cc: No such file or directory";
  // Each failure is printed with its path and the system error text, and is also shown once as a
  // box, in the same order.
  EXPECT_EQ(err, zars + "\n" + h + "\n" + cc + "\n");
  EXPECT_EQ(boxes, (std::vector<std::string>{zars, h, cc}));
}

// A completed user file stays as it is, its new skeleton beside it and said so; an unchanged
// skeleton is replaced, said to be rewritten.
TEST_F(ModuleFilesTest, CompletedUserDataFilesAreKept) {
  ServerTables tables(false, false);
  Module m("M");
  Module::SimulationJxcDir = dir;
  m.save_user_data_code();
  // Kept to check that the unchanged .cc is rewritten with identical content.
  const std::string skeleton = read_file(dir + "/user_data_M.cc");
  // Overwrites the header so it no longer matches the skeleton.
  write_file(dir + "/user_data_M.h", "completed header");
  testing::internal::CaptureStderr();
  m.save_user_data_code();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "File: " + dir + "/user_data_M.h is not the skeleton this build writes: it is kept, and the new " +
                "skeleton is " + dir + "/user_data_M.h.new\n" + "File: " + dir +
                "/user_data_M.cc already exists. File rewrited.\n");
  EXPECT_EQ(read_file(dir + "/user_data_M.h"), "completed header");
  // The skeleton after the line that marks it as a build's.
  const std::string beside = read_file(dir + "/user_data_M.h.new");
  // The .new file begins with the marker line, and the include guard follows right after the first
  // newline.
  EXPECT_EQ(beside.rfind("// Unedited skeleton ", 0), 0u);
  EXPECT_EQ(beside.find("\n#ifndef  USER_DATA_M_H\n"), beside.find('\n'));
  EXPECT_EQ(read_file(dir + "/user_data_M.cc"), skeleton);
  // An unchanged .cc is simply rewritten, with no .new beside it.
  EXPECT_FALSE(file_exists(dir + "/user_data_M.cc.new"));
}

// On a full disk every writer of a module (the .jxc, the value server, the user files, the
// netlist for the simulator and each target generator) reports its file with the reason and
// leaves the older file as it was, with no temporary beside it; the simulator is not run.
TEST_F(ModuleFilesTest, EveryWriterLeavesItsFileAsItWasOnAFullDisk) {
  SmallTmpfs disk(64);
  // Skips with the reason when the small file system is not available.
  if (!disk.mounted()) GTEST_SKIP() << disk.why;
  // Builds a real module from the valued example, so every writer has content to write.
  SourceHarness source(read_file(valued_example_dir() + "valued.jx"));
  Module* m = source.module("Valued");
  source.build("Valued");
  // The names the writers use with OutputFile F and module Valued. Each file is pre-filled with
  // old plus its name, so any overwrite is visible.
  const std::vector<std::string> files = {"F.jxc", "zars_Valued.cc", "user_data_Valued.h", "user_data_Valued.cc",
                                          "Valued.blif", "F.c", "F.h", "F.cs", "F.vhdl", "F.gal", "F.smv",
                                          "F.blif", "F.dbg"};
  for (const std::string& f : files) write_file(disk.path + "/" + f, "old " + f);
  // Takes up the free space, so any new write fails.
  disk.fill_leaving(0);
  // Works from inside the disk so that the . paths land there; the old directory is returned to
  // and freed afterwards.
  char* here = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(disk.path.c_str()), 0);
  const std::string saved_dir = Module::OutputDir, saved_file = Module::OutputFile;
  Module::OutputDir = Module::SimulationJxcDir = ".";
  Module::SimulationDir = "./";
  Module::OutputFile = "F";
  const std::string saved_path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);  // blif_simul, were it run, is not found
  // Member pointers let one loop call each writer on the same module.
  const std::vector<std::pair<const char*, void (Module::*)()>> writers = {
      {"save", &Module::save},
      {"save_zars_code", &Module::save_zars_code},
      {"save_user_data_code", &Module::save_user_data_code},
      {"simulate", &Module::simulate},
      {"printC", &Module::printC},
      {"printCSHARP", &Module::printCSHARP},
      {"printVHDL", &Module::printVHDL},
      {"printENCAPSULATEDGAL", &Module::printENCAPSULATEDGAL},
      {"printSMV", &Module::printSMV},
      {"printBLIF", &Module::printBLIF},
      {"printDebug", &Module::printDebug}};
  for (const auto& w : writers) {
    testing::internal::CaptureStderr();
    (m->*w.second)();
    const std::string err = testing::internal::GetCapturedStderr();
    std::istringstream lines(err);
    int refused = 0;
    // Counts the lines starting with Cannot. Each must be a write error ending in the full-disk
    // text, which is 25 characters long; checking size greater than 25 keeps the compare in range.
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("Cannot ", 0) == 0) {
        ++refused;
        EXPECT_TRUE(line.rfind("Cannot write output file: ", 0) == 0 && line.size() > 25 &&
                    line.compare(line.size() - 25, 25, ": No space left on device") == 0)
            << w.first << ": " << line;
      }
    // Each writer must refuse at least once, and no output may mention blif_simul, which would
    // mean simulate ran it.
    EXPECT_GT(refused, 0) << w.first << ": " << err;
    EXPECT_EQ(err.find("blif_simul"), std::string::npos) << "the simulator was run: " << err;
  }
  // Puts PATH, the output settings and the working directory back before the file checks below.
  setenv("PATH", saved_path.c_str(), 1);
  Module::OutputDir = saved_dir;
  Module::OutputFile = saved_file;
  ASSERT_EQ(chdir(here), 0);
  std::free(here);
  std::vector<std::string> left;
  for (const std::string& f : files) {
    // Every file still holds its old content.
    EXPECT_EQ(read_file(disk.path + "/" + f), "old " + f);
    left.push_back(f);
  }
  // fill is the one extra name expected beside the pre-written files. Matching the sorted listing
  // exactly shows that no temporary was left behind.
  left.push_back("fill");
  std::sort(left.begin(), left.end());
  std::vector<std::string> found;
  if (DIR* d = opendir(disk.path.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') found.push_back(e->d_name);
    closedir(d);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, left);
}

TEST_F(ModuleFilesTest, SimulateRunsTheStandInOnTheQuotedPath) {
  // Stand-in simulator first on PATH: records its arguments, one per line.
  std::string bin = dir + "/bin";
  // A script named blif_simul writes each argument on its own line into args. Putting bin first on
  // PATH makes simulate find it.
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  write_file(bin + "/blif_simul", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + dir + "/args\"\n");
  ASSERT_EQ(chmod((bin + "/blif_simul").c_str(), 0755), 0);
  std::string saved_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + saved_path).c_str(), 1);

  // The apostrophe and spaces check that the path reaches the command as a single argument.
  std::string sim = dir + "/it's a dir";
  ASSERT_EQ(mkdir(sim.c_str(), 0755), 0);
  Module::SimulationDir = sim + "/";  // no separator is added
  Module m("M");
  m.setFinalised(1);  // already finalised: not finalised again
  m.simulate();
  std::string blif = sim + "/M.blif";
  EXPECT_TRUE(file_exists(blif));
  // Exactly one argument: the full .blif path under SimulationDir.
  EXPECT_EQ(read_file(dir + "/args"), blif + "\n");

  testing::internal::CaptureStderr();
  m.simulate();
  // A second run finds the .blif already there and reports rewriting it.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File: " + blif + " already exists. File rewrited.\n");

  // An output file that cannot be opened: reported, and the command is not run.
  std::remove((dir + "/args").c_str());
  // The output cannot be opened: this is reported on stderr and as one box, and args is not made
  // again, so the command did not run.
  Module::SimulationDir = dir + "/no/such/";
  testing::internal::CaptureStderr();
  m.simulate();
  std::string text = "Cannot open output file: " + dir + "/no/such/M.blif: No such file or directory";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), text + "\n");
  EXPECT_EQ(boxes, std::vector<std::string>{text});
  EXPECT_FALSE(file_exists(dir + "/args"));
  // PATH is not part of the fixture's saved state, so it is restored here.
  setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(ModuleFilesTest, SimulateRequiresCompilation) {
  Module m("M");
  EquationTable* table = m.compilation;
  // Detaches the equation table to provoke the error; the pointer is put back after, leaving the
  // module as it was built.
  m.compilation = nullptr;
  try {
    m.simulate();
    // Reached only if simulate returned without throwing.
    ADD_FAILURE() << "no exception";
  } catch (const IllegalOperationException& e) {
    // The exception carries the operation text and a null argument name.
    EXPECT_STREQ(e.operation_name(), "Simulation requires compilation");
    EXPECT_EQ(e.argument_name(), nullptr);
  }
  m.compilation = table;
}
