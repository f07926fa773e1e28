/*
 * Compiles two statements: a Mealy machine, whose signal equations are gated by an activity
 * register, and a run, which brings a called module's compiled equations into the caller's system
 * under an instance suffix. A run's compile goes through include, which finds the called module,
 * refuses recursion and modules finalised from source, checks the renamings, compiles the module
 * once if needed, and includes its equations and bindings. Then createEquations joins the module's
 * start, reset and end wires to the run's own and binds each formal input and output to its actual
 * signal. The interface filled during include is only valid until include returns, so
 * createEquations can run only inside it. Copies of a run keep a pointer to the first run, whose
 * list of instance suffixes they share.
 */
#include "statement_machine.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Bddexpression.h"
#include "compilation.h"
#include "data.h"
#include "equationtable.h"
#include "expression.h"
#include "interface.h"
#include "module.h"
#include "module_signal.h"
#include "refusal.h"
#include "sexception.h"
#include "statement_expr.h"
#include "statement_preempt.h"

using namespace stmt_expr;

// ----- MealyMachine -----

MealyMachine::MealyMachine(const std::string& n, Module* m)
    : Statement(n, m), machine_table(new std::map<std::string, Equation*>) {}

// The copy shares the original's machine table, so the empty table its constructor made is deleted
// first; a later setMachineTable on either machine changes both.
Statement* MealyMachine::duplicate(Module* m, EquationTable*) {
  MealyMachine* copy = new MealyMachine(copyName(m), m);
  delete copy->machine_table;
  copy->machine_table = machine_table;
  copy->line = line;
  return copy;
}

// Keyed by the signal's internal name: a later equation for the same signal replaces an earlier
// one; a null list changes nothing.
void MealyMachine::setMachineTable(std::list<Equation*>* equations, Module*) {
  if (equations == nullptr) return;
  for (Equation* q : *equations) (*machine_table)[q->getSignal()->getInternalName()] = q;
}

void MealyMachine::compile(Module* m, EquationTable* t) { createEquations(m, t); }

void MealyMachine::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  // The register equation gives the value rail !status also before finalisation.
  ACTIF = makeRegister("ACTIF" + name, "ACTIFPLUS" + name, m, t, &ACTIFPLUS);
  // Next state of the activity register: set from the starting instant and held, cleared in any
  // instant the reset is true.
  t->createEquation(ACTIFPLUS, And(Or(getSet(), ACTIF), Not(getReset())), m);
  Bddexpressionwood* w = t->getBddexpressionWood();
  for (const auto& entry : *machine_table) {
    createZarimEquation(entry.second, ACTIF, getSet(), m, t);
    // Each machine signal's register, start wire and next state are recorded under its name for
    // the module; a second machine defining the same name overwrites the first entry.
    m->machine_definitions[entry.second->getSignal()->getName(m, w)] = {ACTIF, getSet(), ACTIFPLUS};
  }
  // A wire: false, its value rail the negation of its status.
  t->createEquation(getRtl(), new FalseExpression(), m);
}

// The equation's expression is kept only where the machine is active or starting. Ids at or past
// the wood's variable count throw; a signal whose status or value slot is still empty gets a plain
// equation, otherwise both slots take the gated expression's status and value rails directly.
void MealyMachine::createZarimEquation(Equation* q, Signal* active, Signal* start, Module* m, EquationTable* t) {
  Bddexpressionwood* w = t->getBddexpressionWood();
  Signal* s = q->getSignal();
  Expression* e = And(q->getExpression(), Or(active, start));
  long sid = s->getBddStatusId(m, w);
  if (sid >= w->Nb_bdd_vars()) throw IllegalOperationException("EquationTable::id out of bounds", s->getInternalName());
  long vid = s->getBddValueId(m, w);
  if (vid >= w->Nb_bdd_vars()) throw IllegalOperationException("EquationTable::id out of bounds", s->getInternalName());
  Bddexpression* status = w->slot(sid);
  Bddexpression* value = w->slot(vid);
  if (status == nullptr || value == nullptr) {
    t->createEquation(s, e, m);
    return;
  }
  int self = -1;
  status->setBddExp(w->man->Bdd_follow_assoc(e->getBddStatus(m, w), &self));
  value->setBddExp(w->man->Bdd_follow_assoc(e->getBddValue(m, w), &self));
}

