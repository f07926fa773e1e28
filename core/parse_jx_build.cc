// Actions of the source grammar: data part, modules, data expressions, signal conditions,
// Mealy right parts, statements, automata and Mealy machines.
#include "parse_jx_build.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Stringpp.h"
#include "compilation.h"
#include "data.h"
#include "expression.h"
#include "module.h"
#include "module_signal.h"
#include "parse_jx.tab.hh"
#include "sexception.h"
#include "signal_manager.h"
#include "statement.h"
#include "statement_automaton.h"
#include "statement_control.h"
#include "statement_machine.h"
#include "statement_parallel.h"
#include "statement_preempt.h"
#include "statement_time.h"

// The module under construction between jx_module_header and jx_module_end, else null. Notes,
// refusals and type look-ups of signals read it.
Module* TheModule = nullptr;
// Open local scopes, innermost first: jx_local_open pushes to the front and jx_local_close pops
// from it. Signal look-ups are given this list.
std::list<Local*>* TheLocalStack = nullptr;
// The state table of the automaton being read, made by jx_automaton_open and handed over to the
// automaton by jx_automaton.
std::map<std::string, State*>* TheCurrentStateTable = nullptr;

namespace {

// What a failed parse gives back.
struct ParseRecord {
  std::vector<Module*> modules;  // put into ModTable by this parse, in order
  // The global tables as they were when the parse began. jx_parse_undo deletes any table that
  // replaced one of them and puts these back.
  DataTypeTable* types = nullptr;
  DataMethodTable* methods = nullptr;
  DataConstantTable* constants = nullptr;
};
// One record for the parse under way, reset by jx_parse_begin.
ParseRecord record;

// Whether the reader is within a transition's `[value: ...]` guard, where a presence test is
// written `[S]`.
bool in_value_guard = false;

// The lines of the emissions without a value of a valued signal, for the note of a read of its
// value in the same instant.
std::map<const Statement*, int> unvalued_emissions;

// The automaton being read: its line and the states that "state:" declares.
int automaton_line = 0;
// A state only named by transitions is made by state_named but never put here; jx_automaton notes
// such states.
std::set<const State*> declared_states;

// (module, type) -> line of the first use of a type the data part does not declare.
std::map<std::pair<std::string, std::string>, int> undeclared_types;

bool declared_type(const std::string& type) {
  return Compilation::GDataTypeTable != nullptr && Compilation::GDataTypeTable->isDefined(type);
}

// A signal's or an argument's type is not checked where it is declared (a target may take
// a type of its own); where it is used is kept for a later refusal of it.
void note_type_use(const std::string& type) {
  // An empty type marks a pure signal. emplace keeps the first line noted for each (module, type),
  // so later uses do not move it.
  if (type.empty() || declared_type(type)) return;
  const std::string module = TheModule != nullptr ? TheModule->getName() : std::string();
  // Keyed by the module's name, "" in the data part; jx_undeclared_type_line searches the module's
  // key and then "".
  undeclared_types.emplace(std::make_pair(module, type), jx_name_line(type));
}

void free_module(Module* m) {
  // The signal manager is read from the module before the module is deleted, then deleted after
  // it.
  SignalManager* sm = m->getSignalManager();
  delete m;
  delete sm;
}

// The largest count of 'wait n': n statements are made, each of which takes some 20 KB to
// compile, so that the largest one compiles in about 2 GB.
const int32_t kMaxWaitCount = 100000;

void check_type(const std::string& type) {
  // Unlike note_type_use, a method's result or a constant's type must be declared already; with no
  // type table at all, every type is refused.
  if (Compilation::GDataTypeTable == nullptr || !Compilation::GDataTypeTable->isDefined(type))
    throw UndefinedTypeException(type);
}

// A constant's text that no compiled module holds is refused where it is declared: of the
// constant name, or of a literal constant when name is null.
void check_constant_text(const std::string& text, const std::string& type, const std::string* name) {
  const std::size_t at = jxc_constant_text_refused_at(text);
  // npos means the text is accepted; otherwise at is the index of the refused character.
  if (at == std::string::npos) return;
  const int line = name != nullptr ? jx_name_line(*name) : jx_line();
  // An index past the end leaves c at 0; the empty text is matched first and has its own wording.
  const unsigned char c = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
  // Example: a tab at the refused index gives "byte 0x09", and a printable character is shown
  // between backquotes.
  const std::string held = text.empty()           ? std::string("an empty text")
                           : c == '\n'             ? std::string("a newline")
                           : c < 0x20 || c >= 0x7F ? "byte " + jx_hex_byte(c)
                                                   : "`" + std::string(1, static_cast<char>(c)) + "`";
  const std::string where = name != nullptr ? "the value of constant " + *name : "the literal constant " + text;
  const std::string how = name != nullptr ? "declare " + *name + " without a value (`" + type + " " + *name + ";`)"
                                          : "declare a constant without a value (`" + type + " name;`), use its name";
  // Status 1 with no name, so parse places the refusal by the line set on the report rather than
  // by a name.
  jx_report refused("ERROR at line " + std::to_string(line) +
                        ": a constant's text that a compiled module cannot hold: " + jx_shown_text(text) +
                        "\n\nAbortion ...",
                    1, std::string(),
                    held + " in " + jx_shown_text(where) + ": a compiled module cannot hold it in a constant's text; " +
                        how + " and give it its value in the user-data header");
  refused.line = line;
  throw refused;
}

void add_constant(ConstantDecl* d) {
  // The table is made on first need, so a constant still has a table when the grammar made none.
  if (Compilation::GDataConstantTable == nullptr) Compilation::GDataConstantTable = new DataConstantTable();
  Compilation::GDataConstantTable->addConstant(d);
}

// The name of the module being built; "" in the data part.
std::string module_text() { return TheModule != nullptr ? TheModule->getName() : std::string(); }

DataExpr* constant_of(const std::string& name, const std::string& text) {
  // A constant read with no table is refused under its source text. A name missing from an
  // existing table names the module, "" in the data part.
  if (Compilation::GDataConstantTable == nullptr)
    throw jx_report("PARSE ERROR: empty constant table detected: \n\nAbortion ...", 1, text,
                    "constant " + text + " is read, and the source declares no constants");
  ConstantDecl* c = Compilation::GDataConstantTable->getConstant(name);
  if (c == nullptr) throw ModuleUndefinedConstantException(text, module_text());
  // The expression holds the constant's index in the table, not its declaration.
  return new DataConstant(c->getConstantIndex());
}

Signal* new_interface_signal(const std::string& name, const std::string& type) {
  // The type's use is recorded at the line where the type's name was last read.
  note_type_use(type);
  Signal* s = new Signal(name, TheModule, TheModule->getBddWood());
  if (!type.empty()) s->setValueType(type, TheModule);
  return s;
}

// One name is one signal of the interface: the compiled module would name two.
void refuse_declared(const std::string& name) {
  // Inputs and outputs are both searched, so a name cannot be an input and an output at once.
  if (TheModule->getInputSignal(name) != nullptr || TheModule->getOutputSignal(name) != nullptr)
    throw AlreadyDefinedException(name, "signal");
}

// A signal that may be emitted: local scopes, then outputs.
Signal* emitted_signal(const std::string& name) {
  return TheModule->getOutputRenamedSignal(name, TheLocalStack);
}

Signal* statement_signal(const std::string& name) {
  Signal* s = emitted_signal(name);
  if (s == nullptr) throw StatementSignalException(name);
  return s;
}

void make_local(Signal* s) {
  // The flags are reset so that a value signal or a local counts only as a local of the module.
  s->is_local = true;
  s->is_input = false;
  s->is_output = false;
  TheModule->addLocalSignal(s);
}

}  // namespace

