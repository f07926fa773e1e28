// Bindings of valued signals, run declarations, inclusion of a compiled sub-module and
// the deep copy of a module.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Bddexpression.h"
#include "compilation.h"
#include "data.h"
#include "equationtable.h"
#include "g_exit.h"
#include "interface.h"
#include "module.h"
#include "module_signal.h"
#include "sexception.h"
#include "signal_manager.h"

namespace {

int take_indexation() {
  int n = DataExpr::Indexation;
  DataExpr::Indexation = static_cast<int>(static_cast<unsigned>(n) + 1u);
  return n;
}

// Gives s the value type of src (a signal of src_module) when src is valued there.
void value_like(Signal* s, Module* m, Bddexpressionwood* w, const Signal* src, Module* src_module) {
  SignalRef* r = src->getSignalRef(src_module, src_module->getBddWood());
  if (r != nullptr && r->isValued()) s->setValueType(r->getType(), m, w);
}

// The variables of every occurrence of s in sub's system w: occurrence 0 alone for an input
// or a data signal.
std::list<long> rails(const Signal* s, Module* sub, Bddexpressionwood* w) {
  if (s->is_local || s->is_wire || s->is_output) return s->getAllBddId(sub, w);
  return {s->getInitialBddStatusId(sub, w), s->getInitialBddValueId(sub, w)};
}

// What an instance of sub is in the instant it starts: a copy of sub's system over sub's
// manager where every register's current state is its initial value, propagated, holding only
// what the outputs, the end, the registers' next states (which the caller latches: the
// instance has no registers), the Mealy machines' wires and the values of that instant read;
// the bindings whose clock may be present then, and the variables kept.
struct Surface {
  std::unique_ptr<Bddexpressionwood> wood;
  std::vector<char> used;  // by variable of sub's manager
  std::set<const DataBinding*> bindings;

  bool uses(long id) const { return id >= 0 && id < static_cast<long>(used.size()) && used[static_cast<size_t>(id)]; }
  bool uses(const Signal* s, Module* sub) const {
    for (long id : rails(s, sub, sub->getBddWood()))
      if (uses(id)) return true;
    return false;
  }

  explicit Surface(Module* sub);

 private:
  Module* sub;
  Bddexpressionwood* sw;  // sub's system
  std::set<long> roots;   // what the instance must hold
  // The occurrences of a local or an output, by variable (-1: none), and each group.
  std::vector<long> group;
  std::vector<std::vector<long>> groups;
  std::vector<long> work;  // marked, their dependences not yet

