// Data expressions: types, copies, dependency sets, debug texts and the evaluation-table
// writer of the compiled-module file.
#include "data.h"

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <vector>

#include "compilation.h"
#include "g_exit.h"
#include "interface.h"
#include "module.h"
#include "module_signal.h"
#include "sexception.h"
#include "signal_manager.h"

// Operator codes 0 to 13 index the spelling tables of C_opname and data_source_spelling, so their
// order must match those tables. SignalVal (14) is the code that DataSignalValue::JXC_put passes
// to evalCode, and NbPredefOp (15) is the per-type stride there.
const int DataExpr::Plus = 0;
const int DataExpr::Minus = 1;
const int DataExpr::Mult = 2;
const int DataExpr::Div = 3;
const int DataExpr::Uminus = 4;
const int DataExpr::And = 5;
const int DataExpr::Or = 6;
const int DataExpr::Not = 7;
const int DataExpr::Eq = 8;
const int DataExpr::Neq = 9;
const int DataExpr::Inf = 10;
const int DataExpr::Infe = 11;
const int DataExpr::Sup = 12;
const int DataExpr::Supe = 13;
const int DataExpr::SignalVal = 14;
const int DataExpr::NbPredefOp = 15;
int DataExpr::Indexation = 0;

namespace {

// Merges b into a (a is kept and returned, b freed); a null side gives the other as it is.
std::set<Signal*>* mergeSets(std::set<Signal*>* a, std::set<Signal*>* b) {
  // A null a returns b unchanged, and b may itself be null. The b != a test keeps a set from being
  // merged into itself and then deleted while still kept. Example: a = {s1}, b = {s1, s2} gives a
  // = {s1, s2}, and b is freed. The caller must own both sets.
  if (a == nullptr) return b;
  if (b != nullptr && b != a) {
    a->insert(b->begin(), b->end());
    delete b;
  }
  return a;
}

// New list of f applied to each argument in order; a null list stays null.
template <class F>
std::list<DataExpr*>* mapArgs(std::list<DataExpr*>* args, F f) {
  // The returned list is new and owned by the caller, and so are the expressions f makes. A null
  // args gives null, not an empty list.
  if (args == nullptr) return nullptr;
  std::list<DataExpr*>* out = new std::list<DataExpr*>();
  for (DataExpr* a : *args) out->push_back(f(a));
  return out;
}

// Gives the module text for getDecl's exception messages; a null module gives an empty text.
std::string moduleName(Module* m) { return m != nullptr ? m->getName() : std::string(); }

}  // namespace

// ----- DataExpr: generator operations (the C and C# texts are in gen_data.cc) -----

void DataExpr::C_put(std::ostream&, Module*) { throw AbstractMethodCallException("DataExpr", "C_put"); }

void DataExpr::CSharp_put(std::ostream&, Module*) { throw AbstractMethodCallException("DataExpr", "CSharp_put"); }

std::string DataExpr::C_opname(int op) {
  static const char* const names[] = {" + ", " - ",  " * ",  " / ", " -",   " && ", " | ",
                                      " !",  " == ", " != ", " < ", " <= ", " > ",  " >= "};
  // SignalVal (14) and any code above 13 have no operator text and throw.
  if (op < 0 || op > 13) throw IllegalOperationException("DataExpr::C_opname", "invalid_operator");
  return names[op];
}

// ----- DataConstant -----

ConstantDecl* DataConstant::getDecl(const std::string& constant_text, const std::string& module_text) const {
  // A missing global table and a missing entry give the same exception. Its texts come from the
  // caller, so each caller chooses what the message names.
  DataConstantTable* t = Compilation::GDataConstantTable;
  ConstantDecl* c = t != nullptr ? t->getConstantById(constant_index) : nullptr;
  if (c == nullptr) throw ModuleUndefinedConstantException(constant_text, module_text);
  return c;
}

void DataConstant::computeType(Module* m) { type = getDecl("constant", moduleName(m))->getType(); }

