// Equation systems: construction, copies, table growth, learning, forgetting and look-ups.
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "Bddexpression.h"
#include "g_exit.h"
#include "list.h"

namespace {

// Keeps one equation per BDD variable id in a slot table, with parallel tables of readers (ids
// whose equations depend on a slot), latest dates and levels, all sized to a power-of-two capacity
// that doubles as the manager gains variables. A copy either clones each equation at once or, as a
// fork, records the source's filled slots in lazy_ and takes each equation from its lender on
// first use through own, resolve or take, while the lender lists its borrowers so it can hand
// everything over before it renumbers or is destroyed. Learning installs an equation in its
// variable's slot, updates the reader sets of its dependences and raises nb_level. Inserting a
// variable mid-order takes every borrowed equation, then renumbers each id-keyed structure.
const long kMaxSlots = 0x1fffffff;


// Ends the program through g_exit with status 1; being noreturn, the doubling loops that call it
// need no other way out.
[[noreturn]] void table_limit(const char* who) {
  g_exit(1, std::string("in ") + who + ": Nb bdd vars reached!\nprogram aborted ...\n");
}

}  // namespace

// ----- construction, copy, destruction -----

void Bddexpressionwood::init_slots(long from, long to) {
  // Resets slots [from, to) to empty; edit is reached only for a slot that actually holds readers
  // or a date, so already empty slots are only read.
  for (long i = from; i < to; ++i) {
    size_t s = static_cast<size_t>(i);
    exp_table.set(s, nullptr);
    if (!amont_dep_table[s].empty()) amont_dep_table.edit(s).clear();
    if (latest_date_table[s] != 0) latest_date_table.edit(s) = 0;
  }
}

// Capacity is the smallest power of two not below the manager's variable count, and 1 for zero or
// one variable. Example: n=4 gives c=2 then 4 and stops; n=5 goes 2, 4, 8 and gives 8.
void Bddexpressionwood::size_tables_at_construction() {
  long n = man != nullptr ? man->Nb_bdd_vars() : 0;
  long c = 1;
  if (n >= 2) {
    for (;;) {
      c *= 2;
      if (c >= n) break;
      // The limit is checked after a doubling that still falls short of n.
      if (c > kMaxSlots) table_limit("Bddexpression");
    }
  }
  nb_var_bdd = n;
  nb_max_var_bdd = c;
  exp_table.assign(static_cast<size_t>(c));
  amont_dep_table.assign(static_cast<size_t>(c));
  latest_date_table.assign(static_cast<size_t>(c));
  level_.assign(static_cast<size_t>(c));
}

// The wood owns the fresh manager: common_bdd_manager 0 makes the destructor delete it.
Bddexpressionwood::Bddexpressionwood()
    : common_bdd_manager(0), man(new bddpp_manager()), nb_var_bdd(0), nb_max_var_bdd(1), nb_level(0) {
  size_tables_at_construction();
}

// common_bdd_manager stays 0 here as well, so the destructor deletes m.
Bddexpressionwood::Bddexpressionwood(bddpp_manager* m)
    : common_bdd_manager(0), man(m), nb_var_bdd(0), nb_max_var_bdd(1), nb_level(0) {
  size_tables_at_construction();
}

