#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStringListReader.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Text.h"
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {
const QString CRLF = QStringLiteral("\r\n");
constexpr uint8_t kEndOfList = 255;
// A larger diagram is drawn by the part that is shown: its whole picture would take more memory
// and, at every change, more time than drawing what is shown.
constexpr int kMaxPictureSide = 32767;
constexpr qint64 kMaxPicturePixels = 4 * 1024 * 1024;
const QChar kTextEnd(0xFE), kListEnd(0xFF);

// Text is drawn on a clear brush; the canvas gets its brush back afterwards.
struct TClearBrush {
  TDiagramPainter *c;
  bool wasClear;
  TColor color;
  explicit TClearBrush(TDiagramPainter *p) : c(p), wasClear(p->BrushIsClear()), color(p->BrushColor()) {
    c->ClearBrush();
  }
  ~TClearBrush() {
    if (!wasClear)
      c->SetBrush(color);
  }
};

bool Contains(const TRect &r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

void CheckDepth(int depth) {
  if (depth > kMaxNesting)
    throw EStructogramTooDeep(kMaxNesting);
}

int FontPoints(const QFont &f) {
  if (f.pointSize() > 0)
    return f.pointSize();
  if (f.pixelSize() > 0)
    return RoundEven(f.pixelSize() * 72.0 / 96.0);
  return 12;
}

// Every node after the head; with a case label first for a case list.
template <class F> void ForEachAfter(const TStrElement *head, F f) {
  for (TStrElement *e = head->next; e; e = e->next)
    f(e);
}

// Draws a chain from e on. A chain runs downwards, so its first element below the part drawn
// ends it.
void DrawChain(TStrElement *e) {
  for (; e; e = e->next) {
    if (e->list->Below(e->rct))
      return;
    if (!e->list->Unseen(e->rct))
      e->Draw();
  }
}
} // namespace

QStringList SplitCRLF(const QString &text) { return text.split(CRLF); }

// Room the text of a head keeps from the diagonals below it, in pixels.
constexpr int kClearance = 2;

// The width a head needs so that every line of its text, placed about the split point as the
// head places it (Left + (split - Left) * the line's foot / depth is the left diagonal there),
// stays inside the triangle that its diagonals make down to the given depth below its top.
int WidthClearOfDiagonals(const TStrList *list, const QString &text, int depth) {
  if (text.isEmpty() || depth <= 0)
    return 0;
  const int lh = list->LineHeight;
  const QStringList lines = SplitCRLF(text);
  int need = 0;
  for (int k = 0; k < lines.size(); ++k) {
    if (k == lines.size() - 1 && k > 0 && lines[k].isEmpty())
      continue;
    const double foot = double((k + 1) * lh - kClearance) / depth; // share of the depth
    if (foot >= 1)
      continue; // the line stands below the diagonals' end: no width is wide enough
    need = std::max(need, int(std::ceil((list->getWidthOfOneLine(lines[k]) + kClearance) / (1 - foot))));
  }
  return need;
}

// ---------------------------------------------------------------- TStrElement

TStrElement::TStrElement(TStrList *aList) : list(aList) {}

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

TStrElement *TStrElement::getStatementFromKind(int aKind, TStrList *aList, TStrElement *aParent) {
  TStrElement *e = MakeOfKind(aKind, aList, aParent);
  if (!e && list)
    list->LoadError = true;
  return e;
}

TStrElement *TStrElement::getStatementFromReader(TStringListReader &reader, TStrList *aList, TStrElement *aParent) {
  // A list head owns what follows it, so inside a chain it would be freed twice.
  TStrElement *e = reader.kind == kListHead ? nullptr : MakeOfKind(reader.kind, aList, aParent);
  return e ? e : new TStrStatement(aList);
}

void TStrElement::setList(TStrList *aList) { list = aList; }

int TStrElement::getHeadHeight() const { return getLineHeight(); }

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

// --- layout

int TStrElement::getLineHeight() const { return list ? list->LineHeight : 0; }

int TStrElement::getDefaultRectWidth() const { return list ? RoundEven(FontPoints(list->Font()) * 75.0 / 12.0) : 75; }

int TStrElement::getLines() const {
  if (text.isEmpty())
    return 1;
  int n = int(text.count(CRLF)) + 1;
  if (text.endsWith(CRLF))
    --n;
  return n;
}

void TStrElement::SetRct(int x1, int y1, int x2, int y2) {
  rct = {x1, y1, x2, y2};
  textPos = QPoint(x1 + 5, y1 + 2);
}

void TStrElement::ResizePlain(int x, int y) {
  const QSize wh = list->getWidthHeigthOfText(text);
  if (list->PuzzleMode == 1)
    SetRct(x, y, x + rct.Width(), y + rct.Height());
  else if (list->PuzzleMode == 2)
    SetRct(x, y, x + rct.Width(), y + wh.height());
  else
    SetRct(x, y, x + wh.width(), y + wh.height());
}

void TStrElement::Resize(int x, int y) { ResizePlain(x, y); }

void TStrElement::ResizeList(int x, int y) {
  Resize(x, y);
  int right = rct.Right;
  if (Kind == kAlgorithm)
    right = getDefaultRectWidth() + FontPoints(list->Font()) + 20;
  int bottom = rct.Bottom;
  for (TStrElement *e = next; e; e = e->next) {
    e->Resize(x, bottom);
    right = std::max(right, e->rct.Right);
    bottom = e->rct.Bottom;
  }
  setRightList(right);
  SetListRect(x, y, right, bottom);
}

void TStrElement::setRightList(int right) {
  for (TStrElement *e = next; e; e = e->next)
    e->SetRight(right);
  rct.Right = right;
}

void TStrElement::SetRight(int right) { rct.Right = right; }

void TStrElement::setBottom(int bottom) { rct.Bottom = bottom; }

void TStrElement::SetBottomAll(int bottom) {
  setBottom(bottom);
  TStrElement *last = Last();
  if (last != this)
    last->setBottom(bottom);
}

void TStrElement::MoveRight(int dx) {
  rct.Left += dx;
  rct.Right += dx;
  textPos.rx() += dx;
}

void TStrElement::MoveDown(int dy) {
  rct.Top += dy;
  rct.Bottom += dy;
  textPos.ry() += dy;
}

void TStrElement::MoveRightAll(int dx) {
  for (TStrElement *e = this; e; e = e->next)
    e->MoveRight(dx);
}

void TStrElement::MoveDownAll(int dy) {
  for (TStrElement *e = this; e; e = e->next)
    e->MoveDown(dy);
}

// --- drawing

void TStrElement::DrawFrame() { list->Canvas->Rectangle(rct.Left, rct.Top, rct.Right + 1, rct.Bottom + 1); }

void TStrElement::DrawEmptySign(int cx, int cy, int r) {
  TDiagramPainter *c = list->Canvas;
  c->Ellipse(cx - r, cy - r, cx + r, cy + r);
  c->MoveTo(cx - r, cy + r);
  c->LineTo(cx + r, cy - r);
}

QPoint TStrElement::DrawTextLines(int x, int y, int step, const QString &lines) {
  TDiagramPainter *c = list->Canvas;
  TClearBrush clearBrush(c);
  QStringList parts = SplitCRLF(lines);
  if (parts.size() > 1 && parts.last().isEmpty())
    parts.removeLast();
  QPoint end(x, y);
  for (const QString &line : parts) {
    c->TextOut(x, y, line);
    end = QPoint(x + c->TextWidth(line), y);
    y += step;
  }
  return end;
}

void TStrElement::DrawTextLinesRight(int y, int step) {
  TDiagramPainter *c = list->Canvas;
  TClearBrush clearBrush(c);
  QStringList parts = SplitCRLF(text);
  if (parts.size() > 1 && parts.last().isEmpty())
    parts.removeLast();
  for (const QString &line : parts) {
    c->TextOut(rct.Right - list->TextWidth(line) - 5, y, line);
    y += step;
  }
}

void TStrElement::DrawText(int x, int y) {
  if (!text.isEmpty())
    DrawTextLines(x, y, getLineHeight(), text);
  else
    DrawEmptySign((rct.Left + rct.Right + 1) / 2, (rct.Top + rct.Bottom + 1) / 2, (getLineHeight() - 10) / 2);
}

void TStrElement::Draw() {
  DrawFrame();
  DrawText(textPos.x(), textPos.y());
}

// --- files

QString TStrElement::ElementLine(const QString &indent) const {
  QString t = EscapeCRLF(text);
  // A lone line break would end the line of the file: it is kept as a CR LF.
  t.replace(QLatin1Char('\r'), QStringLiteral("\\r\\n")).replace(QLatin1Char('\n'), QStringLiteral("\\r\\n"));
  // Leading blanks (and a leading "|") would be taken for indentation or the reader's mark.
  if (!t.isEmpty() && (t[0].unicode() <= ' ' || t[0] == QLatin1Char('|')))
    t.prepend(QLatin1Char('|'));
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

void TStrElement::LoadFromReader(TStringListReader &reader, int depth) {
  reader.ReadLine();
  text = reader.Text;
  rct = reader.aRect;
  textPos = reader.Point;
}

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

QString TStrElement::ToCompactString() const { return QChar(char16_t(Kind)) + text + kTextEnd; }

void TStrElement::FromCompactString(QString &s, int depth) {
  const qsizetype p = s.indexOf(kTextEnd);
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
    head->list->insert(at, e);
    e->LoadFromStream(s, version, depth + 1);
    at = e;
  }
  if (!head->First())
    head->list->insert(at, new TStrStatement(head->list));
  return ended;
}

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
  const qsizetype p = s.indexOf(kTextEnd);
  s.remove(0, p < 0 ? s.size() : p + 1);
}
} // namespace