// ----- parse bracket -----

int jx_undeclared_type_line(const std::string& module, const std::string& type) {
  // The module's own uses are searched first, then the data part's (module ""); 0 when the type
  // was never noted.
  for (const std::string& m : {module, std::string()}) {
    auto it = undeclared_types.find(std::make_pair(m, type));
    if (it != undeclared_types.end()) return it->second;
  }
  return 0;
}

void jx_parse_begin() {
  // Clears each file-level state the actions keep between calls, so nothing of an earlier parse,
  // failed or not, reaches this one. The tables are recorded by pointer, not copied.
  undeclared_types.clear();
  in_value_guard = false;
  unvalued_emissions.clear();
  TheModule = nullptr;
  TheLocalStack = nullptr;
  TheCurrentStateTable = nullptr;
  record.modules.clear();
  record.types = Compilation::GDataTypeTable;
  record.methods = Compilation::GDataMethodTable;
  record.constants = Compilation::GDataConstantTable;
}

void jx_parse_undo() {
  // Each module this parse added is taken out of ModTable by name and freed.
  for (Module* m : record.modules) {
    Compilation::ModTable->table->erase(m->getName());
    free_module(m);
  }
  record.modules.clear();
  // A module still under construction was never added by jx_module_end, so it is freed here alone.
  if (TheModule != nullptr) free_module(TheModule);
  TheModule = nullptr;
  TheLocalStack = nullptr;
  TheCurrentStateTable = nullptr;
  // A table the parse replaced is deleted, and each recorded pointer comes back, null included.
  if (Compilation::GDataTypeTable != record.types) delete Compilation::GDataTypeTable;
  if (Compilation::GDataMethodTable != record.methods) delete Compilation::GDataMethodTable;
  if (Compilation::GDataConstantTable != record.constants) delete Compilation::GDataConstantTable;
  Compilation::GDataTypeTable = record.types;
  Compilation::GDataMethodTable = record.methods;
  Compilation::GDataConstantTable = record.constants;
}

// ----- token values -----

bool jx_scan_int(const char* text, jx_int* out) {
  long long value = 0;
  // Only digits are read. The value is checked after each one, so it never passes 2147483647:
  // "2147483648" fails on its last digit and leaves out untouched.
  for (const char* p = text; *p != '\0'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 2147483647LL) return false;
  }
  out->value = static_cast<int32_t>(value);
  // The text is kept as written, leading zeros too, in a new string given to the token value.
  out->text = new std::string(text);
  return true;
}

void jx_scan_real(const char* text, jx_real* out) {
  out->value = std::strtod(text, nullptr);
  out->text = new std::string(text);
}

int jx_scan_char(char c) {
  unsigned char code = static_cast<unsigned char>(c);
  // A NUL byte becomes JXUNDEF, since the token 0 means the end of input to the grammar.
  return code == 0 ? static_cast<int>(JXUNDEF) : code;
}

// Status 2 says the input could not be read, rather than that it was refused.
void jx_input_failure(const char* message) { throw jx_report(message, 2); }

std::string jx_hex_byte(unsigned char c) {
  char text[8];
  // Example: 10 gives "0x0A"; text holds those four characters and the terminator.
  std::snprintf(text, sizeof text, "0x%02X", c);
  return text;
}

std::string jx_shown_text(const std::string& text, std::size_t most) {
  std::string shown;
  for (const char ch : text) {
    // The size is checked before each character is added, so an escape can pass most by up to
    // three characters. Example with most 4: "ab\ncd" gives `ab\n` at size 4, then "...".
    if (shown.size() >= most) return shown + "...";
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else if (c < 0x20 || c >= 0x7F)
      shown += "\\x" + jx_hex_byte(c).substr(2);
    else
      shown += ch;
  }
  return shown;
}

void jx_check_string(const char* text, std::size_t length, int line) {
  // line is the line on which the string ends. Newlines and printable bytes pass, including bytes
  // from 0x80 up; tab, carriage return, other controls and 0x7F are refused.
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c >= 0x20 && c != 0x7F)) continue;
    for (std::size_t j = i + 1; j < length; ++j) line -= text[j] == '\n';
    const std::string what = c == '\t' ? std::string("tab") : c == '\r' ? std::string("carriage return")
                                                                          : "byte " + jx_hex_byte(c);
    jx_report refused(what + " in a string at line " + std::to_string(line) +
                          ": a compiled module cannot hold a control character in a string",
                      1);
    refused.line = line;
    throw refused;
  }
}

std::string jx_literal_constant_name(const std::string& text) {
  // Letters, digits and '.' are kept; every other byte becomes _x and two hex digits. Example:
  // "-1" gives "C___x2D1" and "1.5" gives "C__1.5".
  std::string name = "C__";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                 (c == '_' && (i + 1 == text.size() || text[i + 1] != 'x'));
    if (plain) {
      name += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "_x%02X", c);
      name += hex;
    }
  }
  return name;
}

// ----- data part -----

void jx_new_type_table() { Compilation::GDataTypeTable = new DataTypeTable(); }
void jx_new_method_table() { Compilation::GDataMethodTable = new DataMethodTable(); }
void jx_new_constant_table() { Compilation::GDataConstantTable = new DataConstantTable(); }

// Relies on a type table made by jx_new_type_table earlier in the data part; the pointer is not
// tested here.
void jx_type(const std::string& name) { Compilation::GDataTypeTable->addType(name); }

