#include "statement_automaton.h"

#include <stdlib.h>

#include <iostream>
#include <memory>
#include <set>

#include "Bddexpression.h"
#include "compilation.h"
#include "data.h"
#include "equationtable.h"
#include "expression.h"
#include "g_messages.h"
#include "module.h"
#include "module_signal.h"
#include "refusal.h"
#include "sexception.h"
#include "statement_machine.h"

namespace {

const char* const kAborted = "\n\n   --> compilation process aborted ...";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

void warn(const std::string& text) { fl_report_S(forms_box_kind::message, text); }

[[noreturn]] void abortCompilation(const std::string& text) { fl_exit_S(forms_box_kind::message, text, 1); }

// The equation of x's current status variable in w, made x := false (STAT) when absent.
Bddexpression* statusEquation(Signal* x, Module* m, Bddexpressionwood* w) {
  bdd var = x->getBddStatus(m, w);
  if (Bddexpression* e = w->exp_by_bdd(var)) return e;
  w->enter(x->getInternalName(), w, var, w->Bdd_zero(), 0, 0, Compilation::STAT);
  return w->exp_by_bdd(var);
}

void orStatus(Signal* x, bdd f, Module* m, Bddexpressionwood* w) {
  statusEquation(x, m, w)->append_or_exp(f);
  m->noteEmitted(x);
}

// The four-valued true of x: status AND NOT value.
bdd isTrue(Signal* x, Module* m, Bddexpressionwood* w) {
  return w->Bdd_and(x->getBddStatus(m, w), w->Bdd_not(x->getBddValue(m, w)));
}

// A wire's two equations: status := f, value := NOT f.
void defineWire(Signal* s, bdd f, Module* m, Bddexpressionwood* w, int status_kind, int value_kind) {
  std::string name = s->getName(m, w);
  w->enter(name, w, s->getBddStatus(m, w), f, 0, 0, status_kind);
  w->enter(name, w, s->getBddValue(m, w), w->Bdd_not(f), 0, 0, value_kind);
}

// Whether a transition's guard is a data condition, '[value: e]': a signal bound to e.
bool dataGuard(const Transition* t) {
  const Signal* s = dynamic_cast<const Signal*>(t->trigger);
  return s != nullptr && s->isValue();
}

// Why two transitions t and u (the later) of one source and one kind are refused, and how to
// write u.
std::string overlap_what(const Transition* t, const Transition* u) {
  const bool data = dataGuard(t) || dataGuard(u);
  std::string what = t->initial ? std::string("two start transitions") : "two transitions from state " + t->source->name;
  what += " can be taken in the same instant";
  if (data)
    what += ": each `[value: ...]` guard is a condition of its own, which the compiler cannot compare with another, "
            "so guards meant to exclude each other are taken as overlapping";
  const char* exclude = "exclude the other's condition from this one's guard, as `[B and not A]` beside `[A]`";
  std::string how;
  if (t->initial)
    how = data ? "start transitions do not yield to one another: give them guards on signals, one excluding the other's"
               : exclude;
  else if (u->kind == Transition::weak_kind)
    how = "make the other a strong transition (`->`), which this one yields to when both hold";
  else if (u->kind == Transition::strong_kind)
    how = "make this one a weak transition (`weak->`), which yields to the other when both hold";
  else
    how = "a state has one normal-termination transition: remove this one";
  if (!t->initial && !data && u->kind != Transition::termination_kind) how += ", or " + std::string(exclude);
  return what + "; " + how;
}

// Whether t, leaving a state that runs a module, ends the module's incarnation where a new one
// may start at once: it kills the module (a strong or weak transition), or it takes the
// module's end where the module can start again in the instant it ends.
bool restartsModule(const Transition* t) {
  return t->kind != Transition::termination_kind || t->source->run->reincarnate();
}

// Whether the module that run calls gives a local signal a value: restarted at its end in the
// same instance, its old incarnation and its new one would give that local one value.
bool givesLocalValues(const Run* run) {
  Module* k = run->called;
  for (ModuleTable* table : {Compilation::ModTable, Compilation::JxcModTable})
    if (k == nullptr && table != nullptr) k = table->get(run->called_name);
  if (k == nullptr || k->getDataTable() == nullptr) return false;
  for (const auto& entry : *k->getDataTable())
    if (Signal* c = entry.second->getClock())
      if (c->is_local) return true;
  return false;
}

const std::string& sourceName(const Transition* t) {
  static const std::string pre_existing = "pre-existing";
  return t->initial || t->source == nullptr ? pre_existing : t->source->name;
}

// A transition's trigger as the source writes it.
std::string triggerText(const Expression* e) {
  auto operand = [](const Expression* x) {
    const bool binary =
        dynamic_cast<const OrExpression*>(x) != nullptr || dynamic_cast<const AndExpression*>(x) != nullptr;
    return binary ? "(" + triggerText(x) + ")" : triggerText(x);
  };
  if (auto* x = dynamic_cast<const Signal*>(e)) return x->isValue() ? std::string("value: ...") : x->getOriginalName();
  if (auto* x = dynamic_cast<const OrExpression*>(e)) return operand(x->left) + " or " + operand(x->right);
  if (auto* x = dynamic_cast<const AndExpression*>(e)) return operand(x->left) + " and " + operand(x->right);
  if (auto* x = dynamic_cast<const NpExpression*>(e)) return "not " + operand(x->expr);
  if (auto* x = dynamic_cast<const NotExpression*>(e)) return "abs " + operand(x->expr);
  if (dynamic_cast<const FalseExpression*>(e) != nullptr) return "FF";
  if (dynamic_cast<const BottomExpression*>(e) != nullptr) return "~";
  return "TT";
}

// The signals a state emits, by their declared names (a value's signal left out).
std::string emittedNames(const std::vector<Signal*>& signals) {
  std::string names;
  for (const Signal* x : signals)
    if (!x->isValue()) names += (names.empty() ? "" : ", ") + x->getOriginalName();
  return names;
}

// A check that refuses the automaton: where, what is wrong and how to write it, for the
// refusal, then the system's text.
[[noreturn]] void refuse(int line, const std::string& what, const std::string& text) {
  note_refused_line(line, what);
  abortCompilation(text);
}

}  // namespace