// ---------------------------------------------------------------- TStrStatement

TStrStatement::TStrStatement(TStrList *aList) : TStrElement(aList) { Kind = kStatement; }

void TStrStatement::getText(const QString &indent, QStringList &lines) const {
  lines << ElementLine(indent) + (WithoutLineEnd ? QStringLiteral(" 1") : QString());
}

void TStrStatement::LoadFromReader(TStringListReader &reader, int depth) {
  text = reader.Text;
  rct = reader.aRect;
  textPos = reader.Point;
  WithoutLineEnd = reader.Flags & 1;
}

QString TStrStatement::asString() const { return text; }

// ---------------------------------------------------------------- TStrListHead

TStrListHead::TStrListHead(TStrList *aList, TStrElement *aParent) : TStrListHead(aList, aParent, true) {
  TStrElement *at = Label() ? static_cast<TStrElement *>(Label()) : this;
  auto *placeholder = new TStrStatement(aList);
  at->next = placeholder;
  placeholder->prev = at;
}

TStrListHead::TStrListHead(TStrList *aList, TStrElement *aParent, bool) : TStrElement(aList), Parent(aParent) {
  Kind = kListHead;
  if (dynamic_cast<TStrSwitch *>(aParent)) {
    auto *label = new TStrOneCase(aList);
    next = label;
    label->prev = this;
  }
}

TStrListHead::~TStrListHead() {
  TStrElement *e = next;
  while (e) {
    TStrElement *n = e->next;
    delete e;
    e = n;
  }
}

