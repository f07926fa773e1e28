// The source reader: syntax errors and their exits, modules with their signals and run
// declarations, the data part and data expressions, signal resolution, and failed parses
// leaving the tables as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compilation.h"
#include "data.h"
#include "g_messages.h"
#include "library_exit.h"
#include "module.h"
#include "module_signal.h"
#include "parse_jx.h"
#include "sexception.h"
#include "statement.h"
#include "statement_control.h"
#include "statement_machine.h"
#include "data_tables_scope.h"
#include "illegal_text.h"
#include "test_scope.h"

namespace {

// Cuts __FILE__ after its last '/' and appends "data/jx/", so "x/tests/core/test_jx_parse.cc"
// gives "x/tests/core/data/jx/", the directory beside this source.
std::string dataDir() {
  std::string f = __FILE__;
  return f.substr(0, f.find_last_of('/')) + "/data/jx/";
}

// Each test parses into a module table of its own and restores the previous one afterwards. The
// tables member spans the whole test, and report collects what the reader writes.
class JxParseTest : public testing::Test {
 protected:
  // saved_modules is initialised from the global before the global is replaced, so the table in
  // place before the test is kept to be put back.
  JxParseTest() : saved_modules(Compilation::ModTable) { Compilation::ModTable = new ModuleTable(); }
  // Deletes the table this test filled before putting the saved one back; later code then never
  // sees this test's modules or a deleted table.
  ~JxParseTest() override {
    delete Compilation::ModTable;
    Compilation::ModTable = saved_modules;
  }

  // jx_read_source reads the text as a stream and writes its messages into report. The tests
  // expect 0 for a good parse and 1 for a refused one.
  int parse(const std::string& text) {
    std::istringstream in(text);
    return jx_read_source(in, report);
  }
  // Looks the name up in the current table; tests use a null result to show that a module was not
  // kept.
  Module* module(const std::string& name) { return Compilation::ModTable->get(name); }
  size_t moduleCount() { return Compilation::ModTable->table->size(); }

  // The exception of type E that parsing text throws; a failure when there is none.
  template <class E>
  E thrown(const std::string& text) {
    // Any exception of another type passes through unchanged; only E is caught and returned by
    // value.
    try {
      parse(text);
    } catch (const E& e) {
      return e;
    }
    // No throw at all: a nonfatal failure is recorded and a logic_error leaves the function,
    // because there is no E to return.
    ADD_FAILURE() << "no exception for: " << text;
    throw std::logic_error("no exception");
  }

