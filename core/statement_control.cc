#include "statement_control.h"

#include <algorithm>
#include <unordered_set>

#include "Bddexpression.h"
#include "equationtable.h"
#include "expression.h"
#include "module.h"
#include "module_signal.h"
#include "sexception.h"
#include "statement_automaton.h"
#include "statement_machine.h"
#include "statement_parallel.h"
#include "statement_preempt.h"
#include "statement_time.h"

// ----- Sequence -----

Sequence::Sequence(const std::string& n, Module* m, Statement* f, Statement* s)
    : Statement(n, m), first(f), second(s) {}

void Sequence::compile(Module* m, EquationTable* t) {
  first->compile(m, t);
  second->compile(m, t);
  createEquations(m, t);
}

void Sequence::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  t->createEquation(first->getSet(), getSet(), m);
  t->createEquation(second->getSet(), first->getRtl(), m);
  t->createEquation(first->getReset(), getReset(), m);
  t->createEquation(second->getReset(), getReset(), m);
  t->createEquation(getRtl(), second->getRtl(), m);
}

// A loop restarting the sequence in the instant it ends starts again a part that is ending
// where the other part can pass in that instant: the first part ends and the second ends at
// once, or the second ends and the first starting again ends at once.
bool Sequence::reincarnate() { return restarts_a_part({first, second}); }

Statement* Sequence::duplicate(Module* m, EquationTable* t) {
  Statement* f = first->duplicate(m, t);
  Statement* s = second->duplicate(m, t);
  return new Sequence(copyName(m), m, f, s);
}

// ----- Sn -----

void Sn::compile(Module* m, EquationTable* t) {
  requireChildren(getCount(), "Sn::compile");
  for (Statement* k : children) k->compile(m, t);
  createEquations(m, t);
}

void Sn::createEquations(Module* m, EquationTable* t) {
  requireChildren(getCount(), "Sn::createEquations");
  createWires(m, t);
  t->createEquation(children[0]->getSet(), getSet(), m);
  for (int i = 1; i < getCount(); ++i) t->createEquation(getChild(i)->getSet(), getChild(i - 1)->getRtl(), m);
  for (Statement* k : children) t->createEquation(k->getReset(), getReset(), m);
  t->createEquation(getRtl(), children.back()->getRtl(), m);
}

bool Sn::reincarnate() { return restarts_a_part(children); }

Statement* Sn::duplicate(Module* m, EquationTable* t) {
  std::vector<Statement*> copies = duplicateAll(children, m, t);
  return new Sn(copyName(m), m, copies);
}

// ----- Nothing, Halt -----

void Nothing::compile(Module* m, EquationTable* t) { createEquations(m, t); }

void Nothing::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  t->createEquation(getRtl(), getSet(), m);
}

Statement* Nothing::duplicate(Module* m, EquationTable*) { return new Nothing(copyName(m), m); }

void Halt::compile(Module* m, EquationTable* t) { createEquations(m, t); }

void Halt::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  t->createEquation(getRtl(), new FalseExpression(), m);
}

Statement* Halt::duplicate(Module* m, EquationTable*) { return new Halt(copyName(m), m); }

// ----- Emit, NoEmit -----

Emit::Emit(const std::string& n, Module* m, Signal* s, Signal* v)
    : Statement(n, m), signal(s), signal_name(s != nullptr ? s->getOriginalName() : std::string()), value_signal(v) {}

void Emit::compile(Module* m, EquationTable* t) { createEquations(m, t); }

void Emit::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  t->createEquation(getRtl(), getSet(), m);
  t->createUnifyEquation(signal, new CondExpression(new TrueExpression(), getRtl()), m, true);
  if (value_signal != nullptr)
    t->createUnifyEquation(value_signal, new CondExpression(new TrueExpression(), getRtl()), m, true);
}

Statement* Emit::duplicate(Module* m, EquationTable* t) {
  const std::string n = copyName(m);
  Signal* s = fresh_local(signal);
  return new Emit(n, m, s, fresh_value(m, t, value_signal, s, n));
}

