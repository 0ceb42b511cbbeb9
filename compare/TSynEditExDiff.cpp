#include "compare/TSynEditExDiff.h"

#include "compare/TFTextDiff.h"
#include "config/TFKonfiguration.h"
#include "document/IDocumentHost.h"
#include "document/TFFormular.h"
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

namespace {

constexpr int MarginNumbers = 1; // the editor control's line-number margin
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
  SetOptions(eoAutoIndent | eoDragDropEditing | eoEnhanceHomeKey | eoGroupUndo | eoScrollPastEol |
             eoShowScrollHint | eoSmartTabDelete | eoSmartTabs | eoTabIndent | eoTabsToSpaces);
  // Rows are kept with LF inside the control; the file's own break is written on saving.
  setEolMode(EolUnix);
  if (FKonfiguration) {
    SetEditorFont(FKonfiguration->EditFont);
    QFont gutter = FKonfiguration->font();
    gutter.setPixelSize(qMax(6, QFontInfo(EditorFont()).pixelSize() - 2));
    SetGutterFont(gutter);
  }
  objects_.resize(size_t(SendScintilla(SCI_GETLINECOUNT)));

  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char *, int length, int linesAdded, int, int, int, int,
                 int) { ModifiedRows(position, type, length, linesAdded); });
  OnStatusChange = [this](TSynStatusChanges c) { EditorStatusChange(c); };
  OnKeyUp = [this](QKeyEvent *e) { CodeEditKeyUp(e); };
  ChangeStyle();
}

TSynEditExDiff::~TSynEditExDiff() = default;

// ---------------------------------------------------------------- rows and their objects

int TSynEditExDiff::RowCount() const {
  const int lines = int(SendScintilla(SCI_GETLINECOUNT));
  if (lines == 1 && SendScintilla(SCI_GETLENGTH) == 0 && !(objects_.size() == 1 && objects_[0]))
    return 0;
  return lines;
}

TLineObj *TSynEditExDiff::GetLineObj(int index) const {
  const int rows = RowCount();
  if (rows == 0)
    return nullptr;
  if (index < 0 || index >= rows || size_t(index) >= objects_.size())
    throw Exception(QStringLiteral("TLines.GetLineObj() - index out of bounds."));
  return objects_[size_t(index)].get();
}

// Keeps one object slot per line as lines come and go: a line break typed inside a row leaves
// the row its object and gives the new row none; whole rows removed take their objects along.
void TSynEditExDiff::ModifiedRows(int position, int type, int length, int linesAdded) {
  if (settingRows_)
    return;
  if (type & SC_MOD_BEFOREDELETE) {
    const int first = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    const int last = int(SendScintilla(SCI_LINEFROMPOSITION, position + length));
    if (last > first) {
      const bool wholeRows = SendScintilla(SCI_POSITIONFROMLINE, first) == position &&
                             SendScintilla(SCI_POSITIONFROMLINE, last) == position + length;
      const int from = wholeRows ? first : first + 1;
      const int to = qMin(int(objects_.size()), from + (last - first));
      if (from < to)
        objects_.erase(objects_.begin() + from, objects_.begin() + to);
    }
  } else if ((type & SC_MOD_INSERTTEXT) && linesAdded > 0) {
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    const bool atRowStart = SendScintilla(SCI_POSITIONFROMLINE, line) == position;
    const int at = qMin(int(objects_.size()), atRowStart ? line : line + 1);
    std::vector<std::unique_ptr<TLineObj>> fresh(static_cast<size_t>(linesAdded));
    objects_.insert(objects_.begin() + at, std::make_move_iterator(fresh.begin()),
                    std::make_move_iterator(fresh.end()));
    if (comparison_)
      RefreshRows(line, line + linesAdded + 1);
  }
  // Never fewer slots than lines, whatever the notification order.
  const size_t lines = size_t(SendScintilla(SCI_GETLINECOUNT));
  if (!(type & SC_MOD_BEFOREDELETE) && objects_.size() != lines)
    objects_.resize(lines);
}

void TSynEditExDiff::SetRows(const QStringList &rows, std::vector<std::unique_ptr<TLineObj>> objects) {
  BeginUpdate();
  settingRows_ = true;
  SetText(rows.join(u'\n'));
  settingRows_ = false;
  objects_ = std::move(objects);
  objects_.resize(size_t(SendScintilla(SCI_GETLINECOUNT)));
  if (comparison_)
    RefreshRows(0, int(objects_.size()));
  EndUpdate();
}

