// Source-language reader: the parser object, the token and error functions of the generated
// grammar and the reader entry point.
#include "parse_jx.h"

#include <istream>

#include "Stringpp.h"
#include "compilation.h"
#include "module.h"
#include "parse_jx_build.h"
#include "parse_jx.tab.hh"

namespace {
// The parser running jxparse (the grammar's token and error functions read its scanner).
class_jx_parser* running = nullptr;

// The refusal of the parse under way, while TheModule is still there: the line of name, or of
// the last token read when the scanner did not read that name.
Refusal refusal_here(const class_jx_parser& p, const std::string& name, const std::string& what,
                     const std::string& system) {
  Refusal r;
  // A name of "" skips the ring, and a name no longer among the recent ones gives 0 from line_of;
  // either way the line falls back to the scanner's current one.
  const int seen = name.empty() ? 0 : p.line_of(name);
  r.line = seen > 0 ? seen : p.plexer->lineno();
  if (TheModule != nullptr) r.module = TheModule->getName();
  r.what = what;
  r.system = system;
  return r;
}

}  // namespace

// Reads the ring backwards from the newest slot. With 256 slots and names_read 300, k = 1 reads
// slot 299 % 256 = 43, then 42, and so on for at most 256 entries, so the newest line of a name
// wins. The bound k <= names_read keeps a ring not yet filled in this parse from matching slots
// left by an earlier parse.
int class_jx_parser::line_of(const std::string& name) const {
  const std::size_t n = recent_names.size();
  for (std::size_t k = 1; k <= n && k <= names_read; ++k) {
    const auto& recent = recent_names[(names_read - k) % n];
    if (recent.first == name) return recent.second;
  }
  return 0;
}

int class_jx_parser::parse() {
  // Every field a parse reports is reset first, so report, notes and refusal describe this parse
  // alone, also when it returns at once for a missing scanner.
  report.clear();
  syntax_what.clear();
  blocks = 0;
  branches.clear();
  tokens = 0;
  last_token = 0;
  notes.clear();
  refusal = Refusal();
  names_read = 0;
  if (plexer == nullptr) {
    report = "class_jx_parser::parse: no scanner";
    refusal.system = report;
    return 2;
  }
  // The previous running parser is kept and put back on each way out, normal or thrown, so the
  // grammar's functions never reach a parser whose parse has ended.
  class_jx_parser* outer = running;
  running = this;
  // jx_parse_begin records the global data tables and empties the module record, which
  // jx_parse_undo needs to give back what a failed parse added.
  jx_parse_begin();
  int status = 0;
  try {
    // Any non-zero grammar status becomes 1. No name is given, so the refusal sits at the
    // scanner's line, with the report and syntax_what that jxerror or jx_syntax_error left.
    status = jxparse() == 0 ? 0 : 1;
    if (status != 0) refusal = refusal_here(*this, std::string(), syntax_what, report);
  } catch (const jx_report& r) {
    // An action's jx_report carries its own status (2 from jx_input_failure) and may carry a line,
    // which then overrides the one found from its name.
    report = r.what();
    status = r.status;
    refusal = refusal_here(*this, r.name, r.what_wrong, report);
    if (r.line > 0) refusal.line = r.line;
  } catch (const std::exception& e) {
    // Other exceptions still leave a refusal before the undo and are rethrown; jx_read_source's
    // guard hands that refusal to its caller.
    refusal = refusal_here(*this, refusal_name(e), refusal_what(e, TheModule, std::string()), refusal_system(e));
    jx_parse_undo();
    running = outer;
    throw;
  } catch (...) {
    jx_parse_undo();
    running = outer;
    throw;
  }
  // A failed status undoes the modules and tables, and the notes go too, since they would speak of
  // code no longer kept.
  if (status != 0) {
    jx_parse_undo();
    notes.clear();
  }
  running = outer;
  return status;
}

int jx_read_source(std::istream& in, std::string& report) { return jx_read_source(in, report, nullptr); }

int jx_read_source(std::istream& in, std::string& report, Refusal* refusal) {
  // The reader uses the one parser held by Compilation, lending it a scanner that lives on this
  // stack frame for this read only.
  class_jx_parser* parser = Compilation::pjx_parser;
  jxFlexLexer lexer(&in, nullptr);
  // Unset's destructor runs on return and while an exception passes, so the parser never keeps a
  // pointer to the destroyed lexer and refusal is filled in both cases.
  struct Unset {
    class_jx_parser* parser;
    Refusal* refusal;
    ~Unset() {
      parser->plexer = nullptr;
      if (refusal != nullptr) *refusal = parser->refusal;
    }
  } unset{parser, refusal};
  parser->plexer = &lexer;
  int status = parser->parse();
  report = parser->report;
  return status;
}

