/*
 * Lays the editor's text out in rows for one printer and paints those rows page by page.
 * CollectRows does the layout: it cuts the lines or the selection into runs of one style, measures
 * the text area and wraps the runs into rows_, filling layout_ and pages_ as well. PageCount and
 * Print both run it first, because the painting, the page numbers and Rows depend on what it
 * leaves behind. Sizes are in device pixels of the printer passed in, so a layout holds only for
 * that printer's paper and resolution.
 */
#include "editor/TSynEditPrint.h"

#include "editor/TSynEditEx.h"
#include "editor/core/PrintMacros.h"

#include <Qsci/qscilexer.h>

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <cmath>

// Without highlighting each run carries style 0, and the editor's own font serves for the whole
// text.
QFont TSynEditPrint::FontOf(int style) const {
  if (Highlight && Highlighter)
    return Highlighter->font(style);
  return SynEdit->EditorFont();
}

void TSynEditPrint::CollectRows(QPrinter *printer) {
  rows_.clear();
  printer->setFullPage(true); // the margins are the engine's own, measured from the paper's edge
  const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
  // Resolution is in dots per inch: at 600 dpi a millimetre is about 23.6 pixels, and a 20 mm
  // margin about 472.
  const double perMm = printer->resolution() / 25.4;
  const QFont base = SynEdit->EditorFont();
  const QFontMetricsF baseMetrics(base, printer);

  // Rows per source line, split where the style changes.
  int lineFrom = 0, indexFrom = 0, lineTo = SynEdit->LinesCount() - 1, indexTo = -1;
  // For the whole text indexTo stays -1, which below means up to the end of the last line. A
  // selection replaces all four values, which are 0-based.
  if (SelectedOnly && SynEdit->hasSelectedText())
    SynEdit->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  const bool styled = Highlight && Highlighter;
  if (styled)
    SynEdit->EnsureStyledTo(long(SynEdit->TextLength()));
  QList<QList<TRun>> lines;
  for (int line = lineFrom; line <= lineTo; ++line) {
    QString text = SynEdit->Line(line);
    int first = line == lineFrom ? indexFrom : 0;
    int last = line == lineTo && indexTo >= 0 ? qMin(indexTo, int(text.size())) : int(text.size());
    if (SelectedOnly && line == lineTo && indexTo == 0 && line > lineFrom)
      break; // a selection ending at column 1 takes nothing of that line
    QList<TRun> runs;
    // A byte position that moves along with the character index i, because styles are stored per
    // byte: an "é" moves i by 1 and pos by 2.
    long pos = SynEdit->positionFromLineIndex(line, first);
    for (int i = first; i < last; ++i) {
      const QChar c = text.at(i);
      const int style = styled ? SynEdit->StyleAt(pos) : 0;
      if (runs.isEmpty() || runs.last().Style != style)
        runs.append(TRun{QString(), style});
      runs.last().Text += c;
      // Positions count the UTF-8 bytes: four for a surrogate pair.
      if (c.isHighSurrogate())
        pos += 4;
      else if (!c.isLowSurrogate())
        pos += QString(c).toUtf8().size();
    }
    lines.append(runs);
  }

  // The text area and the place of the numbers.
  layout_.Left = MarginLeft * perMm;
  layout_.Right = paper.width() - MarginRight * perMm;
  const auto itemsHeight = [&](const QList<THeaderFooterItem> &items) {
    double h = 0;
    for (const THeaderFooterItem &item : items)
      h = qMax(h, item.LineNumber * QFontMetricsF(item.Font, printer).height());
    return h;
  };
  // Half a row apart from the text, so that header and footer do not touch it.
  layout_.RowHeight = baseMetrics.height();
  const double gap = layout_.RowHeight / 2;
  layout_.Top = MarginTop * perMm + (Header.isEmpty() ? 0 : itemsHeight(Header) + gap);
  layout_.Bottom = paper.height() - MarginBottom * perMm - (Footer.isEmpty() ? 0 : itemsHeight(Footer) + gap);
  // At least one row even if the margins leave no room; the page count divides by this number.
  layout_.RowsPerPage = qMax(1, int((layout_.Bottom - layout_.Top) / layout_.RowHeight));
  layout_.NumberWidth = 0;
  if (LineNumbers) {
    // lineFrom is 0-based, so the sum is the last line's printed number: from index 95, ten lines
    // end at 105, three digits. The column is one digit wider to keep the numbers off the text.
    const int digits = int(QString::number(lineFrom + lines.size()).size());
    layout_.NumberWidth = baseMetrics.horizontalAdvance(QString(digits + 1, u'0'));
    // In the margin the numbers leave the text area as it is, and stop at the paper's edge if the
    // margin is too narrow. Otherwise the text starts further right and wraps earlier.
    if (LineNumbersInMargin) {
      layout_.NumberLeft = qMax(0.0, layout_.Left - layout_.NumberWidth);
    } else {
      layout_.NumberLeft = layout_.Left;
      layout_.Left += layout_.NumberWidth;
    }
  }

  // Wrapping at the right edge: after the last blank that fits on the row, inside a word only when
  // the row holds no blank to break at. The rows that continue a line start where its text does,
  // below its first character after the indentation (at most half the width in).
  const double width = qMax(1.0, layout_.Right - layout_.Left);
  struct TChar {
    QChar C;
    int Style;
    double Width;
  };
  for (int i = 0; i < lines.size(); ++i) {
    QList<TChar> chars;
    for (const TRun &run : lines.at(i)) {
      const QFontMetricsF fm(FontOf(run.Style), printer);
      for (QChar c : run.Text)
        chars.append(TChar{c, run.Style, c.isLowSurrogate() ? 0.0 : fm.horizontalAdvance(c)});
    }
    double indent = 0;
    for (const TChar &c : chars) {
      if (c.C != u' ' && c.C != u'\t')
        break;
      indent += c.Width;
    }
    indent = qMin(indent, width / 2);
    // Builds a row from the characters from..to, without to itself, joining neighbours of one
    // style into a run again.
    const auto makeRow = [&](int from, int to, int line, double rowIndent) {
      TRow row;
      row.Line = line;
      row.Indent = rowIndent;
      for (int k = from; k < to; ++k) {
        if (row.Runs.isEmpty() || row.Runs.last().Style != chars.at(k).Style)
          row.Runs.append(TRun{QString(), chars.at(k).Style});
        row.Runs.last().Text += chars.at(k).C;
      }
      rows_.append(row);
    };
    const auto blank = [&](int k) { return chars.at(k).C == u' ' || chars.at(k).C == u'\t'; };
    const int n = int(chars.size());
    int start = 0, line = lineFrom + i + 1, k = 0;
    double rowIndent = 0, x = 0;
    while (k < n) {
      const TChar &c = chars.at(k);
      // The test k > start lets each row take at least one character, so one wider than the row
      // cannot hold the loop up for ever. A low surrogate stays with the high one before it.
      if (rowIndent + x + c.Width > width && k > start && !c.C.isLowSurrogate()) {
        int end = k; // before the character that does not fit, or after the row's last blank
        // Looks back for the row's last blank. With room for ten equal characters, "int alphabet"
        // overflows at the "e", index 10; the blank at 3 makes end 4, so "alphabet" moves down
        // whole.
        if (!blank(k))
          for (int b = k; b > start; --b)
            if (blank(b - 1)) {
              for (int t = start; t < b - 1; ++t)
                if (!blank(t)) { // blanks of the indentation only are no place to break
                  end = b;
                  break;
                }
              break;
            }
        makeRow(start, end, line, rowIndent);
        start = end;
        while (start < n && blank(start))
          ++start; // the blanks at the break are not carried to the next row
        // From here on the rows continue the line: 0 keeps Print from numbering them.
        line = 0;
        rowIndent = indent;
        x = 0;
        // Characters already passed but moved down are measured again for the new row, so k need
        // not go back: in the example above, indices 4 to 9.
        for (int t = start; t < k; ++t)
          x += chars.at(t).Width;
        k = qMax(k, start);
        continue;
      }
      x += c.Width;
      ++k;
    }
    // line is still above 0 only when the source line has no row yet, so an empty line gets its
    // numbered row. A rest made up of dropped blanks adds none.
    if (start < n || line > 0)
      makeRow(start, n, line, rowIndent);
  }
  // Rounds up: 130 rows at 64 to a page make (130 + 63) / 64 = 3 pages. An empty text still has
  // one.
  pages_ = qMax(1, int((rows_.size() + layout_.RowsPerPage - 1) / layout_.RowsPerPage));
}

