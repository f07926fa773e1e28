// C target: the equation writer (node networks over one shared node array, the variables
// passed by pointer written through "*"), and the module writer of the body and header
// files, whose SystemC flavour differs only in the occurrences it names and the handling
// of the bindings.
#include <cstdlib>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Bddexpression.h"
#include "compilation.h"
#include "data.h"
#include "g_exit.h"
#include "gen_c_writer.h"
#include "gen_equations.h"
#include "gen_files.h"
#include "module.h"
#include "module_signal.h"
#include "signal_manager.h"

// ===================================================================================
// Equations
// ===================================================================================

CNames::CNames(const std::list<std::string>& pointer_names, const std::string& prefix, const std::string& suffix)
    : pointers(pointer_names.begin(), pointer_names.end()), prefix(prefix), suffix(suffix) {}

// Only bare names are looked up: the set is filled with the names exactly as given, so a name that
// already has the prefix or suffix never matches.
bool CNames::pointer(const std::string& bare) const { return pointers.count(bare) != 0; }

// Both parts are added around every name, pointer or not. For example, prefix "s_", bare "A" and
// suffix "_x" give "s_A_x".
std::string CNames::written(const std::string& bare) const { return prefix + bare + suffix; }

// A pointer variable is read as "(*name)", so a "!" or "&&" written before or after it applies to
// the value it points to. For example, "O" in the pointer set is read as "(*O)".
std::string CNames::read(const std::string& bare) const {
  return pointer(bare) ? "(*" + written(bare) + ")" : written(bare);
}

// One line per unmarked node under n, the then successor and the else successor first.
// The node writer of the manager has one text around every variable; here a variable
// read through a pointer gets its own.
void put_c_network(std::ostream& os, bddpp_manager* man, const CNames& names, const std::string& A,
                   bdd_node* n) {
  // Marks make each shared node get one line per pass. A caller must clear the marks first, as
  // C_put_equation and put_system_equations do, or nodes left marked by an earlier pass are never
  // written. A null node writes nothing.
  if (n == nullptr || n->is_marked()) return;
  n->mark();
  // A terminal node is written as the constant true "!0". Any complement is applied where the node
  // is referenced, through its link type.
  if (bdd_node_is_terminal(n)) {
    os << "   " << A << "[" << n->global_id() << "]= !0;\n";
    return;
  }
  std::string x = names.read(man->Name_var_by_index(n->var_index()));
  // A node that is just its variable is copied straight from the variable, with no child lines.
  if (bdd_node_is_bare_variable(n)) {
    os << "  " << A << "[" << n->global_id() << "]= " << x << ";\n";
    return;
  }
  // The children are written first, so their array slots are already set when this node's line
  // reads them.
  put_c_network(os, man, names, A, n->then_node());
  put_c_network(os, man, names, A, n->else_node());
  // The node is written as "x && then || !x && else", with the else child complemented when its
  // link type is -1. For example, node 7 on variable a with then 3 and complemented else 5 gives
  // "A[7]= a && A[3] || !a && !A[5];".
  os << "  " << A << "[" << n->global_id() << "]= " << x << " && " << A << "[" << n->then_node()->global_id()
     << "]" << " || " << "!" << x << " && " << (n->else_link_type() == -1 ? "!" : "") << A << "["
     << n->else_node()->global_id() << "]" << ";\n";
}

void put_c_equation(Bddexpression& e, std::ostream& os, const std::string& A, const CNames& names) {
  bddpp_manager* man = e.my_bdd_manager();
  // Nothing is written when there is no manager or when either the variable or the expression is
  // uninitialised.
  if (man == nullptr || !bdd_initialised(e.bdd_var) || !bdd_initialised(e.bdd_exp)) return;
  std::string bare = man->Name_var_by_bdd(e.bdd_var);
  // A pointer variable is assigned through "*". Both forms take three characters, so the equations
  // line up.
  std::string left = (names.pointer(bare) ? "  *" : "   ") + names.written(bare);
  // An expression that is a single variable becomes a plain copy, with no node lines.
  if (man->Bdd_is_var(e.bdd_exp)) {
    os << left << "= " << names.read(man->Name_var_by_bdd(e.bdd_exp)) << ";";
    return;
  }
  put_c_network(os, man, names, A, e.bdd_exp.node());
  // Link type 1 is a direct reference; any other value negates the node's slot. For example, a
  // complemented node 12 gives "= !A[12];".
  os << left << "= " << (e.bdd_exp.link_type() == 1 ? "" : "!") << A << "[" << e.bdd_exp.node()->global_id()
     << "];";
}

