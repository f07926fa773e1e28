// Context, colours, equation evaluation and the reaction step of the simulator.
#include "evaluation.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Bddexpression.h"
#include "bddpp.h"
#include "compilation.h"
#include "data.h"
#include "equationtable.h"
#include "g_exit.h"
#include "g_messages.h"
#include "message_names.h"
#include "module.h"
#include "module_signal.h"
#include "refusal.h"
#include "signal_manager.h"

namespace {

// Parents of each node reached from e (a node of the reader's evaluation table may have
// several); each node is walked once.
void countParents(DataExpr* e, std::map<const DataExpr*, int>& parents) {
  // Children are gathered by node kind: a binary operation gives two, a unary operation gives one,
  // and a method call gives its argument list. Every other node is a leaf, so the recursion stops
  // there.
  std::vector<DataExpr*> children;
  if (e->isDataBinaryOp()) {
    auto* b = static_cast<DataBinaryOp*>(e);
    children = {b->getLeft(), b->getRight()};
  } else if (e->isDataUnaryOp()) {
    children = {static_cast<DataUnaryOp*>(e)->getOperand()};
  } else if (e->isDataMethod() && static_cast<DataMethodCall*>(e)->getArgs() != nullptr) {
    auto* args = static_cast<DataMethodCall*>(e)->getArgs();
    children.assign(args->begin(), args->end());
  }
  // Each edge into a child adds one to its count, but the walk goes below a child only the first
  // time it is reached. A node reached along two paths therefore ends with a count of 2 and its
  // subtree is walked once.
  for (DataExpr* c : children)
    if (c != nullptr && ++parents[c] == 1) countParents(c, parents);
}

// Simul_put of e with each shared node asked once: a request node is sent as a copy whose
// operands are literals of their value texts, so that the request text is Simul_put's own.
class SharedEvaluation {
 public:
  // The pointers are only borrowed for one evaluation. The parents map is the one countParents
  // filled, moved in so that value() can tell shared nodes from the others.
  SharedEvaluation(Module* m, DataSimulMap* constants, DataSimulValueMap* values, int* context, socket_type* socket,
                   std::map<const DataExpr*, int> parents)
      : m_(m), constants_(constants), values_(values), context_(context), socket_(socket),
        parents_(std::move(parents)) {}

  // A node that has already been answered in this evaluation returns its saved reply, so no second
  // request is sent for it.
  std::string value(DataExpr* e) {
    auto known = replies_.find(e);
    if (known != replies_.end()) return known->second;
    std::string r;
    if (e->isDataBinaryOp()) {
      // An operand without a value leaves the operation without one, as Simul_put does.
      auto* b = static_cast<DataBinaryOp*>(e);
      // Operand types are computed before the literals are built, because operand() copies each
      // node's type onto the literal that replaces it.
      for (DataExpr* o : {b->getLeft(), b->getRight()})
        if (o->getType().empty()) o->computeType(m_);
      DataValue l = operand(b->getLeft());
      // When the left side has no value, the right side is not asked. Both sides of the rebuilt
      // operation then read "--".
      DataValue rr = l.getText() == "--" ? l : operand(b->getRight());
      // A temporary operation over the two literal values is built here. Its Simul_put sends the
      // request with the operand texts already resolved.
      r = DataBinaryOp(b->getOp(), &l, &rr).Simul_put(m_, constants_, values_, context_, socket_);
    } else if (e->isDataUnaryOp()) {
      auto* u = static_cast<DataUnaryOp*>(e);
      DataValue v = operand(u->getOperand());
      r = DataUnaryOp(u->getOp(), &v).Simul_put(m_, constants_, values_, context_, socket_);
    } else if (e->isDataMethod() && static_cast<DataMethodCall*>(e)->getArgs() != nullptr) {
      auto* c = static_cast<DataMethodCall*>(e);
      // The texts live in a std::list so that the pointers pushed into args stay valid as more
      // texts are appended.
      std::list<DataValue> texts;
      std::list<DataExpr*> args;
      for (DataExpr* a : *c->getArgs()) {
        texts.push_back(operand(a));
        args.push_back(&texts.back());
        // The first argument without a value ends the loop. The call is rebuilt with the arguments
        // up to that one, and the later ones are never asked.
        if (texts.back().getText() == "--") break;
      }
      r = DataMethodCall(c->getMethodIndex(), &args).Simul_put(m_, constants_, values_, context_, socket_);
    } else {
      // Leaves and calls without arguments are asked directly.
      r = e->Simul_put(m_, constants_, values_, context_, socket_);
    }
    // Only nodes with more than one parent are saved. The root has no entry, so operator[] reads 0
    // for it and its reply is never stored.
    if (parents_[e] > 1) replies_[e] = r;
    return r;
  }

 private:
  // The node's reply text is wrapped in a DataValue carrying the node's type. The rebuilt parent
  // therefore sees an operand of the same type.
  DataValue operand(DataExpr* e) {
    if (e->getType().empty()) e->computeType(m_);
    DataValue v(value(e));
    v.setType(e->getType());
    return v;
  }

