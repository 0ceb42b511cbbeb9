#include "compare/TFTextDiff.h"

#include "compare/TSynEditExDiff.h"
#include "compare/core/TDiff.h"
#include "compare/core/TCompareSides.h"
#include "config/TFKonfiguration.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "editor/TFEditForm.h"
#include "editor/TStatusPanels.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/SourceFile.h"
#include "util/widgets/Controls.h"
#include "util/widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One guard for all compare windows: a side scrolled by the other does not scroll it back.
bool InSyncScroll = false;

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

QString Format(QString text, int n) {
  text.replace(QLatin1String("%d"), QString::number(n));
  text.replace(QLatin1String("%%"), QLatin1String("%"));
  return text;
}

void Beep() {
  // 600 Hz for 100 ms has no portable form; the desktop's bell stands in.
  QApplication::beep();
}

// The tool bar's images, by number, drawn for a light or a dark style.
QIcon DiffImage(int image, bool dark) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = dark ? QColor(230, 230, 230) : QColor(40, 40, 40);
  const QColor accent = dark ? QColor(120, 180, 255) : QColor(0, 90, 200);
  p.setPen(QPen(ink, 1.5));
  auto arrow = [&](QPointF from, QPointF to) {
    p.setPen(QPen(accent, 2));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.setBrush(accent);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({to + d * 2, to - d * 4 + n * 4, to - d * 4 - n * 4}));
  };
  QFont f = p.font();
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  switch (image) {
  case 0: // close
    p.setPen(QPen(ink, 2));
    p.drawLine(4, 4, 12, 12);
    p.drawLine(12, 4, 4, 12);
    break;
  case 1: // side by side
    p.drawRect(QRectF(1.5, 2.5, 5.5, 11));
    p.drawRect(QRectF(9, 2.5, 5.5, 11));
    break;
  case 2: // one above the other
    p.drawRect(QRectF(2.5, 1.5, 11, 5.5));
    p.drawRect(QRectF(2.5, 9, 11, 5.5));
    break;
  case 3: // next difference
    arrow({8, 2}, {8, 12});
    break;
  case 4: // previous difference
    arrow({8, 14}, {8, 4});
    break;
  case 5: // source code
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
    p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
    p.drawLine(QPointF(5.5, 11), QPointF(9, 11));
    break;
  case 6: // compare
    p.drawRect(QRectF(1.5, 2.5, 5.5, 11));
    p.drawRect(QRectF(9, 2.5, 5.5, 11));
    p.setPen(QPen(accent, 1.5));
    p.drawLine(QPointF(3, 7), QPointF(13, 7));
    p.drawLine(QPointF(3, 10), QPointF(13, 10));
    break;
  case 7: // only the differences
    p.setBrush(accent);
    p.drawPolygon(QPolygonF({{2, 3}, {14, 3}, {9.5, 8.5}, {9.5, 14}, {6.5, 12}, {6.5, 8.5}}));
    break;
  case 8:
    arrow({14, 8}, {4, 8});
    break;
  case 9:
    arrow({2, 8}, {12, 8});
    break;
  case 10:
    arrow({8, 14}, {8, 4});
    p.setPen(QPen(ink, 2));
    p.drawLine(3, 2, 13, 2);
    break;
  case 11:
    arrow({8, 2}, {8, 12});
    p.setPen(QPen(ink, 2));
    p.drawLine(3, 14, 13, 14);
    break;
  case 12: // ignore case
    p.setPen(ink);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("Aa"));
    break;
  case 13: // ignore blanks
    p.setPen(QPen(ink, 1.5));
    p.drawPolyline(QPolygonF({{2, 8}, {2, 12}, {14, 12}, {14, 8}}));
    break;
  case 14: // paragraph marks
    p.setPen(ink);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(0x00B6)));
    break;
  }
  return QIcon(pm);
}

struct ButtonDef {
  const char *name;
  const char *hint;
  int image;
};