// ----- Run -----

Run::Run(const std::string& n, Module* m, const std::string& c)
    : Statement(n, m), called_name(c), renaming_table(new std::map<std::string, Signal*>) {}

// Built aside so that a duplicate formal throws before renaming_table changes; a null list leaves
// the current table in place.
void Run::setRenamingTable(const Renamings* renamings) {
  if (renamings == nullptr) return;
  auto table = std::make_unique<std::map<std::string, Signal*>>();
  for (const auto& entry : *renamings)
    if (!table->emplace(entry.first, entry.second).second) throw HashTableAddException(entry.first);
  renaming_table = table.release();
}

// Null when there is no table or the formal is not renamed.
Signal* Run::getRenamingSignal(const std::string& formal) const {
  if (renaming_table == nullptr) return nullptr;
  auto it = renaming_table->find(formal);
  return it != renaming_table->end() ? it->second : nullptr;
}

// Caller inputs go to inputs, outputs to outputs, locals to both. A renamed formal goes to inputs
// unless its actual is an output, and to outputs unless its actual is an input, so a null actual
// lands in both.
void Run::computeAwaitedNameList(std::list<std::string>& inputs, std::list<std::string>& outputs,
                                 Module* caller) const {
  auto names = [](std::list<Signal*>* signals, std::list<std::string>* a, std::list<std::string>* b) {
    if (signals == nullptr) return;
    for (Signal* s : *signals) {
      a->push_back(s->getOriginalName());
      if (b != nullptr) b->push_back(s->getOriginalName());
    }
  };
  names(caller->getInputSignalList(), &inputs, nullptr);
  names(caller->getOutputSignalList(), &outputs, nullptr);
  names(caller->getLocalSignalList(), &inputs, &outputs);
  if (renaming_table == nullptr) return;
  for (const auto& entry : *renaming_table) {
    Signal* a = entry.second;
    if (a == nullptr || !a->is_output) inputs.push_back(entry.first);
    if (a == nullptr || !a->is_input) outputs.push_back(entry.first);
  }
}

// Looked up in order: a module already read from compiled code; else, where the caller gives the
// name a location, code compiled from it, which is kept in the compiled-module table (created on
// first use) when no source module exists and is refused as ambiguous when one does; else the
// source module, or an error.
Module* Run::findCalledModule(Module* caller) {
  const std::string& n = called_name;
  if (Compilation::JxcModTable != nullptr)
    if (Module* k = Compilation::JxcModTable->get(n)) return k;
  Module* source = Compilation::ModTable != nullptr ? Compilation::ModTable->get(n) : nullptr;
  if (caller->getModuleLocation(n) != nullptr) {
    std::list<std::string> inputs, outputs;
    computeAwaitedNameList(inputs, outputs, caller);
    Module* c = Compilation::createModuleFromJxcCode(n, &inputs, &outputs);
    if (source == nullptr) {
      if (c == nullptr) throw IllegalOperationException("Run: compiled called module declared but not provided: ", n);
      if (Compilation::JxcModTable == nullptr) Compilation::JxcModTable = new ModuleTable();
      Compilation::JxcModTable->add(c);
      return c;
    }
    if (c != nullptr) {
      std::cerr << "***error:" << "Run  module:" << n << "  not set" << std::endl;
      throw IllegalOperationException("Run: ambiguous called module: ", n);
    }
  }
  if (source == nullptr) throw IllegalOperationException("Run: called module  not defined in file", n);
  return source;
}