// ----- Transition -----

bdd Transition::triggerable_bdd(Module* m, Bddexpressionwood* w) {
  if (trigger == nullptr) return w->Bdd_one();
  return w->Bdd_and(trigger->getBddStatus(m, w), w->Bdd_not(trigger->getBddValue(m, w)));
}

void ident_states_transitions(std::list<Transition*>::iterator it, int k, int* source_code, int* target_code) {
  Transition* t = *it;
  if (t->initial) {
    *source_code = 0;
  } else if (t->source != nullptr) {
    *source_code = t->source->code;
  } else {
    warn("PROBLEM DETECTED ABOUT FIRST STATE!!!");
    *source_code = 0;
  }
  if (t->target != nullptr) {
    *target_code = t->target->code;
  } else {
    // Without the final flag it ends in no state, and the automaton stops there without ending.
    if (!t->final) {
      const std::string text = "PROBLEM DETECTED ABOUT FINAL STATE!!!";
      if (t->line > 0)
        note_compile_line(t->line,
                          t->initial ? std::string("the start transition has no target state, so the automaton never "
                                                   "starts: name the state it starts in (`initial -> S;`)")
                                     : "this transition has no target state, so the automaton stops, without ending, "
                                       "when it takes it: name the state it enters (`" + sourceName(t) +
                                           " -> T;`), or write `final` before it to end the automaton there (`final " +
                                           sourceName(t) + " -> ;`)",
                          text);
      warn(text);
    }
    *target_code = (1 << k) - 1;
  }
}

// ----- Automaton: model and checks -----

namespace {

// Whether the body of m never ends: a Mealy machine, or an automaton without a final state or
// a final transition.
bool never_terminates(const Module* m) {
  Statement* body = m != nullptr ? m->getStatement() : nullptr;
  if (dynamic_cast<MealyMachine*>(body) != nullptr) return true;
  auto* a = dynamic_cast<Automaton*>(body);
  if (a == nullptr) return false;
  for (const auto& entry : *a->state_table)
    if (entry.second->final) return false;
  for (const Transition* t : *a->transition_list)
    if (t->final) return false;
  return true;
}

}  // namespace

