// Manager: construction, variables, unique table, look-ups, renaming and stubs.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <unordered_set>

#include "Stringpp.h"
#include "bdd_tables.h"
#include "bddpp.h"
#include "g_exit.h"

// Replaces b with a private copy of the block it points to, so later writes through b leave every
// other holder of the old block unchanged.
void bdd_name_table::unshare(std::shared_ptr<block>& b) { b = std::make_shared<block>(*b); }

// Scans only the first n names, block by block: position (k << kShift) + j is the block number
// shifted plus the offset inside the block. The end bound clips each block so that slots at or
// past n are never compared. Returns the lowest matching position, or -1 when no name matches or n
// is 0.
long bdd_name_table::find(const std::string& name, size_t n) const {
  for (size_t k = 0; k < blocks_.size() && (k << kShift) < n; ++k) {
    const block& b = *blocks_[k];
    size_t end = std::min(b.size(), n - (k << kShift));
    for (size_t j = 0; j < end; ++j)
      if (b[j] == name) return static_cast<long>((k << kShift) + j);
  }
  return -1;
}

void bdd_name_table::resize(size_t n) {
  // Rounds n up to whole blocks, provided kMask is the block size minus one; for example, with
  // blocks of 16 names, n = 17 needs 2 blocks.
  size_t count = (n + kMask) >> kShift;
  while (blocks_.size() < count) blocks_.push_back(std::make_shared<block>());
  // The loop above only adds blocks; this call also drops blocks beyond count when the table
  // shrinks.
  blocks_.resize(count);
}

// A fresh manager starts with no variables and room for 16, and node ids start at 2. A
// room_for_nodes of 0 or less sizes the unique table with kFreshNodes and reserves no node
// storage.
bddpp_manager::bddpp_manager(long room_for_nodes)
    : internal_bdd_vars(0),
      internal_max_bdd_vars(16),
      internal_next_node_id(2),
      internal_names_table(16),
      internal_bdd_node_map(new bdd_unique_table(
          room_for_nodes > 0 ? static_cast<size_t>(room_for_nodes) : bdd_unique_table::kFreshNodes)),
      internal_bdd_node_one(nullptr),
      internal_state(new bddpp_internals()) {
  // The storage must know its owner before the first node, the constant one, is made from it.
  internal_state->nodes.set_owner(this);
  if (room_for_nodes > 0) internal_state->nodes.reserve(static_cast<size_t>(room_for_nodes));
  // The single constant node has variable index -1 and no children. Zero is this same node read
  // through link -1.
  internal_bdd_node_one = New_node(1, -1, 1, nullptr, nullptr);
  // The bottom names layer starts empty, with below set to LONG_MAX, so that no index stored in it
  // is filtered out.
  internal_names_layers.push_back({std::make_shared<std::vector<uint64_t>>(), LONG_MAX});
}

// The copy shares the source's names, renaming state and creation names, and takes fresh node
// storage and a fresh table. With own_nodes_on_first_use the table's starting room is capped at
// kForkNodes, and no variable nodes are made here.
bddpp_manager::bddpp_manager(bddpp_manager* other, bool own_nodes_on_first_use)
    : internal_bdd_vars(other->internal_bdd_vars),
      internal_max_bdd_vars(other->internal_max_bdd_vars),
      internal_next_node_id(2),
      internal_names_table(other->internal_names_table),
      // A fork's copy makes few nodes: its table starts with room for kForkNodes at most.
      internal_bdd_node_map(new bdd_unique_table(
          own_nodes_on_first_use ? std::min(static_cast<size_t>(other->internal_bdd_vars), bdd_unique_table::kForkNodes)
                                 : static_cast<size_t>(other->internal_bdd_vars))),
      internal_bdd_node_one(nullptr),
      internal_state(new bddpp_internals()),
      internal_renamed(other->internal_renamed),
      internal_creation_names(other->internal_creation_names) {
  internal_state->nodes.set_owner(this);
  internal_bdd_node_one = New_node(1, -1, 1, nullptr, nullptr);
  // Layer tables are shared with the source, which may keep inserting into its own top layer.
  // Capping below at this copy's variable count hides any index the source adds after the copy.
  for (const names_layer& l : other->internal_names_layers)
    if (!l.table->empty()) internal_names_layers.push_back({l.table, std::min(l.below, internal_bdd_vars)});
  // New names of the copy go into a top layer of its own, never into a shared table.
  internal_names_layers.push_back({std::make_shared<std::vector<uint64_t>>(), LONG_MAX});
  // Only order entries of variables that exist in the copy are taken.
  other->internal_idtoindex_table.for_each_set([this](size_t i, long order) {
    if (static_cast<long>(i) < internal_bdd_vars) internal_idtoindex_table.at(i) = order;
  });
  // Without own_nodes_on_first_use, every variable's node is built in this manager now.
  if (!own_nodes_on_first_use)
    for (long i = 0; i < internal_bdd_vars; ++i) Make_own_var_node(i);
}