int TSynEditPrint::PageCount(QPrinter *printer) {
  CollectRows(printer);
  return pages_;
}

QList<TSynEditPrint::TPrintedRow> TSynEditPrint::Rows() const {
  QList<TPrintedRow> rows;
  for (const TRow &row : rows_) {
    TPrintedRow printed{row.Line, row.Indent, QString()};
    for (const TRun &run : row.Runs)
      printed.Text += run.Text;
    rows.append(printed);
  }
  return rows;
}

// Uses the bottom and the half-row gap set by CollectRows, and pages_ for the page count, so it
// must run after the layout.
void TSynEditPrint::DrawHeaderFooter(QPainter &p, const QList<THeaderFooterItem> &items, bool header, int page,
                                     QPrinter *printer) {
  const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
  const double perMm = printer->resolution() / 25.4;
  const double left = MarginLeft * perMm, right = paper.width() - MarginRight * perMm;
  const QDateTime now = QDateTime::currentDateTime();
  for (const THeaderFooterItem &item : items) {
    const QFontMetricsF fm(item.Font, printer);
    const double top = header ? MarginTop * perMm + (item.LineNumber - 1) * fm.height()
                              : layout_.Bottom + layout_.RowHeight / 2 + (item.LineNumber - 1) * fm.height();
    const QString text = PrintMacros::FillEngineMacros(item.Text, now.date(), now.time(), pages_, page);
    p.setFont(item.Font);
    p.setPen(Qt::black);
    p.drawText(QRectF(left, top, right - left, fm.height()), int(item.Alignment | Qt::AlignTop), text);
  }
}

