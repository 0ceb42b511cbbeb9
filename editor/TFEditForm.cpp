#include "editor/TFEditForm.h"

#include "document/IDocumentHost.h"

#include "config/TFKonfiguration.h"
#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/SystemTexts.h"
#include "config/store/ShortCuts.h"
#include "editor/TControlText.h"
#include "editor/TStatusPanels.h"
#include "editor/TSynEditPrint.h"
#include "editor/TStyledMemo.h"
#include "editor/TSynEditBuffer.h"
#include "document/IStructureWindow.h"
#include "document/TDocumentKinds.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaParser.h"
#include "parsers/TJavaScanner.h"
#include "parsers/TParseThread.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/SourceFile.h"
#include "util/SilentLog.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"
#include "util/widgets/TDMImages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

QString TFEditForm::LNGPrintDocument, TFEditForm::LNGFontSize, TFEditForm::LNGSaved, TFEditForm::LNGNotSaved,
    TFEditForm::LNGModified, TFEditForm::LNGWriteProtected, TFEditForm::LNGModusOverwrite,
    TFEditForm::LNGModusInsert, TFEditForm::LNGLine, TFEditForm::LNGColumn,
    TFEditForm::LNGBinaryFile, TFEditForm::LNGEndPrivateAttributes,
    TFEditForm::LNGEndPublicAttributes, TFEditForm::LNGEndPrivateMethods,
    TFEditForm::LNGEndPublicMethods, TFEditForm::LNGPrinterNotStarted, TFEditForm::LNGLongLines,
    TFEditForm::LNGLinesTooLong, TFEditForm::LNGTooBigToWrap, TFEditForm::LNGLoading;
QString &TFEditForm::LNGFileModified = TTextDocument::LNGFileModified;
QString &TFEditForm::LNGNotInANSI = TTextDocument::LNGNotInANSI;
int TFEditForm::DefaultTabWidth = TEditorSettings().TabWidth;

namespace {

// The settings: the configuration's, or their defaults while there is none (tests, early start).
TSettingsFields &Settings() { return ProgramSettings().Fields(); }

int TabWidth() { return FKonfiguration ? EditorSettings().TabWidth : TFEditForm::DefaultTabWidth; }

bool HasFolder(const QString &path) { return path.contains(u'/'); }

struct ButtonDef {
  const char *name;
  const char *hint;
  TImage image;
};

// The tool bar in form order.
const ButtonDef ToolBarButtons[] = {
    {"TBClose", "Datei schließen", TImage::Close},
    {"TBExplorer", "Im Browser zeigen", TImage::Explorer},
    {"TBStructure", "Klassenstruktur bearbeiten", TImage::ClassStructure},
    {"TBClassOpen", "Klasse im UML-Fenster öffnen", TImage::ClassOpen},
    {"TBMatchBracket", "zur zugehörigen Klammer gehen", TImage::MatchBracket},
    {"TBComment", "Ein-/Auskommentieren", TImage::Comment},
    {"TBIndent", "Einrücken", TImage::Indent},
    {"TBUnindent", "Ausrücken", TImage::Unindent},
    {"TBWordWrap", "Zeilenumbruch", TImage::WordWrap},
    {"TBBookmark", "ein Lesezeichen setzen", TImage::Bookmark},
    {"TBGotoBookmark", "zum Lesezeichen gehen", TImage::GotoBookmark},
    {"TBParagraph", "Absatzmarken ein/aus", TImage::Paragraph},
    {"TBNumbers", "Zeilennummern ein/aus", TImage::Numbers},
    {"TBZoomOut", "Verkleinern", TImage::ZoomOut},
    {"TBZoomIn", "Vergrößern", TImage::ZoomIn},
};

const char *const HiddenButtonNames[] = {
    "TBIfStatement",  "TBIfElseStatement", "TBWhileStatement", "TBForStatement",
    "TBDoWhileStatement", "TBSwitchStatement", "TBTryStatement", "TBBlockStatement",
    "TBStructureIndent", "TBValidate"};

// Appends " - " and the text unless the hint holds it already.
void AppendToHint(QAction *action, const QString &text) {
  if (!action || text.isEmpty() || action->toolTip().contains(text))
    return;
  action->setToolTip(action->toolTip() + QStringLiteral(" - ") + text);
}

int DigitCount(int n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// Editors follow the configuration's GUI style and active-line colour.
void InstallStyleHooks() {
  static bool done = false;
  if (done || !FKonfiguration)
    return;
  done = true;
  TSynEdit::StyleProvider = [] {
    return TSynEdit::PaletteColors(TFKonfiguration::ActiveStyleName() == QLatin1String("Windows"));
  };
  TSynEdit::ActiveLineColorConfigured = [] {
    return Settings().ActiveLineColor != clNone;
  };
  RegisterStyleHooks();
}

} // namespace

// ---------------------------------------------------------------- creation

TFEditForm::TFEditForm(QWidget *AOwner) : TFFormular(AOwner), Document(std::make_unique<TTextDocument>()) {
  InstallStyleHooks();
  InstallEditorTexts();
  // The unit's texts are there before the first view is made: opening a file reports with
  // them, also when its view is made later.
  if (LNGSaved.isEmpty())
    SetUnitTexts(FKonfiguration ? &FKonfiguration->GibSprache(QStringLiteral("Editor")) : nullptr);
  Bookmark = 0;
  FormTag = TagEditor;
  Model = new TObjectModel();
  SetLineModel(Model);
  Document->Window = this;
  SetTextBuffer(&Document->Lines());
  FNeedsParsing = false;
  CheckAgeEnabled = Settings().CheckAge;
  connect(Document.get(), &TTextDocument::ModifiedChanged, this, [this](bool modified) {
    TFFormular::SetModified(modified);
    if (Editor)
      EditorStatusChange(scModified);
  });
  // The outline belongs to the file's model, which a window behind others has too.
  TVFileStructure = new QTreeWidget(this);
  TVFileStructure->setObjectName(QStringLiteral("TVFileStructure"));
  TVFileStructure->hide();
  if (IDocumentHost *host = DocumentHost(); host && host->OpensBehind()) {
    DeferView();
    return;
  }
  SetUp();
}

void TFEditForm::SetUp() {
  CreateControls();
  if (FKonfiguration)
    connect(FKonfiguration, &TFKonfiguration::HighlighterColorsChanged, this,
            [this] { Editor->SetHighlighter(Editor->Highlighter()); });
  const TSettingsFields &cfg = Settings();

  Editor->SetEditorFont(cfg.EditFont);
  Editor->SetOptions(eoAutoIndent | eoDragDropEditing | eoEnhanceHomeKey | eoGroupUndo |
                     eoKeepCaretX | eoScrollPastEol | eoShowScrollHint | eoSmartTabDelete |
                     eoSmartTabs | eoTabIndent | eoTabsToSpaces);
  Editor->setTabWidth(2);
  Editor->SetGutterDigitCount(1);
  Editor->SetCodeFolding(true);
  Editor->setIndentationGuides(true);
  Editor->SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, 500L);
  Editor->SetIndent(cfg.Indent);
  Editor->StructureColorIntensity = cfg.StructureColorIntensity;
  QFont gutter = FKonfiguration ? FKonfiguration->font() : font();
  gutter.setPixelSize(qMax(6, QFontInfo(Editor->EditorFont()).pixelSize() - 2));
  Editor->SetGutterFont(gutter);
  Editor->SetShowLineNumbers(cfg.LineNumbering);
  Editor->SetRightEdge(cfg.EightyColumnLine ? 80 : 0);
  Editor->OnStatusChange = [this](TSynStatusChanges c) { EditorStatusChange(c); };
  Editor->OnGutterClick = [this](int line) { EditorGutterClick(line); };
  Editor->OnKeyPress = [this](QKeyEvent *e) { return EditorKeyPress(e); };
  Editor->OnKeyUp = [this](QKeyEvent *e) { EditorKeyUp(e); };
  Editor->OnBuildStructure = [this] { setNeedsParsing(true); };
  if (DMImages)
    for (int i = 0; i < 10; ++i)
      Editor->markerDefine(DMImages->Bookmark(i).pixmap(12, 12), i);