// Copies src into this (empty) wood. The new manager may hold more variables than src's tables
// (variables added straight into the manager): those slots start empty.
void Bddexpressionwood::copy_from(const Bddexpressionwood& src) {
  nb_level = src.nb_level;
  common_bdd_manager = src.common_bdd_manager;
  // With common_bdd_manager 1 the copy shares src's manager; otherwise it builds a new one from
  // src.man, passing fork_copy.
  if (src.man == nullptr)
    man = nullptr;
  else
    man = common_bdd_manager == 1 ? src.man : new bddpp_manager(src.man, fork_copy);
  ens_exp = src.ens_exp;
  // Read from the new manager, so it may exceed src.nb_var_bdd.
  nb_var_bdd = man != nullptr ? man->Nb_bdd_vars() : 0;
  nb_max_var_bdd = src.nb_max_var_bdd < 1 ? 1 : src.nb_max_var_bdd;
  // Capacity starts at src's and doubles until it covers the count; src capacity 8 with a
  // 10-variable manager gives 16.
  while (nb_max_var_bdd < nb_var_bdd) {
    if (nb_max_var_bdd > kMaxSlots) table_limit("Bddexpressionwood");
    nb_max_var_bdd *= 2;
  }
  size_t capacity = static_cast<size_t>(nb_max_var_bdd);
  // Slots both woods cover: the smaller of src's and this wood's variable counts.
  size_t shared = static_cast<size_t>(src.nb_var_bdd < nb_var_bdd ? src.nb_var_bdd : nb_var_bdd);
  exp_table.assign(capacity);
  amont_dep_table.assign(capacity);
  latest_date_table.share_prefix(src.latest_date_table, shared, capacity);
  // The source is modified here despite const: its lent_ cache, its borrowers_ list, and own(),
  // which may take equations from its own lender.
  Bddexpressionwood& from = const_cast<Bddexpressionwood&>(src);
  if (fork_copy) {
    // The equations are taken on first use (see lender_). Those whose dependences are a
    // superset are settled here as they would be had they been copied now.
    if (from.lent_.version != from.version_ || from.lent_.shared != shared) {
      from.lent_.bits = src.lazy_;
      from.lent_.bits.unite(src.exp_table.filled());
      from.lent_.bits.truncate(shared);
      from.lent_.version = from.version_;
      from.lent_.shared = shared;
    }
    lazy_ = from.lent_.bits;
    // src's unsettled ids, sorted and deduplicated; only those below shared whose equation still
    // reports unsettled dependences are kept.
    std::vector<long> superset(src.unsettled);
    std::sort(superset.begin(), superset.end());
    superset.erase(std::unique(superset.begin(), superset.end()), superset.end());
    for (long id : superset) {
      const Bddexpression* e = id >= 0 && id < static_cast<long>(shared) ? from.own(id) : nullptr;
      if (e != nullptr && e->unsettled_dependences()) unsettled.push_back(id);
    }
    // Borrowing is registered only when there is something to borrow.
    if (!lazy_.empty()) {
      lender_ = &from;
      from.borrowers_.push_back(this);
    }
  } else {
    // Each slot's readers after its equation: copying an equation may fold src's and drop
    // some of src's readers.
    for (size_t s = 0; s < shared; ++s)
      if (Bddexpression* e = from.own(static_cast<long>(s))) exp_table.set(s, new Bddexpression(this, *e));
  }
  // src's readers as the copies above left them.
  amont_dep_table.share_prefix(src.amont_dep_table, shared, capacity);
  if (fork_copy) {
    ens_exp.intersect(lazy_);  // the copy's own slots are all empty; lazy_ holds valid ids only
  } else {
    // Keeps an id only if it is valid and its slot holds an equation or is still borrowed.
    for (auto it = ens_exp.begin(); it != ens_exp.end();) {
      if (!valid_id(*it) || (exp_table[static_cast<size_t>(*it)] == nullptr && lazy_.count(*it) == 0))
        it = ens_exp.erase(it);
      else
        ++it;
    }
  }
  // Records the lender's version at copy time.
  if (lender_ != nullptr) lender_version_ = lender_->version_;
  // Nothing of this copy has been merged back into it yet.
  unmerged_ = ens_exp;
  // update_bdd_vars(k) raises this by one when a variable is inserted below it.
  captured_size_ = nb_var_bdd;
  // The same dependences (or, folded, fewer): a graph known acyclic stays so. A fork's
  // source is checked once here rather than in each of its copies.
  acyclic = fork_copy ? from.known_acyclic() : src.acyclic;
  level_.share_prefix(src.level_, shared, capacity);
  unlisted_readers_ = src.unlisted_readers_;
}

// ----- equations taken on first use -----

Bddexpression* Bddexpressionwood::own(long id) {
  // A still-borrowed id is taken first, so the pointer returned belongs to this wood.
  if (lender_ != nullptr && lazy_.count(id) != 0) take(id);
  return exp_table[static_cast<size_t>(id)];
}

// After getting its own equation, each borrower still lazy on id takes its copy now.
Bddexpression* Bddexpressionwood::resolve(long id) {
  touch();
  Bddexpression* e = own(id);
  if (e != nullptr)
    for (size_t b = 0; b < borrowers_.size();) {
      Bddexpressionwood* borrower = borrowers_[b];
      // Taking the last lazy slot removes the borrower from the list.
      if (borrower->lazy_.count(id) != 0) borrower->take(id);
      // take may end a borrower's borrowing and erase it from borrowers_, shifting later entries
      // down; b advances only if the same borrower is still at b.
      if (b < borrowers_.size() && borrowers_[b] == borrower) ++b;
    }
  return e;
}