  void copy_system();
  void root(const Signal* x);
  void take_roots();
  void start_registers();
  std::set<long> held() const;
  void propagate(const std::vector<const DataBinding*>& waiting);
  void group_occurrences();
  void mark(long id);
  void mark_signal(const Signal* x);
  bool on(const DataBinding* b) const;
  void mark_reached(std::vector<const DataBinding*>& waiting);
};

Surface::Surface(Module* m) : sub(m), sw(m->getBddWood()) {
  copy_system();
  take_roots();
  std::vector<const DataBinding*> waiting;
  if (const std::map<std::string, DataBinding*>* table = sub->getDataTable())
    for (const auto& entry : *table) waiting.push_back(entry.second);
  propagate(waiting);
  group_occurrences();
  mark_reached(waiting);
  wood->keep_equations(used);
}

// A copy of sub's system over sub's manager.
void Surface::copy_system() {
  sw->settle();
  const int shared = sw->get_common_bdd_manager();
  sw->set_common_bdd_manager(1);
  wood = std::make_unique<Bddexpressionwood>(sw);
  sw->set_common_bdd_manager(shared);
}

void Surface::root(const Signal* x) {
  for (long id : rails(x, sub, sw))
    if (id >= 0) roots.insert(id);
}

// The outputs, the end, the registers' next states and the Mealy machines' wires.
void Surface::take_roots() {
  if (std::list<Signal*>* outputs = sub->getOutputSignalList())
    for (const Signal* o : *outputs) root(o);
  if (sub->getRtl() != nullptr) root(sub->getRtl());
  start_registers();
  for (const auto& [defined, machine] : sub->machine_definitions) {
    for (const char* rail : {"_s_", "_v_"})
      if (long id = sw->Index_var_by_name(rail + defined); id >= 0) roots.insert(id);
    for (const Signal* x : {machine.active, machine.start, machine.next}) root(x);
  }
}

// Every register's current state is its initial value; its next state, a plain local of the
// instance, is a root.
void Surface::start_registers() {
  std::list<regclass*>* registers = sub->getRegisterList();
  if (registers == nullptr) return;
  Bddexpressionwood* w = wood.get();
  for (const regclass* r : *registers) {
    Signal* c = r->actual_var();
    const bool one = r->is_initialy_true() != 0;
    w->enter(c->getInternalName(), w, w->Bdd_var_by_index(c->getBddStatusId(sub, sw)),
             one ? w->Bdd_one() : w->Bdd_zero(), 0, 0, Compilation::STAT);
    w->enter(c->getInternalName(), w, w->Bdd_var_by_index(c->getBddValueId(sub, sw)),
             one ? w->Bdd_zero() : w->Bdd_one(), 0, 0, Compilation::VAL);
    Signal* n = r->next_var();
    if (Bddexpression* e = w->slot(n->getBddStatusId(sub, sw))) e->setUserType(Compilation::STAT);
    if (Bddexpression* e = w->slot(n->getBddValueId(sub, sw))) e->setUserType(Compilation::VAL);
    root(n);
  }
}

// What the inclusion rewrites after (the outputs its run masks, the occurrences Mealy machines
// define or feed, the next states) is read as it will be, not as a constant.
std::set<long> Surface::held() const {
  std::set<long> kept = roots;
  for (const auto& [fed, machines] : sub->idle_machines) {
    std::vector<std::string> names{fed};
    for (const Module::FeedingMachine& machine : machines)
      for (const Module::MachineCopy& copy : machine.copies)
        names.insert(names.end(), copy.defined.begin(), copy.defined.end());
    for (const std::string& name : names)
      for (const char* rail : {"_s_", "_v_"})
        if (long id = sw->Index_var_by_name(rail + name); id >= 0) kept.insert(id);
  }
  return kept;
}

// The registers' initial values propagated, the held variables and the bindings' clocks kept.
void Surface::propagate(const std::vector<const DataBinding*>& waiting) {
  std::set<long> clocks;
  for (const DataBinding* b : waiting)
    if (const Signal* clock = b->getClock())
      for (long id : rails(clock, sub, sw)) clocks.insert(id);
  std::set<long> hold = held();
  std::set<long> kept = hold;
  kept.insert(clocks.begin(), clocks.end());
  std::list<int> none;
  wood->constants_propagation(none, kept, hold);
}

// The occurrences of a local or an output go together: one kept keeps them all.
void Surface::group_occurrences() {
  const long n = wood->Nb_bdd_vars();
  group.assign(static_cast<size_t>(n), -1);
  for (std::list<Signal*>* l : {sub->getOutputSignalList(), sub->getLocalSignalList()}) {
    if (l == nullptr) continue;
    for (const Signal* x : *l) {
      groups.emplace_back();
      for (long id : rails(x, sub, sw))
        if (id >= 0 && id < n) {
          group[static_cast<size_t>(id)] = static_cast<long>(groups.size() - 1);
          groups.back().push_back(id);
        }
    }
  }
  used.assign(static_cast<size_t>(n), 0);
}

void Surface::mark(long id) {
  const long n = static_cast<long>(used.size());
  if (id < 0 || id >= n || used[static_cast<size_t>(id)] != 0) return;
  const long g = group[static_cast<size_t>(id)];
  for (long x : g >= 0 ? groups[static_cast<size_t>(g)] : std::vector<long>{id})
    if (used[static_cast<size_t>(x)] == 0) {
      used[static_cast<size_t>(x)] = 1;
      work.push_back(x);
    }
}

void Surface::mark_signal(const Signal* x) {
  for (long id : rails(x, sub, sw)) mark(id);
}

// A binding counts where its clock may be present (an equation that is not constant false),
// or, without clock, where its signal is read.
bool Surface::on(const DataBinding* b) const {
  const Signal* clock = b->getClock();
  if (clock == nullptr) return uses(b->getSignal(), sub);
  Bddexpressionwood* w = wood.get();
  for (long id : rails(clock, sub, sw)) {
    const Bddexpression* e = w->slot(id);
    if (uses(id) || (e != nullptr && (e->getAbstraction() != 0 || !bdd_initialised(e->bdd_exp) ||
                                      w->Bdd_is_tautology(e->bdd_exp, 0) == 0)))
      return true;
  }
  return false;
}

// What the roots read, and the bindings that count with what they read, until none is added.
void Surface::mark_reached(std::vector<const DataBinding*>& waiting) {
  for (long id : roots) mark(id);
  for (bool grew = true; grew;) {
    while (!work.empty()) {
      long id = work.back();
      work.pop_back();
      if (const Bddexpression* e = wood->slot(id))
        for (long d : e->set_of_var_dependances()) mark(d);
    }
    grew = false;
    for (auto it = waiting.begin(); it != waiting.end();) {
      const DataBinding* b = *it;
      if (!on(b)) {
        ++it;
        continue;
      }
      bindings.insert(b);
      mark_signal(b->getSignal());
      if (b->getClock() != nullptr) mark_signal(b->getClock());
      std::unique_ptr<std::set<Signal*>> read(b->getValue()->computeDependencySet());
      if (read != nullptr)
        for (const Signal* x : *read) mark_signal(x);
      it = waiting.erase(it);
      grew = true;
    }
  }
}

// The signals of sub as signals of m in wood, named with suffix and given to interface: locals
// for sub's inputs, outputs (each occurrence), locals and wires, data for its data. A surface
// gives only the locals and data it uses, none of them a register.
void include_signals(Module* m, Module* sub, Interface* interface, const std::string& suffix, Bddexpressionwood* wood,
                     const Surface* surface) {
  Bddexpressionwood* sw = sub->getBddWood();
  auto make_local = [&](Signal* s) {
    s->is_local = true;
    s->is_input = false;
    s->is_output = false;
    s->is_instance = true;
  };
  // A local of m named occurrence + suffix, valued like src.
  auto local_like = [&](Signal* src, const std::string& occurrence) {
    Signal* s = new Signal(src->getOriginalName(), occurrence + suffix, m, wood);
    make_local(s);
    value_like(s, m, wood, src, sub);
    m->addLocalSignal(s);
    return s;
  };
  // Locals for occurrences n .. 1 of src, named after the occurrence names in sub.
  auto further_occurrences = [&](Signal* src) {
    for (int k = src->getCurrentOccurrence(sw); k >= 1; --k) {
      SignalRef* r = sub->getSignalManager()->getSignalRefByOccurrence(src, k);
      local_like(src, r != nullptr ? r->getCurrentName() : src->getInternalName() + "_" + std::to_string(k));
    }
  };

  if (std::list<Signal*>* l = sub->getInputSignalList())
    for (Signal* in : *l) interface->addInput(in->getOriginalName(), local_like(in, in->getInternalName()));
  if (std::list<Signal*>* l = sub->getDataSignalList())
    for (Signal* d : *l) {
      if (surface != nullptr && !surface->uses(d, sub)) continue;
      Signal* s = new Signal(d->getOriginalName(), d->getInternalName() + suffix, m, wood);
      s->is_input = true;
      s->is_instance = true;
      m->addDataSignal(s);
      interface->addData(d->getInternalName(), s);
    }
  if (std::list<Signal*>* l = sub->getOutputSignalList())
    for (Signal* o : *l) {
      further_occurrences(o);
      interface->addOutput(o->getOriginalName(), local_like(o, o->getInternalName()));
    }
  if (std::list<Signal*>* l = sub->getLocalSignalList())
    for (Signal* loc : *l) {
      if (surface != nullptr && !surface->uses(loc, sub)) continue;
      const bool reg = loc->is_register && surface == nullptr;
      Signal* s = new Signal(loc->getOriginalName(), loc->getInternalName() + suffix, m, wood, reg);
      make_local(s);
      if (loc->is_wire && (surface == nullptr || !loc->is_register)) s->is_wire = true;
      value_like(s, m, wood, loc, sub);
      further_occurrences(loc);
      m->local_signal_list->push_back(s);
      interface->addLocal(loc->getInternalName(), s);
    }
  for (Signal* wire : {sub->getSet(), sub->getReset(), sub->getRtl()}) {
    if (wire == nullptr) continue;
    Signal* s = new Signal(wire->getName(sub, sw) + suffix, m, wood);
    make_local(s);
    s->is_wire = true;
    m->addLocalSignal(s);
  }
}

// The registers of sub as registers of m, over the locals include_signals made for theirs.
void include_registers(Module* m, Module* sub, Interface* interface, const std::string& suffix) {
  Bddexpressionwood* sw = sub->getBddWood();
  if (std::list<regclass*>* l = sub->getRegisterList())
    for (regclass* r : *l) {
      std::string current = r->actual_var()->getName(sub, sw) + suffix;
      std::string next = r->next_var()->getName(sub, sw) + suffix;
      Signal* c = m->getLocalSignal(current);
      if (c == nullptr)
        throw IllegalOperationException("Module::includeCompiledModule: register signal not found", current);
      Signal* n = m->getLocalSignal(next);
      if (n == nullptr)
        throw IllegalOperationException("Module::includeCompiledModule: register signal not found", next);
      c->is_wire = c->is_register = true;
      n->is_wire = n->is_register = true;
      regclass* copy = new regclass(c, n, r->is_initialy_true());
      if (m->register_list == nullptr) m->register_list = new std::list<regclass*>;
      m->register_list->push_back(copy);
      interface->addRegister(copy);
    }
}

// The register of sub whose next state is the occurrence called next there, or null.
const regclass* register_with_next(Module* sub, const std::string& next) {
  if (std::list<regclass*>* registers = sub->getRegisterList())
    for (const regclass* r : *registers)
      if (r->next_var()->getName(sub, sub->getBddWood()) == next) return r;
  return nullptr;
}

// The instance's copy of the occurrence called name in sub.
Signal* instance_copy(Module* m, const std::string& name, const std::string& suffix) {
  Signal* copy = m->getLocalSignal(name + suffix);
  if (copy == nullptr) throw IllegalOperationException("Module::includeCompiledModule: signal not found", name + suffix);
  return copy;
}

// Where the instance of sub under suffix runs machine (active or starting).
bdd machine_runs(Module* m, Module* sub, const Module::MachineWires& machine, const std::string& suffix,
                 Bddexpressionwood* wood) {
  auto status_of = [&](Signal* s) {
    return instance_copy(m, s->getName(sub, sub->getBddWood()), suffix)->getBddStatus(m, wood);
  };
  return wood->Bdd_or(status_of(machine.active), status_of(machine.start));
}

// The equations of sub's Mealy machines in the instance, kept to the instants each machine
// runs, so that every run of the instance reacts as the module alone does from its start:
// a signal they define is false while its machine neither runs nor starts, and a register
// they drive holds its initial value while its machine will not run in the next instant
// (next := running ? next : initial), so that a run starts from it.
void keep_machines_to_their_runs(Module* m, Module* sub, const std::string& suffix, Bddexpressionwood* wood,
                                 bool surface) {
  for (const auto& entry : sub->machine_definitions) {
    Signal* defined = instance_copy(m, entry.first, suffix);
    const Module::MachineWires& machine = entry.second;
    Bddexpression* status = wood->slot(defined->getBddStatusId(m, wood));
    if (status == nullptr || !bdd_initialised(status->bdd_exp)) continue;
    // A surface's copy of a register's next state is a plain local: sub tells the register.
    if (const regclass* r = defined->is_register || surface ? register_with_next(sub, entry.first) : nullptr) {
      bdd running = instance_copy(m, machine.next->getName(sub, sub->getBddWood()), suffix)->getBddStatus(m, wood);
      bdd held = r->is_initialy_true() != 0 ? wood->Bdd_not(running) : wood->Bdd_zero();
      status->setBddExp(wood->Bdd_or(wood->Bdd_and(running, status->bdd_exp), held));
      continue;
    }
    bdd runs = machine_runs(m, sub, machine, suffix, wood);
    status->setBddExp(wood->Bdd_and(runs, status->bdd_exp));
    Bddexpression* value = wood->slot(defined->getBddValueId(m, wood));
    if (value != nullptr && bdd_initialised(value->bdd_exp) && !defined->is_wire)
      value->setBddExp(wood->Bdd_or(wood->Bdd_and(runs, value->bdd_exp), wood->Bdd_not(runs)));
  }
}

// The output of sub of which occurrence is one, or null.
Signal* output_of(Module* sub, const std::string& occurrence) {
  SignalRef* r = sub->getSignalManager()->getSignalRefByName(occurrence);
  Signal* o = r != nullptr ? sub->getOutputSignal(r->getOriginalName()) : nullptr;
  return o != nullptr && o->getInternalName() == r->getInternalName() ? o : nullptr;
}

// Records that the copy of a machine keyed key (ACTIF active, SET start) defines the
// occurrence defined that feeds the signal whose machines are fed.
void feed(std::vector<Module::FeedingMachine>& fed, const std::string& key, const std::string& active,
          const std::string& start, const std::string& defined) {
  auto machine = std::find_if(fed.begin(), fed.end(), [&](const Module::FeedingMachine& f) { return f.key == key; });
  if (machine == fed.end()) machine = fed.insert(fed.end(), Module::FeedingMachine{key, {}});
  auto copy = std::find_if(machine->copies.begin(), machine->copies.end(),
                           [&](const Module::MachineCopy& c) { return c.active == active && c.start == start; });
  if (copy == machine->copies.end()) copy = machine->copies.insert(machine->copies.end(), {active, start, {}});
  if (std::find(copy->defined.begin(), copy->defined.end(), defined) == copy->defined.end())
    copy->defined.push_back(defined);
}

// The machines recorded in sub as feeding its root occurrence root, under the instance's
// names, as feeding what fed stands for; keyed by run, unless empty.
void feed_as_instance(std::vector<Module::FeedingMachine>& fed, const std::vector<Module::FeedingMachine>& machines,
                      const std::string& suffix, const std::string& run) {
  for (const Module::FeedingMachine& machine : machines)
    for (const Module::MachineCopy& copy : machine.copies)
      for (const std::string& defined : copy.defined)
        feed(fed, run.empty() ? machine.key : run + "/" + machine.key, copy.active + suffix, copy.start + suffix,
             defined + suffix);
}

// Whether root occurrence name is that of an output of sub.
bool output_root(Module* sub, const std::string& name) {
  Signal* o = sub->getOutputSignal(name);
  SignalRef* r = o != nullptr ? sub->getSignalManager()->getSignalRefByOccurrence(o, 0) : nullptr;
  return r != nullptr && r->getCurrentName() == name;
}

}  // namespace