Automaton::Automaton(const std::string& n, Module* m)
    : Statement(n, m), state_table(new std::map<std::string, State*>), transition_list(new std::list<Transition*>) {}

void Automaton::createEquations(Module*, EquationTable*) {
  throw IllegalOperationException("ModuleTable::createEquations()", "do not use ...");
}

State* Automaton::findState(std::map<std::string, State*>* table, const std::string& n) {
  if (table == nullptr) return nullptr;
  auto it = table->find(n);
  return it != table->end() ? it->second : nullptr;
}

void Automaton::check_syntax() {
  for (auto& entry : *state_table) {
    State* s = entry.second;
    if (!s->final) continue;
    const std::string& x = s->name;
    if (!s->moore.empty())
      refuse(s->line,
             "final state " + x + " emits " + emittedNames(s->moore) + ", but the automaton ends as it enters a final "
             "state, which emits nothing: emit " + emittedNames(s->moore) + " on the transitions into " + x +
                 " (`S / " + emittedNames(s->moore) + " -> " + x + ";`)",
             "ERROR: The FINAL state: " + quoted(x) + " must not have one (or several) Moore action!" + kAborted);
    if (s->run != nullptr)
      refuse(s->line,
             "final state " + x + " runs a module, but the automaton ends as it enters a final state: run the module "
             "in a state before " + x + " and leave that state with `normalterm-> " + x + "`",
             "ERROR: The FINAL state: " + quoted(x) + " must not run a module!" + kAborted);
  }
  for (Transition* t : *transition_list) {
    if (t->initial) continue;
    if (t->source == nullptr)
      refuse(t->line,
             "this transition names no state it leaves: write that state first (`S [A] -> T;`), or `initial` before "
             "the start transition",
             std::string("ERROR: A transition has no source state!") + kAborted);
    const std::string& x = t->source->name;
    if (t->source->final)
      refuse(t->line, "state " + x + " is final: the automaton ends there, and no transition leaves it",
             "ERROR: A transition beginning with the FINAL state: " + quoted(x) + " had been detected!" + kAborted);
    if (t->kind == Transition::termination_kind && t->trigger != nullptr && !t->trigger->isTrueExpr()) {
      const std::string to = t->target != nullptr ? t->target->name : std::string("S");
      const std::string c = triggerText(t->trigger);
      refuse(t->line,
             "a `normalterm->` transition is taken when the module of its state ends, and has no trigger: leave " + x +
                 " on " + c + " with a weak or strong transition (`" + x + " [" + c + "] weak-> " + to +
                 ";`), or test " + c + " inside the module that " + x + " runs",
             "ERROR: TRIGGER in the Normal Terminaison transition from " + quoted(x) + " is not supported!" + kAborted);
    }
  }
}

void Automaton::check_determinism(Module* m, Bddexpressionwood* w) {
  bddpp_manager* man = w->my_bdd_manager();
  for (auto it = transition_list->begin(); it != transition_list->end(); ++it) {
    Transition* t = *it;
    bdd g = t->triggerable_bdd(m, w);
    if (man->Bdd_is_zero_tautologic(g)) continue;
    for (auto jt = std::next(it); jt != transition_list->end(); ++jt) {
      Transition* u = *jt;
      // Start transitions all leave "pre-existing", whatever their kind.
      bool comparable = t->initial ? u->initial : !u->initial && u->source == t->source && u->kind == t->kind;
      if (!comparable || man->Bdd_is_zero_tautologic(man->Bdd_and(g, u->triggerable_bdd(m, w)))) continue;
      note_refused_line(u->line, overlap_what(t, u));
      abortCompilation("ERROR: Non determinist automaton: Several possible transitions from state \"" + sourceName(t) +
                       "\" " + kAborted);
    }
  }
}