  UpdateEolMode();

  SetLanguage();
  SetOptions();
  // From here on the control keeps the document's text.
  Document->SetStore(std::make_unique<TControlText>(Editor));
  ToMainPanel();

  if (FKonfiguration)
    FKonfiguration->SetVistaFonts(this);
  ChangeStyle();
}

TFEditForm::~TFEditForm() {
  if (IDocumentHost *host = DocumentHost(); host && host->LastEditor() == this)
    host->SetLastEditor(nullptr);
  // The background parse writes into the model: it ends before the model goes.
  StopParseThread(true);
  FreeAndNilObj(Parser);
  SetLineModel(nullptr);
  FreeAndNilObj(Model);
}

void TFEditForm::CreateControls() {
  setObjectName(QStringLiteral("FEditForm"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  CreateToolBar();
  layout->addWidget(EditformToolbar);

  PHaupt = new QWidget(this);
  PHaupt->setObjectName(QStringLiteral("PHaupt"));
  auto *main = new QVBoxLayout(PHaupt);
  main->setContentsMargins(0, 0, 0, 0);
  Editor = new TSynEditEx(PHaupt);
  Editor->setObjectName(QStringLiteral("Editor"));
  main->addWidget(Editor);
  layout->addWidget(PHaupt, 1);

  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  auto *bottom = new QVBoxLayout(BottomPanel);
  bottom->setContentsMargins(0, 0, 0, 0);
  StatusBar = new QStatusBar(BottomPanel);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  const int widths[4] = {50, 50, 70, 70};
  auto *panels = new TStatusPanels(StatusBar);
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = panels->AddPanel(widths[i]);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
  }
  StatusBar->addWidget(panels, 1);
  bottom->addWidget(StatusBar);
  layout->addWidget(BottomPanel);

  CreatePopupMenu();
  Editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Editor, &QWidget::customContextMenuRequested, this, &TFEditForm::PopUpEditorPopup);
}

void TFEditForm::CreateToolBar() {
  EditformToolbar = new QToolBar(this);
  EditformToolbar->setObjectName(QStringLiteral("EditformToolbar"));
  EditformToolbar->setIconSize(QSize(16, 16));
  QAction **fields[] = {&TBClose,   &TBExplorer, &TBStructure,   &TBClassOpen, &TBMatchBracket,
                       &TBComment, &TBIndent,   &TBUnindent,    &TBWordWrap,  &TBBookmark,
                       &TBGotoBookmark, &TBParagraph, &TBNumbers, &TBZoomOut, &TBZoomIn};
  for (int i = 0; i < int(std::size(ToolBarButtons)); ++i) {
    auto *a = new QAction(QString::fromUtf8(ToolBarButtons[i].hint), this);
    a->setObjectName(QString::fromLatin1(ToolBarButtons[i].name));
    a->setToolTip(QString::fromUtf8(ToolBarButtons[i].hint));
    EditformToolbar->addAction(a);
    *fields[i] = a;
    ToolButtons.append(a);
  }
  for (const char *name : HiddenButtonNames) {
    auto *a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setVisible(false);
    EditformToolbar->addAction(a);
    HiddenToolButtons.append(a);
  }
  TBWordWrap->setCheckable(true);
  TBParagraph->setCheckable(true);
  connect(TBClose, &QAction::triggered, this, [this] { Close(); });
  connect(TBExplorer, &QAction::triggered, this, &TFEditForm::TBExplorerClick);
  connect(TBStructure, &QAction::triggered, this, &TFEditForm::TBStructureClick);
  connect(TBClassOpen, &QAction::triggered, this, &TFEditForm::TBClassOpenClick);
  connect(TBMatchBracket, &QAction::triggered, this, &TFEditForm::Matchbracket);
  connect(TBComment, &QAction::triggered, this, &TFEditForm::SBCommentClick);
  connect(TBIndent, &QAction::triggered, this, &TFEditForm::Indent);
  connect(TBUnindent, &QAction::triggered, this, &TFEditForm::Unindent);
  connect(TBWordWrap, &QAction::triggered, this, &TFEditForm::SBWordWrapClick);
  connect(TBBookmark, &QAction::triggered, this,
          [this] { SetDeleteBookmark(Editor->CaretX(), Editor->CaretY()); });
  connect(TBGotoBookmark, &QAction::triggered, this, &TFEditForm::GotoBookmark);
  connect(TBParagraph, &QAction::triggered, this, &TFEditForm::SBParagraphClick);
  connect(TBNumbers, &QAction::triggered, this, &TFEditForm::SBNumbersClick);
  connect(TBZoomOut, &QAction::triggered, this, [this] { SetFontSize(-1); });
  connect(TBZoomIn, &QAction::triggered, this, [this] { SetFontSize(1); });
  ShowHintsAsPlainText(EditformToolbar);
}

void TFEditForm::CreatePopupMenu() {
  PopUpEditor = new QMenu(this);
  PopUpEditor->setObjectName(QStringLiteral("PopUpEditor"));
  auto item = [this](QAction *&slot, const char *name, const char *caption, const char *shortcut,
                     auto handler) {
    slot = AddPopupItem(PopUpEditor, name, caption,
                        shortcut ? BuiltInShortCut(QString::fromUtf8(shortcut)) : QKeySequence());
    connect(slot, &QAction::triggered, this, handler);
  };
  item(MIClassOpen, "MIClassOpen", "Klasse öffnen", nullptr, [this] { TBClassOpenClick(); });
  item(MIClassEditor, "MIClassEditor", "Klasseneditor", nullptr, [this] { TBStructureClick(); });
  item(MICreateStructogram, "MICreateStructogram", "Erzeuge Struktogramm", nullptr,
       [this] { MICreateStructogramClick(); });
  item(MICreateSequencediagram, "MICreateSequencediagram", "Erzeuge Sequenzdiagramm", nullptr,
       [this] { MICreateSequencediagramClick(); });
  PopUpEditor->addSeparator();
  item(MICopyPath, "MICopyPath", "Kopiere Pfadname", nullptr, [this] { MICopyPathClick(); });
  PopUpEditor->addSeparator();
  item(MIUndo, "MIUndo", "Rückgängig", "Strg+Z", [this] { Undo(); });
  item(MIRedo, "MIRedo", "Widerrufen", nullptr, [this] { Redo(); });
  PopUpEditor->addSeparator();
  item(MICut, "MICut", "Ausschneiden", "Strg+X", [this] { CutToClipboard(); });
  item(MICopy, "MICopy", "Kopieren", "Strg+C", [this] { CopyToClipboard(); });
  item(MIInsert, "MIInsert", "Einfügen", "Strg+V", [this] { PasteFromClipboard(); });
  PopUpEditor->addSeparator();
  item(MIUnindent, "MIUnindent", "Ausrücken", nullptr, [this] { Unindent(); });
  item(MIIndent, "MIIndent", "Einrücken", nullptr, [this] { Indent(); });
  PopUpEditor->addSeparator();
  item(MIFont, "MIFont", "Schriftart", nullptr, [] {
    if (IDocumentHost *host = DocumentHost())
      host->MIFontClick();
  });
  item(MIConfiguration, "MIConfiguration", "Konfiguration", nullptr, [this] { MIConfigurationClick(); });
  item(MIClose, "MIClose", "Schließen", "Strg+F4", [this] { Close(); });
}

