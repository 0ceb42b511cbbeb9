// Drawing the elements of a structogram: frames, texts, the diagonals of conditions and cases, and a diagram painted
// whole or by the part that is shown.
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrElementHelpers.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStringListReader.h"
#include "structogram/core/TStructogramSettings.h"
#include <QPainter>
#include <algorithm>

using namespace StrElementHelpers;

namespace {

// A larger diagram is drawn by the part that is shown: its whole picture would take more memory
// and, at every change, more time than drawing what is shown.
constexpr int kMaxPictureSide = 32767;
// The limit is inclusive: 4096 x 1024 is exactly 4194304 pixels and still fits. At the four bytes
// a pixel of Format_RGB32 takes, the largest picture needs 16 MiB.
constexpr qint64 kMaxPicturePixels = 4 * 1024 * 1024;

// Text is drawn on a clear brush; the canvas gets its brush back afterwards.
struct TClearBrush {
  TDiagramPainter *c;
  bool wasClear;
  TColor color;
  // The brush is looked at in the initializer list, before the body clears it; read any later, the
  // old colour would be lost.
  explicit TClearBrush(TDiagramPainter *p) : c(p), wasClear(p->BrushIsClear()), color(p->BrushColor()) {
    c->ClearBrush();
  }
  ~TClearBrush() {
    // A brush that was already clear is left clear, so a guard inside another one does not bring a
    // colour back too early.
    if (!wasClear)
      c->SetBrush(color);
  }
};

// Draws a chain from e on. A chain runs downwards, so its first element below the part drawn
// ends it.
void DrawChain(TStrElement *e) {
  for (; e; e = e->next) {
    // Below ends the whole walk, while Unseen skips just one element. With rows 100 to 199 shown,
    // an element ending at 50 is skipped and the walk goes on; one starting at 200 stops it.
    if (e->list->Below(e->rct))
      return;
    if (!e->list->Unseen(e->rct))
      e->Draw();
  }
}

} // namespace

// ---------------------------------------------------------------- TStrElement

void TStrElement::DrawFrame() { list->Canvas->Rectangle(rct.Left, rct.Top, rct.Right + 1, rct.Bottom + 1); }

// The sign for an empty text: a circle of radius r around (cx, cy), with a stroke from the lower
// left to the upper right corner of its bounding box.
void TStrElement::DrawEmptySign(int cx, int cy, int r) {
  TDiagramPainter *c = list->Canvas;
  c->Ellipse(cx - r, cy - r, cx + r, cy + r);
  c->MoveTo(cx - r, cy + r);
  c->LineTo(cx + r, cy - r);
}

// Answers the point just right of the last line drawn, at that line's y, or (x, y) if there was
// nothing to draw. TStrList::Draw uses it to put the empty sign behind the title.
QPoint TStrElement::DrawTextLines(int x, int y, int step, const QString &lines) {
  TDiagramPainter *c = list->Canvas;
  TClearBrush clearBrush(c);
  QStringList parts = SplitCRLF(lines);
  // A text closed by a line break splits into one empty part too many. Dropping it keeps the
  // answered point on the last line with text; a single empty part stays.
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
    // Each line is measured on its own, so all end 5 short of the right edge: with Right at 200
    // and a width of 40, the line starts at 155.
    c->TextOut(rct.Right - list->TextWidth(line) - 5, y, line);
    y += step;
  }
}

// An empty text gets the sign in the middle of the box instead, sized by the line height: a height
// of 30 gives a radius of 10.
void TStrElement::DrawText(int x, int y) {
  if (!text.isEmpty())
    DrawTextLines(x, y, getLineHeight(), text);
  else
    DrawEmptySign((rct.Left + rct.Right + 1) / 2, (rct.Top + rct.Bottom + 1) / 2, (getLineHeight() - 10) / 2);
}

// The frame comes first, because it is a rectangle drawn with the background brush set in
// PaintPart and would otherwise cover the text. Several other kinds call this before adding their
// own lines.
void TStrElement::Draw() {
  DrawFrame();
  DrawText(textPos.x(), textPos.y());
}