// ----- bindings -----

DataBinding* Module::getBinding(const std::string& key) const {
  if (data_table == nullptr) return nullptr;
  auto it = data_table->find(key);
  return it != data_table->end() ? it->second : nullptr;
}

void Module::removeBinding(const std::string& key) {
  if (data_table != nullptr) data_table->erase(key);
}

void Module::addBinding(DataBinding* b) { addBinding(b, getBddWood()); }

void Module::storeBinding(const std::string& key, DataBinding* b) {
  if (data_table == nullptr) data_table = new std::map<std::string, DataBinding*>;
  auto [at, added] = data_table->try_emplace(key, b);
  if (!added) at->second = b;
  if (added && new_binding_keys != nullptr) new_binding_keys->push_back(key);
  if (const Signal* clock = b->getClock()) keys_by_clock[clock->getInternalName()].push_back(key);
}

std::vector<DataBinding*> Module::clockedBindings(const Signal* clock) const {
  std::vector<DataBinding*> found;
  const std::string& name = clock->getInternalName();
  auto it = keys_by_clock.find(name);
  if (data_table == nullptr || it == keys_by_clock.end()) return found;
  std::vector<std::string>& keys = it->second;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  auto clocked = [&](const std::string& key) {
    auto entry = data_table->find(key);
    const DataBinding* b = entry != data_table->end() ? entry->second : nullptr;
    return b != nullptr && b->getClock() != nullptr && b->getClock()->getInternalName() == name;
  };
  keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const std::string& key) { return !clocked(key); }),
             keys.end());
  for (const std::string& key : keys) found.push_back(data_table->at(key));
  return found;
}

