#include "statement.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <tuple>
#include <type_traits>

#include "Bddexpression.h"
#include "data.h"
#include "equationtable.h"
#include "module.h"
#include "module_signal.h"
#include "refusal.h"
#include "sexception.h"
#include "signal_manager.h"
#include "statement_automaton.h"
#include "statement_control.h"
#include "statement_machine.h"
#include "statement_parallel.h"
#include "statement_preempt.h"
#include "statement_time.h"

Statement::Statement() : module(nullptr), SET(nullptr), RESET(nullptr), RTL(nullptr), pert_level(0) {}

Statement::Statement(const std::string& n, Module* m)
    : name(n), module(m), SET(nullptr), RESET(nullptr), RTL(nullptr), pert_level(0) {}

void Statement::createEquations(Module*, EquationTable*) {}

void Statement::compile(Module*, EquationTable*) {}

bool Statement::isAutomaton() { return false; }

bool Statement::isParallel() { return false; }

bool Statement::isSequence() { return false; }

std::list<Transition*>* Statement::getTransitionList() { return nullptr; }

std::map<std::string, State*>* Statement::getStateTable() { return nullptr; }

bool Statement::reincarnate() { return true; }

Statement* Statement::duplicate(Module*, EquationTable*) { return nullptr; }

Signal* Statement::getSet() const {
  if (SET == nullptr) throw StatementWireException("set");
  return SET;
}

Signal* Statement::getReset() const {
  if (RESET == nullptr) throw StatementWireException("reset");
  return RESET;
}

Signal* Statement::getRtl() const {
  if (RTL == nullptr) throw StatementWireException("rtl");
  return RTL;
}

void Statement::createWires(Module* m, EquationTable* t) {
  Bddexpressionwood* w = t->getBddexpressionWood();
  Signal** fields[] = {&SET, &RESET, &RTL};
  const char* prefixes[] = {"SET", "RESET", "RTL"};
  for (int i = 0; i < 3; ++i) {
    Signal* s = new Signal(prefixes[i] + name, m, w);
    s->is_wire = true;
    *fields[i] = s;
    m->addLocalSignal(s);
  }
}

void Statement::connectExternalWires(Module* m) {
  Signal* set = getSet();
  Signal* reset = getReset();
  Signal* rtl = getRtl();
  EquationTable* t = m->getEquationTable();
  t->createEquation(set, m->getSet(), m);
  t->createEquation(reset, m->getReset(), m);
  t->createEquation(m->getRtl(), rtl, m);
}

Signal* Statement::makeRegisterSignal(const std::string& n, Module* m, EquationTable* t) {
  Signal* s = new Signal(n, m, t->getBddexpressionWood(), true);
  if (m->getLocalSignalList() == nullptr) m->local_signal_list = new std::list<Signal*>;
  m->getLocalSignalList()->push_back(s);
  return s;
}

Signal* Statement::makeRegister(const std::string& current, const std::string& next, Module* m, EquationTable* t,
                                Signal** next_state) {
  Signal* a = makeRegisterSignal(current, m, t);
  *next_state = makeRegisterSignal(next, m, t);
  m->addRegisterSignal(a, *next_state);
  t->createRegisterEquation(a, m);
  return a;
}

void Statement::compileDated(Statement* child, Module* m, EquationTable* t) {
  child->compile(m, t);
  if (child->getPertLevel() == 0) child->setPertLevel(t->callPert());
}

void Statement::compileInCopy(Statement* child, Module* m, EquationTable* t, EquationTable* copy) {
  ForkCopy owned(copy, m);
  compileDated(child, m, copy);
  t->unify(copy, m);
}

std::string Statement::copyName(Module* m) const {
  std::string candidate = name + "_bis";
  if (m == nullptr) return candidate;
  auto taken = [m](const std::string& n) {
    return m->copy_names.count(n) != 0 || m->getSignalManager()->getSignalRefByName("SET" + n) != nullptr;
  };
  for (int n = 2; taken(candidate); ++n) candidate = name + "_bis" + std::to_string(n);
  m->copy_names.insert(candidate);
  return candidate;
}

Statement* Statement::duplicateChild(Statement* child, Module* m, EquationTable* t) {
  return child != nullptr ? child->duplicate(m, t) : nullptr;
}

std::vector<Statement*> Statement::duplicateAll(const std::vector<Statement*>& children, Module* m,
                                               EquationTable* t) {
  std::vector<Statement*> copies;
  copies.reserve(children.size());
  for (Statement* k : children) copies.push_back(k->duplicate(m, t));
  return copies;
}

