/*
 * Runs one view of a source text: an editor control with tool bar, popup menu and status bar, tied
 * to a text document that other views may hold as well. The constructor gives the view its model
 * and document at once, but the widgets come from SetUp, which may run much later; many methods
 * therefore return while Editor is null or call MakeDeferredView first. Once the control exists it
 * stores the document's text, and leaving a shared document moves the text back into memory.
 * Reports from the control pass through EditorStatusChange, which refreshes the panels, asks for
 * parsing and updates the commands. On the way out FormCloseQuery saves, then FormClose ends the
 * parsing and lets a shared document go.
 */
#include "editor/TFEditForm.h"
#include "editor/EditorCommands.h"

#include "document/IDocumentHost.h"

#include "config/Configured.h"
#include "config/store/HighlighterColors.h"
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
#include "document/TTextDocuments.h"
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
#include "editor/core/EditorTag.h"

QString TFEditForm::LNGPrintDocument, TFEditForm::LNGFontSize, TFEditForm::LNGSaved, TFEditForm::LNGNotSaved,
    TFEditForm::LNGModified, TFEditForm::LNGWriteProtected, TFEditForm::LNGModusOverwrite, TFEditForm::LNGModusInsert,
    TFEditForm::LNGLine, TFEditForm::LNGColumn, TFEditForm::LNGBinaryFile, TFEditForm::LNGEndPrivateAttributes,
    TFEditForm::LNGEndPublicAttributes, TFEditForm::LNGEndPrivateMethods, TFEditForm::LNGEndPublicMethods,
    TFEditForm::LNGPrinterNotStarted, TFEditForm::LNGLongLines, TFEditForm::LNGLongLinesNonAscii,
    TFEditForm::LNGLinesTooLong, TFEditForm::LNGTooBigToWrap, TFEditForm::LNGLoading;
// This and the next are references to the document's own texts, not copies: when SetUnitTexts
// writes through them, TTextDocument uses the new words too.
QString &TFEditForm::LNGFileModified = TTextDocument::LNGFileModified;
QString &TFEditForm::LNGNotInANSI = TTextDocument::LNGNotInANSI;
// Comes from a default-constructed TEditorSettings, so it is the built-in width and not the one
// the user configured.
int TFEditForm::DefaultTabWidth = TEditorSettings().TabWidth;

namespace {

// The settings: the configuration's, or their defaults while there is none (tests, early start).
TSettingsFields &Settings() { return ProgramSettings().Fields(); }

// The hint is the German fallback: SetLanguage shows it only where the language texts hold nothing
// under the button's name. The table's order counts, because CreateToolBar, SetLanguage and
// ApplyIcons all reach the buttons by their index in it.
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
    "TBIfStatement",     "TBIfElseStatement", "TBWhileStatement", "TBForStatement",    "TBDoWhileStatement",
    "TBSwitchStatement", "TBTryStatement",    "TBBlockStatement", "TBStructureIndent", "TBValidate"};

// Appends " - " and the text unless the hint holds it already.
void AppendToHint(QAction *action, const QString &text) {
  if (!action || text.isEmpty() || action->toolTip().contains(text))
    return;
  action->setToolTip(action->toolTip() + QStringLiteral(" - ") + text);
}

// Meant for n of 1 or more; anything below 10 gives 1. For 9999 the loop divides three times (999,
// 99, 9) and returns 4.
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
  if (done || !Configured::Exists())
    return;
  // Set only after the test for a configuration, so an editor made too early leaves the hooks to
  // be installed by a later one.
  done = true;
  // The lambdas read the configuration each time they are called, so a later change of style or
  // colour is seen without installing them again.
  TSynEdit::StyleProvider = [] { return TSynEdit::PaletteColors(Configured::WindowsStyleActive()); };
  TSynEdit::ActiveLineColorConfigured = [] { return Settings().ActiveLineColor != clNone; };
  RegisterStyleHooks();
}

} // namespace

// ---------------------------------------------------------------- creation

