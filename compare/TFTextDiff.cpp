/*
 * Builds and runs the text comparison window: two editors, side by side or stacked, with a
 * toolbar, a context menu and a status bar. Opening loads files into the sides together with the
 * copies Lines1 and Lines2, and clears FilesCompared; saving a side clears it too, so code that
 * needs a result checks that flag or compares again. NurUnterschiede marks the filtered view, in
 * which SaveSide refuses to write, so opening, closing and the compare and source buttons leave
 * that view first. Edit, search and save commands go to the side that GibCodeEdit picks by focus,
 * or else to the last side entered.
 */
#include "compare/TFTextDiff.h"

#include "compare/TFTextDiffHelpers.h"
#include "compare/TSynEditExDiff.h"
#include "compare/TextDiffImages.h"
#include "compare/core/TDiff.h"
#include "config/Configured.h"
#include "config/Configured.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/TSettingsModel.h"
#include "config/store/WindowState.h"
#include "platform/StringList.h"
#include "config/store/Settings.h"
#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "editor/TFEditForm.h"
#include "editor/TStatusPanels.h"
#include "platform/Dialogs.h"
#include "util/Paths.h"
#include "util/SourceFile.h"
#include "util/widgets/Controls.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include "compare/core/TextDiffTag.h"

using namespace TextDiffHelpers;
using TextDiffImages::DiffImage;

namespace {

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// The name is both the action's object name and its key in the language texts. The hint is the
// German fallback, held as UTF-8, and image is the index passed to DiffImage.
struct ButtonDef {
  const char *name;
  const char *hint;
  int image;
};

// The order of the rows is a contract: CreateToolBar and ApplyIcons each keep an array of actions
// in this same order and walk it with one shared index. A button added or moved here must be added
// or moved in both.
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

// Divides by ten until one digit is left: 1234 goes to 123, 12 and 1, which gives 4. Zero gives 1,
// so the gutter of an empty side still has room for a digit.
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
  // The controls come first, because restoring the state, the ignore buttons, the font, the
  // language and the style all reach into the toolbar actions or the editors.
  CreateControls();
  ToMainPanel();
  if (SettingsAreStored()) {
    IgnoreCase = WindowState::ReadBool(QStringLiteral("TextDiff"), QStringLiteral("IgnoreCase"), false);
    IgnoreBlanks = WindowState::ReadBool(QStringLiteral("TextDiff"), QStringLiteral("IgnoreBlanks"), false);
    // This is the string that FormCloseQuery stored from getState when a comparison window was
    // last closed.
    QString state = WindowState::ReadString(QStringLiteral("TextDiff"), QStringLiteral("State"), QString());
    setState(state);
  }
  ShowIgnoreButtons();
  Diff = new TDiff(this);
  // The lambda reads LNGPercentage when it is called, so it uses the text that SetLanguage assigns
  // further down, and the new one after a change of language.
  Diff->SetOnProgress(
      [this](QObject *, int percent) { DocumentHost()->StatusMessage(Format(LNGPercentage, percent), 0); });
  // Nr selects the side that the Open with one file name fills: 2 means the right side, any other
  // value the left.
  Nr = 1;
  SetFont(SettingsAreStored() ? ProgramSettings().Fields().EditFont : CodeEdit1->EditorFont());
  NurUnterschiede = false;
  SetLanguage();
  Configured::SetVistaFonts(this);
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
  // Builds one side and stores its widgets in the members passed by reference. The lambdas
  // connected below capture the edit pointer by value, so they stay valid after this call returns.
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
    // An explicit minimum replaces the label's own size hint. Otherwise a long caption would keep
    // its panel from getting narrower than the text.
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
    // The editor sends this signal for other updates as well, such as caret moves. Only a vertical
    // scroll moves the other side, and only while syncScrolling_ is on.
    connect(edit, &QsciScintillaBase::SCN_UPDATEUI, this, [this, edit](int updated) {
      if (syncScrolling_ && (updated & QsciScintillaBase::SC_UPDATE_V_SCROLL))
        SyncScroll(edit);
    });
  };
  side(PLeft, PCaptionLeft, CodeEdit1, 1, "PLeft", "PCaptionLeft");
  side(PRight, PCaptionRight, CodeEdit2, 2, "PRight", "PCaptionRight");
  connect(PMain, &QSplitter::splitterMoved, this, [this] { ZeigeDateinamen(); });
  // The filter lets eventFilter see each resize of the splitter and centre the split again.
  PMain->installEventFilter(this);
  layout->addWidget(PMain, 1);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  auto *panels = new TStatusPanels(StatusBar);
  // Panels 0 to 2 hold position, modified state and insert mode, panel 3 encoding and line break.
  // Panels 4 to 6 carry the colours for added, changed and deleted lines, so these indexes are
  // also used in ChangeStyle and SizeStatusPanels.
  const int widths[8] = {50, 50, 50, 150, 50, 50, 50, 150};
  for (int i = 0; i < 8; ++i) {
    StatusPanels[i] = panels->AddPanel(widths[i]);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    if (i <= 2)
      StatusPanels[i]->setAlignment(Qt::AlignCenter);
  }
  // A label doesn't paint its own background by default, so without auto-fill the colours that
  // ChangeStyle puts into the palettes would not show.
  for (int i = 4; i <= 6; ++i) {
    StatusPanels[i]->setAutoFillBackground(true);
    StatusPanels[i]->setIndent(4);
  }
  StatusBar->addWidget(panels, 1);
  layout->addWidget(StatusBar);
  CreatePopupMenu();
  // Until a side has had the focus, GibCodeEdit falls back on this one.
  lastSide_ = CodeEdit1;
}