bool Automaton::reincarnate() {
  std::set<const State*> started;
  for (const Transition* t : *transition_list)
    if (t->initial && t->target != nullptr && t->target->run != nullptr &&
        (t->kind == Transition::strong_kind || t->kind == Transition::weak_kind))
      started.insert(t->target);
  for (const Transition* t : *transition_list) {
    if (t->initial || started.count(t->source) == 0) continue;
    if ((t->final || (t->target != nullptr && t->target->final)) && restartsModule(t)) return true;
  }
  return false;
}

Statement* Automaton::duplicate(Module* m, EquationTable* t) {
  Automaton* copy = new Automaton(copyName(m), m);
  copy->position = position;
  copy->line = line;
  // In a scope's copy, the emissions and guards read and give its fresh locals, each value
  // signal bound anew under its own name.
  int values = 0;
  auto emitted = [&](const std::vector<Signal*>& list) {
    std::vector<Signal*> out;
    for (Signal* x : list) {
      DataBinding* b = m->getBinding(x->getInternalName());
      Signal* clock = b != nullptr ? b->getClock() : nullptr;
      out.push_back(clock == nullptr ? fresh_local(x)
                                     : fresh_value(m, t, x, fresh_local(clock),
                                                   copy->name + "_" + std::to_string(values++)));
    }
    return out;
  };
  std::map<State*, State*> image;
  for (auto& entry : *state_table) {
    State* s = new State(*entry.second);
    if (s->run != nullptr) s->run = static_cast<Run*>(s->run->duplicate(m, t));
    if (!fresh_locals().empty()) s->moore = emitted(s->moore);
    (*copy->state_table)[entry.first] = s;
    image[entry.second] = s;
  }
  auto mapped = [&image](State* s) { return s != nullptr ? image.at(s) : nullptr; };
  for (Transition* tr : *transition_list) {
    Transition* c = new Transition(*tr);
    c->source = mapped(tr->source);
    c->target = mapped(tr->target);
    if (!fresh_locals().empty()) {
      c->trigger = fresh_condition(tr->trigger, m, t, copy->name + "_" + std::to_string(values++));
      c->actions = new std::vector<Signal*>(emitted(*tr->actions));
    }
    copy->transition_list->push_back(c);
  }
  return copy;
}

// ----- Automaton: compilation -----

namespace {

// The states and transitions an automaton compiles to. A state that runs a module and that a
// transition re-enters from itself, killing the module (a strong or weak transition) or at the
// module's end where the module can start again in the instant it ends or gives a local a
// value, runs its module a second time as a surface (Run::surface): in the instant such a
// transition fires, the old incarnation reacts in the state's run (killed, or ending) and the
// new one starts in the surface, whose next states the registers of the state's run latch, so
// that the new incarnation goes on there from the next instant, as a loop restarts its body.
struct Layout {
  std::vector<State*> states;  // in name order
  std::list<Transition*> transitions;
  std::set<const Transition*> restarting;  // those that re-enter their state so
  std::map<State*, Run*> surface_of;

  Layout(Automaton& a, Module* m, EquationTable* T) : transitions(*a.transition_list) {
    for (auto& entry : *a.state_table) states.push_back(entry.second);
    for (Transition* t : transitions) {
      if (t->initial || t->source == nullptr || t->source->run == nullptr || t->target != t->source ||
          !(restartsModule(t) || givesLocalValues(t->source->run)))
        continue;
      restarting.insert(t);
      Run*& surface = surface_of[t->source];
      if (surface != nullptr) continue;
      surface = static_cast<Run*>(t->source->run->duplicate(m, T));
      surface->surface = true;
    }
  }

  Run* surfaceOf(State* s) const {
    auto it = surface_of.find(s);
    return it != surface_of.end() ? it->second : nullptr;
  }
};

// One compile of an automaton into T's system: the binary encoding under construction (the
// register bits and, per bit, the conditions under which the next state has the bit 0, zero,
// or 1, one) and, per transition, its end codes and its guard. The members after the
// encoding's are the steps of Automaton::compile, called in their order.
struct AutomatonCompile {
  Automaton& a;
  Layout& layout;
  Module* m;
  EquationTable* T;
  Bddexpressionwood* W;
  bdd S, R, notS, fire, term;
  int k;
  std::vector<bdd> cur, nxt, zero, one, guard, strongOut, weakOut;
  std::vector<int> src, tgt, kind;
  std::vector<std::vector<size_t>> leaving_code;  // per source code, its transitions in list order