// ---------------------------------------------------------------- options and highlighter

void TFEditForm::SetOptions() {
  // A view still to be made takes the options when it is made.
  if (!Editor)
    return;
  const TSettingsFields &cfg = Settings();
  Editor->setTabWidth(cfg.TabWidth);
  TSynEditorOptions o = Editor->Options();
  auto follow = [&o](TSynEditorOption opt, bool on) { o = on ? (o | opt) : (o & ~opt); };
  follow(eoAutoIndent, cfg.AutomaticIndent);
  follow(eoSmartTabs, cfg.IndentHelp);
  follow(eoScrollPastEol, cfg.CursorBehindLine);
  o |= eoAltSetsColumnMode;
  Editor->SetOptions(o);
  Editor->setBraceMatching(cfg.ShowBracketPair ? QsciScintilla::SloppyBraceMatch
                                               : QsciScintilla::NoBraceMatch);
  if (FKonfiguration) {
    const THighlighterAttribute &b = FKonfiguration->AttrKlammern;
    if (b.Foreground != clNone)
      Editor->setMatchedBraceForegroundColor(TColorToQColor(b.Foreground));
    if (b.Background != clNone)
      Editor->setMatchedBraceBackgroundColor(TColorToQColor(b.Background));
  }
  Editor->SetRightEdge(cfg.EightyColumnLine ? 80 : 0);
  Editor->StructureColorIntensity = cfg.StructureColorIntensity;
  Editor->PaintStructurePlane = cfg.StructureColoringPlane;
  Editor->SetActiveLineColor(cfg.ActiveLineColor == clNone ? QColor() : TColorToQColor(cfg.ActiveLineColor));
  SetHighlighter();
}

void TFEditForm::SetHighlighter() {
  if (!Editor)
    return;
  const TSettingsFields &cfg = Settings();
  QsciLexer *lexer = nullptr;
  if (!cfg.NoSyntaxHighlighting && FKonfiguration && !PlainForLongLines)
    lexer = FKonfiguration->GetHighlighter(FileExtension);
  Editor->SetHighlighter(lexer);
  if (lexer) {
    Editor->StructureColoring = cfg.StructureColoring;
    Editor->SetCodeFolding(true);
  } else {
    Editor->setBraceMatching(QsciScintilla::NoBraceMatch);
    Editor->StructureColoring = false;
  }
  if (Editor->StructureColoring)
    setNeedsParsing(true);
}

void TFEditForm::SetToolButtons() {
  if (!Editor)
    return;
  for (QAction *a : ToolButtons)
    a->setVisible(true);
  TBStructure->setVisible(isPascal());
  TBClassOpen->setVisible(isPascal());
  for (QAction *a : HiddenToolButtons)
    a->setVisible(false);
}

bool TFEditForm::isHTML() const {
  return FileExtension == QLatin1String(".html") || FileExtension == QLatin1String(".htm");
}

int TFEditForm::CurrentCol() const { return Editor ? Editor->CaretX() : 1; }
int TFEditForm::CurrentRow() const { return Editor ? Editor->CaretY() : 1; }

// ---------------------------------------------------------------- language

void TFEditForm::SetUnitTexts(const StringList *language) {
  struct Text {
    QString *field;
    const char *key;
    const char *german;
  };
  const Text texts[] = {
      {&LNGPrintDocument, "LNGPrintDocument", "Dokument vom Velmora"},
      {&LNGFontSize, "LNGFontSize", "Die Schriftgröße beträgt %3d pt. Soll dennoch gedruckt werden?"},
      {&LNGSaved, "LNGSaved", "gespeichert"},
      {&LNGNotSaved, "LNGNotSaved", "nicht gespeichert"},
      {&LNGModified, "LNGModified", "verändert"},
      {&LNGWriteProtected, "LNGWriteProtected", "schreibgeschützt"},
      {&LNGModusOverwrite, "LNGModusOverwrite", "Über"},
      {&LNGModusInsert, "LNGModusInsert", "Einf"},
      {&LNGLine, "LNGLine", "Zeile"},
      {&LNGColumn, "LNGColumn", "Spalte"},
      {&LNGFileModified, "LNGFileModified", "Datei %s wurde extern geändert. Neu laden?"},
      {&LNGBinaryFile, "LNGBinaryFile",
       "Die Datei %s enthält Binärdaten. Sie wird schreibgeschützt geöffnet, damit Speichern sie nicht verändert."},
      {&LNGEndPrivateAttributes, "LNGEndPrivateAttributes", "// Ende private Attribute"},
      {&LNGEndPublicAttributes, "LNGEndPublicAttributes", "// Ende public Attribute"},
      {&LNGEndPrivateMethods, "LNGEndPrivateMethods", "// Ende private Methoden"},
      {&LNGEndPublicMethods, "LNGEndPublicMethods", "// Ende public Methoden"},
      {&LNGNotInANSI, "LNGNotInANSI",
       "Der Text enthält Zeichen, die in ANSI nicht gespeichert werden können. Als UTF-8 speichern?"},
      {&LNGPrinterNotStarted, "LNGPrinterNotStarted", "Der Drucker %s lässt sich nicht starten."},
      {&LNGLongLines, "LNGLongLines", "Sehr lange Zeilen: ohne Syntaxhervorhebung geöffnet"},
      {&LNGTooBigToWrap, "LNGTooBigToWrap", "Lange Zeilen, aber die Datei ist zu groß für den Zeilenumbruch: ohne Umbruch geöffnet"},
      {&LNGLoading, "LNGLoading", "wird geladen"},
      {&LNGLinesTooLong, "LNGLinesTooLong",
       "Die Datei %s hat Zeilen mit mehr als %d Zeichen. So lange Zeilen kann der Editor nicht flüssig anzeigen."},
  };
  for (const Text &t : texts) {
    *t.field = QString::fromUtf8(t.german);
    if (language) {
      const QString value = language->Values(QString::fromLatin1(t.key));
      if (!value.isEmpty())
        *t.field = value;
    }
  }
}

