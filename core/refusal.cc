#include "refusal.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "compilation.h"
#include "g_exit.h"
#include "module.h"
#include "module_signal.h"
#include "parse_jx_build.h"
#include "sexception.h"
#include "statement.h"
#include "statement_control.h"
#include "statement_machine.h"
#include "statement_parallel.h"
#include "statement_preempt.h"
#include "statement_time.h"

namespace {

std::string text_of(const char* t) { return t != nullptr ? t : ""; }

std::string without_trailing_blanks(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

bool starts_with(const std::string& s, const char* prefix) {
  return s.compare(0, std::string(prefix).size(), prefix) == 0;
}

bool is_input(const Module* m, const std::string& name) { return m != nullptr && m->getInputSignal(name) != nullptr; }
bool is_output(const Module* m, const std::string& name) { return m != nullptr && m->getOutputSignal(name) != nullptr; }

std::string module_text(const Module* m) { return m != nullptr ? m->getName() : std::string("the caller"); }

// A signal the reader did not find where it looked: a test, an emission or a Mealy name.
std::string unknown_signal(const std::string& s, const Module* m) {
  if (is_output(m, s))
    return s + " is an output of module " + m->getName() + ": only inputs and local signals can be tested";
  if (is_input(m, s))
    return s + " is an input of module " + m->getName() + ": only outputs and local signals can be emitted";
  return s + " is not a declared signal";
}

std::string run_signal(const RunUnknownSignalException& e, const Module* m, const std::string& run) {
  const std::string mes = text_of(e.mes()), s = text_of(e.sig_name());
  const std::string k = run.empty() ? std::string("the called module") : run;
  const std::string head = run.empty() ? std::string() : "run " + run + ": ";
  if (mes == "undeclared") return s + ", renamed in a run, is not a declared signal";
  if (mes == "not ouput expected")
    return head + "output " + s + " of " + k + " is neither renamed nor an output or local signal of " + module_text(m);
  if (mes == "not input expected")
    return head + "input " + s + " of " + k + " is neither renamed nor an input or local signal of " + module_text(m);
  if (mes == "output signal renames an input signal") return head + s + ", an output, renames an input of " + k;
  if (mes == "input signal renames an output signal") return head + s + ", an input, renames an output of " + k;
  if (starts_with(mes, "renames no input or output of the called module"))
    return head + s + ", renamed, is neither an input nor an output of " + k;
  return head + "signal " + s;
}

std::string illegal_operation(const IllegalOperationException& e) {
  const std::string op = text_of(e.operation_name()), arg = text_of(e.argument_name());
  if (op == "Run module already exists: ") return "module " + arg + " has two Run: declarations";
  if (starts_with(op, "ex1:Run module undefined") || starts_with(op, "ex2:Run module undefined") ||
      op == "Run: called module  not defined in file")
    return "run " + arg + ": no module " + arg + " is defined in the source or given by a Run: declaration";
  if (op == "Run: compiled called module declared but not provided: ")
    return "run " + arg + ": the compiled module " + arg + " of its Run: declaration cannot be read";
  if (op == "Run: ambiguous called module: ")
    return "run " + arg + ": module " + arg + " is both in the source and in a compiled file";
  if (op == "Run: recursive module call: ") return "run " + arg + ": module " + arg + " runs itself";
  if (op == "Run: called module already finalised: ")
    return "run " + arg + ": module " + arg + " is finalised already; a run includes a module as compiled";
  return std::string();
}

}  // namespace

std::string Refusal::message(const std::string& file) const {
  std::string out = file + ":";
  if (line > 0) out += std::to_string(line) + ":";
  out += " ";
  if (!module.empty()) out += "module " + module + ": ";
  const std::string text = without_trailing_blanks(system);
  out += what.empty() ? text : what + " (" + text + ")";
  return out + "\n";
}

std::string refusal_what(const std::exception& e, const Module* m, const std::string& run) {
  if (auto* x = dynamic_cast<const ModuleUnknownSignalException*>(&e)) return unknown_signal(text_of(x->sig_name()), m);
  if (auto* x = dynamic_cast<const StatementSignalException*>(&e)) {
    const std::string s = text_of(x->op_name());
    if (s == " constant right part is not a Boolean value") return "a constant of a Mealy equation is 0 or 1";
    return unknown_signal(s, m);
  }
  if (auto* x = dynamic_cast<const RunUnknownSignalException*>(&e)) return run_signal(*x, m, run);
  if (dynamic_cast<const LoopInstantBranchException*>(&e) != nullptr)
    return "a branch of a parallel in this loop ends in the instant it starts, which the compiler reads as a "
           "dependance cycle through the loop; write that branch before the others in sequence, as "
           "`emit F >> wait A` for `emit F || wait A`";
  if (auto* x = dynamic_cast<const BadValueNumberWaitException*>(&e))
    return "wait " + std::to_string(x->value()) + ": the count is out of range";
  if (auto* x = dynamic_cast<const UndefinedTypeException*>(&e))
    return "type " + text_of(x->name()) + " is not declared in the data part";
  if (auto* x = dynamic_cast<const UndefinedMethodException*>(&e))
    return "method " + text_of(x->name()) + " is not declared in the data part";
  if (auto* x = dynamic_cast<const ModuleUndefinedConstantException*>(&e))
    return "constant " + text_of(x->const_name()) + " is not declared in the data part";
  if (auto* x = dynamic_cast<const AlreadyDefinedException*>(&e))
    return text_of(x->object_name()) + " is declared twice in the data part";
  if (auto* x = dynamic_cast<const HashTableAddException*>(&e)) {
    const std::string n = text_of(x->name());
    if (m != nullptr && n == m->getName()) return "module " + n + " is defined twice";
    if (x->function_name() == nullptr) return n + " is renamed twice in a run";
    return std::string();
  }
  std::string what;
  if (auto* x = dynamic_cast<const IllegalOperationException*>(&e)) what = illegal_operation(*x);
  if (what.empty() && !run.empty()) what = "run " + run;
  return what;
}

std::string refusal_system(const std::exception& e) {
  if (dynamic_cast<const std::runtime_error*>(&e) != nullptr) return e.what();  // a report, a fatal end
  int failed = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &failed),
                                              std::free);
  const std::string cls = failed == 0 && name != nullptr ? name.get() : typeid(e).name();
  const std::string what = e.what();
  return what == cls ? cls : cls + ": " + what;
}