  // The statement's own Set and Reset (the module's at the root) start and kill it; a kill
  // wins over a start in the same instant, as for every other statement.
  AutomatonCompile(Automaton& automaton, Layout& compiled, Module* module, EquationTable* table, int bits)
      : a(automaton), layout(compiled), m(module), T(table), W(table->getBddexpressionWood()),
        S(isTrue(a.getSet(), m, W)), R(isTrue(a.getReset(), m, W)), k(bits), cur(bits), nxt(bits),
        zero(bits, W->Bdd_zero()), one(bits, W->Bdd_zero()) {}

  bdd in(int code, std::vector<bdd>& regs) { return W->my_bdd_manager()->Minterm(code, k, regs.data()); }
  bdd inCurrent(int code) { return in(code, cur); }
  // Under c the next state is code.
  void load(int code, bdd c) {
    for (int i = 0; i < k; ++i) {
      bdd& side = (code >> i) & 1 ? one[i] : zero[i];
      side = W->Bdd_or(side, c);
    }
  }

  void readTransitions() {
    size_t count = layout.transitions.size(), j = 0;
    src.resize(count), tgt.resize(count), kind.resize(count), guard.resize(count);
    leaving_code.resize(static_cast<size_t>(1 << k));
    for (auto it = layout.transitions.begin(); it != layout.transitions.end(); ++it, ++j) {
      ident_states_transitions(it, k, &src[j], &tgt[j]);
      guard[j] = (*it)->triggerable_bdd(m, W);
      kind[j] = (*it)->kind;
      leaving_code[static_cast<size_t>(src[j])].push_back(j);
    }
  }

  // Where the strong transitions leave s (its module's outputs are preempted there), and where
  // its module is killed: a strong or weak transition leaves or the automaton is killed.
  std::pair<bdd, bdd> leaving(State* s) {
    bdd strong = W->Bdd_zero(), weak = W->Bdd_zero(), leave = R;
    for (size_t j : leaving_code[static_cast<size_t>(s->code)]) {
      bdd g = guard[j];
      if (kind[j] != Transition::strong_kind && kind[j] != Transition::weak_kind) continue;
      bdd& side = kind[j] == Transition::strong_kind ? strong : weak;
      bdd overlap = W->Bdd_and(side, g);
      if (!W->my_bdd_manager()->Bdd_is_zero_tautologic(overlap))
        abortCompilation("Error: Multiple behaviors about state:" + quoted(s->name) + " when " +
                         W->my_bdd_manager()->Print_sop_to_ESTEREL_String(overlap, 1));
      side = W->Bdd_or(side, g);
      leave = W->Bdd_or(leave, W->Bdd_and(inCurrent(s->code), g));
    }
    return {strong, leave};
  }

  // States that run a module: started on entry, killed where leaving says, outputs preempted
  // by the strong transitions. A state's run and its surface, killed by the automaton's kill
  // alone, compile together, and an equation they replaced (the Mealy machines of the two,
  // which take turns) keeps its definition before ORed in, as a merge of the system as it was
  // would: their machines keep false only where neither runs.
  void compileRuns() {
    for (State* s : layout.states) {
      if (s->run == nullptr) continue;
      std::pair<bdd, bdd> wires = leaving(s);
      Run* surface = layout.surfaceOf(s);
      std::vector<std::pair<Run*, bdd>> runs{{s->run, wires.second}};
      if (surface != nullptr) runs.emplace_back(surface, R);
      Bddexpressionwood::journal changed(W);
      for (auto& run : runs) run.first->compile_with_preemption(m, T, wires.first);
      for (size_t c = 0; c < changed.size(); ++c) {
        if (changed.widened(c)) continue;
        Bddexpression* e = W->slot(changed.id(c));
        bdd before = changed.before(c);
        if (bdd_initialised(before) && e != nullptr && e->getAbstraction() == 0) e->append_or_exp(before);
      }
      for (auto& [run, reset] : runs) {
        defineWire(run->getReset(), reset, m, W, Compilation::SWIRE, Compilation::VWIRE);
        defineWire(run->getSet(), W->Bdd_zero(), m, W, Compilation::SWIRE, Compilation::VWIRE);
      }
      if (surface != nullptr) latch(s->run, surface);
    }
  }