  ModuleTable* saved_modules;
  DataTablesScope tables;
  std::string report;
};

using JxParseExitTest = JxParseTest;

// Trims the spaces around C_opname's text by taking first non-space to last non-space, length last
// minus first plus one; a text such as " == " yields "==".
std::string opname(int op) {
  std::string s = DataExpr::C_opname(op);
  return s.substr(s.find_first_not_of(' '), s.find_last_not_of(' ') - s.find_first_not_of(' ') + 1);
}

// A data expression as a prefix text: constants by name, methods by name.
std::string shape(DataExpr* e) {
  // Constants print as their declared names, found by index in the global constant table, so
  // literal constants show their generated names.
  if (e->isDataConstant()) {
    int index = static_cast<DataConstant*>(e)->getConstantIndex();
    return Compilation::GDataConstantTable->getConstantById(index)->getName();
  }
  if (e->isDataValue()) return "'" + static_cast<DataValue*>(e)->getText() + "'";
  // Operators print in prefix form with their trimmed names, e.g. "(+ a b)", recursing into
  // operands.
  if (e->isDataUnaryOp()) {
    auto* u = static_cast<DataUnaryOp*>(e);
    return "(" + opname(u->getOp()) + " " + shape(u->getOperand()) + ")";
  }
  if (e->isDataBinaryOp()) {
    auto* b = static_cast<DataBinaryOp*>(e);
    return "(" + opname(b->getOp()) + " " + shape(b->getLeft()) + " " + shape(b->getRight()) + ")";
  }
  // The method's name comes from the global method table by index; a null argument list prints no
  // arguments, as "(zero)".
  if (e->isDataMethod()) {
    auto* m = static_cast<DataMethodCall*>(e);
    std::string s = "(" + Compilation::GDataMethodTable->getMethodById(m->getMethodIndex())->getName();
    if (m->getArgs() != nullptr)
      for (DataExpr* a : *m->getArgs()) s += " " + shape(a);
    return s + ")";
  }
  // Signal reads print as "#" and the signal's internal name, which carries a local scope's
  // suffix.
  if (e->isDataSignalValue()) return "#" + static_cast<DataSignalValue*>(e)->getSignal()->getInternalName();
  // Any other kind prints "?", so it shows up in a failing comparison instead of stopping the
  // test.
  return "?";
}

// "name:type" of each signal ("name" when pure), with i/o/l/c for the flags set.
std::string signals(Module* m, const std::list<Signal*>& list) {
  // A space goes before every entry but the first; flags print in the order i, o, l, c, e.g.
  // "Reset:int/i" or "U_MLo_3/lc".
  std::string s;
  for (Signal* x : list) {
    s += (s.empty() ? "" : " ") + x->getInternalName();
    if (x->isValued(m)) s += ":" + x->getValueType(m);
    s += std::string("/") + (x->is_input ? "i" : "") + (x->is_output ? "o" : "") + (x->is_local ? "l" : "") +
         (x->is_clock ? "c" : "");
  }
  return s;
}

// "(none)" stands in the expected text when no location is recorded for the called name.
std::string location(Module* m, const std::string& called) {
  std::string* l = m->getModuleLocation(called);
  return l != nullptr ? *l : "(none)";
}

TEST_F(JxParseTest, SyntaxErrorsReportTheirLineAndLastToken) {
  struct Case {
    std::string source;
    int line;
    std::string token;  // the report, when line is 0
  };
  const std::vector<Case> cases = {
      {"", 0, "empty source"},
      {"\n;; a comment alone\n", 0, "empty source"},
      {"module M:\nInput: A;\nOutput: B;\nInput: C;\nend\n", 4, "Input:"},
      // A string's and a comment's newlines count; the token is shown on one line.
      {";; one\ndata: Type: \"a\nb\"; end data", 3, "\"a\\nb\""},
      // A byte above 127 after a complete module, and an integer wider than 32 bits.
      {"module M: end\n\xE9 module N: end", 0,
       "byte 0xE9 at line 2: a letter outside ASCII? Names and keywords are ASCII; other letters go in comments and "
       "strings"},
      {"module M: end\nmodule N: Input: A; wait\n4294967297 A end", 3, "4294967297"},
      // A comment on the last line without a newline, a data part with no module, a doubled
      // ";" after the run declarations, an automaton as a branch of a sequence.
      {"module M: end\n;; done", 2, ";"},
      {"data: end data", 1, ""},
      {"module M: Run: \"a/b\": B;; end", 1, ";"},
      {"module M: nothing >> automaton state: A; transition: ; end", 1, "automaton"},
  };
  // report is compared whole after each parse, so each failed parse leaves only its own message in
  // it.
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.source), 1) << c.source;
    EXPECT_EQ(report, c.line == 0 ? c.token
                                  : "SYNTAX ERROR at line " + std::to_string(c.line) + ": last token read: \"" +
                                        c.token + "\"\n\n");
  }
  // None of these left a module behind, complete or not.
  EXPECT_EQ(moduleCount(), 0u);
  // A good parse after the failures returns 0 and leaves report empty.
  EXPECT_EQ(parse("module M: end"), 0);
  EXPECT_EQ(report, "");
}

