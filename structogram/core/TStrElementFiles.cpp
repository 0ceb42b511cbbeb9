// The elements of a structogram in their file forms: the text form, the binary stream and the compact string.
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrElementHelpers.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStringListReader.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Text.h"

using namespace StrElementHelpers;

namespace {

// Stands where an element's kind byte would be, so the readers must test for it before they make
// an element.
constexpr uint8_t kEndOfList = 255;
// In the compact string kTextEnd closes each text and kListEnd stands in the place of a kind. A
// list end is written as both, so a reader can drop it by cutting through the next kTextEnd.
const QChar kTextEnd(0xFE), kListEnd(0xFF);

// Bounds the recursion of the readers, whose depth comes from the file. A depth equal to
// kMaxNesting still passes; the next one throws.
void CheckDepth(int depth) {
  if (depth > kMaxNesting)
    throw EStructogramTooDeep(kMaxNesting);
}

} // namespace

// ---------------------------------------------------------------- TStrElement

QString TStrElement::ElementLine(const QString &indent) const {
  QString t = EscapeCRLF(text);
  // A lone line break would end the line of the file: it is kept as a CR LF.
  t.replace(QLatin1Char('\r'), QStringLiteral("\\r\\n")).replace(QLatin1Char('\n'), QStringLiteral("\\r\\n"));
  // Leading blanks (and a leading "|") would be taken for indentation or the reader's mark.
  if (!t.isEmpty() && (t[0].unicode() <= ' ' || t[0] == QLatin1Char('|')))
    t.prepend(QLatin1Char('|'));
  // The text is followed by a bar, the four sides of the box and the text position. A text of two
  // blanks and x, indented by 4, becomes "    ||  x|0 0 100 20 5 3" once the guarding bar is in
  // front.
  return QStringLiteral("%1%2|%3 %4 %5 %6 %7 %8")
      .arg(indent, t)
      .arg(rct.Left)
      .arg(rct.Top)
      .arg(rct.Right)
      .arg(rct.Bottom)
      .arg(textPos.x())
      .arg(textPos.y());
}

void TStrElement::getText(const QString &indent, QStringList &lines) const { lines << ElementLine(indent); }

// Moves on to the next line before taking the fields, because for most kinds the current line
// holds just the kind, such as "if: ". TStrStatement differs: its fields are on the current line.
void TStrElement::LoadFromReader(TStringListReader &reader, int depth) {
  reader.ReadLine();
  text = reader.Text;
  rct = reader.aRect;
  textPos = reader.Point;
}

// The kind goes first, since a reader needs it to choose the type. ReadFields starts behind it, so
// its callers must have read that byte.
void TStrElement::WriteFields(TStrStream &s) const {
  s.WriteByte(Kind);
  s.WriteString(text);
  s.WriteInt16(rct.Left);
  s.WriteInt16(rct.Top);
  s.WriteInt16(rct.Right);
  s.WriteInt16(rct.Bottom);
  s.WriteInt16(textPos.x());
  s.WriteInt16(textPos.y());
}

void TStrElement::ReadFields(TStrStream &s, int version) {
  // Streams before version 14 hold just the text here; the box and the text position keep the
  // values they had.
  if (version < 14) {
    text = s.ReadShortString();
    return;
  }
  text = s.ReadString();
  rct.Left = s.ReadUInt16();
  rct.Top = s.ReadUInt16();
  rct.Right = s.ReadUInt16();
  rct.Bottom = s.ReadUInt16();
  const int x = s.ReadUInt16();
  const int y = s.ReadUInt16();
  textPos = QPoint(x, y);
}

void TStrElement::SaveToStream(TStrStream &s) const { WriteFields(s); }

void TStrElement::LoadFromStream(TStrStream &s, int version, int depth) { ReadFields(s, version); }

// One character for the kind, then the text and its end mark. Boxes and positions are not kept in
// this form.
QString TStrElement::ToCompactString() const { return QChar(char16_t(Kind)) + text + kTextEnd; }

// Takes this element's part off the front of s, so the next reader finds its own kind at s[0]. For
// a kind, "ab" and the mark, p is 3: two characters are text and four are removed.
void TStrElement::FromCompactString(QString &s, int depth) {
  const qsizetype p = s.indexOf(kTextEnd);
  // Without an end mark the whole rest is the text. Emptying s also ends the loops of the callers.
  if (p < 0) {
    text = s.mid(1);
    s.clear();
    return;
  }
  text = s.mid(1, p - 1);
  s.remove(0, p + 1);
}