const ButtonDef Buttons[] = {
    {"TBClose", "Schließen", 0},
    {"TBView", "Wechsle Ansicht", 1},
    {"TBNext", "Nächster Unterschied", 3},
    {"TBPrev", "Vorheriger Unterschied", 4},
    {"TBSourcecode", "Sourcecode", 5},
    {"TBCompare", "Vergleichen", 6},
    {"TBDiffsOnly", "Nur Unterschiede", 7},
    {"TBCopyBlockLeft", "Kopiere Block nach links", 8},
    {"TBCopyBlockRight", "Kopiere Block nach rechts", 9},
    {"TBIgnoreCase", "Ignoriere Groß-/Kleinschreibung", 12},
    {"TBIgnoreBlanks", "Ignoriere Leerzeichen", 13},
    {"TBParagraph", "Absatzmarken ein/aus", 14},
};

int DigitCount(qsizetype n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

} // namespace

// ---------------------------------------------------------------- creation

TFTextDiff::TFTextDiff(QWidget *AOwner) : TFFormular(AOwner) {
  FormTag = TagTextDiff;
  CreateControls();
  ToMainPanel();
  if (FKonfiguration) {
    IgnoreCase = FKonfiguration->ReadBoolU(QStringLiteral("TextDiff"), QStringLiteral("IgnoreCase"), false);
    IgnoreBlanks = FKonfiguration->ReadBoolU(QStringLiteral("TextDiff"), QStringLiteral("IgnoreBlanks"), false);
    QString state = FKonfiguration->ReadStringU(QStringLiteral("TextDiff"), QStringLiteral("State"), QString());
    setState(state);
  }
  ShowIgnoreButtons();
  Diff = new TDiff(this);
  Diff->SetOnProgress(
      [this](QObject *, int percent) { DocumentHost()->StatusMessage(Format(LNGPercentage, percent), 0); });
  Nr = 1;
  SetFont(FKonfiguration ? FKonfiguration->EditFont : CodeEdit1->EditorFont());
  NurUnterschiede = false;
  SetLanguage();
  if (FKonfiguration)
    FKonfiguration->SetVistaFonts(this);
  ChangeStyle();
}

TFTextDiff::~TFTextDiff() = default;

