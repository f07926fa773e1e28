// Statement trees built by the source reader: names and counters, flat parallels and
// sequences, wait n, valued emissions, automata and Mealy machines; then whole sources
// compiled and run reaction by reaction, with colours worked by hand.
#include <gtest/gtest.h>

#include <string>

#include "compilation.h"
#include "expression.h"
#include "g_messages.h"
#include "library_exit.h"
#include "module.h"
#include "module_signal.h"
#include "sexception.h"
#include "source_harness.h"
#include "statement_automaton.h"
#include "statement_control.h"
#include "statement_machine.h"
#include "statement_parallel.h"
#include "statement_preempt.h"
#include "statement_time.h"

namespace {

// A condition or right part as a prefix text: signals by internal name.
std::string printed(Expression* e) {
  // Walks the expression recursively, trying each node kind in turn; a signal prints as its
  // internal name. Tests can then compare a whole tree as one string, e.g. (or (and I (np J)) (not
  // 1)). Any node kind not listed here prints as ?.
  if (auto* s = dynamic_cast<Signal*>(e)) return s->getInternalName();
  if (auto* b = dynamic_cast<OrExpression*>(e)) return "(or " + printed(b->getLeft()) + " " + printed(b->getRight()) + ")";
  if (auto* b = dynamic_cast<AndExpression*>(e))
    return "(and " + printed(b->getLeft()) + " " + printed(b->getRight()) + ")";
  if (auto* u = dynamic_cast<NotExpression*>(e)) return "(not " + printed(u->getExpr()) + ")";
  if (auto* u = dynamic_cast<NpExpression*>(e)) return "(np " + printed(u->getExpr()) + ")";
  // Constants are checked after the node kinds, through the expression's own predicates: true
  // prints 1, false 0, bottom ~.
  if (e->isTrueExpr()) return "1";
  if (e->isFalseExpr()) return "0";
  if (e->isBottomExpr()) return "~";
  return "?";
}

// Expected statement name: the prefix, an underscore and the counter; num("FPn", 4) gives FPn_4.
std::string num(const std::string& prefix, int n) { return prefix + "_" + std::to_string(n); }

template <class T>
T* as(Statement* s) {
  // Also records a non-fatal failure naming the statement, or null, when the kind is wrong. The
  // caller still gets null, so it must ASSERT before dereferencing.
  T* t = dynamic_cast<T*>(s);
  EXPECT_NE(t, nullptr) << (s != nullptr ? s->getName() : "null");
  return t;
}

// Compares pointers, so it checks that this very Signal object is in the list, not one with an
// equal name.
bool contains(const std::list<Signal*>* list, Signal* s) {
  for (Signal* x : *list)
    if (x == s) return true;
  return false;
}

std::string dataDir() {
  std::string f = __FILE__;
  // The data files sit beside this source: the directory of __FILE__ followed by data/jx/.
  return f.substr(0, f.find_last_of('/')) + "/data/jx/";
}

// Data section prepended to sources that use the int type or the constant x.
const char* kData = "data: Type: int; Constant: int x; int 3; end data\n";

}  // namespace