void Run::include(Module* m, EquationTable* t, Interface* included) {
  RunScope place(called_name, line);
  Module* k = findCalledModule(m);
  // A called module still being compiled means the run reaches itself through its own callee.
  if (k->compiling) throw IllegalOperationException("Run: recursive module call: ", called_name);
  // Finalising gives a module its own boot and input equations and renames its variables:
  // only its compiled form can be included. A module read from a .jxc file is its own.
  if (k->getFinalised() != 0 && k->getStatement() != nullptr)
    throw IllegalOperationException("Run: called module already finalised: ", called_name);
  checkRenamings(k);
  called = k;
  k->incrCurrentInstance();
  // The instance count starts at 1, so the first run of module M gets the suffix "@M_i1" and the
  // second "@M_i2".
  if (k->getCurrentInstance() < 1) k->setCurrentInstance(1);
  instance_suffix = "@" + called_name + "_i" + std::to_string(k->getCurrentInstance());
  // A module without a start wire has not been compiled yet; compiled once, it is reused by every
  // later run.
  if (k->getSet() == nullptr) k->compile();
  valueSources(k, m, included);
  includeBindingsPlaced(m, k, included, t->getBddexpressionWood());
  // All copies of a run append to the first run's list; from the second suffix on, the module's
  // machines are told to take turns among those instances.
  Run* first = origin != nullptr ? origin : this;
  first->turns.push_back(instance_suffix);
  if (first->turns.size() > 1) m->machinesTakeTurns(k, first->turns, t->getBddexpressionWood());
  interface = included;
  // Clears interface when include leaves, by return or throw, so createEquations outside include
  // throws.
  struct Done {
    Interface*& field;
    ~Done() { field = nullptr; }
  } done{interface};
  createEquations(m, t);
}

// Keys of bindings created while the module is included are collected in bound; the previous
// recorder is handed back and restored on leaving, even on a throw.
void Run::includeBindingsPlaced(Module* m, Module* k, Interface* included, Bddexpressionwood* w) {
  std::vector<std::string> bound;
  // A recording around this one gets these keys too.
  struct Recording {
    Module* m;
    std::vector<std::string>& bound;
    std::vector<std::string>* outer;
    ~Recording() {
      // Restores the outer recorder, then gives it this run's keys so an enclosing recording sees
      // them.
      m->recordNewBindings(outer);
      if (outer != nullptr) outer->insert(outer->end(), bound.begin(), bound.end());
    }
  } recording{m, bound, m->recordNewBindings(&bound)};
  m->includeCompiledModule(k, included, instance_suffix, w, surface);
  // The instance's values come from this run, for the caller's refusals.
  for (const std::string& key : bound)
    if (DataBinding* b = m->getBinding(key)) b->setPlace(line, called_name);
}

void Run::compile(Module* m, EquationTable* t) {
  Interface included;
  include(m, t, &included);
}

// After the include, the outputs of this instance and the caller values added by this include
// (run_values from first_value on) keep their rails only where p is false; a missing wood or
// manager, or a p found to be zero, masks nothing.
void Run::compile_with_preemption(Module* m, EquationTable* t, bdd p) {
  Interface included;
  const std::size_t first_value = m->run_values.size();
  include(m, t, &included);
  Bddexpressionwood* w = t->getBddexpressionWood();
  if (w == nullptr || w->man == nullptr || w->man->Bdd_is_zero_tautologic(p)) return;
  bdd g = w->Bdd_not(p);
  std::vector<Signal*> masked;
  for (const auto& entry : included.output_signal_table) masked.push_back(entry.second);
  // The caller's values of those outputs go with them.
  masked.insert(masked.end(), m->run_values.begin() + static_cast<std::ptrdiff_t>(first_value), m->run_values.end());
  for (Signal* x : masked) keep_rails_where(x, g, m, w);
}

// The called module's start, reset and end wires exist in the caller as locals named with the
// instance suffix; a missing one throws naming its kind. Start and reset flow into the module, its
// end flows out as this run's end.
void Run::createEquations(Module* m, EquationTable* t) {
  if (interface == nullptr || called == nullptr)
    throw IllegalOperationException("Run::createEquations: no module included", called_name);
  createWires(m, t);
  Signal* wires[3];
  const char* kinds[] = {"set", "reset", "rtl"};
  Signal* own[] = {called->getSet(), called->getReset(), called->getRtl()};
  for (int i = 0; i < 3; ++i) {
    wires[i] = own[i] != nullptr ? m->getLocalSignal(own[i]->getName(called) + instance_suffix) : nullptr;
    if (wires[i] == nullptr) throw StatementWireException(kinds[i]);
  }
  t->createEquation(wires[0], getSet(), m);
  t->createEquation(wires[1], getReset(), m);
  t->createEquation(getRtl(), wires[2], m);
  bindInputs(m, t);
  bindOutputs(m, t);
}