NoEmit::NoEmit(const std::string& n, Module* m, Signal* s)
    : Statement(n, m),
      signal(s),
      signal_name(s != nullptr ? s->getOriginalName() : std::string()),
      value_signal(nullptr) {}

void NoEmit::compile(Module* m, EquationTable* t) { createEquations(m, t); }

void NoEmit::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  t->createEquation(getRtl(), getSet(), m);
  t->createUnifyEquation(signal, new CondExpression(new FalseExpression(), getRtl()), m, true);
}

Statement* NoEmit::duplicate(Module* m, EquationTable*) { return new NoEmit(copyName(m), m, fresh_local(signal)); }

// ----- Present -----

Present::Present(const std::string& n, Module* m, Expression* c, Statement* then_b, Statement* else_b)
    : Statement(n, m), condition(c), then_branch(then_b), else_branch(else_b) {}

namespace {

// Whether compiling s leaves every signal's current occurrence as it was: s opens none (no
// pause, wait, local scope, run, automaton or machine in it).
bool opensNoOccurrence(const Statement* s) {
  if (s == nullptr || dynamic_cast<const Emit*>(s) || dynamic_cast<const NoEmit*>(s) ||
      dynamic_cast<const Nothing*>(s) || dynamic_cast<const Halt*>(s) || dynamic_cast<const SustainUntil*>(s))
    return true;
  if (!dynamic_cast<const Sequence*>(s) && !dynamic_cast<const Parallel*>(s) && !dynamic_cast<const NaryStatement*>(s) &&
      !dynamic_cast<const Present*>(s) && !dynamic_cast<const Preemption*>(s))
    return false;
  for (Statement* k : inner_statements(const_cast<Statement*>(s)))
    if (!opensNoOccurrence(k)) return false;
  return true;
}

}  // namespace

// A present with an else branch compiles that branch in a copy of the system as it was before
// the present. An else chain (present ... else present ... else ...) compiles every branch of
// the chain in a copy of the system as it was before the chain, each merged back at once as the
// branches of a parallel are (nested, the copy of each level would be merged back through every
// level above it); then the presents write their equations, innermost first. The chain stops
// before a present whose condition, built after its branches, would read an occurrence that a
// then branch before it opens.
void Present::compile(Module* m, EquationTable* t) {
  if (else_branch == nullptr) {
    compileDated(then_branch, m, t);
    createEquations(m, t);
    return;
  }
  std::vector<Present*> chain{this};
  for (auto* next = dynamic_cast<Present*>(else_branch);
       next != nullptr && next->else_branch != nullptr && opensNoOccurrence(chain.back()->then_branch);
       next = dynamic_cast<Present*>(next->else_branch))
    chain.push_back(next);
  ForkCopy before(t->duplicate(m), m);
  compileDated(then_branch, m, t);
  for (size_t j = 1; j < chain.size(); ++j) compileInCopy(chain[j]->then_branch, m, t, before.get()->duplicate(m));
  compileInCopy(chain.back()->else_branch, m, t, before.release());
  for (size_t j = chain.size(); j-- > 0;) chain[j]->createEquations(m, t);
}

void Present::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  Expression* z = condition->buildCurrentExpression(t, m);
  t->createEquation(then_branch->getSet(), new ThenExpression(z, getSet()), m, true);
  if (else_branch != nullptr) t->createEquation(else_branch->getSet(), new ElseExpression(z, getSet()), m, true);
  t->createEquation(then_branch->getReset(), getReset(), m, true);
  if (else_branch != nullptr) {
    t->createEquation(else_branch->getReset(), getReset(), m, true);
    t->createEquation(getRtl(), new OrExpression(then_branch->getRtl(), else_branch->getRtl()), m, true);
  } else {
    t->createEquation(getRtl(), new OrExpression(then_branch->getRtl(), new ElseExpression(z, getSet())), m, true);
  }
}