// Statements nest as deep as the limit says whatever the shape, with a data expression as
// deep as the readers accept at the innermost one; one level more is refused by that limit,
// and so is nesting the parser's stack cannot hold.
TEST_F(JxParseTest, ParserStackIsBounded) {
  // One block is taken by the data expression's if, so levels-1 shaped blocks plus the if reach
  // exactly the limit.
  const int levels = jx_max_blocks();
  std::string costly = "data: Type: int; Constant: int 1; end data\nmodule M:\nInput: I, A: int;\nOutput: O;\n";
  // The innermost if's branch, without braces, is the last level.
  for (int i = 1; i < levels; ++i) costly += "pause || pause >> present I { pause } else {\n";
  // MaxNesting-1 unary minuses before #A make the expression as deep as the readers accept.
  costly += "if (" + std::string(DataExpr::MaxNesting - 1, '-') + "#A) > 1 emit O";
  for (int i = 1; i < levels; ++i) costly += " }";
  // ASSERT stops here, because the refused cases below only mean something if the limit itself is
  // accepted.
  ASSERT_EQ(parse(costly + "\nend\n"), 0) << report;
  EXPECT_EQ(moduleCount(), 1u);

  const std::string too_deep = "nested too deep (at most " + std::to_string(levels) + " levels)";
  std::string deeper = "module N:\n";
  // levels+1 loops, one block beyond the limit.
  for (int i = 0; i <= levels; ++i) deeper += "loop {\n";
  EXPECT_EQ(parse(deeper + "nothing" + std::string(levels + 1, '}') + " end"), 1);
  EXPECT_EQ(report, too_deep);
  EXPECT_EQ(Compilation::pjx_parser->refusal.line, levels + 2);
  // A branch without braces is a level: presents in then branches, and an else chain.
  auto unbraced = [](const std::string& name, int n, const std::string& each) {
    std::string text = "module " + name + ":\nInput: I;\n";
    for (int i = 0; i < n; ++i) text += each;
    return text + "nothing end";
  };
  EXPECT_EQ(parse(unbraced("P", levels, "present I ")), 0) << report;
  EXPECT_EQ(parse(unbraced("E", levels, "present I nothing else ")), 0) << report;
  // M, P and E are kept; each refused module below leaves the count at 3.
  EXPECT_EQ(moduleCount(), 3u);
  // Each of the three prefix shapes at levels+1 copies is refused with the same report, braced
  // else included.
  for (const std::string each : {"present I ", "present I nothing else ", "present I {nothing} else "}) {
    EXPECT_EQ(parse(unbraced("N", levels + 1, each)), 1) << each;
    EXPECT_EQ(report, too_deep);
  }
  // 30000 levels, far past the limit, still gets the limit's report and keeps no module.
  EXPECT_EQ(parse(unbraced("N", 30000, "present I ")), 1);
  EXPECT_EQ(report, too_deep);
  EXPECT_EQ(moduleCount(), 3u);
}

// jx_parse on a file ends the process; EXPECT_LIBRARY_EXIT checks the exit code and the text
// written, anchored with "^" (and "$" for the directory).
TEST_F(JxParseExitTest, EntryPointEndsTheProcessOnAFailedParse) {
  ScratchDir dir("jx");
  // The ofstream is a temporary closed at the end of the statement, so the text is written before
  // jx_parse opens the file; the full path is returned.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.path + "/" + name) << text;
    return dir.path + "/" + name;
  };
  std::string empty = write("empty.jx", "");
  std::string line4 = write("line4.jx", "module M:\nInput: A;\nOutput: B;\nInput: C;\nend\n");
  std::string literal = write("literal.jx", "module M: Input: A; if 3 nothing end");
  // Messages go to the sink from forms_stderr_sink for the exit checks; forms_reset_sink puts the
  // previous one back at the end.
  forms_set_sink(forms_stderr_sink());
  EXPECT_LIBRARY_EXIT(Compilation::jx_parse(empty.c_str()), 1, "^empty source\n");
  EXPECT_LIBRARY_EXIT(Compilation::jx_parse(line4.c_str()), 1,
                      "^SYNTAX ERROR at line 4: last token read: \"Input:\"\n\n\n");
  EXPECT_LIBRARY_EXIT(Compilation::jx_parse(literal.c_str()), 1,
                      "^PARSE ERROR: empty constant table detected: \n\nAbortion ...\n");
  // A directory opens but cannot be read: exit 2, as for a stream that fails.
  EXPECT_LIBRARY_EXIT(Compilation::jx_parse(dir.path.c_str()), 2, "^" + dir.path + ": is a directory\n$");
  forms_reset_sink();
}

