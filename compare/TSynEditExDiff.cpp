/*
 * Holds one side of a text comparison in an editor control and keeps, beside the text, a record
 * per row with its kind and its line number in the file, where 0 marks a filler row. An empty
 * record list stands for plain text. Text comes in through BeginRows, AppendRowText and EndRows,
 * in that order; later edits reach ModifiedRows, which keeps records and marked rows in step with
 * the text. Painting turns the records of the rows near the screen into colour markers and gutter
 * numbers. Saving and comparing read the rows back without the fillers.
 */
#include "compare/TSynEditExDiff.h"
#include "editor/EditorCommands.h"

#include "compare/TFTextDiff.h"
#include "compare/core/TCompareSides.h"
#include "config/Configured.h"
#include "config/Configured.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "document/IDocumentHost.h"
#include "document/TFFormular.h"
#include "document/TTextDocument.h"
#include "editor/TFEditForm.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/SourceFile.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>

namespace {

constexpr int MarginNumbers = 1;     // the editor control's line-number margin
// The editor control has markers 0 to 31, so twelve colours fit from here upwards; MarkerFor
// returns -1 for a thirteenth.
constexpr int FirstColorMarker = 20; // below are the bookmarks

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

} // namespace

TSynEditExDiff::TSynEditExDiff(TFTextDiff *AOwner, int aNr, QWidget *parent)
    : TSynEditEx(parent), myOwner(AOwner), Nr(aNr) {
  ModifiedStrs[0] = QString();
  ModifiedStrs[1] = TFEditForm::LNGModified.isEmpty() ? QStringLiteral("verändert") : TFEditForm::LNGModified;
  InsertModeStrs[0] = TFEditForm::LNGModusOverwrite.isEmpty() ? QStringLiteral("Über") : TFEditForm::LNGModusOverwrite;
  InsertModeStrs[1] = TFEditForm::LNGModusInsert.isEmpty() ? QStringLiteral("Einf") : TFEditForm::LNGModusInsert;
  SetShowLineNumbers(true);
  SetGutterDigitCount(1);
  SendScintilla(SCI_SETMARGINLEFT, 0, 4L);
  setTabWidth(2);
  SetOptions(eoAutoIndent | eoDragDropEditing | eoEnhanceHomeKey | eoGroupUndo | eoScrollPastEol | eoShowScrollHint |
             eoSmartTabDelete | eoSmartTabs | eoTabIndent | eoTabsToSpaces);
  // Rows are kept with LF inside the control; the file's own break is written on saving.
  setEolMode(EolUnix);
  if (Configured::Exists()) {
    SetEditorFont(ProgramSettings().Fields().EditFont);
    QFont gutter = Configured::DialogFont(font());
    gutter.setPixelSize(qMax(6, QFontInfo(EditorFont()).pixelSize() - 2));
    SetGutterFont(gutter);
  }
  // The control reports a change both before and after it is made. ModifiedRows needs both, as
  // removed rows can only be located while their text is still there.
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char *, int length, int linesAdded, int, int, int, int, int) {
            ModifiedRows(position, type, length, linesAdded);
          });
  OnStatusChange = [this](TSynStatusChanges c) { EditorStatusChange(c); };
  OnKeyUp = [this](QKeyEvent *e) { CodeEditKeyUp(e); };
  connect(&TTextDocument::Events(), &TTextDocumentEvents::FileTaken, this, &TSynEditExDiff::DocumentTookFile);
  ChangeStyle();
}

TSynEditExDiff::~TSynEditExDiff() { Unbind(); }

// ---------------------------------------------------------------- rows and their objects

int TSynEditExDiff::RowCount() const {
  // The control counts one line even in an empty text. That line is a row only if a single record
  // other than rkNone vouches for it; this is how a file with one empty line (1 row) differs from
  // a side with nothing in it (0 rows).
  const int lines = int(SendScintilla(SCI_GETLINECOUNT));
  if (lines == 1 && SendScintilla(SCI_GETLENGTH) == 0 && !(records_.size() == 1 && records_[0] != rkNone))
    return 0;
  return lines;
}

TRowRecord TSynEditExDiff::Record(int row) const {
  if (records_.empty())
    return MakeRow(rkSame, row + 1);
  return size_t(row) < records_.size() ? records_[size_t(row)] : TRowRecord(rkNone);
}