TFEditForm::TFEditForm(QWidget *AOwner) : TFFormular(AOwner) {
  InstallStyleHooks();
  InstallEditorTexts();
  // The unit's texts are there before the first view is made: opening a file reports with
  // them, also when its view is made later.
  if (LNGSaved.isEmpty())
    SetUnitTexts(Configured::Exists() ? &Configured::LanguageSection(QStringLiteral("Editor")) : nullptr);
  Bookmark = 0;
  FormTag = TagEditor;
  Model = new TObjectModel();
  SetLineModel(Model);
  // A document of its own until the file it opens turns out to be open in another view.
  ShowTextDocument(DocumentHost()->TextDocuments().Make());
  FNeedsParsing = false;
  CheckAgeEnabled = Settings().CheckAge;
  // With a deferral the constructor ends here with model and document but no widgets. Whatever
  // touches Editor, the status panels or the popup entries has to wait until SetUp has run.
  if (DocumentHost()->OpensBehind()) {
    DeferView();
    return;
  }
  SetUp();
}

// The order counts. CreateControls makes the Editor that the rest works on, and the document's
// text moves into the control only after language, options and highlighter are in place.
void TFEditForm::SetUp() {
  CreateControls();
  Configured::OnHighlighterColorsChanged(this, [this] { Editor->SetHighlighter(Editor->Highlighter()); });
  const TSettingsFields &cfg = Settings();

  Editor->SetEditorFont(cfg.EditFont);
  // Starting values only. SetOptions, called further down, replaces the tab width of 2 by the
  // configured one and lets the settings decide on automatic indent, smart tabs and the caret
  // behind the line end. Options it does not name, such as eoTabsToSpaces, stay as set here.
  Editor->SetOptions(eoAutoIndent | eoDragDropEditing | eoEnhanceHomeKey | eoGroupUndo | eoKeepCaretX |
                     eoScrollPastEol | eoShowScrollHint | eoSmartTabDelete | eoSmartTabs | eoTabIndent |
                     eoTabsToSpaces);
  Editor->setTabWidth(2);
  Editor->SetGutterDigitCount(1);
  Editor->SetCodeFolding(true);
  Editor->setIndentationGuides(true);
  Editor->SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, 500L);
  Editor->SetIndent(cfg.Indent);
  Editor->StructureColorIntensity = cfg.StructureColorIntensity;
  QFont gutter = Configured::DialogFont(font());
  // Two pixels smaller than the text, but at least 6: an editor font of 13 pixels gives 11, one of
  // 7 gives 6. QFontInfo is asked because QFont::pixelSize() returns -1 for a font whose size was
  // set in points.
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

  Configured::SetVistaFonts(this);
  ChangeStyle();
}

// Moves the view to another document. The old one must be left while Document still points to it,
// since LeaveDocument clears its Window, cuts its signals and takes its text back from the
// control. Only then are the line buffer, the signals and the store tied to the new one.
void TFEditForm::ShowTextDocument(std::shared_ptr<TTextDocument> document) {
  if (Document)
    LeaveDocument();
  // The assignment also gives up this view's hold on the former document, which is destroyed here
  // if nobody else holds it.
  Document = std::move(document);
  Document->Window = this;
  SetShownDocument(Document.get());
  SetTextBuffer(&Document->Lines());
  // The status bar and the control's line break follow the document's, whoever set them.
  documentLinks_[0] = connect(Document.get(), &TTextDocument::EncodingChanged, this, [this] {
    UpdateEolMode();
    EditorStatusChange(0);
  });
  documentLinks_[1] =
      connect(Document.get(), &TTextDocument::ModifiedChanged, this, [this] { EditorStatusChange(scModified); });
  // Without a control the text stays where the document keeps it; SetUp makes the same call once
  // there is one.
  if (Editor)
    Document->SetStore(std::make_unique<TControlText>(Editor));
}