bddpp_manager::~bddpp_manager() {
  // Handles must be gone before their manager.
  assert(internal_live_handles == 0);
  // The pointer is cleared before deletion so that Map_integrate and Map_suppress, which test it,
  // do nothing while teardown runs.
  bdd_unique_table* table = internal_bdd_node_map;
  internal_bdd_node_map = nullptr;
  if (table) {
    // The manager's own nodes go with its storage; nodes made by callers are only detached.
    if (internal_state->caller_nodes > 0)
      table->for_each([](bdd_node* n) {
        if (!n->internal_pooled) bdd_cold_for(n).manager = nullptr;
      });
    delete table;
  }
  delete internal_state;
}

void bdd_too_many_nodes() {
  g_exit(1, "FATAL ERROR: more than " + std::to_string(INT32_MAX) + " BDD nodes in one manager\n");
}

// The rehash path walks the node storage instead of the table. That is only correct while the
// table holds no caller-made nodes, which storage does not contain.
void bddpp_manager::Grow_node_map() {
  // Without nodes of callers, the table holds exactly the live stored nodes with a variable:
  // they are read in creation order, one pass over the storage.
  if (internal_state->caller_nodes == 0)
    internal_bdd_node_map->rehash([this](auto insert) {
      internal_state->nodes.for_each([&](bdd_node* x) {
        if (x->internal_var_index >= 0) insert(x);
      });
    });
  else
    internal_bdd_node_map->grow();
}

// Nodes not made from the pool are simply deleted; their destructor leaves the table itself. A
// pooled node is erased from the table before its destructor runs, because the erase key is read
// from its fields.
void bddpp_manager::Free_node(bdd_node* n) {
  if (!n->internal_pooled) {
    delete n;
    return;
  }
  if (n->internal_var_index >= 0) Map_suppress(n);
  n->~bdd_node();
  internal_state->nodes.release(n);
}

std::string bddpp_manager::Bdd_version() { return ::Bdd_version(); }

// Doubles the variable capacity, for example 16 to 32, and grows the names table to match.
void bddpp_manager::Grow_tables() {
  internal_max_bdd_vars *= 2;
  internal_names_table.resize(static_cast<size_t>(internal_max_bdd_vars));
}

// ----- creation names -----

const std::string& bddpp_manager::Creation_name(long index) const {
  // Indexes below the kept list's size may have been renamed, so their creation name comes from
  // the list. Higher indexes were never renamed, because every rename first extends the list past
  // its index, so the current table still holds their creation name.
  size_t i = static_cast<size_t>(index);
  return i < internal_creation_names.size() ? internal_creation_names[i] : internal_names_table[i];
}

// Appends the current names of the indexes from the list's size up to upto - 1. It never rewrites
// an entry, so it must run before a rename changes the table.
void bddpp_manager::Keep_creation_names(long upto) {
  for (long i = static_cast<long>(internal_creation_names.size()); i < upto; ++i)
    internal_creation_names.push_back(internal_names_table[static_cast<size_t>(i)]);
}