void TFTextDiff::CreateControls() {
  setObjectName(QStringLiteral("FTextDiff"));
  setWindowTitle(QStringLiteral("Textvergleich"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  CreateToolBar();
  layout->addWidget(ToolBar);

  PMain = new QSplitter(Qt::Horizontal, this);
  PMain->setObjectName(QStringLiteral("PMain"));
  PMain->setChildrenCollapsible(false);
  auto side = [this](QWidget *&panel, QLabel *&caption, TSynEditExDiff *&edit, int nr, const char *name,
                     const char *captionName) {
    panel = new QWidget(PMain);
    panel->setObjectName(QString::fromLatin1(name));
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    caption = new QLabel(panel);
    caption->setObjectName(QString::fromLatin1(captionName));
    caption->setFixedHeight(20);
    caption->setMinimumWidth(1);
    l->addWidget(caption);
    edit = new TSynEditExDiff(this, nr, panel);
    edit->setObjectName(QStringLiteral("CodeEdit%1").arg(nr));
    edit->PCaption = caption;
    l->addWidget(edit, 1);
    PMain->addWidget(panel);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this,
            [this, edit](const QPoint &pos) { PopUpEditor->popup(edit->mapToGlobal(pos)); });
    connect(edit, &QsciScintillaBase::SCN_UPDATEUI, this, [this, edit](int updated) {
      if (syncScrolling_ && (updated & QsciScintillaBase::SC_UPDATE_V_SCROLL))
        SyncScroll(edit);
    });
  };
  side(PLeft, PCaptionLeft, CodeEdit1, 1, "PLeft", "PCaptionLeft");
  side(PRight, PCaptionRight, CodeEdit2, 2, "PRight", "PCaptionRight");
  connect(PMain, &QSplitter::splitterMoved, this, [this] { ZeigeDateinamen(); });
  PMain->installEventFilter(this);
  layout->addWidget(PMain, 1);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  auto *panels = new TStatusPanels(StatusBar);
  const int widths[8] = {50, 50, 50, 150, 50, 50, 50, 150};
  for (int i = 0; i < 8; ++i) {
    StatusPanels[i] = panels->AddPanel(widths[i]);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    if (i <= 2)
      StatusPanels[i]->setAlignment(Qt::AlignCenter);
  }
  for (int i = 4; i <= 6; ++i) {
    StatusPanels[i]->setAutoFillBackground(true);
    StatusPanels[i]->setIndent(4);
  }
  StatusBar->addWidget(panels, 1);
  layout->addWidget(StatusBar);
  CreatePopupMenu();
  lastSide_ = CodeEdit1;
}

void TFTextDiff::CreateToolBar() {
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(16, 16));
  QAction **fields[] = {&TBClose,          &TBView,       &TBNext,         &TBPrev,
                        &TBSourcecode,     &TBCompare,    &TBDiffsOnly,    &TBCopyBlockLeft,
                        &TBCopyBlockRight, &TBIgnoreCase, &TBIgnoreBlanks, &TBParagraph};
  for (int i = 0; i < int(std::size(Buttons)); ++i) {
    auto *a = new QAction(QString::fromUtf8(Buttons[i].hint), this);
    a->setObjectName(QString::fromLatin1(Buttons[i].name));
    a->setToolTip(QString::fromUtf8(Buttons[i].hint));
    ToolBar->addAction(a);
    *fields[i] = a;
  }
  for (QAction *a : {TBDiffsOnly, TBIgnoreCase, TBIgnoreBlanks, TBParagraph})
    a->setCheckable(true);
  connect(TBClose, &QAction::triggered, this, [this] { Close(); });
  connect(TBView, &QAction::triggered, this, &TFTextDiff::HorzSplitClick);
  connect(TBNext, &QAction::triggered, this, &TFTextDiff::NextClick);
  connect(TBPrev, &QAction::triggered, this, &TFTextDiff::PrevClick);
  connect(TBSourcecode, &QAction::triggered, this, &TFTextDiff::TBSourcecodeClick);
  connect(TBCompare, &QAction::triggered, this, &TFTextDiff::TBCompareClick);
  connect(TBDiffsOnly, &QAction::triggered, this, &TFTextDiff::TBDiffsOnlyClick);
  connect(TBCopyBlockLeft, &QAction::triggered, this, &TFTextDiff::CopyBlockLeftClick);
  connect(TBCopyBlockRight, &QAction::triggered, this, &TFTextDiff::CopyBlockRightClick);
  connect(TBIgnoreCase, &QAction::triggered, this, &TFTextDiff::TBIgnoreCaseClick);
  connect(TBIgnoreBlanks, &QAction::triggered, this, &TFTextDiff::TBIgnoreBlanksClick);
  connect(TBParagraph, &QAction::triggered, this, &TFTextDiff::TBParagraphClick);
}

void TFTextDiff::CreatePopupMenu() {
  PopUpEditor = new QMenu(this);
  PopUpEditor->setObjectName(QStringLiteral("PopUpEditor"));
  auto item = [this](QAction *&slot, const char *name, const char *caption, const char *shortcut, auto handler) {
    slot = AddPopupItem(PopUpEditor, name, caption,
                        shortcut ? QKeySequence(QString::fromLatin1(shortcut)) : QKeySequence());
    connect(slot, &QAction::triggered, this, handler);
  };
  item(MIUndo, "MIUndo", "Rückgängig", "Ctrl+Z", [this] { Undo(); });
  item(MIRedo, "MIRedo", "Widerrufen", nullptr, [this] { Redo(); });
  PopUpEditor->addSeparator();
  item(MICut, "MICut", "Ausschneiden", "Ctrl+X", [this] { CutToClipboard(); });
  item(MICopy, "MICopy", "Kopieren", "Ctrl+C", [this] { CopyToClipboard(); });
  item(MIPaste, "MIPaste", "Einfügen", "Ctrl+V", [this] { PasteFromClipboard(); });
  item(MIClose, "MIClose", "Schließen", "Ctrl+F4", [this] { Close(); });
}

// ---------------------------------------------------------------- language and style

