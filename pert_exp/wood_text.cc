// Text forms of equations and systems: debug, documentation and Lustre-like lines, statistics and
// the compiled-module records (current and older notations).
#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "Bddexpression.h"
#include "Stringpp.h"
#include "list.h"

namespace {

// The variable name and right side shared by the debug stream and the debug string.
template <class Out, class Sop>
void debug_body(const Bddexpression& e, Out& out, Sop sop) {
  bddpp_manager* m = e.my_bdd_manager();
  // Without an owning system only an abstract equation writes anything, as "- = " then its
  // definition and "()"; any other equation leaves the output empty.
  if (e.pw == nullptr) {
    if (e.abstraction != 0) out("- = " + e.exp_def + "()");
    return;
  }
  if (m != nullptr) {
    // The variable's name is written only when its BDD belongs to m; otherwise "-" stands in its
    // place.
    out(bdd_owned_by(e.bdd_var, m) ? e.my_bddname() : std::string("-"));
    out(" = ");
    // sop writes the right side only when it belongs to m; an abstract equation that still has
    // such a right side gets a warning after it.
    if (bdd_owned_by(e.bdd_exp, m)) {
      sop(m);
      if (e.abstraction != 0) out("warning ABSTRACTION by " + e.exp_def + "()!");
    } else {
      // "--" marks a non-abstract equation whose right side does not belong to m.
      out(e.abstraction != 0 ? e.exp_def + "()" : std::string("--"));
    }
  } else {
    out("- = ");
    out(e.abstraction != 0 ? e.exp_def + "()" : std::string("--"));
  }
}

// Writes the text with "//" put before every line but the first.
void comment_lines(std::ostream& os, const std::string& text) {
  // The caller writes the first line after its own "// expression id:" prefix, so only later lines
  // need a prefix here. For example, "a\nb" becomes "a\n//b", and a trailing newline leaves a lone
  // "//".
  for (char c : text) {
    os << c;
    if (c == '\n') os << "//";
  }
}

// The paths from f's root to true, counted up to cap (cap + 1 for more), without recursion.
long paths_to_true(const bdd& f, long cap) {
  using key = std::pair<const bdd_node*, int>;
  // The count is keyed by node and link sign because the same node reached through a complemented
  // edge counts the paths to false instead. Each (node, sign) pair is counted once, however many
  // parents share it.
  std::map<key, long> count;
  std::vector<key> stack{key(f.node(), f.link_type())};
  while (!stack.empty()) {
    key k = stack.back();
    const bdd_node* n = k.first;
    // A negative variable index is the terminal: under link 1 it is one path to true, and under -1
    // it counts none.
    if (n->var_index() < 0) {
      count[k] = k.second == 1 ? 1 : 0;
      stack.pop_back();
      continue;
    }
    // The then edge keeps the incoming sign. The else edge multiplies it by the node's else link
    // type, so two complements cancel: (-1) * (-1) = 1.
    key t(n->then_node(), k.second), e(n->else_node(), k.second * n->else_link_type());
    auto ct = count.find(t), ce = count.find(e);
    if (ct == count.end()) stack.push_back(t);
    if (ce == count.end()) stack.push_back(e);
    // A child that is not yet counted is pushed and this node stays on the stack to be revisited.
    // This gives a post-order walk without recursion.
    if (ct == count.end() || ce == count.end()) continue;
    // Capping keeps large sums bounded. For example, with cap 100 and children counting 80 and 70,
    // the node gets 101, which still reads as "more than cap".
    count[k] = std::min(cap + 1, ct->second + ce->second);
    stack.pop_back();
  }
  // The root is the last key popped, so its count is always present here.
  return count[key(f.node(), f.link_type())];
}

// A system's listing (in the error reports that show the system) writes a right side as a sum
// of products only up to this many: a larger one takes long to cover, and would fill the report.
const long kListedProducts = 100;

// every_product false is used by the system listing: a right side with more than kListedProducts
// paths to true is replaced by a note.
void put_equation(std::ostream& os, const Bddexpression& e, bool every_product) {
  os << "(" << static_cast<const void*>(&e) << ") <" << e.name << "> " << "[type:" << e.usertype << "]";
  auto out = [&os](const std::string& s) { os << s; };
  debug_body(e, out, [&](bddpp_manager* m) {
    if (!every_product && paths_to_true(e.bdd_exp, kListedProducts) > kListedProducts)
      os << "(more than " << kListedProducts << " products, not listed)";
    else
      m->Print_sop(" + ", " * ", "!", "", os, e.bdd_exp, 1);
  });
  // Weight and usertype are written only for an equation that belongs to a system.
  if (e.pw != nullptr) os << "  weight: " << e.w << " usertype: " << e.usertype;
}

// Per equation of w, its record when renumbered, with comments "// expression id:" and the
// equation's comment before it; else, with comments, "// no generate expression about:id:"
// and that comment.
template <class Comment, class Record>
void put_records(Bddexpressionwood& w, std::ostream& os, long* renumbering, int comments, Comment comment,
                 Record record) {
  for (long id : w.ens_exp) {
    Bddexpression* e = w.slot(id);
    if (e == nullptr) continue;
    // renumbering is indexed by id, so it must cover every id in ens_exp; -1 marks an equation
    // that gets no record.
    if (renumbering[id] != -1) {
      if (comments != 0) {
        os << "// expression " << id << ":";
        comment(*e);
        os << std::endl;
      }
      record(*e);
      os << std::endl;
    } else if (comments != 0) {
      os << "// no generate expression about:" << id << ":";
      comment(*e);
      os << std::endl << std::endl;
    }
  }
}

}  // namespace