bool Present::reincarnate() {
  // Without else, the statement ends at once where the condition is not true.
  if (else_branch == nullptr || then_branch->reincarnate()) return true;
  return else_branch->reincarnate();
}

Statement* Present::duplicate(Module* m, EquationTable* t) {
  Statement* then_copy = then_branch->duplicate(m, t);
  Statement* else_copy = duplicateChild(else_branch, m, t);
  const std::string n = copyName(m);
  return new Present(n, m, fresh_condition(condition, m, t, n), then_copy, else_copy);
}

// ----- Loop -----

namespace {

bool never_at_once(Statement* s, bool through_runs = false);

// Whether s terminates in every instant it starts. Statements whose end depends on a
// condition, a called module or an automaton answer false, as do the timed ones.
bool always_at_once(Statement* s) {
  if (dynamic_cast<Emit*>(s) || dynamic_cast<NoEmit*>(s) || dynamic_cast<Nothing*>(s)) return true;
  if (auto* q = dynamic_cast<Sequence*>(s)) return always_at_once(q->first) && always_at_once(q->second);
  if (auto* q = dynamic_cast<Parallel*>(s)) return always_at_once(q->left) && always_at_once(q->right);
  if (auto* q = dynamic_cast<NaryStatement*>(s))
    return std::all_of(q->children.begin(), q->children.end(), always_at_once);
  if (auto* q = dynamic_cast<Present*>(s))
    return always_at_once(q->then_branch) && (q->else_branch == nullptr || always_at_once(q->else_branch));
  if (auto* q = dynamic_cast<Local*>(s)) return always_at_once(q->body);
  return false;
}

// Whether s never terminates in the instant it starts (false where that is not known); with
// through_runs, a run answers as the body of its compiled module, and a Mealy machine or an
// automaton without a final state or transition, which never end, true.
bool never_at_once(Statement* s, bool through_runs) {
  auto inner = [through_runs](Statement* k) { return never_at_once(k, through_runs); };
  if (dynamic_cast<Pause*>(s) || dynamic_cast<Wait*>(s) || dynamic_cast<Halt*>(s) || dynamic_cast<Loop*>(s))
    return true;
  if (auto* q = dynamic_cast<Sequence*>(s)) return inner(q->first) || inner(q->second);
  if (auto* q = dynamic_cast<Parallel*>(s)) return inner(q->left) || inner(q->right);
  if (auto* q = dynamic_cast<NaryStatement*>(s)) return std::any_of(q->children.begin(), q->children.end(), inner);
  if (auto* q = dynamic_cast<Present*>(s))
    return q->else_branch != nullptr && inner(q->then_branch) && inner(q->else_branch);
  if (auto* q = dynamic_cast<Local*>(s)) return inner(q->body);
  if (auto* q = dynamic_cast<Preemption*>(s)) return inner(q->body);
  if (!through_runs) return false;
  if (dynamic_cast<MealyMachine*>(s) != nullptr) return true;
  if (auto* a = dynamic_cast<Automaton*>(s)) {
    // Without a final state or a final transition it never ends.
    for (const auto& entry : *a->state_table)
      if (entry.second->final) return false;
    for (const Transition* t : *a->transition_list)
      if (t->final) return false;
    return true;
  }
  auto* r = dynamic_cast<Run*>(s);
  return r != nullptr && r->called != nullptr && r->called->getStatement() != nullptr &&
         inner(r->called->getStatement());
}

// Whether s never terminates, from its kind and its children's (false where that is not
// known: an abort, a run, an automaton may end).
bool never_ends(Statement* s) {
  if (dynamic_cast<Halt*>(s) || dynamic_cast<Loop*>(s)) return true;
  if (auto* q = dynamic_cast<Sequence*>(s)) return never_ends(q->first) || never_ends(q->second);
  if (auto* q = dynamic_cast<Parallel*>(s)) return never_ends(q->left) || never_ends(q->right);
  if (auto* q = dynamic_cast<NaryStatement*>(s)) return std::any_of(q->children.begin(), q->children.end(), never_ends);
  if (auto* q = dynamic_cast<Present*>(s))
    return q->else_branch != nullptr && never_ends(q->then_branch) && never_ends(q->else_branch);
  if (auto* q = dynamic_cast<Local*>(s)) return q->body != nullptr && never_ends(q->body);
  return false;
}

std::vector<Statement*> children_of(Statement* s) {
  // An inner loop never ends: nothing in it lies on its parent's instant paths.
  return dynamic_cast<Loop*>(s) != nullptr ? std::vector<Statement*>() : inner_statements(s);
}

// Whether s holds a local scope of pure signals outside any inner loop: a loop restarting it
// in the instant its old incarnation ends would run both incarnations on the same equations.
bool scopes_signals(Statement* s, Module* m, Bddexpressionwood* w) {
  if (s == nullptr) return false;
  if (auto* l = dynamic_cast<Local*>(s))
    if (l->signal_list != nullptr)
      for (Signal* x : *l->signal_list)
        if (!x->isValued(m, w)) return true;
  for (Statement* k : children_of(s))
    if (scopes_signals(k, m, w)) return true;
  return false;
}

// The valued signals of the local scopes in s, outside any inner loop, that can end in the
// instant s does (ends: s's end can be the loop body's), each with its scope: a loop restarting
// them then would have both incarnations give them one value. What follows a scope in a
// sequence and never ends at once keeps it from that instant, but in an abort (killed), which
// ends its body in any instant.
void restarted_values(Statement* s, Module* m, Bddexpressionwood* w, bool ends,
                      std::vector<std::pair<Local*, Signal*>>& out, bool killed = false) {
  if (s == nullptr || !ends) return;
  if (auto* l = dynamic_cast<Local*>(s))
    if (l->signal_list != nullptr)
      for (Signal* x : *l->signal_list)
        if (x->isValued(m, w)) out.emplace_back(l, x);
  killed = killed || dynamic_cast<Preemption*>(s) != nullptr;
  const bool in_turn = !killed && (dynamic_cast<Sequence*>(s) != nullptr || dynamic_cast<Sn*>(s) != nullptr);
  std::vector<Statement*> parts = children_of(s);
  bool later_waits = false;
  for (auto k = parts.rbegin(); k != parts.rend(); ++k) {
    restarted_values(*k, m, w, !later_waits, out, killed);
    if (in_turn && !later_waits) later_waits = never_ends_at_once(*k, true);
  }
}

// The status ids of the RTL wires in s of the branches that end at once beside a branch that
// waits, in the same parallel: their parallel cannot end in its starting instant, where alone
// they end, so its end reads them for nothing.
void instant_branch_ends(Statement* s, Module* m, Bddexpressionwood* w, std::unordered_set<long>& ends) {
  std::vector<Statement*> children = children_of(s);
  bool waits =
      s->isParallel() && std::any_of(children.begin(), children.end(), [](Statement* k) { return never_at_once(k); });
  for (Statement* k : children) {
    if (k == nullptr) continue;
    if (waits && always_at_once(k)) ends.insert(k->getRtl()->getBddStatusId(m, w));
    instant_branch_ends(k, m, w, ends);
  }
}

// Whether the equation of from reads to, directly or through other equations, without passing
// through the variables of cut.
bool reads(const Bddexpressionwood* w, long from, long to, const std::unordered_set<long>& cut) {
  std::vector<long> stack{from};
  std::unordered_set<long> seen{from};
  while (!stack.empty()) {
    const Bddexpression* e = w->peek(stack.back());
    stack.pop_back();
    if (e == nullptr) continue;
    for (long d : e->vars_dependance) {
      if (d == to) return true;
      if (cut.count(d) == 0 && seen.insert(d).second) stack.push_back(d);
    }
  }
  return false;
}

}  // namespace