// Every renamed formal must be an input or output of the called module.
void Run::checkRenamings(Module* k) const {
  if (renaming_table == nullptr) return;
  for (const auto& entry : *renaming_table)
    if (k->getInputSignal(entry.first) == nullptr && k->getOutputSignal(entry.first) == nullptr)
      throw RunUnknownSignalException("renames no input or output of the called module " + called_name, entry.first);
}

// Only valued inputs not bound inside the called module are considered, and only a valued actual
// becomes their value source.
void Run::valueSources(Module* k, Module* m, Interface* included) const {
  std::list<Signal*>* inputs = k->getInputSignalList();
  if (inputs == nullptr) return;
  for (Signal* in : *inputs) {
    const std::string& f = in->getOriginalName();
    if (!in->isValued(k) || k->getBinding(f) != nullptr) continue;
    Signal* a = actualSignal(f, m, true);
    if (a->isValued(m)) included->addValueSource(f, a);
  }
}

// Resolution order: the renaming (refused when its direction is wrong), then a local on the
// caller's stack, then the caller's input or output of the same name; anything else throws.
Signal* Run::actualSignal(const std::string& f, Module* m, bool input) const {
  if (Signal* a = getRenamingSignal(f)) {
    if (input && a->is_output) throw RunUnknownSignalException("output signal renames an input signal", a->getInternalName());
    if (!input && a->is_input) throw RunUnknownSignalException("input signal renames an output signal", a->getInternalName());
    return a;
  }
  if (Signal* a = m->getStackLocalSignal(f)) return a;
  if (Signal* a = input ? m->getInputSignal(f) : m->getOutputSignal(f)) return a;
  throw RunUnknownSignalException(input ? "not input expected" : "not ouput expected", f);
}

namespace {

// A local y bound to e under clock, defined by source, its value brought by run. The binding
// is made in the module's own system: a Run compiled in a copy (a branch of a fork) makes y
// known there too.
Signal* bindThrough(Module* m, EquationTable* t, DataExpr* e, Signal* clock, Signal* source, const Run& run) {
  Signal* y = m->addSignalBinding(e, "", clock);
  m->getBinding(y->getInternalName())->setPlace(run.line, run.called_name);
  y->is_local = true;
  y->is_input = false;
  y->is_output = false;
  m->addLocalSignal(y);
  Bddexpressionwood* w = t->getBddexpressionWood();
  // In a copy of the system, the new local is taught to that copy and given an occurrence slot so
  // the equation below can be written there.
  if (w != m->getBddWood()) {
    t->learnSignal(y, m);
    y->extendCurrentOccurrenceTable(w, 0);
  }
  t->createEquation(y, source, m, true);
  return y;
}

// Each rail of a: ORed with x's variable when a has an equation, else defined as it.
void orInto(Signal* a, Signal* x, Module* m, EquationTable* t) {
  // Status and value rails are handled alike: an existing equation gains x's variable as one more
  // disjunct, a missing one is entered as x's variable alone.
  Bddexpressionwood* w = t->getBddexpressionWood();
  long ids[] = {a->getBddStatusId(m, w), a->getBddValueId(m, w)};
  bdd vars[] = {x->getBddStatus(m, w), x->getBddValue(m, w)};
  int kinds[] = {Compilation::STAT, Compilation::VAL};
  for (int i = 0; i < 2; ++i) {
    if (Bddexpression* e = w->slot(ids[i])) {
      e->append_or_exp(vars[i]);
      continue;
    }
    w->enter(a->getInternalName(), w, w->Bdd_var_by_index(ids[i]), vars[i], 0, 0, kinds[i]);
  }
}

}  // namespace

// Formals bound inside the called module are skipped: they take no value from the caller.
void Run::bindInputs(Module* m, EquationTable* t) {
  for (const auto& entry : interface->input_signal_table) {
    const std::string& f = entry.first;
    Signal* x = entry.second;
    if (called->getBinding(f) != nullptr) continue;
    Signal* a = actualSignal(f, m, true);
    t->createEquation(x, a, m, true);
    // x's value is a's, however a gets it: a valued local takes it at run time from
    // whichever of its emissions is present, those compiled after this run or in another
    // branch (in another copy of the system) among them.
    if (a->isValued(m)) bindThrough(m, t, new DataSignalValue(a), x, a, *this);
  }
}