  Module* m_;
  DataSimulMap* constants_;
  DataSimulValueMap* values_;
  int* context_;
  socket_type* socket_;
  // The parent count of each node reached from the root, as countParents left it.
  std::map<const DataExpr*, int> parents_;
  // Replies of shared nodes within this evaluation only.
  std::map<const DataExpr*, std::string> replies_;
};

Bddexpressionwood* woodOf(Module* m) { return m->getCompilation()->getBddexpressionWood(); }

// Negative ids and ids at or past the context's size are outside it.
bool inside(const Context& c, long id) { return id >= 0 && static_cast<std::size_t>(id) < c.size(); }

// -1 outside the context, so that such a pair is undetermined.
int at(const Context& c, long id) { return inside(c, id) ? c[static_cast<std::size_t>(id)] : -1; }

// A write outside the context is dropped without notice.
void put(Context& c, long id, int v) {
  if (inside(c, id)) c[static_cast<std::size_t>(id)] = v;
}

// The status rail takes the pair's first element and the value rail its second.
void putPair(Context& c, long status_id, long value_id, std::pair<int, int> p) {
  put(c, status_id, p.first);
  put(c, value_id, p.second);
}

// Present means status 1 and value 0, the pair that colourOfPair calls Bleu.
bool isPresent(const Context& c, long status_id, long value_id) {
  return at(c, status_id) == 1 && at(c, value_id) == 0;
}

// Each BDD variable gets one int, and each starts at 2. Since 2 is neither 0 nor 1, every pair of
// a fresh context reads as Rouge until an evaluation writes it.
Context freshContext(Module* m) {
  return Context(static_cast<std::size_t>(woodOf(m)->my_bdd_manager()->Nb_bdd_vars()), 2);
}

// What a valued signal was given by the emissions of one instant, when they disagree: values
// (distinct, in the order given) and none (one gave no value); "" when they agree.
std::string givenInOneInstant(const std::string& signal, const std::vector<std::string>& values, bool none) {
  // Fewer than two distinct outcomes means the emissions agree. For example, values {"3"} with
  // none false gives 1 and returns "", while values {"3"} with none true gives 2 and returns "S is
  // given 3 and no value in one instant".
  if (values.size() + (none ? 1 : 0) < 2) return std::string();
  // Without a no-value emission, the count is spelled "two" for two values and written in digits
  // otherwise, as in "S is given 3 values in one instant: ...".
  if (!none)
    return signal + " is given " + (values.size() == 2 ? std::string("two") : std::to_string(values.size())) +
           " values in one instant: " + listed_names(values);
  return signal + " is given " + listed_names(values) + " and no value in one instant";
}

// This is both the refusal text and the stderr line used by react and init when no module is
// loaded.
const char* const NotLoaded = "Jxc file not loaded";
const char* const SetResetIgnored = "Set and Reset act on a module that is not finalised; Init restarts this one";

}  // namespace

// ----- colours -----

const char* colourName(Colour c) {
  // Rouge leaves the switch and falls through to the final return, so it shares that return with
  // any value the cases do not name.
  switch (c) {
    case Colour::Bleu:
      return "bleu";
    case Colour::Jaune:
      return "jaune";
    case Colour::Vert:
      return "vert";
    case Colour::Noir:
      return "noir";
    case Colour::Rouge:
      break;
  }
  return "rouge";
}

// Only the four pairs of 0s and 1s have a colour of their own. The fresh 2 and the -1 that at()
// gives outside the context both fall to Rouge.
Colour colourOfPair(int status, int value) {
  if (status == 1 && value == 0) return Colour::Bleu;
  if (status == 0 && value == 1) return Colour::Jaune;
  if (status == 1 && value == 1) return Colour::Vert;
  if (status == 0 && value == 0) return Colour::Noir;
  return Colour::Rouge;
}

// Rouge and Noir both map to (0,0). So colourOfPair(pairOfColour(Rouge)) is Noir, not Rouge.
std::pair<int, int> pairOfColour(Colour c) {
  switch (c) {
    case Colour::Bleu:
      return {1, 0};
    case Colour::Jaune:
      return {0, 1};
    case Colour::Vert:
      return {1, 1};
    default:
      return {0, 0};
  }
}

// ----- context helpers -----

void get_id_signals(Module* m, const std::string& name, long* status_id, long* value_id) {
  // An unknown name leaves both ids at -1, which at() reads as -1, so colourOf falls back to the
  // signal's initial ids.
  SignalRef* r = m->getSignalManager()->getSignalRefByName(name);
  Bddexpressionwood* w = woodOf(m);
  *status_id = r != nullptr ? r->getBddStatusId(w) : -1;
  *value_id = r != nullptr ? r->getBddValueId(w) : -1;
}

// Each register's current variable is set to present (1,0) when it is initially true and to (0,1)
// otherwise. The same context is returned so that calls can be chained.
Context& initialise_register_context(Module* m, Context& context) {
  if (m->getRegisterList() == nullptr) return context;
  Bddexpressionwood* w = woodOf(m);
  for (regclass* r : *m->getRegisterList()) {
    Signal* s = r->actual_var();
    putPair(context, s->getBddStatusId(m, w), s->getBddValueId(m, w),
            r->is_initialy_true() ? std::make_pair(1, 0) : std::make_pair(0, 1));
  }
  return context;
}

// Each register shifts its next-state pair into its current pair, then clears the next-state pair
// to (0,0).
Context& update_context_register(Module* m, Context& context) {
  if (m->getRegisterList() == nullptr) return context;
  Bddexpressionwood* w = woodOf(m);
  for (regclass* r : *m->getRegisterList()) {
    Signal* cur = r->actual_var();
    Signal* next = r->next_var();
    long ns = next->getBddStatusId(m, w);
    long nv = next->getBddValueId(m, w);
    putPair(context, cur->getBddStatusId(m, w), cur->getBddValueId(m, w), {at(context, ns), at(context, nv)});
    putPair(context, ns, nv, {0, 0});
  }
  return context;
}

// ----- Signal_eval -----