std::string refusal_name(const std::exception& e) {
  if (auto* x = dynamic_cast<const ModuleUnknownSignalException*>(&e)) return text_of(x->sig_name());
  if (auto* x = dynamic_cast<const StatementSignalException*>(&e)) return text_of(x->op_name());
  if (auto* x = dynamic_cast<const RunUnknownSignalException*>(&e)) return text_of(x->sig_name());
  if (auto* x = dynamic_cast<const UndefinedTypeException*>(&e)) return text_of(x->name());
  if (auto* x = dynamic_cast<const UndefinedMethodException*>(&e)) return text_of(x->name());
  if (auto* x = dynamic_cast<const ModuleUndefinedConstantException*>(&e)) return text_of(x->const_name());
  if (auto* x = dynamic_cast<const AlreadyDefinedException*>(&e)) return text_of(x->object_name());
  if (auto* x = dynamic_cast<const HashTableAddException*>(&e)) return text_of(x->name());
  if (auto* x = dynamic_cast<const IllegalOperationException*>(&e)) return text_of(x->argument_name());
  return std::string();
}

// ----- where the compiler is -----

namespace {

// Innermost last; one compile at a time (the compile may run on a thread of its own, but the
// calling thread waits for it).
std::vector<CompilePlace>& places() {
  static std::vector<CompilePlace> p;
  return p;
}

CompilePlace& refused() {
  static CompilePlace r;
  return r;
}

}  // namespace

CompileScope::CompileScope(const std::string& module) : uncaught_(std::uncaught_exceptions()) {
  if (places().empty()) {  // a new compile from the top
    refused() = CompilePlace();
    note_dependance_cycle(DependanceCycle());
  }
  places().push_back(CompilePlace{module, std::string()});
}

CompileScope::~CompileScope() {
  // The innermost scope that an exception leaves is the first to see it.
  if (std::uncaught_exceptions() > uncaught_ && refused().module.empty()) refused() = places().back();
  places().pop_back();
}

RunScope::RunScope(const std::string& called, int line) : uncaught_(std::uncaught_exceptions()) {
  if (places().empty() || !places().back().run.empty()) return;
  places().back().run = called;
  places().back().run_line = line;
  marked_ = true;
}

RunScope::~RunScope() {
  if (!marked_ || std::uncaught_exceptions() != uncaught_) return;
  places().back().run.clear();
  places().back().run_line = 0;
}

CompilePlace refused_compile_place() { return refused(); }

// ----- dependance cycles -----