// An evalIndex of -1 means the declaration has none yet, so the first index set for a constant
// sticks. Example: setIndex(5) and then setIndex(9) on nodes of constant 3 leave the declaration
// at 5.
void DataConstant::setIndex(int i) {
  index = i;
  ConstantDecl* c = getDecl(std::to_string(constant_index), "constant_table");
  if (c->getEvalIndex() == -1) c->setEvalIndex(i);
}

// A constant is looked up by its global index, so each copy is a new node with the same index and
// needs no interface or module.
DataExpr* DataConstant::instanciate(Interface*) { return new DataConstant(constant_index); }
DataExpr* DataConstant::duplicate() { return new DataConstant(constant_index); }
DataExpr* DataConstant::changeModule(Module*, Module*) { return new DataConstant(constant_index); }
void DataConstant::print_debug(std::ostream& os) { os << "C: " << constant_index; }

// A constant with a value expression writes that expression inline through its own JXC_put. One
// without a value writes "$" and its position in the constant section; constantPosition throws
// when that position is absent.
void DataConstant::JXC_put(std::ostream& os, DataEvalTable& t) {
  ConstantDecl* c = getDecl(std::to_string(constant_index), moduleName(t.getModule()));
  if (c->getValue() != nullptr)
    c->getValue()->JXC_put(os, t);
  else
    os << "$" << t.constantPosition(constant_index);
}

// ----- DataValue -----

void DataValue::computeType(Module*) { throw UndefinedTypeException(text); }
// The copies share the same decl pointer.
DataExpr* DataValue::instanciate(Interface*) { return new DataValue(text, decl); }
DataExpr* DataValue::duplicate() { return new DataValue(text, decl); }
DataExpr* DataValue::changeModule(Module*, Module*) { return new DataValue(text, decl); }
void DataValue::print_debug(std::ostream& os) { os << text; }

// A literal is written as a reference to its constant's position, so it needs its declaration.
void DataValue::JXC_put(std::ostream& os, DataEvalTable& t) {
  if (decl == nullptr) throw IllegalOperationException("DataValue::JXC_put: literal without constant", text);
  os << "$" << t.constantPosition(decl->getConstantIndex());
}

// ----- DataSignalValue -----

void DataSignalValue::computeType(Module* m) {
  // The type comes from the signal's reference in module m, which must exist and be valued.
  SignalRef* r = signal->getSignalRef(m);
  if (r == nullptr || !r->isValued()) throw UndefinedTypeException(signal->getName(m));
  type = r->getType();
}

// An input is first looked up as a value source of the interface, and only then as an input
// signal. Inputs and outputs are found by original name, locals by internal name. is_input is
// tested before is_output, so a signal flagged as both is treated as an input.
DataExpr* DataSignalValue::instanciate(Interface* I) {
  // The copy keeps the type known in the called module: a signal of an instance included in
  // a branch's copy of the system has no occurrence yet in the module's own, where
  // computeType would look for it.
  auto typed = [this](Signal* s) {
    DataSignalValue* v = new DataSignalValue(s);
    v->type = type;
    return v;
  };
  Signal* found = nullptr;
  if (signal->is_input) {
    if (Signal* source = I->getValueSource(signal->getOriginalName())) return typed(source);
    found = I->getInputSignal(signal->getOriginalName());
    if (found == nullptr) throw IllegalOperationException("Interface::getInputSignal", signal->getOriginalName());
  } else if (signal->is_output) {
    found = I->getOutputSignal(signal->getOriginalName());
    if (found == nullptr) throw IllegalOperationException("Interface::getOutputSignal", signal->getOriginalName());
  } else if (signal->is_local) {
    found = I->getLocalSignal(signal->getInternalName());
    if (found == nullptr) throw IllegalOperationException("Interface::getLocalSignal", signal->getInternalName());
  } else {
    throw IllegalOperationException("DataSignalValue::instanciate", signal->getInternalName());
  }
  return typed(found);
}