void Statement::requireChildren(int count, const char* operation) const {
  if (count < 1) throw IllegalOperationException(operation, "no child statement in " + name);
}

// ----- Local -----

Local::Local(const std::string& n, Module* m, std::list<Signal*>* signals, Statement* b)
    : Statement(n, m), signal_list(signals), body(b) {}

void Local::createEquations(Module* m, EquationTable* t) {
  if (body == nullptr) throw StatementWireException("set");
  createWires(m, t);
  t->createEquation(body->getSet(), getSet(), m);
  t->createEquation(body->getReset(), getReset(), m);
  t->createEquation(getRtl(), body->getRtl(), m);
}

void Local::compile(Module* m, EquationTable* t) {
  pushSignals(m, t);
  // The scope leaves the stack, and its signals their own roots, however the body's
  // compilation ends.
  struct Pop {
    Module* m;
    Local* scope;
    ~Pop() {
      for (auto it = scope->own_roots.rbegin(); it != scope->own_roots.rend(); ++it)
        m->getSignalManager()->setRoot(it->first, it->second);
      scope->own_roots.clear();
      std::list<Module::Scope*>* stack = m->getLocalStack();
      if (stack == nullptr || stack->empty()) return;
      delete stack->front();
      stack->pop_front();
    }
  } pop{m, this};
  body->compile(m, t);
  createEquations(m, t);
}

namespace {

// Both rails of the occurrence whose ids are sid and vid defined as those of s's current one.
void defineAs(Signal* s, long sid, long vid, Module* m, Bddexpressionwood* w) {
  for (auto [id, def, kind] : {std::make_tuple(sid, s->getBddStatus(m, w), s->computeStatusType()),
                               std::make_tuple(vid, s->getBddValue(m, w), s->computeValueType())})
    w->enter(s->getInternalName(), w, w->Bdd_var_by_index(id), def, 0, 0, kind);
}

}  // namespace

void Local::openOccurrence(Signal* s, Module* m, EquationTable* t) {
  Bddexpressionwood* w = t->getBddexpressionWood();
  SignalManager* sm = m->getSignalManager();
  bool recorded = s->occurrence_table != nullptr && s->occurrence_table->count(w) != 0;
  if (sm->getCurrentOccurrence(s, w) == nullptr || !recorded)
    throw IllegalOperationException("Local:pushSignals: undefined signal",
                                    recorded ? s->getName(m, w) : s->getInternalName());
  int before = s->getCurrentOccurrence(w);
  s->newOccurrence(w, m);
  t->createBottomEquation(s, m);
  SignalRef* r = sm->getSignalRefByName(s->getInternalName());
  if (r == nullptr)
    throw IllegalOperationException("Local::pushSignals: local signal without reference in signal manager",
                                    s->getName(m, w));
  // A signal that takes no further occurrence keeps its bottom rails.
  if (s->getCurrentOccurrence(w) == before) return;
  if (w->slot(r->getBddStatusId(w)) == nullptr || w->slot(r->getBddValueId(w)) == nullptr) {
    defineAs(s, r->getBddStatusId(w), r->getBddValueId(w), m, w);
    return;
  }
  // A further incarnation of a valued signal shares occurrence 0, to which its occurrence is
  // chained: the writers of the generated code give a valued local one value.
  if (s->is_value || s->isValued(m, w)) {
    w->slot(r->getBddStatusId(w))->append_or_exp(s->getBddStatus(m, w));
    w->slot(r->getBddValueId(w))->append_or_exp(s->getBddValue(m, w));
    shares_values = true;
    return;
  }
  // A further incarnation: the occurrence just opened is its root, defined by the next one.
  SignalRef* root = s->getSignalRef(m, w);
  s->newOccurrence(w, m);
  t->createBottomEquation(s, m);
  defineAs(s, root->getBddStatusId(w), root->getBddValueId(w), m, w);
  own_roots.emplace_back(s->getInternalName(), sm->setRoot(s->getInternalName(), root));
}

void noteSharedValue(const Local* scope, Signal* s) {
  if (scope->line > 0)
    note_compile_line(scope->line,
                      "the valued local " + s->getOriginalName() +
                          " of this scope, which can start again in the instant it ends, is one signal for both "
                          "incarnations then: the value the old one gives it and the value the new one gives it are "
                          "two values of one signal in that instant; use a pure local where they must be apart",
                      std::string());
}