Context& Signal_eval::Get_contexts(Module* m, const set_reset& sr, const std::vector<Colour>& inputs,
                                   Context& context) {
  // g_exit ends the process, so the code below always has a module.
  if (m == nullptr) {
    g_exit(1, "***error:Signal_eval: No module loaded\n");
  }
  Bddexpressionwood* w = woodOf(m);
  if (m->getSet() != nullptr) {
    m->getSet()->setWire(true);
    // The Set pair is present (1,0) when the flag is set and (0,1) when it is not. The Reset pair
    // below follows the same rule.
    putPair(context, m->getSet()->getBddStatusId(m, w), m->getSet()->getBddValueId(m, w),
            sr.get_Set() ? std::make_pair(1, 0) : std::make_pair(0, 1));
  }
  if (m->getReset() != nullptr)
    putPair(context, m->getReset()->getBddStatusId(m, w), m->getReset()->getBddValueId(m, w),
            sr.get_Reset() ? std::make_pair(1, 0) : std::make_pair(0, 1));
  // Colours are matched to inputs by position. An input past the end of the colours vector gets
  // Noir, which is (0,0).
  std::size_t i = 0;
  for (Signal* s : *m->getInputSignalList()) {
    Colour c = i < inputs.size() ? inputs[i] : Colour::Noir;
    putPair(context, s->getBddStatusId(m, w), s->getBddValueId(m, w), pairOfColour(c));
    ++i;
  }
  return context;
}

Context& Signal_eval::bdds_evaluate(Module* m, Context& context) {
  Bddexpressionwood* w = woodOf(m);
  bddpp_manager* man = w->my_bdd_manager();
  std::cout << "i'm in bdds_evaluate()\n";
  // Equations are written in the order earliest_sort gives, each reading the context as left by
  // the ones before it.
  for (long id : w->earliest_sort()) {
    Bddexpression* e = w->slot(id);
    if (e == nullptr) continue;
    // Abstract equations are skipped here, so their pairs keep whatever the context held.
    if (e->getAbstraction() != 0) {
      std::cout << " getAbstraction() \n";
      continue;
    }
    // The result lands at the equation's own variable index, and only when that index is inside
    // the context.
    long v = man->Bdd_if_index(e->my_bdd_var());
    if (inside(context, v))
      context[static_cast<std::size_t>(v)] =
          man->Bdd_eval_for_literal(e->my_bdd_exp_ref(), context.data(), static_cast<long>(context.size()));
  }
  return context;
}

// ----- Simulation -----

void Simulation::load(Module* m) {
  // Everything tied to the previous module is dropped first. The new context must exist before
  // initialise_register_context and plan, because plan sizes step_of_ from context_.size().
  module_ = m;
  inputs_.clear();
  outputs_.clear();
  context_.clear();
  if (m != nullptr) {
    inputs_.assign(m->getInputSignalList()->begin(), m->getInputSignalList()->end());
    outputs_.assign(m->getOutputSignalList()->begin(), m->getOutputSignalList()->end());
    context_ = freshContext(m);
  }
  input_colours_.assign(inputs_.size(), Colour::Noir);
  input_values_.assign(inputs_.size(), "--");
  output_values_.assign(outputs_.size(), "--");
  flags_.initialise_set_reset();
  // The first reaction after a load sees Set true. starting_ tells step() that this Set is the
  // expected one.
  flags_.set_Set(true);
  starting_ = true;
  if (m != nullptr) initialise_register_context(m, context_);
  plan();
}

// This is a linear search that gives -1 when the signal is not in the list.
long Simulation::index(const std::vector<Signal*>& list, Signal* s) const {
  auto it = std::find(list.begin(), list.end(), s);
  return it == list.end() ? -1 : static_cast<long>(it - list.begin());
}

// Signals for which isValue() holds are left out, since the setters keep no row for them.
std::vector<Signal*> Simulation::shownInputs() const {
  std::vector<Signal*> out;
  for (Signal* s : inputs_)
    if (!s->isValue()) out.push_back(s);
  return out;
}

std::vector<Signal*> Simulation::shownOutputs() const {
  std::vector<Signal*> out;
  for (Signal* s : outputs_)
    if (!s->isValue()) out.push_back(s);
  return out;
}

std::vector<Signal*> Simulation::locals() const {
  if (module_ == nullptr) return {};
  return std::vector<Signal*>(module_->getLocalSignalList()->begin(), module_->getLocalSignalList()->end());
}

std::vector<Signal*> Simulation::registers() const {
  std::vector<Signal*> out;
  if (module_ != nullptr && module_->getRegisterList() != nullptr)
    for (regclass* r : *module_->getRegisterList()) out.push_back(r->actual_var());
  return out;
}

// A signal that is not an input is ignored, just as a bound one is.
void Simulation::setInputColour(Signal* input, Colour c) {
  long i = index(inputs_, input);
  // A bound input has no row: it stays bottom.
  if (i >= 0 && !input->isValue()) input_colours_[static_cast<std::size_t>(i)] = c;
}

// A signal that is not an input reads as Noir.
Colour Simulation::inputColour(Signal* input) const {
  long i = index(inputs_, input);
  return i >= 0 ? input_colours_[static_cast<std::size_t>(i)] : Colour::Noir;
}

void Simulation::setInputValue(Signal* input, const std::string& text) {
  long i = index(inputs_, input);
  if (i >= 0 && !input->isValue()) input_values_[static_cast<std::size_t>(i)] = text;
}

std::string Simulation::inputValue(Signal* input) const {
  long i = index(inputs_, input);
  return i >= 0 ? input_values_[static_cast<std::size_t>(i)] : std::string("--");
}

// The pair is looked up by the signal's original name. When that name has no reference, the ids
// fall back to the signal's initial BDD ids. No module or a null signal gives Rouge.
Colour Simulation::colourOf(Signal* s) const {
  if (module_ == nullptr || s == nullptr) return Colour::Rouge;
  long sid = -1;
  long vid = -1;
  get_id_signals(module_, s->getOriginalName(), &sid, &vid);
  if (sid < 0 || vid < 0) {
    Bddexpressionwood* w = woodOf(module_);
    sid = s->getInitialBddStatusId(module_, w);
    vid = s->getInitialBddValueId(module_, w);
  }
  return colourOfPair(at(context_, sid), at(context_, vid));
}