TEST_F(JxParseTest, EmptyBodyAndNothingAreOneNothingStatement) {
  // The nothing counter is shared and advances in parse order: M's empty body takes n and N's
  // explicit nothing takes n+1, each prefixed by its module name and "N_".
  int n = Module::NothingNumber;
  ASSERT_EQ(parse("module M: end\nmodule N:\nInput: A;\nnothing\nend"), 0);
  ASSERT_NE(module("M"), nullptr);
  ASSERT_NE(module("N"), nullptr);
  EXPECT_EQ(module("M")->getStatement()->getName(), "MN_" + std::to_string(n));
  EXPECT_EQ(module("M")->getStatement()->getModule(), module("M"));
  EXPECT_EQ(module("N")->getStatement()->getName(), "NN_" + std::to_string(n + 1));
  EXPECT_EQ(signals(module("N"), *module("N")->getInputSignalList()), "A/i");
}

TEST_F(JxParseTest, SignalResolution) {
  // Each thrown case names the offending signal; the exception type tells which kind of statement
  // refused it.
  const std::string head = "module M: Input: I: int; Output: O: int;\n";
  // A condition tests locals and inputs only; an emission reaches locals and outputs only.
  EXPECT_STREQ(thrown<ModuleUnknownSignalException>(head + "present O nothing end").sig_name(), "O");
  EXPECT_STREQ(thrown<StatementSignalException>(head + "emit I end").op_name(), "I");
  EXPECT_STREQ(thrown<StatementSignalException>(head + "sustain I until I end").op_name(), "I");
  EXPECT_STREQ(thrown<RunUnknownSignalException>(head + "run Sub [X \\ Y] end").sig_name(), "X");
  // A local of the same name shadows the input and the output.
  const std::string other = "module L: Input: I: int; Output: O: int;\n";
  ASSERT_EQ(parse(other + "local I { emit I } >> local O { present O nothing } >> run Sub [I \\ A, O \\ B] end"), 0)
      << report;
  // dynamic_cast checks the top statement is a sequence; the static_casts below rely on the order
  // of the three statements in the source.
  auto* seq = dynamic_cast<Sn*>(module("L")->getStatement());
  ASSERT_NE(seq, nullptr);
  ASSERT_EQ(seq->children.size(), 3u);
  auto* first = static_cast<Local*>(seq->children[0]);
  EXPECT_EQ(static_cast<Emit*>(first->getBody())->getSignal(), first->getSignalList()->front());
  auto* second = static_cast<Local*>(seq->children[1]);
  EXPECT_EQ(static_cast<Present*>(second->getBody())->condition, second->getSignalList()->front());
  auto* run = static_cast<::Run*>(seq->children[2]);
  EXPECT_EQ(run->renaming_table->at("A")->getInternalName(), "I");
  EXPECT_EQ(run->renaming_table->at("B")->getInternalName(), "O");
  // "#S" reads locals, inputs and outputs.
  EXPECT_STREQ(thrown<ModuleUnknownSignalException>("data: Type: int; end data\n" + head + "emit O(#X) end").sig_name(),
               "X");
  EXPECT_EQ(moduleCount(), 1u);
}