void Local::pushSignals(Module* m, EquationTable* t) {
  std::unique_ptr<Module::Scope> scope(new Module::Scope);
  if (signal_list != nullptr)
    for (Signal* s : *signal_list) {
      shares_values = false;
      openOccurrence(s, m, t);
      if (shares_values) noteSharedValue(this, s);
      // A valued signal never emitted has no binding: nothing more to open.
      if (s->isValued(m, t->getBddexpressionWood()))
        if (std::unique_ptr<std::list<DataBinding*>> bound{m->getDataBindingByClock(s)})
          for (DataBinding* b : *bound) openOccurrence(b->getSignal(), m, t);
      (*scope)[s->getOriginalName()] = s;
    }
  if (m->getLocalStack() == nullptr) m->setLocalStack(new std::list<Module::Scope*>);
  m->getLocalStack()->push_front(scope.release());
}

bool Local::reincarnate() { return body == nullptr || body->reincarnate(); }

namespace {

const std::map<Signal*, Signal*>* copying_fresh = nullptr;  // the innermost scope copy's

// Adds to read the signals the condition e reads: its signals, and those the values of its
// data conditions read; false for a form not known here, which may read any.
bool condition_reads(Expression* e, Module* m, std::set<Signal*>& read) {
  if (e == nullptr || dynamic_cast<TrueExpression*>(e) || dynamic_cast<FalseExpression*>(e) ||
      dynamic_cast<BottomExpression*>(e) || dynamic_cast<ErrorExpression*>(e))
    return true;
  if (auto* x = dynamic_cast<Signal*>(e)) {
    read.insert(x);
    DataBinding* b = m->getBinding(x->getInternalName());
    if (b == nullptr || b->getValue() == nullptr) return true;
    std::unique_ptr<std::set<Signal*>> values(b->getValue()->computeDependencySet());
    if (values != nullptr) read.insert(values->begin(), values->end());
    return true;
  }
  if (auto* x = dynamic_cast<BinaryExpression*>(e))
    return condition_reads(x->getLeft(), m, read) && condition_reads(x->getRight(), m, read);
  if (auto* x = dynamic_cast<NotExpression*>(e)) return condition_reads(x->getExpr(), m, read);
  if (auto* x = dynamic_cast<NpExpression*>(e)) return condition_reads(x->getExpr(), m, read);
  if (auto* x = dynamic_cast<ThenExpression*>(e))
    return condition_reads(x->getBoolExpr(), m, read) && condition_reads(x->getIdentifier(), m, read);
  if (auto* x = dynamic_cast<ElseExpression*>(e))
    return condition_reads(x->getBoolExpr(), m, read) && condition_reads(x->getIdentifier(), m, read);
  if (auto* x = dynamic_cast<CondExpression*>(e))
    return condition_reads(x->getExpression(), m, read) && condition_reads(x->getCond(), m, read);
  return false;
}

// Whether a copy of st can read and give the fresh locals of its scopes in place of the
// signals they replace: its conditions and guards are of forms known here (a copy rewrites
// them), and no Mealy machine is in st. Runs, whose renamings and the scopes they look names up
// in follow the copy, are counted in runs.
bool read_apart(Statement* st, Module* m, bool& runs) {
  if (st == nullptr || dynamic_cast<Emit*>(st) || dynamic_cast<NoEmit*>(st) || dynamic_cast<Pause*>(st) ||
      dynamic_cast<Nothing*>(st) || dynamic_cast<Halt*>(st))
    return true;
  if (dynamic_cast<Run*>(st) != nullptr) {
    runs = true;
    return true;
  }
  std::set<Signal*> conditions;  // rewritten in the copy: they do not keep a value shared
  if (auto* a = dynamic_cast<Automaton*>(st)) {
    for (const Transition* tr : *a->transition_list)
      if (!condition_reads(tr->trigger, m, conditions)) return false;
    for (const auto& entry : *a->state_table)
      if (entry.second->run != nullptr) runs = true;
    return true;
  }
  if (auto* q = dynamic_cast<Wait*>(st)) return condition_reads(q->condition, m, conditions);
  if (auto* q = dynamic_cast<SustainUntil*>(st)) return condition_reads(q->condition, m, conditions);
  Expression* condition = nullptr;
  if (auto* q = dynamic_cast<Present*>(st))
    condition = q->condition;
  else if (auto* q = dynamic_cast<Preemption*>(st))
    condition = q->condition;
  else if (!dynamic_cast<Sequence*>(st) && !dynamic_cast<Parallel*>(st) && !dynamic_cast<NaryStatement*>(st) &&
           !dynamic_cast<Local*>(st) && !dynamic_cast<Loop*>(st))
    return false;
  if (!condition_reads(condition, m, conditions)) return false;
  for (Statement* k : inner_statements(st))
    if (!read_apart(k, m, runs)) return false;
  return true;
}

// to, a copy of from, takes from's types node by node and reads each fresh local in place of
// the signal it replaces (a fresh local lies in the system its copy compiles in alone, where
// the module's own types cannot be computed).
void take_types(DataExpr* from, DataExpr* to, const std::map<Signal*, Signal*>& fresh) {
  to->setType(from->getType());
  if (auto* v = dynamic_cast<DataSignalValue*>(to)) {
    auto found = fresh.find(v->getSignal());
    if (found != fresh.end()) v->setSignal(found->second);
  } else if (auto* u = dynamic_cast<DataUnaryOp*>(to)) {
    take_types(static_cast<DataUnaryOp*>(from)->getOperand(), u->getOperand(), fresh);
  } else if (auto* b = dynamic_cast<DataBinaryOp*>(to)) {
    take_types(static_cast<DataBinaryOp*>(from)->getLeft(), b->getLeft(), fresh);
    take_types(static_cast<DataBinaryOp*>(from)->getRight(), b->getRight(), fresh);
  } else if (auto* c = dynamic_cast<DataMethodCall*>(to)) {
    std::list<DataExpr*>* args = static_cast<DataMethodCall*>(from)->getArgs();
    if (args == nullptr || c->getArgs() == nullptr) return;
    for (auto a = args->begin(), x = c->getArgs()->begin(); a != args->end() && x != c->getArgs()->end(); ++a, ++x)
      take_types(*a, *x, fresh);
  }
}

// Whether b's value reads a fresh local of the scope copy being made.
bool reads_fresh(const DataBinding* b) {
  std::unique_ptr<std::set<Signal*>> read(b->getValue()->computeDependencySet());
  if (read != nullptr)
    for (Signal* r : *read)
      if (copying_fresh->count(r) != 0) return true;
  return false;
}

// Binds to, under clock, a copy of b's value that reads the fresh locals, placed as b; the copy.
DataExpr* bind_copy(DataBinding* b, Signal* to, Signal* clock, Module* m) {
  DataExpr* e = b->getValue()->duplicate();
  take_types(b->getValue(), e, *copying_fresh);
  m->addSignalBinding(e, to, clock);
  DataBinding* copy = m->getBinding(to->getInternalName());
  copy->setPlace(b->getLine(), b->getRun());
  copy->setOrigin(b->getOrigin());
  return e;
}

}  // namespace