void TSynEditExDiff::LinesClearAll() {
  ShowComparison(false);
  settingRows_ = true;
  SetText(QString());
  settingRows_ = false;
  objects_.clear();
  objects_.resize(size_t(SendScintilla(SCI_GETLINECOUNT)));
}

void TSynEditExDiff::LoescheObjekte(int von, int bis) {
  for (int i = qMax(0, von); i <= bis && size_t(i) < objects_.size(); ++i)
    objects_[size_t(i)].reset();
  if (comparison_)
    RefreshRows(von, bis + 1);
}

void TSynEditExDiff::ErzeugeObjekte() {
  if (!comparison_)
    return;
  const int rows = RowCount();
  int i = 0;
  while (i < rows && size_t(i) < objects_.size() && objects_[size_t(i)])
    ++i;
  const int first = i;
  for (; i < rows && size_t(i) < objects_.size() && !objects_[size_t(i)]; ++i)
    objects_[size_t(i)] = std::make_unique<TLineObj>(TLineObj{true, fLineModClr, i + 1});
  RefreshRows(first, i);
}

void TSynEditExDiff::ErzeugeObjekte(int von, int bis, int aTag) {
  for (int i = qMax(0, von); i <= bis && size_t(i) < objects_.size(); ++i) {
    if (objects_[size_t(i)])
      continue;
    objects_[size_t(i)] = std::make_unique<TLineObj>(TLineObj{true, fLineModClr, aTag});
    if (aTag > 0)
      ++aTag;
  }
  if (comparison_)
    RefreshRows(von, bis + 1);
}

int TSynEditExDiff::MarkerFor(const QColor &c) {
  const auto it = markers_.constFind(c.rgb());
  if (it != markers_.constEnd())
    return *it;
  const int marker = FirstColorMarker + int(markers_.size());
  if (marker > 31)
    return -1;
  markerDefine(Background, marker);
  setMarkerBackgroundColor(c, marker);
  markers_.insert(c.rgb(), marker);
  return marker;
}

void TSynEditExDiff::RefreshRows(int from, int to) {
  const int rows = int(objects_.size());
  from = qMax(0, from);
  to = qMin(to, rows);
  unsigned colorMask = 0;
  for (const int marker : std::as_const(markers_))
    colorMask |= 1u << marker;
  for (int i = from; i < to; ++i) {
    if (colorMask)
      SendScintilla(SCI_MARKERDELETE, i, -1L);
    if (!comparison_)
      continue;
    const TLineObj *o = objects_[size_t(i)].get();
    QColor back;
    if (!o)
      back = fLineModClr;
    else if (o->Spezial)
      back = o->BackClr;
    if (back.isValid())
      if (const int marker = MarkerFor(back); marker >= 0)
        SendScintilla(SCI_MARKERADD, i, marker);
    const QByteArray number = !o ? QByteArray::number(i + 1) : o->Tag ? QByteArray::number(o->Tag) : QByteArray();
    SendScintilla(SCI_MARGINSETTEXT, i, number.constData());
    SendScintilla(SCI_MARGINSETSTYLE, i, long(STYLE_LINENUMBER));
  }
}

QString TSynEditExDiff::GutterText(int row) const {
  if (!comparison_)
    return QString::number(row + 1);
  const long length = SendScintilla(SCI_MARGINGETTEXT, row, static_cast<const char *>(nullptr));
  QByteArray text(int(length), '\0');
  if (length > 0)
    SendScintilla(SCI_MARGINGETTEXT, row, text.data());
  return QString::fromUtf8(text);
}

bool TSynEditExDiff::RowPainted(int row) const {
  unsigned mask = 0;
  for (const int marker : std::as_const(markers_))
    mask |= 1u << marker;
  return (unsigned(SendScintilla(SCI_MARKERGET, row)) & mask) != 0;
}

void TSynEditExDiff::ShowComparison(bool on) {
  if (comparison_ == on && !on)
    return;
  comparison_ = on;
  if (on) {
    SendScintilla(SCI_SETMARGINTYPEN, MarginNumbers, SC_MARGIN_RTEXT);
    RefreshRows(0, int(objects_.size()));
  } else {
    SendScintilla(SCI_MARGINTEXTCLEARALL);
    for (const int marker : std::as_const(markers_))
      SendScintilla(SCI_MARKERDELETEALL, marker);
    setMarginType(MarginNumbers, NumberMargin);
    SetShowLineNumbers(true);
  }
}