void Module::addBinding(DataBinding* b, Bddexpressionwood* wood) { storeBinding(b->getSignal()->getName(this, wood), b); }

namespace {

// VALUE_SIGNAL abstract equations of both rails of s: s is dated after the signals that
// e reads. An expression that reads no signal (constants only) gets them too, over no
// variable: without an equation the condition would never be computed.
void learn_value_dependences(Module* m, Signal* s, DataExpr* e) {
  std::unique_ptr<std::set<Signal*>> read(e->computeDependencySet());
  Bddexpressionwood* w = m->getBddWood();
  std::set<long> deps;
  if (read != nullptr)
    for (Signal* r : *read) {
      long sid = r->getBddStatusId(m, w);
      long vid = r->getBddValueId(m, w);
      if (sid >= 0) deps.insert(sid);
      if (vid >= 0) deps.insert(vid);
    }
  for (long id : {s->getBddStatusId(m, w), s->getBddValueId(m, w)}) w->enter(id, w, deps, "VALUE_SIGNAL", 0, 0);
}

}  // namespace

Signal* Module::addSignalBinding(DataExpr* e, const std::string& prefix) {
  int n = take_indexation();
  Signal* s = new Signal("IData_" + prefix + std::to_string(n), this, getBddWood());
  if (e->getType().empty()) e->computeType(this);
  s->setValueType(e->getType(), this);
  s->is_value = true;
  storeBinding(s->getInternalName(), new DataBinding(s, e));
  learn_value_dependences(this, s, e);
  return s;
}