TEST(JxStatements, ParallelsAndSequencesAreFlatAndNamedByTheirCounters) {
  // The counters are static and keep growing over every source read in the process. Each test
  // therefore reads them first and checks names against these bases, not fixed numbers.
  int pn = Module::ParallelNumber;
  int sn = Module::SequenceNumber;
  int w = Module::WaitNumber;
  int n = Module::NothingNumber;
  SourceHarness src(
      "module F: Input: I;\n{nothing || nothing} || nothing end\n"
      "module G: Input: I;\nnothing || {nothing || nothing} end\n"
      "module H: Input: I;\nwait 3 I >> nothing >> wait 1 I end\n");

  auto* f = as<Pn>(src.module("F")->getStatement());
  ASSERT_NE(f, nullptr);
  // The braced parallel is merged into F's top one, which takes the base number and has no module.
  EXPECT_EQ(f->getName(), num("FPn", pn));
  EXPECT_EQ(f->getModule(), nullptr);
  // Three flat children; the third nothing is the third one read, so its counter is n + 2.
  ASSERT_EQ(f->children.size(), 3u);
  EXPECT_EQ(f->children[2]->getName(), num("FN", n + 2));
  // The children carry the module, unlike the merged parallel itself.
  EXPECT_EQ(f->children[0]->getModule(), src.module("F"));

  auto* g = as<Pn>(src.module("G")->getStatement());
  ASSERT_NE(g, nullptr);
  // In G the braced parallel stays a nested child on the right, so the top has only two children.
  ASSERT_EQ(g->children.size(), 2u);
  EXPECT_EQ(g->getName(), num("GPn", pn + 2));  // the inner parallel is read first
  auto* inner = as<Pn>(g->children[1]);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getName(), num("GPn", pn + 1));
  EXPECT_EQ(inner->children.size(), 2u);

  // wait 3 I: an Sn named before its three waits, which share one condition; the
  // sequence after it joins the same Sn.
  auto* h = as<Sn>(src.module("H")->getStatement());
  ASSERT_NE(h, nullptr);
  // H's chain uses one Sn: three waits from wait 3 I, the nothing, and the single wait.
  EXPECT_EQ(h->getName(), num("HSn", sn));
  ASSERT_EQ(h->children.size(), 5u);
  Expression* condition = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* wait = as<Wait>(h->children[static_cast<size_t>(i)]);
    ASSERT_NE(wait, nullptr);
    // Waits are numbered in reading order from w. The three counted waits have no module, unlike
    // the single wait after them.
    EXPECT_EQ(wait->getName(), num("HW", w + i));
    EXPECT_EQ(wait->getModule(), nullptr);
    // The first wait's condition is kept, and each later one must be the same pointer.
    if (i == 0) condition = wait->condition;
    EXPECT_EQ(wait->condition, condition);
  }
  EXPECT_EQ(condition, src.module("H")->getInputSignalList()->front());
  auto* single = as<Wait>(h->children[4]);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->getName(), num("HW", w + 3));
  EXPECT_EQ(single->getModule(), src.module("H"));
  // The whole >> chain consumed exactly one sequence number.
  EXPECT_EQ(Module::SequenceNumber, sn + 1);
}

TEST(JxStatements, ConditionsValuesAndTheirSignals) {
  // The first present takes pr, the second pr + 1, and the if pr + 2.
  int pr = Module::PresentNumber;
  SourceHarness src(std::string(kData) +
                    "module M: Input: I, J; Output: O: int, P;\n"
                    "present I nothing >> present (I and not J) or abs TT nothing >> if x == 3 emit O(x) else nothing\n"
                    ">> sustain O(x) until J >> local L: int { sustain L(x) until FF >> weak abort { halt } when I }\n"
                    ">> strong abort { noemit P } when J >> loop { pause }\nend\n");
  Module* m = src.module("M");
  auto* seq = as<Sn>(m->getStatement());
  ASSERT_NE(seq, nullptr);
  // Seven >> steps become seven flat children of one Sn.
  ASSERT_EQ(seq->children.size(), 7u);
  EXPECT_EQ(seq->children[0]->getName(), num("MPR", pr));
  auto* complex = as<Present>(seq->children[1]);
  // Going by the expected string, not J on an input reads as np J, and abs TT reads as not 1.
  EXPECT_EQ(printed(complex->condition), "(or (and I (np J)) (not 1))");
  // 'if' shares the present counter; its condition is a valued input among the data signals.
  auto* branch = as<Present>(seq->children[2]);
  EXPECT_EQ(branch->getName(), num("MIF", pr + 2));
  // x == 3 reads as one bound input signal, not as an expression tree, and that signal is in the
  // data signal list.
  auto* bound = dynamic_cast<Signal*>(branch->condition);
  ASSERT_NE(bound, nullptr);
  EXPECT_TRUE(bound->is_input);
  EXPECT_TRUE(contains(m->getDataSignalList(), bound));
  // An emitted value is a local; a sustained output's value is an output.
  auto* emit = as<Emit>(branch->then_branch);
  ASSERT_NE(emit->value_signal, nullptr);
  EXPECT_TRUE(emit->value_signal->is_local);
  EXPECT_TRUE(contains(m->getLocalSignalList(), emit->value_signal));
  auto* sustain = as<SustainUntil>(seq->children[3]);
  ASSERT_NE(sustain->value_signal, nullptr);
  EXPECT_TRUE(sustain->value_signal->is_output);
  EXPECT_TRUE(contains(m->getOutputSignalList(), sustain->value_signal));
  // J is the last input in the declaration order I, J.
  EXPECT_EQ(sustain->condition, m->getInputSignalList()->back());
  // A sustained local's value is a local.
  auto* local = as<Local>(seq->children[4]);
  auto* inner = as<Sn>(local->getBody());
  auto* local_sustain = as<SustainUntil>(inner->children[0]);
  // The sustain inside local L emits L itself, the first signal of the local's list.
  EXPECT_EQ(local_sustain->signal, local->getSignalList()->front());
  EXPECT_TRUE(local_sustain->value_signal->is_local);
  EXPECT_FALSE(local_sustain->value_signal->is_output);
  // These are checked only by name prefix: M, the statement's letters and an underscore.
  EXPECT_EQ(as<Abort>(inner->children[1])->getName().substr(0, 3), "MA_");
  EXPECT_EQ(as<StrongAbort>(seq->children[5])->getName().substr(0, 4), "MSA_");
  EXPECT_EQ(as<Loop>(seq->children[6])->getName().substr(0, 3), "ML_");
}