// Looks up a creation name in the layers, newest first, each an open-addressed table with linear
// probing. An entry packs index + 1 in its high 32 bits and the hash's low 32 bits below, so 0
// marks an empty slot. slot receives the top layer's first empty probe slot for a later insert,
// and the result is -1 when the name is absent.
long bddpp_manager::Find_creation_name(const std::string& name, uint64_t hash, size_t& slot) const {
  slot = 0;
  uint32_t tag = static_cast<uint32_t>(hash);
  for (size_t k = internal_names_layers.size(); k-- > 0;) {
    const names_layer& l = internal_names_layers[k];
    const std::vector<uint64_t>& map = *l.table;
    if (map.empty()) continue;
    // Layer sizes are powers of two (16, then doubled), so size - 1 serves as the probe mask.
    size_t mask = map.size() - 1;
    for (size_t i = tag & mask;; i = (i + 1) & mask) {
      uint64_t v = map[i];
      if (v == 0) {
        // Only the top layer is ever written, so only its empty slot is reported.
        if (k + 1 == internal_names_layers.size()) slot = i;
        break;
      }
      if (static_cast<uint32_t>(v) == tag) {
        long index = static_cast<long>(v >> 32) - 1;
        // Equal tags can come from different names, so the name itself is compared. Entries at or
        // above below were added by another manager sharing the table.
        if (index < l.below && Creation_name(index) == name) return index;
      }
    }
  }
  return -1;
}

void bddpp_manager::Insert_creation_name(uint64_t hash, long index) {
  // Writes into the top layer at the first empty slot of the tag's probe chain. This relies on a
  // free slot, which the half-full limit in New_node_var_last guarantees.
  uint64_t entry = (static_cast<uint64_t>(index + 1) << 32) | static_cast<uint32_t>(hash);
  std::vector<uint64_t>& map = *internal_names_layers.back().table;
  size_t mask = map.size() - 1;
  for (size_t i = static_cast<uint32_t>(hash) & mask;; i = (i + 1) & mask)
    if (map[i] == 0) {
      map[i] = entry;
      return;
    }
}

// A name already present in any layer returns that variable's node and creates no variable;
// otherwise the new variable goes last, at index internal_bdd_vars.
bdd_node* bddpp_manager::New_node_var_last(const std::string& name) {
  long index = internal_bdd_vars;
  uint64_t hash = std::hash<std::string>()(name);
  size_t slot;
  long known = Find_creation_name(name, hash, slot);
  if (known >= 0) return Own_var_node(known);
  std::shared_ptr<std::vector<uint64_t>>& layer = internal_names_layers.back().table;
  // Rebuilds the top layer when it would exceed half full; for example, 16 slots holding 8 names
  // gives 2 × 9 = 18 > 16, so a 32-slot table is built.
  if (2 * (internal_own_names + 1) > layer->size()) {
    // A new table: copies reading the old one keep it as it is.
    std::shared_ptr<std::vector<uint64_t>> old = layer;
    layer = std::make_shared<std::vector<uint64_t>>(std::max<size_t>(16, 2 * old->size()), 0);
    for (uint64_t v : *old)
      if (v != 0) Insert_creation_name(v, static_cast<long>(v >> 32) - 1);
    Insert_creation_name(hash, index);
  } else {
    (*layer)[slot] = (static_cast<uint64_t>(index + 1) << 32) | static_cast<uint32_t>(hash);
  }
  ++internal_own_names;
  // Capacity must cover index before its name is written.
  if (internal_bdd_vars >= internal_max_bdd_vars) Grow_tables();
  internal_names_table.edit(index) = name;
  if (internal_current_names_built) internal_current_names[name].insert(index);
  // Clearing a stale association lets Make_own_var_node record the new own node there.
  if (internal_assoc_var_table[index] != nullptr) internal_assoc_var_table.at(index) = nullptr;
  bdd_node* own = Make_own_var_node(index);
  // The count rises only after the node exists, so the new index equals the old count.
  ++internal_bdd_vars;
  return own;
}