void TFTextDiff::CreateToolBar() {
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(16, 16));
  // Same order as Buttons: entry i receives the action made from row i.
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
  // Qt flips a checkable action before it emits triggered, so the handlers of these four set the
  // check mark again from the state they end in. Doing so doesn't call them a second time, since
  // setChecked emits toggled and not triggered.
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
  // Stores the new action in the member passed as slot and connects its handler. A null shortcut
  // gives an empty key sequence, as for MIRedo.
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
  Configured::SetLanguageInForm(QStringLiteral("Compare"), this);
  const StringList &language = Configured::LanguageTexts();
  for (int i = 0; i < int(std::size(Buttons)); ++i) {
    QAction *a = findChild<QAction *>(QString::fromLatin1(Buttons[i].name));
    // The object name serves as the key. A language without an entry for it gets the German hint
    // from the table.
    const QString hint = language.Values(a->objectName());
    a->setToolTip(hint.isEmpty() ? QString::fromUtf8(Buttons[i].hint) : hint);
  }
  // With padded set, a translated text gets a blank on each side, so "%d lines" becomes " %d lines
  // ". The German default is taken as it stands.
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
  // Each field is first set back to German and then overwritten if a translation exists. A key
  // missing from the new language thus shows German and not a leftover from the language before.
  for (const Text &t : texts) {
    *t.field = QString::fromUtf8(t.german);
    const QString value = language.Values(QString::fromLatin1(t.key));
    if (!value.isEmpty())
      *t.field = t.padded ? u' ' + value + u' ' : value;
  }
  // Index 0 of InsertModeStrs is overwrite and index 1 is insert. An empty text leaves the side's
  // present string in place.
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2}) {
    if (!TFEditForm::LNGModified.isEmpty())
      side->ModifiedStrs[1] = TFEditForm::LNGModified;
    if (!TFEditForm::LNGModusOverwrite.isEmpty())
      side->InsertModeStrs[0] = TFEditForm::LNGModusOverwrite;
    if (!TFEditForm::LNGModusInsert.isEmpty())
      side->InsertModeStrs[1] = TFEditForm::LNGModusInsert;
  }
  // The loop over the buttons has given these two their plain hints. Their direction depends on
  // the layout, so the right text is chosen here, after the LNG fields have been filled.
  TBCopyBlockLeft->setToolTip(stacked_ ? LNGCopyBlockUp : LNGCopyBlockLeft);
  TBCopyBlockRight->setToolTip(stacked_ ? LNGCopyBlockDown : LNGCopyBlockRight);
  if (FilesCompared)
    ZeigeDiffStatus();
  // Runs after the texts are set, because the panel widths are measured from them.
  SizeStatusPanels();
  // The window is named by its caption, so its tab and window-menu entry follow the language.
  if (namedByCaption_ && Pathname != windowTitle()) {
    Pathname = windowTitle();
    SetCaption(Pathname);
    NotifyChanged();
  }
}

