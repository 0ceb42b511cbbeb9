// The compare window's comparison: running the diff, showing its rows side by side with its counts, scrolling the sides
// together, stepping through the differences and copying a block across.
#include "compare/TFTextDiff.h"

#include "compare/TFTextDiffHelpers.h"
#include "compare/TSynEditExDiff.h"
#include "compare/core/TDiff.h"
#include "compare/core/TCompareSides.h"
#include "editor/TFEditForm.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/SourceFile.h"
#include "util/widgets/WaitCursor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

using namespace TextDiffHelpers;

namespace {

// One guard for all compare windows: a side scrolled by the other does not scroll it back.
bool InSyncScroll = false;

void Beep() {
  // 600 Hz for 100 ms has no portable form; the desktop's bell stands in.
  QApplication::beep();
}

} // namespace

// ---------------------------------------------------------------- comparing

bool TFTextDiff::Comparing() const { return Diff && Diff->Running(); }

void TFTextDiff::Compare() {
  if (Lines1.isEmpty() || Lines2.isEmpty() || Comparing())
    return;
  TSynEditExDiff *active = GibCodeEdit();
  const int caretX = active->CaretX(), caretY = active->CaretY();
  // A side that shows an open document follows its changes, marked or not (a reload).
  if (CodeEdit1->Modified() || CodeEdit2->Modified() || CodeEdit1->DocumentInEditor() || CodeEdit2->DocumentInEditor())
    DoSaveBoth();
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2})
    side->setPaper(DefaultClr);
  if (WaitCursor wait; RunDiff()) {
    SetFilesCompared(true);
    DisplayDiffs();
    SetSyncScrolling(true);
    active->setFocus();
    active->SetCaretXY(caretX, qMin(caretY, qMax(1, active->RowCount())));
    SyncScroll(active);
  }
  if (closeWhenDone_) {
    closeWhenDone_ = false;
    Close();
  }
}

bool TFTextDiff::RunDiff() {
  // The tool bar waits while the search processes events.
  ToolBar->setEnabled(false);
  const bool ok = CompareCopies(*Diff, Lines1, Lines2, IgnoreCase, IgnoreBlanks, changeOffset_);
  ToolBar->setEnabled(true);
  return ok;
}

namespace {

// The rows of one side as they are built: their text goes to the editor in pieces, with LF
// between the rows, and their records beside it.
class TRowBuilder {
public:
  TRowBuilder(TSynEditExDiff *side, size_t rows, bool withRecords) : side_(side) {
    if (withRecords)
      records_.reserve(rows);
  }
  void Add(QByteArrayView text, TRowKind kind, int tag) {
    if (rows_++ > 0)
      piece_.append('\n');
    piece_.append(text);
    if (records_.capacity() > 0)
      records_.push_back(MakeRow(kind, tag));
    if (piece_.size() >= PieceSize) {
      side_->AppendRowText(piece_);
      piece_.resize(0);
    }
  }
  void Finish() {
    side_->AppendRowText(piece_);
    // A single empty row is a row of its own, not an empty side.
    if (rows_ == 1 && piece_.isEmpty() && records_.empty())
      records_.push_back(MakeRow(rkSame, 1));
    piece_ = QByteArray();
    side_->EndRows(std::move(records_));
  }

private:
  static constexpr qsizetype PieceSize = qsizetype(1) << 20;
  TSynEditExDiff *side_;
  QByteArray piece_;
  std::vector<TRowRecord> records_;
  size_t rows_ = 0;
};

} // namespace