DataExpr* DataSignalValue::duplicate() { return new DataSignalValue(signal); }

// The signal with the same internal name in new_module takes the old one's place; the second
// module is not used.
DataExpr* DataSignalValue::changeModule(Module* new_module, Module*) {
  Signal* s = new_module->getSignal(signal->getInternalName());
  if (s == nullptr)
    throw IllegalOperationException("DataSignalValue::changeModule: no signal in new module for:",
                                    signal->getInternalName());
  return new DataSignalValue(s);
}

// The set is new and owned by the caller, who combines sets through mergeSets.
std::set<Signal*>* DataSignalValue::computeDependencySet() { return new std::set<Signal*>{signal}; }

void DataSignalValue::print_debug(std::ostream& os) { os << signal->getInternalName(); }

// Writes "%%code(status, value)". The code is evalCode of the value type and SignalVal; the two
// numbers are the file numbers of the signal's initial BDD status and value ids. Example: a type
// of index 2 gives 2*15+14 = 44, so the text is "%%44(a, b)". fileNumber throws for an id without
// a file number.
void DataSignalValue::JXC_put(std::ostream& os, DataEvalTable& t) {
  Module* m = t.getModule();
  Bddexpressionwood* w = m->getBddWood();
  os << "%%" << DataEvalTable::evalCode(signal->getValueType(m), SignalVal) << "("
     << t.fileNumber(signal->getInitialBddStatusId(m, w)) << ", " << t.fileNumber(signal->getInitialBddValueId(m, w))
     << ")";
}

// ----- DataUnaryOp -----

void DataUnaryOp::computeType(Module* m) {
  // The operand is typed lazily, only when its type is still empty, and the result takes the
  // operand's type.
  if (operand->getType().empty()) operand->computeType(m);
  type = operand->getType();
}

DataExpr* DataUnaryOp::instanciate(Interface* I) { return new DataUnaryOp(op, operand->instanciate(I)); }
DataExpr* DataUnaryOp::duplicate() { return new DataUnaryOp(op, operand->duplicate()); }
DataExpr* DataUnaryOp::changeModule(Module* n, Module* o) { return new DataUnaryOp(op, operand->changeModule(n, o)); }
std::set<Signal*>* DataUnaryOp::computeDependencySet() { return operand->computeDependencySet(); }

void DataUnaryOp::print_debug(std::ostream& os) {
  os << op << "(";
  operand->print_debug(os);
  os << ")";
}

void DataUnaryOp::JXC_put(std::ostream& os, DataEvalTable& t) {
  if (type.empty()) computeType(t.getModule());
  os << "%%" << DataEvalTable::evalCode(type, op) << "(";
  // Only a number is written here. reference queues the operand, and writeEntries writes the
  // operand's own entry later.
  t.writeReference(os, operand);
  os << ")\n";
}

// ----- DataBinaryOp -----

void DataBinaryOp::computeType(Module* m) {
  if (left->getType().empty()) left->computeType(m);
  if (right->getType().empty()) right->computeType(m);
  std::string l = left->getType();
  std::string r = right->getType();
  if (l != r) {
    // Mismatched operand types end the process with status 1 instead of throwing.
    g_exit(1, "*** Type check error in binary operator: type: " + l + " differs from type: " + r + "\n");
  }
  type = l;
}

DataExpr* DataBinaryOp::instanciate(Interface* I) {
  // Named locals fix the order, left before right; argument evaluation order inside the new
  // expression would be unspecified.
  DataExpr* l = left->instanciate(I);
  DataExpr* r = right->instanciate(I);
  return new DataBinaryOp(op, l, r);
}

DataExpr* DataBinaryOp::duplicate() {
  DataExpr* l = left->duplicate();
  DataExpr* r = right->duplicate();
  return new DataBinaryOp(op, l, r);
}

