// Boolean operations: constants, cofactor steps, the and/or cores and the derived connectives.
//
// Node ids follow the order of node requests, so every derived operation evaluates its
// operands left to right into named temporaries:
//   xor  = and(f, not g), then and(not f, g), then or
//   ite  = and(f, g), then and(not f, h), then or
// and the and/or core expands the then cofactor before the else cofactor.
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "bdd_tables.h"
#include "bddpp.h"
#include "g_exit.h"

bdd bddpp_manager::Bdd_one() { return bdd(this, 1, internal_bdd_node_one); }

bdd bddpp_manager::Bdd_zero() { return bdd(this, -1, internal_bdd_node_one); }

// A foreign handle keeps its manager so that the and/or checks still refuse it.
bdd bddpp_manager::Bdd_not(bdd f) {
  bddpp_manager* m = bdd_initialised(f) ? f.internal_manager_ref : this;
  return bdd(m, -f.internal_link_type, f.internal_bdd_node);
}

// A constant is its own cofactor.
bdd bddpp_manager::Bdd_then(bdd f) {
  bdd_node* n = f.internal_bdd_node;
  if (!n || n == internal_bdd_node_one) return bdd(this, f.internal_link_type, n);
  return bdd(this, f.internal_link_type, n->internal_then);
}

bdd bddpp_manager::Bdd_else(bdd f) {
  bdd_node* n = f.internal_bdd_node;
  if (!n || n == internal_bdd_node_one) return bdd(this, f.internal_link_type, n);
  return bdd(this, f.internal_link_type * n->internal_else_link_type, n->internal_else);
}

// ----- fatal reports -----

void bddpp_manager::Null_reference_report(const char* op, bdd_node* x, bdd_node* y, bool bad_manager) {
  std::string name(op);
  std::ostringstream text;
  text << "ERROR: call bddpp_manager::" << name << "() with null reference\n";
  if (name == "Bdd_and")
    text << "Bdd_and(" << static_cast<const void*>(x) << "," << static_cast<const void*>(y) << ")\n";
  if (bad_manager) text << "bad manager: an operand belongs to another bddpp_manager\n";
  g_exit(1, text.str());
}

void bddpp_manager::Post_check_report(const char* op, int lx, bdd_node* x, int ly, bdd_node* y, int lr, bdd_node* r) {
  std::ostringstream text;
  text << "INTERNAL ERROR in " << op << "(): result has an index (" << r->internal_var_index
       << ") less than the operands (" << x->internal_var_index << ") and (" << y->internal_var_index << ")!\n";
  Bdd_global_clear_marks();
  long id = Bdd_incremental_id(x, 0);
  id = Bdd_incremental_id(y, id);
  Bdd_incremental_id(r, id);
  Bdd_clear_marks(x);
  Bdd_clear_marks(y);
  Bdd_clear_marks(r);
  text << "\n\n";
  text << "x= " << (lx == -1 ? "NOT" : "") << "\n";
  Print_bdd_structure_loc(text, 5, x);
  text << "y= " << (ly == -1 ? "NOT" : "") << "\n";
  Print_bdd_structure_loc(text, 5, y);
  text << "result= " << (lr == -1 ? "NOT" : "") << "\n";
  Print_bdd_structure_loc(text, 5, r);
  g_exit(1, text.str());
}

// ----- the and/or core -----