// Several runs may write one actual, so its rails are ORed rather than replaced. The feed is named
// after the first run, so copies report under one name.
void Run::bindOutputs(Module* m, EquationTable* t) {
  for (const auto& entry : interface->output_signal_table) {
    const std::string& f = entry.first;
    Signal* x = entry.second;
    if (called->getBinding(f) != nullptr) continue;
    Signal* a = actualSignal(f, m, false);
    orInto(a, x, m, t);
    m->feedFromRun(called, instance_suffix, (origin != nullptr ? origin : this)->getName(), f, a);
    if (!a->isValued(m)) continue;
    // A valued output that the called module never emits has no binding: a gets only its
    // presence.
    std::unique_ptr<std::list<DataBinding*>> bindings(m->getDataBindingByClock(x));
    if (bindings == nullptr) continue;
    // Each value clocked by the formal becomes a caller local clocked by the actual; kept in
    // run_values so a preempted run can mask them.
    for (DataBinding* b : *bindings)
      m->run_values.push_back(bindThrough(m, t, b->getValue(), a, b->getSignal(), *this));
  }
}

// The asking flag catches a run whose answer needs its own answer, and is cleared on every exit.
// Order: a compiled callee's recorded answer, else its body's; a source module's body; a 0 or 1
// recorded with the compiled code; last, the module's file is read and its body asked.
bool Run::reincarnate() {
  RunScope place(called_name, line);
  if (asking) throw IllegalOperationException("Run: recursive module call: ", called_name);
  struct Asking {
    bool& flag;
    explicit Asking(bool& f) : flag(f) { flag = true; }
    ~Asking() { flag = false; }
  } guard(asking);
  auto body = [this](Module* k) {
    if (k->getStatement() == nullptr) throw IllegalOperationException("Run: called module without body: ", called_name);
    return k->getStatement()->reincarnate();
  };
  if (called != nullptr) return called->getSet() != nullptr ? called->getReincarnate() : body(called);
  if (Compilation::ModTable != nullptr)
    if (Module* k = Compilation::ModTable->get(called_name)) return body(k);
  long recorded = Compilation::getReincarnateFromJxcFile(called_name);
  if (recorded == 0 || recorded == 1) return recorded == 1;
  if (module == nullptr || module->getRunDeclTable() == nullptr)
    throw IllegalOperationException("ex1:Run module undefined: ", called_name);
  std::string* location = module->getModuleLocation(called_name);
  if (location == nullptr) throw IllegalOperationException("ex2:Run module undefined: ", called_name);
  // The file may also define modules already read: the reader reports those itself.
  Compilation::jx_parse((*location + ".jx").c_str());
  Module* k = Compilation::ModTable != nullptr ? Compilation::ModTable->get(called_name) : nullptr;
  if (k == nullptr) throw IllegalOperationException("ex2:Run module undefined: ", called_name);
  return body(k);
}

// A run in module Main with RunNumber 3 is named "R_Main_3". The copy points to the first run and
// shares the renaming table, unless some actual has been replaced by a fresh local, in which case
// it gets its own table with those replacements.
Statement* Run::duplicate(Module* m, EquationTable*) {
  std::string copy_name = "R_" + m->getName() + "_" + std::to_string(Module::RunNumber++);
  Run* copy = new Run(copy_name, m, called_name);
  copy->origin = origin != nullptr ? origin : this;
  copy->renaming_table = renaming_table;
  // The copy of a scope renames onto the fresh locals that replace the scope's signals.
  if (renaming_table != nullptr && !fresh_locals().empty()) {
    bool fresh = false;
    for (const auto& entry : *renaming_table) fresh = fresh || fresh_local(entry.second) != entry.second;
    if (fresh) {
      copy->renaming_table = new std::map<std::string, Signal*>(*renaming_table);
      for (auto& entry : *copy->renaming_table) entry.second = fresh_local(entry.second);
    }
  }
  copy->line = line;
  return copy;
}