DataExpr* DataBinaryOp::changeModule(Module* n, Module* o) {
  DataExpr* l = left->changeModule(n, o);
  DataExpr* r = right->changeModule(n, o);
  return new DataBinaryOp(op, l, r);
}

// The left set is the one kept, and the right set is merged into it and freed.
std::set<Signal*>* DataBinaryOp::computeDependencySet() {
  std::set<Signal*>* l = left->computeDependencySet();
  return mergeSets(l, right->computeDependencySet());
}

void DataBinaryOp::print_debug(std::ostream& os) {
  os << " " << op << "(";
  left->print_debug(os);
  os << ", ";
  right->print_debug(os);
  os << ")";
}

// Example: a type of index 1 with Plus gives code 15, and operands numbered 3 and 4 give "%%15(3,
// 4)".
void DataBinaryOp::JXC_put(std::ostream& os, DataEvalTable& t) {
  if (type.empty()) computeType(t.getModule());
  os << "%%" << DataEvalTable::evalCode(type, op) << "(";
  t.writeReference(os, left);
  os << ", ";
  t.writeReference(os, right);
  os << ")";
}

// ----- DataMethodCall -----

void DataMethodCall::computeType(Module*) {
  // Only the declared return type is used; the arguments are not typed here.
  DataMethodTable* t = Compilation::GDataMethodTable;
  MethodDecl* d = t != nullptr ? t->getMethodById(method_index) : nullptr;
  if (d == nullptr) throw UndefinedMethodException("method");
  type = d->getReturnType();
}

DataExpr* DataMethodCall::instanciate(Interface* I) {
  return new DataMethodCall(method_index, mapArgs(args, [I](DataExpr* a) { return a->instanciate(I); }));
}

DataExpr* DataMethodCall::duplicate() {
  return new DataMethodCall(method_index, mapArgs(args, [](DataExpr* a) { return a->duplicate(); }));
}

DataExpr* DataMethodCall::changeModule(Module* n, Module* o) {
  return new DataMethodCall(method_index, mapArgs(args, [n, o](DataExpr* a) { return a->changeModule(n, o); }));
}

// An explicit stack collects every node reachable through unary, binary and method-call children.
// insert fails for a node already in into, so a shared subexpression is expanded once and null
// entries are skipped. The values of constants are not followed.
void data_expression_closure(DataExpr* e, std::set<DataExpr*>& into) {
  std::vector<DataExpr*> stack{e};
  while (!stack.empty()) {
    DataExpr* x = stack.back();
    stack.pop_back();
    if (x == nullptr || !into.insert(x).second) continue;
    if (auto* u = dynamic_cast<DataUnaryOp*>(x)) {
      stack.push_back(u->getOperand());
    } else if (auto* b = dynamic_cast<DataBinaryOp*>(x)) {
      stack.push_back(b->getLeft());
      stack.push_back(b->getRight());
    } else if (auto* c = dynamic_cast<DataMethodCall*>(x)) {
      if (c->getArgs() != nullptr) stack.insert(stack.end(), c->getArgs()->begin(), c->getArgs()->end());
    }
  }
}

// delete frees the method call's list object but not the expressions it points to; then the node
// itself is freed.
void delete_data_node(DataExpr* e) {
  if (auto* c = dynamic_cast<DataMethodCall*>(e)) delete c->getArgs();
  delete e;
}

// The result is null both when there are no arguments and when every argument gives null;
// otherwise it is the union of the argument sets.
std::set<Signal*>* DataMethodCall::computeDependencySet() {
  if (args == nullptr) return nullptr;
  std::set<Signal*>* result = nullptr;
  for (DataExpr* a : *args) result = mergeSets(result, a->computeDependencySet());
  return result;
}

void DataMethodCall::print_debug(std::ostream& os) {
  os << method_index << "(";
  if (args != nullptr) {
    bool first = true;
    for (DataExpr* a : *args) {
      if (!first) os << ", ";
      first = false;
      a->print_debug(os);
    }
  }
  os << ")";
}