// Records the node as the variable's own node. The association entry, with link 1, is set only
// when empty, so an existing association is kept.
bdd_node* bddpp_manager::Make_own_var_node(long index) {
  bdd_node* own = New_own_var_node(index);
  size_t i = static_cast<size_t>(index);
  internal_variables_table.at(i) = own;
  if (internal_assoc_var_table[i] == nullptr) {
    internal_assoc_var_table.at(i) = own;
    internal_assoc_link_table.at(i) = 1;
  }
  return own;
}

bdd_node* bddpp_manager::New_own_var_node(long index) {
  uint64_t h;
  size_t slot = 0;
  bdd_node* one = internal_bdd_node_one;
  // The look-up's result is not used; it fills the hash h and the slot that New_table_node needs
  // for the key of the node with then one and else zero.
  internal_bdd_node_map->find(index, one, one, -1, h, slot);
  return New_table_node(index, -1, one, one, h, slot);
}

bdd bddpp_manager::New_var_last(const std::string& name) { return bdd(this, 1, New_node_var_last(name)); }

// ----- unique table -----

// Nodes made by callers: the manager's own go in through New_table_node.
void bddpp_manager::Map_integrate(bdd_node* n) {
  // No table exists during manager teardown.
  if (!internal_bdd_node_map) return;
  // Any caller-made node switches Grow_node_map to plain growth and disables the same-node
  // shortcut of Apply_node.
  ++internal_state->caller_nodes;
  internal_bdd_node_map->insert_or_replace(n);
}

void bddpp_manager::Map_suppress(bdd_node* n) {
  if (internal_bdd_node_map)
    internal_bdd_node_map->erase(n->internal_var_index, n->internal_then, n->internal_else,
                                 n->internal_else_link_type);
}

// Normalizes the then link into the result: link_out absorbs link_then, and the else link becomes
// relative to it. For example, with link_then -1 and link_else 1, link_out is negated and the else
// link is -1.
bdd_node* bddpp_manager::Find_or_create_bdd_node(long var_index, int link_then, int link_else, bdd_node* then_node,
                                                 bdd_node* else_node, int& link_out) {
  link_out *= link_then;
  if (var_index == -1) return internal_bdd_node_one;
  int else_link = link_else * link_then;
  // Indexes below -1 give null, after link_out has already been updated.
  if (var_index < -1) return nullptr;
  if (var_index >= internal_bdd_vars) {
    g_exit(1, "FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n  index " +
                  std::to_string(var_index) + " is not a variable of this manager (" +
                  std::to_string(internal_bdd_vars) + " variables)\n");
  }
  bdd_node* one = internal_bdd_node_one;
  // Both children are the constant: an else link of 1 means both branches agree, giving one.
  // Otherwise the result is the variable's own node, whose then branch is one and else branch
  // zero, read through link_out.
  if (then_node == one && else_node == one)
    return else_link == 1 ? one : Own_var_node(var_index);
  // Children must lie strictly below var_index; constants, at index -1, always pass.
  bool then_bad = then_node->internal_var_index >= 0 && then_node->internal_var_index <= var_index;
  bool else_bad = else_node->internal_var_index >= 0 && else_node->internal_var_index <= var_index;
  if (then_bad || else_bad) {
    const bdd_node* bad = then_bad ? then_node : else_node;
    g_exit(1, "FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n  index " +
                  std::to_string(var_index) + " is not less than " +
                  (then_bad ? " its then node index (" : " its else node index (") +
                  std::to_string(bad->internal_var_index) + ")\n");
  }
  int link = 1;
  bdd_node* n = Find_or_create_ordered(var_index, 1, else_link, then_node, else_node, link);
  return n;
}