void TFTextDiff::SetLanguage() {
  if (FKonfiguration)
    FKonfiguration->SetLanguageInForm(QStringLiteral("Compare"), this);
  for (int i = 0; i < int(std::size(Buttons)); ++i) {
    QAction *a = findChild<QAction *>(QString::fromLatin1(Buttons[i].name));
    const QString hint = FKonfiguration ? FKonfiguration->LNGSprache.Values(a->objectName()) : QString();
    a->setToolTip(hint.isEmpty() ? QString::fromUtf8(Buttons[i].hint) : hint);
  }
  struct Text {
    QString *field;
    const char *key;
    const char *german;
    bool padded;
  };
  const Text texts[] = {
      {&LNGPercentage, "LNGPercentage", "Ungefähr %d%% verglichen", false},
      {&LNGNoDifferences, "LNGNoDifferences", "Keine Unterschiede", false},
      {&LNGAdd, "LNGAdd", "%d Zeilen hinzugefügt", true},
      {&LNGMod, "LNGMod", "%d Zeilen geändert", true},
      {&LNGDel, "LNGDel", "%d Zeilen gelöscht", true},
      {&LNGAdd1, "LNGAdd1", "%d Zeile hinzugefügt", true},
      {&LNGMod1, "LNGMod1", "%d Zeile geändert", true},
      {&LNGDel1, "LNGDel1", "%d Zeile gelöscht", true},
      {&LNGCopyBlockLeft, "LNGCopyBlockLeft", "Kopiere Block nach links", false},
      {&LNGCopyBlockRight, "LNGCopyBlockRight", "Kopiere Block nach rechts", false},
      {&LNGCopyBlockDown, "LNGCopyBlockDown", "Kopiere Block nach unten", false},
      {&LNGCopyBlockUp, "LNGCopyBlockUp", "Kopiere Block nach oben", false},
      {&LNGOpenFile, "LNGOpenFile", "Öffne Datei", false},
  };
  for (const Text &t : texts) {
    *t.field = QString::fromUtf8(t.german);
    if (FKonfiguration) {
      const QString value = FKonfiguration->LNGSprache.Values(QString::fromLatin1(t.key));
      if (!value.isEmpty())
        *t.field = t.padded ? u' ' + value + u' ' : value;
    }
  }
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2}) {
    if (!TFEditForm::LNGModified.isEmpty())
      side->ModifiedStrs[1] = TFEditForm::LNGModified;
    if (!TFEditForm::LNGModusOverwrite.isEmpty())
      side->InsertModeStrs[0] = TFEditForm::LNGModusOverwrite;
    if (!TFEditForm::LNGModusInsert.isEmpty())
      side->InsertModeStrs[1] = TFEditForm::LNGModusInsert;
  }
  TBCopyBlockLeft->setToolTip(stacked_ ? LNGCopyBlockUp : LNGCopyBlockLeft);
  TBCopyBlockRight->setToolTip(stacked_ ? LNGCopyBlockDown : LNGCopyBlockRight);
  if (FilesCompared)
    ZeigeDiffStatus();
  SizeStatusPanels();
  // The window is named by its caption, so its tab and window-menu entry follow the language.
  if (namedByCaption_ && Pathname != windowTitle()) {
    Pathname = windowTitle();
    SetCaption(Pathname);
    NotifyChanged();
  }
}

void TFTextDiff::ChangeStyle() {
  const bool dark = FKonfiguration && FKonfiguration->isDark();
  addClr = dark ? Rgb(79, 115, 151) : Rgb(168, 204, 240);
  modClr = dark ? Rgb(49, 162, 22) : Rgb(138, 251, 111);
  delClr = dark ? Rgb(166, 30, 98) : Rgb(255, 119, 187);
  DefaultClr = palette().color(QPalette::Base);
  ApplyIcons();
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2}) {
    if (!side)
      continue;
    side->ChangeStyle();
    // The rows shown take the new style's colours, edits and all: their colours follow from
    // their kinds.
    side->RefreshRows();
  }
  const QColor colors[3] = {addClr, modClr, delClr};
  for (int i = 0; i < 3; ++i) {
    QPalette pal = StatusPanels[4 + i]->palette();
    pal.setColor(QPalette::Window, colors[i]);
    pal.setColor(QPalette::WindowText, Qt::black);
    StatusPanels[4 + i]->setPalette(pal);
  }
}