// A single "%" marks a method call, and its arguments are written as entry numbers. No type is
// computed.
void DataMethodCall::JXC_put(std::ostream& os, DataEvalTable& t) {
  os << "%" << method_index << "(";
  if (args != nullptr) {
    bool first = true;
    for (DataExpr* a : *args) {
      if (!first) os << ", ";
      first = false;
      t.writeReference(os, a);
    }
  }
  os << ")";
}

// ----- texts -----

bool data_value_text_travels(const std::string& text) {
  // Rejects commas, control bytes below 0x20 and DEL; bytes of 0x80 and above pass. Example: "1,5"
  // gives false.
  for (unsigned char c : text)
    if (c == ',' || c < 0x20 || c == 0x7F) return false;
  return true;
}

const char* data_source_spelling(int op) {
  static const char* const names[] = {"+", "-", "*", "/", "-", "and", "or", "not", "==", "!=", "<", "<=", ">", ">="};
  return op >= 0 && op <= 13 ? names[op] : "?";
}

std::string data_operand_source_text(const DataExpr* e) {
  // Operator operands are wrapped in parentheses so that nesting keeps its grouping. Example:
  // Minus(a, Minus(b, c)) gives "a - (b - c)".
  const bool op = e != nullptr && (e->isDataBinaryOp() || e->isDataUnaryOp());
  return op ? "(" + data_source_text(e) + ")" : data_source_text(e);
}

std::string data_literal_source_text(const std::string& text) {
  // The numbers of the source: digits, or digits and a point after leading minus signs.
  size_t i = text.find_first_not_of('-');
  // i is the first character that is not a minus, and digits is the first non-digit after it. A
  // point must be followed by digits only; an all-digit text counts as a number only without a
  // leading minus. Examples: "42" and "-3.5" stay as they are, while "-3" and "abc" are quoted.
  // Quotes inside the text are not escaped.
  const size_t digits = i == std::string::npos ? 0 : text.find_first_not_of("0123456789", i);
  bool number = i != std::string::npos && digits != i;
  if (number && digits != std::string::npos)
    number = text[digits] == '.' && text.find_first_not_of("0123456789", digits + 1) == std::string::npos;
  else if (number)
    number = i == 0;
  return number ? text : "\"" + text + "\"";
}

std::string data_source_text(const DataExpr* e) {
  if (e == nullptr) return "?";
  if (auto* v = dynamic_cast<const DataValue*>(e)) return v->getText();
  // A signal is written as "#" and its original name.
  if (auto* s = dynamic_cast<const DataSignalValue*>(e)) return "#" + s->getSignal()->getOriginalName();
  if (auto* c = dynamic_cast<const DataConstant*>(e)) {
    // A missing table or declaration gives "?". A constant named with "C__" whose value is a
    // DataValue is printed as that literal; any other constant is printed by name.
    DataConstantTable* t = Compilation::GDataConstantTable;
    ConstantDecl* d = t != nullptr ? t->getConstantById(c->getConstantIndex()) : nullptr;
    if (d == nullptr) return "?";
    // A literal's constant is named after it.
    if (d->getValue() != nullptr && d->getValue()->isDataValue() && d->getName().rfind("C__", 0) == 0)
      return data_literal_source_text(static_cast<DataValue*>(d->getValue())->getText());
    return d->getName();
  }
  // Not is written as "not ", and every other unary code as "-".
  if (auto* u = dynamic_cast<const DataUnaryOp*>(e))
    return std::string(u->getOp() == DataExpr::Not ? "not " : "-") + data_operand_source_text(u->getOperand());
  if (auto* b = dynamic_cast<const DataBinaryOp*>(e))
    return data_operand_source_text(b->getLeft()) + " " + data_source_spelling(b->getOp()) + " " +
           data_operand_source_text(b->getRight());
  if (auto* m = dynamic_cast<const DataMethodCall*>(e)) {
    DataMethodTable* t = Compilation::GDataMethodTable;
    MethodDecl* d = t != nullptr ? t->getMethodById(m->getMethodIndex()) : nullptr;
    // An unknown method index is written as "?" before the argument list.
    std::string out = (d != nullptr ? d->getName() : std::string("?")) + "(";
    if (m->getArgs() != nullptr) {
      bool first = true;
      for (const DataExpr* a : *m->getArgs()) {
        if (!first) out += ", ";
        first = false;
        out += data_source_text(a);
      }
    }
    return out + ")";
  }
  return "?";
}