void TFTextDiff::DisplayDiffs() {
  linesAdd = linesMod = linesDel = 0;
  const int changes = Diff->ChangeCount();
  const int n1 = Lines1.Count(), n2 = Lines2.Count();
  // The records of the changes, in the lines of the copies.
  auto change = [this](int c) {
    TChangeRec rec = Diff->GetChanges(c);
    rec.x += changeOffset_;
    if (rec.Kind != ckDelete)
      rec.y += changeOffset_;
    return rec;
  };
  // The rows of each side, counted first so the records take no more room than they need.
  size_t rows1 = 0, rows2 = 0;
  qsizetype bytes1 = 0, bytes2 = 0;
  {
    qint64 add = 0, del = 0, mod = 0;
    for (int c = 0; c < changes; ++c) {
      const TChangeRec rec = change(c);
      (rec.Kind == ckAdd ? add : rec.Kind == ckDelete ? del : mod) += rec.Range;
    }
    rows1 = size_t(NurUnterschiede ? add + del + mod : n1 + add);
    rows2 = size_t(NurUnterschiede ? add + del + mod : n2 + del);
    // The editors take all rows in one room: the lines and an LF for each filler row.
    bytes1 = Lines1.Bytes().size() + add;
    bytes2 = Lines2.Bytes().size() + del;
  }
  const bool colored = changes > 0;
  CodeEdit1->ShowComparison(colored);
  CodeEdit2->ShowComparison(colored);
  CodeEdit1->BeginRows(bytes1);
  CodeEdit2->BeginRows(bytes2);
  TRowBuilder side1(CodeEdit1, rows1, colored), side2(CodeEdit2, rows2, colored);
  TLineCursor copy1(Lines1), copy2(Lines2);
  int i = 0, j = 0;
  for (int c = 0; c < changes; ++c) {
    const TChangeRec rec = change(c);
    if (!NurUnterschiede) {
      while (i < rec.x && i < n1) {
        copy1.SkipTo(i);
        copy2.SkipTo(j);
        side1.Add(copy1.Next(), rkSame, i + 1);
        side2.Add(copy2.Next(), rkSame, j + 1);
        ++i;
        ++j;
      }
    } else {
      j += rec.x - i;
    }
    switch (rec.Kind) {
    case ckAdd:
      copy2.SkipTo(j);
      for (int k = 0; k < rec.Range; ++k) {
        side1.Add({}, rkAdd, 0);
        side2.Add(copy2.Next(), rkAdd, j + k + 1);
        ++linesAdd;
      }
      i = rec.x;
      j = rec.y + rec.Range;
      break;
    case ckModify:
      copy1.SkipTo(rec.x);
      copy2.SkipTo(j);
      for (int k = 0; k < rec.Range; ++k) {
        side1.Add(copy1.Next(), rkMod, rec.x + k + 1);
        side2.Add(copy2.Next(), rkMod, j + k + 1);
        ++linesMod;
      }
      i = rec.x + rec.Range;
      j = rec.y + rec.Range;
      break;
    case ckDelete:
      copy1.SkipTo(rec.x);
      for (int k = 0; k < rec.Range; ++k) {
        side1.Add(copy1.Next(), rkDel, rec.x + k + 1);
        side2.Add({}, rkDel, 0);
        ++linesDel;
      }
      i = rec.x + rec.Range;
      break;
    }
  }
  if (!NurUnterschiede) {
    copy1.SkipTo(i);
    copy2.SkipTo(j);
    for (; i < n1; ++i, ++j) {
      side1.Add(copy1.Next(), rkSame, i + 1);
      side2.Add(copy2.Next(), rkSame, j + 1);
    }
  }
  side1.Finish();
  side2.Finish();
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2}) {
    side->MitFarbigenZeilen = colored;
    side->SetzeModified(false);
  }
  // Only the differing rows: the gutters keep the width the whole files gave them.
  if (!NurUnterschiede)
    FitGutters();
  ZeigeDiffStatus();
}

void TFTextDiff::ZeigeDiffStatus() {
  const QFontMetrics fm(StatusBar->font());
  // One line is counted in the singular.
  const QString texts[3] = {Format(linesAdd == 1 ? LNGAdd1 : LNGAdd, linesAdd),
                            Format(linesMod == 1 ? LNGMod1 : LNGMod, linesMod),
                            Format(linesDel == 1 ? LNGDel1 : LNGDel, linesDel)};
  for (int k = 0; k < 3; ++k) {
    StatusPanels[4 + k]->setText(texts[k]);
    StatusPanels[4 + k]->setMinimumWidth(fm.horizontalAdvance(texts[k]) + 10);
  }
  const bool any = linesAdd + linesMod + linesDel > 0;
  StatusPanels[7]->setText(any ? QString() : LNGNoDifferences);
}

void TFTextDiff::SetFilesCompared(bool value) { FilesCompared = value; }

void TFTextDiff::SetSyncScrolling(bool on) { syncScrolling_ = on; }

void TFTextDiff::SyncScroll(TSynEditExDiff *Sender) {
  if (InSyncScroll || !Sender || !CodeEdit1->MitFarbigenZeilen || !CodeEdit2->MitFarbigenZeilen)
    return;
  InSyncScroll = true;
  TSynEditExDiff *other = Sender == CodeEdit1 ? CodeEdit2 : CodeEdit1;
  other->SetTopLine(Sender->TopLine());
  InSyncScroll = false;
}

// ---------------------------------------------------------------- navigation

QColor TFTextDiff::RowColor(TSynEditExDiff *side, int row) const {
  const QColor c = side->RowColor(row);
  return c.isValid() ? c : DefaultClr;
}