// No prefix or suffix: names are written bare.
void put_c(Bddexpression& e, std::ostream& os, const std::string& A, std::list<std::string>& pointer_names) {
  put_c_equation(e, os, A, CNames(pointer_names, "", ""));
}

void put_c(Bddexpression& e, std::ostream& os, const std::string& A, std::list<std::string>& pointer_names,
           const std::string& prefix, const std::string& suffix) {
  put_c_equation(e, os, A, CNames(pointer_names, prefix, suffix));
}

namespace {

// put_system_equations clears the marks once for the whole system, so a node written for an
// earlier equation is reused by later ones.
void put_c_system(Bddexpressionwood& w, std::ostream& os, const std::string& A, const CNames& names) {
  put_system_equations(w, os, [&](Bddexpression& e) { put_c_equation(e, os, A, names); });
}

}  // namespace

void Put_c(Bddexpressionwood& w, std::ostream& os, const std::string& A, std::list<std::string>& pointer_names) {
  put_c_system(w, os, A, CNames(pointer_names, "", ""));
}

void Put_c(Bddexpressionwood& w, std::ostream& os, const std::string& A, std::list<std::string>& pointer_names,
           const std::string& prefix, const std::string& suffix) {
  put_c_system(w, os, A, CNames(pointer_names, prefix, suffix));
}

// A missing SignalRef gives false, so the caller treats such an id as a value rail.
bool is_status_rail(Module& m, long id) {
  Bddexpressionwood* w = m.getBddWood();
  SignalRef* ref = m.getSignalManager()->getSignalRefById(id, w);
  return ref != nullptr && ref->getBddStatusId(w) == id;
}

void put_abstract_equation(Module& m, Bddexpression& e, long id, DataBinding& b, std::ostream& os,
                           const char* indent, void (DataExpr::*writer)(std::ostream&, Module*)) {
  // The value rail of a data condition is false when the condition holds.
  bool value_rail = !is_status_rail(m, id);
  // For example, a value rail X gives "X = !(expr);" and a status rail gives "X = expr;".
  os << indent << e.my_bddname() << " = " << (value_rail ? "!(" : "");
  (b.getValue()->*writer)(os, &m);
  os << (value_rail ? ")" : "") << ";\n";
}

DataBinding* abstract_binding(Module& m, const std::string& signal_name) {
  DataBinding* b = m.getBinding(signal_name);
  if (b == nullptr) {
    // Only this branch is reached without a binding; after it, the code returns b.
    g_exit(1, "***error: abstract equation without bindind for:" + signal_name + "\n");
  }
  return b;
}

void Module::C_put_equation(std::ostream& os, const std::string& A, std::list<std::string>& pointer_names) {
  Bddexpressionwood* w = getBddWood();
  // Without a wood or a manager nothing is written, not even the node lines.
  if (w == nullptr || w->my_bdd_manager() == nullptr) return;
  bddpp_manager* man = w->my_bdd_manager();
  // The marks are cleared once for the whole module, so the node array slots written for one
  // equation are shared by all later equations.
  man->Bdd_global_clear_marks();
  CNames names(pointer_names, "", "");
  // Variables are read through the pointer syntax of the output parameters. A clock's value stem
  // is the name of its occurrence-0 status variable, so the block writes "<stem>_val".
  GuardedValues values(
      *this, os, [&](long id) { return names.read(man->Name_var_by_index(id)); },
      [&](Signal* clock) { return man->Name_var_by_index(clock->getInitialBddStatusId(this, w)); }, " || ",
      &DataExpr::C_put);
  values.write([&](long id, Bddexpression& e) {
    // A data condition is not written from its BDD: its binding's C expression is written instead,
    // and an abstract equation without a binding goes to abstract_binding's error path.
    if (e.getAbstraction() != 0) {
      put_abstract_equation(*this, e, id, *abstract_binding(*this, getSignalNameById(id, w)), os, "  ",
                            &DataExpr::C_put);
      return;
    }
    put_c_equation(e, os, A, names);
    // put_abstract_equation ends its own line, but put_c_equation does not, so the line end is
    // added here.
    os << "\n";
  });
}