std::string Simulation::outputValue(Signal* output) const {
  long i = index(outputs_, output);
  return i >= 0 ? output_values_[static_cast<std::size_t>(i)] : std::string("--");
}

// This returns the first present input whose text cannot be sent or is longer than MaxValueText.
// react refuses the reaction when there is one.
Signal* Simulation::unsafeInput() const {
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    if (input_colours_[i] != Colour::Bleu) continue;  // only a present input's text is sent
    const std::string& t = input_values_[i];
    if (!data_value_text_travels(t) || t.size() > MaxValueText) return inputs_[i];
  }
  return nullptr;
}

// A warning already in this report is neither stored nor printed again. Every sayCycle and
// undecided-condition message therefore appears at most once per reaction.
void Simulation::warn(ReactionReport& report, const std::string& text) {
  if (std::find(report.warnings.begin(), report.warnings.end(), text) != report.warnings.end()) return;
  report.warnings.push_back(text);
  std::cerr << text << "\n";
}

// This asks whether any reader of the pair's rails depends on the pair's truth. Each non-abstract
// reader is evaluated on a copy of the context with the pair forced present (1,0) and then absent
// (0,1). Any difference means the condition was tested. context_ itself is never changed.
bool Simulation::tested(const Step& st) const {
  Bddexpressionwood* w = woodOf(module_);
  bddpp_manager* man = w->my_bdd_manager();
  if (!inside(context_, st.sid) || !inside(context_, st.vid)) return false;
  Context probe = context_;
  const long size = static_cast<long>(probe.size());
  std::set<long> readers;
  for (long rail : {st.sid, st.vid})
    if (w->valid_id(rail)) readers.insert(w->readers(rail).begin(), w->readers(rail).end());
  for (long r : readers) {
    Bddexpression* e = w->slot(r);
    if (e == nullptr || e->getAbstraction() != 0) continue;
    int as[2];
    for (int truth = 0; truth < 2; ++truth) {
      putPair(probe, st.sid, st.vid, truth == 1 ? std::make_pair(1, 0) : std::make_pair(0, 1));
      as[truth] = man->Bdd_eval_for_literal(e->my_bdd_exp_ref(), probe.data(), size);
    }
    // A single reader whose result changes with the pair is enough.
    if (as[0] != as[1]) return true;
  }
  return false;
}

// prepare runs first, so that every value the expression reads is computed or marked as having
// none before the request is built.
std::string Simulation::request(DataExpr* e, DataSimulMap& constants, DataSimulValueMap& values,
                                ReactionReport& report) {
  std::set<const DataExpr*> seen;
  prepare(e, constants, values, report, seen);
  // Within one evaluation a shared node is asked for once; a tree goes straight through.
  std::map<const DataExpr*, int> parents;
  countParents(e, parents);
  // Only when some node has two parents is SharedEvaluation used to ask that node once. A plain
  // tree goes to Simul_put unchanged.
  bool shared = std::any_of(parents.begin(), parents.end(), [](const auto& p) { return p.second > 1; });
  std::string r = shared ? SharedEvaluation(module_, &constants, &values, context_.data(), socket_, std::move(parents))
                               .value(e)
                         : e->Simul_put(module_, &constants, &values, context_.data(), socket_);
  // report.timed_out makes the alert appear once per reaction, however many requests follow the
  // first timeout.
  if (!report.timed_out && Compilation::Socket_gave_up(socket_)) {
    report.timed_out = true;
    fl_show_Salert("The value server did not reply within " + std::to_string(Compilation::SocketReplyTimeout) +
                   " ms: the other values of this reaction are not asked for and show \"--\".");
  }
  // An empty reply is warned about differently with and without a connected socket. The caller
  // decides what the empty text means.
  if (r.empty())
    warn(report, socket_ == nullptr ? "***warning: FenPrincipale:Simuler: no value server connected"
                                    : "***warning: FenPrincipale:Simuler: empty reply from the value server");
  for (const std::vector<std::string>& cycle : data_take_value_cycles()) sayCycle(report, cycle);
  ++requests_;  // a step that waited for this one may be computed now
  return r;
}

// The cycle is taken by value, so the rotation and renaming below do not touch the caller's list.
void Simulation::sayCycle(ReactionReport& report, std::vector<std::string> cycle) {
  // Said once whichever signal of the cycle was read first.
  std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
  // In the source's names, each with its module when it is not this one's.
  for (std::string& name : cycle) {
    // Each name is replaced by its source name, with " of module M" added only when M differs from
    // the loaded module.
    const SourceName n = source_name(name, module_);
    name = n.module == module_->getName() ? n.name : n.name + " of module " + n.module;
  }
  warn(report, "***warning: FenPrincipale:Simuler: " +
                   (cycle.size() == 1 ? "the value of " + cycle[0] + " reads itself"
                                      : "the values of " + listed_names(cycle) + " read one another") +
                   " in the same instant: a cycle of values, which gives no value (--)");
}

// Read sets are cached per expression for the life of a plan. plan clears reads_.
const std::vector<Signal*>& Simulation::readsOf(DataExpr* e) {
  auto found = reads_.find(e);
  if (found != reads_.end()) return found->second;
  // unique_ptr takes ownership of the returned set. A null set leaves an empty list in the cache.
  std::unique_ptr<std::set<Signal*>> read(e->computeDependencySet());
  // The reference into reads_ stays valid across later insertions because reads_ is a std::map.
  std::vector<Signal*>& out = reads_[e];
  if (read != nullptr) out.assign(read->begin(), read->end());
  return out;
}