// ----- one equation -----

std::ostream& operator<<(std::ostream& os, const Bddexpression& e) {
  // A single equation always lists every product, however large it is.
  put_equation(os, e, true);
  return os;
}

namespace {

// The nodes of a right side too large for a sum of products, as "#1 with #1 = a ? #2 : !#3,
// ...", numbered from the root down; at most kListedNodes of them.
const long kListedNodes = 1000;

std::string node_list(bddpp_manager* m, const bdd& f) {
  std::map<const bdd_node*, long> number;
  std::vector<const bdd_node*> order;
  // A terminal is written as "0" or "1" according to its link. Any other node gets its number at
  // first meeting and joins order, so the nodes are numbered breadth first from the root.
  auto name = [&](const bdd_node* n, int link) -> std::string {
    if (n->var_index() < 0) return link == -1 ? "0" : "1";
    std::string sign = link == -1 ? "!" : "";
    // emplace keeps the number of a node already seen, so a shared node is defined once and
    // referenced by number elsewhere.
    auto [it, fresh] = number.emplace(n, static_cast<long>(order.size()) + 1);
    if (fresh) order.push_back(n);
    return sign + "#" + std::to_string(it->second);
  };
  std::string text = name(f.node(), f.link_type());
  const char* with = " with ";
  // order grows while this loop reads it, since naming a child may append that child. For example,
  // a root whose two edges lead to one node under opposite links gives "#1 with #1 = a ? #2 : !#2,
  // #2 = ...".
  for (size_t k = 0; k < order.size(); ++k) {
    if (static_cast<long>(k) == kListedNodes) {
      text += ", ... (the further nodes not listed)";
      break;
    }
    const bdd_node* n = order[k];
    text += with + ("#" + std::to_string(k + 1)) + " = " + m->Name_var_by_index(n->var_index()) + " ? " +
            name(n->then_node(), 1) + " : " + name(n->else_node(), n->else_link_type());
    with = ", ";
  }
  return text;
}

}  // namespace

// Unlike put_equation, a right side over kListedProducts is written as its node list rather than
// left out.
std::string Bddexpression::debug_in_string() const {
  std::string s = "<" + name + "> ";
  auto out = [&s](const std::string& t) { s += t; };
  debug_body(*this, out, [&](bddpp_manager* m) {
    if (paths_to_true(bdd_exp, kListedProducts) > kListedProducts)
      s += node_list(m, bdd_exp);
    else
      s += m->Print_sop_to_String(" + ", " * ", "!", "", bdd_exp, 1);
  });
  if (pw != nullptr)
    s += "  weight: " + unslong2S(static_cast<unsigned long>(w)) +
         " usertype: " + unslong2S(static_cast<unsigned long>(static_cast<long>(usertype)));
  return s;
}

void Bddexpression::put_doc(std::ostream& os, const std::string& node_name) const {
  bddpp_manager* m = my_bdd_manager();
  if (m == nullptr) return;
  // A variable not owned by the manager ends the text with " not defined!"; no right side is
  // written.
  if (!bdd_owned_by(bdd_var, m)) {
    os << "   not defined!";
    return;
  }
  std::string label = "   " + my_bddname();
  os << label;
  if (!bdd_owned_by(bdd_exp, m)) {
    os << "= ???";
  } else if (m->Bdd_is_tautology(bdd_exp)) {
    os << (m->Bdd_is_one_tautologic(bdd_exp) ? "= true;" : "= false;");
  } else if (m->Bdd_is_var(bdd_exp)) {
    os << "= " << m->Name_var_by_bdd(bdd_exp) << ";";
  } else {
    // The right side's marks are cleared before the node printer walks it. The node definitions
    // come first, and the label is then assigned the root's name, node_name_ followed by the
    // global id, with "!" for a complemented root link.
    m->Bdd_clear_marks(bdd_exp);
    m->Print_node_for_eval_NUSMV("", "", "   ", node_name, os, bdd_exp.node());
    os << label << "= " << (bdd_exp.link_type() == -1 ? "!" : "") << node_name << "_" << bdd_exp.node()->global_id();
  }
}

