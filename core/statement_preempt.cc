#include "statement_preempt.h"

#include <memory>

#include "Bddexpression.h"
#include "equationtable.h"
#include "module.h"
#include "module_signal.h"
#include "signal_manager.h"
#include "statement_expr.h"

using namespace stmt_expr;

namespace {

// Whether id is a rail of w that emissions OR into: both rails of occurrences 1 .. current of
// an output or of a local that is neither a wire nor a register. Occurrence 0 (the chain of
// pre and of the local scopes) is not one.
bool emittedRail(Module* m, Bddexpressionwood* w, long id) {
  SignalManager* sm = m->getSignalManager();
  SignalRef* r = sm->getSignalRefById(id, w);
  if (r == nullptr || r->getCurrentOccurrence() < 1) return false;
  Signal* s = m->getEmittedSignal(r->getInternalName());
  if (s == nullptr || s->occurrence_table == nullptr || s->occurrence_table->count(w) == 0) return false;
  if (r->getCurrentOccurrence() > s->getCurrentOccurrence(w)) return false;
  return sm->getSignalRefByOccurrence(s, r->getCurrentOccurrence()) == r;
}

// The filter of a strong abort's journal: the module's emission rails, which alone it masks.
bool keepsEmittedRail(const void* module, Bddexpressionwood* w, long id) {
  return emittedRail(static_cast<Module*>(const_cast<void*>(module)), w, id);
}

bool hasDefinition(const Bddexpression* e) { return e != nullptr && e->bdd_exp.defined(); }

}  // namespace

void keep_rails_where(Signal* x, const bdd& keep, Module* m, Bddexpressionwood* w) {
  for (long id : {x->getBddStatusId(m, w), x->getBddValueId(m, w)}) {
    Bddexpression* e = w->slot(id);
    if (hasDefinition(e)) e->setBddExp(w->Bdd_and(keep, e->bdd_exp));
  }
}

// ----- both aborts -----

// After the wires and the register (A = actif): the body is killed where the preemption
// fires, and a body that terminates in its starting instant ends the statement whatever z
// is (z is not tested in that instant).
Expression* Preemption::abortEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  Expression* z = condition->buildCurrentExpression(t, m);
  ACTIF = makeRegister("ACTIF" + name, "ACTIFPLUS" + name, m, t, &ACTIFPLUS);
  Signal* p_rtl = body->getRtl();
  Expression* not_reset = Not(getReset());
  t->createEquation(body->getSet(), getSet(), m);
  t->createEquation(body->getReset(), Or(And(ACTIF, And(not_reset, z)), getReset()), m, true);
  t->createEquation(getRtl(), Or(And(p_rtl, Np(z)), And(p_rtl, Not(ACTIF)), And(z, ACTIF)), m, true);
  t->createEquation(ACTIFPLUS, And(not_reset, And(Or(And(ACTIF, Np(z)), getSet()), Not(p_rtl))), m, true);
  return z;
}

void Preemption::compile(Module* m, EquationTable* t) {
  body->compile(m, t);
  createEquations(m, t);
}

// ----- Abort -----

void Abort::createEquations(Module* m, EquationTable* t) { abortEquations(m, t); }

Statement* Abort::duplicate(Module* m, EquationTable* t) {
  Statement* b = body->duplicate(m, t);
  const std::string n = copyName(m);
  return new Abort(n, m, fresh_condition(condition, m, t, n), b);
}

// ----- StrongAbort -----

void StrongAbort::compile(Module* m, EquationTable* t) {
  // The journal names w's manager: it goes on every way out, so that a branch copy destroyed
  // while an exception passes here holds no handle of its own.
  struct Forget {
    std::unique_ptr<Bddexpressionwood::journal>& journal;
    std::size_t& first;
    ~Forget() {
      journal.reset();
      first = 0;
    }
  } forget{body_changes, first_run_value};
  body_changes = std::make_unique<Bddexpressionwood::journal>(t->getBddexpressionWood(), keepsEmittedRail, m);
  first_run_value = m->run_values.size();
  body->compile(m, t);
  createEquations(m, t);
}

void StrongAbort::createEquations(Module* m, EquationTable* t) { mask(m, t, abortEquations(m, t)); }

void StrongAbort::mask(Module* m, EquationTable* t, Expression* z) {
  Bddexpressionwood* w = t->getBddexpressionWood();
  if (w == nullptr || w->man == nullptr) return;
  // False exactly where the preemption fires (z true and A), from the rails that the
  // circuit's own equations read.
  bdd g = w->Bdd_or(w->Bdd_or(z->getInitialBddValue(m, w), w->Bdd_not(z->getInitialBddStatus(m, w))),
                    w->Bdd_not(ACTIF->getInitialBddStatus(m, w)));
  if (w->man->Bdd_is_one_tautologic(g)) return;
  // Every merge into these equations is an OR, so old | (g & new) removes exactly what the
  // body added; an equation the body created is g & new.
  Bddexpressionwood::journal* changed = body_changes != nullptr && body_changes->size() != 0 ? body_changes.get() : nullptr;
  for (size_t c = 0; changed != nullptr && c < changed->size(); ++c) {
    const long id = changed->id(c);
    Bddexpression* e = w->slot(id);
    if (!hasDefinition(e) || !emittedRail(m, w, id)) continue;
    bdd before = changed->before(c);
    // g joins the terms of an equation the body created (or that was false before it),
    // folded once read: the guards of nested strong aborts, each made after the ones inside
    // it, fold from the deepest up.
    if (!bdd_initialised(before) || w->man->Bdd_is_zero_tautologic(before)) {
      e->append_and_exp(g);
      continue;
    }
    e->setBddExp(w->Bdd_or(before, w->Bdd_and(g, e->bdd_exp)));
  }
  // The values that the body's runs give: each a local of its own, defined once (at its
  // first occurrence) by the run.
  for (std::size_t i = first_run_value; i < m->run_values.size(); ++i) keep_rails_where(m->run_values[i], g, m, w);
}

Statement* StrongAbort::duplicate(Module* m, EquationTable* t) {
  Statement* b = body->duplicate(m, t);
  const std::string n = copyName(m);
  return new StrongAbort(n, m, fresh_condition(condition, m, t, n), b);
}
