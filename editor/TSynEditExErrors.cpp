// The compile errors shown in the text: kept with the lines they belong to while lines come
// and go, and drawn as a red wavy line under the word at fault.
#include "editor/TSynEditEx.h"

#include "util/Text.h"

#include <QPainter>

void TErrors::Add(const QPoint &Value) {
  // Room grows by ten entries at a time, and only when the list is full.
  if (items_.size() == items_.capacity())
    items_.reserve(items_.capacity() + 10);
  items_.append(Value);
}

void TErrors::Delete(int Index) { items_.removeAt(Index); }

void TErrors::Clear() {
  items_.clear();
  // Squeezing gives back what a long list had taken; the reserve then leaves room for ten again.
  items_.squeeze();
  items_.reserve(10);
}

// ---------------------------------------------------------------- TSynEditEx

void TSynEditEx::InitShowCompileErrors() {
  FErrors.Clear();
  viewport()->update();
}

void TSynEditEx::setCompileError(const QPoint &p) {
  FErrors.Add(p);
  viewport()->update();
}

void TSynEditEx::LinesInserted(int FirstLine, int Count) {
  for (int i = 0; i < FErrors.Count(); ++i) {
    QPoint p = FErrors.getError(i);
    // With FirstLine 4 and Count 2, an error with y 5 moves to 7 and one with y 4 stays.
    if (p.y() - 1 >= FirstLine) {
      p.ry() += Count;
      FErrors.setError(i, p);
    }
  }
}

void TSynEditEx::LinesDeleted(int FirstLine, int Count) {
  const int n = FErrors.Count();
  int i = 0;
  // The index advances only past a kept entry, because a removal moves the next one into its
  // place; the count taken beforehand makes the loop look at each entry once.
  for (int examined = 0; examined < n; ++examined) {
    QPoint p = FErrors.getError(i);
    const int m = p.y() - 1;
    // With FirstLine 3 and Count 2, m from 6 up moves back by 2, 4 and 5 are dropped, and 3 or
    // less stays.
    if (m > FirstLine + Count) {
      p.ry() -= Count;
      FErrors.setError(i, p);
      ++i;
    } else if (m > FirstLine) {
      FErrors.Delete(i);
    } else {
      ++i;
    }
  }
}

void TSynEditEx::ShowCompileErrors(QPainter &painter) {
  painter.setPen(Qt::red);
  const int gutter = GutterWidth();
  const int height = LineHeight();
  for (int k = 0; k < FErrors.Count(); ++k) {
    const QPoint err = FErrors.getError(k);
    const int lineIndex = err.y() - 2; // the marked text line, 0-based
    const QString L = Line(lineIndex);
    const int len = int(L.size());
    auto at = [&](int col) { return L.at(col - 1); }; // 1-based
    int s, e;
    // An x of -1 marks the whole line without the break characters at its ends; e ends up one past
    // the last marked column.
    if (err.x() == -1) {
      s = 1;
      while (s < len && IsWordBreakChar(at(s)))
        ++s;
      e = len;
      while (e > 0 && e <= len && IsWordBreakChar(at(e)))
        --e;
      ++e;
    } else {
      // For x 10 the search for the word's start goes left from column 7, and that for its end
      // right from column 13.
      s = err.x() - 3 > 1 ? err.x() - 3 : 1;
      while (s > 0 && s <= len && !IsWordBreakChar(at(s)))
        --s;
      ++s;
      while (s < len && at(s) == u' ')
        ++s;
      e = qMin(err.x() + 3, len);
      while (e < len && !IsWordBreakChar(at(e)))
        ++e;
    }
    if (lineIndex < 0 || lineIndex >= int(SendScintilla(SCI_GETLINECOUNT)))
      continue;
    const int x1 = RowColumnToPixels(QPoint(s, lineIndex + 1)).x();
    const int x2 = RowColumnToPixels(QPoint(e, lineIndex + 1)).x();
    const int y = RowColumnToPixels(QPoint(1, lineIndex + 1)).y() + height;
    if (x2 <= gutter)
      continue;
    QPoint last(x1, y - 1);
    // Each wave takes four pixels: from x1 10 to x2 16 it passes 11, 13 and 15, and the last rise
    // is left out.
    for (int x = x1; x < x2; x += 4) {
      const QPoint down(x + 1, y);
      painter.drawLine(last, down);
      last = down;
      if (x + 2 < x2) {
        const QPoint up(x + 3, y - 2);
        painter.drawLine(last, up);
        last = up;
      }
    }
  }
}