// An invalid colour means the row is not coloured. Rows without a record and edited rows share one
// grey, so a typed row looks the same before and after ErzeugeObjekte gives it a record.
QColor TSynEditExDiff::RowColor(int row) const {
  switch (RowKindOf(Record(row))) {
  case rkNone:
  case rkEdited:
    return fLineModClr;
  case rkSame:
    return QColor();
  case rkAdd:
    return myOwner ? myOwner->addClr : fLineModClr;
  case rkMod:
    return myOwner ? myOwner->modClr : fLineModClr;
  case rkDel:
    return myOwner ? myOwner->delClr : fLineModClr;
  }
  return QColor();
}

std::optional<TLineObj> TSynEditExDiff::GetLineObj(int index) const {
  const int rows = RowCount();
  // An empty side answers with nothing for whatever index, before the range check; the exception
  // is for a wrong index in a side that has rows.
  if (rows == 0)
    return std::nullopt;
  if (index < 0 || index >= rows)
    throw Exception(QStringLiteral("TLines.GetLineObj() - index out of bounds."));
  const TRowRecord r = Record(index);
  if (RowKindOf(r) == rkNone)
    return std::nullopt;
  const QColor c = RowColor(index);
  return TLineObj{c.isValid(), c.isValid() ? c : (myOwner ? myOwner->DefaultClr : QColor()), RowTagOf(r)};
}