namespace {

// or(x, y) = not(and(not x, not y)): the recursion is the same, on the same cofactors, and
// requests the same nodes in the same order (a node and its complement are one request), so
// only the terminal cases tell the two apart. absorbing is the link of the constant that
// decides the result (and: zero, or: one); the other constant gives the other operand.
struct and_op {
  static constexpr int absorbing = -1;
  static constexpr int code = bdd_computed_table::op_and;
  static constexpr const char* name = "Bdd_and";
};
struct or_op {
  static constexpr int absorbing = 1;
  static constexpr int code = bdd_computed_table::op_or;
  static constexpr const char* name = "Bdd_or";
};

inline bdd_node* counted(bdd_node* n, int l, int& link) {
  link = l;
  n->inc_nbrefs();
  return n;
}

// The constant one read through link l: one for +1, zero otherwise.
inline int constant_link(int l) { return l == 1 ? 1 : -1; }

// An operand or result of the core: a node's address with bit 0 set when complemented.
using edge = uintptr_t;
inline edge edge_of(const bdd_node* n, int l) { return reinterpret_cast<uintptr_t>(n) | (l == 1 ? 0 : 1); }
inline bdd_node* edge_node(edge e) { return reinterpret_cast<bdd_node*>(e & ~uintptr_t(1)); }
inline int edge_link(edge e) { return (e & 1) ? -1 : 1; }
inline edge then_edge(edge e) { return reinterpret_cast<uintptr_t>(edge_node(e)->internal_then) | (e & 1); }
inline edge else_edge(edge e) {
  const bdd_node* n = edge_node(e);
  return reinterpret_cast<uintptr_t>(n->internal_else) | ((e & 1) ^ (n->internal_else_link_type == 1 ? 0 : 1));
}

// The terminal cases of Op on x and y, which refer to no null node: true with the result in r
// (counted) when a constant operand decides it or gives the other operand, or both operands
// are one node.
template <class Op>
inline bool terminal(edge x, edge y, const bdd_node* one, edge& r) {
  const edge absorbing = edge_of(one, Op::absorbing);
  if (edge_node(x) == one)
    r = x == absorbing ? x : y;
  else if (edge_node(y) == one)
    r = y == absorbing ? y : x;
  else if (edge_node(x) == edge_node(y))
    r = x == y ? x : absorbing;
  else
    return false;
  edge_node(r)->inc_nbrefs();
  return true;
}

// The computed-table slot of (x, y) for op, loaded ahead with both operands' nodes: a pair's
// while the recursion of the pair before it runs.
inline size_t slot_ahead(bdd_computed_table& cache, int op, edge x, edge y) {
  size_t slot = cache.slot(op, x, y);
  cache.prefetch(slot);
  __builtin_prefetch(edge_node(x));
  __builtin_prefetch(edge_node(y));
  return slot;
}

}  // namespace

// The node (top, t, e), counted: the node's then edge is regular, so a complemented t
// complements the edge returned instead. same, when not 0, is an operand whose node has those
// cofactors: its own node, the only one of its key while no caller's node is in the table, and
// no look-up is needed.
inline uintptr_t bddpp_manager::Apply_node(long top, uintptr_t t, uintptr_t e, uintptr_t same) {
  const edge c = t & 1;
  bdd_node* tn = edge_node(t);
  bdd_node* en = edge_node(e);
  const int else_link = ((e ^ c) & 1) ? -1 : 1;
  bdd_node* rn;
  if (tn == internal_bdd_node_one && en == internal_bdd_node_one) {
    rn = Own_var_node(top);
  } else if (same != 0 && internal_state->caller_nodes == 0) {
    rn = edge_node(same);
    rn->inc_nbrefs();
  } else {
    uint64_t h;
    size_t at = 0;
    rn = internal_bdd_node_map->find(top, tn, en, else_link, h, at);
    if (rn) {
      rn->inc_nbrefs();
    } else {
      rn = New_table_node(top, else_link, tn, en, h, at);
      tn->inc_nbrefs();
      en->inc_nbrefs();
    }
  }
  return reinterpret_cast<uintptr_t>(rn) | c;
}

// x and y: edges of two distinct nodes with a variable. The then cofactors are expanded before
// the else cofactors, and the node of the result requested after both.
template <class Op>
uintptr_t bddpp_manager::Apply_rec(uintptr_t x, uintptr_t y, size_t slot) {
  bdd_computed_table& cache = internal_state->cache;
  edge r;
  // Counts only over-approximate: a cached result takes no extra unit.
  if (cache.lookup(slot, Op::code, x, y, r)) return r;
  const bdd_node* one = internal_bdd_node_one;
  long vx = edge_node(x)->internal_var_index, vy = edge_node(y)->internal_var_index;
  long top = vx < vy ? vx : vy;
  const edge xt = vx == top ? then_edge(x) : x, xe = vx == top ? else_edge(x) : x;
  const edge yt = vy == top ? then_edge(y) : y, ye = vy == top ? else_edge(y) : y;
  if (!edge_node(xt) || !edge_node(yt)) Null_reference_report(Op::name, edge_node(xt), edge_node(yt), false);
  if (!edge_node(xe) || !edge_node(ye)) Null_reference_report(Op::name, edge_node(xe), edge_node(ye), false);
  edge t, e;
  bool t_done = terminal<Op>(xt, yt, one, t);
  bool e_done = terminal<Op>(xe, ye, one, e);
  size_t st = t_done ? 0 : slot_ahead(cache, Op::code, xt, yt);
  size_t se = e_done ? 0 : slot_ahead(cache, Op::code, xe, ye);
  if (!t_done) t = Apply_rec<Op>(xt, yt, st);
  if (!e_done) e = Apply_rec<Op>(xe, ye, se);
  if (t == e) {
    r = t;
    const bdd_node* rn = edge_node(r);
    // A node of (top, t, e) has variable top; a cofactor's result must lie below it.
    if (rn != one && rn->internal_var_index < top)
      Post_check_report(Op::name, edge_link(x), edge_node(x), edge_link(y), edge_node(y), edge_link(r), edge_node(r));
  } else {
    const edge same = vx == top && t == xt && e == xe ? x : vy == top && t == yt && e == ye ? y : 0;
    r = Apply_node(top, t, e, same);
  }
  edge_node(r)->inc_nbrefs();
  cache.store(slot, Op::code, x, y, r);
  return r;
}