std::vector<long> presence_ids(Module& m, Signal* s, const std::set<long>& used) {
  Bddexpressionwood* w = m.getBddWood();
  SignalManager* sm = m.getSignalManager();
  std::vector<long> later;
  // Occurrences 0 through the current one are scanned. A reference that is missing, not defined in
  // w, or whose status variable the equations never use is skipped.
  for (int k = 0; k <= s->getCurrentOccurrence(w); ++k) {
    SignalRef* r = sm->getSignalRefByOccurrence(s, k);
    if (r == nullptr || !r->isDefinedWood(w) || used.count(r->getBddStatusId(w)) == 0) continue;
    // If occurrence 0 is used it is returned alone, without looking at later ones. For example,
    // with 0 unused and 1 and 3 used the result is {id1, id3}; with 0 used it is {id0}.
    if (k == 0) return {r->getBddStatusId(w)};
    later.push_back(r->getBddStatusId(w));
  }
  return later;
}

std::string presence_condition(Module& m, Signal* s, const std::set<long>& used,
                               const std::function<std::string(long)>& name, const std::string& or_text,
                               const std::string& none_text) {
  std::string condition;
  // For example, ids named a and b with " || " give "a || b"; with no ids the result is none_text,
  // which is "0" in CModuleWriter.
  for (long id : presence_ids(m, s, used)) condition += (condition.empty() ? "" : or_text) + name(id);
  return condition.empty() ? none_text : condition;
}

void put_guarded_value(Module& m, std::ostream& os, const std::string& guard, const std::string& Q,
                       const std::string& V, DataBinding& b, void (DataExpr::*writer)(std::ostream&, Module*),
                       bool first) {
  // The output has this shape: if (guard) { if (V) { Q_val = value; } else { Q_val = T_zero; } }.
  // The inner else is written only for Q's first block.
  os << "   if (" << guard << ") \n"
     << "      {\n"
     << "          if (" << V << ") \n"
     << "            {\n"
     << "               " << Q << "_val = ";
  (b.getValue()->*writer)(os, &m);
  os << ";\n"
     << "            }\n";
  // Later blocks of the same Q have no else, so a later emission that is absent keeps the value
  // set by an earlier block instead of resetting it to zero.
  if (first)
    os << "         else\n"
       << "            {\n"
       << "               " << Q << "_val = " << b.getClock()->getValueType(&m) << "_zero;\n"
       << "            }\n";
  os << "         }\n";
}

// The used set is taken once, here, from the module's wood, so the module must have a wood when
// this is built.
GuardedValues::GuardedValues(Module& m, std::ostream& os, std::function<std::string(long)> name,
                             std::function<std::string(Signal*)> value, const std::string& or_text,
                             void (DataExpr::*writer)(std::ostream&, Module*))
    : m(m), os(os), name(std::move(name)), value(std::move(value)), or_text(or_text), writer(writer),
      used(m.getBddWood()->Set_of_index_used_variables()) {}

namespace {

// The binding of the emission whose status variable is id, when its clock is a local that
// is present at some time: its block follows the equation of id.
DataBinding* emission_binding(Module& m, long id, const std::set<long>& used) {
  // The result is null for a missing slot, a data condition, no binding, no clock, an output clock
  // (the module writers handle those groups), a value rail, or a clock that presence_ids finds
  // never present.
  Bddexpressionwood* w = m.getBddWood();
  Bddexpression* e = w->slot(id);
  if (e == nullptr || e->getAbstraction() != 0) return nullptr;
  DataBinding* b = m.getBinding(m.getSignalNameById(id, w));
  Signal* clock = b != nullptr ? b->getClock() : nullptr;
  if (clock == nullptr || clock->isOutput() || !is_status_rail(m, id)) return nullptr;
  return presence_ids(m, clock, used).empty() ? nullptr : b;
}

}  // namespace