Signal* Module::addSignalBinding(DataExpr* e, Signal* s) {
  s->is_value = true;
  storeBinding(s->getInternalName(), new DataBinding(s, e));
  learn_value_dependences(this, s, e);
  return s;
}

Signal* Module::addSignalBinding(DataExpr* e, Signal* s, Signal* clock) {
  if (clock != nullptr) {
    clock->is_clock = true;
    storeBinding(s->getInternalName(), new DataBinding(s, e, clock));
  } else {
    storeBinding(s->getInternalName(), new DataBinding(s, e));
  }
  s->is_value = true;
  return s;
}

Signal* Module::addSignalBinding(DataExpr* e, const std::string& prefix, Signal* clock) {
  if (clock == nullptr) throw IllegalOperationException("Module::addSignalBinding: no clock signal", prefix);
  clock->is_clock = true;
  int n = take_indexation();
  Signal* s = new Signal(clock->getInternalName() + "Data_" + prefix + std::to_string(n), this, getBddWood());
  if (e->getType().empty()) e->computeType(this);
  s->setValueType(e->getType(), this);
  s->is_value = true;
  storeBinding(s->getInternalName(), new DataBinding(s, e, clock));
  return s;
}

std::list<Signal*>* Module::getSignalBindingByClock(Signal* clock) const {
  if (data_table == nullptr) return nullptr;
  std::list<Signal*>* bound = new std::list<Signal*>;
  for (DataBinding* b : clockedBindings(clock)) bound->push_back(b->getSignal());
  if (bound->empty()) {
    delete bound;
    g_exit(10, "Module::getSignalBindingByClock: no binding for signal: " + clock->getInternalName() + "\n");
  }
  return bound;
}

