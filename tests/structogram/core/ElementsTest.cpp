/*
 * Checks the element tree in memory: what new compound elements contain, how chains are linked and
 * unlinked, and what asString, Collapse and ElementAt make of them. A diagram is itself the head
 * of a doubly linked chain, and compound elements own further list heads with chains of their own.
 * Nested lists are kept from running empty by placeholder statements with empty text, while a top
 * chain may be empty. Hit testing depends on the boxes, so ResizeAll has to run before it.
 */
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStructogramSettings.h"
#include "structogram/core/StructogramTestSupport.h"
#include <gtest/gtest.h>

TEST(StrElements, NewCompoundElementsCarryPlaceholders) {
  TStrAlgorithm a(0, TestFont());
  TStrIf made(&a);
  for (TStrListHead *h : {made.then_elem, made.else_elem}) {
    ASSERT_NE(h->next, nullptr);
    EXPECT_EQ(h->next->Kind, kStatement);
    EXPECT_TRUE(h->next->text.isEmpty());
    EXPECT_EQ(h->next->next, nullptr);
    // The first element points back to its list head, so it has a predecessor like the elements
    // after it; Parent leads from the head to the owning compound.
    EXPECT_EQ(h->next->prev, h);
    EXPECT_EQ(h->Parent, &made);
  }
  EXPECT_EQ(made.then_elem->text, "then list head");
  // With true as second argument the heads are made without placeholders, and the caller has to
  // fill the lists.
  TStrIf bare(&a, true);
  EXPECT_EQ(bare.then_elem->next, nullptr);
  EXPECT_EQ(bare.else_elem->next, nullptr);

  TStrSwitch sw(&a);
  ASSERT_EQ(sw.case_elems.size(), 4);
  for (int i = 0; i < 4; ++i) {
    TStrListHead *h = sw.case_elems[i];
    EXPECT_EQ(h->text, QStringLiteral("case %1 head").arg(i));
    // In a case the label comes directly after the head, and First() gives the element behind the
    // label. Just the last case is labelled "sonst"; the others start with an empty label.
    ASSERT_NE(h->Label(), nullptr);
    EXPECT_EQ(h->Label()->text, i == 3 ? QStringLiteral("sonst") : QString());
    ASSERT_NE(h->First(), nullptr);
    EXPECT_TRUE(h->First()->text.isEmpty());
  }
}

TEST(StrElements, SwitchKeepsOneCaseWhenNoneIsConfigured) {
  TSettingsScope scope;
  // The constructor of the switch reads the count, so it has to be set before sw is made.
  StoredStructogramSettings().CaseCount = 0;
  TStrAlgorithm a(0, TestFont());
  TStrSwitch sw(&a);
  ASSERT_EQ(sw.case_elems.size(), 1);
  EXPECT_EQ(sw.case_elems[0]->Label()->text, "sonst");
}

TEST(StrElements, ChainOperations) {
  TStrAlgorithm a(0, TestFont());
  a.text = "A";
  auto *x = Statement(&a, "x");
  a.insert(&a, x);
  // a chain of two inserted behind x ends before x's old follower
  auto *z = Statement(&a, "z");
  a.insert(x, z);
  auto *y1 = Statement(&a, "y1"), *y2 = Statement(&a, "y2");
  // insert takes a chain that is already linked in both directions and joins its far end to the
  // old follower, which is why z must point back to y2 and not to y1.
  y1->next = y2;
  y2->prev = y1;
  a.insert(x, y1);
  EXPECT_EQ(a.asString(), "A(x,y1,y2,z");
  EXPECT_EQ(z->prev, y2);

  auto *loop = new TStrWhile(&a);
  a.insert(z, loop);
  TStrElement *placeholder = loop->do_elem->next;
  a.deleteElem(placeholder); // the only element of a nested list: a new placeholder takes its place
  ASSERT_NE(loop->do_elem->next, nullptr);
  EXPECT_EQ(loop->do_elem->next->Kind, kStatement);
  EXPECT_EQ(loop->do_elem->next->prev, loop->do_elem);

  // The elements are deleted from front to back, so each deletion has to link the follower to the
  // head. Deleting the loop takes its nested list along.
  for (TStrElement *e : {static_cast<TStrElement *>(x), static_cast<TStrElement *>(y1), static_cast<TStrElement *>(y2),
                         static_cast<TStrElement *>(z), static_cast<TStrElement *>(loop)})
    a.deleteElem(e);
  EXPECT_EQ(a.next, nullptr); // a top chain may become empty
  EXPECT_EQ(a.asString(), "A");
  a.deleteElem(nullptr);
}

