#include "refusal.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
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
#include "expression.h"
#include "sexception.h"
#include "statement.h"
#include "statement_automaton.h"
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
  out += what.empty() ? text : text.empty() ? what : what + " (" + text + ")";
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
  if (auto* x = dynamic_cast<const AlreadyDefinedException*>(&e)) {
    if (text_of(x->context_name()) == "signal") return "signal " + text_of(x->object_name()) + " is declared twice";
    return text_of(x->object_name()) + " is declared twice in the data part";
  }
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

// A line and what is wrong there, noted by the check that refuses.
struct RefusedLine {
  int line = 0;
  std::string what;
};

RefusedLine& refused_line() {
  static RefusedLine r;
  return r;
}

}  // namespace

void note_refused_line(int line, const std::string& what) { refused_line() = RefusedLine{line, what}; }

namespace {

std::vector<Refusal>& compile_notes() {
  static std::vector<Refusal> notes;
  return notes;
}

}  // namespace

void note_compile_line(int line, const std::string& what, const std::string& system) {
  Refusal note;
  note.line = line;
  note.module = places().empty() ? std::string() : places().back().module;
  note.what = what;
  note.system = system;
  for (const Refusal& known : compile_notes())
    if (known.line == line && known.module == note.module && known.what == what) return;
  compile_notes().push_back(note);
}

std::vector<Refusal> take_compile_notes() {
  std::vector<Refusal> notes;
  notes.swap(compile_notes());
  return notes;
}

