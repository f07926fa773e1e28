/*
 * Compiles the timed statements into equations over their wires and a register ACTIF with next
 * state ACTIFPLUS. Each createEquations calls createWires and makeRegister before any equation
 * that reads getSet, getReset or ACTIF. Wait and SustainUntil build the condition z for the
 * instant being compiled. Copies take copyName(m) and a fresh condition, so they never share
 * registers with the original.
 */
#include "statement_time.h"

#include "equationtable.h"
#include "module.h"
#include "module_signal.h"
#include "statement_expr.h"

using namespace stmt_expr;

// ----- Pause -----

void Pause::compile(Module* m, EquationTable* t) {
  t->pre(m);
  createEquations(m, t);
}

void Pause::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  ACTIF = makeRegister("ACTIF" + name, "ACTIFPLUS" + name, m, t, &ACTIFPLUS);
  // ACTIF is latched, so a Pause set in instant n terminates exactly in instant n+1.
  t->createEquation(getRtl(), ACTIF, m);
  // A set in the same instant as a reset does not latch.
  t->createEquation(ACTIFPLUS, And(getSet(), Not(getReset())), m, true);
}

Statement* Pause::duplicate(Module* m, EquationTable*) { return new Pause(copyName(m), m); }

// ----- Wait -----

Wait::Wait(const std::string& n, Module* m, Expression* c) : Statement(n, m), condition(c) {}

void Wait::compile(Module* m, EquationTable* t) {
  t->pre(m);
  createEquations(m, t);
}

void Wait::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  Expression* z = condition->buildCurrentExpression(t, m);
  ACTIF = makeRegister("ACTIF" + name, "ACTIFPLUS" + name, m, t, &ACTIFPLUS);
  Expression* not_reset = Not(getReset());
  t->createEquation(getRtl(), And(ACTIF, z), m, true);
  // Example: set in instant 0 and z present only in instant 2 gives ACTIF in 1 and 2. Rtl is true
  // in 2, and ACTIFPLUS is false there.
  t->createEquation(ACTIFPLUS, Or(And(getSet(), not_reset), And(ACTIF, not_reset, Np(z))), m, true);
}

Statement* Wait::duplicate(Module* m, EquationTable* t) {
  const std::string n = copyName(m);
  return new Wait(n, m, fresh_condition(condition, m, t, n));
}

// ----- SustainUntil -----

SustainUntil::SustainUntil(const std::string& n, Module* m, Signal* s, Expression* c, Signal* v)
    : Statement(n, m),
      signal(s),
      signal_name(s != nullptr ? s->getOriginalName() : std::string()),
      value_signal(v),
      condition(c) {}

void SustainUntil::compile(Module* m, EquationTable* t) { createEquations(m, t); }

void SustainUntil::createEquations(Module* m, EquationTable* t) {
  createWires(m, t);
  // The register equation makes the value rail !status also before finalisation.
  ACTIF = makeRegister("ACTIF" + name, "ACTIFPLUS" + name, m, t, &ACTIFPLUS);
  Expression* z = condition->buildCurrentExpression(t, m);
  Expression* not_reset = Not(getReset());
  Expression* started = And(getSet(), not_reset);
  Expression* active = Or(ACTIF, started);
  // Because started counts, z present in the starting instant makes rtl true at once, and nothing
  // is latched.
  t->createEquation(ACTIFPLUS, And(Or(started, And(ACTIF, not_reset)), Np(z)), m, true);
  t->createEquation(getRtl(), And(active, z), m, true);
  // True while active and z is absent, bottom otherwise (not false), so that it merges
  // with the other emitters of the signal as an emission does.
  Expression* sustained = new ThenExpression(And(active, Np(z)), new TrueExpression());
  t->createUnifyEquation(signal, sustained, m, true);
  if (value_signal != nullptr) t->createUnifyEquation(value_signal, sustained, m, true);
}

Statement* SustainUntil::duplicate(Module* m, EquationTable* t) {
  const std::string n = copyName(m);
  Signal* s = fresh_local(signal);
  return new SustainUntil(n, m, s, fresh_condition(condition, m, t, n), fresh_value(m, t, value_signal, s, n));
}