TStrOneCase *TStrListHead::Label() const {
  return next && next->Kind == kOneCase ? static_cast<TStrOneCase *>(next) : nullptr;
}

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

void TStrListHead::ClearElements() { FreeAfter(Label() ? static_cast<TStrElement *>(Label()) : this); }

void TStrListHead::Resize(int x, int y) { SetRct(x, y, x, y); }

void TStrListHead::SetListRect(int left, int top, int right, int bottom) { rct = {left, top, right, bottom}; }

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

void TStrListHead::DrawList() { DrawChain(next); }

void TStrListHead::Collapse() {
  TStrElement *firstElem = next;
  if (!firstElem)
    return;
  TStrElement *e = firstElem->next;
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
  Kind = kIf;
  then_elem = new TStrListHead(aList, this);
  else_elem = new TStrListHead(aList, this);
  then_elem->text = QStringLiteral("then list head");
  else_elem->text = QStringLiteral("else list head");
}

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

void TStrIf::MoveRight(int dx) {
  TStrElement::MoveRight(dx);
  then_elem->MoveRightAll(dx);
  else_elem->MoveRightAll(dx);
}

void TStrIf::MoveDown(int dy) {
  TStrElement::MoveDown(dy);
  then_elem->MoveDownAll(dy);
  else_elem->MoveDownAll(dy);
}

void TStrIf::Resize(int x, int y) {
  const QSize wh = list->getWidthHeigthOfText(text);
  // The head is a line higher than its condition: the condition stands in the upper part of the
  // triangle, clear of its sides, and yes and no stand in the corners below.
  const int w = wh.width(), h = wh.height() + getLineHeight();
  // A list's layout does not depend on where it stands, and the head's height is known from
  // the condition alone: each list is laid out once, at its place. The other order lays both
  // lists out at the top first to learn their widths, which doubles with every nested level.
  if (!list->MeasureOnce) {
    then_elem->ResizeList(x, y);
    else_elem->ResizeList(x, y);
  }
  then_elem->ResizeList(x, y + h);
  else_elem->ResizeList(then_elem->rct.Right, y + h);
  int need = std::max(w, then_elem->rct.Width() + else_elem->rct.Width());
  if (need <= 1.5 * w)
    need = RoundEven(1.5 * w);
  need = std::max(need, WidthClearOfDiagonals(list, text, h));
  const int bottom = std::max(then_elem->rct.Bottom, else_elem->rct.Bottom);
  if (then_elem->rct.Bottom < bottom)
    then_elem->SetBottomAll(bottom);
  if (else_elem->rct.Bottom < bottom)
    else_elem->SetBottomAll(bottom);
  SetRct(x, y, else_elem->rct.Right, bottom);
  if (need > rct.Width())
    SetRight(rct.Right + need - rct.Width());
  PlaceHeadText();
}

void TStrIf::PlaceHeadText() {
  const int split = then_elem->rct.Right;
  const double part = split - rct.Left;
  percent = rct.Width() == 0 ? part : part / rct.Width();
  const int w = list->getWidthOfLines(text);
  textPos = QPoint(split - RoundEven(w * percent), rct.Top);
}

void TStrIf::SetRight(int right) {
  if (right == rct.Right) // laid out lists already reach the element's right edge
    return;
  const int d = (right - rct.Right) / 2;
  then_elem->setRightList(then_elem->rct.Right + d);
  else_elem->MoveRightAll(d);
  else_elem->setRightList(right);
  rct.Right = right;
  PlaceHeadText();
}

void TStrIf::setBottom(int bottom) {
  rct.Bottom = bottom;
  then_elem->SetBottomAll(bottom);
  else_elem->SetBottomAll(bottom);
}

int TStrIf::getHeadHeight() const { return then_elem->rct.Top - rct.Top; }

void TStrIf::DrawText(int x, int y) {
  const int split = then_elem->rct.Right;
  TDiagramPainter *c = list->Canvas;
  if (text.isEmpty()) {
    DrawEmptySign(split, rct.Top + getLineHeight() / 2, (getLineHeight() - 10) / 2);
    return;
  }
  TClearBrush clearBrush(c);
  const QStringList lines = SplitCRLF(text);
  for (int k = 0; k < lines.size(); ++k)
    if (!(k == lines.size() - 1 && k > 0 && lines[k].isEmpty()))
      c->TextOut(split - RoundEven(list->getWidthOfOneLine(lines[k]) * percent), y + k * getLineHeight(), lines[k]);
}

void TStrIf::Draw() {
  TDiagramPainter *c = list->Canvas;
  DrawFrame();
  DrawText(textPos.x(), textPos.y());
  const TRect &t = then_elem->rct;
  c->MoveTo(rct.Left, rct.Top + 1);
  c->LineTo(t.Right - 1, t.Top);
  c->MoveTo(rct.Right, rct.Top + 1);
  c->LineTo(else_elem->rct.Left + 1, t.Top);
  c->MoveTo(rct.Left, t.Top);
  c->LineTo(rct.Right, t.Top);
  c->MoveTo(t.Right, t.Top + 1);
  c->LineTo(t.Right, rct.Bottom);
  // yes and no, two points smaller
  const QFont font = c->Font();
  QFont small = font;
  small.setPointSize(std::max(1, FontPoints(font) - 2));
  c->SetFont(small);
  {
    TClearBrush clearBrush(c);
    const TStructogramSettings &set = StructogramSettings();
    c->TextOut(rct.Left + 4, t.Top - getLineHeight() + 4, set.Yes());
    c->TextOut(rct.Right - c->TextWidth(set.No()) - 2, t.Top - getLineHeight() + 6, set.No());
  }
  c->SetFont(font);
  then_elem->DrawList();
  else_elem->DrawList();
}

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
    if (!ReadListElements(head, s, version, depth)) {
      if (head == then_elem && else_elem->First() == nullptr)
        else_elem->list->insert(else_elem, new TStrStatement(list));
      break;
    }
  }
}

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
  const int n = r.IndentAsInt;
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
  for (TStrListHead **head : {&then_elem, &else_elem}) {
    // The first node read becomes the list head.
    auto *fresh = new TStrListHead(list, this, true);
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
  Kind = kind;
  do_elem = placeholder ? new TStrListHead(list, this) : new TStrListHead(list, this, true);
  do_elem->text = QString::fromLatin1(headText);
}