std::vector<std::string> GuardedValues::reads(DataExpr* e, const std::string& except) const {
  std::vector<std::string> out;
  // The returned set is owned here and freed on return. A null set means nothing is read.
  std::unique_ptr<std::set<Signal*>> read(e->computeDependencySet());
  if (read == nullptr) return out;
  // Only locals that are keys of blocks_left, which are clocks with blocks, are kept. Leaving out
  // except stops a block whose value reads its own clock from waiting for itself, since that
  // clock's count would include the block.
  for (Signal* s : *read)
    if (blocks_left.count(s->getInternalName()) != 0 && s->getInternalName() != except)
      out.push_back(s->getInternalName());
  return out;
}

GuardedValues::Item GuardedValues::item(long id) {
  Item i{id, nullptr, {}};
  Bddexpressionwood* w = m.getBddWood();
  // Only data conditions get reads. A plain equation waits only for delayed dependencies, which
  // ready checks.
  if (w->slot(id)->getAbstraction() != 0)
    if (DataBinding* b = m.getBinding(m.getSignalNameById(id, w))) i.reads = reads(b->getValue(), "");
  return i;
}

bool GuardedValues::ready(const Item& i) const {
  for (const std::string& r : i.reads)
    if (blocks_left.at(r) > 0) return false;
  if (i.block != nullptr) {
    // A block waits until every tested variable that has an equation is written. Variables without
    // an equation, such as inputs, were never added to waiting.
    for (long id : i.block->waiting)
      if (done.count(id) == 0) return false;
    return true;
  }
  // Only what waits holds an equation back: the earliest order puts the rest before it.
  if (!delayed.empty())
    for (long d : m.getBddWood()->slot(i.id)->set_of_var_dependances())
      if (d != i.id && delayed.count(d) != 0) return false;
  return true;
}

void GuardedValues::settle() {
  // The scan restarts after each item written. Writing one item can release others, and put can
  // change pending, which invalidates the iterator, hence the break.
  for (bool again = true; again;) {
    again = false;
    for (auto it = pending.begin(); it != pending.end(); ++it)
      if (ready(*it)) {
        // The item is moved out and erased before put, because put may recurse into settle and
        // push to pending.
        Item i = std::move(*it);
        pending.erase(it);
        put(std::move(i));
        again = true;
        break;
      }
  }
}

void GuardedValues::put(Item i) {
  if (i.block != nullptr) {
    put(*i.block);
    // Each block written lowers its clock's count. When the count reaches zero, items that read
    // that local become ready.
    --blocks_left[i.block->clock];
    return;
  }
  Bddexpressionwood* w = m.getBddWood();
  // The equation leaves delayed before it is written, so the settle below can release the
  // equations that waited on it.
  delayed.erase(i.id);
  (*equation)(i.id, *w->slot(i.id));
  done.insert(i.id);
  settle();
  DataBinding* b = emission_binding(m, i.id, used);
  if (b == nullptr) return;
  // One block per emission, after its status equation (after the value equation too, the
  // block would test the value rail, which is false when the emission is present).
  Signal* clock = b->getClock();
  // Q is the clock's value stem, V is the emission's own variable, and the reads leave out the
  // clock, as in reads.
  Item block{i.id,
             std::make_unique<Block>(Block{"", value(clock), w->slot(i.id)->my_bddname(),
                                           b, clock->getInternalName(), {}}),
             reads(b->getValue(), clock->getInternalName())};
  // The guard names every presence variable. Those whose equation exists but is not yet written go
  // into waiting.
  for (long id : presence_ids(m, clock, used)) {
    block.block->guard += (block.block->guard.empty() ? "" : or_text) + name(id);
    if (w->slot(id) != nullptr && done.count(id) == 0) block.block->waiting.insert(id);
  }
  // A block that is not ready waits in pending; settle writes it later. A block written now may
  // release others, hence the settle after it.
  if (!ready(block)) {
    pending.push_back(std::move(block));
    return;
  }
  put(std::move(block));
  settle();
}