// Keeps one record per row as rows come and go: a line break typed inside a row leaves the row
// its record and gives the new row none; whole rows removed take their records along. The rows
// marked in colour move with the text.
void TSynEditExDiff::ModifiedRows(int position, int type, int length, int linesAdded) {
  // While BeginRows to EndRows fill the side, the records arrive in one go at the end, so the
  // single insertions must not touch them.
  if (settingRows_)
    return;
  if (document_ && (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
    SideChanging(position, length, type & SC_MOD_BEFOREDELETE);
  if (type & SC_MOD_BEFOREDELETE) {
    const int first = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    const int last = int(SendScintilla(SCI_LINEFROMPOSITION, position + length));
    if (last > first) {
      // Rows are counted from 0. Deleting from the start of row 3 to the start of row 5 takes
      // records 3 and 4, and old row 5 keeps its own. Deleting from the middle of row 3 to the
      // middle of row 5 joins the rest into row 3, which keeps its record, while 4 and 5 go.
      const bool wholeRows = SendScintilla(SCI_POSITIONFROMLINE, first) == position &&
                             SendScintilla(SCI_POSITIONFROMLINE, last) == position + length;
      const int from = wholeRows ? first : first + 1;
      if (!records_.empty()) {
        const int to = qMin(int(records_.size()), from + (last - first));
        if (from < to)
          records_.erase(records_.begin() + from, records_.begin() + to);
      }
      // The rows removed before either end move it up.
      const int removed = last - first;
      // A bound moves up by the rows removed before it, at most to the first row of the deletion:
      // with first 2, five rows removed and the bound at 4, it becomes 2. Otherwise leftover
      // markers would be looked for in the wrong rows.
      if (first < markedFrom_)
        markedFrom_ -= qMin(removed, markedFrom_ - first);
      if (first < markedTo_)
        markedTo_ -= qMin(removed, markedTo_ - first);
    }
  } else if ((type & SC_MOD_INSERTTEXT) && linesAdded > 0) {
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    if (!records_.empty()) {
      // A break at the start of row 4 pushes the old text down, so the new record goes in at 4 and
      // the old one moves to 5 with its text. A break further inside row 4 leaves its record in
      // place and puts the new one at 5.
      const bool atRowStart = SendScintilla(SCI_POSITIONFROMLINE, line) == position;
      const int at = qMin(int(records_.size()), atRowStart ? line : line + 1);
      records_.insert(records_.begin() + at, size_t(linesAdded), TRowRecord(rkNone));
    }
    if (line < markedFrom_)
      markedFrom_ += linesAdded;
    if (line < markedTo_)
      markedTo_ += linesAdded;
    if (comparison_)
      viewport()->update();
  }
  // Never fewer records than rows, whatever the notification order.
  if (!records_.empty() && !(type & SC_MOD_BEFOREDELETE)) {
    // Both lengths are brought together after the change, so code that walks rows and records in
    // parallel can rely on matching indexes.
    const size_t lines = size_t(SendScintilla(SCI_GETLINECOUNT));
    if (records_.size() != lines)
      records_.resize(lines, TRowRecord(rkNone));
  }
  if (document_ && (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
    SideChanged(linesAdded);
}

// Starts a refill that must be closed by EndRows: until then updates are held, undo is off and
// ModifiedRows ignores changes. The size is only a reservation that spares the control repeated
// growing.
void TSynEditExDiff::BeginRows(qsizetype bytes) {
  BeginUpdate();
  settingRows_ = true;
  records_.clear();
  records_.shrink_to_fit();
  markedFrom_ = markedTo_ = 0;
  // A read-only control refuses changes made by messages as well, so the lock is lifted for the
  // refill and put back afterwards.
  const bool ro = isReadOnly();
  if (ro)
    SendScintilla(SCI_SETREADONLY, 0);
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  SendScintilla(SCI_CLEARALL);
  SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(bytes + 16));
  if (ro)
    SendScintilla(SCI_SETREADONLY, 1);
}

// Pieces are simply joined, so one may end in the middle of a line. The length is passed along,
// and the bytes need no terminating zero.
void TSynEditExDiff::AppendRowText(QByteArrayView piece) {
  if (piece.isEmpty())
    return;
  const bool ro = isReadOnly();
  if (ro)
    SendScintilla(SCI_SETREADONLY, 0);
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(piece.size()), piece.data());
  if (ro)
    SendScintilla(SCI_SETREADONLY, 1);
}

void TSynEditExDiff::EndRows(std::vector<TRowRecord> records) {
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  // The undo history is emptied so that undo cannot go back behind the newly filled text to
  // positions that no longer exist.
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_GOTOPOS, 0L);
  settingRows_ = false;
  records_ = std::move(records);
  // A non-empty list is brought to the number of lines, with rkNone for the missing ones. An empty
  // list must stay empty, since that is the sign for plain text.
  if (!records_.empty())
    records_.resize(size_t(SendScintilla(SCI_GETLINECOUNT)), TRowRecord(rkNone));
  RefreshRows();
  EndUpdate();
}

TLinesCopy TSynEditExDiff::Copy(bool fileRowsOnly) const {
  if (RowCount() == 0)
    return {};
  if (!fileRowsOnly || !MitFarbigenZeilen || records_.empty())
    return TLinesCopy::FromUtf8(Utf8Text(), true);
  // Keeps rows with a line number and rows without a record, which hold freshly typed text. A row
  // with a record and number 0 is a filler and drops out: numbers 1, 0, 2 give a copy of two
  // lines.
  return TLinesCopy::FromUtf8(Utf8Text(), true, [this](int row) {
    const TRowRecord r = Record(row);
    return RowKindOf(r) == rkNone || RowTagOf(r) != 0;
  });
}

TLinesCopy TSynEditExDiff::FileRows() const { return Copy(true); }

void TSynEditExDiff::LinesClearAll() {
  ShowComparison(false);
  BeginRows(0);
  EndRows({});
}

void TSynEditExDiff::LoescheObjekte(int von, int bis) {
  for (int i = qMax(0, von); i <= bis && size_t(i) < records_.size(); ++i)
    records_[size_t(i)] = rkNone;
  RefreshRows();
}

// Gives records to the first unbroken run of rows without one; a later run waits for the next
// call. The number is the row's position, which is never 0, so typed rows are not mistaken for
// fillers when the file's rows are collected.
void TSynEditExDiff::ErzeugeObjekte() {
  if (!comparison_ || records_.empty())
    return;
  const int rows = RowCount();
  int i = 0;
  while (i < rows && size_t(i) < records_.size() && records_[size_t(i)] != rkNone)
    ++i;
  for (; i < rows && size_t(i) < records_.size() && records_[size_t(i)] == rkNone; ++i)
    records_[size_t(i)] = MakeRow(rkEdited, i + 1);
  RefreshRows();
}

// Numbers the rows without a record from von to bis, both included. Starting at 7, three such rows
// get 7, 8 and 9. Starting at 0, the number stays 0 and the rows become fillers. Rows that already
// have a record are passed over and use up no number.
void TSynEditExDiff::ErzeugeObjekte(int von, int bis, int aTag) {
  for (int i = qMax(0, von); i <= bis && size_t(i) < records_.size(); ++i) {
    if (records_[size_t(i)] != rkNone)
      continue;
    records_[size_t(i)] = MakeRow(rkEdited, qMax(0, aTag));
    if (aTag > 0)
      ++aTag;
  }
  RefreshRows();
}

int TSynEditExDiff::MarkerFor(const QColor &c) {
  const auto it = markers_.constFind(c.rgb());
  if (it != markers_.constEnd())
    return *it;
  // Markers are handed out in the order in which colours first appear: the first gets 20, the next
  // 21.
  const int marker = FirstColorMarker + int(markers_.size());
  if (marker > 31)
    return -1;
  markerDefine(Background, marker);
  setMarkerBackgroundColor(c, marker);
  markers_.insert(c.rgb(), marker);
  return marker;
}

// Covers just the markers defined for colours, so clearing by this mask leaves the bookmarks on a
// row alone.
unsigned TSynEditExDiff::ColorMask() const {
  unsigned mask = 0;
  for (const int marker : std::as_const(markers_))
    mask |= 1u << marker;
  return mask;
}

// Records change without any marker being set here; the repaint asked for leads to MarkShownRows,
// which brings the markers up to date.
void TSynEditExDiff::RefreshRows() { viewport()->update(); }

void TSynEditExDiff::UnmarkRows(int from, int to) {
  const unsigned mask = ColorMask();
  if (!mask)
    return;
  const int lines = int(SendScintilla(SCI_GETLINECOUNT));
  for (int i = qMax(0, from), end = qMin(to, lines); i < end; ++i) {
    const unsigned has = unsigned(SendScintilla(SCI_MARKERGET, i)) & mask;
    // The shift ends the loop as soon as no higher marker is left on the row. The end row to is
    // not included.
    for (int m = FirstColorMarker; has >> m; ++m)
      if (has & (1u << m))
        SendScintilla(SCI_MARKERDELETE, i, m);
  }
}

// Only the rows on the screen, and a screen above and below them, carry colour markers.
void TSynEditExDiff::MarkShownRows() {
  const int lines = int(SendScintilla(SCI_GETLINECOUNT));
  int from = 0, to = 0;
  if (comparison_) {
    // With row 100 at the top and 40 lines on the screen, screen is 41 and rows 59 to 181 are
    // marked. The margin on both sides keeps short scrolls within rows that already have their
    // colour.
    const int first = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    const int screen = int(SendScintilla(SCI_LINESONSCREEN)) + 1;
    from = qMax(0, first - screen);
    to = qMin(lines, first + 2 * screen);
  }
  // Clears the old range where it lies outside the new one. Going from 59..182 to 159..282, ends
  // not included, rows 59 to 158 lose their markers. With the comparison off, both new bounds are
  // 0 and the second call clears the whole old range.
  if (markedFrom_ < markedTo_) {
    UnmarkRows(markedFrom_, qMin(markedTo_, from));
    UnmarkRows(qMax(markedFrom_, to), markedTo_);
  }
  markedFrom_ = from;
  markedTo_ = to;
  for (int i = from; i < to; ++i) {
    const QColor back = RowColor(i);
    const int want = back.isValid() ? MarkerFor(back) : -1;
    const unsigned has = unsigned(SendScintilla(SCI_MARKERGET, i)) & ColorMask();
    // A row that already has exactly the wanted marker, or rightly none, is left alone, so
    // repainting an unchanged view changes no markers.
    if (has == (want >= 0 ? 1u << want : 0u))
      continue;
    for (int m = FirstColorMarker; has >> m; ++m)
      if (has & (1u << m))
        SendScintilla(SCI_MARKERDELETE, i, m);
    if (want >= 0)
      SendScintilla(SCI_MARKERADD, i, want);
  }
}

// Reads the colour from the marker on the row, not from its record, so a row outside the marked
// range gives an invalid colour even if it differs.
QColor TSynEditExDiff::PaintedColor(int row) const {
  const unsigned has = unsigned(SendScintilla(SCI_MARKERGET, row)) & ColorMask();
  for (auto it = markers_.constBegin(); it != markers_.constEnd(); ++it)
    if (has & (1u << it.value()))
      return QColor::fromRgb(it.key());
  return QColor();
}

void TSynEditExDiff::paintEvent(QPaintEvent *e) {
  // Markers set here are in place for the painting that follows.
  if (comparison_ || markedFrom_ < markedTo_)
    MarkShownRows();
  // The numbers must follow the control's own painting, which would otherwise cover them.
  TSynEditEx::paintEvent(e);
  if (comparison_)
    PaintNumbers();
}

// The gutter's numbers of the rows shown: the lines' numbers in their files.
void TSynEditExDiff::PaintNumbers() {
  const int left = marginWidth(0), width = marginWidth(MarginNumbers);
  if (width <= 0)
    return;
  QPainter p(viewport());
  QFont font = GutterFont();
  // The constructor may set the gutter font in pixels, and Qt then reports a point size of -1; the
  // real size is asked of the font's metrics instead.
  if (font.pointSizeF() <= 0)
    font.setPointSizeF(QFontInfo(font).pointSizeF());
  p.setFont(font);
  p.setPen(GutterFontColor().isValid() ? GutterFontColor() : palette().color(QPalette::WindowText));
  const QFontMetrics fm(font);
  const int lines = int(SendScintilla(SCI_GETLINECOUNT));
  const int first = int(SendScintilla(SCI_GETFIRSTVISIBLELINE));
  const int screen = int(SendScintilla(SCI_LINESONSCREEN)) + 1;
  const int height = int(SendScintilla(SCI_TEXTHEIGHT, 0L));
  const int ascent = QFontMetrics(EditorFont()).ascent();
  for (int v = first; v < first + screen; ++v) {
    const int row = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, v));
    if (row >= lines)
      break;
    const QString text = GutterText(row);
    if (text.isEmpty())
      continue;
    const int y = int(SendScintilla(SCI_POINTYFROMPOSITION, 0L, SendScintilla(SCI_POSITIONFROMLINE, row)));
    // Puts the number on the text's baseline but keeps its descent inside the row. With a text
    // ascent of 12, a row height of 14 and a gutter descent of 3, the limit is 11, and 11 is used
    // unless the gutter font's own ascent is larger.
    const int baseline = y + qMax(fm.ascent(), qMin(ascent, height - fm.descent()));
    p.drawText(left + width - 3 - fm.horizontalAdvance(text), baseline, text);
  }
}