void TFTextDiff::ApplyIcons() {
  const bool dark = FKonfiguration && FKonfiguration->isDark();
  const QAction *actions[] = {TBClose,          TBView,       TBNext,         TBPrev,
                              TBSourcecode,     TBCompare,    TBDiffsOnly,    TBCopyBlockLeft,
                              TBCopyBlockRight, TBIgnoreCase, TBIgnoreBlanks, TBParagraph};
  for (int i = 0; i < int(std::size(Buttons)); ++i) {
    int image = Buttons[i].image;
    if (actions[i] == TBView)
      image = stacked_ ? 2 : 1;
    else if (actions[i] == TBCopyBlockLeft)
      image = stacked_ ? 10 : 8;
    else if (actions[i] == TBCopyBlockRight)
      image = stacked_ ? 11 : 9;
    const_cast<QAction *>(actions[i])->setIcon(DiffImage(image, dark));
  }
}

// ---------------------------------------------------------------- starting and opening

void TFTextDiff::New(TFFormular *F1, TFFormular *F2) {
  Pathname = windowTitle();
  namedByCaption_ = true;
  SetCaption(Pathname);
  JoinTabs();
  if (F1 && F2) {
    Open(F1->Pathname, F2->Pathname);
  } else {
    if (F1) {
      Nr = 1;
      Open(F1->Pathname);
    }
    ChooseFiles(F1);
  }
  Enter();
  Compare();
}

void TFTextDiff::ChooseFiles(TFFormular *F1) {
  FileDialogRequest r;
  const QString all =
      FKonfiguration && !FKonfiguration->LNGAll.isEmpty() ? FKonfiguration->LNGAll : QStringLiteral("Alle");
  const QString pascal = QLatin1String(PascalFileMasks);
  r.filter = QStringLiteral("Pascal (") + pascal + QStringLiteral(")|") + pascal +
             QStringLiteral("|HTML (*.html)|*.html;*.htm|Text (*.txt)|*.txt|") + all + QStringLiteral(" (*.*)|*.*");
  r.filterIndex = 1;
  r.multiSelect = true;
  r.title = LNGOpenFile;
  const QString temp = ProgramSettings().Fields().TempDir;
  if (F1) {
    const QString folder = QFileInfo(F1->Pathname).absolutePath();
    if (WithTrailingDelimiter(folder) != temp)
      r.initialDir = folder;
  }
  if (r.initialDir.isEmpty()) {
    const QString source = ProgramSettings().Fields().Sourcepath;
    r.initialDir = QFileInfo(source).isDir() && !source.isEmpty()
                       ? source
                       : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  }
  QWidget *main = DocumentHost()->MainWindow();
  r.parent = main ? static_cast<QObject *>(main) : this;
  const FileDialogResult res = Dialogs().OpenFile(r);
  if (!res.accepted || res.files.isEmpty())
    return;
  ProgramSettings().Fields().Sourcepath = QFileInfo(res.files.first()).absolutePath();
  Nr = F1 ? 2 : 1;
  if (res.files.size() == 1)
    Open(res.files.first());
  else
    Open(res.files.at(0), res.files.at(1));
}

void TFTextDiff::Open(const QString &Filename) {
  if (NurUnterschiede)
    TBDiffsOnlyClick();
  SetFilesCompared(false);
  SetSyncScrolling(false);
  if (Nr == 2)
    CodeEdit2->Load(Lines2, Filename);
  else
    CodeEdit1->Load(Lines1, Filename);
  FitGutters();
  SizeStatusPanels();
}

void TFTextDiff::Open(const QString &Filename1, const QString &Filename2) {
  if (NurUnterschiede)
    TBDiffsOnlyClick();
  SetFilesCompared(false);
  SetSyncScrolling(false);
  CodeEdit1->Load(Lines1, Filename1);
  CodeEdit2->Load(Lines2, Filename2);
  FitGutters();
  SizeStatusPanels();
}

// ---------------------------------------------------------------- comparing

bool TFTextDiff::Comparing() const { return Diff && Diff->Running(); }