void GuardedValues::write(const std::function<void(long, Bddexpression&)>& eq) {
  // The callback is kept only for the duration of write and reset at the end, because it points to
  // the caller's argument.
  equation = &eq;
  Bddexpressionwood* w = m.getBddWood();
  std::list<long> order = w->earliest_sort();
  // All blocks are counted before any item is built, so that reads and ready already see every
  // local clock that has blocks.
  for (long id : order)
    if (DataBinding* b = emission_binding(m, id, used)) ++blocks_left[b->getClock()->getInternalName()];
  for (long id : order) {
    if (w->slot(id) == nullptr) continue;
    Item i = item(id);
    // An equation that has to wait is put in delayed, so the equations that read it wait too.
    if (ready(i)) {
      put(std::move(i));
    } else {
      delayed.insert(id);
      pending.push_back(std::move(i));
    }
  }
  // What still waits (a cycle of values, a variable no equation writes), in order.
  while (!pending.empty()) {
    Item i = std::move(pending.front());
    pending.erase(pending.begin());
    put(std::move(i));
  }
  equation = nullptr;
}

void GuardedValues::put(const Block& b) {
  // The insert succeeds only the first time a Q is seen, so only Q's first block writes the zero
  // branch.
  put_guarded_value(m, os, b.guard, b.Q, b.V, *b.binding, writer, valued.insert(b.Q).second);
}

// ===================================================================================
// Module writer
// ===================================================================================

CModuleWriter::CModuleWriter(Module& m, std::ostream& body, std::ostream& header, bool systemc)
    : m(m), body(body), header(header), systemc(systemc), M(m.getName()), w(m.getBddWood()),
      man(w != nullptr ? w->my_bdd_manager() : nullptr) {}

long CModuleWriter::statusId(Signal* s, bool input) const {
  // For example, an input is named by its current-occurrence rail and an output by its
  // occurrence-0 rail, which is the parameter the caller passes.
  return input ? s->getBddStatusId(&m, w) : s->getInitialBddStatusId(&m, w);
}

long CModuleWriter::valueId(Signal* s, bool input) const {
  return input ? s->getBddValueId(&m, w) : s->getInitialBddValueId(&m, w);
}

void CModuleWriter::both(const std::string& text) {
  body << text;
  header << text;
}

void CModuleWriter::parameter(Signal* s, long id, bool input, bool& first, bool reaction) {
  // Nothing is emitted for a missing rail (-1) or a bound signal; a bound output becomes a local
  // instead.
  if (id == -1 || m.getBinding(s->getOriginalName()) != nullptr) return;
  std::string name = man->Name_var_by_index(id);
  // Inputs are passed by value and outputs as "int*". A valued signal adds a "_val" parameter of
  // its value type, which is a pointer for an output. For example, output O of type T gives "int*
  // O, T* O_val".
  if (input) {
    body << (first ? "int " : ", int ");
    header << (first ? "int " : ", int  ");
  } else {
    both(first ? "int* " : ", int*");
  }
  both(name);
  if (s->isValued(&m)) both(", " + s->getValueType(&m) + (input ? " " : "* ") + name + "_val");
  first = false;
  // Only the reaction function records its parameters. parameter_ids keeps writeLocals from
  // declaring them again, and pointer_names makes the equations write outputs through "*".
  if (!reaction) return;
  parameter_ids.insert(id);
  if (!input) pointer_names.push_back(name);
}

void CModuleWriter::parameters(std::list<Signal*>* signals, bool input, bool& first, bool reaction) {
  if (signals == nullptr) return;
  for (Signal* s : *signals) {
    parameter(s, statusId(s, input), input, first, reaction);
    // A module that is not finalised also passes each signal's value rail.
    if (m.getFinalised() == 0) parameter(s, valueId(s, input), input, first, reaction);
  }
}