// A filler row gets no number, so the gutter shows a gap where the file has no line. A row without
// a record shows its position until it is given one.
QString TSynEditExDiff::GutterText(int row) const {
  if (!comparison_)
    return QString::number(row + 1);
  const TRowRecord r = Record(row);
  if (RowKindOf(r) == rkNone)
    return QString::number(row + 1);
  return RowTagOf(r) ? QString::number(RowTagOf(r)) : QString();
}

bool TSynEditExDiff::RowPainted(int row) const { return comparison_ && RowColor(row).isValid(); }

void TSynEditExDiff::ShowComparison(bool on) {
  // Switching off twice does nothing, but switching on again is carried out, so the margin is set
  // up anew for each comparison.
  if (comparison_ == on && !on)
    return;
  comparison_ = on;
  if (on) {
    // A text margin stays free of the control's running numbers, which would count the filler
    // rows; PaintNumbers draws the files' numbers there instead.
    SendScintilla(SCI_SETMARGINTYPEN, MarginNumbers, SC_MARGIN_RTEXT);
  } else {
    // Dropping the records loses which rows are fillers, so whoever still needs the file's rows
    // has to fetch them before switching off.
    records_.clear();
    records_.shrink_to_fit();
    UnmarkRows(markedFrom_, markedTo_);
    markedFrom_ = markedTo_ = 0;
    setMarginType(MarginNumbers, NumberMargin);
    SetShowLineNumbers(true);
  }
  RefreshRows();
}