int jxlex() {
  class_jx_parser* p = running;
  const bool after_else = p->last_token == ELSE;
  p->last_token = p->plexer->yylex();
  // The end of input, token 0, is not counted, so an empty source ends with tokens at 0.
  if (p->last_token != 0) ++p->tokens;
  if (p->branches.empty()) return p->last_token;
  // An else ends the then branch of the innermost present or if; its branch, without braces,
  // is a level of that statement.
  if (p->last_token == ELSE) {
    p->blocks -= p->branches.back();
    p->branches.back() = 0;
  } else if (after_else && p->last_token != '{') {
    p->branches.back() = 1;
    jx_block_open();
  }
  return p->last_token;
}

void jx_note(int line, const std::string& what) {
  if (running == nullptr) return;
  Refusal note;
  note.line = line;
  if (TheModule != nullptr) note.module = TheModule->getName();
  note.what = what;
  running->notes.push_back(note);
}

void jx_name_read(const std::string& name, int line) {
  if (running == nullptr) return;
  // names_read counts every name of the parse, so the 257th name overwrites the first slot;
  // line_of indexes the ring the same way.
  auto& slot = running->recent_names[running->names_read++ % running->recent_names.size()];
  slot.first.assign(name);
  slot.second = line;
}

int jx_line() { return running != nullptr && running->plexer != nullptr ? running->plexer->lineno() : 0; }

int jx_name_line(const std::string& name) {
  const int seen = running != nullptr ? running->line_of(name) : 0;
  return seen > 0 ? seen : jx_line();
}

namespace {
const int MaxBlocks = 4000;

std::string nested_too_deep() { return "nested too deep (at most " + std::to_string(MaxBlocks) + " levels)"; }
}  // namespace

int jx_max_blocks() { return MaxBlocks; }

void jx_block_open() {
  // blocks is raised before the test, so the 4001st open level is the one refused; parse catches
  // the jx_report and undoes the parse.
  if (running == nullptr || ++running->blocks <= MaxBlocks) return;
  throw jx_report(nested_too_deep(), 1);
}

void jx_block_close() {
  if (running != nullptr) --running->blocks;
}

void jx_branch_open() {
  if (running == nullptr) return;
  // Called with the branch's first token as last_token. A braced branch adds no level here, since
  // its braces count their own; a braceless one opens one level, marked 1 in branches.
  const bool braced = running->last_token == '{';
  running->branches.push_back(braced ? 0 : 1);
  if (!braced) jx_block_open();
}

void jx_branch_close() {
  if (running == nullptr || running->branches.empty()) return;
  // Gives back the level still held by the innermost statement's braceless branch: 0 when braced
  // or when an else already returned it.
  running->blocks -= running->branches.back();
  running->branches.pop_back();
}

namespace {

// What a token of bytes that no rule of the grammar reads likely is, at line; "" for another.
std::string odd_bytes(const std::string& token, const std::string& line) {
  if (token == "\xEF\xBB\xBF") return "byte 0xEF at line " + line + ": a UTF-8 byte-order mark? Save the source without it";
  if (token.size() != 1) return std::string();
  const unsigned char c = static_cast<unsigned char>(token[0]);
  if (c == '\r') return "carriage return at line " + line + ": Windows line ends? Save the source with newlines alone";
  if (c >= 0x80)
    return "byte " + jx_hex_byte(c) + " at line " + line +
           ": a letter outside ASCII? Names and keywords are ASCII; other letters go in comments and strings";
  if (c == 0) return "byte 0x00 at line " + line + ": not a text file?";
  if (c < 0x20 || c == 0x7F)
    return "byte " + jx_hex_byte(c) + " at line " + line + ": a control character; blanks, tabs and newlines separate tokens";
  return std::string();
}

}  // namespace

void jxerror(const char* message) {
  // A Bison-generated parser passes "memory exhausted" when its stack is full. The report then
  // names the nesting limit instead of a token, and nothing is said to be expected.
  if (std::string(message) == "memory exhausted") {
    running->report = nested_too_deep();
    running->syntax_what.clear();
    return;
  }
  jx_syntax_error(std::string(), false);
}

void jx_syntax_error(const std::string& expected, bool at_end, const std::string& what) {
  jxFlexLexer* lexer = running->plexer;
  const std::string line = unslong2S(static_cast<unsigned long>(lexer->lineno()));
  running->syntax_what.clear();
  // At the end of input with no token counted, the source was empty; that report has no line.
  if (at_end && running->tokens == 0) {
    running->report = "empty source";
    return;
  }
  // At the end the token text is taken as empty, so odd_bytes finds nothing and the report shows
  // "" as the last token.
  const std::string read(lexer->YYText(), at_end ? 0 : static_cast<size_t>(lexer->YYLeng()));
  running->report = odd_bytes(read, line);
  if (!running->report.empty()) return;
  const std::string shown = jx_shown_text(read);
  running->report = "SYNTAX ERROR at line " + line + ": last token read: \"" + shown + "\"\n\n";
  running->syntax_what = what;
  // Example: expected ";" before the token x gives "`;` expected before `x`"; a what passed in
  // wins over expected.
  if (what.empty() && !expected.empty())
    running->syntax_what = "`" + expected + "` expected " + (at_end ? std::string("before the end of the file")
                                                                       : "before `" + shown + "`");
}