void TFEditForm::SetLanguage() {
  // A view still to be made takes the language, the options and the style when it is made.
  if (!Editor)
    return;
  if (FKonfiguration)
    FKonfiguration->SetLanguageInForm(QStringLiteral("Editor"), this);
  // Hints by control name, each built afresh so that a shortcut is never appended twice.
  for (int i = 0; i < int(std::size(ToolBarButtons)); ++i) {
    QAction *a = ToolButtons[i];
    // A tool button's hint is the value of its plain name, as for every tool bar.
    const QString hint = FKonfiguration ? FKonfiguration->LNGSprache.Values(a->objectName()) : QString();
    a->setToolTip(hint.isEmpty() ? QString::fromUtf8(ToolBarButtons[i].hint) : hint);
  }
  if (IDocumentHost *host = DocumentHost()) {
    AppendToHint(TBIndent, host->CommandShortcutText(TCommand::Indent));
    AppendToHint(TBUnindent, host->CommandShortcutText(TCommand::Unindent));
    AppendToHint(TBComment, host->CommandShortcutText(TCommand::CommentOnOff));
  }
  const QString shift = SystemTexts::Text(QStringLiteral("SmkcShift"));
  const QString ctrl = SystemTexts::Text(QStringLiteral("SmkcCtrl"));
  AppendToHint(TBBookmark, shift + ctrl + QStringLiteral("<i>"));
  AppendToHint(TBGotoBookmark, ctrl + QStringLiteral("<i>"));

  SetUnitTexts(FKonfiguration ? &FKonfiguration->LNGSprache : nullptr);
  ModifiedStrs[0] = QString();
  ModifiedStrs[1] = LNGModified;
  InsertModeStrs[0] = LNGModusOverwrite;
  InsertModeStrs[1] = LNGModusInsert;
  SizeStatusBar();
  // The status bar's texts are built from the words just read.
  if (Editor)
    EditorStatusChange(scAll);
}

void TFEditForm::SizeStatusBar() {
  if (!Editor)
    return;
  const QFontMetrics fm(StatusBar->font());
  StatusBar->setMinimumHeight(fm.height() + 4);
  const QString overwriteOrInsert =
      LNGModusOverwrite.size() > LNGModusInsert.size() ? LNGModusOverwrite : LNGModusInsert;
  const QString needed[3] = {
      u'_' + LNGLine + QStringLiteral(":_9999_") + LNGColumn + QStringLiteral(":_999_"),
      u'_' + (Editor->isReadOnly() ? LNGWriteProtected : LNGModified) + u'_',
      u'_' + overwriteOrInsert + u'_'};
  for (int i = 0; i < 3; ++i) {
    const int w = fm.horizontalAdvance(needed[i]);
    if (w >= StatusPanels[i]->minimumWidth())
      StatusPanels[i]->setMinimumWidth(w + 10);
  }
}

// ---------------------------------------------------------------- status

QString TFEditForm::StatusText(int panel) const {
  // The status bar is the view's: asked for, the view is made.
  const_cast<TFEditForm *>(this)->MakeDeferredView();
  return panel >= 0 && panel < 4 ? StatusPanels[panel]->text() : QString();
}

void TFEditForm::EditorStatusChange(TSynStatusChanges Changes) {
  if (!Editor)
    return;
  StatusPanels[0]->setText(LNGLine + QString::asprintf(": %4d  ", Editor->CaretY()) + LNGColumn +
                           QString::asprintf(": %3d", Editor->CaretX()));
  StatusPanels[1]->setText(Document->Loading()   ? u' ' + LNGLoading + u' '
                           : Editor->isReadOnly() ? u' ' + LNGWriteProtected + u' '
                                                  : ModifiedStrs[GetModified() ? 1 : 0]);
  StatusPanels[2]->setText(InsertModeStrs[Editor->InsertMode() ? 1 : 0]);
  StatusPanels[3]->setText(u' ' + Document->Encoding + u'/' + LinebreakAsString() + u' ');
  // A refresh of everything (loading, activation) reports no change of the modified flag.
  if ((Changes & scModified) && Changes != scAll) {
    setNeedsParsing(isPascal());
    if (IDocumentHost *host = DocumentHost())
      host->TabModified(Number, GetModified());
  }
  // A window built behind the front one leaves the commands to the one in front.
  if ((Changes & scSelection) && !Lockenter)
    UpdateState();
  const int digits = DigitCount(qMax(1, Editor->LinesCount()));
  if (digits != Editor->GutterDigitCount())
    Editor->SetGutterDigitCount(digits);
}

void TFEditForm::UpdateState() {
  if (!Editor)
    return;
  const bool sel = Editor->SelAvail();
  const bool cutCopy = sel || MouseIsInBorderOfStructure;
  if (IDocumentHost *host = DocumentHost()) {
    host->SetCommandEnabled(TCommand::Undo, Editor->isUndoAvailable());
    host->SetCommandEnabled(TCommand::Redo, Editor->isRedoAvailable());
    host->SetCommandEnabled(TCommand::Cut, cutCopy);
    host->SetCommandEnabled(TCommand::Copy, cutCopy);
    for (TCommand c : {TCommand::CopyNormal, TCommand::CopyRTF, TCommand::CopyHTML, TCommand::CopyHTMLAsText,
                       TCommand::CopyNumbered, TCommand::CopyRtfNumbered})
      host->SetCommandEnabled(c, sel);
    host->SetCommandEnabled(TCommand::Paste, Editor->CanPaste());
  }
  SetMenuItemEnabled(MICut, cutCopy);
  SetMenuItemEnabled(MICopy, cutCopy);
  SetMenuItemEnabled(MIInsert, Editor->CanPaste());
  SetMenuItemEnabled(MIUndo, Editor->isUndoAvailable());
  SetMenuItemEnabled(MIRedo, Editor->isRedoAvailable());
}

void TFEditForm::PopUpEditorPopup(const QPoint &pos) {
  MouseIsInBorderOfStructure = Editor->MouseInBorderOfStructure(MouseBorderOfStructure);
  UpdateState();
  MIClassOpen->setVisible(isPascal());
  MIClassEditor->setVisible(isPascal());
  PopUpEditor->exec(Editor->mapToGlobal(pos));
}

// ---------------------------------------------------------------- activation and state

void TFEditForm::New(const QString &Filename) {
  MakeDeferredView();
  try {
    Pathname = Filename;
    Document->Pathname = Filename;
    SetCaption(Filename);
    FileExtension = SourceFile::ExtractFileExt(Filename).toLower();
    SetHighlighter();
    SetToolButtons();
    if (IDocumentHost *host = DocumentHost())
      host->AddToWindowMenuAndTabBar(Number, [this] { OpenWindow(); }, this);
    if (isJava())
      getFrameTypFromModel();
    Enter();
    if (!Lockenter && DocVisible() && Editor->isVisible())
      Editor->setFocus(Qt::OtherFocusReason);
  } catch (...) {
    // The window stays as far as it got.
  }
}

void TFEditForm::Show() {
  ShowDoc();
  if (IDocumentHost *host = DocumentHost())
    host->AddToWindowMenuAndTabBar(Number, [this] { OpenWindow(); }, this);
}

void TFEditForm::Hide() {
  HideDoc();
  if (IDocumentHost *host = DocumentHost())
    host->DeleteTabAndWindow(Number);
}

