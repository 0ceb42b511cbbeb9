// Where the elements of a structogram stand: their sizes from their texts, the rectangles of nested chains and the case
// labels clear of a switch's diagonals.
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrElementHelpers.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStringListReader.h"
#include "structogram/core/TStructogramSettings.h"
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace StrElementHelpers;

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

int TStrElement::getHeadHeight() const { return getLineHeight(); }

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
  // A new element, never laid out, takes its text's size in a puzzle too.
  const bool sized = rct.Width() != 0 || rct.Height() != 0;
  if (!sized)
    SetRct(x, y, x + wh.width(), y + wh.height());
  else if (list->PuzzleMode == 1)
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
  else if (this == list && list->KeepsPieceWidth())
    right = x;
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

// ---------------------------------------------------------------- TStrListHead

void TStrListHead::Resize(int x, int y) { SetRct(x, y, x, y); }

void TStrListHead::SetListRect(int left, int top, int right, int bottom) { rct = {left, top, right, bottom}; }

// ---------------------------------------------------------------- TStrIf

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

// ---------------------------------------------------------------- TStrWhile and its kin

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

// ---------------------------------------------------------------- TStrSwitch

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

// ---------------------------------------------------------------- TStrSubprogram, TStrExit

void TStrSubprogram::Resize(int x, int y) {
  ResizePlain(x, y);
  textPos.rx() += 8;
  rct.Right += 16;
}

int TStrSubprogram::getHeadHeight() const { return rct.Height(); }

void TStrExit::Resize(int x, int y) {
  ResizePlain(x, y);
  textPos.rx() += 15;
}

int TStrExit::getHeadHeight() const { return rct.Height(); }

// ---------------------------------------------------------------- TStrList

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

void TStrList::Resize(int x, int y) {
  SetRct(x, y, x + std::max(getDefaultRectWidth(), getWidthOfLines(text) + FontPoints(FFont) + 20), y);
}

void TStrList::SetListRect(int left, int top, int right, int bottom) { rctList = {left, top, right, bottom}; }

void TStrList::ResizeAll() {
  ResizeList(0, 0);
  const int right = KeepsPieceWidth() ? rct.Right : std::max(rct.Right, getWidthOfLines(text) + FontPoints(FFont) + 20);
  rct = {0, 0, right, rct.Bottom};
}

QSize TStrList::PictureSize() const {
  const int w = ShadowWidth();
  return QSize(std::max(1, getWidth() + w + 1), std::max(1, getHeight() + w + 1));
}

// ---------------------------------------------------------------- TStrAlgorithm

void TStrAlgorithm::Resize(int x, int y) {
  SetRct(x, y, x + std::max(getDefaultRectWidth(), getWidthOfLines(text) + FontPoints(Font()) + 20),
         y + getLines() * (LineHeight - 4) + FontPoints(Font()) / 2);
}