TStrWhile::TStrWhile(TStrList *aList) : TStrElement(aList) { MakeBody(true, kWhile, "while head"); }
TStrWhile::TStrWhile(TStrList *aList, bool) : TStrElement(aList) { MakeBody(false, kWhile, "while head"); }

TStrWhile::~TStrWhile() { delete do_elem; }

void TStrWhile::setList(TStrList *aList) {
  list = aList;
  do_elem->setList(aList);
}

void TStrWhile::MoveRight(int dx) {
  TStrElement::MoveRight(dx);
  do_elem->MoveRightAll(dx);
}

void TStrWhile::MoveDown(int dy) {
  TStrElement::MoveDown(dy);
  do_elem->MoveDownAll(dy);
}

void TStrWhile::Resize(int x, int y) {
  ResizePlain(x, y);
  do_elem->ResizeList(x + 22, y + getLines() * getLineHeight());
  SetRct(x, y, std::max(do_elem->rct.Right, rct.Right), do_elem->rct.Bottom);
  do_elem->setRightList(rct.Right);
}

void TStrWhile::SetRight(int right) {
  if (right == rct.Right)
    return;
  rct.Right = right;
  do_elem->setRightList(right);
}

void TStrWhile::setBottom(int bottom) {
  rct.Bottom = bottom;
  do_elem->SetBottomAll(bottom);
}

int TStrWhile::getHeadHeight() const { return do_elem->rct.Top - rct.Top; }

void TStrWhile::Draw() {
  TStrElement::Draw();
  TDiagramPainter *c = list->Canvas;
  const TRect &b = do_elem->rct;
  c->MoveTo(b.Right, b.Top);
  c->LineTo(b.Left, b.Top);
  c->LineTo(b.Left, rct.Bottom);
  do_elem->DrawList();
}

void TStrWhile::SaveToStream(TStrStream &s) const {
  WriteFields(s);
  WriteList(do_elem, s);
}

void TStrWhile::LoadFromStream(TStrStream &s, int version, int depth) {
  CheckDepth(depth);
  ReadFields(s, version);
  s.ReadByte(); // the head's kind
  do_elem->LoadFromStream(s, version, depth);
  ReadListElements(do_elem, s, version, depth);
}

void TStrWhile::getText(const QString &indent, QStringList &lines) const {
  const QString deeper = indent + QStringLiteral("  ");
  lines << indent + getKind() + QStringLiteral(": ");
  lines << ElementLine(deeper);
  ListLines(do_elem, deeper, lines);
}

void TStrWhile::LoadFromReader(TStringListReader &r, int depth) {
  CheckDepth(depth);
  TStrElement::LoadFromReader(r, depth);
  do_elem->TStrElement::LoadFromReader(r, depth);
  ReadListLines(do_elem, r, r.IndentAsInt, depth);
}

QString TStrWhile::ToCompactString() const { return TStrElement::ToCompactString() + CompactList(do_elem, true); }