  // The registers of run latch, where surface starts, the next states surface gives: a next
  // state that nothing else reads (a latch of an automaton in run's module) takes the choice
  // itself, another is read by a new one, named after it and surface's suffix.
  void latch(Run* run, Run* surface) {
    Module* k = run->called;
    if (k->getRegisterList() == nullptr || m->getRegisterList() == nullptr) return;
    Bddexpressionwood* kw = k->getBddWood();
    bdd restart = isTrue(surface->getSet(), m, W);
    std::map<const Signal*, regclass*> by_current;
    for (regclass* r : *m->getRegisterList()) by_current[r->actual_var()] = r;
    for (const regclass* r : *k->getRegisterList()) {
      const std::string next = r->next_var()->getName(k, kw) + run->instance_suffix;
      Signal* current = m->getLocalSignal(r->actual_var()->getName(k, kw) + run->instance_suffix);
      Signal* own = m->getLocalSignal(next);
      Signal* fresh = m->getLocalSignal(r->next_var()->getName(k, kw) + surface->instance_suffix);
      auto it = by_current.find(current);
      if (current == nullptr || own == nullptr || fresh == nullptr || it == by_current.end())
        throw IllegalOperationException("Automaton: register of a restarted run not found", next);
      const long sid = own->getBddStatusId(m, W), vid = own->getBddValueId(m, W);
      Bddexpression* status = W->slot(sid);
      Bddexpression* value = W->slot(vid);
      if (status != nullptr && value != nullptr && status->getAbstraction() == 0 && value->getAbstraction() == 0 &&
          W->readers(sid).empty() && W->readers(vid).empty()) {
        status->setBddExp(W->Bdd_ite(restart, fresh->getBddStatus(m, W), status->bdd_exp));
        value->setBddExp(W->Bdd_ite(restart, fresh->getBddValue(m, W), value->bdd_exp));
        continue;
      }
      Signal* l = new Signal(next + surface->instance_suffix, m, W, true);
      m->getLocalSignalList()->push_back(l);
      W->enter(l->getInternalName(), W, l->getBddStatus(m, W),
               W->Bdd_ite(restart, fresh->getBddStatus(m, W), own->getBddStatus(m, W)), 0, 0, Compilation::SREG);
      W->enter(l->getInternalName(), W, l->getBddValue(m, W),
               W->Bdd_ite(restart, fresh->getBddValue(m, W), own->getBddValue(m, W)), 0, 0, Compilation::VREG);
      it->second->next_var(l);
    }
  }

  // Per source code, where a strong and where a weak transition leaves it.
  void leavingGuards() {
    strongOut.assign(static_cast<size_t>(1 << k), W->Bdd_zero()), weakOut = strongOut;
    size_t j = 0;
    for (Transition* t : layout.transitions) {
      size_t c = static_cast<size_t>(src[j]);
      if (t->kind == Transition::strong_kind) strongOut[c] = W->Bdd_or(strongOut[c], guard[j]);
      if (t->kind == Transition::weak_kind) weakOut[c] = W->Bdd_or(weakOut[c], guard[j]);
      ++j;
    }
  }