namespace {

// The element of a chain read from a stream or a compact string: a list head owns what follows
// it, so inside a chain it would be freed twice, and counts as an unknown kind.
TStrElement *ChainElementOfKind(TStrElement *on, int kind, TStrList *aList, TStrElement *parent) {
  // The null answer makes the reading loops stop, and LoadError records on the list that the data
  // was not as expected.
  if (kind == kListHead) {
    if (on->list)
      on->list->LoadError = true;
    return nullptr;
  }
  return on->getStatementFromKind(kind, aList, parent);
}

// Reads a list's elements up to the end byte; the head's placeholder goes first. Answers
// whether the list ended with the end byte.
bool ReadListElements(TStrListHead *head, TStrStream &s, int version, int depth) {
  head->ClearElements();
  // In a case the label stays at the front of the chain, so elements go behind it; in other lists
  // they go right behind the head.
  TStrElement *at = head->Label() ? static_cast<TStrElement *>(head->Label()) : head;
  bool ended = false;
  while (!s.AtEnd()) {
    const uint8_t kind = s.ReadByte();
    if (kind == kEndOfList) {
      ended = true;
      break;
    }
    TStrElement *e = ChainElementOfKind(head, kind, head->list, head->Parent);
    if (!e)
      break;
    // The element is linked before it is loaded: if its loading throws for too deep nesting, the
    // list already owns it and it is not leaked.
    head->list->insert(at, e);
    e->LoadFromStream(s, version, depth + 1);
    at = e;
  }
  // A list is not left empty: if nothing was read, it gets one blank statement.
  if (!head->First())
    head->list->insert(at, new TStrStatement(head->list));
  return ended;
}

// Writes the head like an element, then the chain and the end byte. The loaders read the head's
// kind and fields themselves before they call ReadListElements.
void WriteList(const TStrListHead *head, TStrStream &s) {
  head->SaveToStream(s);
  ForEachAfter(head, [&s](TStrElement *e) { e->SaveToStream(s); });
  s.WriteByte(kEndOfList);
}

// Reads a list of the text form: the head's line, then every element whose line has the
// indentation n.
void ReadListLines(TStrListHead *head, TStringListReader &r, int n, int depth) {
  CheckDepth(depth);
  head->ClearElements();
  TStrElement *at = head->Label() ? static_cast<TStrElement *>(head->Label()) : head;
  // A line with another indentation ends the list, such as the "else:" that stands further left.
  // Lines of nested elements do not show up here, as LoadFromReader has consumed them.
  while (r.hasNextLine() && r.nextLineIndent() == n) {
    r.ReadLine();
    TStrElement *e = TStrElement::getStatementFromReader(r, head->list, head->Parent);
    head->list->insert(at, e);
    e->LoadFromReader(r, depth + 1);
    at = e;
  }
  if (!head->First())
    head->list->insert(at, new TStrStatement(head->list));
}

void ListLines(const TStrListHead *head, const QString &indent, QStringList &lines) {
  head->getText(indent, lines);
  ForEachAfter(head, [&](TStrElement *e) { e->getText(indent, lines); });
}

// A case is written without its head: its label is the first element of the chain and goes out
// with the others.
QString CompactList(const TStrListHead *head, bool withHead) {
  QString s;
  if (withHead)
    s += head->ToCompactString();
  ForEachAfter(head, [&s](TStrElement *e) { s += e->ToCompactString(); });
  return s + kListEnd + kTextEnd;
}

// Reads nodes until the list end mark; the nodes go after `at`.
void FromCompactList(TStrElement *at, TStrList *aList, TStrElement *parent, QString &s, int depth) {
  CheckDepth(depth);
  while (!s.isEmpty() && s[0] != kListEnd) {
    TStrElement *e = ChainElementOfKind(at, s[0].unicode(), aList, parent);
    if (!e)
      break;
    aList->insert(at, e);
    e->FromCompactString(s, depth + 1);
    at = e;
  }
  // Normally s starts with the list end here, and its two characters are cut. If no mark is left,
  // s is emptied, so the callers' loops end.
  const qsizetype p = s.indexOf(kTextEnd);
  s.remove(0, p < 0 ? s.size() : p + 1);
}

} // namespace

// ---------------------------------------------------------------- TStrStatement