void TStrWhile::FromCompactString(QString &s, int depth) {
  CheckDepth(depth);
  TStrElement::FromCompactString(s, depth);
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

QString TStrWhile::asString() const {
  return QStringLiteral("While(") + text + QLatin1Char(',') + do_elem->asString() + QLatin1Char(')');
}

void TStrWhile::Collapse() { do_elem->Collapse(); }

TStrRepeat::TStrRepeat(TStrList *aList) : TStrWhile(aList) {
  Kind = kRepeat;
  do_elem->text = QStringLiteral("repeat head");
}
TStrRepeat::TStrRepeat(TStrList *aList, bool dummy) : TStrWhile(aList, dummy) {
  Kind = kRepeat;
  do_elem->text = QStringLiteral("repeat head");
}

void TStrRepeat::Resize(int x, int y) {
  do_elem->ResizeList(x + 22, y);
  const QSize wh = list->getWidthHeigthOfText(text);
  const int bodyBottom = do_elem->rct.Bottom;
  SetRct(x, y, x + std::max(wh.width(), do_elem->rct.Width()), bodyBottom + wh.height());
  textPos.setY(bodyBottom + 2);
  const int right = std::max(do_elem->rct.Right, rct.Right);
  do_elem->setRightList(right);
  rct.Right = right;
}

void TStrRepeat::setBottom(int bottom) { rct.Bottom = bottom; }

int TStrRepeat::getHeadHeight() const { return rct.Top - do_elem->rct.Top; }

void TStrRepeat::Draw() {
  TStrElement::Draw();
  TDiagramPainter *c = list->Canvas;
  const TRect &b = do_elem->rct;
  c->MoveTo(b.Left, b.Top);
  c->LineTo(b.Left, b.Bottom);
  c->LineTo(b.Right, b.Bottom);
  do_elem->DrawList();
}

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

void TStrOneCase::Draw() { DrawTextLines(textPos.x(), textPos.y(), getLineHeight(), text); }

void TStrOneCase::DrawCaseLabelLeft() {
  if (text.isEmpty()) {
    TStrElement::DrawText(textPos.x(), textPos.y());
    return;
  }
  const int h = list->getWidthHeigthOfText(text).height();
  DrawTextLines(textPos.x(), textPos.y() + rct.Height() - h, getLineHeight(), text);
}

void TStrOneCase::DrawCaseLabelRight() {
  if (text.isEmpty()) {
    TStrElement::DrawText(textPos.x(), textPos.y());
    return;
  }
  const int h = list->getWidthHeigthOfText(text).height();
  DrawTextLinesRight(textPos.y() + rct.Height() - h, getLineHeight());
}

void TStrOneCase::getText(const QString &indent, QStringList &lines) const { lines << ElementLine(indent); }

QString TStrOneCase::asString() const { return QStringLiteral("Case"); }

// ---------------------------------------------------------------- TStrSwitch

TStrSwitch::TStrSwitch(TStrList *aList) : TStrElement(aList) {
  Kind = kSwitch;
  const int n = std::max(1, StoredStructogramSettings().CaseCount);
  for (int i = 0; i < n; ++i)
    AddCase(true);
  case_elems.last()->Label()->text = StructogramSettings().Other();
}

TStrSwitch::TStrSwitch(TStrList *aList, bool) : TStrElement(aList) { Kind = kSwitch; }

TStrSwitch::~TStrSwitch() { qDeleteAll(case_elems); }

TStrListHead *TStrSwitch::AddCase(bool placeholder) {
  auto *head = placeholder ? new TStrListHead(list, this) : new TStrListHead(list, this, true);
  head->text = QStringLiteral("case %1 head").arg(case_elems.size());
  case_elems.append(head);
  return head;
}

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

void TStrSwitch::MoveRight(int dx) {
  TStrElement::MoveRight(dx);
  for (TStrListHead *h : case_elems)
    h->MoveRightAll(dx);
}

void TStrSwitch::MoveDown(int dy) {
  TStrElement::MoveDown(dy);
  for (TStrListHead *h : case_elems)
    h->MoveDownAll(dy);
}

void TStrSwitch::Resize(int x, int y) {
  if (case_elems.isEmpty())
    CutCases(1);
  const QSize wh = list->getWidthHeigthOfText(text);
  // With the case line the diagonals end above the labels: the head is a line higher than the
  // selector, which stands clear of them in the upper part of the triangle.
  const int w = wh.width(), h = wh.height() + (list->SwitchWithCaseLine ? getLineHeight() : 0);
  // Each case is laid out once, at its place (see TStrIf::Resize).
  if (!list->MeasureOnce)
    for (TStrListHead *c : case_elems)
      c->ResizeList(x, y);
  int left = x, sum = 0;
  for (TStrListHead *c : case_elems) {
    c->ResizeList(left, y + h);
    left = c->rct.Right;
    sum += c->rct.Width();
  }
  int need = std::max(w, sum);
  if (need <= 1.5 * w)
    need = RoundEven(1.5 * w);
  // The labels of one row end on one line.
  int labelBottom = 0;
  for (TStrListHead *c : case_elems)
    if (TStrOneCase *l = c->Label())
      labelBottom = std::max(labelBottom, l->rct.Bottom);
  if (!list->SwitchWithCaseLine && labelBottom > y)
    labelBottom = y + ClearLabelsOfDiagonals(x, labelBottom - y);
  for (TStrListHead *c : case_elems) {
    TStrOneCase *l = c->Label();
    if (!l)
      continue;
    const int d = labelBottom - l->rct.Bottom;
    l->rct.Bottom = labelBottom;
    if (d > 0) {
      if (l->next)
        l->next->MoveDownAll(d);
      c->rct.Bottom += d;
    }
  }
  int bottom = 0;
  for (TStrListHead *c : case_elems)
    bottom = std::max(bottom, c->rct.Bottom);
  for (TStrListHead *c : case_elems)
    if (c->rct.Bottom < bottom)
      c->SetBottomAll(bottom);
  SetRct(x, y, case_elems.last()->rct.Right, bottom);
  need = std::max(need, WidthClearOfDiagonals(list, text, DiagonalDepth()));
  if (need > rct.Width())
    SetRight(rct.Right + need - rct.Width());
  PlaceHeadText();
}

int TStrSwitch::DiagonalDepth() const {
  int c = case_elems.first()->rct.Top - rct.Top;
  if (!list->SwitchWithCaseLine && case_elems.first()->Label())
    c += case_elems.first()->Label()->rct.Height();
  return c;
}

int TStrSwitch::ClearLabelsOfDiagonals(int x, int depth) {
  // The left diagonal falls from the top left corner to the last case's left edge at the
  // labels' foot, the right one from the top right corner to the same point. A label is clear
  // of it when the diagonal passes above its far end: depth * (reach / run) <= depth - height,
  // with reach the distance from where the diagonal starts to the label's far end and run the
  // diagonal's width. A case too narrow for its label even one line deeper is widened; a case
  // widened moves the run of the cases left of it, which only helps them, so the cases are
  // taken from right to left.
  const int n = int(case_elems.size());
  const int lh = getLineHeight();
  const int deepest = depth + lh;
  struct TLabelNeed {
    int height, width; // what the label takes up from the foot and from its near edge
  };
  const auto needOf = [&](const TStrOneCase *l) -> std::optional<TLabelNeed> {
    if (!l || l->text.isEmpty())
      return std::nullopt;
    int widest = 0;
    for (const QString &line : SplitCRLF(l->text))
      widest = std::max(widest, list->TextWidth(line));
    // bottom-aligned two pixels below the foot's top: its lines reach that high above the foot
    return TLabelNeed{list->getWidthHeigthOfText(l->text).height() - 2 + kClearance, 5 + widest + kClearance};
  };
  const auto widen = [&](int i, int by) {
    case_elems[i]->setRightList(case_elems[i]->rct.Right + by);
    for (int j = i + 1; j < n; ++j)
      case_elems[j]->MoveRightAll(by);
  };
  // how much wider a diagonal run must be, and the depth it needs then
  const auto fit = [&](int run, int reach, const TLabelNeed &need, int &widenBy) {
    const double share = double(need.height) / deepest;
    const double missing = share * run - (run - reach);
    widenBy = missing > 0 ? int(std::ceil(missing / (1 - share))) : 0;
  };
  const auto depthFor = [&](int run, int reach, const TLabelNeed &need) {
    return run - reach > 0 ? int(std::ceil(double(need.height) * run / (run - reach))) : deepest;
  };
  int result = depth;
  // the last case's label stands right-aligned under the right diagonal
  if (const auto need = needOf(case_elems.last()->Label())) {
    TStrListHead *last = case_elems.last();
    int by = 0;
    fit(last->rct.Width(), need->width, *need, by);
    if (by > 0)
      widen(n - 1, by);
    result = std::max(result, depthFor(last->rct.Width(), need->width, *need));
  }
  for (int i = n - 2; i >= 0; --i) {
    const auto need = needOf(case_elems[i]->Label());
    if (!need)
      continue;
    const int run = case_elems.last()->rct.Left - x, reach = case_elems[i]->rct.Left - x + need->width;
    int by = 0;
    fit(run, reach, *need, by);
    if (by > 0)
      widen(i, by);
  }
  // the depth that every label needs now
  for (int i = 0; i + 1 < n; ++i)
    if (const auto need = needOf(case_elems[i]->Label()))
      result =
          std::max(result, depthFor(case_elems.last()->rct.Left - x, case_elems[i]->rct.Left - x + need->width, *need));
  return std::min(result, deepest);
}

void TStrSwitch::PlaceHeadText() {
  const int split = case_elems.last()->rct.Left;
  const double part = split - case_elems.first()->rct.Left;
  percent = rct.Width() == 0 ? part : part / rct.Width();
  const int w = list->getWidthOfLines(text);
  textPos = QPoint(split - RoundEven(w * percent), rct.Top);
}

void TStrSwitch::SetRight(int right) {
  if (right == rct.Right)
    return;
  // Each case grows by its share of the width, so that the labels keep as clear of the
  // diagonals as before; the last case takes what the rounding leaves.
  const int n = int(case_elems.size());
  const int grow = right - rct.Right, width = std::max(1, rct.Width());
  int moved = 0;
  for (int i = 0; i < n; ++i) {
    TStrListHead *c = case_elems[i];
    c->MoveRightAll(moved);
    if (i < n - 1) {
      const int k = int(qint64(grow) * c->rct.Width() / width);
      c->setRightList(c->rct.Right + k);
      moved += k;
    } else {
      c->setRightList(right);
    }
  }
  rct.Right = right;
  PlaceHeadText();
}

void TStrSwitch::setBottom(int bottom) {
  rct.Bottom = bottom;
  for (TStrListHead *c : case_elems)
    c->SetBottomAll(bottom);
}

int TStrSwitch::getHeadHeight() const {
  return case_elems.isEmpty() ? getLineHeight() : case_elems.first()->rct.Top - rct.Top;
}

void TStrSwitch::DrawText(int x, int y) {
  const TRect &last = case_elems.last()->rct;
  TDiagramPainter *c = list->Canvas;
  if (text.isEmpty()) {
    DrawEmptySign(last.Left, (last.Top + rct.Top + 1) / 2, (getLineHeight() - 10) / 2);
    return;
  }
  TClearBrush clearBrush(c);
  const QStringList lines = SplitCRLF(text);
  for (int k = 0; k < lines.size(); ++k)
    if (!(k == lines.size() - 1 && k > 0 && lines[k].isEmpty()))
      c->TextOut(last.Left - RoundEven(list->getWidthOfOneLine(lines[k]) * percent), y + k * getLineHeight(), lines[k]);
}

void TStrSwitch::Draw() {
  TDiagramPainter *c = list->Canvas;
  DrawFrame();
  DrawText(textPos.x(), textPos.y());
  const int lastLeft = case_elems.last()->rct.Left;
  const int C = DiagonalDepth();
  c->MoveTo(rct.Left, rct.Top);
  c->LineTo(lastLeft, rct.Top + C);
  c->MoveTo(rct.Right, rct.Top);
  c->LineTo(lastLeft, rct.Top + C);
  for (int i = 0; i + 1 < case_elems.size(); ++i) {
    const int X = case_elems[i]->rct.Right;
    const int y = lastLeft == rct.Left ? rct.Top + C + 1
                                       : rct.Top + RoundEven(double(C + 1) * (X - rct.Left) / (lastLeft - rct.Left));
    c->MoveTo(X, y);
    c->LineTo(X, rct.Bottom);
  }
  for (int i = 0; i < case_elems.size(); ++i) {
    TStrListHead *h = case_elems[i];
    if (list->Unseen(h->rct))
      continue;
    TStrElement *e = h->next;
    if (TStrOneCase *l = h->Label()) {
      if (i + 1 < case_elems.size())
        l->DrawCaseLabelLeft();
      else
        l->DrawCaseLabelRight();
      e = l->next;
    }
    DrawChain(e);
  }
}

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
    if (s.ReadByte() == kEndOfList)
      break;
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
    if (s[0].unicode() == kOneCase)
      label->FromCompactString(s, depth);
    FromCompactList(label, list, this, s, depth);
    if (!h->First())
      list->insert(label, new TStrStatement(list));
    ++i;
  }
  const qsizetype p = s.indexOf(kTextEnd);
  s.remove(0, p < 0 ? s.size() : p + 1);
  CutCases(i);
}