void TFTextDiff::Compare() {
  if (Lines1.isEmpty() || Lines2.isEmpty() || Comparing())
    return;
  TSynEditExDiff *active = GibCodeEdit();
  const int caretX = active->CaretX(), caretY = active->CaretY();
  if (CodeEdit1->Modified() || CodeEdit2->Modified())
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

// ---------------------------------------------------------------- views

void TFTextDiff::TBDiffsOnlyClick() {
  if (!NurUnterschiede) {
    DoSaveBoth();
    if (!FilesCompared)
      Compare();
    if (!FilesCompared) {
      TBDiffsOnly->setChecked(false);
      return;
    }
    NurUnterschiede = true;
    DisplayDiffs();
    for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2})
      side->setReadOnly(true);
    TBCopyBlockLeft->setEnabled(false);
    TBCopyBlockRight->setEnabled(false);
  } else {
    NurUnterschiede = false;
    for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2})
      side->setReadOnly(false);
    TBCopyBlockLeft->setEnabled(true);
    TBCopyBlockRight->setEnabled(true);
    TSynEditExDiff *side = GibCodeEdit();
    const int x = side->CaretX();
    int y = side->CaretY();
    if (y >= 2) {
      const std::optional<TLineObj> o = y - 1 < side->RowCount() ? side->GetLineObj(y - 1) : std::nullopt;
      y = o ? qMax(1, o->Tag) : y;
    }
    DisplayDiffs();
    side->SetCaretXY(x, qMin(y, qMax(1, side->RowCount())));
    side->ensureLineVisible(y - 1);
    SyncScroll(side);
  }
  TBDiffsOnly->setChecked(NurUnterschiede);
}

void TFTextDiff::HorzSplitClick() {
  stacked_ = !stacked_;
  PMain->setOrientation(stacked_ ? Qt::Vertical : Qt::Horizontal);
  KeepSplitInTheMiddle();
  TBCopyBlockLeft->setToolTip(stacked_ ? LNGCopyBlockUp : LNGCopyBlockLeft);
  TBCopyBlockRight->setToolTip(stacked_ ? LNGCopyBlockDown : LNGCopyBlockRight);
  ApplyIcons();
  ZeigeDateinamen();
  TSynEditExDiff *side = GibCodeEdit();
  side->ensureCursorVisible();
  SyncScroll(side);
}

void TFTextDiff::KeepSplitInTheMiddle() {
  const int total = stacked_ ? PMain->height() : PMain->width();
  const int half = qMax(1, total / 2 - 1);
  PMain->setSizes({half, qMax(1, total - half - PMain->handleWidth())});
}

bool TFTextDiff::eventFilter(QObject *watched, QEvent *e) {
  // The split stays in the middle as the window changes its size.
  if (watched == PMain && e->type() == QEvent::Resize) {
    KeepSplitInTheMiddle();
    ZeigeDateinamen();
  }
  return TFFormular::eventFilter(watched, e);
}

void TFTextDiff::ZeigeDateinamen() {
  CodeEdit1->ZeigeDateiname();
  CodeEdit2->ZeigeDateiname();
}

void TFTextDiff::TBSourcecodeClick() {
  if (NurUnterschiede)
    TBDiffsOnlyClick();
  TSynEditExDiff *side = GibCodeEdit();
  const int x = side->CaretX(), y = side->CaretY();
  SaveSide(CodeEdit1, false);
  SaveSide(CodeEdit2, false);
  side->SetCaretXY(x, qMin(y, qMax(1, side->RowCount())));
  side->setFocus();
  SyncScroll(side);
}

void TFTextDiff::TBCompareClick() {
  if (NurUnterschiede)
    TBDiffsOnlyClick();
  Compare();
}

void TFTextDiff::ShowIgnoreButtons() {
  TBIgnoreCase->setChecked(IgnoreCase);
  TBIgnoreBlanks->setChecked(IgnoreBlanks);
}

void TFTextDiff::TBIgnoreCaseClick() {
  IgnoreCase = !IgnoreCase;
  ShowIgnoreButtons();
  if (FilesCompared)
    Compare();
}