void Simulation::prepare(DataExpr* e, DataSimulMap& constants, DataSimulValueMap& values, ReactionReport& report,
                         std::set<const DataExpr*>& seen) {
  // Each expression is prepared once per request. This also stops the recursion below from looping
  // on expressions that reach one another.
  if (!seen.insert(e).second) return;
  Module* m = module_;
  Bddexpressionwood* w = woodOf(m);
  for (Signal* y : readsOf(e)) {
    const Rails& rails = railsOf(y, false);
    const long sid = rails.sid, vid = rails.vid;
    auto known = values.find(sid);
    if (known != values.end() && known->second != "--") continue;  // given already
    // A presence that waits for a step under way (a data condition whose request reads this
    // value) cannot be read: the value is none, its cycle said.
    const bool read = ensure(sid, constants, values, report) & ensure(vid, constants, values, report);
    // A readable but absent signal needs no value.
    if (read && !isPresent(context_, sid, vid)) continue;
    bool given = read;
    auto clocked = clocked_.find(y->getInternalName());
    // A present local with clocked bindings gets its value from its first present emission.
    // preparing_ holds the chain of locals being prepared, which names a cycle if one is found
    // deeper down.
    if (read && clocked != clocked_.end()) {
      preparing_.push_back(y);
      for (DataBinding* c : clocked->second) {
        known = values.find(sid);
        if (known != values.end() && known->second != "--") break;  // given by an emission already
        DataBinding* b = m->getBinding(c->getSignal()->getName(m, w));
        if (b == nullptr) continue;
        Signal* s = b->getSignal();
        const long bs = s->getInitialBddStatusId(m, w), bv = s->getInitialBddValueId(m, w);
        // An emission whose own pair cannot be read yet leaves this local without a value.
        if (!(ensure(bs, constants, values, report) & ensure(bv, constants, values, report))) {
          given = false;
          break;
        }
        if (isPresent(context_, bs, bv)) {
          prepare(b->getValue(), constants, values, report, seen);
          break;
        }
      }
      preparing_.pop_back();
    }
    // A readable signal with no clocked binding, or none present, counts as given.
    if (given) continue;
    std::vector<std::string> cycle;
    for (Signal* p : preparing_) cycle.push_back(p->getOriginalName());
    cycle.push_back(y->getOriginalName());
    sayCycle(report, cycle);
    // This is the no-value text that data_no_value_unsaid returns, so the cycle just said is not
    // said again as a missing value.
    values[sid] = data_no_value_unsaid();
  }
}

// There are two caches, index 1 for initial ids and 0 for current ones. They use wood_, which plan
// sets, and plan clears them.
const Simulation::Rails& Simulation::railsOf(Signal* s, bool initial) {
  auto& known = rails_[initial ? 1 : 0];
  auto found = known.find(s);
  if (found != known.end()) return found->second;
  Bddexpressionwood* w = wood_;
  return known[s] = initial ? Rails{s->getInitialBddStatusId(module_, w), s->getInitialBddValueId(module_, w)}
                            : Rails{s->getBddStatusId(module_, w), s->getBddValueId(module_, w)};
}

// -1 means no step writes this context index, or the index is outside the table.
long Simulation::stepOf(long id) const {
  return id >= 0 && static_cast<std::size_t>(id) < step_of_.size() ? step_of_[static_cast<std::size_t>(id)] : -1;
}

// An index no step writes counts as computed.
bool Simulation::computed(long id) const {
  const long i = stepOf(id);
  return i < 0 || done_[static_cast<std::size_t>(i)] == Done;
}

// Written also counts: the rail's value is in the context even though its step's binding request
// is still under way.
bool Simulation::readable(long id) const {
  const long i = stepOf(id);
  return i < 0 || done_[static_cast<std::size_t>(i)] == Done || done_[static_cast<std::size_t>(i)] == Written;
}

// A waiting step becomes due again only after a request has been made since it began to wait. For
// example, waits_since_ 3 with requests_ 3 is not due, while requests_ 4 is.
bool Simulation::todo(std::size_t i) const {
  return done_[i] == ToDo || (done_[i] == Waits && waits_since_[i] != requests_);
}

bool Simulation::ensure(long id, DataSimulMap& constants, DataSimulValueMap& values, ReactionReport& report) {
  const long first = stepOf(id);
  // Nothing is due for this id, so its readability is all that is asked.
  if (first < 0 || !todo(static_cast<std::size_t>(first))) return readable(id);
  // Depth first over the equations' variables, each step evaluated after those it reads; one
  // that reads a step under way waits, and so do those that read it.
  std::vector<std::pair<std::size_t, bool>> stack{{static_cast<std::size_t>(first), false}};
  while (!stack.empty()) {
    const std::size_t i = stack.back().first;
    // On the second visit, a step's inputs have been tried. If one is still unreadable, the step
    // waits and is retried after a later request.
    if (stack.back().second) {
      stack.pop_back();
      bool ready = true;
      if (!steps_[i].abstract)
        for (long d : steps_[i].e->set_of_var_dependances()) ready = ready && readable(d);
      if (!ready) {
        done_[i] = Waits;
        waits_since_[i] = requests_;
        continue;
      }
      evaluate(i, constants, values, report);
      done_[i] = Done;
      continue;
    }
    if (!todo(i)) {
      stack.pop_back();
      continue;
    }
    // Marking the step Visited before its inputs are pushed means a dependency loop back to it
    // finds it not due. The reader then finds it unreadable and waits.
    stack.back().second = true;
    done_[i] = Visited;
    // An abstract step's inputs are not pushed, because its request's prepare ensures them.
    if (steps_[i].abstract) continue;  // its request prepares what it reads
    for (long d : steps_[i].e->set_of_var_dependances()) {
      const long j = stepOf(d);
      if (j >= 0 && todo(static_cast<std::size_t>(j))) stack.push_back({static_cast<std::size_t>(j), false});
    }
  }
  return readable(id);
}

