#pragma once
// One side of the text-compare window: an editor control that loads and saves one file and keeps
// with every row a line object that tells the row's colour and its line number in the file
// (0 for a filler row that stands opposite lines of the other side). While a comparison is shown
// the rows are painted in their colours and the gutter shows the file's line numbers.
//
// The line objects are packed records of four bytes, kept only while a comparison is shown
// (without one every row is a plain row numbered by its place); colours and numbers are put on
// the screen for the rows shown, when they are painted, so the cost per row stays small.
#include "document/TTextDocument.h"
#include "document/TTextDocuments.h"
#include "editor/TSynEditEx.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class TFTextDiff;
class TLinesCopy;

// What a row stands for; its colour follows from it.
enum TRowKind : quint32 {
  rkNone = 0, // a row without line object (made by an edit)
  rkSame,     // an unchanged line
  rkAdd,
  rkMod,
  rkDel,
  rkEdited, // a row an edit made, given its object afterwards
};

// A row's record: its kind in the low bits, the line number in the file (0 for a filler row)
// above them.
using TRowRecord = quint32;
constexpr int RowKindBits = 3;
inline TRowRecord MakeRow(TRowKind kind, int tag) { return (quint32(tag) << RowKindBits) | kind; }
inline TRowKind RowKindOf(TRowRecord r) { return TRowKind(r & ((1u << RowKindBits) - 1)); }
inline int RowTagOf(TRowRecord r) { return int(r >> RowKindBits); }

// A row's line object as the side reports it.
struct TLineObj {
  bool Spezial = false; // painted in BackClr
  QColor BackClr;
  int Tag = 0; // 1-based line number in the file; 0 for a filler row
};

class TSynEditExDiff : public TSynEditEx {
  Q_OBJECT
public:
  TSynEditExDiff(TFTextDiff *AOwner, int aNr, QWidget *parent);
  ~TSynEditExDiff() override;

  TFTextDiff *myOwner = nullptr;
  QColor fLineModClr, fYellowGray, fSilveryGray;
  QString ModifiedStrs[2];        // not modified (empty), modified
  QString InsertModeStrs[2];      // overwrite, insert
  QString Encoding;               // "ANSI", "UTF-8" or "UTF-16"
  QString LineBreak;              // the file's line break
  bool ByteOrderMark = false;     // the file began with one: a UTF-8 file is written with it again
  bool MitFarbigenZeilen = false; // a comparison with coloured rows is shown
  int Nr = 0;                     // 1 or 2
  QString Pathname;
  bool Written = false; // this side wrote its file since it was loaded
  QLabel *PCaption = nullptr;

  // Loads the file into Lines12 (the window's compare copy) and shows it; a file that cannot
  // be read is logged and the side shows what Lines12 held. A file open in a source editor is
  // that editor's document as it stands, unsaved edits included, and the side becomes a view
  // of it (see BoundDocument).
  void Load(TLinesCopy &Lines12, const QString &aPathname);
  // Removes filler rows and colours, then writes the file when modified; false when writing
  // failed (shown in an error box), the side then stays modified. lines: the side's lines as
  // it shows them afterwards (the window's compare copy). A side that is a view of an open
  // document writes nothing: the document keeps the edits (see SaveDocument).
  bool Save(bool MitBackup, TLinesCopy &lines);

  // --- the side as a view of the document of its file ---
  // The document of the file, which the side shares with the other views of the file (none for
  // a file that could not be read, a read-only one, or one still being read by an editor): each
  // edit on the side is in the document at once, and each change of the document on the side;
  // the side's modified mark is the document's.
  TTextDocument *BoundDocument() const { return document_.data(); }
  // A source editor shows the bound document: it, not the side, writes the file.
  bool DocumentInEditor() const;
  // A view outside the side's window (an editor, another comparison) holds the bound document.
  bool DocumentHeldElsewhere() const;
  // Saves the bound document as the source editor that shows it does; false when it was not
  // written or no editor shows it.
  bool SaveDocument(bool MitBackup);
  // Takes the changes of the document made while the side showed only the differences.
  void CatchUp();
  // The side is closed: it no longer holds the document or follows it.
  void LetDocumentGo() { Unbind(); }
  // The rows that are lines of the file (every row but the filler rows), in order.
  std::vector<int> FileRowIndices() const;