void TFTextDiff::ChangeStyle() {
  const bool dark = Configured::IsDark();
  // The colours are set before the sides refresh their rows further down, as the rows take the new
  // style's colours there.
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
  // The order must match panels 4, 5 and 6. Their text is black in both styles, independent of the
  // application's palette.
  const QColor colors[3] = {addClr, modClr, delClr};
  for (int i = 0; i < 3; ++i) {
    QPalette pal = StatusPanels[4 + i]->palette();
    pal.setColor(QPalette::Window, colors[i]);
    pal.setColor(QPalette::WindowText, Qt::black);
    StatusPanels[4 + i]->setPalette(pal);
  }
}

void TFTextDiff::ApplyIcons() {
  const bool dark = Configured::IsDark();
  const QAction *actions[] = {TBClose,          TBView,       TBNext,         TBPrev,
                              TBSourcecode,     TBCompare,    TBDiffsOnly,    TBCopyBlockLeft,
                              TBCopyBlockRight, TBIgnoreCase, TBIgnoreBlanks, TBParagraph};
  for (int i = 0; i < int(std::size(Buttons)); ++i) {
    int image = Buttons[i].image;
    // Three buttons have a second picture for the stacked layout, which overrides the one in the
    // table. That is why HorzSplitClick calls this method as well as ChangeStyle.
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
  // Until it is renamed, the window goes by its caption and not by a file. namedByCaption_ tells
  // SetLanguage to rename it when the caption is translated.
  Pathname = windowTitle();
  namedByCaption_ = true;
  SetCaption(Pathname);
  JoinTabs();
  // Two windows supply both files. With F1 alone its file goes to the left side and the dialog
  // asks for the other; with no F1 the dialog asks for the files.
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
  const QString all = Configured::Texts().LNGAll.isEmpty() ? QStringLiteral("Alle") : Configured::Texts().LNGAll;
  const QString pascal = QLatin1String(PascalFileMasks);
  r.filter = QStringLiteral("Pascal (") + pascal + QStringLiteral(")|") + pascal +
             QStringLiteral("|HTML (*.html)|*.html;*.htm|Text (*.txt)|*.txt|") + all + QStringLiteral(" (*.*)|*.*");
  r.filterIndex = 1;
  r.multiSelect = true;
  r.title = LNGOpenFile;
  const QString temp = ProgramSettings().Fields().TempDir;
  // The dialog starts in the folder of F1, unless that is the temporary folder. The test adds a
  // trailing delimiter to the folder, so it matches only if TempDir ends with one.
  if (F1) {
    const QString folder = QFileInfo(F1->Pathname).absolutePath();
    if (WithTrailingDelimiter(folder) != temp)
      r.initialDir = folder;
  }
  if (r.initialDir.isEmpty()) {
    const QString source = ProgramSettings().Fields().Sourcepath;
    // The last source folder is used only if it still exists; otherwise the dialog starts in the
    // user's documents folder.
    r.initialDir = QFileInfo(source).isDir() && !source.isEmpty()
                       ? source
                       : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  }
  QWidget *main = DocumentHost()->MainWindow();
  r.parent = main ? static_cast<QObject *>(main) : this;
  const FileDialogResult res = Dialogs().OpenFile(r);
  // A cancelled dialog leaves the sides, Nr and the remembered source folder as they were.
  if (!res.accepted || res.files.isEmpty())
    return;
  ProgramSettings().Fields().Sourcepath = QFileInfo(res.files.first()).absolutePath();
  // A single file goes to the right when F1 already fills the left side, and to the left
  // otherwise. Two files replace both sides, including the one loaded from F1, and further files
  // in the selection are ignored.
  Nr = F1 ? 2 : 1;
  if (res.files.size() == 1)
    Open(res.files.first());
  else
    Open(res.files.at(0), res.files.at(1));
}

void TFTextDiff::Open(const QString &Filename) {
  // Leaving the filtered view displays the old comparison again and lifts the write protection, so
  // it has to happen before the new text is loaded.
  if (NurUnterschiede)
    TBDiffsOnlyClick();
  SetFilesCompared(false);
  // Without a comparison the rows of the two sides don't correspond, so scrolling one must not
  // drag the other along.
  SetSyncScrolling(false);
  if (Nr == 2)
    CodeEdit2->Load(Lines2, Filename);
  else
    CodeEdit1->Load(Lines1, Filename);
  // The gutters depend on the line counts, which are known only after loading.
  FitGutters();
  SizeStatusPanels();
}

void TFTextDiff::Open(const QString &Filename1, const QString &Filename2) {
  if (NurUnterschiede)
    TBDiffsOnlyClick();
  SetFilesCompared(false);
  // Switched off before the first load, so that scroll signals raised while the sides are filled
  // one after the other don't move the opposite side.
  SetSyncScrolling(false);
  CodeEdit1->Load(Lines1, Filename1);
  CodeEdit2->Load(Lines2, Filename2);
  FitGutters();
  SizeStatusPanels();
}

// ---------------------------------------------------------------- views

void TFTextDiff::TBDiffsOnlyClick() {
  if (!NurUnterschiede) {
    // Saving a side that has a file clears FilesCompared, so the comparison below is then made
    // afresh from the current texts.
    DoSaveBoth();
    if (!FilesCompared)
      Compare();
    // Still no result after Compare: the view stays as it is, and the check mark that Qt has
    // already set is taken back.
    if (!FilesCompared) {
      TBDiffsOnly->setChecked(false);
      return;
    }
    // DisplayDiffs takes no argument and serves both views, so the flag must be switched before
    // each call.
    NurUnterschiede = true;
    DisplayDiffs();
    // The rows now show the differences and not the whole file, so editing and block copying are
    // blocked until the full view returns.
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
    // Turns the caret's row in the filtered view into a row of the full view, and must do so
    // before DisplayDiffs replaces the rows. With the caret on row 5, GetLineObj(4) is read; a Tag
    // of 120 leads to row 120, a Tag of 0 to row 1. Row 1, and a row without a line object, keep
    // their number.
    if (y >= 2) {
      const std::optional<TLineObj> o = y - 1 < side->RowCount() ? side->GetLineObj(y - 1) : std::nullopt;
      y = o ? qMax(1, o->Tag) : y;
    }
    DisplayDiffs();
    // what the editor of a side's file changed meanwhile
    CodeEdit1->CatchUp();
    CodeEdit2->CatchUp();
    // The target is limited to the rows there are now: row 120 of 100 becomes 100, and an empty
    // side gives row 1.
    side->SetCaretXY(x, qMin(y, qMax(1, side->RowCount())));
    side->ensureLineVisible(y - 1);
    SyncScroll(side);
  }
  TBDiffsOnly->setChecked(NurUnterschiede);
}

void TFTextDiff::HorzSplitClick() {
  stacked_ = !stacked_;
  PMain->setOrientation(stacked_ ? Qt::Vertical : Qt::Horizontal);
  // Needed after the change of orientation, because the sizes are now heights where they were
  // widths, or the reverse.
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
  // With a total of 1001 and a handle of 5, the first panel gets 1001 / 2 - 1 = 499 and the second
  // 1001 - 499 - 5 = 497. The lower limit of 1 covers a splitter that has no size yet.
  const int half = qMax(1, total / 2 - 1);
  PMain->setSizes({half, qMax(1, total - half - PMain->handleWidth())});
}

bool TFTextDiff::eventFilter(QObject *watched, QEvent *e) {
  // The split stays in the middle as the window changes its size.
  if (watched == PMain && e->type() == QEvent::Resize) {
    KeepSplitInTheMiddle();
    ZeigeDateinamen();
  }
  // The resize is only observed here; whether an event is held back is left to the base class.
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
  // The caret is noted before saving and put back afterwards, limited to the rows that exist then
  // and to at least row 1.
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
  // A changed option makes the result out of date. Without a valid comparison there is nothing to
  // renew, and the option waits for the next Compare.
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
  // Flips the one option bit on each side separately and leaves the others alone. The button then
  // follows the right side.
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2})
    side->SetOptions(side->Options() ^ eoShowSpecialChars);
  TBParagraph->setChecked(CodeEdit2->Options() & eoShowSpecialChars);
}