void TFEditForm::Enter() {
  MakeDeferredView();
  if (Lockenter)
    return;
  if (IDocumentHost *host = DocumentHost())
    host->SetLastEditor(this);
  TFFormular::Enter();
  EditorStatusChange(scAll);
  // Also an empty outline: the previous document's tree must not stay behind.
  if (StructureWindow())
    StructureWindow()->init(TVFileStructure, this);
  ParseWhenInFront();
}

QString TFEditForm::getState() {
  // A view never made is as its record left it: the session keeps that record.
  if (!Editor && !deferredState_.isEmpty())
    return deferredState_;
  MakeDeferredView();
  QString s = TFFormular::getState();
  s += u'P' + Parameter.trimmed() + QStringLiteral("%P%") + u'O' + QString::number(StartOption) +
       u'T' + QString::number(Editor->TopLine()) + u')' + u'X' + QString::number(Editor->CaretX()) +
       u')' + u'Y' + QString::number(Editor->CaretY()) + u')';
  if (Editor->Options() & eoShowSpecialChars)
    s += u'P';
  if (Editor->ShowLineNumbers())
    s += u'#';
  return s + u')';
}

void TFEditForm::setState(QString &s) {
  // A view still to be made takes no state without one: it comes with its own when made.
  if (!Editor && s.isEmpty())
    return;
  MakeDeferredView();
  Editor->BeginUpdate();
  TFFormular::setState(s);
  if (s.startsWith(u'P')) {
    const int end = s.indexOf(QLatin1String("%P%"));
    if (end >= 0) {
      Parameter = s.mid(1, end - 1);
      s.remove(0, end + 3);
    }
  }
  StartOption = 0;
  if (s.startsWith(u'O')) {
    const bool digit = s.size() > 1 && s.at(1).isDigit();
    if (digit)
      StartOption = s.at(1).digitValue();
    s.remove(0, digit ? 2 : 1);
  }
  if (s.startsWith(u'T')) {
    // "T" top ")" "X" column ")" "Y" line ")"; a malformed number restores no position.
    int values[3] = {0, 0, 0};
    bool ok = true;
    const QChar marks[3] = {u'T', u'X', u'Y'};
    for (int i = 0; i < 3 && ok; ++i) {
      const int close = s.indexOf(u')');
      ok = s.startsWith(marks[i]) && close > 0;
      if (ok) {
        values[i] = s.mid(1, close - 1).toInt(&ok);
        s.remove(0, close + 1);
      }
    }
    if (ok) {
      Editor->SetTopLine(values[0]);
      Editor->SetCaretXY(values[1], values[2]);
    }
    if (s.startsWith(u'W')) {
      const int close = s.indexOf(u')');
      s.remove(0, close >= 0 ? close + 1 : s.size());
    }
  }
  if (s.startsWith(u'M') || s.startsWith(u'B'))
    s.remove(0, 1);
  if (s.startsWith(u'P')) {
    SBParagraphClick();
    s.remove(0, 1);
  }
  if (s.startsWith(u'#')) {
    Editor->SetShowLineNumbers(true);
    s.remove(0, 1);
  }
  Editor->EndUpdate();
  Editor->ensureCursorVisible();
}

// ---------------------------------------------------------------- closing

void TFEditForm::FormCloseQuery(bool &CanClose) {
  if (isPascal() && StructureWindow())
    StructureWindow()->Clear();
  if (!AlreadySavedAs && GetModified() && DocumentHost()) {
    const bool written = DocumentHost()->DoSave(this, true);
    // The file could not be written and the error box said so: the document stays open with its
    // changes, which can still be saved elsewhere; a failed write never drops them.
    if (!written && GetModified()) {
      CanClose = false;
      return;
    }
    AlreadySavedAs = true;
  }
  CanClose = true;
}

void TFEditForm::FormClose(TCloseAction &aAction) {
  Lockenter = true;
  StopParseThread(true);
  if (IDocumentHost *host = DocumentHost(); host && host->LastEditor() == this)
    host->SetLastEditor(nullptr);
  if (Editor)
    Editor->ClearAllBookmarks();
  TFFormular::FormClose(aAction);
  // One document is left: the menus follow it once the close is through.
  if (IDocumentHost *host = DocumentHost(); host && host->Documents().size() == 1)
    host->UpdateMenuItemsLater();
}

// ---------------------------------------------------------------- fonts

void TFEditForm::SetFont(const QFont &aFont) {
  Settings().EditFont = aFont;
  // A view still to be made takes the configured font when it is made.
  if (!Editor)
    return;
  Editor->SetEditorFont(aFont);
  QFont gutter = aFont;
  gutter.setPixelSize(qMax(6, QFontInfo(aFont).pixelSize() - 2));
  Editor->SetGutterFont(gutter);
}

QFont TFEditForm::GetFont() { return Editor ? Editor->EditorFont() : Settings().EditFont; }

void TFEditForm::SetFontSize(int Delta) {
  MakeDeferredView();
  QFont f = Editor->EditorFont();
  f.setPointSize(qMax(6, f.pointSize() + Delta));
  Editor->SetEditorFont(f);
  QFont gutter = Editor->GutterFont();
  gutter.setPointSize(f.pointSize());
  Editor->SetGutterFont(gutter);
  Settings().EditFont = Editor->EditorFont();
}

// ---------------------------------------------------------------- base operations

void TFEditForm::Search() {
  MakeDeferredView();
  if (IDocumentHost *host = DocumentHost())
    host->ShowSearchReplaceDialog(Editor, false);
}

void TFEditForm::SearchAgain() {
  MakeDeferredView();
  if (IDocumentHost *host = DocumentHost())
    host->DoSearchReplaceText(Editor, false);
}

void TFEditForm::Replace() {
  MakeDeferredView();
  if (IDocumentHost *host = DocumentHost())
    host->ShowSearchReplaceDialog(Editor, true);
}

void TFEditForm::CutToClipboard() {
  try {
    if (!Editor->hasSelectedText() && MouseIsInBorderOfStructure)
      Editor->SelStructure(MouseBorderOfStructure);
    Editor->cut();
  } catch (...) {
  }
}

void TFEditForm::CopyToClipboard() {
  try {
    if (!Editor->hasSelectedText() && MouseIsInBorderOfStructure)
      Editor->SelStructure(MouseBorderOfStructure);
    Editor->copy();
  } catch (...) {
  }
}

void TFEditForm::PasteFromClipboard() {
  try {
    Editor->paste();
    SetModified(true);
  } catch (...) {
  }
  ParseSourceCode(true);
}

void TFEditForm::Undo() {
  try {
    Editor->undo();
    Editor->setFocus(Qt::OtherFocusReason);
  } catch (...) {
  }
}

void TFEditForm::Redo() {
  Editor->redo();
  Editor->setFocus(Qt::OtherFocusReason);
}

void TFEditForm::GotoLine(int i) {
  if (i == 0)
    return;
  MakeDeferredView();
  Editor->SetTopLine(i);
  Editor->SetCaretXY(1, i);
  Editor->ensureCursorVisible();
}

QString TFEditForm::getAllPathnames() { return Document->Store().IsEmpty() ? QString() : Pathname; }

void TFEditForm::SetModified(bool aModified) {
  Document->SetModified(aModified);
  TFFormular::SetModified(aModified);
}

QString TFEditForm::GetText() { return Document->Text(); }