TEST(StrElements, AsStringOfEveryKind) {
  TStrAlgorithm a(0, TestFont());
  a.text = "T";
  TAppend add(&a);
  add(Statement(&a, "s"));
  auto *i = add(new TStrIf(&a));
  i->text = "c";
  i->then_elem->next->text = "t";
  auto *w = add(new TStrWhile(&a));
  w->text = "w";
  auto *r = add(new TStrRepeat(&a));
  r->text = "r";
  auto *f = add(new TStrFor(&a));
  f->text = "ignored";
  f->do_elem->next->text = "b";
  add(new TStrWith(&a));
  auto *sw = add(new TStrSwitch(&a));
  sw->text = "k";
  sw->CutCases(2);
  add(Statement(&a, ""));
  auto *sub = add(new TStrSubprogram(&a));
  sub->text = "p";
  add(new TStrExit(&a));
  // The form is a summary, not a full dump: the texts of the for loop and the switch are missing,
  // a label appears as the fixed word Case, and an empty statement shows as nothing between two
  // commas. DoWhile puts its body before the condition, hence the comma in front of r.
  EXPECT_EQ(a.asString().toStdString(),
            "T(s,If(c,t,),While(w,),DoWhile(,r),For(b),With ,Switch(case(Case,),case(Case,)),,Sub(p),Break");
  f->text = "changed";
  EXPECT_NE(a.asString().indexOf("For(b)"), -1);

  // A plain list separates its title from the elements with a comma, where an algorithm uses an
  // opening parenthesis.
  TStrList loose(0, TestFont());
  loose.text = "L";
  EXPECT_EQ(loose.asString(), "L");
  loose.insert(&loose, Statement(&loose, "x"));
  EXPECT_EQ(loose.asString(), "L,x");
}

TEST(StrElements, AlgorithmName) {
  const std::pair<const char *, const char *> rows[] = {
      {"Algorithmus  Sum(a, b)", "Sum"},
      {"Algorithmus Summe", "Summe"},
      {"Calc(x) ", "Calc"},
      {"  Plain  ", "Plain"},
  };
  // The name is what remains without the leading word, the parameter list and the outer blanks; a
  // title without that word works too.
  for (const auto &[title, name] : rows) {
    TStrAlgorithm a(0, TestFont());
    a.text = QString::fromUtf8(title);
    EXPECT_EQ(a.getAlgorithmName().toStdString(), name) << title;
  }
}

TEST(StrElements, FactoriesByKind) {
  TStrAlgorithm a(0, TestFont());
  for (int kind : {0, 9, 11, 13, 254}) {
    // Reset in each round, because a flag left over from the kind before would hide a missing
    // error.
    a.LoadError = false;
    EXPECT_EQ(a.getStatementFromKind(kind, &a, nullptr), nullptr) << kind;
    EXPECT_TRUE(a.LoadError) << kind;
  }
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 10, 12}) {
    // The new element is not in any chain yet, so the caller owns it and has to free it.
    std::unique_ptr<TStrElement> e(a.getStatementFromKind(kind, &a, nullptr));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Kind, kind);
  }
}

TEST(StrElements, CollapseRemovesPlaceholders) {
  TStrAlgorithm a(0, TestFont());
  a.text = "A";
  TAppend add(&a);
  add(Statement(&a, ""));
  auto *i = add(new TStrIf(&a));
  i->text = "c";
  a.insert(i->then_elem->next, Statement(&a, "t")); // "", t
  auto *sw = add(new TStrSwitch(&a));
  sw->text = "k";
  sw->CutCases(1);
  a.insert(sw->case_elems[0]->First(), Statement(&a, "")); // label, "", ""
  auto *empty = new TStrWhile(&a);
  add(empty); // no condition: deleted with its body
  // The leading empty statement and the while loop disappear from the top chain, and the then list
  // shrinks from "", t to t.
  a.Collapse();
  EXPECT_EQ(a.asString().toStdString(), "A(If(c,t,),Switch(case(Case,))");
  // the switch case keeps its first element after the label, the later empty one goes
  EXPECT_NE(sw->case_elems[0]->First(), nullptr);
  EXPECT_EQ(sw->case_elems[0]->First()->next, nullptr);
  // the else list keeps its only, empty element
  EXPECT_NE(i->else_elem->next, nullptr);
}

TEST(StrElements, HitTestFindsTheInnermostElement) {
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus ";
  auto *i = new TStrIf(&a);
  i->text = "c";
  a.insert(&a, i);
  i->then_elem->next->text = "t";
  i->else_elem->next->text = "e";
  a.ResizeAll();
  // Taken after the layout, which sets the boxes. The offset of 2 below moves the points off the
  // border lines that neighbours share.
  const TRect t = i->then_elem->next->rct, h = i->rct;
  EXPECT_EQ(a.ElementAt(t.Left + 2, t.Top + 2), i->then_elem->next);
  EXPECT_EQ(a.ElementAt(h.Left + 2, h.Top + 2), i); // the head band
  EXPECT_EQ(a.ElementAt(-5, -5), nullptr);
  EXPECT_EQ(a.ElementAt(2, 2), nullptr); // the title
}