// ---------------------------------------------------------------- loading and saving

void TSynEditExDiff::Load(TLinesCopy &Lines12, const QString &aPathname) {
  Unbind();
  QByteArray bytes;
  TTextDocuments::THold document = DocumentOf(aPathname, bytes);
  // The bytes tell where the document came from: filled, the file was read just now for this side;
  // null, the document was already open and its current text counts.
  const bool readNow = !bytes.isNull();
  if (document && !readNow) {
    // The document of another view, as it stands, not the file's.
    Lines12 = TLinesCopy::FromText(document->Text());
    Encoding = document->Encoding;
    LineBreak = document->LineBreak;
    ByteOrderMark = document->ByteOrderMark;
  } else if (document) {
    // Read now for the side: its lines are the document's text.
    TCompareSide side = ReadCompareSide(std::move(bytes));
    Lines12 = std::move(side.Lines);
    Encoding = document->Encoding;
    LineBreak = side.LineBreak;
    ByteOrderMark = side.ByteOrderMark;
  } else {
    try {
      TCompareSide side = ReadCompareSide(SourceFile::ReadFileBytes(aPathname));
      Lines12 = std::move(side.Lines);
      Encoding = TFEditForm::EncodingOfLoaded(side.Encoding, SourceFile::IsAscii(Lines12.Bytes()));
      LineBreak = side.LineBreak;
      ByteOrderMark = side.ByteOrderMark;
    } catch (const Exception &e) {
      LogExceptionSilent(e, QStringLiteral("TSynEditExDiff.Load: ") + aPathname);
    }
  }
  if (Encoding.isEmpty())
    Encoding = QStringLiteral("ANSI");
  if (LineBreak.isEmpty())
    LineBreak = SourceFile::LF;
  BeginUpdate();
  ShowComparison(false);
  ShowCopy(Lines12);
  Pathname = aPathname;
  Written = false;
  MitFarbigenZeilen = false;
  // Needs the new Pathname, since the highlighter is chosen by its extension.
  SetHighlighter();
  SetzeModified(false);
  EndUpdate();
  if (document) {
    // A document read for the side holds what the side shows.
    Bind(std::move(document), readNow ? TLead::Same : TLead::Document);
  }
  setFocus();
}