  // Each transition: where it fires (c, out of a start) and emits (e), its target loaded
  // under c, its actions, the Moore signals of a weak one's source; then each state's Run set
  // where a transition enters the state, its surface where one re-enters it so. A Run's Set is
  // written once whole: where the modules of two states read each other's start (one ends at
  // once and a normal termination leaves its state for the other), the system meets a cycle
  // that it breaks by inlining the Sets into their readers as they are then.
  void fireTransitions() {
    fire = W->Bdd_zero(), term = W->Bdd_zero(), notS = W->Bdd_not(S);
    std::vector<std::vector<bdd>> entered(layout.states.size()), restarted(layout.states.size());
    size_t j = 0;
    for (Transition* t : layout.transitions) {
      int from = src[j], to = tgt[j];
      size_t f = static_cast<size_t>(from);
      bdd g = guard[j++], c = W->Bdd_zero(), e = W->Bdd_zero();
      if ((t->kind == Transition::strong_kind || t->kind == Transition::weak_kind) && t->initial) {
        c = e = W->Bdd_and(S, g);
      } else if (t->kind == Transition::strong_kind || t->kind == Transition::weak_kind) {
        const bool unguarded = t->trigger == nullptr || dynamic_cast<TrueExpression*>(t->trigger) != nullptr;
        if (t->kind == Transition::strong_kind && unguarded && t->source != nullptr &&
            t->source == t->target && t->source->run != nullptr && t->line > 0) {
          const std::string x = t->source->name;
          note_compile_line(t->line,
                            "this transition has no guard, so it leaves state " + x + " in every instant and enters "
                            "it again: the module that " + x + " runs is killed in every instant before its outputs "
                            "are emitted, and started anew; give it a guard (`" + x + " [A] -> " + x + ";`), or "
                            "remove it to let " + x + "'s module run",
                            std::string());
        }
        e = W->Bdd_and(inCurrent(from), g);
        if (t->kind == Transition::weak_kind) e = W->Bdd_and(e, W->Bdd_not(strongOut[f]));
        c = W->Bdd_and(e, notS);
      } else if (t->kind == Transition::termination_kind) {
        if (t->source == nullptr || t->source->run == nullptr) {
          const std::string x = sourceName(t), text = "Warning: No found Run module about state " + x +
                                                      ": Normal Terminaison has no effect ...";
          if (t->line > 0)
            note_compile_line(t->line,
                              "state " + x + " runs no module, so this `normalterm->` transition, taken when the "
                              "module of its state ends, is never taken: run a module in " + x + " (`state: " + x +
                              " run M;`), or leave " + x + " with a weak or strong transition (`" + x + " [A] -> " +
                              (t->target != nullptr ? t->target->name : std::string("S")) + ";`)",
                              text);
          warn(text);
        } else {
          if (t->line > 0 && never_terminates(t->source->run->called)) {
            const std::string x = sourceName(t), called = t->source->run->called_name;
            note_compile_line(t->line,
                              "state " + x + " runs module " + called + ", which never ends, so this `normalterm->` "
                              "transition, taken when the module of its state ends, is never taken: leave " + x +
                              " with a weak or strong transition (`" + x + " [A] -> " +
                              (t->target != nullptr ? t->target->name : std::string("S")) + ";`), or run a module "
                              "that ends",
                              std::string());
          }
          e = W->Bdd_and(inCurrent(from), isTrue(t->source->run->getRtl(), m, W));
          e = W->Bdd_and(e, W->Bdd_not(W->Bdd_or(strongOut[f], weakOut[f])));
          c = W->Bdd_and(e, notS);
        }
      } else {
        warn("Warning: Skipping TRANSITION " + std::to_string(from) + " " + std::to_string(to) + ": unknown type ...");
      }
      fire = W->Bdd_or(fire, c);
      load(to, c);
      // The end reads the registers and the guards, not the start, so that a loop may restart
      // the automaton in the instant it ends; only a start transition into a final state ends
      // it where it starts.
      const bool ends = t->final || (t->target != nullptr && t->target->final);
      if (ends) term = W->Bdd_or(term, t->initial ? c : e);
      for (Signal* x : *t->actions) orStatus(x, e, m, W);
      // A weakly left state emits its Moore signals in the instant it is left, also where the
      // transition ends the automaton and a loop starts it again in that instant.
      if (t->kind == Transition::weak_kind && !t->initial && t->source != nullptr)
        for (Signal* x : t->source->moore) orStatus(x, ends ? e : c, m, W);
      // A state entered at the start emits its Moore signals in that instant also where a kill
      // takes the automaton back out at once (the registers keep no state then).
      if (t->initial && t->target != nullptr)
        for (Signal* x : t->target->moore) orStatus(x, W->Bdd_and(c, R), m, W);
      if (t->target != nullptr && t->target->run != nullptr)
        (layout.restarting.count(t) != 0 ? restarted : entered)[static_cast<size_t>(t->target->code - 1)].push_back(c);
    }
    for (State* s : layout.states) {
      setWhere(s->run, entered[static_cast<size_t>(s->code - 1)]);
      setWhere(layout.surfaceOf(s), restarted[static_cast<size_t>(s->code - 1)]);
    }
  }