void Bddexpression::put_lustre_compatibilite(std::ostream& os, int method) const {
  bddpp_manager* m = my_bdd_manager();
  // Nothing is written unless the manager, the variable and the right side all belong together;
  // the operators used are or, and and not.
  if (m == nullptr || !bdd_owned_by(bdd_var, m) || !bdd_owned_by(bdd_exp, m)) return;
  os << "  " << my_bddname() << "= ";
  m->Print_sop(" or ", " and ", "not ", "", os, bdd_exp, method);
  os << ";";
}

// Dates, file number and root of the current and 2.0.4 records.
void Bddexpression::put_jxc_head(std::ostream& os, long* renumbering) const {
  long x = my_index_var();
  // The late date comes from the system's latest table, which gives 0 for an index outside the
  // system.
  long late = pw->valid_id(x) ? pw->latest(x) : 0;
  os << earliest_date << " " << late << " " << renumbering[x] << ":";
  // The root is written as its local node id and link; -3,-3 stands for a right side not owned by
  // the manager.
  if (bdd_owned_by(bdd_exp, pw->man))
    os << bdd_exp.node()->local_id() << "," << bdd_exp.link_type();
  else
    os << -3 << "," << -3;
}

// The current record is the shared head followed by the file numbers of the dependences in
// parentheses.
void Bddexpression::put_jxc(std::ostream& os, long* renumbering) const {
  bddpp_manager* m = my_bdd_manager();
  if (m == nullptr || !bdd_owned_by(bdd_var, m)) return;
  put_jxc_head(os, renumbering);
  os << "," << "(";
  // A dependence outside the system (an abstract equation's unkept one) has no file number.
  for (long d : vars_dependance) os << (pw->valid_id(d) ? renumbering[d] : -1) << " ";
  os << ")";
}

// The 2.0.4 record is the shared head alone.
void Bddexpression::put_jxc_2_0_4(std::ostream& os, long* renumbering) const {
  bddpp_manager* m = my_bdd_manager();
  if (m == nullptr || !bdd_owned_by(bdd_var, m)) return;
  put_jxc_head(os, renumbering);
}

// The 0.3.0 record takes its late date from getLateDate rather than the latest table. It writes
// the dates on their own line, then the variable and right side through JXC_print.
void Bddexpression::put_jxc_0_3_0(std::ostream& os, long* renumbering, int method) const {
  bddpp_manager* m = my_bdd_manager();
  if (m == nullptr || !bdd_owned_by(bdd_var, m) || !bdd_owned_by(bdd_exp, m)) return;
  os << earliest_date << " " << getLateDate() << std::endl;
  m->JXC_print(os, renumbering, bdd_var, bdd_exp, method);
}

// ----- one system -----

std::ostream& operator<<(std::ostream& os, const id_bits& s) {
  // The set is written as "{1,2,3}"; an empty set gives "{}".
  os << "{";
  for (auto it = s.begin(); it != s.end(); ++it) os << (it == s.begin() ? "" : ",") << *it;
  return os << "}";
}

std::ostream& operator<<(std::ostream& os, const Bddexpressionwood& w) {
  w.stat(os);
  os << "Equations list:" << std::endl;
  for (long i = 0; i < w.nb_var_bdd; ++i) {
    os << i << ": ";
    Bddexpression* e = w.slot(i);
    if (e != nullptr) {
      // The listing passes false, so a large right side is summarised instead of written out.
      put_equation(os, *e, false);
      os << " dates (" << e->earliest_date << "," << e->getLateDate() << ")" << " from vars "
         << e->vars_dependance;
    } else {
      // An index beyond the manager's variables prints with an empty name.
      std::string name = w.man != nullptr && i < w.man->Nb_bdd_vars() ? w.man->Name_var_by_index(i) : "";
      os << name << " = - dates (0," << w.latest(i) << ")";
    }
    os << "  to vars " << w.readers(i) << std::endl;
  }
  return os;
}