TEST(JxStatements, AutomatonStatesAndEveryTransitionKind) {
  // The whole source must advance this counter by exactly one; this is checked after the valued
  // trigger.
  int trans = Module::TransitionNumber;
  SourceHarness src(std::string(kData) +
                    "module A: Input: I; Output: O: int, P;\n"
                    "automaton geometry: <1, 2>\n"
                    "state: S1 / P, O(x) geometry: <1.5, 2> 3.0;\n"
                    "state: S2 final run Sub [I \\ J];\n"
                    "transition:\n"
                    "initial -> S1;\n"
                    "S1 [I] / O(3) strong-> S2 geometry: <4, 5>;\n"
                    "S1 [value: x == 3] weak-> S3;\n"
                    "S3 [] normalterm-> ;\n"
                    "final S2;\n"
                    "end\n");
  Module* m = src.module("A");
  auto* a = as<Automaton>(m->getStatement());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getModule(), m);
  // S1 and S2 are declared; S3 is made by the weak transition that targets it.
  ASSERT_EQ(a->state_table->size(), 3u);
  State* s1 = a->state_table->at("S1");
  State* s2 = a->state_table->at("S2");
  State* s3 = a->state_table->at("S3");
  // Moore outputs: P, then O and its value signal.
  ASSERT_EQ(s1->moore.size(), 3u);
  EXPECT_EQ(s1->moore[0]->getInternalName(), "P");
  EXPECT_EQ(s1->moore[1]->getInternalName(), "O");
  // The third Moore entry is O's value signal, a local.
  EXPECT_TRUE(s1->moore[2]->is_local);
  ASSERT_NE(s1->position, nullptr);
  // Geometry <1.5, 2> 3.0 is stored as x, y, then the third number at index 2.
  EXPECT_EQ(s1->position[0], 1.5);
  EXPECT_EQ(s1->position[2], 3.0);
  EXPECT_TRUE(s2->final);
  ASSERT_NE(s2->run, nullptr);
  EXPECT_EQ(s2->run->called_name, "Sub");
  EXPECT_EQ(s2->run->renaming_table->at("J")->getInternalName(), "I");
  EXPECT_FALSE(s3->final);  // made by a transition

  // Copied for indexing; the order follows the five transition lines of the source.
  std::vector<Transition*> t(a->transition_list->begin(), a->transition_list->end());
  ASSERT_EQ(t.size(), 5u);
  // An omitted state is null.
  EXPECT_TRUE(t[0]->initial);
  EXPECT_EQ(t[0]->source, nullptr);
  EXPECT_EQ(t[0]->target, s1);
  EXPECT_TRUE(t[0]->trigger->isTrueExpr());
  // The kinds as read: strong-> gives 1, weak-> 2, normalterm-> 3.
  EXPECT_EQ(t[1]->kind, 1);
  EXPECT_EQ(t[1]->source, s1);
  EXPECT_EQ(t[1]->target, s2);
  EXPECT_EQ(t[1]->trigger, m->getInputSignalList()->front());
  // The single emission O(3) yields two actions.
  ASSERT_EQ(t[1]->actions->size(), 2u);
  ASSERT_NE(t[1]->position, nullptr);
  EXPECT_EQ(t[1]->position->second, 5.0);
  EXPECT_EQ(t[2]->kind, 2);
  auto* value = dynamic_cast<Signal*>(t[2]->trigger);
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(value->is_input);
  EXPECT_TRUE(contains(m->getDataSignalList(), value));
  EXPECT_EQ(Module::TransitionNumber, trans + 1);
  EXPECT_EQ(t[3]->kind, 3);
  EXPECT_EQ(t[3]->source, s3);
  EXPECT_EQ(t[3]->target, nullptr);
  // final S2 becomes a transition flagged final, with S2 as its source and no target.
  EXPECT_TRUE(t[4]->final);
  EXPECT_EQ(t[4]->source, s2);
  EXPECT_EQ(t[4]->target, nullptr);
}