  // run's Set: the OR of c (none: left false).
  void setWhere(Run* run, std::vector<bdd>& c) {
    if (c.empty()) return;
    Signal* set = run->getSet();
    W->exp_by_bdd(set->getBddStatus(m, W))->append_terms(Bddexpression::or_op, c);
    for (bdd& f : c) f = W->Bdd_not(f);
    W->exp_by_bdd(set->getBddValue(m, W))->append_terms(Bddexpression::and_op, c);
  }

  // A state no transition leaves stays; Reset clears every bit, also where a start transition
  // fires; a final state sets them all.
  void holdResetAndFinal() {
    for (State* s : layout.states) {
      bdd here = inCurrent(s->code);
      bdd stay = W->Bdd_and(W->Bdd_and(W->Bdd_not(W->Bdd_reduce(fire, here)), here), notS);
      load(s->code, stay);
    }
    for (int i = 0; i < k; ++i) {
      zero[i] = W->Bdd_or(zero[i], R);
      one[i] = W->Bdd_and(one[i], W->Bdd_not(R));
    }
    for (State* s : layout.states) {
      if (!s->final) continue;
      bdd f = W->Bdd_and(inCurrent(s->code), notS);
      for (int i = 0; i < k; ++i) {
        one[i] = W->Bdd_or(one[i], f);
        zero[i] = W->Bdd_and(zero[i], W->Bdd_not(f));
      }
    }
  }

  // Every region where neither side holds goes to code 0, the inactive state.
  void defineNextStates(const std::vector<Signal*>& next) {
    for (int i = 0; i < k; ++i) {
      Signal* x = next[static_cast<size_t>(i)];
      W->enter(x->getInternalName(), W, x->getBddStatus(m, W), one[i], 0, 0, Compilation::SREG);
      W->enter(x->getInternalName(), W, x->getBddValue(m, W), W->Bdd_not(one[i]), 0, 0, Compilation::VREG);
    }
    for (State* s : layout.states)
      for (Signal* x : s->moore) orStatus(x, in(s->code, nxt), m, W);
    defineWire(a.getRtl(), term, m, W, Compilation::STAT, Compilation::VAL);
  }
};

}  // namespace

void Automaton::compile(Module* m, EquationTable* T) {
  check_syntax();
  createWires(m, T);
  check_determinism(m, T->getBddexpressionWood());
  // The states take the codes 1 to n in name order, on k bits.
  Layout layout(*this, m, T);
  int n = static_cast<int>(layout.states.size()), code = 1, k = 1;
  for (State* s : layout.states) s->code = code++;
  while ((1 << k) < n + 2) ++k;
  AutomatonCompile c(*this, layout, m, T, k);
  // A second automaton of the module (a copy, say) names its registers after itself.
  std::string suffix = m->getName();
  if (m->getLocalSignal("reg0" + suffix) != nullptr) suffix += "_" + name;
  current.assign(static_cast<size_t>(k), nullptr);
  next.assign(static_cast<size_t>(k), nullptr);
  for (size_t i = 0; i < current.size(); ++i) {
    current[i] = makeRegisterSignal("reg" + std::to_string(i) + suffix, m, T);
    next[i] = makeRegisterSignal("reg" + std::to_string(i) + "next" + suffix, m, T);
    m->addRegisterSignal(current[i], next[i], 0);
    T->createRegisterEquation(current[i], m);
    c.cur[i] = current[i]->getBddStatus(m, c.W);
    c.nxt[i] = next[i]->getBddStatus(m, c.W);
  }
  c.readTransitions();
  c.compileRuns();
  c.leavingGuards();
  c.fireTransitions();
  c.holdResetAndFinal();
  c.defineNextStates(next);
}