namespace {

DependanceCycle& noted() {
  static DependanceCycle c;
  return c;
}

// The occurrence that a variable names: its name without "_s_" or "_v_".
std::string occurrence_of(const std::string& var) {
  if (var.size() > 3 && var[0] == '_' && (var[1] == 's' || var[1] == 'v') && var[2] == '_') return var.substr(3);
  return var;
}

// Whether occurrence is one of the signal internal's: itself or "<internal>_<n>".
bool occurrence_of_signal(const std::string& occurrence, const std::string& internal) {
  if (occurrence.compare(0, internal.size(), internal) != 0) return false;
  if (occurrence.size() == internal.size()) return true;
  if (occurrence.size() < internal.size() + 2 || occurrence[internal.size()] != '_') return false;
  return std::all_of(occurrence.begin() + static_cast<long>(internal.size()) + 1, occurrence.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The statements of a tree, each before those it holds (without recursion: a long sequence
// nests deep).
void walk(Statement* root, std::vector<Statement*>& all) {
  std::vector<Statement*> stack{root};
  while (!stack.empty()) {
    Statement* s = stack.back();
    stack.pop_back();
    if (s == nullptr) continue;
    all.push_back(s);
    std::vector<Statement*> inner = inner_statements(s);
    stack.insert(stack.end(), inner.rbegin(), inner.rend());
  }
}

// A cycle read in the statements and the signals of the module it was met in.
struct CycleReading {
  const DependanceCycle& cycle;
  std::set<std::string> on;  // the occurrences on the cycle

  explicit CycleReading(const DependanceCycle& c) : cycle(c) {
    for (const std::string& v : c.on) on.insert(occurrence_of(v));
  }

  bool wire_on(const char* wire, const Statement* s) const { return on.count(wire + s->getName()) != 0; }

  // Whether an occurrence of x is on the cycle, or, with read, read by it.
  bool signal_on(const Signal* x, bool read) const {
    auto of_x = [x](const std::string& o) { return occurrence_of_signal(occurrence_of(o), x->internal_name); };
    return std::any_of(on.begin(), on.end(), of_x) || (read && std::any_of(cycle.read.begin(), cycle.read.end(), of_x));
  }

  // The user's signals (inputs, outputs, locals) on the cycle and read by it, by their
  // declared names, in the order of the module's lists.
  std::vector<std::string> user_signals(const Module* m) const {
    std::set<std::string> names(on.begin(), on.end());
    for (const std::string& v : cycle.read) names.insert(occurrence_of(v));
    std::vector<std::string> found;
    for (const std::list<Signal*>* l : {m->getInputSignalList(), m->getOutputSignalList(), m->getLocalSignalList()}) {
      if (l == nullptr) continue;
      for (const Signal* x : *l) {
        if (x->is_wire || x->is_register || x->is_value || x->is_instance) continue;
        if (std::find(found.begin(), found.end(), x->original_name) != found.end()) continue;
        if (std::any_of(names.begin(), names.end(),
                        [x](const std::string& o) { return occurrence_of_signal(o, x->internal_name); }))
          found.push_back(x->original_name);
      }
    }
    return found;
  }
};

std::string listed_names(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// How a statement on the cycle ends in the instant it starts, in the source's words; "" for
// the statements that hold others.
std::string ends_at_once(Statement* s) {
  if (auto* p = dynamic_cast<Present*>(s)) return p->else_branch == nullptr ? "a `present` without else" : std::string();
  if (auto* q = dynamic_cast<SustainUntil*>(s)) return "`sustain " + q->signal_name + " until ...`";
  if (auto* q = dynamic_cast<Emit*>(s)) return "`emit " + q->signal_name + "`";
  if (dynamic_cast<NoEmit*>(s) != nullptr) return "`noemit`";
  if (dynamic_cast<Nothing*>(s) != nullptr) return "`nothing`";
  if (auto* q = dynamic_cast<Run*>(s)) return "`run " + q->called_name + "`";
  return std::string();
}

// What is wrong with a cycle of m, at which line; "" where no loop or local scope of m is on it.
std::string cycle_what(const DependanceCycle& cycle, const Module* m, int& line) {
  if (m == nullptr || m->getStatement() == nullptr) return std::string();
  CycleReading r(cycle);
  std::vector<Statement*> all;
  walk(m->getStatement(), all);
  const std::vector<std::string> users = r.user_signals(m);
  const std::string through = users.empty() ? std::string() : " through " + listed_names(users);
  // The innermost scope whose signal lies on the cycle (with read, or is read by it).
  auto scope = [&](bool read) {
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      auto* local = dynamic_cast<Local*>(*it);
      if (local == nullptr || local->getSignalList() == nullptr) continue;
      std::vector<std::string> scoped;
      for (const Signal* x : *local->getSignalList())
        if (r.signal_on(x, read)) scoped.push_back(x->original_name);
      if (scoped.empty()) continue;
      line = local->line;
      const std::string names = listed_names(scoped);
      if (scoped.size() > 1)
        return "locals " + names + " are tested where emissions of them in the same instant depend on the tests: a "
               "test reads every emission of its instant, so the compiler reads a dependance cycle" + through;
      return "local " + names + " is tested where an emission of it in the same instant depends on the test: a test "
             "reads every emission of its instant, so the compiler reads a dependance cycle" + through + "; emit " +
             names + " only before its tests in an instant, or emit another local after them";
    }
    return std::string();
  };
  std::string what = scope(false);
  if (!what.empty()) return what;
  // The innermost loop that restarts its body on the cycle.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    auto* loop = dynamic_cast<Loop*>(*it);
    if (loop == nullptr || !r.wire_on("SET", loop->getBody())) continue;
    line = loop->line;
    std::vector<Statement*> body;
    walk(loop->getBody(), body);
    std::vector<std::string> ways;
    bool present = false;
    for (Statement* s : body) {
      if (!r.wire_on("SET", s) || !r.wire_on("RTL", s)) continue;
      std::string how = ends_at_once(s);
      if (how.empty() || std::find(ways.begin(), ways.end(), how) != ways.end()) continue;
      present = present || dynamic_cast<Present*>(s) != nullptr;
      ways.push_back(how);
    }
    const std::string by = ways.empty() ? std::string() : " (" + listed_names(ways) + ")";
    if (never_ends_at_once(loop->getBody()))
      return "the body of this loop never ends in the instant it starts, but its end is compiled as reading a branch "
             "of a parallel that can" + by + ", which the loop's restart turns into a dependance cycle" + through +
             (present ? "; make that branch wait where it would end at once, as `present C {pause} else {pause}` for "
                        "`present C {pause}` beside a branch that waits"
                      : std::string());
    return "the body of this loop can end in the instant it starts" + by +
           ", and the loop restarts it in that instant: a dependance cycle" + through +
           "; make every path through the body wait an instant, as `loop { emit O >> pause }` for `loop { emit O }`";
  }
  // A cycle that the inlining of wires folded into one variable names what that one reads.
  what = scope(true);
  if (!what.empty()) return what;
  return users.empty() ? std::string() : "a dependance cycle" + through;
}

}  // namespace

void note_dependance_cycle(const DependanceCycle& cycle) { noted() = cycle; }

Refusal compile_refusal(const std::exception& e, const std::string& shown) {
  const CompilePlace place = refused_compile_place();
  const Module* m = Compilation::ModTable != nullptr ? Compilation::ModTable->get(place.module) : nullptr;
  Refusal r;
  r.module = place.module;
  if (auto* loop = dynamic_cast<const LoopInstantBranchException*>(&e))
    r.line = loop->line();
  else if (!place.run.empty())
    r.line = place.run_line;
  else if (auto* type = dynamic_cast<const UndefinedTypeException*>(&e))
    r.line = jx_undeclared_type_line(place.module, text_of(type->name()));
  r.what = refusal_what(e, m, place.run);
  const g_exit_error* end = dynamic_cast<const g_exit_error*>(&e);
  if (end != nullptr && !noted().on.empty()) {
    // One message in the user's words; the equations go apart.
    DependanceCycle cycle = noted();
    note_dependance_cycle(DependanceCycle());
    int line = 0;
    r.what = cycle_what(cycle, m, line);
    r.line = line;
    r.system = "ERROR in Module `" + place.module + "': detecting variables in a dependance cycle";
    r.equations = "variables on the cycle:\n";
    for (const std::string& v : cycle.on) r.equations += " " + v + "\n";
    r.equations += "\nequations:\n" + cycle.equations;
    r.equations += "\nthe compiler's report:\n" + (shown.empty() ? std::string() : shown + "\n") + e.what() + "\n";
    return r;
  }
  if (end != nullptr && end->written && !shown.empty())
    r.system = shown;  // its last text
  else
    r.system = shown.empty() ? refusal_system(e) : shown + "\n" + refusal_system(e);
  return r;
}