// Every per-module cache is rebuilt here. The per-reaction arrays in evaluateEquations are sized
// from steps_, so plan must run after each load.
void Simulation::plan() {
  steps_.clear();
  value_keys_.clear();
  input_rails_.clear();
  step_of_.clear();
  reads_.clear();
  values_.clear();
  named_steps_.clear();
  rails_[0].clear();
  rails_[1].clear();
  wood_ = nullptr;
  man_ = nullptr;
  Module* m = module_;
  if (m == nullptr) return;
  Bddexpressionwood* w = wood_ = woodOf(m);
  bddpp_manager* man = man_ = w->my_bdd_manager();
  SignalManager* sm = m->getSignalManager();
  std::list<long> order = w->earliest_sort();
  std::map<SignalRef*, long> abstract_first;
  steps_.reserve(order.size());
  // step_of_ maps each context index to the step that writes it, and -1 where no step does.
  step_of_.assign(context_.size(), -1);
  auto sets = [&](long id, long i) {
    if (inside(context_, id)) step_of_[static_cast<std::size_t>(id)] = i;
  };
  for (long id : order) {
    Bddexpression* e = w->slot(id);
    if (e == nullptr) continue;
    const long i = static_cast<long>(steps_.size());
    // There is one step per non-null slot, in earliest_sort order. An equation is abstract when
    // getAbstraction() is not 0.
    Step st{id, e, nullptr, -1, sm->getSignalRefById(id, w), -1, -1, e->getAbstraction() != 0, false, false};
    if (!st.abstract) {
      st.f = &e->my_bdd_exp_ref();
      st.var = man->Bdd_if_index(e->my_bdd_var());
      // An index of -3 is left unmapped, and evaluate looks it up again on each reaction.
      if (st.var != -3) sets(st.var, i);
    }
    if (st.ref != nullptr) {
      named_steps_[st.ref->getCurrentName()].push_back(static_cast<std::size_t>(i));
      st.sid = st.ref->getBddStatusId(w);
      st.vid = st.ref->getBddValueId(w);
      // unread holds when the status rail is valid and no equation reads it.
      st.unread = w->valid_id(st.sid) && w->readers(st.sid).empty();
      // An abstract pair is set at its first rail: both rails are that step's.
      if (st.abstract && (st.first = abstract_first.emplace(st.ref, i).second)) {
        sets(st.sid, i);
        sets(st.vid, i);
      }
    }
    steps_.push_back(st);
  }
  // Value-map keys: an input's text, overridden by a local's or an output's "--".
  std::map<long, long> source;
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    Signal* s = inputs_[i];
    input_rails_.push_back({s->getInitialBddStatusId(m, w), s->getInitialBddValueId(m, w)});
    source[input_rails_.back().sid] = static_cast<long>(i);
  }
  // Locals and outputs are assigned after inputs, so they override an input key with the same
  // status id to -1.
  for (Signal* s : *m->getLocalSignalList()) source[s->getInitialBddStatusId(m, w)] = -1;
  for (Signal* s : outputs_) source[s->getInitialBddStatusId(m, w)] = -1;
  value_keys_.reserve(source.size());
  // The keys come out in ascending order from the std::map, and resetValues' merge walk relies on
  // that order.
  for (const auto& entry : source) value_keys_.push_back({entry.first, entry.second});
}

// values_ and the sorted value_keys_ are walked together. Entries for keys no longer listed are
// erased, missing keys are inserted, and each key gets its text. For example, keys {4,9} and
// entries {2,4,7} leave {4,9}.
void Simulation::resetValues() {
  static const std::string Absent = "--";
  auto it = values_.begin();
  for (const ValueKey& k : value_keys_) {
    while (it != values_.end() && it->first < k.key) it = values_.erase(it);
    if (it == values_.end() || it->first != k.key) it = values_.emplace_hint(it, k.key, std::string());
    const std::string* text = &Absent;
    if (k.input >= 0) {
      const Rails& r = input_rails_[static_cast<std::size_t>(k.input)];
      // An input's text is given only when its pair is present in the context. An absent input
      // reads "--".
      if (isPresent(context_, r.sid, r.vid)) text = &input_values_[static_cast<std::size_t>(k.input)];
    }
    it->second = *text;
    ++it;
  }
  values_.erase(it, values_.end());
}

void Simulation::evaluateEquations(DataSimulMap& constants, DataSimulValueMap& values, ReactionReport& report) {
  Module* m = module_;
  // All per-reaction state is reset here, since ensure and evaluate read done_, waits_since_ and
  // requests_ during this pass.
  done_.assign(steps_.size(), ToDo);
  waits_since_.assign(steps_.size(), 0);
  requests_ = 0;
  preparing_.clear();
  undecided_.clear();
  clocked_.clear();
  locals_.clear();
  bound_.assign(steps_.size(), nullptr);
  if (m->getDataTable() != nullptr)
    for (const auto& entry : *m->getDataTable()) {
      // Bindings are grouped under their clock's internal name, for prepare. Each step named like
      // a table entry is bound to it.
      if (Signal* c = entry.second->getClock()) clocked_[c->getInternalName()].push_back(entry.second);
      auto named = named_steps_.find(entry.first);
      if (named != named_steps_.end())
        for (std::size_t i : named->second) bound_[i] = entry.second;
    }
  // In the order; a step that a value needed earlier is done already. An equation without a
  // binding is evaluated here.
  int* const context = context_.data();
  const long size = static_cast<long>(context_.size());
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    char& state = done_[i];
    // Steps that ensure already finished during an earlier request are skipped.
    if (state != ToDo && state != Waits) continue;
    const Step& st = steps_[i];
    // A non-abstract step without a binding is written inline, with no request and no look-up of
    // rails.
    if (!st.abstract && bound_[i] == nullptr && inside(context_, st.var)) {
      context[st.var] = man_->Bdd_eval_for_literal(*st.f, context, size);
      state = Done;
      continue;
    }
    state = Visited;
    evaluate(i, constants, values, report);
    state = Done;
  }
  // Each local takes the value of its latest emission; emissions that disagree are said.
  // The local is named (a walk of the bindings) only when its emissions disagree.
  for (const auto& entry : locals_) {
    // The first call, with an empty name, only tests whether the emissions disagree.
    if (givenInOneInstant(std::string(), entry.second.values, entry.second.none).empty()) continue;
    const std::string conflict =
        givenInOneInstant(source_signal_text("the valued local", entry.first, m), entry.second.values, entry.second.none);
    warn(report, "***warning: FenPrincipale:Simuler: " + conflict);
  }
  // A condition without a truth value is bottom; it is said where the reaction tested it, as
  // the source writes it where known, with its text in this module's signals when a run renamed
  // them.
  for (const Undecided& u : undecided_) {
    // A condition is reported only when some reader of its pair changes with its truth.
    if (!tested(*u.step)) continue;
    const DataOrigin& origin = u.binding->getOrigin();
    const std::string here = data_source_text(u.binding->getValue());
    std::string c = "the condition " + here;
    // A positive origin line means the source text is known. The module's own text is added when a
    // run renamed it.
    if (origin.line > 0) {
      c = "the condition " + origin.text + " at line " + std::to_string(origin.line) + " of module " + origin.module;
      if (origin.text != here) c += ", " + here + " in " + m->getName() + ",";
    }
    warn(report, "***warning: FenPrincipale:Simuler: " +
                     (u.reply == "--" ? c + " has no value" : c + " is neither true nor false: " + u.reply));
  }
}