// Collects the unreferenced nodes first and frees them afterwards, so the table is never changed
// while it is walked. The constant and each variable's made node are never collected.
void bddpp_manager::Bdd_gc() {
  if (!internal_bdd_node_map) return;
  std::vector<bdd_node*> doomed;
  internal_bdd_node_map->for_each([&](bdd_node* n) {
    if (n == internal_bdd_node_one) return;
    if (Made_var_node(n->internal_var_index) == n) return;
    if (n->internal_nb_refs <= 0) doomed.push_back(n);
  });
  // The association table names nodes without counting them: its entries stay.
  std::unordered_set<const bdd_node*> roots;
  for (long i = 0; i < internal_bdd_vars; ++i) roots.insert(internal_assoc_var_table[static_cast<size_t>(i)]);
  std::vector<bdd_node*> kept;
  for (bdd_node* n : doomed)
    if (!roots.count(n)) kept.push_back(n);
  // Cached results may name nodes about to be freed, so the cache is emptied before any node is
  // freed.
  internal_state->cache.clear();
  internal_state->copied_as_itself.clear();  // the nodes a copy asked for may go
  for (bdd_node* n : kept) Free_node(n);
}

// Returns f unchanged.
bdd bddpp_manager::Bdd_dup(bdd f) {
  std::cerr << "Warning: bddpp_manager::Bdd_dup() is became useless ..." << std::endl;
  return f;
}

// Does nothing beyond the warning.
void bddpp_manager::Bdd_free(bdd) { std::cerr << "bddpp_manager::Bdd_free() is now became useless" << std::endl; }

// ----- look-ups -----

bdd bddpp_manager::Bdd_var_by_index(long index) {
  if (index >= 0 && index < internal_bdd_vars) return bdd(this, 1, Own_var_node(index));
  // -1 gives the constant one; any other out-of-range index gives an empty handle.
  if (index == -1) return Bdd_one();
  std::cerr << "calling bddpp_manager::Bdd_var_by_index() with index= " << index << " :out of range!" << std::endl;
  return bdd();
}

bdd bddpp_manager::Bdd_var_by_id(long id) {
  // An id is mapped to its index through Order_index; out-of-range ids give zero, not an empty
  // handle.
  if (id >= 0 && id < internal_bdd_vars) return bdd(this, 1, Own_var_node(Order_index(id)));
  std::cerr << "calling bddpp_manager::Bdd_var_by_id() with id= " << id << " :out of range!" << std::endl;
  return Bdd_zero();
}

bdd bddpp_manager::Bdd_var_by_name(const std::string& name) {
  long index = Index_var_by_name(name);
  // An unknown name gives zero.
  if (index < 0) return Bdd_zero();
  return Bdd_var_by_index(index);
}

long int bddpp_manager::Index_var_by_name(const std::string& name) {
  size_t slot;
  // Matches creation names, not current ones; the slot output is ignored.
  return Find_creation_name(name, std::hash<std::string>()(name), slot);
}

long int bddpp_manager::Index_var_by_name(const std::string& name, long hint) {
  // The hint is trusted only while no rename has happened, because afterwards current names can
  // differ from the creation names the slow path matches.
  if (!internal_renamed && hint >= 0 && hint < internal_bdd_vars && internal_names_table[hint] == name) return hint;
  return Index_var_by_name(name);
}

long int bddpp_manager::Id_var_by_name(const std::string& name) {
  long index = Index_var_by_name(name);
  if (index < 0) return -1;
  return Bdd_if_id(Bdd_var_by_index(index));
}

std::string bddpp_manager::Name_var_by_index(long index) {
  if (index < 0 || index >= internal_bdd_vars) {
    std::cerr << "Error in bddpp_manager::Name_var_by_index(): index " << index << " out of range!" << std::endl;
    return "";
  }
  return internal_names_table[index];
}

long int bddpp_manager::Bdd_if_index(bdd f) {
  // Returns -3 for an uninitialised handle or one owned by another manager; constants give -1.
  if (!bdd_owned_by(f, this)) {
    std::cerr << "Error in bddpp_manager::Bdd_if_index(): bad Bdd manager or bdd not initialized!" << std::endl;
    return -3;
  }
  return f.internal_bdd_node->internal_var_index;
}

long int bddpp_manager::Index_var_by_bdd(bdd f) { return Bdd_if_index(f); }