std::list<DataBinding*>* Module::getDataBindingByClock(Signal* clock) const {
  if (data_table == nullptr || data_table->empty()) return nullptr;
  std::vector<DataBinding*> clocked = clockedBindings(clock);
  return clocked.empty() ? nullptr : new std::list<DataBinding*>(clocked.begin(), clocked.end());
}

// ----- run declarations -----

void Module::addRunDecl(const std::string& module_name, const std::string& file, const std::string& directory) {
  if (run_decl_table != nullptr && run_decl_table->count(module_name) != 0)
    throw IllegalOperationException("Run module already exists: ", module_name);
  if (run_decl_table == nullptr) run_decl_table = new std::map<std::string, std::string*>;
  (*run_decl_table)[module_name] = new std::string(directory + "/" + file);
}

std::string* Module::getModuleLocation(const std::string& module_name) const {
  if (run_decl_table == nullptr) return nullptr;
  auto it = run_decl_table->find(module_name);
  return it != run_decl_table->end() ? it->second : nullptr;
}

// ----- inclusion -----

void Module::includeCompiledModule(Module* sub, Interface* interface, const std::string& suffix,
                                   Bddexpressionwood* wood, bool surface) {
  std::unique_ptr<Surface> start = surface ? std::make_unique<Surface>(sub) : nullptr;
  include_signals(this, sub, interface, suffix, wood, start.get());
  if (!surface) include_registers(this, sub, interface, suffix);
  std::string instance_suffix = suffix;
  wood->Include_wood_instance(surface ? *start->wood : *sub->getBddWood(), instance_suffix);
  keep_machines_to_their_runs(this, sub, suffix, wood, surface);
  // The machines feeding sub's locals go on feeding them in the instance.
  for (const auto& [root, machines] : sub->idle_machines) {
    if (output_root(sub, root)) continue;
    if (surface && !start->uses(sub->getBddWood()->Index_var_by_name("_s_" + root))) continue;
    feed_as_instance(idle_machines[root + suffix], machines, suffix, "");
    if (sub->emitted_otherwise.count(root) != 0) emitted_otherwise.insert(root + suffix);
  }
  if (sub->getReincarnate()) reincarnate = true;
  if (std::map<std::string, DataBinding*>* table = sub->getDataTable())
    for (const auto& entry : *table)
      if (!surface || start->bindings.count(entry.second) != 0)
        addBinding(entry.second->instanciate(interface, this, wood), wood);
}