bool never_ends_at_once(Statement* s, bool through_runs) { return never_at_once(s, through_runs); }

bool restarts_a_part(const std::vector<Statement*>& parts) {
  // A part that never ends at once blocks every other part's restart unless it can restart
  // itself; asked first, so that the others are asked only where the answer needs them.
  bool blocked = false;
  for (Statement* k : parts)
    if (never_at_once(k)) {
      if (!k->reincarnate()) return false;
      blocked = true;
    }
  if (blocked) return true;
  return std::any_of(parts.begin(), parts.end(), [](Statement* k) { return k->reincarnate(); });
}

std::vector<Statement*> inner_statements(Statement* s) {
  if (auto* q = dynamic_cast<Sequence*>(s)) return {q->first, q->second};
  if (auto* q = dynamic_cast<Parallel*>(s)) return {q->left, q->right};
  if (auto* q = dynamic_cast<NaryStatement*>(s)) return q->children;
  if (auto* q = dynamic_cast<Present*>(s)) return {q->then_branch, q->else_branch};
  if (auto* q = dynamic_cast<Local*>(s)) return {q->body};
  if (auto* q = dynamic_cast<Preemption*>(s)) return {q->body};
  if (auto* q = dynamic_cast<Loop*>(s)) return {q->getBody()};
  return {};
}