void CModuleWriter::write() {
  // The body includes the matching header, "_sc.h" for the SystemC flavour.
  body << "#include \"" << M << (systemc ? "_sc.h" : ".h") << "\"\n"
       << "#define false 0\n"
       << "#define true (!false)\n"
       << "\n";
  header << "#ifndef " << M << "_H\n"
         << "#define " << M << "_H\n";
  writeData();
  // Without a wood or a manager, the body gets only the includes and data, and the header is just
  // closed.
  if (w == nullptr || man == nullptr) {
    header << "#endif\n";
    return;
  }
  std::list<regclass*>* registers = m.getRegisterList();
  bool has_registers = registers != nullptr && !registers->empty();
  if (has_registers) {
    body << "/* global state variables */\n";
    const char* separator = "int ";
    // Registers are file-scope ints, so they keep their value between calls to the reaction
    // function.
    for (regclass* r : *registers) {
      body << separator << r->actual_var()->getStatusName(&m);
      separator = ",\n    ";
    }
    body << ";\n\n";
  }
  // writeFunctions leaves the reaction function open and the closing brace below ends it. It must
  // run before writeLocals and the equations, because it fills parameter_ids and pointer_names.
  writeFunctions();
  writeLocals();
  // The static array has one slot per manager node, indexed by global_id, and the network lines
  // write into it.
  body << "  static int " << M << "_node" << "[" << man->Bdd_total_size() << "];\n\n";
  if (systemc)
    writeSystemCEquations();
  else
    writeCEquations();
  if (has_registers) {
    body << "\n"
         << "  " << "/* refresh registers */\n";
    // Registers are refreshed after all equations, so each equation reads the value the register
    // had at the start of the reaction.
    for (regclass* r : *registers)
      body << "  " << r->actual_var()->getStatusName(&m) << "= " << r->next_var()->getStatusName(&m) << ";\n";
    body << "\n";
  }
  body << "}\n\n";
  header << "#endif\n";
}

void CModuleWriter::writeData() {
  if (DataTypeTable* types = Compilation::GDataTypeTable) {
    // The type names are listed only inside a C comment of the body; the header includes the
    // typedecl file that must define them.
    body << "/* Following types should be defined in file \"" << M << "_typedecl.h\":\n";
    const char* separator = "";
    for (const auto& t : *types->getTypes()) {
      body << separator << t.first;
      separator = ", ";
    }
    body << ";\n"
         << "*/\n";
    header << "#include \"" << M << "_typedecl.h\"\n";
    types->C_put(header);
  }
  if (Compilation::GDataMethodTable != nullptr) Compilation::GDataMethodTable->C_put(header);
  DataConstantTable* constants = Compilation::GDataConstantTable;
  if (constants == nullptr || constants->getConstantList() == nullptr) return;
  for (ConstantDecl* c : *constants->getConstantList()) {
    if (systemc) std::cerr << c->getName() << "\n";
    // A constant with a value is defined in the body; one without a value is declared in the
    // header.
    std::ostream& os = c->getValue() != nullptr ? body : header;
    c->C_put(os, &m);
    os << "\n";
  }
}

void CModuleWriter::writeFunctions() {
  bool finalised = m.getFinalised() != 0;
  body << "void " << M << "_reset_automaton(";
  header << "extern void " << M << "_reset_automaton(";
  bool first = true;
  // A module that is not finalised takes the SET and RESET wires first and gives back RTL through
  // a pointer.
  if (!finalised) {
    both(" int _s_SET" + M + ", int _s_RESET" + M);
    first = false;
  }
  // reaction is false here, so the reset function's parameters are not recorded as locals to skip
  // or as pointer names.
  parameters(m.getInputSignalList(), true, first, false);
  if (!finalised) both(", int* _s_RTL" + M);
  parameters(m.getOutputSignalList(), false, first, false);
  body << ")\n"
       << "{\n";
  header << ");\n";
  // The reset function sets each register to its initial value, written as 0 or 1.
  if (m.getRegisterList() != nullptr)
    for (regclass* r : *m.getRegisterList())
      body << "  " << r->actual_var()->getStatusName(&m) << "= " << r->is_initialy_true() << ";\n";
  body << "}\n\n";

  body << "void " << M << "_automaton(";
  header << "extern void " << M << "_automaton(";
  first = true;
  parameters(m.getInputSignalList(), true, first, true);
  parameters(m.getOutputSignalList(), false, first, true);
  body << ")\n"
       << "{\n";
  header << ");\n";
}