void Simulation::evaluate(std::size_t i, DataSimulMap& constants, DataSimulValueMap& values,
                          ReactionReport& report) {
  bddpp_manager* man = man_;
  const Step& st = steps_[i];
  if (!st.abstract) {
    // A bad handle reports at each reaction, as the look-up does.
    long v = st.var == -3 ? man->Bdd_if_index(st.e->my_bdd_var()) : st.var;
    if (inside(context_, v))
      context_[static_cast<std::size_t>(v)] =
          man->Bdd_eval_for_literal(*st.f, context_.data(), static_cast<long>(context_.size()));
    // Written rather than Done, so readers may use this rail while the binding's request below is
    // sent. The caller marks it Done afterwards.
    done_[i] = Written;
    if (st.ref == nullptr) return;  // no signal: no binding
    DataBinding* b = bound_[i];
    // Only emissions clocked by a non-output are handled here; valuedOutputs asks the output ones.
    if (b == nullptr || b->getClock() == nullptr || b->getClock()->isOutput()) return;
    // Once per emission, when both of its rails are computed.
    if (!computed(v == st.sid ? st.vid : st.sid)) return;
    if (!isPresent(context_, st.sid, st.vid) || !st.unread) return;
    std::string text = request(b->getValue(), constants, values, report);
    if (text.empty()) text = "--";  // no reply: no value
    // No value is said at the first read.
    values[railsOf(b->getClock(), true).sid] = text == "--" ? data_no_value_unsaid() : text;
    // Each emission's text is recorded so that evaluateEquations can report a local given several
    // values or none.
    LocalValues& given = locals_[b->getClock()->getInternalName()];
    given.name = b->getClock()->getOriginalName();
    if (text == "--")
      given.none = true;
    else if (std::find(given.values.begin(), given.values.end(), text) == given.values.end())
      given.values.push_back(text);
    return;
  }
  if (st.ref == nullptr) {
    g_exit(1, "***error:FenPrincipale::Simuler(): No binding for signal:" + std::to_string(st.id) + "\n");
  }
  // The first step of an abstract pair sends the request and sets both rails, so the step for the
  // other rail does nothing.
  if (!st.first) return;  // the pair is set at its first rail
  DataBinding* b = bound_[i];
  if (b == nullptr) {
    g_exit(1, "***error:FenPrincipale::Simuler(): No binding for signal:" + st.ref->getCurrentName() + "\n");
  }
  std::string reply = request(b->getValue(), constants, values, report);
  // "true" gives (1,0) and "false" gives (0,1). Any other reply gives (0,0), which reads as Noir.
  std::pair<int, int> p = reply == "true"    ? std::make_pair(1, 0)
                          : reply == "false" ? std::make_pair(0, 1)
                                             : std::make_pair(0, 0);
  putPair(context_, st.sid, st.vid, p);
  // An empty reply is said once as a transport failure.
  if (p.first == 0 && p.second == 0 && !reply.empty()) undecided_.push_back({&st, b, reply});
}