TEST(JxStatements, ParseErrorsOfStatements) {
  // Returns the exception text, or accepted when reading succeeds. Only runtime_error is caught
  // here.
  auto refused = [&](const std::string& text) {
    try {
      SourceHarness src(text);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  // A state made by a transition and declared again, and a state declared twice.
  EXPECT_EQ(refused("module A: Input: I;\nautomaton state: X; state: X; transition: X -> Y; end"),
            "ERROR: two states or more have the same name: X\n\nAbortion ...");
  EXPECT_EQ(refused("module A: Input: I;\nlocal L { automaton state: X; transition: X -> X; } >> nothing end"),
            "accepted");
  // A wait count of zero is refused while reading.
  EXPECT_THROW(SourceHarness("module M: Input: I;\nwait 0 I end"), BadValueNumberWaitException);
  // The Moore output Z names no declared signal.
  EXPECT_THROW(SourceHarness("module M: Output: O;\nautomaton state: X / Z; transition: X; end"),
               ModuleUnknownSignalException);
  EXPECT_THROW(SourceHarness("module M: Output: O;\nMealy Machine O = 2; end"), StatementSignalException);
  // Renaming A twice fails on the renaming table's duplicate insert.
  EXPECT_THROW(SourceHarness("module M: Input: I;\nrun Sub [I \\ A, I \\ A] end"), HashTableAddException);
}

TEST(JxStatements, MealyEquationsExpandAndValuedLeftSidesGetTheirSignals) {
  SourceHarness src(std::string(kData) +
                    "module M: Input: I, J; Output: O: int, P;\n"
                    "Mealy Machine Register: r : 1 : rn;\n"
                    "rn = I xor J; P = I nor r; O(x) = I nand 0; P = not (abs J) and 1;\nend\n");
  Module* m = src.module("M");
  auto* mm = as<MealyMachine>(m->getStatement());
  ASSERT_NE(mm, nullptr);
  // Looks up an equation by its left-hand name and prints its right part.
  auto eq = [&](const std::string& name) { return printed(mm->machine_table->at(name)->getExpression()); };
  // xor expands into an or of two ands, each with one side negated.
  EXPECT_EQ(eq("rn"), "(or (and I (not J)) (and (not I) J))");
  EXPECT_EQ(eq("P"), "(and (np (not J)) 1)");  // the later equation of P replaces the earlier one
  // nand expands into an or of negations.
  EXPECT_EQ(eq("O"), "(or (not I) (not 0))");
  // O(x): a second equation, of O's value signal, an output, with the same right part.
  ASSERT_EQ(mm->machine_table->size(), 4u);
  Signal* value = m->getOutputSignalList()->back();
  EXPECT_TRUE(value->is_output);
  EXPECT_NE(value->getInternalName(), "P");
  // The same pointer: both equations share one right-part object.
  EXPECT_EQ(mm->machine_table->at(value->getInternalName())->getExpression(),
            mm->machine_table->at("O")->getExpression());
  // X is undeclared, so the source is refused.
  EXPECT_THROW(SourceHarness("module N: Input: I;\nMealy Machine I = I and X; end"), std::runtime_error);
}

TEST(JxStatementsExitTest, DuplicateStateEndsTheProcess) {
  std::string file = dataDir() + "duplicate_state.jx";
  // Messages go to stderr so the exit text can be matched.
  forms_set_sink(forms_stderr_sink());
  // Exit status 1; the dots are escaped because the expected text is a regular expression.
  EXPECT_LIBRARY_EXIT(Compilation::jx_parse(file.c_str()), 1,
                      "^ERROR: two states or more have the same name: X\n\nAbortion \\.\\.\\.\n");
  // Restores the default sink for the tests that follow.
  forms_reset_sink();
}