// Reads without taking: for a borrowed id it asks the lender chain, using the lender's equation
// when it is absent or its dependences are copied, and slot(id) otherwise.
const Bddexpression* Bddexpressionwood::peek(long id) const {
  if (!valid_id(id)) return nullptr;
  if (lender_ == nullptr || lazy_.count(id) == 0) return exp_table[static_cast<size_t>(id)];
  const Bddexpression* e = lender_->peek(id);
  return e == nullptr || e->dependences_copied() ? e : slot(id);
}

// Walks up the lender chain and returns the entry of the first wood where id is not lazy; nullptr
// when id is not borrowed here.
const Bddexpression* Bddexpressionwood::untaken(long id) const {
  if (lender_ == nullptr || lazy_.count(id) == 0) return nullptr;
  const Bddexpression* e = lender_->untaken(id);
  return e != nullptr ? e : lender_->exp_table[static_cast<size_t>(id)];
}

// id leaves lazy_ before the lender is asked, and lender_->own may itself take from a further
// lender.
void Bddexpressionwood::take(long id) {
  touch();
  lazy_.erase(id);
  // The copy lists its ids to settle; the fork listed them all already.
  size_t listed = unsettled.size();
  if (Bddexpression* e = lender_->own(id)) {
    Bddexpression* copy = new Bddexpression(this, *e);
    exp_table.set(static_cast<size_t>(id), copy);
    // With dated_from_ set, the copy's earliest date is recomputed by dated_early.
    if (dated_from_ != nullptr) copy->earliest_date = dated_early(*dated_from_, id);
  }
  // Anything the copy constructor appended to unsettled is cut off, since the fork listed its ids
  // at copy time.
  unsettled.resize(listed);
  if (lazy_.empty()) stop_borrowing();
}

void Bddexpressionwood::take_all() {
  while (!lazy_.empty()) take(*lazy_.begin());  // the last one stops the borrowing
}

// Each borrower's take_all ends with stop_borrowing, which erases it from borrowers_ and shortens
// the loop.
void Bddexpressionwood::lend_all() {
  while (!borrowers_.empty()) borrowers_.back()->take_all();
}

void Bddexpressionwood::stop_borrowing() {
  if (lender_ == nullptr) return;
  auto& list = lender_->borrowers_;
  // Erases this wood from its lender's borrower list and forgets the lender.
  list.erase(std::find(list.begin(), list.end(), this));
  lender_ = nullptr;
}

Bddexpressionwood::Bddexpressionwood(Bddexpressionwood* src)
    : common_bdd_manager(0), man(nullptr), nb_var_bdd(0), nb_max_var_bdd(1), nb_level(0) {
  // A null source gives an empty wood owning a fresh manager.
  if (src == nullptr) {
    man = new bddpp_manager();
    size_tables_at_construction();
    return;
  }
  copy_from(*src);
}

// fork chooses the lazy copy in copy_from.
Bddexpressionwood::Bddexpressionwood(Bddexpressionwood* src, bool fork)
    : common_bdd_manager(0), fork_copy(fork), man(nullptr), nb_var_bdd(0), nb_max_var_bdd(1), nb_level(0) {
  copy_from(*src);
}

void Bddexpressionwood::destroy_contents() {
  touch();
  dated_from_.reset();
  // Borrowers take every equation first because they still read this wood's slots; only then does
  // this wood give up its own borrowing.
  lend_all();
  stop_borrowing();
  lazy_.clear();
  // Only the filled slots hold equations (a fork's copy: those its branch took or made); the
  // set's iterator reads past the slot it empties.
  for (long id : exp_table.filled()) {
    // Filled ids at or past nb_var_bdd are not deleted.
    if (id >= nb_var_bdd) break;
    Bddexpression* e = exp_table[static_cast<size_t>(id)];
    // Removed from released so the loop below does not delete it again.
    if (!released.empty()) released.erase(e);
    delete e;
    exp_table.set(static_cast<size_t>(id), nullptr);
  }
  // Equations retired by release are deleted here.
  for (Bddexpression* e : released) delete e;
  released.clear();
}