// Valued outputs are asked after the equations, once every pair of this instant is in the context.
void Simulation::valuedOutputs(DataSimulMap& constants, DataSimulValueMap& values, ReactionReport& report) {
  Module* m = module_;
  if (m->getDataTable() == nullptr) return;
  Bddexpressionwood* w = woodOf(m);
  // Bindings by clock output, in the data table's order.
  std::map<Signal*, std::vector<DataBinding*>> by_clock;
  for (const auto& entry : *m->getDataTable()) {
    Signal* c = entry.second->getClock();
    if (c != nullptr && c->isOutput()) by_clock[c].push_back(entry.second);
  }
  auto unknown_text = [](Signal* o) {
    return "***error: FenPrincipale:Simuler:  unknown signal:" + o->getInternalName() + "\n";
  };
  // Clocks that are not in the output list end the process once present.
  for (const auto& entry : by_clock) {
    Signal* o = entry.first;
    // A present clock that is not in the output list ends the process.
    if (index(outputs_, o) < 0 && isPresent(context_, o->getInitialBddStatusId(m, w), o->getInitialBddValueId(m, w))) {
      g_exit(1, unknown_text(o));
    }
  }
  // Output-list order, so that the requests go out in a fixed order.
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    Signal* o = outputs_[i];
    auto found = by_clock.find(o);
    if (found == by_clock.end()) continue;
    // An absent output is not asked and keeps its previous text.
    if (!isPresent(context_, o->getInitialBddStatusId(m, w), o->getInitialBddValueId(m, w))) continue;
    // The first present emission in the bindings' order gives the value; the others are asked
    // too, so that two different values in one instant are said.
    std::string value = "--";
    const DataBinding* shown = nullptr;  // the emission whose value is shown
    bool asked = false;
    bool none = false;  // an emission gave no value
    std::vector<std::string> given;
    for (DataBinding* b : found->second) {
      Signal* s = b->getSignal();
      long sid = s->getInitialBddStatusId(m, w);
      // Only present emissions whose status rail is valid and read by no equation are asked.
      if (!isPresent(context_, sid, s->getInitialBddValueId(m, w)) || !w->valid_id(sid) || !w->readers(sid).empty())
        continue;
      std::string v = request(b->getValue(), constants, values, report);
      if (v.empty()) v = "--";  // no reply: no value
      // The first emission asked gives the shown value. For example, replies "3", "4" and "--"
      // show "3", and the emissions are reported as given 3 and 4 and no value.
      if (!asked) value = v, shown = b;
      asked = true;
      if (v == "--")
        none = true;
      else if (std::find(given.begin(), given.end(), v) == given.end())
        given.push_back(v);
    }
    const std::string conflict = givenInOneInstant("the valued output " + o->getOriginalName(), given, none);
    if (!conflict.empty())
      warn(report, "***warning: FenPrincipale:Simuler: " + conflict + " (" + value + " is shown)");
    if (value == "--") {
      // Where the source emits it, the system's own text after.
      const std::string where = shown != nullptr ? emission_place(shown) : std::string();
      const std::string said = shown == nullptr ? " of module " + m->getName() + " is emitted without a value"
                               : where.empty()  ? " has no value"
                                                : ", emitted" + where + ", has no value";
      warn(report, "***warning: FenPrincipale:Simuler: the valued output " + o->getOriginalName() + said +
                       " (valued output with an undefined value: " + o->getName(m) + ")");
      // With no present emission, output_values_ keeps the previous text.
      if (!asked) continue;  // no present emission: the output keeps its text
    }
    // A bound output has no row to write, so the unknown-signal error is printed and the loop goes
    // on.
    if (o->isValue()) {  // a bound output has no row
      std::cerr << unknown_text(o);
      continue;
    }
    output_values_[i] = value;
  }
}

ReactionReport Simulation::react(const std::function<void()>& recolour) {
  ReactionReport report;
  // The refusals come before report.ran is set, so a refused reaction reports that it did not run.
  if (module_ == nullptr) {
    std::cerr << NotLoaded << "\n";
    report.refusal = NotLoaded;
    return report;
  }
  if (Signal* bad = unsafeInput()) {
    report.refusal = "The value of input " + bad->getOriginalName() +
                     " holds a comma or a control character, or is longer than " + std::to_string(MaxValueText) +
                     " characters";
    std::cerr << "***error: FenPrincipale:Simuler: " << report.refusal << "\n";
    return report;
  }
  report.ran = true;
  // An exception out of a request (an undeclared method, an untyped operand) would cross
  // the window's event loop: it ends the process like any other fatal reaction error.
  try {
    step(report, recolour);
  } catch (const g_exit_error&) {
    // g_exit_error is rethrown as it stands, so it is not reported a second time by the handler
    // below.
    throw;  // ended already
  } catch (const std::exception& e) {
    g_exit(1, std::string("***error: FenPrincipale:Simuler: ") + e.what() + "\n");
  }
  return report;
}

void Simulation::step(ReactionReport& report, const std::function<void()>& recolour) {
  Module* m = module_;
  Compilation::Socket_retry(socket_);
  // A finalised module starts by its boot register and never reads its Reset: only the Set of
  // its first reaction after a load or an Init is the one it expects.
  if (m->getFinalised() != 0 && (flags_.get_Reset() || (flags_.get_Set() && !starting_)))
    warn(report, SetResetIgnored);
  starting_ = false;
  // The inputs, Set and Reset must be in the context before resetValues, which reads input
  // presence.
  eval_.Get_contexts(m, flags_, input_colours_, context_);
  // The return value is discarded, which drops any cycles recorded before this reaction's
  // requests.
  data_take_value_cycles();  // none from an evaluation outside the engine

  resetValues();
  DataSimulValueMap& values = values_;

  DataSimulMap constants;
  if (Compilation::GDataConstantTable != nullptr && Compilation::GDataConstantTable->getConstantList() != nullptr)
    for (ConstantDecl* c : *Compilation::GDataConstantTable->getConstantList())
      constants[c->getName()] = std::make_pair(c->getValue(), std::string());

  evaluateEquations(constants, values, report);
  // recolour runs before the register shift, so the colours shown are this instant's.
  if (recolour) recolour();
  update_context_register(m, context_);
  // Clearing the flags after the first reaction means a later Set must be asked for again.
  flags_.initialise_set_reset();
  valuedOutputs(constants, values, report);
}

bool Simulation::init(const std::function<void()>& recolour) {
  if (module_ == nullptr) {
    std::cerr << NotLoaded << "\n";
    return false;
  }
  input_colours_.assign(inputs_.size(), Colour::Noir);
  // A fresh context reads every pair as Rouge until bdds_evaluate writes the equations' variables.
  context_ = freshContext(module_);
  flags_.initialise_set_reset();
  flags_.set_Set(true);
  starting_ = true;
  eval_.bdds_evaluate(module_, context_);
  if (recolour) recolour();
  // Registers are set after recolour, so the colours shown are those from the evaluation alone.
  initialise_register_context(module_, context_);
  input_values_.assign(inputs_.size(), "--");
  output_values_.assign(outputs_.size(), "--");
  return true;
}