// Undoes what ShowTextDocument tied together, but keeps the pointer: Document has to be set on
// entry and still is on return, so the caller decides what replaces it.
void TFEditForm::LeaveDocument() {
  for (const QMetaObject::Connection &link : documentLinks_)
    disconnect(link);
  // ShowTextDocument enters its view as Window without asking who was there before, so the entry
  // is cleared only while it is still this view's.
  if (Document->Window == this)
    Document->Window = nullptr;
  // The control kept the text: it goes back into memory for the views that stay.
  if (Editor && DocumentShared())
    Document->SetStore(nullptr);
}

bool TFEditForm::DocumentShared() const {
  // The count includes this view as long as it holds the document, so a second holder begins at 2.
  return Document && DocumentHost()->TextDocuments().Views(Document.get()) > 1;
}

void TFEditForm::LetSharedDocumentGo() {
  if (!DocumentShared())
    return; // the only view: the document goes with the window
  // A closed window is no view of the document any more, though it goes only later: the views
  // that stay hold it alone, so the last of them to close saves it. Until then the window keeps a
  // document of its own that nobody finds, with the file's name.
  auto own = std::make_shared<TTextDocument>();
  own->Pathname = Document->Pathname;
  // Has to run before Document is replaced: it asks DocumentShared() about the shared document and
  // hands that one its text back. The assignment after it then drops this view's hold.
  LeaveDocument();
  Document = std::move(own);
  Document->Window = this;
  SetShownDocument(Document.get());
  SetTextBuffer(&Document->Lines());
}

// Returns false with nothing changed when the file is not open elsewhere or its document cannot be
// shared; true means the view now shows the open document, with its unsaved edits, and the file
// need not be read.
bool TFEditForm::ShareOpenDocument(const QString &FileName) {
  TTextDocuments &texts = DocumentHost()->TextDocuments();
  const TTextDocument *open = texts.Find(FileName);
  // A document another window shows, or one still being read, stays that window's.
  if (!open || open == Document.get() || open->Window || open->Loading())
    return false;
  // Find gave only a plain pointer, which keeps nothing alive. Hold's result is stored in Document
  // and makes this view one of the holders.
  ShowTextDocument(texts.Hold(FileName));
  return true;
}

TFEditForm::~TFEditForm() {
  // The background parse writes into the model: it ends before the model goes.
  StopParseThread(true);
  FinishPascalParse(true);
  // The control is still there to give the text back: Qt deletes child widgets in the base class
  // destructor, which runs after this body.
  LeaveDocument();
  FreeAndNilObj(Parser);
  // The base class got this pointer in the constructor; it is taken back before the model is
  // deleted, so that no pointer to a dead model remains.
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
  // Starting widths. SizeStatusBar later widens the first three panels to fit their words in the
  // current language; the fourth, which shows the encoding, is not touched there.
  const int widths[4] = {50, 50, 70, 70};
  auto *panels = new TStatusPanels(StatusBar);
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = panels->AddPanel(widths[i]);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
  }
  StatusBar->addWidget(panels, 1);
  bottom->addWidget(StatusBar);
  layout->addWidget(BottomPanel);

  MakeOutline();

  CreatePopupMenu();
  Editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Editor, &QWidget::customContextMenuRequested, this, &TFEditForm::PopUpEditorPopup);
}

// Does nothing where the tree exists already, so it may be called ahead of CreateControls and the
// tree made then is kept. The tree stays hidden in this form; Enter hands it to the structure
// window.
void TFEditForm::MakeOutline() {
  if (TVFileStructure)
    return;
  TVFileStructure = new QTreeWidget(this);
  TVFileStructure->setObjectName(QStringLiteral("TVFileStructure"));
  TVFileStructure->hide();
}