Bddexpressionwood& Bddexpressionwood::operator=(const Bddexpressionwood& src) {
  if (this == &src) return *this;
  bddpp_manager* old_man = man;
  int old_flag = common_bdd_manager;
  destroy_contents();
  exp_table.assign(0);
  amont_dep_table.assign(0);
  latest_date_table.assign(0);
  level_.assign(0);
  unlisted_readers_.clear();
  // The old manager is deleted only if this wood owned it (flag 0) and it is not src's.
  bool old_is_source = old_man == src.man;
  if (old_flag == 0 && !old_is_source) {
    delete old_man;
    old_man = nullptr;
  }
  // A manager that this wood shared with src stays with src.
  acyclic = false;
  copy_from(src);
  return *this;
}

Bddexpressionwood& Bddexpressionwood::operator=(Bddexpressionwood& src) {
  // Forwards to the const overload.
  return *this = static_cast<const Bddexpressionwood&>(src);
}

Bddexpressionwood::~Bddexpressionwood() {
  // Journals kept by others are detached by nulling their wood pointer and dropping their entries.
  for (journal* j : journals_) {
    j->w_ = nullptr;
    j->entries_.clear();  // handles into the manager going
  }
  destroy_contents();
  if (common_bdd_manager == 0) delete man;
}

// ----- table growth -----

void Bddexpressionwood::grow_capacity(long n) {
  // Doubling with the same limit; capacity 4 and n=9 goes 8, 16. Each equation below nb_var_bdd
  // rebuilds its dependences after the resize.
  if (nb_max_var_bdd >= n) return;
  do {
    if (nb_max_var_bdd > kMaxSlots) table_limit("Bddexpressionwood");
    nb_max_var_bdd *= 2;
  } while (nb_max_var_bdd < n);
  exp_table.resize(static_cast<size_t>(nb_max_var_bdd));
  amont_dep_table.resize(static_cast<size_t>(nb_max_var_bdd));
  latest_date_table.resize(static_cast<size_t>(nb_max_var_bdd));
  level_.resize(static_cast<size_t>(nb_max_var_bdd));
  for (long i = 0; i < nb_var_bdd; ++i)
    if (Bddexpression* e = slot(i)) e->internal_build_dependances();
}

// For variables appended at the end: slots [old count, n) are reset and the count raised.
void Bddexpressionwood::update_bdd_vars() {
  if (man == nullptr) return;
  long n = man->Nb_bdd_vars();
  if (nb_var_bdd >= n) return;
  touch();
  grow_capacity(n);
  init_slots(nb_var_bdd, n);
  nb_var_bdd = n;
}

// Expects exactly one new variable inserted at position k; any other count or k out of [0,
// nb_var_bdd] is reported and ignored.
void Bddexpressionwood::update_bdd_vars(long k) {
  touch();
  long n = man != nullptr ? man->Nb_bdd_vars() : 0;
  if (n != nb_var_bdd + 1 || k < 0 || k > nb_var_bdd) {
    std::cerr << "Internal error in update_bdd_vars(nouv_index):" << std::endl;
    std::cerr << "awaited " << (nb_var_bdd + 1) << " variables, found: " << n << std::endl;
    return;
  }
  if (nb_max_var_bdd < n) {
    do {
      if (nb_max_var_bdd > kMaxSlots) table_limit("Bddexpressionwood");
      nb_max_var_bdd *= 2;
    } while (nb_max_var_bdd < n);
  }
  // Ids cannot be renumbered while borrowed, and borrowers read this wood by the old numbers, so
  // both sides take everything first.
  take_all();  // ids move: every equation of this system is its own from here
  lend_all();
  equation_slots exps;
  exps.assign(static_cast<size_t>(nb_max_var_bdd));
  shared_pages<shared_ids> readers_table;
  readers_table.assign(static_cast<size_t>(nb_max_var_bdd));
  shared_pages<long> levels;
  levels.assign(static_cast<size_t>(nb_max_var_bdd));
  // Ids at or above k move up one; with k=2, ids 0 and 1 stay, 2 becomes 3, 3 becomes 4.
  auto shift = [k](long id) { return id >= k ? id + 1 : id; };
  for (long j = 0; j < nb_var_bdd; ++j) {
    size_t to = static_cast<size_t>(shift(j));
    if (Bddexpression* e = exp_table[static_cast<size_t>(j)]) exps.set(to, e);
    if (long l = level_[static_cast<size_t>(j)]) levels.edit(to) = l;
    for (long r : readers(j)) readers_table.edit(to).insert(shift(r));
  }
  id_bits ids;
  for (long id : ens_exp) ids.insert(shift(id));
  // changes_ values and each journal's entry ids are shifted, and the journal index is rebuilt
  // from them.
  for (auto& c : changes_) c.second = shift(c.second);
  for (journal* j : journals_) {
    j->index_.clear();
    for (size_t i = 0; i < j->entries_.size(); ++i) j->index_.emplace(j->entries_[i].id = shift(j->entries_[i].id), i);
  }
  if (k < captured_size_) ++captured_size_;
  id_bits unmerged;
  for (long id : unmerged_) unmerged.insert(shift(id));
  unmerged_.swap(unmerged);
  exp_table.swap(exps);
  amont_dep_table.swap(readers_table);
  level_.swap(levels);
  std::unordered_map<long, std::vector<long>> unlisted;
  for (const auto& u : unlisted_readers_)
    for (long r : u.second) unlisted[shift(u.first)].push_back(shift(r));
  unlisted_readers_.swap(unlisted);
  // Dates are reset for every slot rather than shifted.
  latest_date_table.assign(static_cast<size_t>(nb_max_var_bdd));
  ens_exp.swap(ids);
  nb_var_bdd = n;
  // Each equation rebuilds its dependences under the new numbering.
  for (long j = 0; j < nb_var_bdd; ++j) {
    Bddexpression* e = exp_table[static_cast<size_t>(j)];
    if (e != nullptr) e->internal_build_dependances();
  }
}