// ---------------------------------------------------------------- loading and saving

void TSynEditExDiff::Load(QStringList &Lines12, const QString &aPathname) {
  try {
    const SourceFile::DecodedText d = SourceFile::LoadFile(aPathname);
    Lines12 = SourceFile::SplitLines(d.Text);
    Encoding = EncodingAsString(d.Encoding);
    LineBreak = d.LineBreak;
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TSynEditExDiff.Load: ") + aPathname);
  }
  if (Encoding.isEmpty())
    Encoding = QStringLiteral("ANSI");
  if (LineBreak.isEmpty())
    LineBreak = SourceFile::LF;
  BeginUpdate();
  ShowComparison(false);
  std::vector<std::unique_ptr<TLineObj>> none;
  SetRows(Lines12, std::move(none));
  Pathname = aPathname;
  Written = false;
  MitFarbigenZeilen = false;
  SetHighlighter();
  SetzeModified(false);
  EndUpdate();
  setFocus();
}

bool TSynEditExDiff::Save(bool MitBackup) {
  if (MitFarbigenZeilen) {
    // The file holds the rows with a line number: filler rows go, the colours too.
    const bool modified = Modified();
    const int top = TopLine(), caretX = CaretX(), caretY = CaretY();
    QStringList kept;
    std::vector<std::unique_ptr<TLineObj>> objects;
    const int rows = RowCount();
    int caretRow = 0;
    for (int i = 0; i < rows; ++i) {
      TLineObj *o = objects_[size_t(i)].get();
      if (o && o->Tag == 0)
        continue;
      if (i < caretY)
        caretRow = int(kept.size()) + 1;
      kept << Row(i);
      if (o)
        o->Spezial = false;
      objects.push_back(std::move(objects_[size_t(i)]));
    }
    MitFarbigenZeilen = false;
    ShowComparison(false);
    SetRows(kept, std::move(objects));
    SetModified(modified);
    SetTopLine(qMin(top, qMax(1, int(kept.size()))));
    if (!kept.isEmpty())
      SetCaretXY(caretX, qBound(1, caretRow, int(kept.size())));
  }
  if (!Modified() || Pathname.isEmpty())
    return true;
  QStringList lines;
  for (int i = 0, rows = RowCount(); i < rows; ++i)
    lines << Row(i);
  QString text = lines.join(LineBreak);
  if (!lines.isEmpty())
    text += LineBreak;
  // Text the file's encoding cannot hold is written as UTF-8 rather than lost.
  if (!SourceFile::CanEncode(text, Encoding))
    Encoding = QStringLiteral("UTF-8");
  try {
    const bool backup = MitBackup && SourceFile::ExtractFileExt(Pathname).size() >= 2;
    SourceFile::WriteFile(Pathname, SourceFile::Encode(text, Encoding), backup);
    Written = true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return false;
  }
  SetzeModified(false);
  return true;
}

QStringList TSynEditExDiff::FileRows() const {
  QStringList rows;
  for (int i = 0, n = RowCount(); i < n; ++i) {
    const TLineObj *o = size_t(i) < objects_.size() ? objects_[size_t(i)].get() : nullptr;
    if (!MitFarbigenZeilen || !o || o->Tag != 0)
      rows << Row(i);
  }
  return rows;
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
  return text.isEmpty();
}

void TSynEditExDiff::EinfuegenVomClipboard(bool LeeresClipboard, int von, int bis, int aNr) {
  for (int i = von; i <= bis && size_t(i) < objects_.size(); ++i)
    objects_[size_t(i)].reset();
  SelectRows(von, bis);
  if (LeeresClipboard) {
    removeSelectedText();
    QApplication::clipboard()->clear();
  } else {
    replaceSelectedText(QApplication::clipboard()->text());
  }
  ErzeugeObjekte(von, bis, aNr);
  SetzeModified(true);
  viewport()->update();
}

void TSynEditExDiff::DoUndo() {
  undo();
  ErzeugeObjekte();
}

void TSynEditExDiff::DoRedo() {
  redo();
  ErzeugeObjekte();
}

// ---------------------------------------------------------------- status and look

