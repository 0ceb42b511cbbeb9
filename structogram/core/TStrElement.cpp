/*
 * Builds, links, frees and searches the tree of diagram elements. Elements stand in doubly linked
 * chains; a compound element owns list heads, and each head owns the chain behind it, as TStrList
 * owns the top chain. Deleting a head or a diagram therefore frees everything below it, while
 * deleting a plain element frees only that one. Nested lists are kept from running empty by
 * placeholder statements, which insert and deleteElem maintain together. The list pointer names
 * the diagram an element belongs to, and setList passes a new one down the tree.
 */
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrElementHelpers.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStringListReader.h"
#include "structogram/core/TStructogramSettings.h"
#include <QFontMetrics>
#include <algorithm>
#include <functional>

using namespace StrElementHelpers;

namespace {

// Right and bottom are outside, so a point on the shared edge of two neighbouring boxes belongs to
// just one of them.
bool Contains(const TRect &r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

} // namespace

QStringList SplitCRLF(const QString &text) { return text.split(CRLF); }

// ---------------------------------------------------------------- TStrElement

TStrElement::TStrElement(TStrList *aList) : list(aList) {}

// Does not free next: the chain belongs to its head, and an element that is deleted alone must
// leave its neighbours alive.
TStrElement::~TStrElement() = default;

QString TStrElement::KindWord(int kind) {
  switch (kind) {
  case kAlgorithm:
    return QStringLiteral("Algorithm");
  case kStatement:
    return QStringLiteral("Statement");
  case kIf:
    return QStringLiteral("if");
  case kWhile:
    return QStringLiteral("while");
  case kRepeat:
    return QStringLiteral("repeat");
  case kFor:
    return QStringLiteral("for");
  case kSwitch:
    return QStringLiteral("switch");
  case kSubprogram:
    return QStringLiteral("subprogram");
  case kListHead:
    return QStringLiteral("list head");
  case kOneCase:
    return QStringLiteral("oneCase");
  case kExit:
    return QStringLiteral("exit");
  case kList:
    return QStringLiteral("List");
  case kWith:
    return QStringLiteral("with");
  default:
    return QString();
  }
}

QString TStrElement::getKind() const { return KindWord(Kind); }

TStrElement *TStrElement::Last() {
  TStrElement *e = this;
  while (e->next)
    e = e->next;
  return e;
}

namespace {
// The elements a list can hold, by kind; nil for any other kind.
TStrElement *MakeOfKind(int aKind, TStrList *aList, TStrElement *aParent) {
  switch (aKind) {
  case kStatement:
    return new TStrStatement(aList);
  case kIf:
    return new TStrIf(aList);
  case kWhile:
    return new TStrWhile(aList);
  case kRepeat:
    return new TStrRepeat(aList);
  case kFor:
    return new TStrFor(aList);
  case kSwitch:
    return new TStrSwitch(aList);
  case kSubprogram:
    return new TStrSubprogram(aList);
  case kListHead:
    return new TStrListHead(aList, aParent);
  case kExit:
    return new TStrExit(aList);
  case kWith:
    return new TStrWith(aList);
  default:
    return nullptr;
  }
}
} // namespace

// The error is marked on this element's own diagram, which need not be aList. The caller has to
// cope with nil.
TStrElement *TStrElement::getStatementFromKind(int aKind, TStrList *aList, TStrElement *aParent) {
  TStrElement *e = MakeOfKind(aKind, aList, aParent);
  if (!e && list)
    list->LoadError = true;
  return e;
}

TStrElement *TStrElement::getStatementFromReader(TStringListReader &reader, TStrList *aList, TStrElement *aParent) {
  // A list head owns what follows it, so inside a chain it would be freed twice.
  TStrElement *e = reader.kind == kListHead ? nullptr : MakeOfKind(reader.kind, aList, aParent);
  // An unknown kind becomes a plain statement, so that reading can go on; no load error is marked
  // here.
  return e ? e : new TStrStatement(aList);
}

// Changes only this element. Compound elements override it to reach their nested lists as well.
void TStrElement::setList(TStrList *aList) { list = aList; }

QString TStrElement::asString() const { return text; }

QString TStrElement::debug() const {
  auto kindOf = [](const TStrElement *e) {
    return e ? e->getKind() + QLatin1Char(' ') + e->text : QStringLiteral("nil");
  };
  return QStringLiteral("%1 [%2 %3 %4 %5] prev: %6 next: %7")
      .arg(kindOf(this))
      .arg(rct.Left)
      .arg(rct.Top)
      .arg(rct.Right)
      .arg(rct.Bottom)
      .arg(kindOf(prev), kindOf(next));
}

// ---------------------------------------------------------------- TStrStatement

TStrStatement::TStrStatement(TStrList *aList) : TStrElement(aList) { Kind = kStatement; }

QString TStrStatement::asString() const { return text; }

// ---------------------------------------------------------------- TStrListHead

TStrListHead::TStrListHead(TStrList *aList, TStrElement *aParent) : TStrListHead(aList, aParent, true) {
  // The delegated constructor has already made the label if the parent is a switch, so the
  // placeholder goes behind the label and otherwise directly behind the head.
  TStrElement *at = Label() ? static_cast<TStrElement *>(Label()) : this;
  auto *placeholder = new TStrStatement(aList);
  at->next = placeholder;
  placeholder->prev = at;
}

// The bool only selects this overload; its value is not used. The label is made here, so the heads
// of a switch have one with or without a placeholder.
TStrListHead::TStrListHead(TStrList *aList, TStrElement *aParent, bool) : TStrElement(aList), Parent(aParent) {
  Kind = kListHead;
  if (dynamic_cast<TStrSwitch *>(aParent)) {
    auto *label = new TStrOneCase(aList);
    next = label;
    label->prev = this;
  }
}

// Frees the label and the elements. The successor is read before each delete, because the node is
// gone afterwards.
TStrListHead::~TStrListHead() {
  TStrElement *e = next;
  while (e) {
    TStrElement *n = e->next;
    delete e;
    e = n;
  }
}

// The label is recognised by its kind as the first node, so nothing may be inserted between it and
// the head.
TStrOneCase *TStrListHead::Label() const {
  return next && next->Kind == kOneCase ? static_cast<TStrOneCase *>(next) : nullptr;
}

// Gives nil when the list has no element.
TStrElement *TStrListHead::First() const { return Label() ? next->next : next; }

void FreeAfter(TStrElement *at) {
  TStrElement *e = at->next;
  at->next = nullptr;
  while (e) {
    TStrElement *n = e->next;
    delete e;
    e = n;
  }
}

// Leaves no placeholder behind, unlike deleteElem, so First gives nil until something is inserted.
void TStrListHead::ClearElements() { FreeAfter(Label() ? static_cast<TStrElement *>(Label()) : this); }

// The call is virtual, so compound elements in the chain hand the new diagram on to their own
// lists.
void TStrListHead::setList(TStrList *aList) {
  list = aList;
  ForEachAfter(this, [aList](TStrElement *e) { e->setList(aList); });
}

QString TStrListHead::asString() const {
  QString s;
  bool first = true;
  ForEachAfter(this, [&](TStrElement *e) {
    if (!first)
      s += QLatin1Char(',');
    s += e->asString();
    first = false;
  });
  return s;
}

// Removes the elements without text, nested contents included, but keeps at least one node. The
// first is judged last, when it is known whether others remain: texts "", "a", "" leave "a", while
// "" and "" leave the first.
void TStrListHead::Collapse() {
  TStrElement *firstElem = next;
  if (!firstElem)
    return;
  TStrElement *e = firstElem->next;
  // The successor is read first, since deleteElem frees e.
  while (e) {
    TStrElement *n = e->next;
    if (e->text.isEmpty())
      list->deleteElem(e);
    else
      e->Collapse();
    e = n;
  }
  if (!firstElem->text.isEmpty() || !firstElem->next)
    firstElem->Collapse();
  else
    list->deleteElem(firstElem);
}

// Starts at the second element behind the label. The label and the first element are left as they
// are, so the case does not run empty.
void TStrListHead::CollapseCase() {
  TStrElement *label = next;
  if (!label || !label->next)
    return;
  TStrElement *e = label->next->next;
  while (e) {
    TStrElement *n = e->next;
    if (e->text.isEmpty())
      list->deleteElem(e);
    else
      e->Collapse();
    e = n;
  }
}

// ---------------------------------------------------------------- TStrIf

TStrIf::TStrIf(TStrList *aList) : TStrElement(aList) {
  // The heads name this element as their parent and are owned by it; they are in no chain, so only
  // the destructor frees them.
  Kind = kIf;
  then_elem = new TStrListHead(aList, this);
  else_elem = new TStrListHead(aList, this);
  then_elem->text = QStringLiteral("then list head");
  else_elem->text = QStringLiteral("else list head");
}

// Makes both lists empty, for a caller that fills them itself.
TStrIf::TStrIf(TStrList *aList, bool dummy) : TStrElement(aList) {
  Kind = kIf;
  then_elem = new TStrListHead(aList, this, dummy);
  else_elem = new TStrListHead(aList, this, dummy);
  then_elem->text = QStringLiteral("then list head");
  else_elem->text = QStringLiteral("else list head");
}

TStrIf::~TStrIf() {
  delete then_elem;
  delete else_elem;
}

void TStrIf::setList(TStrList *aList) {
  list = aList;
  then_elem->setList(aList);
  else_elem->setList(aList);
}

QString TStrIf::asString() const {
  return QStringLiteral("If(") + text + QLatin1Char(',') + then_elem->asString() + QLatin1Char(',') +
         else_elem->asString() + QLatin1Char(')');
}

void TStrIf::Collapse() {
  then_elem->Collapse();
  else_elem->Collapse();
}

// ---------------------------------------------------------------- TStrWhile and its kin

void TStrWhile::MakeBody(bool placeholder, uint8_t kind, const char *headText) {
  // Runs for each kind of loop by way of the TStrWhile constructors; the derived constructors then
  // replace the kind and the name of the head.
  Kind = kind;
  do_elem = placeholder ? new TStrListHead(list, this) : new TStrListHead(list, this, true);
  do_elem->text = QString::fromLatin1(headText);
}

TStrWhile::TStrWhile(TStrList *aList) : TStrElement(aList) { MakeBody(true, kWhile, "while head"); }
TStrWhile::TStrWhile(TStrList *aList, bool) : TStrElement(aList) { MakeBody(false, kWhile, "while head"); }

TStrWhile::~TStrWhile() { delete do_elem; }

// The body must follow its loop to the new diagram, as its elements reach the diagram through
// their own list pointers.
void TStrWhile::setList(TStrList *aList) {
  list = aList;
  do_elem->setList(aList);
}

QString TStrWhile::asString() const {
  return QStringLiteral("While(") + text + QLatin1Char(',') + do_elem->asString() + QLatin1Char(')');
}

void TStrWhile::Collapse() { do_elem->Collapse(); }

// The base constructor has built the body as that of a while loop, so only kind and head name are
// set anew.
TStrRepeat::TStrRepeat(TStrList *aList) : TStrWhile(aList) {
  Kind = kRepeat;
  do_elem->text = QStringLiteral("repeat head");
}
TStrRepeat::TStrRepeat(TStrList *aList, bool dummy) : TStrWhile(aList, dummy) {
  Kind = kRepeat;
  do_elem->text = QStringLiteral("repeat head");
}

// The body comes before the condition, in the order a repeat loop runs.
QString TStrRepeat::asString() const {
  return QStringLiteral("DoWhile(") + do_elem->asString() + QLatin1Char(',') + text + QLatin1Char(')');
}

TStrFor::TStrFor(TStrList *aList) : TStrWhile(aList) {
  Kind = kFor;
  do_elem->text = QStringLiteral("for head");
}
TStrFor::TStrFor(TStrList *aList, bool dummy) : TStrWhile(aList, dummy) {
  Kind = kFor;
  do_elem->text = QStringLiteral("for head");
}

// Only the body is written; the text of the loop head is left out.
QString TStrFor::asString() const { return QStringLiteral("For(") + do_elem->asString() + QLatin1Char(')'); }

TStrWith::TStrWith(TStrList *aList) : TStrWhile(aList) {
  Kind = kWith;
  do_elem->text = QStringLiteral("with head");
}
TStrWith::TStrWith(TStrList *aList, bool dummy) : TStrWhile(aList, dummy) {
  Kind = kWith;
  do_elem->text = QStringLiteral("with head");
}

QString TStrWith::asString() const { return QStringLiteral("With ") + do_elem->asString(); }

// ---------------------------------------------------------------- TStrOneCase

TStrOneCase::TStrOneCase(TStrList *aList) : TStrElement(aList) { Kind = kOneCase; }

QString TStrOneCase::asString() const { return QStringLiteral("Case"); }

// ---------------------------------------------------------------- TStrSwitch

TStrSwitch::TStrSwitch(TStrList *aList) : TStrElement(aList) {
  Kind = kSwitch;
  // At least one case is made whatever the setting says, since the last case is used below.
  const int n = std::max(1, StoredStructogramSettings().CaseCount);
  for (int i = 0; i < n; ++i)
    AddCase(true);
  // Label cannot be nil here: AddCase passes this switch as the parent, and a head under a switch
  // gets a label.
  case_elems.last()->Label()->text = StructogramSettings().Other();
}

// Starts without a case; the caller adds them with AddCase or CutCases.
TStrSwitch::TStrSwitch(TStrList *aList, bool) : TStrElement(aList) { Kind = kSwitch; }

TStrSwitch::~TStrSwitch() { qDeleteAll(case_elems); }

TStrListHead *TStrSwitch::AddCase(bool placeholder) {
  auto *head = placeholder ? new TStrListHead(list, this) : new TStrListHead(list, this, true);
  // The number is taken before the head is appended, so the first one is "case 0 head".
  head->text = QStringLiteral("case %1 head").arg(case_elems.size());
  case_elems.append(head);
  return head;
}

// Also fills up to n with placeholder cases. With n = 0 and no case one is added; with n = 3 and
// five cases the last two are freed with their contents.
void TStrSwitch::CutCases(int n) {
  n = std::max(n, 1);
  while (case_elems.size() < n)
    AddCase(true);
  while (case_elems.size() > n)
    delete case_elems.takeLast();
}

void TStrSwitch::setList(TStrList *aList) {
  list = aList;
  for (TStrListHead *h : case_elems)
    h->setList(aList);
}

QString TStrSwitch::asString() const {
  QString s = QStringLiteral("Switch(");
  for (const TStrListHead *h : case_elems)
    s += QStringLiteral("case(") + h->asString() + QStringLiteral("),");
  // Cuts the comma behind the last case; without a case there is none, and the opening parenthesis
  // would be lost.
  if (!case_elems.isEmpty())
    s.chop(1);
  return s + QLatin1Char(')');
}

void TStrSwitch::Collapse() {
  for (TStrListHead *h : case_elems)
    h->CollapseCase();
}

// ---------------------------------------------------------------- TStrSubprogram, TStrExit

TStrSubprogram::TStrSubprogram(TStrList *aList) : TStrElement(aList) { Kind = kSubprogram; }

QString TStrSubprogram::asString() const { return QStringLiteral("Sub(") + text + QLatin1Char(')'); }

TStrExit::TStrExit(TStrList *aList) : TStrElement(aList) { Kind = kExit; }

QString TStrExit::asString() const { return QStringLiteral("Break"); }

// ---------------------------------------------------------------- TStrList

TStrList::TStrList(int Mode, const QFont &Font) : TStrElement(nullptr), PuzzleMode(Mode) {
  Kind = kList;
  // The diagram is its own list, so code that goes through list works on this node as well as on
  // its elements.
  list = this;
  text = QStringLiteral("list head");
  // Copied when the diagram is made, so a later change of the stored setting does not reach this
  // field.
  SwitchWithCaseLine = StoredStructogramSettings().SwitchWithCaseLine;
  setFont(Font);
}

TStrList::~TStrList() { ClearChain(); }

// next is cleared before anything is freed, so the diagram does not point to deleted elements
// meanwhile.
void TStrList::ClearChain() {
  TStrElement *e = next;
  next = nullptr;
  while (e) {
    TStrElement *n = e->next;
    delete e;
    e = n;
  }
}

void TStrList::setFont(const QFont &aFont) {
  FFont = aFont;
  // The metrics are replaced before setLineHeight is called, so that font and metrics match by
  // then.
  FMetrics = std::make_unique<QFontMetrics>(FFont);
  setLineHeight();
}

// Takes a whole chain: inserting X, Y after A in A, C gives A, X, Y, C. elem must be the first
// node of a chain that is already detached, because old links to it are not undone. The list
// pointers of the new elements stay as they are. If either argument is nil nothing is linked and
// elem stays with the caller.
void TStrList::insert(TStrElement *at, TStrElement *elem) {
  if (!at || !elem)
    return;
  TStrElement *last = elem->Last();
  TStrElement *follower = at->next;
  at->next = elem;
  elem->prev = at;
  last->next = follower;
  if (follower)
    follower->prev = last;
}

// Unlinks the element and frees it with its nested lists; pointers to it or into them are invalid
// afterwards.
void TStrList::deleteElem(TStrElement *elem) {
  if (!elem)
    return;
  if (elem->prev) {
    TStrElement *pred = elem->prev;
    pred->next = elem->next;
    if (elem->next)
      elem->next->prev = pred;
    // The last element of a nested list is replaced by an empty statement, so the list keeps one.
    // The top chain starts at a diagram node of another kind and may become empty.
    if (!elem->next && (pred->Kind == kListHead || pred->Kind == kOneCase))
      insert(pred, new TStrStatement(this));
  }
  // The destructors of list heads and diagrams free what follows them, so the links are cut before
  // the delete.
  elem->next = nullptr;
  elem->prev = nullptr;
  delete elem;
}

void TStrList::setList(TStrList *aList) {
  list = aList;
  for (TStrElement *e = next; e; e = e->next)
    e->setList(aList);
}

QString TStrList::asString() const {
  QString s = text + QLatin1Char(',');
  for (TStrElement *e = next; e; e = e->next)
    s += e->asString() + QLatin1Char(',');
  // Cuts the last comma, which is the one behind the text when the chain is empty.
  s.chop(1);
  return s;
}

// Unlike a nested list, the top chain may lose all its elements. After a deletion the walk starts
// again at the first element; it ends because each restart has one element fewer.
void TStrList::Collapse() {
  TStrElement *e = next;
  while (e) {
    if (e->text.isEmpty()) {
      deleteElem(e);
      e = next;
    } else {
      e->Collapse();
      e = e->next;
    }
  }
}

// Goes down only into boxes that hold the point. inChain calls itself by name, which needs a
// std::function instead of a plain auto lambda.
TStrElement *TStrList::ElementAt(int x, int y) const {
  std::function<TStrElement *(TStrElement *)> inChain = [&](TStrElement *first) -> TStrElement * {
    for (TStrElement *e = first; e; e = e->next) {
      if (e->Kind == kListHead || !Contains(e->rct, x, y))
        continue;
      // The search starts right behind the head, so the label of a case can be the answer too.
      for (TStrListHead *h : e->Lists())
        if (Contains(h->rct, x, y))
          if (TStrElement *inner = inChain(h->next))
            return inner;
      // The point lies in the element but in none of its nested elements, for instance in its head
      // text.
      return e;
    }
    return nullptr;
  };
  return inChain(next);
}

// ---------------------------------------------------------------- TStrAlgorithm

TStrAlgorithm::TStrAlgorithm(int Mode, const QFont &Font) : TStrList(Mode, Font) {
  // The base constructor has set kList and "list head". The kind must differ from kList, as
  // KeepsPieceWidth applies to loose diagrams only.
  Kind = kAlgorithm;
  text.clear();
}

QString TStrAlgorithm::asString() const {
  QString s = text + QLatin1Char('(');
  for (TStrElement *e = next; e; e = e->next)
    s += e->asString() + QLatin1Char(',');
  s.chop(1);
  return s;
}

QString TStrAlgorithm::AfterAlgorithmWord(const QString &title, qsizetype limit) {
  // The word in use wherever it stands; another language's, which a structogram made under
  // that language has, at the start.
  const QStringList words = StructogramSettings().AlgorithmWords();
  for (const QString &w : words) {
    // The blank makes sure that a whole word ends there: "Algorithm " is not found in
    // "Algorithms".
    const QString word = w + QLatin1Char(' ');
    const qsizetype p = title.indexOf(word);
    // The first word in the list is the one in use and may stand behind other text. The part after
    // word and blank is returned, cut to limit; a limit of -1 takes all of it.
    if (p >= 0 && (p == 0 || w == words.first()))
      return title.mid(p + word.size(), limit);
  }
  // The limit does not apply here.
  return title;
}

QString TStrAlgorithm::getAlgorithmName() const {
  QString s = AfterAlgorithmWord(text, 255);
  // The name ends at its parameter list, or at the result type of a function without one.
  qsizetype end = s.indexOf(QLatin1Char('('));
  // In "Max(a: Integer): Integer" the parenthesis at 3 comes before the colon at 5 and gives
  // "Max"; in "Pi: Real" there is no parenthesis, so the colon at 2 gives "Pi".
  if (const qsizetype colon = s.indexOf(QLatin1Char(':')); colon >= 0 && (end < 0 || colon < end))
    end = colon;
  if (end >= 0)
    s = s.left(end);
  return s.trimmed();
}