void jx_method(const std::string& result, const std::string& name, const std::list<std::string>* args) {
  // The result type must be declared, while argument types are only noted for a later refusal; the
  // method table is made on first need.
  check_type(result);
  if (args != nullptr)
    for (const std::string& a : *args) note_type_use(a);
  if (Compilation::GDataMethodTable == nullptr) Compilation::GDataMethodTable = new DataMethodTable();
  Compilation::GDataMethodTable->addMethod(new MethodDecl(&result, &name, args));
}

void jx_constant(const std::string& type, const std::string& name, DataExpr* value) {
  check_type(type);
  // Only a literal value has its text checked, and that happens before any declaration is made, so
  // a refused constant leaves nothing behind.
  if (auto* literal = dynamic_cast<DataValue*>(value)) check_constant_text(literal->getText(), type, &name);
  ConstantDecl* d = new ConstantDecl(type, name, value);
  // value may be null: a constant declared without a value. Otherwise the value takes the
  // constant's type, and a DataValue points back at its declaration.
  if (value != nullptr) {
    value->setType(type);
    if (value->isDataValue()) static_cast<DataValue*>(value)->setDecl(d);
  }
  add_constant(d);
}

void jx_literal_constant(const std::string& type, const std::string& literal) {
  check_type(type);
  check_constant_text(literal, type, nullptr);
  DataValue* v = new DataValue(literal);
  v->setType(type);
  // The constant is named by jx_literal_constant_name, the same name jx_literal_reference looks up
  // from the same text.
  ConstantDecl* d = new ConstantDecl(type, jx_literal_constant_name(literal), v);
  v->setDecl(d);
  add_constant(d);
}

DataExpr* jx_literal_value(const std::string& literal) { return new DataValue(literal); }

// ----- modules -----

void jx_module_header(const std::string& name) {
  // A fresh local stack goes with each module; the module stays TheModule until jx_module_end
  // hands it to ModTable.
  TheModule = new Module(name);
  TheLocalStack = new std::list<Local*>();
}

void jx_input(const std::string& name, const std::string& type) {
  // The name is checked before the signal is made, so a refused name leaves no signal behind.
  refuse_declared(name);
  Signal* s = new_interface_signal(name, type);
  s->is_input = true;
  TheModule->addInputSignal(s);
}

void jx_output(const std::string& name, const std::string& type) {
  refuse_declared(name);
  Signal* s = new_interface_signal(name, type);
  s->is_output = true;
  TheModule->addOutputSignal(s);
}

void jx_run_decl(const std::string& path, const std::string& module) {
  // A path without '/' names a file in "."; otherwise last_record gives the directory and fills
  // file.
  if (path.find('/') == std::string::npos) {
    TheModule->addRunDecl(module, path, ".");
    return;
  }
  std::string file;
  std::string dir = last_record(path, '/', file);
  TheModule->addRunDecl(module, file, dir);
}

void jx_run_decl(const std::string& dir, const std::string& file, const std::string& module) {
  // Backslashes in dir become '/', so both separators give one directory form.
  TheModule->addRunDecl(module, file, substitute_char(dir, '\\', '/'));
}

// An empty body becomes a Nothing statement, so the module is never given a null body.
void jx_module_body(Statement* body) { TheModule->addBodyStatement(body != nullptr ? body : jx_nothing()); }

void jx_module_end() {
  // The module is recorded in this parse's list so jx_parse_undo can take it out again; TheModule
  // null marks that no module is under construction.
  Compilation::ModTable->add(TheModule);
  record.modules.push_back(TheModule);
  TheModule = nullptr;
}

// ----- data expressions -----

DataExpr* jx_literal_reference(const std::string& literal) {
  // The constant is looked up under the name jx_literal_constant gave it, and refusals show the
  // literal as it is written in the source.
  return constant_of(jx_literal_constant_name(literal), data_literal_source_text(literal));
}

DataExpr* jx_constant_reference(const std::string& name) { return constant_of(name, name); }