void TSynEditExDiff::SetzeModified(bool Value) {
  SetModified(Value);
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

QString TSynEditExDiff::EncodingAsString(const QString &aEncoding) {
  return SourceFile::EncodingAsString(aEncoding);
}

QString TSynEditExDiff::LinebreakAsString() const { return SourceFile::LinebreakAsString(LineBreak); }

void TSynEditExDiff::SetHighlighter() {
  QsciLexer *lex = nullptr;
  if (FKonfiguration)
    lex = FKonfiguration->GetHighlighter(SourceFile::ExtractFileExt(Pathname).toLower());
  TSynEditEx::SetHighlighter(lex);
}

void TSynEditExDiff::ChangeStyle() {
  const bool dark = FKonfiguration && FKonfiguration->isDark();
  fLineModClr = dark ? Rgb(135, 135, 135) : Rgb(224, 224, 224);
  fYellowGray = dark ? Rgb(149, 149, 81) : Rgb(79, 115, 151);
  fSilveryGray = dark ? Rgb(119, 119, 119) : Rgb(49, 162, 22);
  ApplyGutterColor(hasFocus());
  // Markers keep the colour they were defined with: the next painting defines them anew.
  for (const int marker : std::as_const(markers_))
    SendScintilla(SCI_MARKERDELETEALL, marker);
  markers_.clear();
  if (comparison_)
    RefreshRows(0, int(objects_.size()));
}

void TSynEditExDiff::ApplyGutterColor(bool focused) {
  setMarginsBackgroundColor(focused ? fYellowGray : fSilveryGray);
}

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
      myOwner->SyncScroll(this);
      return;
    default:
      break;
    }
  }
  const bool ctrlOnly = (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                           Qt::MetaModifier)) == Qt::ControlModifier;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || (e->key() == Qt::Key_V && ctrlOnly))
    ErzeugeObjekte();
}

void TSynEditExDiff::EditorStatusChange(TSynStatusChanges Changes) {
  if (!myOwner)
    return;
  auto set = [this](int panel, const QString &text) {
    if (QLabel *l = myOwner->StatusPanel(panel); l && l->text() != text)
      l->setText(text);
  };
  const QString line = TFEditForm::LNGLine.isEmpty() ? QStringLiteral("Zeile") : TFEditForm::LNGLine;
  const QString column = TFEditForm::LNGColumn.isEmpty() ? QStringLiteral("Spalte") : TFEditForm::LNGColumn;
  set(0, line + QStringLiteral(": ") + QString::number(CaretY()).rightJustified(4) + QStringLiteral("  ") +
             column + QStringLiteral(": ") + QString::number(CaretX()).rightJustified(3));
  if (Changes & scModified) {
    set(1, ModifiedStrs[Modified() ? 1 : 0]);
    ZeigeDateiname();
    if (IDocumentHost *host = DocumentHost()) {
      if (EditFormNr == -1)
        if (TFFormular *f = host->GibTDIFensterTyp(Pathname, QStringLiteral("%E%")))
          EditFormNr = f->Number;
      if (EditFormNr >= 0)
        host->TabModified(EditFormNr, Modified());
    }
  }
  set(2, InsertModeStrs[InsertMode() ? 1 : 0]);
  // a side without a file has neither encoding nor line break
  set(3, Encoding.isEmpty() || LineBreak.isEmpty() ? QString() : u' ' + Encoding + u'/' + LinebreakAsString() + u' ');
  UpdateState();
}

void TSynEditExDiff::UpdateState() {
  if (!myOwner || !hasFocus())
    return;
  const bool canUndo = isUndoAvailable(), canRedo = isRedoAvailable(), sel = SelAvail();
  const bool paste = CanPaste();
  if (IDocumentHost *host = DocumentHost()) {
    host->SetCommandEnabled(TCommand::Undo, canUndo);
    host->SetCommandEnabled(TCommand::Redo, canRedo);
    for (TCommand c : {TCommand::Cut, TCommand::Copy, TCommand::CopyRTF, TCommand::CopyHTML,
                       TCommand::CopyHTMLAsText, TCommand::CopyNumbered, TCommand::CopyRtfNumbered})
      host->SetCommandEnabled(c, sel);
    host->SetCommandEnabled(TCommand::Paste, paste);
  }
  SetMenuItemEnabled(myOwner->MIUndo, canUndo);
  SetMenuItemEnabled(myOwner->MIRedo, canRedo);
  SetMenuItemEnabled(myOwner->MICut, sel);
  SetMenuItemEnabled(myOwner->MICopy, sel);
  SetMenuItemEnabled(myOwner->MIPaste, paste);
}