// The copy ends every line with LF, whereas the control would show a further empty row after a
// final one. Two lines "a" and "b" are 4 bytes in the copy; 3 are shown and make two rows.
void TSynEditExDiff::ShowCopy(const TLinesCopy &copy) {
  const QByteArray &bytes = copy.Bytes();
  // The rows without the LF after the last one, in pieces.
  const qsizetype n = qMax<qsizetype>(0, bytes.size() - 1);
  BeginRows(n);
  constexpr qsizetype piece = qsizetype(1) << 20;
  for (qsizetype at = 0; at < n; at += piece)
    AppendRowText(QByteArrayView(bytes).sliced(at, qMin(piece, n - at)));
  // A single empty line is a row of its own, not an empty side.
  std::vector<TRowRecord> records;
  if (copy.Count() == 1 && n == 0)
    records.push_back(MakeRow(rkSame, 1));
  EndRows(std::move(records));
}

// Hands back in lines what the side holds, whether or not a file is written. The result is true
// also when there was nothing to write, and false only when writing failed.
bool TSynEditExDiff::Save(bool MitBackup, TLinesCopy &lines) {
  lines.clear();
  if (MitFarbigenZeilen) {
    // The file holds the rows with a line number: filler rows go, the colours too.
    const bool modified = Modified();
    const int top = TopLine(), caretX = CaretX(), caretY = CaretY();
    // Counts the file's rows up to and including the caret's. With the caret in row 10 and three
    // fillers among those ten, it comes to stand in row 7; from a filler it goes to the nearest
    // file row above.
    int caretRow = 0;
    for (int i = 0, rows = qMin(caretY, RowCount()); i < rows; ++i) {
      const TRowRecord r = Record(i);
      if (RowKindOf(r) == rkNone || RowTagOf(r) != 0)
        ++caretRow;
    }
    // Has to come before the next two lines: with the flag cleared or the records gone, the filler
    // rows would be taken for empty lines of the file.
    lines = FileRows();
    MitFarbigenZeilen = false;
    ShowComparison(false);
    ShowCopy(lines);
    // The refill starts the text afresh, so the mark read before it is set again; the decision
    // whether to write depends on it.
    SetModified(modified);
    SetTopLine(qMin(top, qMax(1, lines.Count())));
    if (!lines.isEmpty())
      SetCaretXY(caretX, qBound(1, caretRow, lines.Count()));
  } else {
    lines = Copy(false);
  }
  // A document a source editor shows keeps the side's edits: the editor saves them.
  if (!(document_ ? document_->Modified() : Modified()) || Pathname.isEmpty() || DocumentInEditor())
    return true;
  // Every line followed by the file's own line break.
  QString text = QString::fromUtf8(lines.Bytes());
  // Inside the program the lines are parted by LF alone; the file gets back the break it was
  // loaded with.
  if (LineBreak != SourceFile::LF)
    text.replace(u'\n', LineBreak);
  // Text the file's encoding cannot hold is written as UTF-8 rather than lost.
  if (!SourceFile::CanEncode(text, Encoding)) {
    Encoding = QStringLiteral("UTF-8");
    ByteOrderMark = false;
  }
  try {
    const bool backup = MitBackup && SourceFile::ExtractFileExt(Pathname).size() >= 2;
    SourceFile::WriteFile(Pathname, SourceFile::EncodeMarked(text, Encoding, ByteOrderMark), backup);
    Written = true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    // The modified mark stays as it was, so the edits still count as unsaved.
    return false;
  }
  // The document hears of the writing first, because SetzeModified takes the mark from the
  // document when there is one.
  DocumentWritten(lines);
  SetzeModified(false);
  DocumentHost()->StatusMessage(
      Pathname + u' ' + (TFEditForm::LNGSaved.isEmpty() ? QStringLiteral("gespeichert") : TFEditForm::LNGSaved), 0);
  return true;
}