namespace {

DataExpr* nesting_checked(DataExpr* e) {
  // Each node is checked as it is built, so the first operator or call that passes the limit is
  // the one refused.
  if (e->getNesting() > DataExpr::MaxNesting)
    throw jx_report("ERROR at line " + std::to_string(jx_line()) + ": a data expression nests more than " +
                        std::to_string(DataExpr::MaxNesting) + " operators and method calls\n\nAbortion ...",
                    1);
  return e;
}

// Both tests rely on the operator constants lying in ranges: Eq to Supe for comparisons, Plus to
// Uminus for arithmetic.
bool is_comparison(int op) { return op >= DataExpr::Eq && op <= DataExpr::Supe; }
bool is_arithmetic(int op) { return op >= DataExpr::Plus && op <= DataExpr::Uminus; }

// Whether e gives "true" or "false" (a comparison, `and`, `or`, `not`) rather than a value of
// its type.
bool gives_truth(const DataExpr* e) {
  if (auto* b = dynamic_cast<const DataBinaryOp*>(e))
    return is_comparison(b->getOp()) || b->getOp() == DataExpr::And || b->getOp() == DataExpr::Or;
  auto* u = dynamic_cast<const DataUnaryOp*>(e);
  return u != nullptr && u->getOp() == DataExpr::Not;
}

// The type e is computed with (an operator's is its left operand's), read off its leaves
// without checking them; "" when unknown.
std::string type_read(const DataExpr* e) {
  // A type set on the node wins. Signals, constants and method calls give the type of their
  // declaration, and operators follow their left or only operand, so `a < b` reads as a's type.
  if (!e->getType().empty()) return e->getType();
  if (auto* s = dynamic_cast<const DataSignalValue*>(e))
    return TheModule != nullptr ? s->getSignal()->getValueType(TheModule) : std::string();
  if (auto* c = dynamic_cast<const DataConstant*>(e)) {
    DataConstantTable* t = Compilation::GDataConstantTable;
    ConstantDecl* d = t != nullptr ? t->getConstantById(c->getConstantIndex()) : nullptr;
    return d != nullptr ? d->getType() : std::string();
  }
  if (auto* m = dynamic_cast<const DataMethodCall*>(e)) {
    DataMethodTable* t = Compilation::GDataMethodTable;
    MethodDecl* d = t != nullptr ? t->getMethodById(m->getMethodIndex()) : nullptr;
    return d != nullptr ? d->getReturnType() : std::string();
  }
  if (auto* u = dynamic_cast<const DataUnaryOp*>(e)) return type_read(u->getOperand());
  if (auto* b = dynamic_cast<const DataBinaryOp*>(e)) return type_read(b->getLeft());
  return std::string();
}

// "true" and "false" are values of a type named bool only: elsewhere an operand that gives
// them never has a value at the value server. whole: the expression's text.
[[noreturn]] void refuse_truth(const std::string& whole, const DataExpr* operand, const std::string& expected,
                               const std::string& rewritten) {
  // expected is the type read for the operand; "" reads as "its type".
  std::string what = "in " + whole + ", " + data_source_text(operand) + " gives true or false, not a value of " +
                     (expected.empty() ? std::string("its type") : expected) +
                     ": comparisons bind tighter than + - * / and unary minus, and `and`, `or` tighter than "
                     "comparisons; ";
  what += rewritten.empty() ? "write the parentheses that say what is compared"
                            : "to compare the result, write " + rewritten;
  throw jx_report("ERROR at line " + std::to_string(jx_line()) + ": a truth value used as a value: " + whole +
                      "\n\nAbortion ...",
                  1, std::string(), what);
}

// The same operands grouped the other way, when an arithmetic operator took a comparison's
// operand for its own: "l op (a cmp b)" as "(l op a) cmp b", "(a cmp b) op r" as
// "a cmp (b op r)"; "" otherwise.
std::string regrouped(int op, const DataExpr* left, const DataExpr* right) {
  // Example: `x + a < b` is built as x + (a < b). r is that comparison, and the rewrite is `(x +
  // a) < b`. When the other operand itself gives a truth value, regrouping would not help, so
  // nothing is offered.
  auto* l = dynamic_cast<const DataBinaryOp*>(left);
  auto* r = dynamic_cast<const DataBinaryOp*>(right);
  auto text = [](const DataExpr* e) { return data_operand_source_text(e); };
  const std::string o = data_source_spelling(op);
  if (!is_arithmetic(op)) return std::string();
  if (r != nullptr && is_comparison(r->getOp()) && !gives_truth(left))
    return "(" + text(left) + " " + o + " " + text(r->getLeft()) + ") " + data_source_spelling(r->getOp()) + " " +
           text(r->getRight());
  if (l != nullptr && is_comparison(l->getOp()) && !gives_truth(right))
    return text(l->getLeft()) + " " + data_source_spelling(l->getOp()) + " (" + text(l->getRight()) + " " + o + " " +
           text(right) + ")";
  return std::string();
}

// An operand of an arithmetic operator or of a comparison that gives a truth value, where the
// operands' type is not bool, is refused.
DataExpr* truth_checked(DataBinaryOp* e) {
  // Only arithmetic operators and comparisons check their operands; `and` and `or` take truth
  // values.
  if (!is_arithmetic(e->getOp()) && !is_comparison(e->getOp())) return e;
  for (const DataExpr* o : {e->getLeft(), e->getRight()}) {
    if (!gives_truth(o)) continue;
    const std::string type = type_read(o);
    // A truth operand whose type reads as bool is accepted, since true and false are values of
    // bool.
    if (type == "bool") continue;
    // The texts are built first because e is deleted before the throw.
    const std::string whole = data_source_text(e), rewritten = regrouped(e->getOp(), e->getLeft(), e->getRight());
    delete e;
    refuse_truth(whole, o, type, rewritten);
  }
  return e;
}

}  // namespace

DataExpr* jx_method_call(const std::string& name, std::list<DataExpr*>* args) {
  MethodDecl* d = Compilation::GDataMethodTable != nullptr ? Compilation::GDataMethodTable->getMethod(name) : nullptr;
  if (d == nullptr) throw UndefinedMethodException(name);
  // A declaration without an argument list counts as taking none.
  size_t declared = d->getArgTypeList() != nullptr ? d->getArgTypeList()->size() : 0;
  size_t given = args != nullptr ? args->size() : 0;
  if (given != declared)
    throw jx_report("ERROR at line " + std::to_string(jx_line()) + ": the method " + name + " is declared with " +
                        std::to_string(declared) + " arguments and called with " + std::to_string(given) +
                        "\n\nAbortion ...",
                    1);
  // An argument that gives true or false where the method takes another type.
  if (args != nullptr) {
    // The declared types are walked in step with the arguments; the counts already match.
    auto type = d->getArgTypeList()->begin();
    for (const DataExpr* a : *args) {
      if (gives_truth(a) && *type != "bool") {
        // A call made on the stack gives the refusal the whole call's text without building a node
        // for the result.
        DataMethodCall call(d->getIndex(), args);
        refuse_truth(data_source_text(&call), a, *type, std::string());
      }
      ++type;
    }
  }
  return nesting_checked(new DataMethodCall(d->getIndex(), args));
}

DataExpr* jx_binary(int op, DataExpr* left, DataExpr* right) {
  // truth_checked deletes the new node before it throws; only a node that passes is checked for
  // nesting.
  return nesting_checked(truth_checked(new DataBinaryOp(op, left, right)));
}

DataExpr* jx_unary(int op, DataExpr* operand) {
  // Only unary minus is checked, since `not` takes a truth value. Example: `-a < b`, read as -(a <
  // b), is refused with the rewrite `(-a) < b`.
  if (op == DataExpr::Uminus && gives_truth(operand) && type_read(operand) != "bool") {
    auto* c = dynamic_cast<const DataBinaryOp*>(operand);
    std::string rewritten;
    if (c != nullptr && is_comparison(c->getOp()) && !gives_truth(c->getLeft()))
      rewritten = "(-" + data_operand_source_text(c->getLeft()) + ") " + data_source_spelling(c->getOp()) + " " +
                  data_operand_source_text(c->getRight());
    DataUnaryOp e(op, operand);
    refuse_truth(data_source_text(&e), operand, type_read(operand), rewritten);
  }
  return nesting_checked(new DataUnaryOp(op, operand));
}

DataExpr* jx_signal_value(const std::string& name) {
  // A name the module does not know, locals included, is refused; a known pure signal is refused
  // below with a rewrite.
  Signal* s = TheModule != nullptr ? TheModule->getValuedRenamedSignal(name, TheLocalStack) : nullptr;
  if (s == nullptr) throw ModuleUnknownSignalException(name);
  if (!s->isValued(TheModule)) {
    // The first type of the data part names one in the rewrite.
    DataTypeTable* types = Compilation::GDataTypeTable;
    const std::string type = types != nullptr && types->size() > 0 ? types->getTypeById(0) : std::string("T");
    // The hint follows in_value_guard: inside a guard the presence test is `[S]`, elsewhere
    // `present S`.
    throw jx_report("ERROR at line " + std::to_string(jx_name_line(name)) + ": the value of a pure signal read: #" +
                        name + "\n\nAbortion ...",
                    1, name,
                    name + " is a pure signal and has no value: `#" + name + "` reads the value of a valued signal; "
                    "declare " + name + " with a type (`" + name + " : " + type + "`), or test it with " +
                    (in_value_guard ? "`[" + name + "]` in the transition's guard" : "`present " + name + "`"));
  }
  return new DataSignalValue(s);
}