// ---------------------------------------------------------------- TStrListHead

void TStrListHead::DrawList() { DrawChain(next); }

// ---------------------------------------------------------------- TStrIf

void TStrIf::DrawText(int x, int y) {
  // The right edge of the yes branch is where the two diagonals meet, so the text is placed around
  // it; only y is taken from the caller.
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
  // The diagonals fall from the upper corners to the top of the branches and meet at the split.
  // Then follow the line under the condition and the one between the branches.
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
  // Clamped to 1, since Qt takes only point sizes above zero: a font of 2 points would otherwise
  // become 0.
  small.setPointSize(std::max(1, FontPoints(font) - 2));
  c->SetFont(small);
  {
    TClearBrush clearBrush(c);
    const TStructogramSettings &set = StructogramSettings();
    c->TextOut(rct.Left + 4, t.Top - getLineHeight() + 4, set.Yes());
    // The width is measured on the canvas while the small font is set, so that the word ends 2
    // short of the right edge.
    c->TextOut(rct.Right - c->TextWidth(set.No()) - 2, t.Top - getLineHeight() + 6, set.No());
  }
  // The font must be back before the branches are drawn; otherwise their texts would be small too,
  // and smaller again with each nested condition.
  c->SetFont(font);
  then_elem->DrawList();
  else_elem->DrawList();
}

// ---------------------------------------------------------------- TStrWhile and its kin

void TStrWhile::Draw() {
  TStrElement::Draw();
  TDiagramPainter *c = list->Canvas;
  const TRect &b = do_elem->rct;
  // The line runs along the top and down the left side of the body, which leaves the header above
  // it and a bar on its left.
  c->MoveTo(b.Right, b.Top);
  c->LineTo(b.Left, b.Top);
  c->LineTo(b.Left, rct.Bottom);
  do_elem->DrawList();
}

void TStrRepeat::Draw() {
  TStrElement::Draw();
  TDiagramPainter *c = list->Canvas;
  const TRect &b = do_elem->rct;
  // The mirror of TStrWhile: the line follows the left side and the bottom of the body, so the bar
  // on the left joins the strip below.
  c->MoveTo(b.Left, b.Top);
  c->LineTo(b.Left, b.Bottom);
  c->LineTo(b.Right, b.Bottom);
  do_elem->DrawList();
}

// ---------------------------------------------------------------- TStrOneCase

void TStrOneCase::Draw() { DrawTextLines(textPos.x(), textPos.y(), getLineHeight(), text); }

void TStrOneCase::DrawCaseLabelLeft() {
  if (text.isEmpty()) {
    TStrElement::DrawText(textPos.x(), textPos.y());
    return;
  }
  const int h = list->getWidthHeigthOfText(text).height();
  // The label is moved down to the bottom of its box, away from the diagonal above: in a box 60
  // high, a text 20 high goes down by 40.
  DrawTextLines(textPos.x(), textPos.y() + rct.Height() - h, getLineHeight(), text);
}

// For the last case, whose diagonal comes down from the right corner: the label is set to the
// right edge, and as low as in DrawCaseLabelLeft.
void TStrOneCase::DrawCaseLabelRight() {
  if (text.isEmpty()) {
    TStrElement::DrawText(textPos.x(), textPos.y());
    return;
  }
  const int h = list->getWidthHeigthOfText(text).height();
  DrawTextLinesRight(textPos.y() + rct.Height() - h, getLineHeight());
}

// ---------------------------------------------------------------- TStrSwitch