const std::map<Signal*, Signal*>& fresh_locals() {
  static const std::map<Signal*, Signal*> none;
  return copying_fresh != nullptr ? *copying_fresh : none;
}

Signal* fresh_local(Signal* s) {
  if (copying_fresh == nullptr) return s;
  auto found = copying_fresh->find(s);
  return found != copying_fresh->end() ? found->second : s;
}

Signal* fresh_value(Module* m, EquationTable* t, Signal* v, Signal* clock, const std::string& name) {
  if (v == nullptr || copying_fresh == nullptr) return v;
  DataBinding* b = m->getBinding(v->getInternalName());
  if (b == nullptr || (clock == b->getClock() && !reads_fresh(b))) return v;
  // Made in t's system, which a branch compiled apart merges back as it does a run's signals.
  Bddexpressionwood* w = t->getBddexpressionWood();
  Signal* bound = new Signal(clock->getInternalName() + "Data_" + name, m, w);
  bound->setValueType(v->getSignalRef(m, w)->getType(), m, w);
  bind_copy(b, bound, clock, m);
  bound->is_local = true;
  bound->is_input = false;
  bound->is_output = false;
  m->addLocalSignal(bound);
  // A fresh scope opens the signals it clocks; the clock's own scope has opened its own.
  bool fresh_clock = false;
  for (const auto& f : *copying_fresh) fresh_clock = fresh_clock || f.second == clock;
  if (!fresh_clock) t->createBottomEquation(bound, m);
  return bound;
}

namespace {

// A data condition x (a signal bound to a value, without clock) copied as name: a new condition
// bound to a copy of x's value reading the fresh locals, made as the reader makes one.
Signal* fresh_data_condition(Signal* x, DataBinding* b, Module* m, EquationTable* t, const std::string& name) {
  Bddexpressionwood* w = t->getBddexpressionWood();
  const int n = DataExpr::Indexation;
  DataExpr::Indexation = static_cast<int>(static_cast<unsigned>(n) + 1u);
  Signal* c = new Signal("IData_" + name + std::to_string(n), m, w);
  c->setValueType(x->getSignalRef(m, w)->getType(), m, w);
  DataExpr* e = bind_copy(b, c, nullptr, m);
  c->is_input = true;
  m->addDataSignal(c);
  // Dated after the signals its value reads, as the reader's conditions are.
  std::set<long> deps;
  std::unique_ptr<std::set<Signal*>> read(e->computeDependencySet());
  if (read != nullptr)
    for (Signal* r : *read)
      for (long id : {r->getBddStatusId(m, w), r->getBddValueId(m, w)})
        if (id >= 0) deps.insert(id);
  for (long id : {c->getBddStatusId(m, w), c->getBddValueId(m, w)}) w->enter(id, w, deps, "VALUE_SIGNAL", 0, 0);
  return c;
}

}  // namespace