void TStrStatement::getText(const QString &indent, QStringList &lines) const {
  // The flag is a seventh number that is added only when set; without it, the line looks like that
  // of other elements.
  lines << ElementLine(indent) + (WithoutLineEnd ? QStringLiteral(" 1") : QString());
}

// Does not call ReadLine: the line from which getStatementFromReader chose the type already holds
// the statement's fields.
void TStrStatement::LoadFromReader(TStringListReader &reader, int depth) {
  text = reader.Text;
  rct = reader.aRect;
  textPos = reader.Point;
  WithoutLineEnd = reader.Flags & 1;
}

// ---------------------------------------------------------------- TStrIf

void TStrIf::SaveToStream(TStrStream &s) const {
  WriteFields(s);
  WriteList(then_elem, s);
  WriteList(else_elem, s);
}

void TStrIf::LoadFromStream(TStrStream &s, int version, int depth) {
  CheckDepth(depth);
  ReadFields(s, version);
  for (TStrListHead *head : {then_elem, else_elem}) {
    s.ReadByte(); // the head's kind
    head->LoadFromStream(s, version, depth);
    // Without an end byte the position in the stream can't be relied on, so the no branch is not
    // read from it. It still gets a statement, since both branches need an element.
    if (!ReadListElements(head, s, version, depth)) {
      if (head == then_elem && else_elem->First() == nullptr)
        else_elem->list->insert(else_elem, new TStrStatement(list));
      break;
    }
  }
}

// The condition, the heads and the elements of both branches share one deeper indentation; "if: "
// and "else:" stand at the outer one, which is how the reader finds where a branch ends.
void TStrIf::getText(const QString &indent, QStringList &lines) const {
  const QString deeper = indent + QStringLiteral("  ");
  lines << indent + QStringLiteral("if: ");
  lines << ElementLine(deeper);
  ListLines(then_elem, deeper, lines);
  lines << indent + QStringLiteral("else:");
  ListLines(else_elem, deeper, lines);
}

void TStrIf::LoadFromReader(TStringListReader &r, int depth) {
  CheckDepth(depth);
  TStrElement::LoadFromReader(r, depth);
  // The condition's indentation is that of both branches. It is kept now, because reading nested
  // elements moves the reader on and changes IndentAsInt.
  const int n = r.IndentAsInt;
  // The qualified call reads just the head's own line; the elements are left to ReadListLines.
  then_elem->TStrElement::LoadFromReader(r, depth);
  ReadListLines(then_elem, r, n, depth);
  r.ReadLine(); // else:
  else_elem->TStrElement::LoadFromReader(r, depth);
  ReadListLines(else_elem, r, n, depth);
}

QString TStrIf::ToCompactString() const {
  return TStrElement::ToCompactString() + CompactList(then_elem, true) + CompactList(else_elem, true);
}

void TStrIf::FromCompactString(QString &s, int depth) {
  CheckDepth(depth);
  TStrElement::FromCompactString(s, depth);
  // Pointers to the members are used, so that the loop can replace the heads themselves and not
  // copies of the pointers.
  for (TStrListHead **head : {&then_elem, &else_elem}) {
    // The first node read becomes the list head.
    auto *fresh = new TStrListHead(list, this, true);
    // The old text is carried over for a string that has no record for the head; if there is one,
    // it overwrites the text below.
    fresh->text = (*head)->text;
    delete *head;
    *head = fresh;
    if (!s.isEmpty() && s[0].unicode() == kListHead) {
      fresh->TStrElement::FromCompactString(s, depth);
    }
    FromCompactList(fresh, list, this, s, depth);
    if (!fresh->First())
      list->insert(fresh, new TStrStatement(list));
  }
}

// ---------------------------------------------------------------- TStrWhile and its kin

void TStrWhile::SaveToStream(TStrStream &s) const {
  WriteFields(s);
  WriteList(do_elem, s);
}

void TStrWhile::LoadFromStream(TStrStream &s, int version, int depth) {
  CheckDepth(depth);
  ReadFields(s, version);
  // WriteList puts the head's kind before its fields, and the head exists already, so the byte is
  // skipped.
  s.ReadByte(); // the head's kind
  do_elem->LoadFromStream(s, version, depth);
  ReadListElements(do_elem, s, version, depth);
}

void TStrWhile::getText(const QString &indent, QStringList &lines) const {
  const QString deeper = indent + QStringLiteral("  ");
  // The kind's name comes from getKind(), so related loops can share this method and differ only
  // in that line.
  lines << indent + getKind() + QStringLiteral(": ");
  lines << ElementLine(deeper);
  ListLines(do_elem, deeper, lines);
}