// ----- signal conditions and Mealy right parts -----

Expression* jx_condition_signal(const std::string& name) {
  // A condition tests a signal found by getInputRenamedSignal with the open local scopes; an
  // unknown name is refused.
  Signal* s = TheModule->getInputRenamedSignal(name, TheLocalStack);
  if (s == nullptr) throw ModuleUnknownSignalException(name);
  return s;
}

Expression* jx_condition(jx_logic op, Expression* left, Expression* right) {
  // JX_NOT builds an NpExpression and JX_ABS a NotExpression, and right is unused for both. Any
  // other operator is refused here; jx_right_part handles the three it adds before falling back.
  switch (op) {
    case JX_OR:
      return new OrExpression(left, right);
    case JX_AND:
      return new AndExpression(left, right);
    case JX_NOT:
      return new NpExpression(left);
    case JX_ABS:
      return new NotExpression(left);
    default:
      throw IllegalOperationException("jx_condition", "invalid_operator");
  }
}

Expression* jx_condition_true() { return new TrueExpression(); }
Expression* jx_condition_false() { return new FalseExpression(); }
Expression* jx_condition_bottom() { return new BottomExpression(); }

namespace {

// A name of a Mealy equation that no signal or register of the module bears: refused at its line.
[[noreturn]] void refuse_mealy_name(const std::string& name) {
  throw jx_report("ERROR at line " + std::to_string(jx_name_line(name)) +
                      ": a name of a Mealy equation that is neither a signal nor a register: " + name +
                      "\n\nAbortion ...",
                  1, name,
                  name + " is neither a signal nor a register of this Mealy machine: declare it as an input, an "
                  "output or a local signal, or as a register in the machine's `Register:` line (`Register: " + name +
                  " : 0 : " + name + "n;`, its initial value and the name of its next state, which an equation "
                  "defines)");
}

}  // namespace

Expression* jx_right_name(const std::string& name) {
  // An input or local comes first, then any signal the module knows by that name; no match is
  // refused.
  Signal* s = TheModule->getInputRenamedSignal(name, TheLocalStack);
  if (s == nullptr) s = TheModule->getSignal(name);
  if (s == nullptr) refuse_mealy_name(name);
  return s;
}

Expression* jx_right_constant(int32_t value) {
  // Only 0 and 1 are accepted: 0 as false, 1 as true.
  if (value == 0) return new FalseExpression();
  if (value == 1) return new TrueExpression();
  throw StatementSignalException(" constant right part is not a Boolean value");
}

Expression* jx_right_part(jx_logic op, Expression* left, Expression* right) {
  // The added operators are built from and, or and not: a nor b as not a and not b, a xor b as (a
  // and not b) or (not a and b), a nand b as not a or not b. For xor, left and right each appear
  // twice in the tree as the same objects.
  switch (op) {
    case JX_NOR:
      return new AndExpression(new NotExpression(left), new NotExpression(right));
    case JX_XOR:
      return new OrExpression(new AndExpression(left, new NotExpression(right)),
                              new AndExpression(new NotExpression(left), right));
    case JX_NAND:
      return new OrExpression(new NotExpression(left), new NotExpression(right));
    default:
      return jx_condition(op, left, right);
  }
}

// ----- statements -----

namespace {

// generateName advances the counter it is given; each kind of statement passes its own counter of
// Module.
std::string new_name(const char* prefix, int& counter) { return TheModule->generateName(prefix, counter); }

// The value signal of 'S(e)' emitted under the name: bound to e, clocked by S, placed at the
// line where the reader last met S. A pure S takes no value: refused at its line.
Signal* emitted_value(DataExpr* value, const std::string& name, Signal* s) {
  // A pure signal cannot take a value; the refusal shows the call as written, S(e).
  if (!s->isValued(TheModule)) {
    const std::string given = s->getOriginalName() + "(" + data_source_text(value) + ")";
    throw jx_report("ERROR at line " + std::to_string(jx_line()) + ": a value given to a pure signal: " + given +
                        "\n\nAbortion ...",
                    1, std::string(),
                    s->getOriginalName() + " is a pure signal: " + given + " gives it a value, which it cannot carry");
  }
  // The binding is found again by the bound signal's internal name, so that it can be given its
  // line and source text.
  Signal* bound = TheModule->addSignalBinding(value, name, s);
  DataBinding* b = TheModule->getBinding(bound->getInternalName());
  // The line is that of S's last reading, not of the value expression.
  const int line = jx_name_line(s->getOriginalName());
  b->setPlace(line, std::string());
  // Where the engine says a value it has none of.
  b->setOrigin(DataOrigin{TheModule->getName(), line, data_source_text(value)});
  return bound;
}

// A valued signal read as a condition ('if e', '[value: e]', at line): bound to e, an input
// among the module's data signals.
Signal* condition_value(DataExpr* value, const std::string& name, int line) {
  // The bound signal is made an input among the module's data signals, and its origin line is the
  // one the caller passes.
  Signal* s = TheModule->addSignalBinding(value, name);
  s->is_input = true;
  TheModule->addDataSignal(s);
  DataBinding* b = TheModule->getBinding(s->getInternalName());
  b->setOrigin(DataOrigin{TheModule->getName(), line, data_source_text(value)});
  return s;
}

// The value signal of a sustained or Mealy-defined signal: an output of the module when s
// is one, else a local.
void place_value(Signal* value, Signal* s) {
  // Example: sustaining an output O with a value makes the value signal an output too; for a local
  // O, it is a local.
  if (!s->is_output) {
    make_local(value);
    return;
  }
  value->is_output = true;
  TheModule->addOutputSignal(value);
}

template <class Flat>
Statement* flatten(Statement* left, Statement* right, bool left_is_flat, const char* prefix, int& counter) {
  // When left is already a Flat, right is appended to it, so `a || b || c`, read left to right,
  // gives one Pn with three children rather than nested pairs. Otherwise a new node with no module
  // is made from both.
  Flat* flat = left_is_flat ? dynamic_cast<Flat*>(left) : nullptr;
  if (flat != nullptr) {
    flat->append(right);
    return flat;
  }
  return new Flat(new_name(prefix, counter), nullptr, {left, right});
}

std::vector<Signal*> signal_vector(const std::list<Signal*>* list) {
  // A null list gives an empty vector.
  return list != nullptr ? std::vector<Signal*>(list->begin(), list->end()) : std::vector<Signal*>();
}

// The state of that name in the automaton being built, made when not yet there.
State* state_named(const std::string& name) {
  // A state is made on its first mention, by a transition or a declaration, and stays in
  // TheCurrentStateTable.
  State* s = Automaton::findState(TheCurrentStateTable, name);
  if (s == nullptr) {
    s = new State(name);
    (*TheCurrentStateTable)[name] = s;
  }
  return s;
}

}  // namespace