void TFTextDiff::TBIgnoreBlanksClick() {
  IgnoreBlanks = !IgnoreBlanks;
  ShowIgnoreButtons();
  if (FilesCompared)
    Compare();
}

void TFTextDiff::TBParagraphClick() {
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2})
    side->SetOptions(side->Options() ^ eoShowSpecialChars);
  TBParagraph->setChecked(CodeEdit2->Options() & eoShowSpecialChars);
}

// ---------------------------------------------------------------- saving and closing

void TFTextDiff::SaveSide(TSynEditExDiff *Side, bool MitBackup) {
  if (Side->Pathname.isEmpty() || NurUnterschiede)
    return;
  Side->Save(MitBackup, Side == CodeEdit1 ? Lines1 : Lines2);
  SetFilesCompared(false);
}

void TFTextDiff::DoSaveBoth() {
  SaveSide(CodeEdit1, false);
  SaveSide(CodeEdit2, false);
}

void TFTextDiff::Save(bool MitBackup) {
  TSynEditExDiff *side = GibCodeEdit();
  // A comparison on the screen stays there, on both sides, with the saved text.
  const bool shown = FilesCompared && !NurUnterschiede && CodeEdit1->MitFarbigenZeilen && CodeEdit2->MitFarbigenZeilen;
  const TSideView view1 = ViewOf(CodeEdit1), view2 = ViewOf(CodeEdit2);
  SaveSide(side, MitBackup);
  if (!shown || side->Modified())
    return; // nothing was saved
  TSideView saved1 = view1, saved2 = view2;
  (side == CodeEdit1 ? saved1 : saved2).modified = false;
  CompareShownTexts(saved1, saved2);
  side->setFocus();
}

void TFTextDiff::ReloadEditorsOfSides() {
  IDocumentHost *host = DocumentHost();
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2}) {
    if (side->Pathname.isEmpty() || !side->Written)
      continue;
    auto *e = qobject_cast<TFEditForm *>(GibTDIFensterTyp(*host, side->Pathname, QStringLiteral("%E%")));
    // Unsaved edits in the editor are the user's: its file-age check reports the new file instead.
    if (!e || e->Modified())
      continue;
    // The editor reads the file at once, where it was, and knows its new time.
    e->TakeWrittenFile();
  }
}

void TFTextDiff::FormCloseQuery(bool &CanClose) {
  // A search that processes events owns the window's data: the window closes once it ends.
  if (Comparing()) {
    closeWhenDone_ = true;
    CanClose = false;
    return;
  }
  CanClose = true;
  if (FKonfiguration) {
    FKonfiguration->WriteStringU(QStringLiteral("TextDiff"), QStringLiteral("State"), getState());
    FKonfiguration->WriteBoolU(QStringLiteral("TextDiff"), QStringLiteral("IgnoreCase"), IgnoreCase);
    FKonfiguration->WriteBoolU(QStringLiteral("TextDiff"), QStringLiteral("IgnoreBlanks"), IgnoreBlanks);
  }
  if (NurUnterschiede)
    TBDiffsOnlyClick();
  DoSaveBoth();
  ReloadEditorsOfSides();
}

// ---------------------------------------------------------------- the document operations

TSynEditExDiff *TFTextDiff::GibCodeEdit() const {
  if (CodeEdit2->hasFocus())
    return CodeEdit2;
  if (CodeEdit1->hasFocus())
    return CodeEdit1;
  return lastSide_ ? lastSide_ : CodeEdit1;
}

void TFTextDiff::SideEntered(TSynEditExDiff *Side) {
  lastSide_ = Side;
  if (!InFront())
    Enter();
  if (FilesCompared)
    ZeigeDiffStatus();
}

void TFTextDiff::SetFont(const QFont &aFont) {
  const int size = qMax(1, aFont.pointSize());
  for (QLabel *caption : {PCaptionLeft, PCaptionRight}) {
    QFont f = caption->font();
    f.setPointSize(size);
    caption->setFont(f);
    caption->setFixedHeight(QFontMetrics(f).height() + 8);
  }
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2})
    side->SetEditorFont(aFont);
  FitGutters();
}