void Bddexpressionwood::stat(std::ostream& os) const {
  long count = man != nullptr ? man->Nb_bdd_vars() : 0;
  os << "wood Bddexpression statistics:" << std::endl;
  os << "  - adress: " << static_cast<const void*>(this) << std::endl;
  os << "  - bbd variables number of the bdd manager: " << count << std::endl;
  os << "  - variables number used : " << nb_var_bdd << std::endl;
  // A mismatch between the manager's variable count and nb_var_bdd is reported here but not
  // corrected.
  if (count != nb_var_bdd) os << "INTERNAL ERROR: bdd variables number doesn't corresponding !!!" << std::endl;
  os << "  - arrays's length  : " << nb_max_var_bdd << std::endl;
  os << "  - expression ids set " << ens_exp << std::endl;
  os << "  - nb levels " << nb_level << std::endl;
  // Ids are grouped by earliest date and by latest date so that each level below can be looked up
  // directly.
  std::map<long, std::vector<long>> early, late;
  for (long id = 0; id < nb_var_bdd; ++id) {
    Bddexpression* e = slot(id);
    if (e == nullptr) continue;
    early[e->earliest_date].push_back(id);
    late[latest(id)].push_back(id);
  }
  // Levels run from 0 to nb_level inclusive; an id whose date lies outside that range does not
  // appear here.
  for (long level = 0; level <= nb_level; ++level) {
    os << "      level: " << level << std::endl;
    os << "        early date: ";
    auto it = early.find(level);
    if (it != early.end())
      for (long id : it->second) os << id << " ";
    os << std::endl;
    os << "        late date: ";
    it = late.find(level);
    if (it != late.end())
      for (long id : it->second) os << id << " ";
    os << std::endl;
  }
  os << std::endl;
  os << "   earliest date sorting:" << std::endl;
  for (long id : earliest_sort()) os << id << " ";
  os << std::endl << std::endl;
  os << "   latest date sorting:" << std::endl;
  for (long id : latest_sort()) os << id << " ";
  os << std::endl << std::endl;
}

// The node list of the kept right sides, in ascending id, then "expressions:". Abstract
// equations have no right side to list; their records write -3,-3.
void Bddexpressionwood::put_kept_nodes(std::ostream& os, long* renumbering) {
  std::list<bdd> rights;
  for (long id = 0; id < nb_var_bdd; ++id) {
    Bddexpression* e = slot(id);
    if (e != nullptr && renumbering[id] != -1 && bdd_owned_by(e->bdd_exp, man)) rights.push_back(e->bdd_exp);
  }
  man->Print_bdds_list_by_nodes_list(os, rights, renumbering);
  os << "expressions:" << std::endl;
}

void Bddexpressionwood::Put_jxc(std::ostream& os, long* renumbering, int comments) {
  // Pending state is settled before the node list and the records read the equations.
  settle();
  put_kept_nodes(os, renumbering);
  // Each record's comment is the put_doc text, with every later line prefixed by "//".
  auto doc = [&os](Bddexpression& e) {
    std::ostringstream text;
    e.put_doc(text, "node");
    comment_lines(os, text.str());
  };
  put_records(*this, os, renumbering, comments, doc, [&](Bddexpression& e) { e.put_jxc(os, renumbering); });
}

void Bddexpressionwood::Put_jxc_2_0_4(std::ostream& os, long* renumbering, int comments) {
  settle();
  put_kept_nodes(os, renumbering);
  // The 2.0.4 form writes the same node list, but its comments are Lustre lines written with
  // method 1.
  put_records(
      *this, os, renumbering, comments, [&os](Bddexpression& e) { e.put_lustre_compatibilite(os, 1); },
      [&](Bddexpression& e) { e.put_jxc_2_0_4(os, renumbering); });
}

void Bddexpressionwood::Put_jxc_0_3_0(std::ostream& os, long* renumbering, int method, int comments) {
  settle();
  // No node list is written in the 0.3.0 form, because each record prints its own BDD through
  // JXC_print.
  put_records(
      *this, os, renumbering, comments, [&](Bddexpression& e) { e.put_lustre_compatibilite(os, method); },
      [&](Bddexpression& e) { e.put_jxc_0_3_0(os, renumbering, method); });
}

bdd Bddexpressionwood::reduce_proposition() {
  // Returns Bdd_one_implicant of the first owned right side, in latest_sort order, that
  // Bdd_is_tautology rejects. When every owned right side passes, or none is owned, the result is
  // Bdd_one.
  for (long id : latest_sort()) {
    Bddexpression* e = slot(id);
    if (e == nullptr || !bdd_owned_by(e->bdd_exp, man)) continue;
    if (man->Bdd_is_tautology(e->bdd_exp) == 0) return man->Bdd_one_implicant(e->bdd_exp);
  }
  return man->Bdd_one();
}

void Bddexpressionwood::delete_prefixe_names(const std::string&) { std::cerr << "a faire" << std::endl; }