void TStrWhile::LoadFromReader(TStringListReader &r, int depth) {
  CheckDepth(depth);
  TStrElement::LoadFromReader(r, depth);
  do_elem->TStrElement::LoadFromReader(r, depth);
  // The head's line has just been read, and getText gives it the same indentation as the elements,
  // so IndentAsInt is the value to look for.
  ReadListLines(do_elem, r, r.IndentAsInt, depth);
}

QString TStrWhile::ToCompactString() const { return TStrElement::ToCompactString() + CompactList(do_elem, true); }

void TStrWhile::FromCompactString(QString &s, int depth) {
  CheckDepth(depth);
  TStrElement::FromCompactString(s, depth);
  // The text is saved before the old head is deleted. As in TStrIf, it is the fallback when the
  // string brings no head.
  const QString headText = do_elem->text;
  delete do_elem;
  do_elem = new TStrListHead(list, this, true);
  do_elem->text = headText;
  if (!s.isEmpty() && s[0].unicode() == kListHead)
    do_elem->TStrElement::FromCompactString(s, depth);
  FromCompactList(do_elem, list, this, s, depth);
  if (!do_elem->First())
    list->insert(do_elem, new TStrStatement(list));
}

// ---------------------------------------------------------------- TStrOneCase

void TStrOneCase::getText(const QString &indent, QStringList &lines) const { lines << ElementLine(indent); }

// ---------------------------------------------------------------- TStrSwitch

void TStrSwitch::SaveToStream(TStrStream &s) const {
  WriteFields(s);
  for (const TStrListHead *h : case_elems) {
    if (TStrOneCase *l = h->Label())
      l->SaveToStream(s);
    for (TStrElement *e = h->First(); e; e = e->next)
      e->SaveToStream(s);
    s.WriteByte(kEndOfList);
  }
  s.WriteByte(kEndOfList);
}

void TStrSwitch::LoadFromStream(TStrStream &s, int version, int depth) {
  CheckDepth(depth);
  ReadFields(s, version);
  int i = 0;
  while (!s.AtEnd()) {
    // This byte is either the kind of the next label or the end byte that closes the switch. The
    // kind needs no check, as the label exists already and just loads its fields.
    if (s.ReadByte() == kEndOfList)
      break;
    // A new switch may have fewer cases than the stream, so cases are added as needed; CutCases
    // gets the number read, to drop those left over.
    if (i >= case_elems.size())
      AddCase(true);
    TStrListHead *h = case_elems[i];
    h->Label()->LoadFromStream(s, version, depth);
    ReadListElements(h, s, version, depth);
    ++i;
  }
  CutCases(i);
}

void TStrSwitch::getText(const QString &indent, QStringList &lines) const {
  const QString deeper = indent + QStringLiteral("  ");
  const QString cases = indent + QStringLiteral("    ");
  lines << indent + QStringLiteral("switch: ");
  lines << ElementLine(deeper);
  for (const TStrListHead *h : case_elems) {
    lines << deeper + QStringLiteral("case:");
    ListLines(h, cases, lines);
  }
}

// Expects the layout of getText: for a switch at 4, the condition and each "case:" stand at 6, and
// the head, label and elements of a case at 8, which is n + 2.
void TStrSwitch::LoadFromReader(TStringListReader &r, int depth) {
  CheckDepth(depth);
  TStrElement::LoadFromReader(r, depth);
  const int n = r.IndentAsInt;
  int i = 0;
  while (r.hasNextLine() && r.nextLineIndent() == n) {
    r.ReadLine(); // case:
    if (i >= case_elems.size())
      AddCase(true);
    TStrListHead *h = case_elems[i];
    h->TStrElement::LoadFromReader(r, depth);
    // The label is read before the list, because ReadListLines keeps it and puts the elements
    // behind it.
    h->Label()->TStrElement::LoadFromReader(r, depth);
    ReadListLines(h, r, n + 2, depth);
    ++i;
  }
  CutCases(i);
}

QString TStrSwitch::ToCompactString() const {
  QString s = TStrElement::ToCompactString();
  for (const TStrListHead *h : case_elems)
    s += CompactList(h, false);
  // A second list end closes the switch. A case starts with its label, so a list end where a case
  // should start can only mean that there are no more.
  return s + kListEnd + kTextEnd;
}