// Makes its own layout, so PageCount need not be called before. A range beyond the last page
// starts the job but draws no rows.
bool TSynEditPrint::Print(QPrinter *printer, int fromPage, int toPage) {
  CollectRows(printer);
  printer->setDocName(Title);
  fromPage = qMax(1, fromPage);
  toPage = qMin(pages_, toPage);
  QPainter p;
  if (!p.begin(printer))
    return false;
  const QFont base = SynEdit->EditorFont();
  for (int page = fromPage; page <= toPage; ++page) {
    // The painter begins on a fresh page, so a new one is asked for only between pages.
    if (page > fromPage)
      printer->newPage();
    DrawHeaderFooter(p, Header, true, page, printer);
    DrawHeaderFooter(p, Footer, false, page, printer);
    // With 64 rows to a page, page 3 takes the rows 128 to 191, or fewer if the text ends there.
    const int first = (page - 1) * layout_.RowsPerPage;
    const int last = qMin(int(rows_.size()), first + layout_.RowsPerPage);
    for (int r = first; r < last; ++r) {
      const TRow &row = rows_.at(r);
      const double y = layout_.Top + (r - first) * layout_.RowHeight;
      if (LineNumbers && row.Line > 0) {
        p.setFont(base);
        p.setPen(Qt::black);
        p.drawText(QRectF(layout_.NumberLeft, y, layout_.NumberWidth, layout_.RowHeight), Qt::AlignLeft | Qt::AlignTop,
                   QString::number(row.Line));
      }
      double x = layout_.Left + row.Indent;
      // The editor font's ascent gives one baseline for the whole row, whatever fonts its runs
      // use.
      const double ascent = QFontMetricsF(base, printer).ascent();
      for (const TRun &run : row.Runs) {
        const QFont font = FontOf(run.Style);
        p.setFont(font);
        QColor color = Qt::black;
        if (Colors && Highlight && Highlighter)
          color = Highlighter->color(run.Style);
        p.setPen(color);
        p.drawText(QPointF(x, y + ascent), run.Text);
        x += QFontMetricsF(font, printer).horizontalAdvance(run.Text);
      }
    }
  }
  p.end();
  return true;
}