QByteArray TFEditForm::GetTextStream() { return Document->TextStream(); }

bool TFEditForm::GetModified() const { return Document->Modified(); }

void TFEditForm::ChangeStyle() {
  if (!Editor)
    return;
  Editor->UpdateStyle();
  ApplyIcons();
}

void TFEditForm::ApplyIcons() {
  if (!DMImages)
    return;
  const bool dark = FKonfiguration && FKonfiguration->isDark();
  for (int i = 0; i < int(std::size(ToolBarButtons)); ++i)
    ToolButtons[i]->setIcon(DMImages->Icon(ToolBarButtons[i].image, dark));
  const std::pair<QAction *, TImage> popup[] = {
      {MIClassOpen, TImage::ClassOpen}, {MIClassEditor, TImage::ClassStructure},
      {MIUndo, TImage::Undo},           {MIRedo, TImage::Redo},
      {MICut, TImage::Cut},             {MICopy, TImage::Copy},
      {MIInsert, TImage::Paste},        {MIUnindent, TImage::Unindent},
      {MIIndent, TImage::Indent},       {MIFont, TImage::Font},
      {MIConfiguration, TImage::Configuration}, {MIClose, TImage::Close}};
  for (const auto &[action, image] : popup)
    action->setIcon(DMImages->Icon(image, dark));
}

// ---------------------------------------------------------------- commands

void TFEditForm::SystemOutPrintln() { PutText(QStringLiteral("System.out.println(|);")); }

void TFEditForm::ShiftLines(bool indent) {
  const int indentWidth = EditorSettings().Indent;
  Editor->setIndentationWidth(indentWidth);
  if (!Editor->hasSelectedText() && MouseIsInBorderOfStructure) {
    const int column = Editor->CaretX();
    Editor->SelStructure(MouseBorderOfStructure); // the block's whole rows move
    MouseIsInBorderOfStructure = false;
    ShiftLines(indent);
    int line = 0, index = 0, lineTo = 0, indexTo = 0;
    Editor->getSelection(&line, &index, &lineTo, &indexTo);
    Editor->SetCaretXY(qMax(1, column + (indent ? indentWidth : -indentWidth)), line + 1);
    return;
  }
  if (Editor->hasSelectedText()) {
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    Editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (indexTo == 0 && lineTo > lineFrom)
      --lineTo; // a selection ending at column 1 leaves that line alone
    Editor->beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line) {
      if (indent)
        Editor->indent(line);
      else
        Editor->unindent(line);
    }
    Editor->endUndoAction();
  } else {
    const int column = Editor->CaretX();
    const int line = Editor->CaretY() - 1;
    const int before = Editor->indentation(line);
    if (indent)
      Editor->indent(line);
    else
      Editor->unindent(line);
    const int moved = Editor->indentation(line) - before;
    Editor->SetCaretXY(qMax(1, column + moved), line + 1);
  }
  Editor->setIndentationWidth(0);
  Editor->setTabWidth(TabWidth());
}

void TFEditForm::Indent() { ShiftLines(true); }
void TFEditForm::Unindent() { ShiftLines(false); }

void TFEditForm::SBCommentClick() {
  int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
  const bool sel = Editor->hasSelectedText();
  if (sel) {
    Editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  } else {
    Editor->getCursorPosition(&lineFrom, &indexFrom);
    lineTo = lineFrom;
  }
  Editor->BeginUpdate();
  Editor->beginUndoAction();
  for (int line = lineFrom; line <= lineTo; ++line) {
    const QString text = Editor->Line(line);
    if (text.startsWith(QLatin1String("//")))
      Editor->SetLine(line, text.mid(2));
    else
      Editor->SetLine(line, QStringLiteral("//") + text);
  }
  Editor->endUndoAction();
  if (sel)
    Editor->setSelection(lineFrom, indexFrom, lineTo, indexTo);
  Editor->EndUpdate();
  SetModified(true);
}

void TFEditForm::Matchbracket() {
  static const QString brackets = QStringLiteral("()[]{}<>");
  const QString line = Editor->Line(Editor->CaretY() - 1);
  const int x = Editor->CaretX();
  if (x <= line.size() && brackets.contains(line.at(x - 1))) {
    Editor->MatchBracket();
  } else if (x > 1 && x - 2 < line.size() && brackets.contains(line.at(x - 2))) {
    Editor->SetCaretXY(x - 1, Editor->CaretY());
    Editor->MatchBracket();
    Editor->SetCaretXY(Editor->CaretX() + 1, Editor->CaretY());
  }
}

void TFEditForm::SetDeleteBookmark(int Xpos, int YPos) {
  const int existing = Editor->BookmarkOnLine(YPos);
  if (existing >= 0) {
    Editor->ClearBookmark(existing);
    return;
  }
  int x = 0, y = 0;
  for (int i = 0; i < 10; ++i)
    if (!Editor->GetBookmark(i, x, y)) {
      Editor->SetBookmark(i, Xpos, YPos);
      return;
    }
  QApplication::beep();
}

void TFEditForm::GotoBookmark() {
  int x = 0, y = 0;
  for (int k = 0; k < 10; ++k) {
    const int i = (Bookmark + k) % 10;
    if (Editor->GetBookmark(i, x, y)) {
      Editor->SetCaretXY(x, y);
      Editor->ensureCursorVisible();
      Bookmark = (i + 1) % 10;
      return;
    }
  }
}

void TFEditForm::EditorGutterClick(int line) {
  if (line <= Editor->LinesCount() || line == 1)
    SetDeleteBookmark(1, line);
}

void TFEditForm::SBWordWrapClick() {
  if (Editor->WordWrap()) {
    Editor->SetWordWrap(false);
    Editor->SetCodeFolding(true);
  } else {
    Editor->SetCodeFolding(false);
    Editor->SetWordWrap(true);
  }
  TBWordWrap->setChecked(Editor->WordWrap());
}

void TFEditForm::SBParagraphClick() {
  Editor->SetOptions(Editor->Options() ^ eoShowSpecialChars);
  TBParagraph->setChecked(Editor->Options() & eoShowSpecialChars);
}

void TFEditForm::SBNumbersClick() { Editor->SetShowLineNumbers(!Editor->ShowLineNumbers()); }

void TFEditForm::TBExplorerClick() {
  if (IDocumentHost *host = DocumentHost())
    host->NeuerExplorer(ExtractFilePathEx(Pathname), QString());
}

void TFEditForm::TBStructureClick() {
  IDocumentHost *host = DocumentHost();
  if (!isPascal() || !host)
    return;
  if (GetModified())
    host->DoSave(this, false);
  host->EditClass(Pathname, QStringLiteral("Edit"), nullptr);
}

void TFEditForm::TBClassOpenClick() {
  IDocumentHost *host = DocumentHost();
  if (!isPascal() || !host)
    return;
  if (GetModified())
    host->DoSave(this, false);
  LockFormUpdate(host->MainWindow());
  const QString uml = ChangeFileExt(Pathname, QStringLiteral(".uml"));
  if (QFileInfo::exists(uml))
    host->OpenUMLDocument(uml, QString());
  else
    host->DoOpenInUMLWindow(Pathname); // a new diagram of this file's classes, laid out and saved
  host->RearrangeFileHistory(uml);
  UnlockFormUpdate(host->MainWindow());
}