void TFTextDiff::ColorRun(TSynEditExDiff *side, int row, int &first, int &last) const {
  const QColor c = RowColor(side, row);
  first = last = row;
  while (first > 0 && RowColor(side, first - 1) == c)
    --first;
  while (last + 1 < side->RowCount() && RowColor(side, last + 1) == c)
    ++last;
}

bool TFTextDiff::CaretRow(TSynEditExDiff *&side, int &row, QColor &color) const {
  side = GibCodeEdit();
  const int rows = side->RowCount();
  if (rows == 0 || !side->MitFarbigenZeilen)
    return false;
  row = qBound(0, side->CaretY() - 1, rows - 1);
  color = RowColor(side, row);
  return true;
}

void TFTextDiff::NextClick() {
  TSynEditExDiff *side;
  int row;
  QColor c;
  if (!CaretRow(side, row, c))
    return;
  const int rows = side->RowCount();
  while (row < rows && RowColor(side, row) == c)
    ++row;
  while (row < rows && RowColor(side, row) == DefaultClr)
    ++row;
  if (row >= rows) {
    Beep();
    return;
  }
  side->SetCaretXY(1, row + 1);
  int first, last;
  ColorRun(side, row, first, last);
  const int visible = int(side->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  if (last + 1 >= side->TopLine() - 1 + visible)
    side->SetTopLine(row + 1);
  SyncScroll(side);
}

void TFTextDiff::PrevClick() {
  TSynEditExDiff *side;
  int row;
  QColor c;
  if (!CaretRow(side, row, c))
    return;
  while (row >= 0 && RowColor(side, row) == c)
    --row;
  while (row >= 0 && RowColor(side, row) == DefaultClr)
    --row;
  if (row < 0) {
    Beep();
    return;
  }
  int first, last;
  ColorRun(side, row, first, last);
  side->SetCaretXY(1, first + 1);
  if (first + 1 < side->TopLine())
    side->SetTopLine(first + 1);
  SyncScroll(side);
}

// ---------------------------------------------------------------- block copies

void TFTextDiff::CopyBlock(TSynEditExDiff *from, TSynEditExDiff *to) {
  if (GibCodeEdit() != from || NurUnterschiede || !FilesCompared || from->RowCount() == 0)
    return;
  const int row = qBound(0, from->CaretY() - 1, from->RowCount() - 1);
  const QColor c = RowColor(from, row);
  if (c == DefaultClr)
    return;
  int first, last;
  ColorRun(from, row, first, last);
  if (to->RowCount() < last + 1 || RowColor(to, first) != c || RowColor(to, last) != c)
    return;
  const TSideView fromView = ViewOf(from), toView = ViewOf(to);
  const bool empty = from->KopiereInsClipboard(first, last);
  to->EinfuegenVomClipboard(empty, first, last, RowTagOf(from->Record(first)));
  // The other side's lines below the block have new numbers, and the block no longer differs.
  TSideView changed = toView;
  changed.modified = true;
  if (from == CodeEdit1)
    CompareShownTexts(fromView, changed);
  else
    CompareShownTexts(changed, fromView);
  from->setFocus();
  SyncScroll(from);
  from->EditorStatusChange(scAll);
}

TFTextDiff::TSideView TFTextDiff::ViewOf(const TSynEditExDiff *side) {
  return {side->TopLine(), side->CaretX(), side->CaretY(), side->Modified()};
}

void TFTextDiff::CompareShownTexts(const TSideView &view1, const TSideView &view2) {
  if (Comparing())
    return;
  Lines1 = CodeEdit1->FileRows();
  Lines2 = CodeEdit2->FileRows();
  if (Lines1.isEmpty() || Lines2.isEmpty())
    return;
  if (!RunDiff())
    return;
  SetFilesCompared(true);
  DisplayDiffs();
  SetSyncScrolling(false); // each side goes back to its own place
  const TSideView *views[2] = {&view1, &view2};
  TSynEditExDiff *sides[2] = {CodeEdit1, CodeEdit2};
  for (int k = 0; k < 2; ++k) {
    TSynEditExDiff *side = sides[k];
    side->SetzeModified(views[k]->modified);
    const int rows = qMax(1, side->RowCount());
    side->SetCaretXY(views[k]->caretX, qMin(views[k]->caretY, rows));
    side->SetTopLine(qMin(views[k]->top, rows));
  }
  SetSyncScrolling(true);
}

void TFTextDiff::CopyBlockRightClick() { CopyBlock(CodeEdit1, CodeEdit2); }

void TFTextDiff::CopyBlockLeftClick() { CopyBlock(CodeEdit2, CodeEdit1); }
