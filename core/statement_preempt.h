// Preemption of a body by a condition, tested from the instant after the start (in the
// starting instant the body runs whatever the condition is). Register ACTIF + name: the
// body has been running since an earlier instant. Abort (the weak abort) lets the body
// run in the instant of preemption; StrongAbort also removes the emissions of that
// instant.
#ifndef STATEMENT_PREEMPT_H
#define STATEMENT_PREEMPT_H

#include <cstddef>
#include <memory>
#include <string>

#include "Bddexpression.h"
#include "bddpp.h"
#include "statement.h"

// What both aborts hold, and the circuit they share.
class Preemption : public Statement {
 public:
  Preemption(const std::string& name, Module* module, Expression* condition, Statement* body)
      : Statement(name, module), condition(condition), body(body) {}

  // The body, then createEquations.
  void compile(Module* m, EquationTable* t) override;

  Expression* condition;
  Statement* body;
  Signal* ACTIF = nullptr;
  Signal* ACTIFPLUS = nullptr;

 protected:
  // The wires, the register and Abort's equations; returns the condition as built for them.
  Expression* abortEquations(Module* m, EquationTable* t);
};

class Abort : public Preemption {
 public:
  using Preemption::Preemption;

  // Terminates when the body terminates and no preemption fires, or when it fires; a
  // body that terminates in its starting instant terminates the statement whatever the
  // condition is.
  void createEquations(Module* m, EquationTable* t) override;
  Statement* duplicate(Module* m, EquationTable* t) override;
};

// The circuit of Abort, then, where the preemption fires, the emissions of the body are
// removed: every output and plain local that the body emitted is bottom in that instant.
// Emissions made outside the body, before or after the statement, are kept.
class StrongAbort : public Preemption {
 public:
  using Preemption::Preemption;

  // Abort's equations, then the masking of the emissions that compile recorded the body
  // making (none when called alone).
  void createEquations(Module* m, EquationTable* t) override;
  // Compiles the body, recording the equations it changes, then createEquations.
  void compile(Module* m, EquationTable* t) override;
  Statement* duplicate(Module* m, EquationTable* t) override;

 private:
  // Each emission equation (occurrence 1 and later of the outputs and plain locals) that
  // the body changed becomes old | (g & now), g false where the preemption fires, old its
  // definition before the body; one the body created becomes g & now. Nothing without a BDD
  // manager or when g is true.
  void mask(Module* m, EquationTable* t, Expression* z);

  // The equations the body changed, each with its definition before, during compile: its
  // emission rails at least (what the strong aborts inside it changed comes as those only).
  std::unique_ptr<Bddexpressionwood::journal> body_changes;
  std::size_t first_run_value = 0;   // the module's first run value made by the body, during compile
};

// Both rails of x, where w defines them, ANDed with keep: what a strong preemption removes of
// the signals and values that what it kills gives.
void keep_rails_where(Signal* x, const bdd& keep, Module* m, Bddexpressionwood* w);

#endif