TEST_F(JxParseTest, LocalScopesMakeTheirSignals) {
  // Local scopes are numbered from the shared counter: the outer takes lo, the inner lo+1, and
  // each local signal's name gets "_" and its scope's name.
  int lo = Module::LocalNumber;
  ASSERT_EQ(parse("module M: Input: S;\nlocal S: T, U { local U { nothing } }\nend"), 0);
  Module* m = module("M");
  auto* outer = dynamic_cast<Local*>(m->getStatement());
  ASSERT_NE(outer, nullptr);
  std::string name = "MLo_" + std::to_string(lo);
  std::string inner_name = "MLo_" + std::to_string(lo + 1);
  EXPECT_EQ(outer->getName(), name);
  // S, declared with type T, hides the input S; U is pure. Both are flagged local and clock.
  EXPECT_EQ(signals(m, *outer->getSignalList()), "S_" + name + ":T/lc U_" + name + "/lc");
  auto* inner = dynamic_cast<Local*>(outer->getBody());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(signals(m, *inner->getSignalList()), "U_" + inner_name + "/lc");
  EXPECT_EQ(inner->getBody()->getName().substr(0, 3), "MN_");
  // The module's local list holds the signals of both scopes in declaration order, the inner U
  // included.
  EXPECT_EQ(signals(m, *m->getLocalSignalList()),
            "S_" + name + ":T/lc U_" + name + "/lc U_" + inner_name + "/lc");
}

TEST_F(JxParseTest, EveryStatementIsNamedByItsKind) {
  // Names are the module name, a kind code, "_" and a number; the number after the last '_' is cut
  // before comparing. "wait 3 I" becomes a sequence, hence "Sn".
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"pause", "PS"}, {"halt", "H"}, {"nothing || nothing", "Pn"}, {"nothing >> nothing", "Sn"},
      {"present I nothing", "PR"}, {"loop { nothing }", "L"}, {"wait I", "W"}, {"wait 3 I", "Sn"},
      {"weak abort { nothing } when I", "A"}, {"strong abort { nothing } when I", "SA"}, {"emit O", "E"},
      {"noemit O", "NE"}, {"sustain O until I", "SU"}, {"run Sub", "R_Sub"},
      {"automaton state: A; transition: ;", "AUT"}, {"Mealy Machine O = I;", "MM"}};
  int k = 0;
  for (const auto& c : cases) {
    std::string name = "M" + std::to_string(k++);
    ASSERT_EQ(parse("module " + name + ": Input: I; Output: O;\n" + c.first + "\nend"), 0) << c.first << report;
    std::string got = module(name)->getStatement()->getName();
    EXPECT_EQ(got.substr(0, got.find_last_of('_')), name + c.second) << c.first;
  }
  EXPECT_EQ(moduleCount(), cases.size());
}

TEST_F(JxParseTest, WaitCountsAreBounded) {
  const std::string head = "module M: Input: S;\n";
  // Counts from 1 to 100000 are accepted; the exception keeps the refused value, even 2147483647,
  // which reads as an integer but is past the bound.
  BadValueNumberWaitException zero = thrown<BadValueNumberWaitException>(head + "wait 0 S end");
  EXPECT_STREQ(zero.what(), "is a bad number for wait (1 to 100000): 0");
  EXPECT_EQ(zero.value(), 0);
  EXPECT_EQ(thrown<BadValueNumberWaitException>(head + "wait 100001 S end").value(), 100001);
  EXPECT_EQ(thrown<BadValueNumberWaitException>(head + "wait 2147483647 S end").value(), 2147483647);
  ASSERT_EQ(parse(head + "wait 100000 S end"), 0);
  // wait 100000 S expands into a sequence with one child per count.
  EXPECT_EQ(static_cast<Sn*>(module("M")->getStatement())->children.size(), 100000u);
}

TEST_F(JxParseTest, MealyRightPartsAndRegisters) {
  const std::string head = "module M: Input: I; Output: O;\nMealy Machine\n";
  // A constant right part such as 2 is refused with this text in op_name.
  EXPECT_STREQ(thrown<StatementSignalException>(head + "O = 2; end").op_name(),
               " constant right part is not a Boolean value");
  // An undeclared X is reported either as a right-part operand or as the assigned variable.
  for (const char* undeclared : {"O = I and X; end", "X = I; end"}) {
    EXPECT_EQ(parse(head + undeclared), 1);
    EXPECT_NE(report.find("neither a signal nor a register: X"), std::string::npos) << report;
  }
  // A register's signals are module signals that right parts and variables may name.
  ASSERT_EQ(parse(head + "Register: r : 1 : rn;\nrn = not r or I nor (0 xor 1); end"), 0);
  auto* mm = static_cast<MealyMachine*>(module("M")->getStatement());
  EXPECT_EQ(mm->machine_table->size(), 1u);
  EXPECT_EQ(mm->machine_table->count("rn"), 1u);
}