// Each statement takes a fresh name from its own counter; these three hold no child statements.
Statement* jx_nothing() { return new Nothing(new_name("N", Module::NothingNumber), TheModule); }
Statement* jx_pause() { return new Pause(new_name("PS", Module::PauseNumber), TheModule); }
Statement* jx_halt() { return new Halt(new_name("H", Module::HaltNumber), TheModule); }

Statement* jx_parallel(Statement* left, Statement* right) {
  return flatten<Pn>(left, right, left->isParallel(), "Pn", Module::ParallelNumber);
}

Statement* jx_sequence(Statement* left, Statement* right) {
  return flatten<Sn>(left, right, left->isSequence(), "Sn", Module::SequenceNumber);
}

Statement* jx_present(Expression* condition, Statement* then_branch, Statement* else_branch) {
  return new Present(new_name("PR", Module::PresentNumber), TheModule, condition, then_branch, else_branch);
}

Statement* jx_if(DataExpr* condition, Statement* then_branch, Statement* else_branch, int line) {
  // A data condition becomes a present of a signal bound to the value. It is named IF and counted
  // with presents, and line places the binding's origin.
  std::string n = new_name("IF", Module::PresentNumber);
  return new Present(n, TheModule, condition_value(condition, n, line), then_branch, else_branch);
}

Statement* jx_loop(Statement* body, int line) {
  Loop* loop = new Loop(new_name("L", Module::LoopNumber), TheModule, body);
  loop->line = line;
  return loop;
}

void jx_local_open(const jx_typed_names& names) {
  // Duplicates are refused before anything is made, so a refused local leaves no signal in the
  // module.
  std::set<std::string> seen;
  for (const auto& declared : names) {
    const std::string& x = declared.first;
    if (seen.insert(x).second) continue;
    throw jx_report("ERROR at line " + std::to_string(jx_name_line(x)) + ": a local signal declared twice: " + x +
                        "\n\nAbortion ...",
                    1, x, "local " + x + " is declared twice in one `local`: declare it once (`local " + x + "`)");
  }
  std::string n = new_name("Lo", Module::LocalNumber);
  std::list<Signal*>* signals = new std::list<Signal*>();
  for (const auto& declared : names) {
    note_type_use(declared.second);
    // The internal name joins the local's name and the scope's: x in a scope named n becomes x_n,
    // so two scopes' x stay apart.
    Signal* s = new Signal(declared.first, declared.first + "_" + n, TheModule, TheModule->getBddWood());
    if (!declared.second.empty()) s->setValueType(declared.second, TheModule);
    s->is_clock = true;
    signals->push_back(s);
    make_local(s);
  }
  // The scope is pushed before its body is read, so names in the body find its signals;
  // jx_local_close pops it and sets the body.
  Local* local = new Local(n, TheModule, signals, nullptr);
  local->line = jx_line();
  TheLocalStack->push_front(local);
}

namespace {

// Whether the value expression e reads x.
bool reads_value(DataExpr* e, const Signal* x) {
  std::set<DataExpr*> nodes;
  // data_expression_closure gathers the nodes of e into nodes, and each one is searched for a read
  // of x.
  data_expression_closure(e, nodes);
  for (DataExpr* n : nodes)
    if (auto* v = dynamic_cast<DataSignalValue*>(n))
      if (v->getSignal() == x) return true;
  return false;
}

// The statements of body with the one that holds each.
void held_statements(Statement* body, std::vector<Statement*>& all, std::map<Statement*, Statement*>& holder) {
  // Walks with a stack of its own rather than recursion. Each child is mapped to the statement
  // that holds it, which may_meet climbs.
  std::vector<Statement*> stack{body};
  while (!stack.empty()) {
    Statement* s = stack.back();
    stack.pop_back();
    if (s == nullptr) continue;
    all.push_back(s);
    for (Statement* k : inner_statements(s)) {
      holder[k] = s;
      stack.push_back(k);
    }
  }
}

// Whether the statements that a sequence runs between its children from and to (exclusive, in
// their order) can all end in the instant they start.
bool passes_at_once(const std::vector<Statement*>& children, size_t from, size_t to) {
  // Only the children strictly between from and to count. A from of static_cast<size_t>(-1) makes
  // from + 1 wrap to 0, so the scan starts at the first child.
  for (size_t i = from + 1; i < to; ++i)
    if (never_ends_at_once(children[i])) return false;
  return true;
}

// Whether a and b, statements below top, may run in one instant: they are not in two branches
// of one test, and no statement that waits runs in sequence between them (b after a).
bool may_meet(Statement* a, Statement* b, Statement* top, const std::map<Statement*, Statement*>& holder) {
  auto path = [&](Statement* s) {
    std::vector<Statement*> up{s};
    while (s != top) up.push_back(s = holder.at(s));
    return std::vector<Statement*>(up.rbegin(), up.rend());
  };
  const std::vector<Statement*> pa = path(a), pb = path(b);
  size_t common = 0;
  while (common + 1 < pa.size() && common + 1 < pb.size() && pa[common + 1] == pb[common + 1]) ++common;
  if (common + 1 >= pa.size() || common + 1 >= pb.size()) return false;
  Statement* meet = pa[common];
  if (dynamic_cast<Present*>(meet) != nullptr) return false;
  const bool sequence = dynamic_cast<Sequence*>(meet) != nullptr || dynamic_cast<Sn*>(meet) != nullptr;
  // Within each side, what runs in sequence after a and before b.
  auto side = [](const std::vector<Statement*>& p, size_t from, bool after) {
    for (size_t i = from; i + 1 < p.size(); ++i) {
      if (after && dynamic_cast<Loop*>(p[i]) != nullptr) return false;  // it never ends
      if (dynamic_cast<Sequence*>(p[i]) == nullptr && dynamic_cast<Sn*>(p[i]) == nullptr) continue;
      const std::vector<Statement*> children = inner_statements(p[i]);
      const size_t at = static_cast<size_t>(std::find(children.begin(), children.end(), p[i + 1]) - children.begin());
      if (after ? !passes_at_once(children, at, children.size()) : !passes_at_once(children, static_cast<size_t>(-1), at))
        return false;
    }
    return true;
  };
  // Branches of a parallel start together.
  if (!sequence) return side(pa, common + 1, false) && side(pb, common + 1, false);
  const std::vector<Statement*> children = inner_statements(meet);
  const auto ia = std::find(children.begin(), children.end(), pa[common + 1]) - children.begin();
  const auto ib = std::find(children.begin(), children.end(), pb[common + 1]) - children.begin();
  // b has to come later in the sequence than a. The children between the two also have to end at
  // once.
  if (ia >= ib) return false;
  return side(pa, common + 1, true) && side(pb, common + 1, false) &&
         passes_at_once(children, static_cast<size_t>(ia), static_cast<size_t>(ib));
}

// A valued local of l emitted without a value where its value is read in the same instant: a
// note at the emission's line, naming the read.
void note_unvalued_reads(Local* l) {
  // Nothing is checked unless the parse recorded an emission without a value.
  if (l->getSignalList() == nullptr || unvalued_emissions.empty()) return;
  std::vector<Statement*> all;
  std::map<Statement*, Statement*> holder;
  held_statements(l->getBody(), all, holder);
  for (Signal* x : *l->getSignalList()) {
    if (!x->isValued(TheModule)) continue;
    // The statements that read x's value, each with the line of the read and its text.
    std::vector<std::pair<Statement*, std::pair<int, std::string>>> reads;
    for (Statement* s : all) {
      DataBinding* b = nullptr;
      // Reads come from an emit's value and from a present whose condition has a binding; a
      // present on a plain signal has none and is skipped.
      if (auto* e = dynamic_cast<Emit*>(s))
        b = e->value_signal != nullptr ? TheModule->getBinding(e->value_signal->getInternalName()) : nullptr;
      if (auto* p = dynamic_cast<Present*>(s))
        if (auto* c = dynamic_cast<Signal*>(p->condition)) b = TheModule->getBinding(c->getInternalName());
      if (b == nullptr || !reads_value(b->getValue(), x)) continue;
      auto* e = dynamic_cast<Emit*>(s);
      const std::string text = e != nullptr ? "`emit " + e->signal_name + "(" + data_source_text(b->getValue()) + ")`"
                                            : "`if " + data_source_text(b->getValue()) + "`";
      // An emit's read is placed at its binding's line, an if's at its origin line.
      reads.push_back({s, {e != nullptr ? b->getLine() : b->getOrigin().line, text}});
    }
    for (Statement* s : all) {
      auto* e = dynamic_cast<Emit*>(s);
      auto line = unvalued_emissions.find(s);
      // Only x's own emissions recorded without a value count. The first read that may meet one
      // gives one note, then the search moves to the next emission.
      if (e == nullptr || e->signal != x || line == unvalued_emissions.end()) continue;
      for (const auto& read : reads) {
        if (!may_meet(s, read.first, l->getBody(), holder)) continue;
        const std::string& name = x->getOriginalName();
        jx_note(line->second, "valued local " + name + " is emitted here without a value, and " + read.second.second +
                                  (read.second.first > 0 ? " at line " + std::to_string(read.second.first) : "") +
                                  " reads its value in the same instant, which then has none (--): give " + name +
                                  " its value here (`emit " + name + "(...)`)");
        break;
      }
    }
  }
}

}  // namespace