QString TStrSwitch::asString() const {
  QString s = QStringLiteral("Switch(");
  for (const TStrListHead *h : case_elems)
    s += QStringLiteral("case(") + h->asString() + QStringLiteral("),");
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

void TStrSubprogram::Resize(int x, int y) {
  ResizePlain(x, y);
  textPos.rx() += 8;
  rct.Right += 16;
}

void TStrSubprogram::Draw() {
  TStrElement::Draw();
  TDiagramPainter *c = list->Canvas;
  c->MoveTo(rct.Left + 8, rct.Top + 1);
  c->LineTo(rct.Left + 8, rct.Bottom);
  c->MoveTo(rct.Right - 8, rct.Top + 1);
  c->LineTo(rct.Right - 8, rct.Bottom);
}

void TStrSubprogram::getText(const QString &indent, QStringList &lines) const {
  lines << indent + QStringLiteral("subprogram: ") << ElementLine(indent + QStringLiteral("  "));
}

int TStrSubprogram::getHeadHeight() const { return rct.Height(); }

QString TStrSubprogram::asString() const { return QStringLiteral("Sub(") + text + QLatin1Char(')'); }

TStrExit::TStrExit(TStrList *aList) : TStrElement(aList) { Kind = kExit; }

void TStrExit::Resize(int x, int y) {
  ResizePlain(x, y);
  textPos.rx() += 15;
}

void TStrExit::Draw() {
  TStrElement::Draw();
  TDiagramPainter *c = list->Canvas;
  c->MoveTo(rct.Left + 15, rct.Top + 1);
  c->LineTo(rct.Left, (rct.Top + rct.Bottom) / 2);
  c->LineTo(rct.Left + 15, rct.Bottom);
}

void TStrExit::getText(const QString &indent, QStringList &lines) const {
  lines << indent + QStringLiteral("exit: ") << ElementLine(indent + QStringLiteral("  "));
}

int TStrExit::getHeadHeight() const { return rct.Height(); }

QString TStrExit::asString() const { return QStringLiteral("Break"); }

// ---------------------------------------------------------------- TStrList

TStrList::TStrList(int Mode, const QFont &Font) : TStrElement(nullptr), PuzzleMode(Mode) {
  Kind = kList;
  list = this;
  text = QStringLiteral("list head");
  SwitchWithCaseLine = StoredStructogramSettings().SwitchWithCaseLine;
  setFont(Font);
}

TStrList::~TStrList() { ClearChain(); }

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
  FMetrics = std::make_unique<QFontMetrics>(FFont);
  setLineHeight();
}