TEST_F(JxParseTest, RunDeclarations) {
  // Backslashes become slashes and a name before the module name is appended ("lib\x\y": f gives
  // "lib/x/y/f"); a path without a directory gets "./".
  ASSERT_EQ(parse("module M:\nRun: \"lib/sub\": Sub; \"lib\\x\\y\": f: Other; \"plain\": P;\nend"), 0);
  Module* m = module("M");
  EXPECT_EQ(location(m, "Sub"), "lib/sub");
  EXPECT_EQ(location(m, "Other"), "lib/x/y/f");
  EXPECT_EQ(location(m, "P"), "./plain");
  // A second run declaration of B is refused and module N is not kept.
  IllegalOperationException twice =
      thrown<IllegalOperationException>("module N: Run: \"a/b\": B; \"c/d\": B; end");
  EXPECT_STREQ(twice.operation_name(), "Run module already exists: ");
  EXPECT_STREQ(twice.argument_name(), "B");
  EXPECT_EQ(module("N"), nullptr);
  // A repeated module name throws; neither module A is kept.
  EXPECT_STREQ(thrown<HashTableAddException>("module A: end module A: end").name(), "A");
  EXPECT_EQ(module("A"), nullptr);
}

TEST_F(JxParseTest, DataPartDeclarationsAndTheirErrors) {
  const std::string types = "data: Type: int, T;\n";
  // Without a Type declaration even int is undefined.
  EXPECT_STREQ(thrown<UndefinedTypeException>("data: Method: int f(); end data module M: end").name(), "int");
  EXPECT_STREQ(thrown<UndefinedTypeException>(types + "Method: U f(); end data module M: end").name(), "U");
  EXPECT_STREQ(thrown<UndefinedTypeException>(types + "Constant: U c; end data module M: end").name(), "U");
  EXPECT_STREQ(thrown<UndefinedTypeException>(types + "Constant: U 3; end data module M: end").name(), "U");
  AlreadyDefinedException method =
      thrown<AlreadyDefinedException>(types + "Method: int f(); T f(int); end data module M: end");
  EXPECT_STREQ(method.object_name(), "f");
  AlreadyDefinedException constant =
      thrown<AlreadyDefinedException>(types + "Constant: int c; T c := 2; end data module M: end");
  EXPECT_STREQ(constant.object_name(), "c");
  EXPECT_STREQ(constant.context_name(), "constant");
  EXPECT_STREQ(thrown<UndefinedMethodException>(types + "Constant: int c := g(); end data module M: end").name(), "g");
  // Literals in expressions need their own declaration; outside a module the module text is "".
  ModuleUndefinedConstantException literal =
      thrown<ModuleUndefinedConstantException>(types + "Constant: int c := 1 + 2; int 1; end data module M: end");
  EXPECT_STREQ(literal.const_name(), "1");
  EXPECT_STREQ(literal.mod_name(), "");
  EXPECT_STREQ(thrown<ModuleUnknownSignalException>(types + "Constant: int c := #S; end data module M: end").sig_name(),
               "S");
  // In a module body: the module's name; without any data part the fatal report.
  ModuleUndefinedConstantException in_module = thrown<ModuleUndefinedConstantException>(
      types + "Constant: int x; end data\nmodule M: Input: I; if x == 3 nothing end");
  EXPECT_STREQ(in_module.const_name(), "3");
  EXPECT_STREQ(in_module.mod_name(), "M");
  // After the failed parse the constant table is null again.
  EXPECT_EQ(Compilation::GDataConstantTable, nullptr);
  // No data part at all: a constant name in a condition gives the fatal report with status 1 and
  // no module kept.
  EXPECT_EQ(parse("module M: Input: I; if c nothing end"), 1);
  EXPECT_EQ(report, "PARSE ERROR: empty constant table detected: \n\nAbortion ...");
  EXPECT_EQ(moduleCount(), 0u);
  EXPECT_EQ(Compilation::GDataTypeTable, nullptr);
  // Declaring the literal with "int 3" lets the same condition parse.
  EXPECT_EQ(parse(types + "Constant: int x; int 3; end data\nmodule M: if x == 3 nothing end"), 0);
  // A call's argument count is its method's: too few, too many or none, at the call's line.
  const std::string methods = types + "Method: int avg(int, int); int now(); end data\nmodule A: Input: T: int;\n";
  const std::pair<const char*, const char*> calls[] = {
      {"avg(#T)", "avg is declared with 2 arguments and called with 1"},
      {"avg(#T, #T, #T)", "avg is declared with 2 arguments and called with 3"},
      {"avg()", "avg is declared with 2 arguments and called with 0"},
      {"now(#T)", "now is declared with 0 arguments and called with 1"}};
  // Each wrong count fails with status 1 at the call's line and keeps no module A.
  for (const auto& call : calls) {
    EXPECT_EQ(parse(methods + "Output: O: int;\n\nemit O(" + call.first + ")\nend\n"), 1);
    EXPECT_EQ(report, std::string("ERROR at line 6: the method ") + call.second + "\n\nAbortion ...");
    EXPECT_EQ(module("A"), nullptr);
  }
  // A zero-argument call nested as an argument is accepted.
  EXPECT_EQ(parse(methods + "Output: O: int;\nemit O(avg(#T, now()))\nend\n"), 0);
}

