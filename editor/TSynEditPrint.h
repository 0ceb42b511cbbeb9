#pragma once
// The print engine of source text: the editor's lines (or its selection) with their highlighting,
// optional line numbers in the margin or before the text, long lines wrapped at blanks with their
// rest indented as the line, margins in millimetres and a header and footer of left, centred and
// right parts on numbered lines. The engine fills "$DATE$", "$TIME$", "$PAGECOUNT$" and "$PAGENUM$" in them on every
// page.
#include <QFont>
#include <QList>
#include <QString>
#include <climits>

class QPrinter;
class QPainter;
class QsciLexer;
class TSynEditEx;

class TSynEditPrint {
public:
  struct THeaderFooterItem {
    QString Text;
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft;
    int LineNumber = 1; // from 1
  };
  QList<THeaderFooterItem> Header, Footer;

  TSynEditEx *SynEdit = nullptr; // the source of the text
  QString Title;                 // the job's document name
  bool SelectedOnly = false;
  bool Highlight = true;
  QsciLexer *Highlighter = nullptr;
  bool Colors = false; // monochrome keeps bold and italic
  bool LineNumbers = false;
  bool LineNumbersInMargin = true;
  double MarginLeft = 20, MarginTop = 20, MarginRight = 20, MarginBottom = 20; // mm

  // Lays the text out for the printer's paper and answers the number of pages (1 at least).
  int PageCount(QPrinter *printer);
  // Prints the pages from..to (1-based, clipped to the pages there are); false when the
  // printer could not be started.
  bool Print(QPrinter *printer, int fromPage = 1, int toPage = INT_MAX);

  // The rows of the last layout: the source line (0 on a row that continues one), the indentation
  // of the row in device pixels and its text.
  struct TPrintedRow {
    int Line = 0;
    double Indent = 0;
    QString Text;
  };
  QList<TPrintedRow> Rows() const;

private:
  struct TRun {
    QString Text;
    int Style = 0;
  };
  struct TRow {
    int Line = 0;      // 1-based source line, 0 on a continued row
    double Indent = 0; // of a continued row: the indentation of its line
    QList<TRun> Runs;
  };
  struct TLayout {
    double Left = 0, Top = 0, Right = 0, Bottom = 0; // the text area in device pixels
    double NumberLeft = 0, NumberWidth = 0;
    double RowHeight = 1;
    int RowsPerPage = 1;
  };

  QFont FontOf(int style) const;
  void CollectRows(QPrinter *printer);
  void DrawHeaderFooter(QPainter &p, const QList<THeaderFooterItem> &items, bool header, int page, QPrinter *printer);

  QList<TRow> rows_;
  TLayout layout_;
  int pages_ = 1;
};