void TStrList::setLineHeight() { LineHeight = FMetrics->height() + 4; }

int TStrList::TextWidth(const QString &line) const { return FMetrics->horizontalAdvance(line); }

QSize TStrList::getWidthHeigthOfText(const QString &aText) const {
  const QStringList lines = SplitCRLF(aText);
  int w = 0;
  for (const QString &l : lines)
    w = std::max(w, TextWidth(l));
  return QSize(std::max(getDefaultRectWidth(), w + 10), int(lines.size()) * LineHeight);
}

int TStrList::getWidthOfOneLine(const QString &line) const { return TextWidth(line) + 10; }

int TStrList::getWidthOfLines(const QString &aText) const { return getWidthHeigthOfText(aText).width(); }

int TStrList::ShadowWidth() const {
  return Kind == kAlgorithm ? std::max(0, StoredStructogramSettings().StructogramShadowWidth) : 0;
}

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

void TStrList::deleteElem(TStrElement *elem) {
  if (!elem)
    return;
  if (elem->prev) {
    TStrElement *pred = elem->prev;
    pred->next = elem->next;
    if (elem->next)
      elem->next->prev = pred;
    if (!elem->next && (pred->Kind == kListHead || pred->Kind == kOneCase))
      insert(pred, new TStrStatement(this));
  }
  elem->next = nullptr;
  elem->prev = nullptr;
  delete elem;
}

void TStrList::Resize(int x, int y) {
  SetRct(x, y, x + std::max(getDefaultRectWidth(), getWidthOfLines(text) + FontPoints(FFont) + 20), y);
}

void TStrList::SetListRect(int left, int top, int right, int bottom) { rctList = {left, top, right, bottom}; }

void TStrList::ResizeAll() {
  ResizeList(0, 0);
  const int right = std::max(rct.Right, getWidthOfLines(text) + FontPoints(FFont) + 20);
  rct = {0, 0, right, rct.Bottom};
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
  s.chop(1);
  return s;
}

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

void TStrList::Draw() {
  TDiagramPainter *c = Canvas;
  const QPoint pen = DrawTextLines(textPos.x(), textPos.y(), LineHeight - 4, text);
  if (text == StructogramSettings().Algorithm() + QLatin1Char(' ')) {
    const int hx = c->TextHeight(QStringLiteral("X")) / 2;
    DrawEmptySign(pen.x() + hx + 5, pen.y() + hx, (LineHeight - 10) / 2);
  }
  DrawChain(next);
}

QSize TStrList::PictureSize() const {
  const int w = ShadowWidth();
  return QSize(std::max(1, getWidth() + w + 1), std::max(1, getHeight() + w + 1));
}