Expression* fresh_condition(Expression* e, Module* m, EquationTable* t, const std::string& name) {
  if (e == nullptr || copying_fresh == nullptr) return e;
  auto again = [&](Expression* x) { return fresh_condition(x, m, t, name); };
  if (auto* x = dynamic_cast<Signal*>(e)) {
    auto found = copying_fresh->find(x);
    if (found != copying_fresh->end()) return found->second;
    DataBinding* b = m->getBinding(x->getInternalName());
    if (b == nullptr || b->getValue() == nullptr || b->getClock() != nullptr) return e;
    return reads_fresh(b) ? fresh_data_condition(x, b, m, t, name) : e;
  }
  // e itself when no operand changes, else a new expression of x's kind on the rewritten ones.
  auto binary = [&](auto* x, Expression* a, Expression* b) -> Expression* {
    Expression *fa = again(a), *fb = again(b);
    return fa == a && fb == b ? e : new std::remove_pointer_t<decltype(x)>(fa, fb);
  };
  auto unary = [&](auto* x, Expression* a) -> Expression* {
    Expression* fa = again(a);
    return fa == a ? e : new std::remove_pointer_t<decltype(x)>(fa);
  };
  if (auto* x = dynamic_cast<OrExpression*>(e)) return binary(x, x->left, x->right);
  if (auto* x = dynamic_cast<AndExpression*>(e)) return binary(x, x->left, x->right);
  if (auto* x = dynamic_cast<ThenExpression*>(e)) return binary(x, x->getBoolExpr(), x->getIdentifier());
  if (auto* x = dynamic_cast<ElseExpression*>(e)) return binary(x, x->getBoolExpr(), x->getIdentifier());
  if (auto* x = dynamic_cast<NotExpression*>(e)) return unary(x, x->expr);
  if (auto* x = dynamic_cast<NpExpression*>(e)) return unary(x, x->expr);
  if (auto* x = dynamic_cast<CondExpression*>(e)) {
    Expression* y = again(x->getExpression());
    Signal* c = fresh_local(x->getCond());
    return y == x->getExpression() && c == x->getCond() ? e : new CondExpression(y, c);
  }
  return e;
}

bool Local::ownsValue(Signal* s, Module* m, Bddexpressionwood* w) const {
  if (!s->isValued(m, w)) return false;
  if (!read_apart_known) {
    read_apart_known = true;
    body_read_apart = read_apart(body, m, body_runs);
  }
  // A run binds its actual signals in the module's own system: a copy compiled in a copy of
  // the system (a branch of a fork) shares the values of the scopes it runs in.
  return body_read_apart && (!body_runs || w == m->getBddWood());
}

Statement* Local::duplicate(Module* m, EquationTable* t) {
  const std::string n = copyName(m);
  std::map<Signal*, Signal*> fresh = fresh_locals();
  std::list<Signal*>* signals = signal_list;
  Bddexpressionwood* w = t->getBddexpressionWood();
  if (signal_list != nullptr && std::any_of(signal_list->begin(), signal_list->end(),
                                            [&](Signal* s) { return ownsValue(s, m, w); })) {
    signals = new std::list<Signal*>;
    for (Signal* s : *signal_list) {
      if (!ownsValue(s, m, w)) {
        signals->push_back(s);
        continue;
      }
      Signal* x = new Signal(s->getOriginalName(), s->getOriginalName() + "_" + n, m, w);
      x->setValueType(s->getSignalRef(m, w)->getType(), m, w);
      x->is_clock = true;
      x->is_local = true;
      m->addLocalSignal(x);
      fresh[s] = x;
      signals->push_back(x);
    }
  }
  struct Restore {
    const std::map<Signal*, Signal*>* outer;
    ~Restore() { copying_fresh = outer; }
  } restore{copying_fresh};
  if (!fresh.empty()) copying_fresh = &fresh;
  Statement* b = duplicateChild(body, m, t);
  Local* copy = new Local(n, m, signals, b);
  copy->line = line;
  return copy;
}

void statementNotBuilt(const char* operation) { throw IllegalOperationException(operation, "not built yet"); }