Statement* jx_local_close(Statement* body) {
  // Closes the innermost scope. The notes need the body, so they come after setBody.
  Local* l = TheLocalStack->front();
  TheLocalStack->pop_front();
  l->setBody(body);
  note_unvalued_reads(l);
  return l;
}

Statement* jx_wait(Expression* condition) { return new Wait(new_name("W", Module::WaitNumber), TheModule, condition); }

Statement* jx_wait_count(int32_t n, Expression* condition) {
  // Zero, negative counts and counts above 100000 are refused. For n > 1 the result is an Sn of n
  // Wait statements, all sharing the one condition object; wait 3 S gives three.
  if (n < 1 || n > kMaxWaitCount)
    throw BadValueNumberWaitException("is a bad number for wait (1 to " + std::to_string(kMaxWaitCount) + ")", n);
  if (n == 1) return jx_wait(condition);
  Sn* waits = new Sn(new_name("Sn", Module::SequenceNumber), nullptr);
  for (int32_t i = 0; i < n; ++i) waits->append(new Wait(new_name("W", Module::WaitNumber), nullptr, condition));
  return waits;
}

Statement* jx_abort(Statement* body, Expression* condition) {
  // Abort and strong abort share AbortNumber, named A and SA.
  return new Abort(new_name("A", Module::AbortNumber), TheModule, condition, body);
}

Statement* jx_strong_abort(Statement* body, Expression* condition) {
  return new StrongAbort(new_name("SA", Module::AbortNumber), TheModule, condition, body);
}

Statement* jx_emit(const std::string& name, DataExpr* value) {
  // The name is taken before the signal is found, so the value signal is named after this emit. A
  // valued signal emitted without a value is kept with its line for note_unvalued_reads.
  std::string n = new_name("E", Module::EmitNumber);
  Signal* s = statement_signal(name);
  Signal* v = nullptr;
  if (value != nullptr) {
    v = emitted_value(value, n, s);
    // An emit's value signal is always local, unlike that of a sustain, which place_value puts.
    make_local(v);
  }
  Emit* e = new Emit(n, TheModule, s, v);
  if (v == nullptr && s->isValued(TheModule)) unvalued_emissions[e] = jx_name_line(name);
  return e;
}

Statement* jx_noemit(const std::string& name) {
  std::string n = new_name("NE", Module::NoEmitNumber);
  return new NoEmit(n, TheModule, statement_signal(name));
}

Statement* jx_sustain(const std::string& name, DataExpr* value, Expression* condition) {
  // condition is passed to SustainUntil with the signal and its value signal, if any.
  std::string n = new_name("SU", Module::SustainUntilNumber);
  Signal* s = statement_signal(name);
  Signal* v = nullptr;
  if (value != nullptr) {
    v = emitted_value(value, n, s);
    place_value(v, s);
  }
  return new SustainUntil(n, TheModule, s, condition, v);
}

std::pair<std::string, Signal*> jx_renaming(const std::string& caller, const std::string& called) {
  // The caller's name may be an input or an output, locals included. The pair maps the called
  // module's name to that signal.
  Signal* s = TheModule->getInputRenamedSignal(caller, TheLocalStack);
  if (s == nullptr) s = TheModule->getOutputRenamedSignal(caller, TheLocalStack);
  if (s == nullptr) throw RunUnknownSignalException("undeclared", caller);
  return std::make_pair(called, s);
}