long int bddpp_manager::Bdd_if_id(bdd f) {
  if (!bdd_owned_by(f, this)) {
    std::cerr << "Error in bddpp_manager::Bdd_if_id(): bad Bdd manager or bdd not initialized!" << std::endl;
    return -3;
  }
  long index = f.internal_bdd_node->internal_var_index;
  if (index == -1) return -1;
  if (index < 0) {
    std::cerr << "Error in bddpp_manager::Bdd_if_id(): incorrect index!" << std::endl;
    return -3;
  }
  // Ids equal indexes in every manager of the package: try that first.
  if (index < internal_bdd_vars && Order_index(index) == index) return index;
  // Linear in the variable count, used only when the fast path fails.
  for (long id = 0; id < internal_bdd_vars; ++id)
    if (Order_index(id) == index) return id;
  std::cerr << "Warning in bddpp_manager::Bdd_if_id(): id not found!" << std::endl;
  return -3;
}

long int bddpp_manager::Id_var_by_bdd(bdd f) { return Bdd_if_id(f); }

bdd bddpp_manager::Bdd_if(bdd f) {
  // A null node counts as -3, so it, like the constants, is out of range and gives zero.
  long index = f.internal_bdd_node ? f.internal_bdd_node->internal_var_index : -3;
  if (index < 0 || index >= internal_bdd_vars) {
    std::cerr << "\ncalling bddpp_manager::Bdd_if() with bdd index= " << index << " :out of range!" << std::endl;
    return Bdd_zero();
  }
  return bdd(this, 1, Own_var_node(index));
}

std::string bddpp_manager::Name_var_by_bdd(bdd f) {
  long index = Index_var_by_bdd(f);
  if (index >= 0 && index < internal_bdd_vars) return internal_names_table[index];
  bdd_node* n = f.internal_bdd_node;
  // Constants print as "1" or "0" by link; any other node without a valid index is fatal.
  if (n && n->internal_var_index == -1) return f.internal_link_type == 1 ? "1" : "0";
  std::ostringstream text;
  text << "error in bddpp_manager::Name_var_by_bdd()\n"
       << "bdd defined by: " << f << ", is not correct ...\n"
       << "(typebdd = " << (n ? n->internal_var_index : -3) << ")\n";
  g_exit(1, text.str());
}

// ----- renaming -----

void bddpp_manager::Index_current_names() {
  // Several indexes can share a current name, so each name maps to a set of indexes.
  if (internal_current_names_built) return;
  internal_current_names.clear();
  internal_current_names.reserve(static_cast<size_t>(internal_bdd_vars));
  for (long i = 0; i < internal_bdd_vars; ++i) internal_current_names[internal_names_table[i]].insert(i);
  internal_current_names_built = true;
}

bool bddpp_manager::Use_current_names_index() {
  // The index is built on the 33rd call made while it is absent, and is used from then on.
  if (!internal_current_names_built && ++internal_name_scans > 32) Index_current_names();
  return internal_current_names_built;
}

std::vector<long> bddpp_manager::Indexes_named(const std::string& name) {
  std::vector<long> named;
  if (Use_current_names_index()) {
    auto found = internal_current_names.find(name);
    // Results come in ascending index order on both paths.
    if (found != internal_current_names.end()) named.assign(found->second.begin(), found->second.end());
  } else {
    for (long i = 0; i < internal_bdd_vars; ++i)
      if (internal_names_table[i] == name) named.push_back(i);
  }
  return named;
}

void bddpp_manager::Set_current_name(long index, const std::string& name) {
  // Creation names up to index are saved first, so that Creation_name keeps returning the old
  // name.
  Keep_creation_names(index + 1);
  if (internal_current_names_built) {
    // The index must already be listed under its current name, because the found entry is
    // dereferenced unchecked.
    auto old = internal_current_names.find(internal_names_table[index]);
    old->second.erase(index);
    if (old->second.empty()) internal_current_names.erase(old);
    internal_current_names[name].insert(index);
  }
  internal_renamed = true;
  internal_names_table.edit(index) = name;
}