// The manager appends the variable; the tables then grow to match.
bdd Bddexpressionwood::New_var_last(const std::string& name) {
  bdd v = man->New_var_last(name);
  update_bdd_vars();
  return v;
}

long Bddexpressionwood::Index_new_var_last(const std::string& name) {
  bdd v = New_var_last(name);
  return man->Bdd_if_index(v);
}

// The new variable takes b's index k, and b and everything after it move up.
bdd Bddexpressionwood::New_var_before_by_bdd(bdd b, const std::string& name) {
  long k = man->Bdd_if_index(b);
  bdd r = man->New_var_before(b, name);
  update_bdd_vars(k);
  return r;
}

bdd Bddexpressionwood::New_var_before_by_index(long i, const std::string& name) {
  bdd b = man->Bdd_var_by_index(i);
  bdd r = man->New_var_before(b, name);
  update_bdd_vars(i);
  return r;
}

// The new variable goes at k+1, just after b.
bdd Bddexpressionwood::New_var_after_by_bdd(bdd b, const std::string& name) {
  long k = man->Bdd_if_index(b);
  bdd r = man->New_var_after(b, name);
  update_bdd_vars(k + 1);
  return r;
}

bdd Bddexpressionwood::New_var_after_by_index(long i, const std::string& name) {
  bdd b = man->Bdd_var_by_index(i);
  bdd r = man->New_var_after(b, name);
  update_bdd_vars(i + 1);
  return r;
}

// ----- learning and forgetting -----

void Bddexpressionwood::release(Bddexpression* e) {
  // Retired equations are kept until destroy_contents deletes them.
  if (e != nullptr) released.insert(e);
}

void Bddexpressionwood::learn_expression(Bddexpression* e) {
  learn_abstract_expression(e, nullptr);
}