CompileScope::CompileScope(const std::string& module) : uncaught_(std::uncaught_exceptions()) {
  if (places().empty()) {  // a new compile from the top
    refused() = CompilePlace();
    note_dependance_cycle(DependanceCycle());
    note_refused_line(0, std::string());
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
// nests deep); held, when given, sees each statement with those it holds, and may add to them.
void walk(Statement* root, std::vector<Statement*>& all,
          const std::function<void(Statement*, std::vector<Statement*>&)>& held = {}) {
  std::vector<Statement*> stack{root};
  while (!stack.empty()) {
    Statement* s = stack.back();
    stack.pop_back();
    if (s == nullptr) continue;
    all.push_back(s);
    std::vector<Statement*> inner = inner_statements(s);
    if (held) held(s, inner);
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

  // Whether s's wire is on the cycle, in the instance that suffix names ("" for the module's own).
  bool wire_on(const char* wire, const Statement* s, const std::string& suffix = std::string()) const {
    return on.count(wire + s->getName() + suffix) != 0;
  }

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

}  // namespace

std::string listed_names(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

namespace {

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

// How the statements of s (in the instance that suffix names) that the cycle starts and ends
// end in the instant they start, in the source's words, each once, with where (" in module M"
// for a called module's): a run's are those of its module's statements on the cycle, when it
// has any. present: one of them is a `present` without else. Whether s has any.
bool instant_ways(Statement* s, const CycleReading& r, const std::string& suffix, const std::string& where,
                  std::vector<std::string>& ways, bool& present) {
  std::vector<Statement*> body;
  walk(s, body);
  bool found = false;
  for (Statement* q : body) {
    if (!r.wire_on("SET", q, suffix) || !r.wire_on("RTL", q, suffix)) continue;
    auto* run = dynamic_cast<Run*>(q);
    if (run != nullptr && run->called != nullptr && run->called->getStatement() != nullptr) {
      std::vector<std::string> instances = run->turns;
      instances.push_back(run->instance_suffix);
      bool inside = false;
      for (const std::string& instance : instances)
        if (!instance.empty())
          inside = instant_ways(run->called->getStatement(), r, instance + suffix, " in module " + run->called_name,
                                ways, present) ||
                   inside;
      found = found || inside;
      if (inside) continue;
    }
    const std::string how = ends_at_once(q);
    if (how.empty()) continue;
    found = true;
    if (std::find(ways.begin(), ways.end(), how + where) != ways.end()) continue;
    present = present || dynamic_cast<Present*>(q) != nullptr;
    ways.push_back(how + where);
  }
  return found;
}

// A module's statements (the runs of its automaton's states among them), each with the one
// that holds it and by name, without recursion.
struct StatementTree {
  std::vector<Statement*> all;
  std::map<const Statement*, Statement*> holder;
  std::map<const Statement*, const State*> state_of;  // a state's run: its state
  std::map<std::string, Statement*> by_name;

  explicit StatementTree(Statement* root) {
    walk(root, all, [this](Statement* s, std::vector<Statement*>& inner) {
      by_name.emplace(s->getName(), s);
      if (auto* a = dynamic_cast<Automaton*>(s))
        for (const auto& entry : *a->state_table)
          if (entry.second->run != nullptr) {
            inner.push_back(entry.second->run);
            state_of[entry.second->run] = entry.second;
          }
      for (Statement* q : inner)
        if (q != nullptr) holder[q] = s;
    });
  }

  // The statement whose wire or register an occurrence (without its instances) is; null for
  // none (a signal, the module's own wires).
  Statement* of(const std::string& occurrence, const Module* m) const {
    for (const char* wire : {"ACTIFPLUS", "ACTIF", "RESET", "SET", "RTL"}) {
      if (occurrence.compare(0, std::strlen(wire), wire) != 0) continue;
      std::string name = occurrence.substr(std::strlen(wire));
      // A branch of a parallel and an occurrence add "_<n>" each.
      for (int strip = 0; strip < 3; ++strip) {
        auto it = by_name.find(name);
        if (it != by_name.end()) return it->second;
        const size_t cut = name.find_last_of('_');
        if (cut == std::string::npos || cut + 1 == name.size() ||
            !std::all_of(name.begin() + static_cast<long>(cut) + 1, name.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
          break;
        name.erase(cut);
      }
    }
    // An automaton's state registers: "reg" + bit (+ "next") + the module's name.
    if (occurrence.compare(0, 3, "reg") == 0 && occurrence.find(m->getName()) != std::string::npos)
      for (Statement* s : all)
        if (dynamic_cast<Automaton*>(s) != nullptr) return s;
    return nullptr;
  }

  // s or the innermost statement holding it that the source gives a line.
  Statement* lined(Statement* s) const {
    for (; s != nullptr; s = holder.count(s) != 0 ? holder.at(s) : nullptr)
      if (line_of(s) > 0) return s;
    return nullptr;
  }

  static int line_of(const Statement* s) {
    if (auto* q = dynamic_cast<const Loop*>(s)) return q->line;
    if (auto* q = dynamic_cast<const Local*>(s)) return q->line;
    if (auto* q = dynamic_cast<const Run*>(s)) return q->line;
    if (auto* q = dynamic_cast<const Automaton*>(s)) return q->line;
    if (auto* q = dynamic_cast<const MealyMachine*>(s)) return q->line;
    return 0;
  }

  // A run of this module that made the instance "@" + instance.
  Run* run_of(const std::string& instance) const {
    const std::string suffix = "@" + instance;
    for (Statement* s : all)
      if (auto* r = dynamic_cast<Run*>(s))
        if (r->instance_suffix == suffix || std::find(r->turns.begin(), r->turns.end(), suffix) != r->turns.end())
          return r;
    return nullptr;
  }
};

// A statement in the source's words: `emit O`, a parallel, this loop...
std::string statement_text(Statement* s) {
  if (dynamic_cast<Present*>(s) != nullptr) return "a `present`";
  const std::string how = ends_at_once(s);
  if (!how.empty()) return how;
  if (dynamic_cast<Parallel*>(s) != nullptr || dynamic_cast<Pn*>(s) != nullptr) return "a parallel";
  if (dynamic_cast<Sequence*>(s) != nullptr || dynamic_cast<Sn*>(s) != nullptr) return "a sequence";
  if (dynamic_cast<StrongAbort*>(s) != nullptr) return "a `strong abort`";
  if (dynamic_cast<Abort*>(s) != nullptr) return "a `weak abort`";
  if (dynamic_cast<Wait*>(s) != nullptr) return "a `wait`";
  if (dynamic_cast<Pause*>(s) != nullptr) return "a `pause`";
  if (dynamic_cast<Halt*>(s) != nullptr) return "a `halt`";
  if (dynamic_cast<Loop*>(s) != nullptr) return "a loop";
  if (dynamic_cast<Local*>(s) != nullptr) return "a local scope";
  if (dynamic_cast<Automaton*>(s) != nullptr) return "an automaton";
  if (dynamic_cast<MealyMachine*>(s) != nullptr) return "a Mealy machine";
  return "a statement";
}

// The statement that gives a line to those it holds, as they are said to stand in it: "this
// loop", "the scope of local L"...
std::string anchor_text(Statement* anchor) {
  if (auto* local = dynamic_cast<Local*>(anchor)) {
    std::vector<std::string> names;
    if (local->getSignalList() != nullptr)
      for (const Signal* x : *local->getSignalList()) names.push_back(x->original_name);
    return "the scope of local " + listed_names(names);
  }
  if (dynamic_cast<Run*>(anchor) != nullptr) return "this run";
  if (dynamic_cast<Loop*>(anchor) != nullptr) return "this loop";
  if (dynamic_cast<Automaton*>(anchor) != nullptr) return "this automaton";
  if (dynamic_cast<MealyMachine*>(anchor) != nullptr) return "this Mealy machine";
  return std::string();
}

// Whether a signal condition reads x.
bool reads_signal(const Expression* e, const Signal* x) {
  if (e == x) return true;
  if (auto* b = dynamic_cast<const BinaryExpression*>(e)) return reads_signal(b->left, x) || reads_signal(b->right, x);
  if (auto* n = dynamic_cast<const NotExpression*>(e)) return reads_signal(n->expr, x);
  if (auto* n = dynamic_cast<const NpExpression*>(e)) return reads_signal(n->expr, x);
  return false;
}

// The condition a statement tests, or null.
const Expression* condition_of(const Statement* s) {
  if (auto* q = dynamic_cast<const Present*>(s)) return q->condition;
  if (auto* q = dynamic_cast<const Preemption*>(s)) return q->condition;
  if (auto* q = dynamic_cast<const Wait*>(s)) return q->condition;
  if (auto* q = dynamic_cast<const SustainUntil*>(s)) return q->condition;
  return nullptr;
}

// The signal of local whose emission s is, when local's body also tests it; else null.
const Signal* tested_emission(Local* local, Statement* s) {
  const Signal* x = nullptr;
  if (auto* q = dynamic_cast<Emit*>(s)) x = q->signal;
  if (auto* q = dynamic_cast<SustainUntil*>(s)) x = q->signal;
  if (x == nullptr || local->getSignalList() == nullptr ||
      std::find(local->getSignalList()->begin(), local->getSignalList()->end(), x) == local->getSignalList()->end())
    return nullptr;
  std::vector<Statement*> scope;
  walk(local->getBody(), scope);
  for (Statement* t : scope)
    if (const Expression* c = condition_of(t))
      if (reads_signal(c, x)) return x;
  return nullptr;
}

// Where a cycle that no loop or local scope explains goes through m: the first statement
// whose wire or register is on it (else read by it), in a run's module when it lies in an
// instance, said with the line of the innermost statement holding it that the source gives
// one ("" and line 0 when none is found). whole: the text says what is wrong whole (an emission
// of a local that its scope tests), else it names where the cycle goes.
std::string cycle_statement(const DependanceCycle& cycle, const Module* m, int& line, bool& whole) {
  std::vector<std::string> occurrences;
  for (const std::string& v : cycle.on) occurrences.push_back(occurrence_of(v));
  for (const std::string& v : cycle.read) occurrences.push_back(occurrence_of(v));
  std::map<const Module*, std::unique_ptr<StatementTree>> trees;
  for (const std::string& occurrence : occurrences) {
    std::string inner = occurrence;
    const Module* module = m;
    std::string text;
    bool outermost = true;
    while (module != nullptr && module->getStatement() != nullptr) {
      std::unique_ptr<StatementTree>& tree = trees[module];
      if (tree == nullptr) tree.reset(new StatementTree(module->getStatement()));
      const StatementTree& t = *tree;
      const size_t at = inner.rfind('@');
      if (at == std::string::npos) {
        Statement* s = t.of(inner, module);
        if (s == nullptr) break;
        Statement* anchor = t.lined(s);
        if (anchor == nullptr && !outermost) return text;
        if (anchor == nullptr) break;
        const std::string here = t.state_of.count(s) != 0 ? statement_text(s) + " in state " + t.state_of.at(s)->name
                                 : anchor == s          ? statement_text(s)
                                                        : statement_text(s) + " in " + anchor_text(anchor);
        if (outermost) {
          line = StatementTree::line_of(anchor);
          auto* local = dynamic_cast<Local*>(anchor);
          const Signal* tested = local != nullptr ? tested_emission(local, s) : nullptr;
          whole = tested != nullptr;
          if (!whole) return here;
          const std::string& x = tested->original_name;
          return "local " + x + " is tested where an emission of it in the same instant depends on the test: a test "
                 "reads every emission of its instant, so the compiler reads a dependance cycle through " +
                 statement_text(s) + "; emit " + x + " only before its tests in an instant, or emit another local "
                 "after them";
        }
        return text + ", through " + here + " of " + module->getName() + " at line " +
               std::to_string(StatementTree::line_of(anchor));
      }
      Run* r = t.run_of(inner.substr(at + 1));
      if (r == nullptr || r->called == nullptr) break;
      if (outermost) {
        line = r->line;
        text = "`run " + r->called_name + "`";
        outermost = false;
      }
      inner.erase(at);
      module = r->called;
    }
    if (!outermost) return text;
  }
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
    std::vector<std::string> ways;
    bool present = false;
    instant_ways(loop->getBody(), r, std::string(), std::string(), ways, present);
    const std::string by = ways.empty() ? std::string() : " (" + listed_names(ways) + ")";
    // A run answers as its module's body: a Mealy machine never ends, nor does a body that waits.
    if (never_ends_at_once(loop->getBody(), true))
      return "the body of this loop never ends in the instant it starts, but its end is compiled as reading a branch "
             "of a parallel that can" + by + ", which the loop's restart turns into a dependance cycle" + through +
             (present ? "; make that branch wait where it would end at once, as `present C {pause} else {pause}` for "
                        "`present C {pause}` beside a branch that waits"
                      : "; write that branch before the others in sequence, as `emit F >> wait A` for "
                        "`emit F || wait A`");
    return "the body of this loop can end in the instant it starts" + by +
           ", and the loop restarts it in that instant: a dependance cycle" + through +
           "; make every path through the body wait an instant, as `loop { emit O >> pause }` for `loop { emit O }`";
  }
  // A cycle that the inlining of wires folded into one variable names what that one reads.
  what = scope(true);
  if (!what.empty()) return what;
  bool whole = false;
  const std::string where = cycle_statement(cycle, m, line, whole);
  if (whole) return where;
  if (!where.empty()) return "a dependance cycle through " + where + (users.empty() ? "" : ", and" + through);
  return users.empty() ? std::string() : "a dependance cycle" + through;
}

}  // namespace

void note_dependance_cycle(const DependanceCycle& cycle) { noted() = cycle; }

// ----- cycles of values -----

namespace {

// The steps from the one to say the cycle at: the module's own emission on the earliest line,
// else the run on the earliest line, else the first; the signals of the module's own in that
// order, each once.
std::vector<std::string> value_cycle_names(const std::vector<ValueCycleStep>& cycle, size_t& anchor) {
  anchor = 0;
  auto better = [](const ValueCycleStep& a, const ValueCycleStep& b) {
    if ((a.line > 0) != (b.line > 0)) return a.line > 0;
    if (a.run.empty() != b.run.empty()) return a.run.empty();
    if (a.user != b.user) return a.user;
    return a.line < b.line;
  };
  for (size_t i = 1; i < cycle.size(); ++i)
    if (better(cycle[i], cycle[anchor])) anchor = i;
  std::vector<std::string> names;
  for (size_t k = 0; k < cycle.size(); ++k) {
    const ValueCycleStep& step = cycle[(anchor + k) % cycle.size()];
    if ((step.user || k == 0) && std::find(names.begin(), names.end(), step.signal) == names.end())
      names.push_back(step.signal);
  }
  return names;
}

}  // namespace

// Signals of a cycle that a message names before it counts the others.
constexpr size_t kCycleNamed = 5;

std::string value_cycle_signals(const std::vector<ValueCycleStep>& cycle) {
  size_t anchor = 0;
  std::vector<std::string> names = value_cycle_names(cycle, anchor);
  if (names.size() <= kCycleNamed) return listed_names(names);
  const size_t count = names.size();
  std::string text;
  for (size_t i = 0; i + 1 < kCycleNamed; ++i) text += names[i] + ", ";
  text.erase(text.size() - 2);
  return text + " and " + std::to_string(count - (kCycleNamed - 1)) + " more (" + std::to_string(count) + " signals)";
}

std::string value_cycle_what(const std::vector<ValueCycleStep>& cycle, int& line) {
  line = 0;
  if (cycle.empty()) return std::string();
  size_t anchor = 0;
  const std::vector<std::string> names = value_cycle_names(cycle, anchor);
  const ValueCycleStep& at = cycle[anchor];
  line = at.line;
  std::string what = "the value of " + names[0] + (at.run.empty() ? " emitted here" : " given by this run") + " reads ";
  // Values read from an earlier instant go through the value server, which a cycle does not.
  const std::string how = ", refused even where its emissions never come in one instant: to read a value of an "
                          "earlier instant, keep it in the value server with methods that store it and give it back "
                          "(`emit P(keep(#O))`, `emit O(kept())`)";
  if (names.size() == 1) return what + names[0] + " itself in the same instant: a cycle of values" + how;
  const size_t named = std::min(names.size(), kCycleNamed);
  for (size_t i = 1; i < named; ++i) what += names[i] + ", whose value reads ";
  if (named < names.size())
    what.replace(what.size() - 1, 1, ", through " + std::to_string(names.size() - named) + " more values, ");
  const std::string count = named < names.size() ? std::to_string(names.size()) + " " : std::string();
  return what + names[0] + ", in the same instant: a cycle of " + count + "values" + how;
}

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
  if (end != nullptr && refused_line().line > 0) {
    r.line = refused_line().line;
    r.what = refused_line().what;
  }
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