void bddpp_manager::Rename_var(const std::string& new_name, const std::string& old_name) {
  long renamed = -1;
  bool taken = false;
  if (Use_current_names_index()) {
    // Refuses any new name already current on any variable. Otherwise the lowest index holding
    // old_name is renamed.
    taken = internal_current_names.count(new_name) != 0;
    auto found = internal_current_names.find(old_name);
    if (found != internal_current_names.end()) renamed = *found->second.begin();
  } else {
    taken = internal_names_table.find(new_name, static_cast<size_t>(internal_bdd_vars)) >= 0;
    renamed = internal_names_table.find(old_name, static_cast<size_t>(internal_bdd_vars));
  }
  if (taken) {
    std::cerr << "in bdd_manager::Rename_var(): " << "WARNING " << new_name << " ALREADY DEFINED !\n"
              << "renaming process aborted ..." << std::endl;
    return;
  }
  if (renamed >= 0) {
    Set_current_name(renamed, new_name);
    return;
  }
  std::cerr << "in bdd_manager::Rename_var(): " << "WARNING " << old_name << " NOT FOUND !\n"
            << "renaming process aborted ..." << std::endl;
}

void bddpp_manager::Replace_char_in_all_names(char from, char to) {
  // Saves all creation names before rewriting them.
  Keep_creation_names(internal_bdd_vars);
  internal_renamed = true;
  // The name index is dropped because many names may change. If it was built before, the scan
  // count is already past 32, so the next look-up rebuilds it.
  internal_current_names_built = false;
  internal_current_names.clear();
  for (long i = 0; i < internal_bdd_vars; ++i)
    if (!internal_names_table[i].empty()) internal_names_table.edit(i) = substitute_char(internal_names_table[i], from, to);
}

void bddpp_manager::No_begin_underscore_name() {
  Keep_creation_names(internal_bdd_vars);
  internal_renamed = true;
  internal_current_names_built = false;
  internal_current_names.clear();
  for (long i = 0; i < internal_bdd_vars; ++i) {
    // Empty names are skipped; a name starting with '_' gets a "v" prefix, so "_a" becomes "v_a".
    if (!internal_names_table[i].empty() && internal_names_table[i][0] == '_')
      internal_names_table.edit(i) = "v" + internal_names_table[i];
  }
}

void bddpp_manager::Change_name_by_index(long index, const std::string& name) {
  if (index < 0 || index >= internal_bdd_vars) {
    std::cerr << "Error in bddpp_manager::Change_name_by_index(): index " << index << " out of range!" << std::endl;
    return;
  }
  Set_current_name(index, name);
}

void bddpp_manager::Change_name_by_id(long id, const std::string& name) {
  if (id < 0 || id >= internal_bdd_vars) {
    std::cerr << "Error in bddpp_manager::Change_name_by_id(): id " << id << " out of range!" << std::endl;
    return;
  }
  // The id is mapped to its index before renaming.
  Set_current_name(Order_index(id), name);
}

// ----- stubs -----

bdd bddpp_manager::New_var_before(const bdd&, const std::string&) {
  // Prints a notice and returns zero.
  std::cerr << "bddpp_manager::New_var_before() A FAIRE" << std::endl;
  return Bdd_zero();
}

bdd bddpp_manager::New_var_after(const bdd&, const std::string&) {
  // Prints a notice and returns zero.
  std::cerr << "bddpp_manager::New_var_after() A FAIRE" << std::endl;
  return Bdd_zero();
}

bdd bddpp_manager::Bdd_swap_vars(bdd, bdd, bdd) {
  // Prints a notice and returns zero.
  std::cerr << "bddpp_manager::Bdd_swap_vars(bdd f) A FAIRE" << std::endl;
  return Bdd_zero();
}

// Prints a notice and does nothing.
void bddpp_manager::Bdd_var_reorder() { std::cerr << "bddpp_manager::Bdd_var_reorder(void) A FAIRE" << std::endl; }