void Bddexpressionwood::learn_abstract_expression(Bddexpression* e, std::set<long>* given_readers) {
  const char* heading = "INTERNAL ERROR in Bddexpressionwood::learn_expression():";
  if (e == nullptr) {
    std::cerr << heading << std::endl << "no expression !!!" << std::endl << std::endl;
    return;
  }
  bddpp_manager* em = e->pw != nullptr ? e->pw->man : nullptr;
  // -3 marks an equation without a left-hand variable in its own wood's manager.
  long k = -3;
  if (em != nullptr && bdd_initialised(e->bdd_var) && e->bdd_var.manager_ref() == em) k = em->Bdd_if_index(e->bdd_var);
  long count = man != nullptr ? man->Nb_bdd_vars() : 0;
  // The index must also exist in this wood's manager.
  if (k < 0 || k >= count) {
    std::cerr << heading << std::endl;
    std::cerr << (k >= 0 ? "bdd variable doesn't exist in Bdd manager" : "no left member in expression") << std::endl
              << std::endl;
    return;
  }
  if (nb_var_bdd <= k) update_bdd_vars();
  Bddexpression* old = slot(k);
  // Learning the equation already in the slot changes nothing.
  if (old == e) return;
  if (journaling()) before_change(k, old, false);
  // A replaced equation is removed from its dependences' reader sets and retired, not deleted; a
  // new id joins ens_exp.
  if (old != nullptr) {
    for (long d : old->vars_dependance)
      if (valid_id(d)) reader_set(d).erase(k);
    release(old);
  } else {
    ens_exp.insert(ens_exp.end(), k);
  }
  exp_table.set(static_cast<size_t>(k), e);
  note_change(k);
  // Drops e from released in case it was retired earlier.
  released.erase(e);
  // Dependences outside the table are warned about only for abstract equations; others are skipped
  // silently.
  bool abstract = given_readers != nullptr || e->abstraction != 0;
  for (long d : e->vars_dependance) {
    if (valid_id(d)) {
      // Equations mostly arrive in variable order: hint at the end (constant time then).
      reader_set(d).insert(k);
    } else if (abstract) {
      std::cerr << "Warning in Bddexpressionwood::learn_abstract_expression(): dependance " << d
                << " of variable " << k << " ignored (no such variable)" << std::endl;
    }
  }
  // Explicit readers clear acyclic; otherwise a new definition or a replacement is recorded for
  // the acyclicity tracking.
  if (given_readers != nullptr && !given_readers->empty())
    acyclic = false;
  else if (old == nullptr)
    note_definition(k, e->vars_dependance);
  else
    note_dependences(k, e->vars_dependance);
  if (given_readers != nullptr)
    for (long x : *given_readers)
      if (valid_id(x)) reader_set(k).insert(x);
  // nb_level becomes the largest of itself, e's earliest date and k's latest date.
  if (e->earliest_date > nb_level) nb_level = e->earliest_date;
  if (latest(k) > nb_level) nb_level = latest(k);
}

// Unlike release, the equation is deleted at once.
void Bddexpressionwood::destroy_equation(long id) {
  note_change(id);
  Bddexpression* e = slot(id);
  if (journaling()) before_change(id, e, false);
  exp_table.set(static_cast<size_t>(id), nullptr);
  released.erase(e);
  delete e;
}

// Settles first, and silently keeps an equation that still has readers; on removal its latest date
// is cleared too.
void Bddexpressionwood::forget_expression_by_bddid(long id) {
  settle();
  if (!valid_id(id)) {
    std::cerr << "Error in Bddexpressionwood::forget_expression_by_bddid(): " << std::endl;
    std::cerr << id << " value not found ..." << std::endl;
    return;
  }
  Bddexpression* e = slot(id);
  if (e == nullptr || !readers(id).empty()) return;
  for (long d : e->vars_dependance)
    if (valid_id(d)) reader_set(d).erase(id);
  destroy_equation(id);
  ens_exp.erase(id);
  latest(id) = 0;
}

// Unlike forget_expression_by_bddid it neither settles nor erases id from its dependences' reader
// sets nor clears its date.
void Bddexpressionwood::absolute_forget_expression_by_bddid(long id) {
  if (!valid_id(id)) {
    std::cerr << "Error in Bddexpressionwood::absolute_forget_expression_by_bddid(): " << std::endl;
    std::cerr << id << " value not found ..." << std::endl;
    return;
  }
  if (slot(id) == nullptr || !readers(id).empty()) return;
  destroy_equation(id);
  ens_exp.erase(id);
}

// Retires only equations outside keep that nobody reads and that depend on nothing.
void Bddexpressionwood::clean(std::set<long>& keep) {
  settle();
  for (long id = 0; id < nb_var_bdd; ++id) {
    if (ens_exp.count(id) == 0) continue;
    Bddexpression* e = slot(id);
    if (e == nullptr) {
      std::cerr << "Warning in Bddexpressionwood::clean():" << "  Expression for id var " << id
                << " should be existed ..." << std::endl;
      continue;
    }
    if (keep.count(id) != 0) continue;
    if (readers(id).empty() && e->vars_dependance.empty()) {
      if (journaling()) before_change(id, e, false);
      note_change(id);
      exp_table.set(static_cast<size_t>(id), nullptr);
      release(e);
      ens_exp.erase(id);
    }
  }
}

// Iterates a copy of ens_exp because ids are erased as it goes; ids at or past kept.size() are
// dropped, so kept={1,0} keeps id 0 but drops 1 and 5.
void Bddexpressionwood::keep_equations(const std::vector<char>& kept) {
  settle();
  id_bits ids = ens_exp;
  for (long id : ids) {
    if (id < static_cast<long>(kept.size()) && kept[static_cast<size_t>(id)] != 0) continue;
    if (Bddexpression* e = slot(id))
      for (long d : e->vars_dependance)
        if (valid_id(d)) reader_set(d).erase(id);
    destroy_equation(id);
    ens_exp.erase(id);
  }
}