template <class Op>
bdd_node* bddpp_manager::Apply_top(int lx, bdd_node* x, int ly, bdd_node* y, int& link) {
  if (!x || !y) Null_reference_report(Op::name, x, y, false);
  const edge ex = edge_of(x, lx), ey = edge_of(y, ly);
  edge r;
  if (!terminal<Op>(ex, ey, internal_bdd_node_one, r))
    r = Apply_rec<Op>(ex, ey, internal_state->cache.slot(Op::code, ex, ey));
  link = edge_link(r);
  return edge_node(r);
}

bdd_node* bddpp_manager::Bdd_and(int lx, bdd_node* x, int ly, bdd_node* y, int& link) {
  return Apply_top<and_op>(lx, x, ly, y, link);
}

bdd_node* bddpp_manager::Bdd_or(int lx, bdd_node* x, int ly, bdd_node* y, int& link) {
  return Apply_top<or_op>(lx, x, ly, y, link);
}

// ----- handle operations -----

template <class Op>
bdd bddpp_manager::Apply(const bdd& f, const bdd& g) {
  if (f.internal_bdd_node && g.internal_bdd_node && (f.internal_manager_ref != this || g.internal_manager_ref != this))
    Null_reference_report(Op::name, f.internal_bdd_node, g.internal_bdd_node, true);
  internal_state->cache.fit(internal_bdd_node_map->size());
  int link = 1;
  bdd_node* r =
      Apply_top<Op>(f.internal_link_type, f.internal_bdd_node, g.internal_link_type, g.internal_bdd_node, link);
  return bdd(this, link, r);
}

// ----- and/or with an operand of another manager -----

namespace {

// (x, link, y, link) -> (node, link), exact: a lost entry would walk a shared subgraph again.
class pair_memo {
 public:
  static uint64_t key(const bdd_node* n, int l) { return bdd_ptr_bits(n) | (l == 1 ? 0 : 1); }
  const bdd_node_link* find(uint64_t a, uint64_t b) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = index(a, b);; i = (i + 1) & mask_) {
      const slot& s = slots_[i];
      if (s.a == 0) return nullptr;
      if (s.a == a && s.b == b) return &s.r;
    }
  }
  void put(uint64_t a, uint64_t b, const bdd_node_link& r) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    size_t i = index(a, b);
    while (slots_[i].a != 0) i = (i + 1) & mask_;
    slots_[i] = {a, b, r};
    ++used_;
  }

 private:
  struct slot {
    uint64_t a = 0, b = 0;  // a == 0: empty (a node's address is never 0)
    bdd_node_link r{nullptr, 0};
  };
  size_t index(uint64_t a, uint64_t b) const {
    uint64_t h = a * 0x9e3779b97f4a7c15ULL + b * 0xc2b2ae3d27d4eb4fULL;
    return static_cast<size_t>(h ^ (h >> 29)) & mask_;
  }
  void grow() {
    std::vector<slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 256 : 2 * old.size());
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (const slot& s : old)
      if (s.a != 0) put(s.a, s.b, s.r);
  }
  std::vector<slot> slots_;
  size_t mask_ = 0, used_ = 0;
};

}  // namespace

struct bddpp_manager::from_memos {
  pair_memo pairs;
  bdd_memo<bdd_node*> copies;  // the nodes of `from` copied whole (the other operand neutral)
};