std::string CModuleWriter::presence(Signal* s) const {
  // Output rails are read as "(*name)". A signal never present gives "0", so its value branch is
  // never taken.
  CNames names(pointer_names, "", "");
  return presence_condition(
      m, s, used, [&](long id) { return names.read(man->Name_var_by_index(id)); }, " || ", "0");
}

void CModuleWriter::writeLocals() {
  // used is set here, and presence reads it later in the equation writers, so this must run before
  // them.
  used = w->Set_of_index_used_variables();
  std::set<long> locals = used;
  bool finalised = m.getFinalised() != 0;
  auto drop = [&](long id) {
    if (id != -1) locals.erase(id);
  };
  if (m.getInputSignalList() != nullptr)
    for (Signal* s : *m.getInputSignalList())
      if (s->getBddStatusId(&m, w) != -1) drop(s->getInitialBddStatusId(&m, w));
  if (m.getRegisterList() != nullptr)
    for (regclass* r : *m.getRegisterList()) drop(r->actual_var()->getBddStatusId(&m, w));
  if (m.getOutputSignalList() != nullptr)
    for (Signal* s : *m.getOutputSignalList()) {
      // A bound output (the value signal of a sustained output) is no parameter: a local.
      if (s->getBddStatusId(&m, w) == -1 || m.getBinding(s->getOriginalName()) != nullptr) continue;
      drop(s->getInitialBddStatusId(&m, w));
      if (!finalised && s->getBddValueId(&m, w) != -1) drop(s->getInitialBddValueId(&m, w));
    }
  // A parameter is never declared again (the value rails of the inputs of a module that
  // is not finalised).
  for (long id : parameter_ids) locals.erase(id);
  // declared lets the SystemC writer assign only the value rails that have a declaration.
  declared = locals;
  for (long id : locals) body << "  int " << man->Name_var_by_index(id) << ";\n";

  if (m.getLocalSignalList() == nullptr) return;
  for (Signal* s : *m.getLocalSignalList()) {
    // A valued local with a binding is skipped; one without a binding gets a "_val" that starts at
    // its type's zero.
    if (!s->isValued(&m) || m.getBinding(s->getName(&m)) != nullptr) continue;
    long id = s->getInitialBddStatusId(&m, w);
    if (id == -1) continue;
    std::string T = s->getValueType(&m);
    body << "  " << T << "  " << man->Name_var_by_index(id) << "_val" << " = " << T << "_zero" << ";\n";
  }
}

void CModuleWriter::writeCEquations() {
  body << "  " << " /* outputs computing */\n";
  m.C_put_equation(body, M + "_node", pointer_names);
  // Bindings are grouped by output clock name. The map writes the groups in name order.
  std::map<std::string, std::list<DataBinding*>> groups;
  if (m.getDataTable() != nullptr)
    for (const auto& entry : *m.getDataTable()) {
      DataBinding* b = entry.second;
      if (b->getClock() != nullptr && b->getClock()->isOutput())
        groups[b->getClock()->getInternalName()].push_back(b);
    }
  for (const auto& group : groups) {
    const std::string& K = group.first;
    // Each group has this shape: if (*K) { if (p1) {*K_val = v1;} else if (p2) {...} else {*K_val
    // = zero;} }. The first binding whose signal is present gives the value.
    body << "    if (*" << K << ")\n"
         << "      {\n";
    const char* opening = "      ";
    for (DataBinding* b : group.second) {
      body << opening << "  if (" << presence(b->getSignal()) << ") {" << "*" << K << "_val = ";
      b->getValue()->C_put(body, &m);
      body << ";}\n";
      opening = "        else";
    }
    Signal* k = m.getSignalFromInternalName(K);
    // If no signal has the internal name K, the zero is written from an empty type name.
    body << "        else { " << "*" << K << "_val = " << (k != nullptr ? k->getValueType(&m) : std::string())
         << "_zero" << ";}\n"
         << "      }\n";
  }
}