// ---------------------------------------------------------------- block copies

void TSynEditExDiff::SelectRows(int von, int bis) {
  const long start = SendScintilla(SCI_POSITIONFROMLINE, von);
  long end;
  if (bis >= RowCount() - 1)
    end = SendScintilla(SCI_GETLENGTH);
  else
    end = SendScintilla(SCI_GETLINEENDPOSITION, bis);
  SendScintilla(SCI_SETSEL, start, end);
}

bool TSynEditExDiff::KopiereInsClipboard(int von, int bis) {
  SelectRows(von, bis);
  const QString text = selectedText();
  QClipboard *clip = QApplication::clipboard();
  if (!text.isEmpty())
    clip->setText(text);
  else
    clip->clear();
  SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
  // True only for a single empty row. Three empty rows still give two line breaks as text and are
  // pasted like any other block.
  return text.isEmpty();
}

void TSynEditExDiff::EinfuegenVomClipboard(bool LeeresClipboard, int von, int bis, int aNr) {
  // Replacing text drops and adds records inside the block. With all of them cleared first,
  // whichever remain are rkNone, and ErzeugeObjekte numbers the whole block.
  for (int i = von; i <= bis && size_t(i) < records_.size(); ++i)
    records_[size_t(i)] = rkNone;
  SelectRows(von, bis);
  if (LeeresClipboard) {
    removeSelectedText();
    QApplication::clipboard()->clear();
  } else {
    replaceSelectedText(QApplication::clipboard()->text());
  }
  // aNr is the number of the block's first row on the other side. If that row is a filler, aNr is
  // 0 and the rows here become fillers too; this is how copying a gap across removes lines from
  // the file.
  ErzeugeObjekte(von, bis, aNr);
  // Rows numbered 0 are filler rows now: the open document loses the lines they stood for.
  if (document_ && !behind_)
    SyncToDocument();
  SetzeModified(true);
  viewport()->update();
}

void TSynEditExDiff::DoUndo() {
  undo();
  // Rows brought back by undo come in as inserted text without records, so they are given some
  // here.
  ErzeugeObjekte();
}

void TSynEditExDiff::DoRedo() {
  redo();
  ErzeugeObjekte();
}

// ---------------------------------------------------------------- status and look

void TSynEditExDiff::SetzeModified(bool Value) {
  // A view of an open document shows the document's mark.
  SetModified(document_ ? document_->Modified() : Value);
  ZeigeDateiname();
}

void TSynEditExDiff::ZeigeDateiname() {
  if (!PCaption)
    return;
  QString text = u' ' + Pathname;
  if (Modified())
    text += u'*';
  PCaption->setText(FitPathToWidth(text, QFontMetrics(PCaption->font()), PCaption->width()));
  PCaption->setToolTip(Pathname);
}

QString TSynEditExDiff::EncodingAsString(const QString &aEncoding) { return SourceFile::EncodingAsString(aEncoding); }

QString TSynEditExDiff::EncodingName() const { return SourceFile::EncodingName(Encoding, ByteOrderMark); }

QString TSynEditExDiff::LinebreakAsString() const { return SourceFile::LinebreakAsString(LineBreak); }

void TSynEditExDiff::SetHighlighter() {
  TSynEditEx::SetHighlighter(Configured::Highlighter(SourceFile::ExtractFileExt(Pathname).toLower()));
}