// ---------------------------------------------------------------- saving and closing

void TFTextDiff::SaveSide(TSynEditExDiff *Side, bool MitBackup) {
  // A side without a file has nowhere to save to. In the filtered view the rows are not the whole
  // text, so writing them would drop lines from the file.
  if (Side->Pathname.isEmpty() || NurUnterschiede)
    return;
  Side->Save(MitBackup, Side == CodeEdit1 ? Lines1 : Lines2);
  // Clears the flag for the window as a whole, even though only one side was written. Save
  // therefore has to build the comparison again.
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
  // Both views are captured before SaveSide runs, so that CompareShownTexts can bring back what
  // was on the screen.
  const TSideView view1 = ViewOf(CodeEdit1), view2 = ViewOf(CodeEdit2);
  SaveSide(side, MitBackup);
  // A side whose document a source editor shows saves that document, as its editor would.
  if (side->DocumentInEditor() && !NurUnterschiede)
    side->SaveDocument(MitBackup);
  if (!shown || side->Modified())
    return; // nothing was saved
  // Only the saved side loses its modified mark; unsaved edits on the other side stay marked.
  TSideView saved1 = view1, saved2 = view2;
  (side == CodeEdit1 ? saved1 : saved2).modified = false;
  CompareShownTexts(saved1, saved2);
  side->setFocus();
}

