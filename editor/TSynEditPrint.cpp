#include "editor/TSynEditPrint.h"

#include "editor/TSynEditEx.h"
#include "editor/core/PrintMacros.h"

#include <Qsci/qscilexer.h>

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <cmath>

QFont TSynEditPrint::FontOf(int style) const {
  if (Highlight && Highlighter)
    return Highlighter->font(style);
  return SynEdit->EditorFont();
}

void TSynEditPrint::CollectRows(QPrinter *printer) {
  rows_.clear();
  printer->setFullPage(true); // the margins are the engine's own, measured from the paper's edge
  const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
  const double perMm = printer->resolution() / 25.4;
  const QFont base = SynEdit->EditorFont();
  const QFontMetricsF baseMetrics(base, printer);

  // Rows per source line, split where the style changes.
  int lineFrom = 0, indexFrom = 0, lineTo = SynEdit->LinesCount() - 1, indexTo = -1;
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
    long pos = SynEdit->positionFromLineIndex(line, first);
    for (int i = first; i < last; ++i) {
      const QChar c = text.at(i);
      const int style = styled ? int(SynEdit->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos)) : 0;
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
  layout_.RowsPerPage = qMax(1, int((layout_.Bottom - layout_.Top) / layout_.RowHeight));
  layout_.NumberWidth = 0;
  if (LineNumbers) {
    const int digits = int(QString::number(lineFrom + lines.size()).size());
    layout_.NumberWidth = baseMetrics.horizontalAdvance(QString(digits + 1, u'0'));
    if (LineNumbersInMargin) {
      layout_.NumberLeft = qMax(0.0, layout_.Left - layout_.NumberWidth);
    } else {
      layout_.NumberLeft = layout_.Left;
      layout_.Left += layout_.NumberWidth;
    }
  }

  // Wrapping at the right edge, character by character.
  const double width = qMax(1.0, layout_.Right - layout_.Left);
  for (int i = 0; i < lines.size(); ++i) {
    TRow row;
    row.Line = lineFrom + i + 1;
    double x = 0;
    for (const TRun &run : lines.at(i)) {
      const QFontMetricsF fm(FontOf(run.Style), printer);
      TRun piece{QString(), run.Style};
      for (QChar c : run.Text) {
        const double w = fm.horizontalAdvance(c);
        if (x + w > width && x > 0 && !c.isLowSurrogate()) {
          if (!piece.Text.isEmpty())
            row.Runs.append(piece);
          rows_.append(row);
          row = TRow();
          piece.Text.clear();
          x = 0;
        }
        piece.Text += c;
        x += w;
      }
      if (!piece.Text.isEmpty())
        row.Runs.append(piece);
    }
    rows_.append(row);
  }
  pages_ = qMax(1, int((rows_.size() + layout_.RowsPerPage - 1) / layout_.RowsPerPage));
}

int TSynEditPrint::PageCount(QPrinter *printer) {
  CollectRows(printer);
  return pages_;
}

void TSynEditPrint::DrawHeaderFooter(QPainter &p, const QList<THeaderFooterItem> &items, bool header,
                                     int page, QPrinter *printer) {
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
    if (page > fromPage)
      printer->newPage();
    DrawHeaderFooter(p, Header, true, page, printer);
    DrawHeaderFooter(p, Footer, false, page, printer);
    const int first = (page - 1) * layout_.RowsPerPage;
    const int last = qMin(int(rows_.size()), first + layout_.RowsPerPage);
    for (int r = first; r < last; ++r) {
      const TRow &row = rows_.at(r);
      const double y = layout_.Top + (r - first) * layout_.RowHeight;
      if (LineNumbers && row.Line > 0) {
        p.setFont(base);
        p.setPen(Qt::black);
        p.drawText(QRectF(layout_.NumberLeft, y, layout_.NumberWidth, layout_.RowHeight),
                   Qt::AlignLeft | Qt::AlignTop, QString::number(row.Line));
      }
      double x = layout_.Left;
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