void Module::machinesTakeTurns(Module* sub, const std::vector<std::string>& suffixes, Bddexpressionwood* wood) {
  for (const auto& entry : sub->machine_definitions) {
    std::vector<std::pair<Bddexpression*, bdd>> values;  // each instance's value equation, and when it runs
    bdd none = wood->Bdd_one();
    for (const std::string& suffix : suffixes) {
      Signal* defined = getLocalSignal(entry.first + suffix);
      if (defined == nullptr || defined->is_register || defined->is_wire) break;
      Bddexpression* value = wood->slot(defined->getBddValueId(this, wood));
      if (value == nullptr || !bdd_initialised(value->bdd_exp)) break;
      bdd runs = machine_runs(this, sub, entry.second, suffix, wood);
      values.emplace_back(value, runs);
      none = wood->Bdd_and(none, wood->Bdd_not(runs));
    }
    if (values.size() != suffixes.size()) continue;  // a register's, or not defined in every instance
    for (auto& [value, runs] : values) value->setBddExp(wood->Bdd_or(wood->Bdd_and(runs, value->bdd_exp), none));
  }
}

void Module::noteEmitted(const Signal* s) {
  if (SignalRef* r = signal_manager->getSignalRefByOccurrence(s, 0)) emitted_otherwise.insert(r->getCurrentName());
}