void CModuleWriter::writeSystemCEquations() {
  // The values of signals clocked by an output, by groups after the equations (an output's
  // value may be a local's value); those clocked by a local as in the C writer.
  std::list<Signal*> clocks;
  std::list<std::list<DataBinding*>> clocked;
  if (m.getDataTable() != nullptr) {
    body << "//Data Handling\n"
         << "//-------------\n";
    for (const auto& entry : *m.getDataTable()) {
      DataBinding* b = entry.second;
      Signal* clock = b->getClock();
      // A binding without a clock assigns its value rail directly, before the equations.
      if (clock == nullptr) {
        long id = b->getSignal()->getBddValueId(&m, w);
        // A value rail that no equation uses is declared nowhere.
        if (id == -1 || declared.count(id) == 0) continue;
        body << man->Name_var_by_index(id) << " = ";
        b->getValue()->C_put(body, &m);
        body << ";\n";
        continue;
      }
      // Bindings clocked by locals are skipped here, because GuardedValues writes them inside
      // C_put_equation.
      if (!clock->isOutput()) continue;
      auto c = clocks.begin();
      auto l = clocked.begin();
      while (c != clocks.end() && *c != clock) ++c, ++l;
      if (c == clocks.end()) {
        clocks.push_back(clock);
        clocked.emplace_back();
        l = std::prev(clocked.end());
      }
      l->push_back(b);
    }
    body << "  " << "/* outputs computing */\n";
  }
  m.C_put_equation(body, M + "_node", pointer_names);
  auto l = clocked.begin();
  for (auto c = clocks.begin(); c != clocks.end(); ++c, ++l) writeClockGroup(*c, *l);
}

void CModuleWriter::writeClockGroup(Signal* G, const std::list<DataBinding*>& bindings) {
  // The value of an output is kept by its parameter, its occurrence 0.
  std::string N = "*" + man->Name_var_by_index(statusId(G, false));
  body << "if (" << N << ")  {\n";
  bool first = true;
  for (DataBinding* b : bindings) {
    // The bindings form an else-if chain, so the first one whose signal is present gives the value
    // and the final else writes the zero.
    if (!first) body << "   else";
    first = false;
    body << "  if (" << presence(b->getSignal()) << ") {" << N << "_val = ";
    b->getValue()->C_put(body, &m);
    body << ";}\n";
  }
  body << "   else { " << N << "_val = " << G->getValueType(&m) << "_zero" << ";}\n"
       << "}\n";
}

// false selects the plain C flavour, with the ".h" include and writeCEquations.
void Module::C_put(std::ostream& body, std::ostream& header) { CModuleWriter(*this, body, header, false).write(); }

namespace {

// The header of body file "x.c" is "x.h"; a name in which ".c" is not last keeps all but
// its last two characters, so the header name could be the body name itself.
std::string c_header_name(const std::string& module_name, const std::string& body) {
  const std::string& chosen = Module::OutputFile;
  std::string header;
  // Examples: an empty OutputFile gives module_name + ".h", and "out.c" gives "out.h".
  if (chosen.empty())
    header = module_name + ".h";
  else if (chosen.rfind(".c") != std::string::npos)
    header = chosen.substr(0, chosen.size() - 2) + ".h";
  else
    header = chosen + ".h";
  // When the name worked out equals the body name, ".h" is appended to the chosen name instead.
  return header == body ? chosen + ".h" : header;
}

}  // namespace

void Module::printC() {
  // The equations read the Set and Reset wires, which only finalisation defines.
  if (finalised == 0 && getBddWood() != nullptr) finalize(0);
  std::string body = generated_file_name(name, ".c");
  std::string header = c_header_name(name, body);
  // The streams come in the order of the pairs: s[0] is the body and s[1] is the header.
  write_generated_files({{body, body}, {header, header}},
                        [this](std::vector<std::ostream*>& s) { C_put(*s[0], *s[1]); });
}