void TFEditForm::CreateToolBar() {
  EditformToolbar = new QToolBar(this);
  EditformToolbar->setObjectName(QStringLiteral("EditformToolbar"));
  EditformToolbar->setIconSize(QSize(16, 16));
  // Pairs with ToolBarButtons by index, so both need the same length and order. A button added to
  // or moved in only one of them would put the wrong action into the members from that place on,
  // and with it the wrong handler.
  QAction **fields[] = {&TBClose,        &TBExplorer,  &TBStructure, &TBClassOpen, &TBMatchBracket,
                        &TBComment,      &TBIndent,    &TBUnindent,  &TBWordWrap,  &TBBookmark,
                        &TBGotoBookmark, &TBParagraph, &TBNumbers,   &TBZoomOut,   &TBZoomIn};
  for (int i = 0; i < int(std::size(ToolBarButtons)); ++i) {
    auto *a = new QAction(QString::fromUtf8(ToolBarButtons[i].hint), this);
    a->setObjectName(QString::fromLatin1(ToolBarButtons[i].name));
    a->setToolTip(QString::fromUtf8(ToolBarButtons[i].hint));
    EditformToolbar->addAction(a);
    *fields[i] = a;
    ToolButtons.append(a);
  }
  // Never shown: actions of the window that the language file may name, without buttons of
  // their own in the tool bar.
  for (const char *name : HiddenButtonNames) {
    auto *a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setVisible(false);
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
  // Editor is read when the button is clicked, not now: CreateControls makes the tool bar before
  // it makes the editor.
  connect(TBBookmark, &QAction::triggered, this, [this] { SetDeleteBookmark(Editor->CaretX(), Editor->CaretY()); });
  connect(TBGotoBookmark, &QAction::triggered, this, &TFEditForm::GotoBookmark);
  connect(TBParagraph, &QAction::triggered, this, &TFEditForm::SBParagraphClick);
  connect(TBNumbers, &QAction::triggered, this, &TFEditForm::SBNumbersClick);
  connect(TBZoomOut, &QAction::triggered, this, [this] { SetFontSize(-1); });
  connect(TBZoomIn, &QAction::triggered, this, [this] { SetFontSize(1); });
  // The buttons work on the text and hand the keyboard back to it; those that open another
  // window leave it to that window.
  for (QAction *a : {TBMatchBracket, TBComment, TBIndent, TBUnindent, TBWordWrap, TBBookmark, TBGotoBookmark,
                     TBParagraph, TBNumbers, TBZoomOut, TBZoomIn})
    connect(a, &QAction::triggered, this, [this] {
      // Qt calls slots in the order they were connected, so this runs after the button's own
      // handler, and the focus moves once the work is done. A click can have hidden the form,
      // hence the test for visibility.
      if (Editor && isVisible())
        Editor->setFocus(Qt::OtherFocusReason);
    });
  for (QAction *a : std::as_const(ToolButtons))
    if (QWidget *button = EditformToolbar->widgetForAction(a))
      button->setFocusPolicy(Qt::NoFocus);
  ShowHintsAsPlainText(EditformToolbar);
}

void TFEditForm::CreatePopupMenu() {
  PopUpEditor = new QMenu(this);
  PopUpEditor->setObjectName(QStringLiteral("PopUpEditor"));
  // Builds one entry: slot refers to the member pointer, so each call also fills in MIUndo, MICut
  // and the others that UpdateState and ApplyIcons use later. A null shortcut gives an empty key
  // sequence; the handlers are lambdas, so they can call methods whose parameters do not fit the
  // signal.
  auto item = [this](QAction *&slot, const char *name, const char *caption, const char *shortcut, auto handler) {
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
  item(MIFont, "MIFont", "Schriftart", nullptr, [] { DocumentHost()->RunCommand(TCommand::Font); });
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
  // Sets or clears a single option bit and leaves the others alone, so the options that SetUp
  // fixed survive each change of the settings.
  auto follow = [&o](TSynEditorOption opt, bool on) { o = on ? (o | opt) : (o & ~opt); };
  follow(eoAutoIndent, cfg.AutomaticIndent);
  follow(eoSmartTabs, cfg.IndentHelp);
  follow(eoScrollPastEol, cfg.CursorBehindLine);
  o |= eoAltSetsColumnMode;
  Editor->SetOptions(o);
  // ApplyHighlighter switches brace matching off again for a text without a highlighter, so its
  // call at the end has to stay behind this line.
  Editor->setBraceMatching(cfg.ShowBracketPair ? QsciScintilla::SloppyBraceMatch : QsciScintilla::NoBraceMatch);
  if (const THighlighterAttribute *b = Configured::BracketAttribute()) {
    if (b->Foreground != clNone)
      Editor->setMatchedBraceForegroundColor(TColorToQColor(b->Foreground));
    if (b->Background != clNone)
      Editor->setMatchedBraceBackgroundColor(TColorToQColor(b->Background));
  }
  Editor->SetRightEdge(cfg.EightyColumnLine ? 80 : 0);
  Editor->StructureColorIntensity = cfg.StructureColorIntensity;
  Editor->PaintStructurePlane = cfg.StructureColoringPlane;
  Editor->SetActiveLineColor(cfg.ActiveLineColor == clNone ? QColor() : TColorToQColor(cfg.ActiveLineColor));
  // The options may have changed the highlighter's look: the control takes it again.
  ApplyHighlighter(true);
}

void TFEditForm::SetHighlighter() { ApplyHighlighter(false); }

// Null means plain text: highlighting is off in the settings, PlainForLongLines is set, or nothing
// tells the kind of text. An extension is enough for that without a path, so a text that was never
// saved can be highlighted too.
QsciLexer *TFEditForm::TextHighlighter() const {
  if (Settings().NoSyntaxHighlighting || PlainForLongLines || (Pathname.isEmpty() && FileExtension.isEmpty()))
    return nullptr;
  return Configured::Highlighter(FileExtension);
}

void TFEditForm::ApplyHighlighter(bool again) {
  if (!Editor)
    return;
  // A view without a file has no kind of text yet: the file chooses the highlighter when it
  // comes, so the control is not styled twice.
  if (Pathname.isEmpty() && FileExtension.isEmpty())
    return;
  const TSettingsFields &cfg = Settings();
  QsciLexer *lexer = TextHighlighter();
  // Taking a highlighter sets every one of its styles' colours and fonts in the control: done
  // when it changes, or when the options ask for it.
  if (again || lexer != Editor->Highlighter() || !highlighterTaken_)
    Editor->SetHighlighter(lexer);
  // Before the first pass a null lexer can equal the control's own null highlighter. The flag
  // makes that first pass hand it over all the same; afterwards an unchanged highlighter is
  // skipped.
  highlighterTaken_ = true;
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
  // One text, its key in the language section and its German default. The loop below writes the
  // default first and replaces it only by a value that is not empty, so a missing translation
  // shows German and never a word left from the language before. A null section gives German
  // throughout.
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
      {&LNGLongLinesNonAscii, "LNGLongLinesNonAscii",
       "Lange Zeilen mit Zeichen außerhalb von ASCII, deren Anzeige viel Zeit kostet: ohne Syntaxhervorhebung "
       "geöffnet"},
      {&LNGTooBigToWrap, "LNGTooBigToWrap",
       "Lange Zeilen, aber die Datei ist zu groß für den Zeilenumbruch: ohne Umbruch geöffnet"},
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
  // Runs before the hints are set, so that the values found below have the last word on the tool
  // buttons.
  Configured::SetLanguageInForm(QStringLiteral("Editor"), this);
  // Hints by control name, each built afresh so that a shortcut is never appended twice.
  for (int i = 0; i < int(std::size(ToolBarButtons)); ++i) {
    QAction *a = ToolButtons[i];
    // A tool button's hint is the value of its plain name, as for every tool bar.
    const QString hint = Configured::LanguageTexts().Values(a->objectName());
    a->setToolTip(hint.isEmpty() ? QString::fromUtf8(ToolBarButtons[i].hint) : hint);
  }
  IDocumentHost *host = DocumentHost();
  AppendToHint(TBIndent, host->CommandShortcutText(EditorCommand::Indent));
  AppendToHint(TBUnindent, host->CommandShortcutText(EditorCommand::Unindent));
  AppendToHint(TBComment, host->CommandShortcutText(EditorCommand::CommentOnOff));
  const QString shift = SystemTexts::Text(QStringLiteral("SmkcShift"));
  const QString ctrl = SystemTexts::Text(QStringLiteral("SmkcCtrl"));
  AppendToHint(TBBookmark, shift + ctrl + QStringLiteral("<i>"));
  AppendToHint(TBGotoBookmark, ctrl + QStringLiteral("<i>"));

  // The constructor has read these texts already, but the language can have changed since. The
  // string pairs below are copies of them and have to be filled anew after this call.
  SetUnitTexts(Configured::Exists() ? &Configured::LanguageTexts() : nullptr);
  // The index is the flag itself: EditorStatusChange takes ModifiedStrs[1] for a changed text and
  // InsertModeStrs[0] for overwrite mode, so the two orders must not be swapped.
  ModifiedStrs[0] = QString();
  ModifiedStrs[1] = LNGModified;
  InsertModeStrs[0] = LNGModusOverwrite;
  InsertModeStrs[1] = LNGModusInsert;
  SizeStatusBar();
  // The status bar's texts are built from the words just read.
  EditorStatusChange(scAll);
}

void TFEditForm::SizeStatusBar() {
  if (!Editor)
    return;
  const QFontMetrics fm(StatusBar->font());
  StatusBar->setMinimumHeight(fm.height() + 4);
  const QString overwriteOrInsert =
      LNGModusOverwrite.size() > LNGModusInsert.size() ? LNGModusOverwrite : LNGModusInsert;
  // Samples of the longest texts expected, four digits for the line and three for the column, with
  // underscores at the places of the blanks. They are only measured, never shown.
  const QString needed[3] = {u'_' + LNGLine + QStringLiteral(":_9999_") + LNGColumn + QStringLiteral(":_999_"),
                             u'_' + (Editor->isReadOnly() ? LNGWriteProtected : LNGModified) + u'_',
                             u'_' + overwriteOrInsert + u'_'};
  for (int i = 0; i < 3; ++i) {
    const int w = fm.horizontalAdvance(needed[i]);
    // Panels grow but never shrink here. With a minimum of 50, a text of 64 pixels raises it to
    // 74; the next call compares 64 with 74 and leaves it, so repeated calls do not widen the
    // panel step by step.
    if (w >= StatusPanels[i]->minimumWidth())
      StatusPanels[i]->setMinimumWidth(w + 10);
  }
}

// ---------------------------------------------------------------- status

QString TFEditForm::StatusText(int panel) {
  // The status bar is the view's: asked for, the view is made.
  MakeDeferredView();
  // 0 is the caret position, 1 the state, 2 the insert mode and 3 the encoding; any other number
  // gives an empty string.
  return panel >= 0 && panel < 4 ? StatusPanels[panel]->text() : QString();
}

// Writes all four panels on every call, whatever Changes says. The flags only decide what follows:
// scModified asks for parsing and reports the change, scSelection updates the commands. A call
// with 0, as after a change of encoding, therefore refreshes the panels without either.
void TFEditForm::EditorStatusChange(TSynStatusChanges Changes) {
  if (!Editor)
    return;
  StatusPanels[0]->setText(LNGLine + QString::asprintf(": %4d  ", Editor->CaretY()) + LNGColumn +
                           QString::asprintf(": %3d", Editor->CaretX()));
  // The order is the priority: loading hides write protection, and write protection hides the
  // modified mark, as the panel has room for one state.
  StatusPanels[1]->setText(Document->Loading()    ? u' ' + LNGLoading + u' '
                           : Editor->isReadOnly() ? u' ' + LNGWriteProtected + u' '
                                                  : ModifiedStrs[GetModified() ? 1 : 0]);
  StatusPanels[2]->setText(InsertModeStrs[Editor->InsertMode() ? 1 : 0]);
  StatusPanels[3]->setText(u' ' + Document->EncodingChoice() + u' ');
  // A refresh of everything (loading, activation) reports no change of the modified flag.
  if ((Changes & scModified) && Changes != scAll) {
    setNeedsParsing(isPascal());
    NotifyChanged();
  }
  // A window built behind the front one leaves the commands to the one in front.
  if ((Changes & scSelection) && !Lockenter)
    UpdateState();
  // Counts the digits of the last line number: going from 999 to 1000 lines changes 3 to 4, and
  // only such a step sets the gutter again. qMax keeps an empty text at one digit.
  const int digits = DigitCount(qMax(1, Editor->LinesCount()));
  if (digits != Editor->GutterDigitCount())
    Editor->SetGutterDigitCount(digits);
}

void TFEditForm::UpdateState() {
  if (!Editor)
    return;
  const bool sel = Editor->SelAvail();
  // Without a selection, cut and copy are still offered when the popup menu was last opened on the
  // border of a structure. The special copies below need a real selection.
  const bool cutCopy = sel || MouseIsInBorderOfStructure;
  IDocumentHost *host = DocumentHost();
  host->SetCommandEnabled(TCommand::Undo, Editor->isUndoAvailable());
  host->SetCommandEnabled(TCommand::Redo, Editor->isRedoAvailable());
  host->SetCommandEnabled(TCommand::Cut, cutCopy);
  host->SetCommandEnabled(TCommand::Copy, cutCopy);
  for (TCommand c : {TCommand::CopyNormal, EditorCommand::CopyRTF, EditorCommand::CopyHTML,
                     EditorCommand::CopyHTMLAsText, EditorCommand::CopyNumbered, EditorCommand::CopyRtfNumbered})
    host->SetCommandEnabled(c, sel);
  host->SetCommandEnabled(TCommand::Paste, Editor->CanPaste());
  SetMenuItemEnabled(MICut, cutCopy);
  SetMenuItemEnabled(MICopy, cutCopy);
  SetMenuItemEnabled(MIInsert, Editor->CanPaste());
  SetMenuItemEnabled(MIUndo, Editor->isUndoAvailable());
  SetMenuItemEnabled(MIRedo, Editor->isRedoAvailable());
}

void TFEditForm::PopUpEditorPopup(const QPoint &pos) {
  // Asked before UpdateState, which enables Cut and Copy by this flag; the other way round the
  // menu would open with the state of the previous click.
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
    SetCaption(Filename);
    // Comes before the highlighter and the buttons, which depend on the kind of file. Lower case
    // lets "Page.HTML" match the ".html" that isHTML compares with.
    FileExtension = SourceFile::ExtractFileExt(Filename).toLower();
    SetHighlighter();
    SetToolButtons();
    JoinTabs();
    if (isJava())
      getFrameTypFromModel();
    Enter();
    // While Lockenter is set the window is being built behind another one or is closing, and must
    // not take the keyboard from the window in front.
    if (!Lockenter && DocVisible() && Editor->isVisible())
      Editor->setFocus(Qt::OtherFocusReason);
  } catch (...) {
    // The window stays as far as it got.
  }
}

void TFEditForm::Show() { ShowDoc(); }

void TFEditForm::Hide() { HideDoc(); }

void TFEditForm::Enter() {
  // Stands before the lock test, so the controls are made even where Enter then does nothing more.
  MakeDeferredView();
  if (Lockenter)
    return;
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
  s += u'P' + Parameter.trimmed() + QStringLiteral("%P%") + u'O' + QString::number(StartOption) + u'T' +
       QString::number(Editor->TopLine()) + u')' + u'X' + QString::number(Editor->CaretX()) + u')' + u'Y' +
       QString::number(Editor->CaretY()) + u')';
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
  // The base class takes its own part off the front of s first. Each step below does the same with
  // its mark, so s always begins with the next part, and a part that is missing is simply passed
  // over.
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
      // Each number needs its mark in front and a bracket behind. An empty one, as in "X)", makes
      // toInt clear ok; the loop ends there, and the top line and the caret stay where they are.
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
    // getState writes no W, M or B behind the position. Where a record has them they are dropped
    // unread, so that the marks after them can be found; a W without its bracket takes the rest of
    // the record with it.
    if (s.startsWith(u'W')) {
      const int close = s.indexOf(u')');
      s.remove(0, close >= 0 ? close + 1 : s.size());
    }
  }
  if (s.startsWith(u'M') || s.startsWith(u'B'))
    s.remove(0, 1);
  // The same letter as the parameter's, told apart by its place: behind the position it means that
  // special characters were shown.
  if (s.startsWith(u'P')) {
    SBParagraphClick();
    s.remove(0, 1);
  }
  if (s.startsWith(u'#')) {
    // The mark only switches the numbers on. A record without it leaves them as SetUp took them
    // from the settings.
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
  // While another view (a comparison) keeps the document, its edits stay there, unsaved: the
  // last view to close saves them.
  if (!AlreadySavedAs && GetModified() && !DocumentShared()) {
    // False alone does not stop the close. If the document is no longer modified after the call,
    // there is nothing left to lose and the window may go.
    const bool written = DocumentHost()->DoSave(this, true);
    // The file could not be written and the error box said so: the document stays open with its
    // changes, which can still be saved elsewhere; a failed write never drops them.
    if (!written && GetModified()) {
      CanClose = false;
      return;
    }
    // A second close query for the same window then neither asks nor saves again.
    AlreadySavedAs = true;
  }
  CanClose = true;
}

void TFEditForm::FormClose(TCloseAction &aAction) {
  // Set first, because the steps below can still cause status changes: with the lock they no
  // longer set the main window's commands, and Enter goes no further than making the view.
  Lockenter = true;
  // The parsing ends before the window gives up its document. The destructor makes these two calls
  // again, for a window that is deleted without having been closed.
  StopParseThread(true);
  FinishPascalParse(true);
  if (Editor)
    Editor->ClearAllBookmarks();
  TFFormular::FormClose(aAction);
  // Tested after the base class, which receives aAction by reference and can change it. A window
  // that is only hidden or stays open keeps its hold on the shared document.
  if (aAction == TCloseAction::caFree)
    LetSharedDocumentGo();
  // One document is left: the menus follow it once the close is through.
  if (IDocumentHost *host = DocumentHost(); host->Documents().size() == 1)
    host->RefreshMenus(IDocumentHost::TMenuRefresh::Later);
}

// ---------------------------------------------------------------- fonts

void TFEditForm::SetFont(const QFont &aFont) {
  // Stored before the test for a control, so a view made later finds the new font in the settings
  // when SetUp runs.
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
  // Never below 6 points: 7 with a Delta of -1 gives 6, and further steps down stay there.
  f.setPointSize(qMax(6, f.pointSize() + Delta));
  Editor->SetEditorFont(f);
  QFont gutter = Editor->GutterFont();
  gutter.setPointSize(f.pointSize());
  Editor->SetGutterFont(gutter);
  // Reads the font back from the control and makes it the configured one, so editors made later
  // start at this size; those already open are not touched here.
  Settings().EditFont = Editor->EditorFont();
}

void TFEditForm::ChangeStyle() {
  if (!Editor)
    return;
  Editor->UpdateStyle();
  ApplyIcons();
}

void TFEditForm::ApplyIcons() {
  if (!DMImages)
    return;
  const bool dark = Configured::IsDark();
  for (int i = 0; i < int(std::size(ToolBarButtons)); ++i)
    ToolButtons[i]->setIcon(DMImages->Icon(ToolBarButtons[i].image, dark));
  // The popup entries that get a picture. The two diagram entries and the one that copies the path
  // are left out and stay without; a new entry needs a row here as well as its line in
  // CreatePopupMenu.
  const std::pair<QAction *, TImage> popup[] = {{MIClassOpen, TImage::ClassOpen},
                                                {MIClassEditor, TImage::ClassStructure},
                                                {MIUndo, TImage::Undo},
                                                {MIRedo, TImage::Redo},
                                                {MICut, TImage::Cut},
                                                {MICopy, TImage::Copy},
                                                {MIInsert, TImage::Paste},
                                                {MIUnindent, TImage::Unindent},
                                                {MIIndent, TImage::Indent},
                                                {MIFont, TImage::Font},
                                                {MIConfiguration, TImage::Configuration},
                                                {MIClose, TImage::Close}};
  for (const auto &[action, image] : popup)
    action->setIcon(DMImages->Icon(image, dark));
}