TEST_F(JxParseTest, FailedParseIsUndone) {
  ASSERT_EQ(parse("data: Type: int; Constant: int 1; end data module M: Input: S; end"), 0);
  DataTypeTable* types = Compilation::GDataTypeTable;
  DataConstantTable* constants = Compilation::GDataConstantTable;
  // The state after the first good parse: one module M, its types and constants, and no method
  // table since that file declared no methods.
  auto unchanged = [&] {
    EXPECT_EQ(moduleCount(), 1u);
    EXPECT_NE(module("M"), nullptr);
    EXPECT_EQ(Compilation::GDataTypeTable, types);
    EXPECT_EQ(Compilation::GDataMethodTable, nullptr);
    EXPECT_EQ(Compilation::GDataConstantTable, constants);
  };
  // A second file's data part and complete first module go with its failure, by exception
  // or by syntax error.
  EXPECT_STREQ(
      thrown<StatementSignalException>("data: Type: T; Method: T f(); end data module N: end module P: emit X end")
          .op_name(),
      "X");
  unchanged();
  // A syntax error after a complete module N undoes N and the data part as an exception does.
  EXPECT_EQ(parse("data: Type: T; Constant: T 2; end data module N: end module"), 1);
  unchanged();
  // The module of an earlier file is not the one of a later data part.
  EXPECT_STREQ(thrown<ModuleUnknownSignalException>("data: Type: T; Constant: T c := #S; end data module N: end")
                   .sig_name(),
               "S");
  unchanged();
  // The first file's constants still serve.
  EXPECT_EQ(parse("module Q: if 1 nothing end"), 0);
}