Loop::Loop(const std::string& n, Module* m, Statement* b) : Statement(n, m), body(b) {}

void Loop::compile(Module* m, EquationTable* t) {
  // A body that can end in the instant it starts, that scopes pure signals, or valued ones that
  // its copy declares afresh and that can end with it, is doubled: the loop runs its two copies
  // in turn, so two incarnations never share one copy or one value. A body that
  // never ends is never restarted: doubled, the loops nested in it would double at every level.
  Bddexpressionwood* w = t->getBddexpressionWood();
  std::vector<std::pair<Local*, Signal*>> valued;
  if (!never_ends(body)) restarted_values(body, m, w, true, valued);
  const bool apart =
      std::any_of(valued.begin(), valued.end(), [m, w](const auto& v) { return v.first->ownsValue(v.second, m, w); });
  if (!never_ends(body) && (body->reincarnate() || scopes_signals(body, m, w) || apart)) {
    std::string double_name = "S_" + std::to_string(Module::SequenceNumber++);
    Statement* copy = body->duplicate(m, t);
    body = new Sequence(double_name, m, body, copy);
  } else {
    for (const auto& v : valued) noteSharedValue(v.first, v.second);  // both incarnations share their values
  }
  body->compile(m, t);
  refuseInstantBranch(m, t);
  createEquations(m, t);
}

// The body's SET := SET | body's RTL would close a cycle wherever the body's end reads its
// start; where it does so only through branches that end at once beside a waiting one, no
// reaction follows that cycle, and the user is told which loop and what to write instead.
void Loop::refuseInstantBranch(Module* m, EquationTable* t) const {
  Bddexpressionwood* w = t->getBddexpressionWood();
  const long start = body->getSet()->getBddStatusId(m, w), end = body->getRtl()->getBddStatusId(m, w);
  if (!reads(w, end, start, {})) return;
  std::unordered_set<long> ends;
  instant_branch_ends(body, m, w, ends);
  if (!ends.empty() && !reads(w, end, start, ends)) throw LoopInstantBranchException(name, line);
}

void Loop::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  t->createEquation(body->getSet(), new OrExpression(getSet(), body->getRtl()), m);
  t->createEquation(body->getReset(), getReset(), m);
  t->createEquation(getRtl(), new FalseExpression(), m);
}

bool Loop::reincarnate() { return body->reincarnate(); }

Statement* Loop::duplicate(Module* m, EquationTable* t) {
  Statement* b = body->duplicate(m, t);
  Loop* copy = new Loop(copyName(m), m, b);
  copy->line = line;
  return copy;
}