void Module::feedFromRun(Module* sub, const std::string& suffix, const std::string& run, const std::string& formal,
                         Signal* actual) {
  Signal* o = sub->getOutputSignal(formal);
  SignalRef* root = signal_manager->getSignalRefByOccurrence(actual, 0);
  if (o == nullptr || root == nullptr) return;
  SignalRef* own = sub->getSignalManager()->getSignalRefByOccurrence(o, 0);
  if (sub->getStatement() == nullptr || own == nullptr || sub->emitted_otherwise.count(own->getCurrentName()) != 0)
    emitted_otherwise.insert(root->getCurrentName());
  auto machines = own != nullptr ? sub->idle_machines.find(own->getCurrentName()) : sub->idle_machines.end();
  std::vector<std::pair<std::string, MachineWires>> direct;
  for (const auto& entry : sub->machine_definitions)
    if (output_of(sub, entry.first) == o) direct.push_back(entry);
  if (direct.empty() && machines == sub->idle_machines.end()) return;
  std::vector<FeedingMachine>& fed = idle_machines[root->getCurrentName()];
  Bddexpressionwood* sw = sub->getBddWood();
  for (const auto& [defined, machine] : direct) {
    std::string active = machine.active->getName(sub, sw);
    feed(fed, run + "/" + active, active + suffix, machine.start->getName(sub, sw) + suffix, defined + suffix);
  }
  if (machines != sub->idle_machines.end()) feed_as_instance(fed, machines->second, suffix, run);
}

// ----- copy -----

Module::Module(Module& m)
    : name(m.name),
      input_signal_list(new std::list<Signal*>),
      output_signal_list(new std::list<Signal*>),
      local_signal_list(new std::list<Signal*>),
      data_signal_list(new std::list<Signal*>),
      register_list(new std::list<regclass*>),
      reincarnate(m.reincarnate),
      finalised(m.finalised),
      current_instance(m.current_instance),
      local_stack(m.local_stack),
      signal_manager(new SignalManager) {
  // The copy of the equation system (its equations included) gets its own manager.
  Bddexpressionwood* from = m.getBddWood();
  int shared = from->get_common_bdd_manager();
  from->set_common_bdd_manager(0);
  Bddexpressionwood* w = new Bddexpressionwood(from);
  from->set_common_bdd_manager(shared);
  compilation = new EquationTable(name, w);

  auto copy_list = [&](std::list<Signal*>* src, std::list<Signal*>* to) {
    if (src == nullptr) return;
    for (Signal* s : *src) to->push_back(new Signal(*s, this, w, &m));
  };
  copy_list(m.input_signal_list, input_signal_list);
  copy_list(m.output_signal_list, output_signal_list);
  copy_list(m.local_signal_list, local_signal_list);
  copy_list(m.data_signal_list, data_signal_list);
  auto copy_wire = [&](Signal* s) -> Signal* {
    if (s == nullptr) return nullptr;
    Signal* c = new Signal(*s, this, w, &m);
    c->is_wire = true;
    return c;
  };
  set_wire = copy_wire(m.set_wire);
  reset_wire = copy_wire(m.reset_wire);
  rtl_wire = copy_wire(m.rtl_wire);
  if (m.register_list != nullptr)
    for (regclass* r : *m.register_list)
      register_list->push_back(new regclass(getLocalSignal(r->actual_var()->getInternalName()),
                                            getLocalSignal(r->next_var()->getInternalName()),
                                            r->is_initialy_true()));
  if (m.data_table != nullptr) {
    data_table = new std::map<std::string, DataBinding*>;
    for (const auto& entry : *m.data_table) storeBinding(entry.first, new DataBinding(*entry.second, this, &m));
  }
}