// Apply_rec with x a node of `from`: the same recursion, x keeping its side.
template <class Op>
bdd_node* bddpp_manager::Apply_from_rec(bddpp_manager* from, int lx, bdd_node* x, int ly, bdd_node* y, int& link,
                                        from_memos& memos) {
  bdd_node* one = internal_bdd_node_one;
  if (x == from->internal_bdd_node_one)
    return constant_link(lx) == Op::absorbing ? counted(one, Op::absorbing, link) : counted(y, ly, link);
  if (y == one)
    return constant_link(ly) == Op::absorbing ? counted(one, Op::absorbing, link)
                                              : counted(bdd_copy_equal_index(this, from, x, memos.copies), lx, link);
  uint64_t kx = pair_memo::key(x, lx), ky = pair_memo::key(y, ly);
  if (const bdd_node_link* known = memos.pairs.find(kx, ky)) {
    link = known->second;
    return known->first;
  }
  long vx = x->internal_var_index, vy = y->internal_var_index;
  long top = vx < vy ? vx : vy;
  int tl = 1, el = 1;
  bdd_node* xt = vx == top ? x->internal_then : x;
  bdd_node* xe = vx == top ? x->internal_else : x;
  int lxe = vx == top ? lx * x->internal_else_link_type : lx;
  bdd_node* yt = vy == top ? y->internal_then : y;
  bdd_node* ye = vy == top ? y->internal_else : y;
  int lye = vy == top ? ly * y->internal_else_link_type : ly;
  bdd_node* t = Apply_from_rec<Op>(from, lx, xt, ly, yt, tl, memos);
  bdd_node* e = Apply_from_rec<Op>(from, lxe, xe, lye, ye, el, memos);
  bdd_node* r;
  if (t == e && tl == el) {
    r = t;
    link = tl;
  } else {
    link = 1;
    r = Find_or_create_ordered(top, tl, el, t, e, link);
  }
  r->inc_nbrefs();
  memos.pairs.put(kx, ky, bdd_node_link(r, link));
  return r;
}

template <class Op>
bdd bddpp_manager::Apply_from(bddpp_manager* from, const bdd& f, const bdd& g) {
  if (from == nullptr || !bdd_owned_by(f, from) || !bdd_owned_by(g, this))
    Null_reference_report(Op::name, f.internal_bdd_node, g.internal_bdd_node, true);
  from_memos memos;
  memos.copies.begin();
  int link = 1;
  bdd_node* r = Apply_from_rec<Op>(from, f.internal_link_type, f.internal_bdd_node, g.internal_link_type,
                                   g.internal_bdd_node, link, memos);
  return bdd(this, link, r);
}

bdd bddpp_manager::Bdd_and_from(bddpp_manager* from, const bdd& f, const bdd& g) {
  return Apply_from<and_op>(from, f, g);
}

bdd bddpp_manager::Bdd_or_from(bddpp_manager* from, const bdd& f, const bdd& g) {
  return Apply_from<or_op>(from, f, g);
}

bdd bddpp_manager::Bdd_and(bdd f, bdd g) { return Apply<and_op>(f, g); }

bdd bddpp_manager::Bdd_or(bdd f, bdd g) { return Apply<or_op>(f, g); }

bdd bddpp_manager::Bdd_nand(bdd f, bdd g) { return Bdd_not(Bdd_and(f, g)); }

bdd bddpp_manager::Bdd_nor(bdd f, bdd g) { return Bdd_not(Bdd_or(f, g)); }

bdd bddpp_manager::Bdd_xor(bdd f, bdd g) {
  bdd a = Bdd_and(f, Bdd_not(g));
  bdd b = Bdd_and(Bdd_not(f), g);
  return Bdd_or(a, b);
}

bdd bddpp_manager::Bdd_xnor(bdd f, bdd g) { return Bdd_not(Bdd_xor(f, g)); }

bdd bddpp_manager::Bdd_eq(bdd f, bdd g) { return Bdd_xnor(f, g); }

bdd bddpp_manager::Bdd_implication(bdd f, bdd g) { return Bdd_or(Bdd_not(f), g); }

bdd bddpp_manager::Bdd_ite(bdd f, bdd g, bdd h) {
  bdd a = Bdd_and(f, g);
  bdd b = Bdd_and(Bdd_not(f), h);
  return Bdd_or(a, b);
}

bdd bddpp_manager::Bdd_ite(int link, long int index, bdd g, bdd h) {
  bdd f;
  if (index == -1) {
    f = bdd(this, link, internal_bdd_node_one);
  } else if (index >= 0 && index < internal_bdd_vars) {
    f = bdd(this, link, Own_var_node(index));
  } else {
    std::cerr << "ERROR: abnormal index in bddpp_manager::Bdd_ite()" << std::endl;
    f = bdd(this, link, nullptr);
  }
  return Bdd_ite(f, g, h);
}

int bddpp_manager::Bdd_equiv(bdd f, bdd g) {
  bdd x = Bdd_xnor(f, g);
  return Bdd_is_one_tautologic(x);
}

int bddpp_manager::Bdd_imply(bdd f, bdd g) {
  bdd x = Bdd_or(Bdd_not(f), g);
  return Bdd_is_one_tautologic(x);
}

int bddpp_manager::Bdds_excl(bdd f, bdd g) {
  bdd x = Bdd_and(f, g);
  return Bdd_is_zero_tautologic(x);
}

int bddpp_manager::Bdds_exclude(bdd f, bdd g) { return Bdds_excl(f, g); }