Statement* jx_run(const std::string& module, jx_renamings* renamings, int line) {
  // The statement's name is built from the called module's name and the run counter.
  Run* r = new Run(new_name(("R_" + module).c_str(), Module::RunNumber), TheModule, module);
  r->line = line;
  r->setRenamingTable(renamings);  // a called name renamed twice is refused
  return r;
}

// ----- automata and Mealy machines -----

void jx_automaton_open() {
  TheCurrentStateTable = new std::map<std::string, State*>();
  // Each automaton starts a new state table and an empty set of declared states; its line is the
  // one where it opens.
  automaton_line = jx_line();
  declared_states.clear();
}

Statement* jx_automaton(std::list<Transition*>* transitions) {
  Automaton* a = new Automaton(new_name("AUT", Module::AutomatonNumber), TheModule);
  a->line = automaton_line;
  // The automaton's own table is replaced by the one its states and transitions were made in.
  delete a->state_table;
  a->state_table = TheCurrentStateTable;
  if (transitions != nullptr) a->transition_list->assign(transitions->begin(), transitions->end());
  // left holds states some transition leaves, and entered holds states some transition enters;
  // noted keeps one note per state across both passes.
  std::set<const State*> left, entered, noted;
  for (const Transition* t : *a->transition_list) {
    if (t->source != nullptr) left.insert(t->source);
    if (t->target != nullptr) entered.insert(t->target);
  }
  for (const Transition* t : *a->transition_list) {
    const State* s = t->target;
    // An undeclared target that no transition leaves is noted once, at the first transition
    // entering it.
    if (s == nullptr || declared_states.count(s) != 0 || left.count(s) != 0 || !noted.insert(s).second) continue;
    jx_note(t->line, "state " + s->name + " is never declared: the automaton stops when it takes this transition");
  }
  for (const Transition* t : *a->transition_list) {
    const State* s = t->source;
    // An undeclared source that no transition enters is noted likewise; an undeclared state both
    // entered and left gets no note.
    if (s == nullptr || declared_states.count(s) != 0 || entered.count(s) != 0 || !noted.insert(s).second) continue;
    jx_note(t->line, "state " + s->name +
                         " is never declared and no transition enters it: the automaton never takes this transition");
  }
  return a;
}

void jx_state(const std::string& name, bool final, Statement* run, std::list<Signal*>* emissions,
              std::vector<double>* geometry) {
  // Any state already in the table is refused, whether it was declared or made by an earlier
  // transition.
  if (Automaton::findState(TheCurrentStateTable, name) != nullptr)
    throw jx_report("ERROR: two states or more have the same name: " + name + "\n\nAbortion ...", 1, name);
  State* s = state_named(name);
  s->line = jx_name_line(name);
  declared_states.insert(s);
  s->final = final;
  s->run = static_cast<Run*>(run);
  s->moore = signal_vector(emissions);
  // geometry, when given, must hold at least three values; they are copied into a new array.
  if (geometry != nullptr) s->position = new double[3]{(*geometry)[0], (*geometry)[1], (*geometry)[2]};
}

Transition* jx_transition(bool initial, bool final, const std::string* source, Expression* trigger,
                          std::list<Signal*>* emissions, int kind, const std::string* target, jx_pair* geometry) {
  Transition* t = new Transition();
  t->kind = kind;
  t->trigger = trigger;
  *t->actions = signal_vector(emissions);
  t->source = source != nullptr ? state_named(*source) : nullptr;
  t->target = target != nullptr ? state_named(*target) : nullptr;
  // The line is where the source's name was last read, else the target's.
  t->line = jx_name_line(source != nullptr ? *source : target != nullptr ? *target : std::string());
  if (geometry != nullptr) t->position = new std::pair<double, double>(geometry->x, geometry->y);
  t->initial = initial;
  t->final = final;
  return t;
}

void jx_value_guard_begin() { in_value_guard = true; }

Expression* jx_value_trigger(DataExpr* value, int line) {
  // jx_value_guard_begin and this call bracket the reading of a guard, so jx_signal_value's hint
  // reads `[S]` within it.
  in_value_guard = false;
  // The guard becomes a bound input signal, named from the transition counter.
  return condition_value(value, new_name("TRANS", Module::TransitionNumber), line);
}

std::list<Signal*>* jx_emission(std::list<Signal*>* list, const std::string& name, DataExpr* value) {
  Signal* s = emitted_signal(name);
  if (s == nullptr) throw ModuleUnknownSignalException(name);
  Signal* v = nullptr;
  if (value != nullptr) {
    // The value signal is named after the signal with _Val and made local; both are appended to
    // the list, which is made on first use.
    v = emitted_value(value, name + "_Val", s);
    make_local(v);
  }
  if (list == nullptr) list = new std::list<Signal*>();
  list->push_back(s);
  if (v != nullptr) list->push_back(v);
  return list;
}

void jx_register_decl(const std::string& current, int32_t initial, const std::string& next) {
  TheModule->addRegisterDecl(current.c_str(), initial, next.c_str());
}

std::list<Equation*>* jx_equation(const std::string& variable, DataExpr* value, Expression* right) {
  // The variable may be an emitted signal (local or output) or any signal of the module. A
  // register's current state is refused, since its value comes from the next state.
  Signal* v = emitted_signal(variable);
  if (v == nullptr) v = TheModule->getSignal(variable);
  if (v == nullptr) refuse_mealy_name(variable);
  if (TheModule->getRegisterList() != nullptr)
    for (const regclass* r : *TheModule->getRegisterList()) {
      if (r->actual_var() != v) continue;
      const std::string next = r->next_var()->getOriginalName();
      throw jx_report("ERROR at line " + std::to_string(jx_name_line(variable)) +
                          ": an equation of a register's current state: " + variable + "\n\nAbortion ...",
                      1, variable,
                      variable + " is the current state of a register, which takes the value that " + next +
                          " had in the instant before: define the next state instead (`" + next + " = ...;`)");
    }
  // A valued equation gives two equations, one for the signal and one for its value signal, and
  // both hold the same right part object.
  std::list<Equation*>* equations = new std::list<Equation*>{new Equation(v, right)};
  if (value != nullptr) {
    // The value signal is named after v's internal name with _value, and place_value makes it an
    // output or a local as v is.
    Signal* vs = emitted_value(value, v->getInternalName() + "_value", v);
    place_value(vs, v);
    equations->push_back(new Equation(vs, right));
  }
  return equations;
}

Statement* jx_mealy_machine(std::list<Equation*>* equations, int line) {
  MealyMachine* mm = new MealyMachine(new_name("MM", Module::MealyMachineNumber), TheModule);
  mm->line = line;
  mm->setMachineTable(equations, TheModule);  // a later equation of a signal replaces an earlier one
  return mm;
}