TEST_F(JxParseTest, SourceFileWithDataPartAndThreeModules) {
  int n = Module::NothingNumber;
  int lo = Module::LocalNumber;
  // three.jx sits in the directory from dataDir; ASSERT stops the test when the file cannot be
  // opened.
  std::ifstream in(dataDir() + "three.jx");
  ASSERT_TRUE(in.good());
  ASSERT_EQ(jx_read_source(in, report), 0) << report;

  // Types in declaration order.
  DataTypeTable* types = Compilation::GDataTypeTable;
  ASSERT_NE(types, nullptr);
  // Types map name to index in declaration order.
  EXPECT_EQ(*types->getTypes(), (std::map<std::string, int>{{"int", 0}, {"colour", 1}}));
  // Methods: index, result, name, arguments.
  std::string methods;
  for (MethodDecl* d : *Compilation::GDataMethodTable->getMethodList()) {
    std::ostringstream s;
    d->print(s);
    // A method with no argument list is marked " null", as zero() is.
    methods += std::to_string(d->getIndex()) + " " + s.str() + (d->getArgTypeList() == nullptr ? " null" : "") + "\n";
  }
  EXPECT_EQ(methods, "0 int next(int)\n1 colour pick(int, colour)\n2 int zero() null\n3 int pkg.scale(int)\n");
  // Constants: index, type, name, value.
  std::string constants;
  for (ConstantDecl* c : *Compilation::GDataConstantTable->getConstantList()) {
    constants += std::to_string(c->getConstantIndex()) + " " + c->getType() + " " + c->getName();
    // Constants without a value print type and name only.
    if (DataExpr* v = c->getValue()) {
      constants += " = " + shape(v) + ":" + v->getType();
      if (v->isDataValue()) {
        // A value's declaration points back to the constant holding it.
        EXPECT_EQ(static_cast<DataValue*>(v)->getDecl(), c) << c->getName();
      }
    }
    constants += "\n";
  }
  EXPECT_EQ(constants,
            "0 int C__1 = '1':int\n1 int C__2 = '2':int\n2 int C__10 = '10':int\n"
            "3 colour C__dark_x20red = 'dark red':colour\n4 int limit = '10':int\n5 colour red\n6 int later\n"
            "7 colour dark = (pick C__1 red):colour\n"
            "8 int mixed = (&& (== (+ (* (- limit) C__2) C__1) C__10) C__1):int\n");

  ASSERT_EQ(moduleCount(), 3u);
  Module* counter = module("Counter");
  Module* filter = module("Filter");
  Module* top = module("Top");
  ASSERT_TRUE(counter && filter && top);
  EXPECT_EQ(signals(counter, *counter->getInputSignalList()), "Tick/i Reset:int/i");
  EXPECT_EQ(signals(counter, *counter->getOutputSignalList()), "Count:int/o");
  EXPECT_EQ(counter->getRunDeclTable(), nullptr);
  // Modules take nothing numbers in file order: Counter n, Filter n+1 inside its local, Top n+2.
  EXPECT_EQ(counter->getStatement()->getName(), "CounterN_" + std::to_string(n));

  EXPECT_EQ(signals(filter, *filter->getInputSignalList()), "In:colour/i");
  EXPECT_EQ(signals(filter, *filter->getOutputSignalList()), "Out:colour/o Alarm/o");
  EXPECT_EQ(filter->getRunDeclTable()->size(), 2u);
  EXPECT_EQ(location(filter, "Counter"), "lib/counter");
  EXPECT_EQ(location(filter, "Other"), "lib/parts/filters");
  // Filter's body is a local scope numbered lo, whose signals carry its name as suffix.
  auto* local = dynamic_cast<Local*>(filter->getStatement());
  ASSERT_NE(local, nullptr);
  std::string lname = "FilterLo_" + std::to_string(lo);
  EXPECT_EQ(local->getName(), lname);
  EXPECT_EQ(signals(filter, *filter->getLocalSignalList()), "Hold_" + lname + ":colour/lc Flag_" + lname + "/lc");
  EXPECT_EQ(local->getBody()->getName(), "FilterN_" + std::to_string(n + 1));

  EXPECT_EQ(signals(top, *top->getInputSignalList()), "Go/i");
  EXPECT_EQ(signals(top, *top->getOutputSignalList()), "Done/o");
  // A called module with no run declaration has no recorded path of its own, so "./Filter" comes
  // from its name alone.
  EXPECT_EQ(location(top, "Filter"), "./Filter");
  EXPECT_EQ(top->getStatement()->getName(), "TopN_" + std::to_string(n + 2));
  EXPECT_TRUE(top->getLocalSignalList()->empty());
}

}  // namespace