  // The rows: the lines of the control (no empty last row after a final line break).
  int RowCount() const;
  // The line object of a 0-based row; none when the editor has no rows or the row has none.
  // An index outside the rows raises an error.
  std::optional<TLineObj> GetLineObj(int index) const;
  TRowRecord Record(int row) const;
  // Replaces all rows, in one step (no undo): the text in UTF-8 pieces with LF between the rows
  // (none after the last), then the rows' records (none: plain rows).
  void BeginRows(qsizetype bytes);
  void AppendRowText(QByteArrayView piece);
  void EndRows(std::vector<TRowRecord> records);
  // The rows as a compare copy; without the filler rows when fileRowsOnly.
  TLinesCopy Copy(bool fileRowsOnly) const;
  // Shows the lines of a copy as plain rows.
  void ShowCopy(const TLinesCopy &copy);
  void LinesClearAll();
  void LoescheObjekte(int von, int bis);
  // Gives the rows without object, from the first such row on, objects in the modified colour
  // numbered with their own row; only while a comparison is shown.
  void ErzeugeObjekte();
  void ErzeugeObjekte(int von, int bis, int aTag);
  // Copies rows von..bis to the clipboard; true when they held no text (the clipboard is then
  // cleared).
  bool KopiereInsClipboard(int von, int bis);
  void EinfuegenVomClipboard(bool LeeresClipboard, int von, int bis, int aNr);
  void DoUndo();
  void DoRedo();
  // Switches the coloured rows and the file numbers in the gutter on or off.
  void ShowComparison(bool on);
  // Repaints the rows' colours and gutter texts from their objects.
  void RefreshRows();
  // The colour of a row's own, invalid for a row in the side's background.
  QColor RowColor(int row) const;

  void SetzeModified(bool Value);
  void ZeigeDateiname();
  void UpdateState();
  void ChangeStyle();
  void SetHighlighter();
  void EditorStatusChange(TSynStatusChanges Changes);
  static QString EncodingAsString(const QString &aEncoding);
  QString LinebreakAsString() const;
  // Encoding as the status bar names it: "UTF-8 BOM" for UTF-8 with its mark.
  QString EncodingName() const;
  // The number the gutter shows for the row while a comparison is shown.
  QString GutterText(int row) const;
  // The row is painted in a colour of its own.
  bool RowPainted(int row) const;
  // The row's text (no line break).
  QString Row(int index) const { return Line(index); }
  // The lines of the file as the side holds them now: every row but the filler rows.
  TLinesCopy FileRows() const;
  // The colour the row is painted in on the screen now (invalid: none of its own); for rows
  // shown only.
  QColor PaintedColor(int row) const;

protected:
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void paintEvent(QPaintEvent *e) override;

private:
  // --- the view of the open document (TSynEditExDiffDocument.cpp) ---
  // The document of the path for the side, the open one or one read now (bytes: the file as
  // read for it, null for an open one); none when there is none to be a view of.
  static TTextDocuments::THold DocumentOf(const QString &path, QByteArray &bytes);
  // Becomes a view of the document: the side's text goes into it (Side: the side holds edits of
  // its own), the document's onto the side (Document), or neither (Same: both hold one text).
  enum class TLead { Side, Document, Same };
  void Bind(TTextDocuments::THold document, TLead lead);
  void Unbind();
  void DocumentTookFile(TTextDocument *document);
  void DocumentLinesChanged(int first, int removed, int added);
  // Before and after a change of the side's rows: the lines of the file it changed go into the
  // document.
  void SideChanging(int position, int length, bool deletion);
  void SideChanged(int linesAdded);
  bool IsFileRow(int row) const;
  bool FileRowWithin(int row) const; // for a row from 0 to RowCount() - 1
  // The side is the only view that holds its document.
  bool DocumentAlone() const;
  // Puts the edits the side kept to itself into the document.
  void CatchUpDocument();
  // The side wrote its file with these lines: the document is saved.
  void DocumentWritten(const TLinesCopy &lines);
  int FileRowsIn(int from, int to) const; // rows from .. to - 1
  std::vector<int> RowsOfFileLines(int first, int last) const;
  // The file's lines first .. first + count - 1 on the side become lines.
  void ReplaceFileRows(int first, int count, const QStringList &lines);
  // The whole text, through the lines between the common first and last lines of both.
  void SyncFromDocument();
  void SyncToDocument();
  // The modified mark follows the document's once the change that is told has ended.
  void FollowModifiedMark();
  QPointer<TTextDocument> document_;
  TTextDocuments::THold hold_; // the side's hold on document_
  QList<QMetaObject::Connection> documentLinks_;
  bool applying_ = false; // a change of one view is being put into the other
  bool stale_ = false;    // the document changed while only the differences were shown
  bool behind_ = false;   // edits made while the side alone held the document are not in it
  bool followQueued_ = false;
  struct TPendingChange {
    bool valid = false, consistent = false, alone = false;
    int rowFirst = 0, rowLast = 0, fileFirst = 0, fileCount = 0;
  } pending_;

  void ModifiedRows(int position, int type, int length, int linesAdded);
  void CodeEditKeyUp(QKeyEvent *e);
  void SelectRows(int von, int bis);
  int MarkerFor(const QColor &c);
  unsigned ColorMask() const;
  void ApplyGutterColor(bool focused);
  // Puts the colour markers on the rows shown now and takes them off the rows no longer shown.
  void MarkShownRows();
  void UnmarkRows(int from, int to);
  void PaintNumbers();

  std::vector<TRowRecord> records_;   // one per row while a comparison is shown, else none
  QHash<QRgb, int> markers_;          // background markers by colour
  int markedFrom_ = 0, markedTo_ = 0; // the rows that may carry colour markers
  bool comparison_ = false;
  bool settingRows_ = false; // the rows are being replaced as a whole
};