void TSynEditExDiff::ChangeStyle() {
  const bool dark = Configured::IsDark();
  fLineModClr = dark ? Rgb(135, 135, 135) : Rgb(224, 224, 224);
  fYellowGray = dark ? Rgb(149, 149, 81) : Rgb(79, 115, 151);
  fSilveryGray = dark ? Rgb(119, 119, 119) : Rgb(49, 162, 22);
  ApplyGutterColor(hasFocus());
  // Markers keep the colour they were defined with: the next painting defines them anew.
  UnmarkRows(markedFrom_, markedTo_);
  markedFrom_ = markedTo_ = 0;
  // Only after UnmarkRows: its mask is made from this table, and with the table empty the old
  // markers would stay on their rows.
  markers_.clear();
  RefreshRows();
}

void TSynEditExDiff::ApplyGutterColor(bool focused) { setMarginsBackgroundColor(focused ? fYellowGray : fSilveryGray); }

void TSynEditExDiff::focusInEvent(QFocusEvent *e) {
  TSynEditEx::focusInEvent(e);
  ApplyGutterColor(true);
  if (myOwner)
    myOwner->SideEntered(this);
  EditorStatusChange(scAll);
}

void TSynEditExDiff::focusOutEvent(QFocusEvent *e) {
  TSynEditEx::focusOutEvent(e);
  ApplyGutterColor(false);
}

void TSynEditExDiff::CodeEditKeyUp(QKeyEvent *e) {
  if (myOwner && myOwner->FilesCompared) {
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The caret keys may have scrolled this side, so the other follows. Leaving at once is right
      // here, as these keys add no rows.
      myOwner->SyncScroll(this);
      return;
    default:
      break;
    }
  }
  const bool ctrlOnly =
      (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) ==
      Qt::ControlModifier;
  // Enter and a plain Ctrl+V can bring in new rows, which ModifiedRows left without records; they
  // get them once the key is released.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || (e->key() == Qt::Key_V && ctrlOnly))
    ErzeugeObjekte();
}

void TSynEditExDiff::EditorStatusChange(TSynStatusChanges Changes) {
  if (!myOwner)
    return;
  auto set = [this](int panel, const QString &text) {
    // Setting a label only when its text differs spares needless repaints, as this runs on every
    // caret movement.
    if (QLabel *l = myOwner->StatusPanel(panel); l && l->text() != text)
      l->setText(text);
  };
  const QString line = TFEditForm::LNGLine.isEmpty() ? QStringLiteral("Zeile") : TFEditForm::LNGLine;
  const QString column = TFEditForm::LNGColumn.isEmpty() ? QStringLiteral("Spalte") : TFEditForm::LNGColumn;
  set(0, line + QStringLiteral(": ") + QString::number(CaretY()).rightJustified(4) + QStringLiteral("  ") + column +
             QStringLiteral(": ") + QString::number(CaretX()).rightJustified(3));
  if (Changes & scModified) {
    // The side's own caption shows the mark; a source editor of the same file keeps its own.
    set(1, ModifiedStrs[Modified() ? 1 : 0]);
    ZeigeDateiname();
  }
  set(2, InsertModeStrs[InsertMode() ? 1 : 0]);
  // a side without a file has neither encoding nor line break
  set(3, Encoding.isEmpty() || LineBreak.isEmpty() ? QString()
                                                   : u' ' + EncodingName() + u'/' + LinebreakAsString() + u' ');
  UpdateState();
}

void TSynEditExDiff::UpdateState() {
  // Both sides share the commands and the popup menu, so only the side with the focus may set
  // their state.
  if (!myOwner || !hasFocus())
    return;
  const bool canUndo = isUndoAvailable(), canRedo = isRedoAvailable(), sel = SelAvail();
  const bool paste = CanPaste();
  IDocumentHost *host = DocumentHost();
  host->SetCommandEnabled(TCommand::Undo, canUndo);
  host->SetCommandEnabled(TCommand::Redo, canRedo);
  for (TCommand c : {TCommand::Cut, TCommand::Copy, EditorCommand::CopyRTF, EditorCommand::CopyHTML,
                     EditorCommand::CopyHTMLAsText, EditorCommand::CopyNumbered, EditorCommand::CopyRtfNumbered})
    host->SetCommandEnabled(c, sel);
  host->SetCommandEnabled(TCommand::Paste, paste);
  SetMenuItemEnabled(myOwner->MIUndo, canUndo);
  SetMenuItemEnabled(myOwner->MIRedo, canRedo);
  SetMenuItemEnabled(myOwner->MICut, sel);
  SetMenuItemEnabled(myOwner->MICopy, sel);
  SetMenuItemEnabled(myOwner->MIPaste, paste);
}