void TFEditForm::MICreateStructogramClick() {
  try {
    const QString text = Editor->selectedText();
    IDocumentHost *host = DocumentHost();
    if (text.isEmpty() || !host)
      return;
    if (!HasFolder(Pathname))
      host->MISaveAsClick();
    if (HasFolder(Pathname))
      host->StructogramFromText(text, ChangeFileExt(Pathname, QStringLiteral(".jsg")));
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFEditForm.MICreateStructogramClick"));
    ErrorMsg(e.Message);
  }
}

void TFEditForm::MICreateSequencediagramClick() {
  IDocumentHost *host = DocumentHost();
  if (!host)
    return;
  if (!HasFolder(Pathname))
    host->MISaveAsClick();
  // The host brings the diagram to the front, where the user goes on.
  if (HasFolder(Pathname))
    host->SequenceDiagramFor(Pathname);
}

void TFEditForm::MICopyPathClick() { QApplication::clipboard()->setText(Pathname); }

void TFEditForm::MIConfigurationClick() {
  if (FKonfiguration)
    FKonfiguration->ShowModalAt(1); // the editor's options
}

// ---------------------------------------------------------------- loading and saving

QString TFEditForm::EncodingAsString(const QString &aEncoding) {
  return SourceFile::EncodingAsString(aEncoding);
}

QString TFEditForm::LinebreakAsCtrls(const QString &s) { return SourceFile::LinebreakAsCtrls(s); }

bool TFEditForm::isPascal() const { return IsPascalFile(FileExtension); }

QString TFEditForm::LinebreakAsString() const { return Document->LinebreakAsString(); }

void TFEditForm::SetEncoding(const QString &aEncoding) {
  Document->SetEncoding(aEncoding);
  UpdateEolMode();
  EditorStatusChange(0);
}

void TFEditForm::UpdateEolMode() {
  if (!Editor)
    return;
  const QString &lineBreak = Document->LineBreak;
  if (lineBreak == SourceFile::CRLF)
    Editor->setEolMode(QsciScintilla::EolWindows);
  else if (lineBreak == SourceFile::LF)
    Editor->setEolMode(QsciScintilla::EolUnix);
  else
    Editor->setEolMode(QsciScintilla::EolMac);
}

void TFEditForm::SetReadOnlyCaption() {
  SetCaption(Pathname + QStringLiteral(" (") + LNGWriteProtected + u')');
}

QString TFEditForm::EncodingOfLoaded(const QString &detected, bool ascii) {
  return TTextDocument::EncodingOfLoaded(detected, ascii);
}

void TFEditForm::TakeFileFacts(const QString &FileName, const SourceFile::TextFacts &facts) {
  // Beyond this the control needs seconds for every layout of such a line: refused, with why.
  if (facts.LongestLine > MaxLine)
    throw EFileError(QString(LNGLinesTooLong)
                         .replace(QLatin1String("%s"), FileName)
                         .replace(QLatin1String("%d"), QString::number(MaxLine)));
  // The highlighter comes before the text, so the control styles what it shows and not the
  // whole file at once. Lines longer than the control lays out quickly get no styling and no
  // word wrap: the file opens as plain text, and the status bar says why.
  PlainForLongLines = facts.LongestLine > LongLine;
  SetHighlighter();
}