// Each gutter is as wide as the largest number it shows: the file's last line, or the last row.
void TFTextDiff::FitGutters() {
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2}) {
    const TLinesCopy &copy = side == CodeEdit1 ? Lines1 : Lines2;
    side->SetGutterDigitCount(DigitCount(qMax<qsizetype>(copy.Count(), side->RowCount())));
  }
}

QFont TFTextDiff::GetFont() { return CodeEdit1->EditorFont(); }

void TFTextDiff::SetFontSize(int Delta) {
  QFont f = CodeEdit1->EditorFont();
  f.setPointSize(qMax(6, f.pointSize() + Delta));
  SetFont(f);
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2}) {
    QFont g = side->GutterFont();
    g.setPointSize(f.pointSize());
    side->SetGutterFont(g);
  }
  ZeigeDateinamen();
}

void TFTextDiff::Search() { DocumentHost()->SearchText(GibCodeEdit(), IDocumentHost::TSearchStep::Search); }

void TFTextDiff::SearchAgain() { DocumentHost()->SearchText(GibCodeEdit(), IDocumentHost::TSearchStep::Again); }

void TFTextDiff::Replace() { DocumentHost()->SearchText(GibCodeEdit(), IDocumentHost::TSearchStep::Replace); }

void TFTextDiff::CutToClipboard() { GibCodeEdit()->cut(); }

void TFTextDiff::CopyToClipboard() { GibCodeEdit()->copy(); }

void TFTextDiff::PasteFromClipboard() {
  TSynEditExDiff *side = GibCodeEdit();
  side->paste();
  side->ErzeugeObjekte();
}

void TFTextDiff::Undo() { GibCodeEdit()->DoUndo(); }

void TFTextDiff::Redo() { GibCodeEdit()->DoRedo(); }

void TFTextDiff::GotoLine(int i) {
  if (i == 0)
    return;
  CodeEdit1->SetCaretXY(1, i);
  CodeEdit1->SetTopLine(i);
  SyncScroll(CodeEdit1);
}

void TFTextDiff::UpdateState() {
  TFFormular::UpdateState();
  GibCodeEdit()->UpdateState();
}

void TFTextDiff::SizeStatusPanels() {
  const QFontMetrics fm(StatusBar->font());
  StatusBar->setMinimumHeight(fm.height() + 4);
  TSynEditExDiff *side = GibCodeEdit();
  const QString line = TFEditForm::LNGLine.isEmpty() ? QStringLiteral("Zeile") : TFEditForm::LNGLine;
  const QString column = TFEditForm::LNGColumn.isEmpty() ? QStringLiteral("Spalte") : TFEditForm::LNGColumn;
  const QString readOnly =
      TFEditForm::LNGWriteProtected.isEmpty() ? QStringLiteral("schreibgeschützt") : TFEditForm::LNGWriteProtected;
  const QString &insert = side->InsertModeStrs[1], &overwrite = side->InsertModeStrs[0];
  const QString needed[3] = {u'_' + line + QStringLiteral(":_9999_") + column + QStringLiteral(":_999_"),
                             u'_' + (side->isReadOnly() ? readOnly : side->ModifiedStrs[1]) + u'_',
                             u'_' + (overwrite.size() > insert.size() ? overwrite : insert) + u'_'};
  for (int i = 0; i < 3; ++i) {
    const int w = fm.horizontalAdvance(needed[i]);
    if (w >= StatusPanels[i]->minimumWidth())
      StatusPanels[i]->setMinimumWidth(w + 10);
  }
  StatusPanels[3]->setMinimumWidth(
      fm.horizontalAdvance(u'_' + side->EncodingName() + u'/' + side->LinebreakAsString() + QStringLiteral("__")));
}

// Comparisons are started by the main window and never reopened from window records: the kind
// has no extensions and its factory opens nothing.
void RegisterTextDiffKind() {
  TDocumentKind kind;
  kind.Tag = TFFormular::TagTextDiff;
  kind.FormType = QStringLiteral("%D%");
  kind.Factory = [](const QString &, const QString &) -> TFFormular * { return nullptr; };
  DocumentKinds().Register(kind);
}