// ----- DataEvalTable -----

DataEvalTable::DataEvalTable(const long* renumbering, long size, Module* m)
    : renumbering(renumbering), size(size), module(m), counter(0) {
  // Positions in the file's constant section come from the global table when there is one;
  // constantPosition looks them up.
  if (Compilation::GDataConstantTable != nullptr)
    constant_positions = Compilation::GDataConstantTable->getFilePositions();
}

// Each distinct constant declaration and each distinct expression node gets one number, in order
// of first reference, and is queued once. Constants are keyed by declaration, so two nodes of
// constant 3 share a number. Example: the first reference to constant 3 with value v returns 0 and
// queues (0, v); the second returns 0 again.
int DataEvalTable::reference(DataExpr* e) {
  if (e->isDataConstant()) {
    DataConstant* dc = static_cast<DataConstant*>(e);
    ConstantDecl* c = dc->getDecl(std::to_string(dc->getConstantIndex()), moduleName(module));
    auto it = constant_index.find(c);
    if (it != constant_index.end()) return it->second;
    int i = counter++;
    constant_index[c] = i;
    DataExpr* entry = c->getValue() != nullptr ? c->getValue() : e;
    // The value expression is numbered through its constant only.
    queue.emplace_back(i, entry);
    return i;
  }
  // Other nodes are keyed by pointer, so two equal but separate nodes get separate numbers.
  auto it = expr_index.find(e);
  if (it != expr_index.end()) return it->second;
  int i = counter++;
  expr_index[e] = i;
  queue.emplace_back(i, e);
  return i;
}

void DataEvalTable::writeReference(std::ostream& os, DataExpr* e) { os << reference(e); }

void DataEvalTable::writeEntries(std::ostream& os) {
  // The queue works first in, first out. An entry's JXC_put may call reference and queue more
  // entries, which this same loop writes, so the loop ends only once every reachable entry is
  // written, each as "   n: text;\n".
  while (!queue.empty()) {
    std::pair<int, DataExpr*> entry = queue.front();
    queue.pop_front();
    os << "   " << entry.first << ": ";
    entry.second->JXC_put(os, *this);
    os << ";\n";
  }
}

long DataEvalTable::fileNumber(long id) const {
  // Throws when there is no renumbering array, when id is out of range, or when the id maps to a
  // negative number.
  if (renumbering == nullptr || id < 0 || id >= size || renumbering[id] < 0)
    throw IllegalOperationException("DataEvalTable: variable without file number", std::to_string(id));
  return renumbering[id];
}

int DataEvalTable::constantPosition(int constant_index) const {
  auto it = constant_positions.find(constant_index);
  // Throws for any constant index absent from the constant section.
  if (it == constant_positions.end())
    throw IllegalOperationException("DataEvalTable: constant not in constant section", std::to_string(constant_index));
  return it->second;
}

// The code is the type index times 15 plus the operator code. Since every code is below 15, each
// pair of type and code gets its own value. Example: a type of index 2 with Eq (8) gives 38. An
// unknown type, or no type table, throws.
int DataEvalTable::evalCode(const std::string& type, int code) {
  DataTypeTable* t = Compilation::GDataTypeTable;
  int ti = t != nullptr ? t->getIndex(type) : -1;
  if (ti < 0) throw UndefinedTypeException(type);
  // Type indexes stay small: the product cannot overflow for a table that fits memory.
  return ti * DataExpr::NbPredefOp + code;
}