void TFEditForm::Open(const QString &FileName, const QString &Zustand) {
  openFailed_ = false;
  try {
    FileExtension = SourceFile::ExtractFileExt(FileName).toLower();
    const QFileInfo file(FileName);
    if (Editor && file.isFile() && file.size() > BackgroundLoadSize && file.size() <= SourceFile::MaxFileSize) {
      OpenInBackground(FileName, Zustand);
      return;
    }
    Document->Load(FileName, [&](const SourceFile::TextFacts &facts) { TakeFileFacts(FileName, facts); });
    const SourceFile::TextFacts &facts = Document->Facts;
    Pathname = FileName;
    if (ViewDeferred()) {
      // A window behind the others shows its document when it is first shown. Files that tell
      // the user something at once (long lines, binary data) and Java files, whose window kind
      // is read from the text now, get their view at once.
      if (facts.LongestLine <= LongLine && !facts.Nul && !isJava()) {
        SetCaption(FileName);
        deferredState_ = Zustand;
        showWhenMade_ = true;
        // Parsed when the model is asked for or the window comes to the front.
        if (isPascal()) {
          setNeedsParsing(true);
          parseLater_ = true;
        }
        if (IDocumentHost *host = DocumentHost())
          host->AddToWindowMenuAndTabBar(Number, [this] { OpenWindow(); }, this);
        return;
      }
      MakeDeferredView();
    }
    ShowDocument(Zustand);
  } catch (const Exception &e) {
    openFailed_ = Pathname.isEmpty();
    LogExceptionSilent(e, QStringLiteral("TFEditForm.Open: ") + FileName);
    MessageDlg(e.Message, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
  }
}

void TFEditForm::OpenInBackground(const QString &FileName, const QString &Zustand) {
  Pathname = FileName;
  PlainForLongLines = false;
  SetHighlighter();
  // Nothing is typed into a text that is still coming.
  Editor->setReadOnly(true);
  New(FileName);
  connect(
      Document.get(), &TTextDocument::Loaded, this, [this, Zustand] { BackgroundLoadEnded(Zustand); },
      Qt::SingleShotConnection);
  Document->LoadInBackground(FileName, [this, FileName](const SourceFile::TextFacts &facts) {
    TakeFileFacts(FileName, facts);
  });
  EditorStatusChange(scAll);
  if (IDocumentHost *host = DocumentHost())
    host->StatusMessage(FileName + u' ' + LNGLoading, 0);
}

void TFEditForm::BackgroundLoadEnded(const QString &Zustand) {
  Editor->setReadOnly(false);
  if (!Document->LoadError.isEmpty()) {
    LogExceptionSilent(Document->LoadError, QStringLiteral("TFEditForm.Open: ") + Pathname);
    MessageDlg(Document->LoadError, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
    // No window without its file stays behind.
    Close();
    return;
  }
  if (IDocumentHost *host = DocumentHost())
    host->StatusMessage(QString(), 0);
  FrameType = 0; // the window kind of a Java file is read from its text, here now
  ShowDocument(Zustand);
}

void TFEditForm::ShowDocument(const QString &Zustand) {
  const SourceFile::TextFacts &facts = Document->Facts;
  const bool longLines = facts.LongestLine > LongLine, binary = facts.Nul;
  UpdateEolMode();
  bool tooBigToWrap = false;
  if (!longLines && facts.LongestExpanded > TSynEditEx::WrapLength) {
    // The control wraps the whole text in the background and again after each change of its
    // width: beyond a size that costs more than a user can bear, the file opens unwrapped.
    tooBigToWrap = Editor->TextLength() > MaxWrapSize;
    if (!tooBigToWrap && !Editor->WordWrap())
      SBWordWrapClick();
  }
  New(Pathname);
  if (IDocumentHost *host = DocumentHost()) {
    if (longLines)
      host->StatusMessage(LNGLongLines, 0);
    else if (tooBigToWrap)
      host->StatusMessage(LNGTooBigToWrap, 0);
  }
  if (Document->ReadOnly) {
    Editor->setReadOnly(true);
    SetReadOnlyCaption();
  }
  if (binary)
    MessageDlg(QString(LNGBinaryFile).replace(QLatin1String("%s"), Pathname), TMsgDlgType::mtWarning, mbOK,
               TMsgDlgBtn(0), this);
  SizeStatusBar();
  if (EditorSettings().GUICodeFolding && getFrameTypFromModel() > 1)
    Editor->CollapseFoldRange(1);
  if (isPascal()) {
    setNeedsParsing(true);
    parseLater_ = true;
    ParseWhenInFront();
  } else if (isJava())
    setNeedsParsing(true); // parsed in the background at the next idle time
  QString state = Zustand;
  setState(state);
  EditorStatusChange(scAll);
  // A document changed while it had no view (a file gone meanwhile) shows its mark.
  if (GetModified())
    if (IDocumentHost *host = DocumentHost())
      host->TabModified(Number, true);
}

void TFEditForm::MakeView() {
  IDocumentHost *host = DocumentHost();
  QMdiArea *panel = host ? host->DocumentPanel() : nullptr;
  QMdiSubWindow *front = panel ? panel->activeSubWindow() : nullptr;
  // Made for whoever reached for it: the document in front stays there, and this one is
  // entered only when it is brought to the front.
  const bool lock = Lockenter;
  Lockenter = true;
  SetUp();
  if (showWhenMade_) {
    showWhenMade_ = false;
    try {
      ShowDocument(deferredState_);
    } catch (const Exception &e) {
      LogExceptionSilent(e, QStringLiteral("TFEditForm.Open: ") + Pathname);
    }
  }
  deferredState_.clear();
  Lockenter = lock;
  if (front && panel && front != Frame())
    panel->setActiveSubWindow(front);
}

void TFEditForm::Save(bool MitBackup) {
  if (Document->ReadOnly || Document->Loading())
    return;
  Document->Pathname = Pathname;
  const TTextDocument::TSaveResult result = Document->Save(MitBackup, this);
  Pathname = Document->Pathname;
  Saved(result, Pathname);
}

bool TFEditForm::Saved(TTextDocument::TSaveResult result, const QString &path) {
  IDocumentHost *host = DocumentHost();
  if (result != TTextDocument::TSaveResult::Written) {
    // The document stays modified.
    if (result == TTextDocument::TSaveResult::Declined && host)
      host->StatusMessage(path + u' ' + LNGNotSaved, 0);
    return false;
  }
  TFFormular::SetModified(false);
  if (Editor)
    StatusPanels[1]->clear();
  if (host)
    host->StatusMessage(Pathname + u' ' + LNGSaved, 0);
  EditorStatusChange(scModified);
  return true;
}

void TFEditForm::SaveAs(const QString &Filename) {
  if (Document->Loading())
    return;
  // The window takes the new name only once the file is written: a failed write keeps its old
  // name, path, tab and modified mark. The old file is never touched.
  Document->Pathname = Pathname;
  const TTextDocument::TSaveResult result = Document->SaveAs(Filename, this);
  if (result != TTextDocument::TSaveResult::Written) {
    Saved(result, TTextDocument::InSourceFolder(Filename));
    return;
  }
  const QString path = Document->Pathname;
  if (IDocumentHost *host = DocumentHost(); host && !QFileInfo(Pathname).completeBaseName().isEmpty())
    host->RenameTabAndWindow(Number, path);
  Pathname = path;
  if (Editor)
    Editor->setReadOnly(false);
  Saved(result, path);
  try {
    SetCaption(path);
    if (IDocumentHost *host = DocumentHost())
      host->SetMainCaption(QStringLiteral("Velmora - ") + path);
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFEditForm.Caption: ") + path);
  }
  FileExtension = SourceFile::ExtractFileExt(path).toLower();
  SetHighlighter();
  SetToolButtons();
}

void TFEditForm::SaveIn(const QString &Dir) { SaveAs(Dir + QFileInfo(Pathname).fileName()); }

bool TFEditForm::ReloadFromDisk() {
  Document->Pathname = Pathname;
  if (!Editor) {
    Document->Reload();
    return true;
  }
  const int x = Editor->CaretX(), y = Editor->CaretY(), top = Editor->TopLine();
  if (Document->Reload()) {
    Editor->SetTopLine(top);
    Editor->SetCaretXY(x, y);
  }
  // Taken also after a failure: the question comes back only with a further change.
  return true;
}

TReloadHooks TFEditForm::ReloadHooks() {
  Document->Pathname = Pathname;
  return Document->ReloadHooks(this, [this] { return ReloadFromDisk(); });
}

int TFEditForm::getFrameTypFromModel() {
  if (FrameType != 0 || (FileExtension != QLatin1String(".java") && FileExtension != QLatin1String(".~ava")))
    return FrameType;
  // The kind of window class the file's class extends, by its short name.
  TJavaScanner scanner;
  scanner.Init(TFileProvider::TextStream(TFileProvider::WithCRLF(Document->Text())));
  QString extends = scanner.getExtends();
  extends = extends.left(extends.indexOf(u'<') < 0 ? extends.size() : extends.indexOf(u'<'));
  extends = extends.mid(extends.lastIndexOf(u'.') + 1);
  static const std::pair<const char *, int> kinds[] = {{"Application", 8}, {"JApplet", 7}, {"JDialog", 6},
                                                       {"JFrame", 5},      {"Applet", 4},  {"Dialog", 3},
                                                       {"Frame", 2}};
  FrameType = 1;
  for (const auto &[name, kind] : kinds)
    if (extends == QLatin1String(name))
      FrameType = kind;
  return FrameType;
}

namespace {
// Frees an editor whose file could not be opened, with its frame in the document panel, so that
// no empty window without a tab stays behind; the selected tab's document comes back to the front.
void FreeHalfOpened(TFEditForm *e) {
  TFFormular *f = e;
  if (QMdiSubWindow *frame = f->Frame())
    delete frame; // takes the form with it
  else
    delete f;
  if (IDocumentHost *host = DocumentHost())
    if (TFFormular *selected = host->getSelectedTabForm())
      selected->OpenWindow();
}
} // namespace

TFEditForm *TFEditForm::OpenInNewWindow(const QString &Pathname, const QString &State) {
  IDocumentHost *host = DocumentHost();
  TFEditForm *e = nullptr;
  try {
    e = new TFEditForm(host ? host->MainWindow() : nullptr);
    e->Open(Pathname, State);
  } catch (const Exception &ex) {
    if (e)
      FreeHalfOpened(e);
    ErrorMsg(ex.Message);
    return nullptr;
  }
  if (e->OpenFailed()) {
    FreeHalfOpened(e); // the editor has shown the error
    return nullptr;
  }
  return e;
}

void RegisterEditorKind() {
  TDocumentKind kind;
  kind.Tag = TFFormular::TagEditor;
  kind.FormType = QStringLiteral("%E%");
  kind.OpensOtherFiles = true;
  kind.RestatesOpenWindow = true;
  kind.Factory = [](const QString &path, const QString &state) -> TFFormular * {
    return TFEditForm::OpenInNewWindow(path, state);
  };
  DocumentKinds().Register(kind);
}
