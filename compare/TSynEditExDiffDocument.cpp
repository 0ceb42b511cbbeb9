// A compare side as a view of the document of its file, which the side shares with the source
// editor of the file and other comparisons of it: no view holds a second copy of the file. Each
// change is put into the other views at once as the lines of the file it changed. While a source
// editor shows the document, nothing is written for the side: the document keeps the edits, with
// its modified mark, disk time and reload question, until the user saves it; a side whose
// document no editor shows writes the file itself, as a comparison does.
//
// The side's rows are the file's lines with filler rows between them while a comparison is
// shown; the file's lines are every row but those (IsFileRow), as saving the side writes them.
#include "compare/TSynEditExDiff.h"

#include "compare/TFTextDiff.h"
#include "compare/core/TLinesCopy.h"
#include "document/IDocumentHost.h"
#include "document/TFFormular.h"
#include "document/TTextDocument.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/SourceFile.h"

#include <QTimer>

namespace {

// While set, a change is being carried from one view into the other: the view it reaches does
// not carry it back.
class TApplying {
public:
  explicit TApplying(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~TApplying() { flag_ = was_; }
  TApplying(const TApplying &) = delete;
  TApplying &operator=(const TApplying &) = delete;

private:
  bool &flag_;
  bool was_;
};

// How many of the file's lines on the side (its rows) and of the document's lines are the same at
// the start and, of the rest, at the end.
void CommonEnds(const TSynEditExDiff &side, const std::vector<int> &rows, const ITextBuffer &lines, int &prefix,
                int &suffix) {
  const int n = int(rows.size()), d = lines.LineCount();
  prefix = 0;
  while (prefix < n && prefix < d && side.Row(rows[size_t(prefix)]) == lines.Line(prefix))
    ++prefix;
  suffix = 0;
  while (suffix < n - prefix && suffix < d - prefix &&
         side.Row(rows[size_t(n - 1 - suffix)]) == lines.Line(d - 1 - suffix))
    ++suffix;
}

} // namespace

TTextDocuments::THold TSynEditExDiff::DocumentOf(const QString &path, QByteArray &bytes) {
  bytes = QByteArray();
  if (path.isEmpty())
    return nullptr;
  bool made = false;
  TTextDocuments::THold document = DocumentHost()->TextDocuments().Hold(path, &made);
  if (made) {
    // The first view of the file reads it, with its tabs as they are, as a comparison shows
    // them; a source editor opened later reads it again as the editor does.
    try {
      bytes = SourceFile::ReadFileBytes(path);
      document->Load(path, bytes, 0);
    } catch (const Exception &e) {
      LogExceptionSilent(e, QStringLiteral("TSynEditExDiff.Load: ") + path);
      return nullptr;
    }
  }
  // A document still loading, or one never written (read-only), leaves the side on the file
  // itself.
  if (document->Loading() || document->ReadOnly)
    return nullptr;
  return document;
}

void TSynEditExDiff::Bind(TTextDocuments::THold held, TLead lead) {
  Unbind();
  hold_ = std::move(held);
  TTextDocument *document = hold_.get();
  document_ = document;
  Encoding = document->Encoding;
  LineBreak = document->LineBreak;
  ByteOrderMark = document->ByteOrderMark;
  documentLinks_ << connect(document, &TTextDocument::LinesChanged, this, &TSynEditExDiff::DocumentLinesChanged);
  documentLinks_ << connect(document, &TTextDocument::ModifiedChanged, this, [this] { FollowModifiedMark(); });
  documentLinks_ << connect(document, &TTextDocument::Joining, this, &TSynEditExDiff::CatchUpDocument);
  if (lead == TLead::Side)
    SyncToDocument();
  else if (lead == TLead::Document)
    SyncFromDocument();
  FollowModifiedMark();
}

void TSynEditExDiff::Unbind() {
  for (const QMetaObject::Connection &c : std::as_const(documentLinks_))
    disconnect(c);
  documentLinks_.clear();
  document_.clear();
  stale_ = behind_ = false;
  pending_ = TPendingChange();
  // The last view to let the document go ends it.
  hold_.reset();
}

void TSynEditExDiff::DocumentTookFile(TTextDocument *document) {
  if (document_ == document) {
    // Saved under another name: the edits went with it, and the side shows its own file as it
    // is on disk again.
    if (document->Pathname != Pathname) {
      Unbind();
      QTimer::singleShot(0, this, [this] {
        if (!myOwner || document_ || Pathname.isEmpty())
          return;
        Load(Nr == 2 ? myOwner->Lines2 : myOwner->Lines1, Pathname);
        myOwner->SetFilesCompared(false);
      });
    }
    return;
  }
  if (Pathname.isEmpty() || DocumentPath(document->Pathname) != DocumentPath(Pathname))
    return;
  // Another document took the side's file (a file read in the background, a document saved
  // under its name): the side becomes a view of that one, with its own unsaved edits. The
  // window that loads it is done with it once the events in the queue are.
  QPointer<TTextDocument> taken(document);
  QTimer::singleShot(0, this, [this, taken] {
    if (!taken || taken.data() == document_.data() || taken->Loading() || taken->ReadOnly ||
        DocumentHost()->TextDocuments().Find(Pathname) != taken.data())
      return;
    Bind(DocumentHost()->TextDocuments().Hold(Pathname), Modified() ? TLead::Side : TLead::Document);
  });
}

bool TSynEditExDiff::SaveDocument(bool MitBackup) {
  auto *window = document_ ? qobject_cast<TFFormular *>(document_->Window) : nullptr;
  if (!window)
    return false;
  DocumentHost()->DoSave(window, MitBackup);
  FollowModifiedMark();
  return document_ && !document_->Modified();
}

void TSynEditExDiff::DocumentWritten(const TLinesCopy &lines) {
  if (!document_)
    return;
  // The document holds what was written, the file's new time and the encoding it was written in.
  if (behind_) {
    TApplying applying(applying_);
    document_->SetText(QString::fromUtf8(lines.Bytes()));
    behind_ = false;
  }
  document_->Encoding = Encoding;
  document_->ByteOrderMark = ByteOrderMark;
  document_->NoteDiskAge();
  document_->SetModified(false);
}

bool TSynEditExDiff::DocumentInEditor() const { return document_ && document_->Window; }

bool TSynEditExDiff::DocumentHeldElsewhere() const {
  if (!document_)
    return false;
  int here = 1;
  if (myOwner)
    here = int(myOwner->CodeEdit1->BoundDocument() == document_.data()) +
           int(myOwner->CodeEdit2->BoundDocument() == document_.data());
  return DocumentHost()->TextDocuments().Views(document_.data()) > here;
}

void TSynEditExDiff::CatchUp() {
  if (document_ && stale_) {
    stale_ = false;
    SyncFromDocument();
    FollowModifiedMark();
  }
}

void TSynEditExDiff::FollowModifiedMark() {
  followQueued_ = false;
  if (document_ && Modified() != document_->Modified())
    SetzeModified(document_->Modified());
}

// ---------------------------------------------------------------- the file's lines on the side

bool TSynEditExDiff::IsFileRow(int row) const { return row >= 0 && row < RowCount() && FileRowWithin(row); }

bool TSynEditExDiff::FileRowWithin(int row) const {
  if (!MitFarbigenZeilen || records_.empty())
    return true;
  const TRowRecord r = Record(row);
  return RowKindOf(r) == rkNone || RowTagOf(r) != 0;
}

int TSynEditExDiff::FileRowsIn(int from, int to) const {
  to = qMin(to, RowCount());
  from = qMax(0, from);
  if (from >= to)
    return 0;
  if (!MitFarbigenZeilen || records_.empty())
    return to - from;
  int n = 0;
  for (int i = from; i < to; ++i)
    n += FileRowWithin(i);
  return n;
}

std::vector<int> TSynEditExDiff::FileRowIndices() const {
  std::vector<int> rows;
  const int count = RowCount();
  rows.reserve(size_t(count));
  for (int i = 0; i < count; ++i)
    if (FileRowWithin(i))
      rows.push_back(i);
  return rows;
}

// The rows of the file's lines first .. last (as far as there are), found in one walk.
std::vector<int> TSynEditExDiff::RowsOfFileLines(int first, int last) const {
  std::vector<int> rows;
  if (last < first)
    return rows;
  rows.reserve(size_t(last - first + 1));
  const int count = RowCount();
  if (!MitFarbigenZeilen || records_.empty()) {
    for (int k = first; k <= last && k < count; ++k)
      rows.push_back(k);
    return rows;
  }
  for (int row = 0, k = 0; row < count && k <= last; ++row)
    if (FileRowWithin(row)) {
      if (k >= first)
        rows.push_back(row);
      ++k;
    }
  return rows;
}

void TSynEditExDiff::ReplaceFileRows(int first, int count, const QStringList &lines) {
  const int n = FileRowsIn(0, RowCount());
  first = qBound(0, first, n);
  count = qBound(0, count, n - first);
  TApplying applying(applying_);
  if (count == lines.size()) {
    // Row for row: filler rows between them stay where they are.
    const std::vector<int> rows = RowsOfFileLines(first, first + count - 1);
    for (int i = 0; i < count; ++i)
      if (Row(rows[size_t(i)]) != lines.at(i))
        SetLine(rows[size_t(i)], lines.at(i));
    return;
  }
  const int rowCount = RowCount();
  const long length = SendScintilla(SCI_GETLENGTH);
  // The rows from the first line's row to the last line's, filler rows between them included;
  // past the last line, the row after it.
  const std::vector<int> ends =
      n > 0 ? RowsOfFileLines(qMin(first, n - 1), qMax(first, first + count - 1)) : std::vector<int>();
  const int r1 = first < n ? ends.front() : (n > 0 ? ends.back() + 1 : 0);
  const int r2 = count > 0 ? ends.back() + 1 : r1;
  QString text = lines.join(u'\n');
  long from, to;
  if (r1 < r2) {
    from = SendScintilla(SCI_POSITIONFROMLINE, r1);
    if (r2 < rowCount) {
      to = SendScintilla(SCI_POSITIONFROMLINE, r2);
      if (!lines.isEmpty())
        text += u'\n';
    } else {
      to = length;
      if (lines.isEmpty() && r1 > 0)
        from = SendScintilla(SCI_GETLINEENDPOSITION, r1 - 1);
    }
  } else if (r1 < rowCount) {
    from = to = SendScintilla(SCI_POSITIONFROMLINE, r1);
    text += u'\n';
  } else {
    from = to = length;
    if (rowCount > 0)
      text.prepend(u'\n');
  }
  if (from == to && text.isEmpty())
    return;
  const QByteArray bytes = text.toUtf8();
  SendScintilla(SCI_SETTARGETRANGE, from, to);
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

// ---------------------------------------------------------------- from the document to the side

void TSynEditExDiff::DocumentLinesChanged(int first, int removed, int added) {
  if (!document_ || applying_)
    return;
  // Rows of the differences only are no lines of the file: they follow once all rows are back.
  if ((myOwner && myOwner->NurUnterschiede) || isReadOnly()) {
    stale_ = true;
    return;
  }
  if (first < 0) {
    SyncFromDocument();
  } else {
    ITextBuffer &lines = document_->Lines();
    const int before = FileRowsIn(0, RowCount()), after = lines.LineCount();
    // The line after a final break is no line of the file.
    const int oldCount = qMax(0, qMin(first + removed, before) - first);
    const int newCount = qMax(0, qMin(first + added, after) - first);
    if (first > before || before - oldCount + newCount != after) {
      SyncFromDocument();
    } else {
      QStringList changed;
      changed.reserve(newCount);
      for (int i = 0; i < newCount; ++i)
        changed << lines.Line(first + i);
      ReplaceFileRows(first, oldCount, changed);
    }
  }
  if (!followQueued_) {
    followQueued_ = true;
    QTimer::singleShot(0, this, [this] { FollowModifiedMark(); });
  }
}

void TSynEditExDiff::SyncFromDocument() {
  if (!document_)
    return;
  ITextBuffer &lines = document_->Lines();
  const std::vector<int> rows = FileRowIndices();
  const int n = int(rows.size()), d = lines.LineCount();
  int prefix = 0, suffix = 0;
  CommonEnds(*this, rows, lines, prefix, suffix);
  if (prefix == n && prefix == d)
    return;
  QStringList changed;
  changed.reserve(d - prefix - suffix);
  for (int i = prefix; i < d - suffix; ++i)
    changed << lines.Line(i);
  ReplaceFileRows(prefix, n - prefix - suffix, changed);
}

// ---------------------------------------------------------------- from the side to the document

bool TSynEditExDiff::DocumentAlone() const {
  return document_ && DocumentHost()->TextDocuments().Views(document_.data()) == 1;
}

void TSynEditExDiff::CatchUpDocument() {
  if (!behind_)
    return;
  behind_ = false;
  SyncToDocument();
}

void TSynEditExDiff::SideChanging(int position, int length, bool deletion) {
  pending_ = TPendingChange();
  if (!document_ || applying_)
    return;
  // No other view holds the document: the side keeps its edits until one joins or it saves, so
  // that a key costs no walk over the whole text.
  if (DocumentAlone()) {
    pending_.valid = pending_.alone = true;
    return;
  }
  pending_.valid = true;
  pending_.rowFirst = int(SendScintilla(SCI_LINEFROMPOSITION, long(position)));
  pending_.rowLast = deletion ? int(SendScintilla(SCI_LINEFROMPOSITION, long(position + length))) : pending_.rowFirst;
  pending_.fileFirst = FileRowsIn(0, pending_.rowFirst);
  pending_.fileCount = FileRowsIn(pending_.rowFirst, pending_.rowLast + 1);
  pending_.consistent = FileRowsIn(0, RowCount()) == document_->Lines().LineCount();
}

void TSynEditExDiff::SideChanged(int linesAdded) {
  const TPendingChange change = std::exchange(pending_, TPendingChange());
  if (!change.valid || !document_ || applying_)
    return;
  if (change.alone) {
    behind_ = true;
    if (!document_->Modified())
      document_->SetModified(true);
    return;
  }
  {
    TApplying applying(applying_);
    if (!change.consistent) {
      SyncToDocument();
    } else {
      QStringList changed;
      const int rows = RowCount();
      for (int row = change.rowFirst; row <= change.rowLast + linesAdded && row < rows; ++row)
        if (FileRowWithin(row))
          changed << Row(row);
      document_->Lines().ReplaceLines(change.fileFirst, change.fileCount, changed);
      if (FileRowsIn(0, RowCount()) != document_->Lines().LineCount())
        SyncToDocument();
    }
  }
  if (!followQueued_) {
    followQueued_ = true;
    QTimer::singleShot(0, this, [this] { FollowModifiedMark(); });
  }
}

void TSynEditExDiff::SyncToDocument() {
  if (!document_)
    return;
  TApplying applying(applying_);
  ITextBuffer &lines = document_->Lines();
  const std::vector<int> rows = FileRowIndices();
  const int n = int(rows.size()), d = lines.LineCount();
  int prefix = 0, suffix = 0;
  CommonEnds(*this, rows, lines, prefix, suffix);
  if (prefix == n && prefix == d)
    return;
  QStringList changed;
  changed.reserve(n - prefix - suffix);
  for (int i = prefix; i < n - suffix; ++i)
    changed << Row(rows[size_t(i)]);
  lines.ReplaceLines(prefix, d - prefix - suffix, changed);
}