void TFTextDiff::ReloadEditorsOfSides() {
  IDocumentHost *host = DocumentHost();
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2}) {
    // Only a side that was really written has anything new for an editor to read.
    if (side->Pathname.isEmpty() || !side->Written)
      continue;
    auto *e = qobject_cast<TFEditForm *>(GibTDIFensterTyp(*host, side->Pathname, QStringLiteral("%E%")));
    // Unsaved edits in the editor are the user's: its file-age check reports the new file
    // instead. An editor of the side's own document has what was written.
    if (!e || e->Modified() || e->TextDocument() == side->BoundDocument())
      continue;
    // The editor reads the file at once, where it was, and knows its new time.
    e->TakeWrittenFile();
  }
}

void TFTextDiff::FormCloseQuery(bool &CanClose) {
  // A search that processes events owns the window's data: the window closes once it ends.
  if (Comparing()) {
    // The close request is remembered and refused for now. Returning here also keeps the settings
    // and files untouched while the search runs.
    closeWhenDone_ = true;
    CanClose = false;
    return;
  }
  CanClose = true;
  WindowState::WriteString(QStringLiteral("TextDiff"), QStringLiteral("State"), getState());
  WindowState::WriteBool(QStringLiteral("TextDiff"), QStringLiteral("IgnoreCase"), IgnoreCase);
  WindowState::WriteBool(QStringLiteral("TextDiff"), QStringLiteral("IgnoreBlanks"), IgnoreBlanks);
  // SaveSide returns at once in the filtered view, so without leaving it the edits of both sides
  // would not be written.
  if (NurUnterschiede)
    TBDiffsOnlyClick();
  // A side whose document another window still shows leaves its edits there: the last view of
  // a file writes it.
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2})
    if (!side->DocumentHeldElsewhere())
      SaveSide(side, false);
  // Must follow the saving, which it reports to the editors, and come before the loop below, since
  // it compares each editor's document with the one the side is still bound to.
  ReloadEditorsOfSides();
  // The window goes later: its sides let their documents go now, for the views that stay.
  for (TSynEditExDiff *side : {CodeEdit1, CodeEdit2})
    side->LetDocumentGo();
}

// ---------------------------------------------------------------- the document operations

TSynEditExDiff *TFTextDiff::GibCodeEdit() const {
  // The focus decides first. When it is elsewhere, for example in a search dialog, the side
  // entered last still receives the command.
  if (CodeEdit2->hasFocus())
    return CodeEdit2;
  if (CodeEdit1->hasFocus())
    return CodeEdit1;
  return lastSide_ ? lastSide_ : CodeEdit1;
}

void TFTextDiff::SideEntered(TSynEditExDiff *Side) {
  lastSide_ = Side;
  // The check avoids entering a window that is already in front.
  if (!InFront())
    Enter();
  if (FilesCompared)
    ZeigeDiffStatus();
}