void TStrSwitch::DrawText(int x, int y) {
  // There must be at least one case, as last() needs one. The left edge of the last case is where
  // the diagonals meet and the text is aligned.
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
    // The separator starts where the left diagonal passes X: with Left 0, lastLeft 200, C 39 and X
    // 100, that is 40 * 100 / 200 = 20 below the top. If lastLeft equals Left, the division would
    // be by zero, so the diagonal's lower end is taken.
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
    // The label heads the chain of its case but needs its own alignment, so it is drawn here and
    // the chain goes on behind it.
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

// ---------------------------------------------------------------- TStrSubprogram, TStrExit

void TStrSubprogram::Draw() {
  TStrElement::Draw();
  TDiagramPainter *c = list->Canvas;
  c->MoveTo(rct.Left + 8, rct.Top + 1);
  c->LineTo(rct.Left + 8, rct.Bottom);
  c->MoveTo(rct.Right - 8, rct.Top + 1);
  c->LineTo(rct.Right - 8, rct.Bottom);
}

void TStrExit::Draw() {
  TStrElement::Draw();
  TDiagramPainter *c = list->Canvas;
  // An arrow head pointing left: from 15 inside the upper edge to the middle of the left side and
  // back to 15 inside the lower edge.
  c->MoveTo(rct.Left + 15, rct.Top + 1);
  c->LineTo(rct.Left, (rct.Top + rct.Bottom) / 2);
  c->LineTo(rct.Left + 15, rct.Bottom);
}

// ---------------------------------------------------------------- TStrList

void TStrList::Draw() {
  TDiagramPainter *c = Canvas;
  const QPoint pen = DrawTextLines(textPos.x(), textPos.y(), LineHeight - 4, text);
  // A title made of just the configured word and a blank has no name yet, so the empty sign is
  // drawn behind it.
  if (text == StructogramSettings().Algorithm() + QLatin1Char(' ')) {
    const int hx = c->TextHeight(QStringLiteral("X")) / 2;
    DrawEmptySign(pen.x() + hx + 5, pen.y() + hx, (LineHeight - 10) / 2);
  }
  DrawChain(next);
}

bool TStrList::WholePicture(QSize size) {
  return size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide &&
         qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

void TStrList::Paint() {
  // The old picture goes first, so that each early return leaves Image null instead of showing an
  // outdated diagram.
  Image = QImage();
  const QSize size = PictureSize();
  if (!WholePicture(size))
    return;
  QImage bitmap(size, QImage::Format_RGB32);
  if (bitmap.isNull())
    return;
  QPainter painter(&bitmap);
  PaintPart(painter, QRect(QPoint(0, 0), size));
  // The painter must let go of the bitmap before it is assigned: copying a QImage that is still
  // being painted on forces a deep copy instead of sharing the pixels.
  painter.end();
  Image = bitmap;
}

void TStrList::PaintPart(QPainter &painter, const QRect &area) {
  painter.save();
  // A clip the caller has set is narrowed, not replaced, so nothing is painted outside it.
  painter.setClipRect(area, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  painter.fillRect(area, TColorToQColor(BrushColor));
  TDiagramPainter canvas(painter);
  canvas.SetVisibleArea(area);
  canvas.SetFont(FFont);
  canvas.SetPenColor(PenColor);
  canvas.SetFontColor(PenColor);
  canvas.SetBrush(BrushColor);
  // Canvas points to a local object and is valid only during this call. Both ways out reset it,
  // which also makes Unseen and Below answer false again.
  Canvas = &canvas;
  try {
    // The shadow is painted first, so the elements lie on top of it.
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
  // QRect's right() and bottom() are the last pixels inside: for an area 100 wide from 0, right()
  // is 99, so an element with Left 99 is drawn and one with Left 100 is not.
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
  // Blends from the background at i = 0 towards the pen colour, which is never quite reached. With
  // w = 4, from 255 to 0, step 1 gives 191 and step 3 gives 64.
  auto mix = [w](int a, int b, int i) { return RoundEven(a + double(b - a) * i / w); };
  for (int i = 0; i < w; ++i) {
    Canvas->SetPenColor(QColorToTColor(
        QColor(mix(c0.red(), c1.red(), i), mix(c0.green(), c1.green(), i), mix(c0.blue(), c1.blue(), i))));
    // Each pass draws the right and lower edge one pixel further in and darker than the last, so
    // the shadow fades outwards.
    Canvas->Polyline({{right - w + 1, top + i},
                      {right - i, top + i},
                      {right - i, bottom - i - 1},
                      {left + i, bottom - i - 1},
                      {left + i, bottom - w - 1}});
  }
  // Draw uses the same canvas next and needs the normal pen for its frames.
  Canvas->SetPenColor(pen);
}