void Bddexpressionwood::clean(std::list<long>& keep) {
  // Forwards to the set overload.
  std::set<long> s(keep.begin(), keep.end());
  clean(s);
}

// ----- look-ups -----

Bddexpression* Bddexpressionwood::exp_by_index(long id) {
  if (valid_id(id)) return slot(id);
  std::cerr << "ERROR in Bddexpressionwood::exp_by_index : id `" << id << "' not found!" << std::endl;
  return nullptr;
}

Bddexpression* Bddexpressionwood::exp_by_bdd(bdd b) {
  long k = man != nullptr ? man->Index_var_by_bdd(b) : -3;
  if (valid_id(k)) return slot(k);
  std::cerr << "ERROR in Bddexpressionwood::exp_by_bdd : bdd not found!" << std::endl;
  return nullptr;
}

Bddexpression* Bddexpressionwood::exp_by_bddname(const std::string& s) {
  long k = man != nullptr ? man->Index_var_by_name(s) : -1;
  if (valid_id(k)) return slot(k);
  std::cerr << "ERROR in Bddexpressionwood::exp_by_bddname : `" << s << "' not found!" << std::endl;
  return nullptr;
}

Bddexpression* Bddexpressionwood::exp_by_name(const std::string& s) {
  // Linear scan; the lowest id with that name wins.
  for (long id = 0; id < nb_var_bdd; ++id) {
    Bddexpression* e = slot(id);
    if (e != nullptr && e->name == s) return e;
  }
  std::cerr << "ERROR in Bddexpressionwood::exp_by_name : `" << s << "' not found!" << std::endl;
  return nullptr;
}

long Bddexpressionwood::Index_exp_by_name(const std::string& s) {
  for (long id = 0; id < nb_var_bdd; ++id) {
    Bddexpression* e = slot(id);
    if (e != nullptr && e->name == s) return id;
  }
  std::cerr << "ERROR in Bddexpressionwood::Index_exp_by_name : `" << s << "' not found!" << std::endl;
  return -1;
}

std::string Bddexpressionwood::Bddname_exp_by_index(long i) {
  if (!valid_id(i)) {
    std::cerr << "ERROR: in Bddexpressionwood::Bddname_exp_by_index(): id " << i << " not found!" << std::endl;
    return "";
  }
  Bddexpression* e = slot(i);
  return e != nullptr ? e->my_bddname() : std::string();
}

std::string Bddexpressionwood::Name_exp_by_index(long i) {
  if (!valid_id(i)) {
    std::cerr << "ERROR: in Bddexpressionwood::Name_exp_by_index(): index " << i << " not found!" << std::endl;
    return "";
  }
  Bddexpression* e = slot(i);
  return e != nullptr ? e->name : std::string();
}

std::string Bddexpressionwood::Bddname_exp_by_bdd(bdd b) { return man->Name_var_by_bdd(b); }

std::string Bddexpressionwood::Name_exp_by_bdd(bdd b) {
  long k = man != nullptr ? man->Index_var_by_bdd(b) : -3;
  if (!valid_id(k)) {
    std::cerr << "ERROR: in Bddexpressionwood::Name_exp_by_bdd(): bdd not found!" << std::endl;
    return "";
  }
  Bddexpression* e = slot(k);
  return e != nullptr ? e->name : std::string();
}

// Counts only non-empty slots in ens_exp order: with ens_exp {2,5,7} and slot 5 empty, exp(1)
// returns id 7's equation.
Bddexpression* Bddexpressionwood::exp(int n) {
  if (n >= 0) {
    int i = 0;
    for (long id : ens_exp) {
      Bddexpression* e = slot(id);
      if (e == nullptr) continue;
      if (i == n) return e;
      ++i;
    }
  }
  std::cerr << "ERROR in Bddexpressionwood::exp(): " << n << " bad number ..." << std::endl;
  std::cerr << "possible: " << ens_exp << std::endl;
  return nullptr;
}

void Bddexpressionwood::append_not_expression(long id) {
  Bddexpression* e = slot(id);
  if (e != nullptr) e->append_not_exp();
}