void TStrSwitch::FromCompactString(QString &s, int depth) {
  CheckDepth(depth);
  TStrElement::FromCompactString(s, depth);
  int i = 0;
  while (!s.isEmpty() && s[0] != kListEnd) {
    if (i >= case_elems.size())
      AddCase(true);
    TStrListHead *h = case_elems[i];
    TStrOneCase *label = h->Label();
    h->ClearElements();
    // If the case does not start with a label record, the existing label keeps its text and all
    // nodes are read as elements.
    if (s[0].unicode() == kOneCase)
      label->FromCompactString(s, depth);
    FromCompactList(label, list, this, s, depth);
    if (!h->First())
      list->insert(label, new TStrStatement(list));
    ++i;
  }
  // Cuts the end of the switch itself, so that whatever follows the switch in s starts at its own
  // kind.
  const qsizetype p = s.indexOf(kTextEnd);
  s.remove(0, p < 0 ? s.size() : p + 1);
  CutCases(i);
}

// ---------------------------------------------------------------- TStrSubprogram, TStrExit

void TStrSubprogram::getText(const QString &indent, QStringList &lines) const {
  // The kind and the fields go on two lines, as TStrElement::LoadFromReader steps past the kind's
  // line before it reads.
  lines << indent + QStringLiteral("subprogram: ") << ElementLine(indent + QStringLiteral("  "));
}

void TStrExit::getText(const QString &indent, QStringList &lines) const {
  lines << indent + QStringLiteral("exit: ") << ElementLine(indent + QStringLiteral("  "));
}

// ---------------------------------------------------------------- TStrList

QString TStrList::getRectPos() const {
  // Has the shape of an element line with an empty text, so the same reader can take it apart: the
  // box goes to rctList and the point to ImagePos.
  return QStringLiteral("|%1 %2 %3 %4 %5 %6")
      .arg(rctList.Left)
      .arg(rctList.Top)
      .arg(rctList.Right)
      .arg(rctList.Bottom)
      .arg(ImagePos.x())
      .arg(ImagePos.y());
}

void TStrList::getText(const QString &indent, QStringList &lines) const {
  lines << ElementLine(indent);
  const QString deeper = indent + QStringLiteral("  ");
  for (TStrElement *e = next; e; e = e->next)
    e->getText(deeper, lines);
}

// Needs the line of getRectPos first and then the lines of getText, which does not write that
// first line itself.
void TStrList::LoadFromReader(TStringListReader &r, int depth) {
  r.ReadLine(); // RectPos
  rctList = r.aRect;
  ImagePos = r.Point;
  r.ReadLine(); // the title
  text = r.Text;
  rct = r.aRect;
  textPos = r.Point;
  TStrElement *at = this;
  // Elements are looked for at an indentation of 4. As getText puts them two deeper than the
  // title, the title must have been written with two blanks.
  while (r.hasNextLine() && r.nextLineIndent() == 4) {
    r.ReadLine();
    TStrElement *e = getStatementFromReader(r, this, nullptr);
    insert(at, e);
    e->LoadFromReader(r, depth + 1);
    at = e;
  }
}

// The box of the list comes before the kind byte, unlike in elements. ImagePos is kept in the text
// form only.
void TStrList::SaveToStream(TStrStream &s) const {
  s.WriteInt16(rctList.Left);
  s.WriteInt16(rctList.Top);
  s.WriteInt16(rctList.Right);
  s.WriteInt16(rctList.Bottom);
  WriteFields(s);
  for (TStrElement *e = next; e; e = e->next)
    e->SaveToStream(s);
  s.WriteByte(kEndOfList);
}

void TStrList::LoadFromStream(TStrStream &s, int version, int depth) {
  // Older streams start directly with the kind byte; reading a box from them would shift
  // everything that follows.
  if (version >= 14) {
    rctList.Left = s.ReadUInt16();
    rctList.Top = s.ReadUInt16();
    rctList.Right = s.ReadUInt16();
    rctList.Bottom = s.ReadUInt16();
  }
  s.ReadByte(); // the diagram's kind
  ReadFields(s, version);
  // Elements are appended behind those the list already has, so loading does not replace them.
  TStrElement *at = Last();
  while (!s.AtEnd()) {
    const uint8_t kind = s.ReadByte();
    if (kind == kEndOfList)
      break;
    TStrElement *e = ChainElementOfKind(this, kind, this, nullptr);
    if (!e)
      break;
    insert(at, e);
    e->LoadFromStream(s, version, depth + 1);
    at = e;
  }
}
