// Nodes, handles and the display signature.
#include <ostream>

#include "bdd_tables.h"
#include "bddpp.h"

#include <unordered_map>
#include <vector>

long bdd_node_signature(long var_index, int else_link_type, bdd_node* then_node, bdd_node* else_node) {
  // Constants and -3 return themselves. Other nodes pack the variable index, 22 bits of then id,
  // 22 bits of else id and 1 bit for an else link of 1; for example, variable 0, then id 1, else
  // id 0, link -1 gives 8388608.
  if (var_index == -1 || var_index == -3) return var_index;
  // Packed with OR: unique only below 2^22 global ids and 2^19 variables, so display only.
  uint64_t s = static_cast<uint64_t>(var_index);
  s = (s << 22) | static_cast<uint64_t>(then_node ? then_node->internal_global_id : 0);
  s = (s << 22) | static_cast<uint64_t>(else_node ? else_node->internal_global_id : 0);
  s = (s << 1) | (else_link_type == 1 ? 1u : 0u);
  return static_cast<long>(s);
}

// ----- bdd_node -----

static bdd_support* detached_empty_support() {
  // One shared empty support for nodes that have no manager.
  static bdd_support empty;
  return &empty;
}

// Cold fields of the nodes not made by a manager's storage, by address; such nodes are made by
// tests and tools, one thread at a time. Never destroyed: they may outlive static destruction.
static std::unordered_map<const bdd_node*, bdd_node_cold>& foreign_cold() {
  // The map is allocated and never freed, so it stays usable in destructors that run during static
  // destruction.
  static auto* table = new std::unordered_map<const bdd_node*, bdd_node_cold>();
  return *table;
}

const bdd_node_cold* bdd_cold_of(const bdd_node* n) {
  // Cold fields of pooled nodes live in their manager's state, keyed by global id. Others are
  // keyed by address, and nullptr means no entry.
  if (n->internal_pooled) return n->my_manager()->internal_state->cold.find(n->internal_global_id);
  auto& table = foreign_cold();
  auto it = table.find(n);
  return it == table.end() ? nullptr : &it->second;
}

bdd_node_cold& bdd_cold_for(const bdd_node* n) {
  // For foreign nodes, operator[] creates the entry on first use; for pooled nodes, the entry must
  // already exist.
  if (n->internal_pooled) return n->my_manager()->internal_state->cold.at(n->internal_global_id);
  return foreign_cold()[n];
}

bdd_node::bdd_node(bddpp_manager* manager, long global_id, long var_index, int nb_refs, int else_link_type,
                   bdd_node* then_node, bdd_node* else_node)
    : internal_then(then_node),
      internal_else(else_node),
      internal_var_index(static_cast<int32_t>(var_index)),
      internal_global_id(static_cast<int32_t>(global_id)),
      internal_nb_refs(nb_refs),
      internal_else_link_type(static_cast<int16_t>(else_link_type)) {
  // Recording the manager creates the node's cold entry.
  if (manager) bdd_cold_for(this).manager = manager;
  // Constants get neither a table entry nor a stored support.
  if (var_index < 0) return;
  // Without a manager, the support is built eagerly as the union of the node's variable and its
  // children's supports. The node owns it, and its destructor deletes it.
  if (!manager) {
    const bdd_support* none = detached_empty_support();
    bdd_node_cold& c = bdd_cold_for(this);
    c.support = bdd_support_pool::make_union(var_index, then_node ? then_node->support() : none,
                                             else_node ? else_node->support() : none);
    c.owns_support = true;
    return;
  }
  // With a manager, the node is registered in its unique table and counted as a caller node.
  manager->Map_integrate(this);
}

// A manager's own nodes leave its table in Free_node.
bdd_node::~bdd_node() {
  // Pooled nodes leave the table in Free_node instead.
  if (internal_pooled) return;
  auto& table = foreign_cold();
  auto it = table.find(this);
  if (it == table.end()) return;
  // A null manager means that manager's destructor has already detached this node.
  if (internal_var_index >= 0 && it->second.manager) it->second.manager->Map_suppress(this);
  if (it->second.owns_support) delete it->second.support;
  table.erase(it);
}

bddpp_manager* bdd_node::my_manager() const {
  if (internal_pooled) return bdd_storage_owner(this);
  const bdd_node_cold* c = bdd_cold_of(this);
  return c ? c->manager : nullptr;
}

long bdd_node::signature() const {
  if (internal_var_index < 0) return internal_var_index;
  return bdd_node_signature(internal_var_index, internal_else_link_type, internal_then, internal_else);
}

long bdd_node::local_id() const {
  const bdd_node_cold* c = bdd_cold_of(this);
  return c ? c->local_id : 0;
}