bool TStrList::WholePicture(QSize size) {
  return size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide &&
         qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

void TStrList::Paint() {
  Image = QImage();
  const QSize size = PictureSize();
  if (!WholePicture(size))
    return;
  QImage bitmap(size, QImage::Format_RGB32);
  if (bitmap.isNull())
    return;
  QPainter painter(&bitmap);
  PaintPart(painter, QRect(QPoint(0, 0), size));
  painter.end();
  Image = bitmap;
}

void TStrList::PaintPart(QPainter &painter, const QRect &area) {
  painter.save();
  painter.setClipRect(area, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  painter.fillRect(area, TColorToQColor(BrushColor));
  TDiagramPainter canvas(painter);
  canvas.SetVisibleArea(area);
  canvas.SetFont(FFont);
  canvas.SetPenColor(PenColor);
  canvas.SetFontColor(PenColor);
  canvas.SetBrush(BrushColor);
  Canvas = &canvas;
  try {
    PaintShadow();
    Draw();
  } catch (...) {
    Canvas = nullptr;
    painter.restore();
    throw;
  }
  Canvas = nullptr;
  painter.restore();
}

bool TStrList::Unseen(const TRect &r) const {
  // A puzzle keeps the sizes of its pieces, so a text may stand out of its box.
  if (!Canvas || Canvas->VisibleArea().isEmpty() || PuzzleMode == 1 || PuzzleMode == 2)
    return false;
  const QRect &a = Canvas->VisibleArea();
  // A frame covers its right and bottom edge too.
  return r.Right < a.left() || r.Left > a.right() || r.Bottom < a.top() || r.Top > a.bottom();
}

bool TStrList::Below(const TRect &r) const {
  if (!Canvas || Canvas->VisibleArea().isEmpty() || PuzzleMode == 1 || PuzzleMode == 2)
    return false;
  return r.Top > Canvas->VisibleArea().bottom();
}

void TStrList::PaintShadow() {
  const int w = ShadowWidth();
  if (w == 0 || !next || !Canvas)
    return;
  const int bottom = getHeight() + w + 1;
  const int top = std::min(rct.Bottom + w, bottom - 2 * w);
  const int left = w;
  const int right = next->rct.Right + w;
  const QColor c0 = TColorToQColor(BrushColor), c1 = TColorToQColor(PenColor);
  const TColor pen = Canvas->PenColor();
  auto mix = [w](int a, int b, int i) { return RoundEven(a + double(b - a) * i / w); };
  for (int i = 0; i < w; ++i) {
    Canvas->SetPenColor(QColorToTColor(
        QColor(mix(c0.red(), c1.red(), i), mix(c0.green(), c1.green(), i), mix(c0.blue(), c1.blue(), i))));
    Canvas->Polyline({{right - w + 1, top + i},
                      {right - i, top + i},
                      {right - i, bottom - i - 1},
                      {left + i, bottom - i - 1},
                      {left + i, bottom - w - 1}});
  }
  Canvas->SetPenColor(pen);
}

QString TStrList::getRectPos() const {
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

void TStrList::LoadFromReader(TStringListReader &r, int depth) {
  r.ReadLine(); // RectPos
  rctList = r.aRect;
  ImagePos = r.Point;
  r.ReadLine(); // the title
  text = r.Text;
  rct = r.aRect;
  textPos = r.Point;
  TStrElement *at = this;
  while (r.hasNextLine() && r.nextLineIndent() == 4) {
    r.ReadLine();
    TStrElement *e = getStatementFromReader(r, this, nullptr);
    insert(at, e);
    e->LoadFromReader(r, depth + 1);
    at = e;
  }
}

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
  if (version >= 14) {
    rctList.Left = s.ReadUInt16();
    rctList.Top = s.ReadUInt16();
    rctList.Right = s.ReadUInt16();
    rctList.Bottom = s.ReadUInt16();
  }
  s.ReadByte(); // the diagram's kind
  ReadFields(s, version);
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

TStrElement *TStrList::ElementAt(int x, int y) const {
  std::function<TStrElement *(TStrElement *)> inChain = [&](TStrElement *first) -> TStrElement * {
    for (TStrElement *e = first; e; e = e->next) {
      if (e->Kind == kListHead || !Contains(e->rct, x, y))
        continue;
      for (TStrListHead *h : e->Lists())
        if (Contains(h->rct, x, y))
          if (TStrElement *inner = inChain(h->next))
            return inner;
      return e;
    }
    return nullptr;
  };
  return inChain(next);
}

// ---------------------------------------------------------------- TStrAlgorithm

TStrAlgorithm::TStrAlgorithm(int Mode, const QFont &Font) : TStrList(Mode, Font) {
  Kind = kAlgorithm;
  text.clear();
}

void TStrAlgorithm::Resize(int x, int y) {
  SetRct(x, y, x + std::max(getDefaultRectWidth(), getWidthOfLines(text) + FontPoints(Font()) + 20),
         y + getLines() * (LineHeight - 4) + FontPoints(Font()) / 2);
}

QString TStrAlgorithm::asString() const {
  QString s = text + QLatin1Char('(');
  for (TStrElement *e = next; e; e = e->next)
    s += e->asString() + QLatin1Char(',');
  s.chop(1);
  return s;
}

QString TStrAlgorithm::getAlgorithmName() const {
  QString s = text;
  const QString word = StructogramSettings().Algorithm() + QLatin1Char(' ');
  const qsizetype p = s.indexOf(word);
  if (p >= 0)
    s = s.mid(p + word.size(), 255);
  // The name ends at its parameter list, or at the result type of a function without one.
  qsizetype end = s.indexOf(QLatin1Char('('));
  if (const qsizetype colon = s.indexOf(QLatin1Char(':')); colon >= 0 && (end < 0 || colon < end))
    end = colon;
  if (end >= 0)
    s = s.left(end);
  return s.trimmed();
}
