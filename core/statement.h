// The statement tree of a module body and its translation into circuit equations: the
// base class with the three wires of every statement (SET: started now, RESET: killed
// now, RTL: terminates now), the register helper, the compile pattern of the forks, and
// Local, the scope of local signals. The statement families are declared in
// statement_control.h, statement_parallel.h, statement_time.h, statement_preempt.h and
// statement_machine.h. Statements are never freed.
#ifndef STATEMENT_H
#define STATEMENT_H

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Module;
class Bddexpressionwood;
class EquationTable;
class Expression;
class Signal;
class SignalRef;
class State;
class Transition;

class Statement {
 public:
  Statement();
  Statement(const std::string& name, Module* module);

  // The statement's own equations, over its wires, its children's wires and its
  // registers; the base writes nothing.
  virtual void createEquations(Module* m, EquationTable* t);
  // Children first, then createEquations; the base writes nothing.
  virtual void compile(Module* m, EquationTable* t);
  virtual bool isAutomaton();
  virtual bool isParallel();
  virtual bool isSequence();
  // The automaton's containers; null in the base.
  virtual std::list<Transition*>* getTransitionList();
  virtual std::map<std::string, State*>* getStateTable();
  // Whether the statement can start again in the instant it terminates, so that a loop
  // around it needs a doubled body; the base answers true.
  virtual bool reincarnate();
  // A fresh copy of the subtree, without wires or registers, that can be compiled a
  // second time; the base returns null.
  virtual Statement* duplicate(Module* m, EquationTable* t);
  virtual ~Statement() = default;

  // Makes "SET" + name, "RESET" + name and "RTL" + name (wire flag set) in t's
  // equation system, stores them and adds them to m's locals in that order.
  void createWires(Module* m, EquationTable* t);

  // Ties the body to m by three equations of m's equation table: this SET := m's Set
  // wire, this RESET := m's Reset wire, m's RTL wire := this RTL. A missing wire of this
  // statement throws StatementWireException("set", "reset" or "rtl") before any
  // equation is made.
  void connectExternalWires(Module* m);

  const std::string& getName() const { return name; }
  void setName(const std::string& n) { name = n; }
  Module* getModule() const { return module; }
  void setModule(Module* m) { module = m; }
  // The wires; a missing one throws StatementWireException("set", "reset" or "rtl").
  Signal* getSet() const;
  Signal* getReset() const;
  Signal* getRtl() const;
  void setSet(Signal* s) { SET = s; }
  void setReset(Signal* s) { RESET = s; }
  void setRtl(Signal* s) { RTL = s; }
  bool hasWires() const { return SET != nullptr && RESET != nullptr && RTL != nullptr; }
  long getPertLevel() const { return pert_level; }
  void setPertLevel(long level) { pert_level = level; }

  std::string name;
  Module* module;
  Signal* SET;
  Signal* RESET;
  Signal* RTL;
  long pert_level;  // 0 until the equation system it was compiled into has been dated

 protected:
  // A register pair: current-state "ACTIF..." and next-state "ACTIFPLUS..." boolean
  // register signals in t's system, both appended to m's locals. The caller declares the
  // pair (addRegisterSignal) and gives the current state its register equation.
  static Signal* makeRegisterSignal(const std::string& name, Module* m, EquationTable* t);
  // makeRegisterSignal for both, addRegisterSignal, then the register equation of the
  // current state; returns the current state and stores the next one.
  static Signal* makeRegister(const std::string& current, const std::string& next, Module* m, EquationTable* t,
                              Signal** next_state);
  // Compiles child into t and, when its level is still 0, gives it t's PERT level.
  static void compileDated(Statement* child, Module* m, EquationTable* t);
  // Compiles child into its own copy of t's system (made by t->duplicate), dates it there
  // and merges the copy back into t; the copy is destroyed either way.
  static void compileInCopy(Statement* child, Module* m, EquationTable* t, EquationTable* copy);
  // The name of a copy: name + "_bis", or name + "_bis" + n (n = 2, 3, ...) when a copy
  // or a compiled statement of m already holds it.
  std::string copyName(Module* m) const;
  // Child's copy, null for a null child; copies of children, in order.
  static Statement* duplicateChild(Statement* child, Module* m, EquationTable* t);
  static std::vector<Statement*> duplicateAll(const std::vector<Statement*>& children, Module* m, EquationTable* t);
  // Sn and Pn: a count below 1 throws IllegalOperationException(operation, ...).
  void requireChildren(int count, const char* operation) const;
};