void bdd_node::local_id(long id) { bdd_cold_for(this).local_id = id; }

// Uses the cached support if one exists. Otherwise, nodes without a manager get the empty support,
// constants get the pool's empty one, and other nodes walk their subgraph once and cache the
// result.
const bdd_support* bdd_node::support() const {
  const bdd_node_cold* c = bdd_cold_of(this);
  if (c && c->support) return c->support;
  bddpp_manager* m = my_manager();
  if (!m) return detached_empty_support();
  bddpp_internals& st = *m->internal_state;
  if (internal_var_index < 0) return st.supports.empty();
  const bdd_support* s = bdd_support_walk(st, this);
  bdd_cold_for(this).support = s;
  return s;
}

std::set<long> bdd_node::var_index_dep() const {
  std::set<long> out;
  for (int32_t v : support()->vars) out.insert(out.end(), v);
  return out;
}

int bdd_node::var_index_dep(long index) const {
  // Variables above the node's own one never occur below it.
  if (internal_var_index >= 0) {
    // For example, for a node on variable 3, index 2 gives 0, index 3 gives 1, and index 5 is
    // checked in the support.
    if (index < internal_var_index) return 0;
    if (index == internal_var_index) return 1;
  }
  return support()->contains(index) ? 1 : 0;
}

long bdd_node::var_index_dep_size() const { return static_cast<long>(support()->vars.size()); }

bool operator==(const bdd_node& a, const bdd_node& b) {
  // Compares structure and support, not addresses or global ids.
  return a.internal_var_index == b.internal_var_index && a.internal_else_link_type == b.internal_else_link_type &&
         a.internal_then == b.internal_then && a.internal_else == b.internal_else &&
         a.support()->vars == b.support()->vars;
}

// ----- bdd -----

static inline void count_handle(bddpp_manager* m, long delta) {
#ifndef NDEBUG
  // Live handles are counted only without NDEBUG, matching the assertion in the manager's
  // destructor.
  if (m) m->internal_live_handles += delta;
#else
  (void)m;
  (void)delta;
#endif
}

bdd::bdd() : internal_manager_ref(nullptr), internal_link_type(0), internal_bdd_node(nullptr) {}

bdd::bdd(bddpp_manager* manager, int link_type, bdd_node* node)
    : internal_manager_ref(manager), internal_link_type(link_type), internal_bdd_node(node) {
  if (node) node->inc_nbrefs();
  count_handle(manager, 1);
}

bdd::bdd(const bdd& other)
    : internal_manager_ref(other.internal_manager_ref),
      internal_link_type(other.internal_link_type),
      internal_bdd_node(other.internal_bdd_node) {
  if (internal_bdd_node) internal_bdd_node->inc_nbrefs();
  count_handle(internal_manager_ref, 1);
}

bdd& bdd::operator=(const bdd& other) {
  // Counts and references change only when the managers or nodes differ, so self-assignment leaves
  // everything as it was.
  if (internal_manager_ref != other.internal_manager_ref) {
    count_handle(internal_manager_ref, -1);
    count_handle(other.internal_manager_ref, 1);
  }
  internal_manager_ref = other.internal_manager_ref;
  internal_link_type = other.internal_link_type;
  if (internal_bdd_node != other.internal_bdd_node) {
    if (internal_bdd_node) internal_bdd_node->dec_nbrefs();
    internal_bdd_node = other.internal_bdd_node;
    if (internal_bdd_node) internal_bdd_node->inc_nbrefs();
  }
  return *this;
}

bdd::~bdd() {
  if (internal_bdd_node) internal_bdd_node->dec_nbrefs();
  count_handle(internal_manager_ref, -1);
}

bool operator==(const bdd& a, const bdd& b) {
  // Equal only when manager, link and node pointer all match.
  return a.internal_manager_ref == b.internal_manager_ref && a.internal_link_type == b.internal_link_type &&
         a.internal_bdd_node == b.internal_bdd_node;
}

bool operator!=(const bdd& a, const bdd& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, const bdd& f) {
  os << "adr manager= " << static_cast<const void*>(f.internal_manager_ref) << ", link type =" << f.internal_link_type
     << ", adr node= " << static_cast<const void*>(f.internal_bdd_node) << ", ";
  if (f.internal_bdd_node) os << "node signature: " << f.internal_bdd_node->signature();
  return os;
}

std::string Bdd_version() { return "3.4c"; }

uint64_t String_table_memory_size(const std::string* table, int n) {
  uint64_t sum = 0;
  // Sums the reserved character capacity of the n strings; an n of 0 or less gives 0.
  for (int i = 0; i < n; ++i) sum += table[i].capacity();
  return sum;
}