void TFTextDiff::SetFont(const QFont &aFont) {
  // Qt returns -1 as the point size of a font set in pixels, and setPointSize needs a value above
  // zero.
  const int size = qMax(1, aFont.pointSize());
  for (QLabel *caption : {PCaptionLeft, PCaptionRight}) {
    QFont f = caption->font();
    f.setPointSize(size);
    caption->setFont(f);
    // The 8 pixels are room around the text: a font 15 pixels high gives a caption of 23.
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
    // A comparison can show more rows than the file has lines, so the larger count decides. With
    // 998 lines and 1003 rows the gutter gets 4 digits.
    side->SetGutterDigitCount(DigitCount(qMax<qsizetype>(copy.Count(), side->RowCount())));
  }
}

QFont TFTextDiff::GetFont() { return CodeEdit1->EditorFont(); }

void TFTextDiff::SetFontSize(int Delta) {
  QFont f = CodeEdit1->EditorFont();
  // The size stops at 6 points: 7 with a Delta of -3 gives 6, not 4.
  f.setPointSize(qMax(6, f.pointSize() + Delta));
  SetFont(f);
  // The gutters have a font of their own, so they are given the new size separately.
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
  // Pasting can bring in new rows, so the objects are created after it.
  side->ErzeugeObjekte();
}

void TFTextDiff::Undo() { GibCodeEdit()->DoUndo(); }

void TFTextDiff::Redo() { GibCodeEdit()->DoRedo(); }

void TFTextDiff::GotoLine(int i) {
  // Lines count from 1, and 0 means that there is no line to go to. The left side is moved and the
  // right one follows through SyncScroll.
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
  // These are sample texts, with digits and underscores as spare room, so a panel doesn't have to
  // grow while the caret moves through ordinary line numbers. The third uses the longer of the two
  // mode texts by character count.
  const QString needed[3] = {u'_' + line + QStringLiteral(":_9999_") + column + QStringLiteral(":_999_"),
                             u'_' + (side->isReadOnly() ? readOnly : side->ModifiedStrs[1]) + u'_',
                             u'_' + (overwrite.size() > insert.size() ? overwrite : insert) + u'_'};
  for (int i = 0; i < 3; ++i) {
    const int w = fm.horizontalAdvance(needed[i]);
    // These panels only grow: one at 90 pixels stays there for a text of 85, while a text of 95
    // makes it 105. This avoids jumps when the active side changes.
    if (w >= StatusPanels[i]->minimumWidth())
      StatusPanels[i]->setMinimumWidth(w + 10);
  }
  // Unlike the first three, this panel is fitted anew on each call to the encoding and line break
  // of the current side, so its minimum can shrink as well.
  StatusPanels[3]->setMinimumWidth(
      fm.horizontalAdvance(u'_' + side->EncodingName() + u'/' + side->LinebreakAsString() + QStringLiteral("__")));
}

// Comparisons are started by the main window and never reopened from window records: the kind
// has no extensions and its factory opens nothing.
void RegisterTextDiffKind() {
  TDocumentKind kind;
  kind.Tag = TagTextDiff;
  kind.FormType = QStringLiteral("%D%");
  // Returning null matches the rule above: a record of this kind opens no window.
  kind.Factory = [](const QString &, const QString &) -> TFFormular * { return nullptr; };
  // A comparison is saved by its sides, never under another name.
  kind.SavesAs = false;
  // The Edit menu's commands work on the side that has the keyboard.
  kind.ViewCommands = {
      ViewCommandOf(TCommand::Undo, &TFTextDiff::Undo),
      ViewCommandOf(TCommand::Redo, &TFTextDiff::Redo),
      ViewCommandOf(TCommand::Cut, &TFTextDiff::CutToClipboard),
      ViewCommandOf(TCommand::CopyNormal, &TFTextDiff::CopyToClipboard),
      ViewCommandOf(TCommand::Paste, &TFTextDiff::PasteFromClipboard),
      ViewCommandOf(TCommand::Search, &TFTextDiff::Search),
      ViewCommandOf(TCommand::SearchAgain, &TFTextDiff::SearchAgain),
      ViewCommandOf(TCommand::Replace, &TFTextDiff::Replace),
  };
  // A file chosen in Open goes into the side the user works in.
  kind.TakeChosenFile = [](TFFormular &f, const QString &path) {
    // The cast gives null for any other kind of window, and the file is then reported as not
    // taken.
    auto *d = qobject_cast<TFTextDiff *>(&f);
    return d && d->TakeChosenFile(path);
  };
  DocumentKinds().Register(kind);
}