// The children of Sn and Pn, in order.
class NaryStatement : public Statement {
 public:
  NaryStatement(const std::string& name, Module* module, const std::vector<Statement*>& children = {})
      : Statement(name, module), children(children) {}

  // Appends a child (the source reader builds the statement child by child).
  void append(Statement* child) { children.push_back(child); }
  int getCount() const { return static_cast<int>(children.size()); }
  Statement* getChild(int i) const { return children[static_cast<std::size_t>(i)]; }

  std::vector<Statement*> children;
};

// A scope of local signals around a body. The signal list is shared, not copied.
class Local;
// Said at the scope's line, s being valued: a further incarnation of the scope shares its
// value with the one before.
void noteSharedValue(const Local* scope, Signal* s);
// While a scope's copy is made: the valued locals its copy declares afresh, each for the
// signal it replaces; empty elsewhere.
const std::map<Signal*, Signal*>& fresh_locals();
// s, or the fresh local that replaces it in the copy being made.
Signal* fresh_local(Signal* s);
// The value signal of an emission of clock copied as name: v itself, or, when the copy
// emits a fresh local or its value reads one, a new value signal bound to the value read
// in the fresh locals and clocked by clock (bottom in t until emitted when the clock is not
// fresh).
Signal* fresh_value(Module* m, EquationTable* t, Signal* v, Signal* clock, const std::string& name);

// The condition e of a statement copied as name: e itself, or, when it reads a fresh local
// (by presence, or in the value of a data condition), a new condition reading the fresh local,
// with a new data condition bound to a copy of the value where one reads it.
Expression* fresh_condition(Expression* e, Module* m, EquationTable* t, const std::string& name);

class Local : public Statement {
 public:
  Local(const std::string& name, Module* module, std::list<Signal*>* signals, Statement* body);

  // body.SET := SET, body.RESET := RESET, RTL := body.RTL.
  void createEquations(Module* m, EquationTable* t) override;
  // pushSignals, the body, createEquations; the scope then leaves m's local stack (also
  // when the body's compilation throws).
  void compile(Module* m, EquationTable* t) override;
  // Gives each scoped signal, and each signal bound to a valued one, a new bottom
  // occurrence in t's system that defines occurrence 0; a further incarnation of the
  // scope (the copy of a doubled loop body) gets a root of its own instead for each pure
  // signal, which stands for occurrence 0 while its body compiles: the two never share the
  // signal (a valued one's occurrence is chained to occurrence 0). Then pushes the map name -> signal at the front
  // of m's local stack. A signal without an occurrence in t's system throws
  // IllegalOperationException("Local:pushSignals: undefined signal", name); one without
  // a reference "Local::pushSignals: local signal without reference in signal manager".
  // The bound signals clocked by a valued scoped signal take an occurrence too.
  void pushSignals(Module* m, EquationTable* t);
  // The body's answer.
  bool reincarnate() override;
  // A copy of the body. A valued signal is declared afresh in the copy, so that the copy's
  // incarnation has its own value, where the body gives and reads it only by emissions,
  // sustains, conditions, automata and runs (no Mealy machine in the body, nor a run when the
  // copy is made in a copy of the module's system); the other signals are shared.
  Statement* duplicate(Module* m, EquationTable* t) override;
  // Whether the copy of this scope declares s afresh (see duplicate), in w's system.
  bool ownsValue(Signal* s, Module* m, Bddexpressionwood* w) const;

  std::list<Signal*>* getSignalList() const { return signal_list; }
  Statement* getBody() const { return body; }
  void setBody(Statement* b) { body = b; }

  std::list<Signal*>* signal_list;  // declared signals, in declaration order; may be null
  Statement* body;
  int line = 0;  // of the source's "local", 0 when not known

 private:
  void openOccurrence(Signal* s, Module* m, EquationTable* t);
  bool shares_values = false;  // the last signal opened is a valued one's further incarnation
  // What the body reads the scope's signals by, once asked (ownsValue).
  mutable bool read_apart_known = false;
  mutable bool body_read_apart = false;  // no Mealy machine in the body, guards of known forms
  mutable bool body_runs = false;        // a run in the body
  // The roots this incarnation set while its body compiles, each with the one it replaced.
  std::vector<std::pair<std::string, SignalRef*>> own_roots;
};

// Throws IllegalOperationException(operation, "not built yet"): the translations that
// later steps of the statement compiler provide.
[[noreturn]] void statementNotBuilt(const char* operation);

#endif
