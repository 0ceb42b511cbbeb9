#pragma once
// The document window of one text file: Pascal, Java, HTML, CSS, plain text and any other file
// the main window does not give to a diagram window. It is a view of one text document, which
// holds the file (path, encoding, line break, disk time, modified mark, text) and loads and
// saves it; the window shows the text in its editor control, with the file's code model and the
// hidden outline tree, a tool bar, a popup menu and a four-panel status bar. The line operations
// work on the document's lines, guided by the model of its last parse.
#include "editor/TSynEditEx.h"
#include "editor/core/TLineOperations.h"
#include "document/TFFormular.h"
#include "document/TTextDocument.h"
#include "parsers/IParseTarget.h"
#include "util/SourceFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class TObjectModel;
class TDelphiParser;
class TJavaParser;
class TParseThread;
class TPascalParseThread;
class TSynExporter;
class TSynEditPrint;
class QPrinter;
class TSynEditBuffer;

class TFEditForm;

class TFEditForm : public TFFormular, public TLineOperations, public IParseTarget {
  Q_OBJECT
public:
  explicit TFEditForm(QWidget *AOwner = nullptr);
  ~TFEditForm() override;

  // The document the window shows, the one of its file that the other views of the file (a
  // comparison) share; it lives while a view holds it (IDocumentHost::TextDocuments).
  std::shared_ptr<TTextDocument> Document;
  // The editor control; none while the view of a window opened behind others is still to be
  // made (see ViewDeferred).
  TSynEditEx *Editor = nullptr;
  TObjectModel *Model = nullptr;
  TDelphiParser *Parser = nullptr;        // of the last parse; none before the first
  TParseThread *ParseThread = nullptr;    // the background parse; none when there is none
  QTreeWidget *TVFileStructure = nullptr; // the outline, hidden
  QString FileExtension;                  // lower case, with the point
  QString Parameter;                      // carried through the state string unchanged
  int StartOption = 0;                    // carried through the state string unchanged
  bool CheckAgeEnabled = true;
  int Bookmark = 0; // where the next go-to-bookmark starts
  bool MouseIsInBorderOfStructure = false;
  int MouseBorderOfStructure = 0;
  QString ModifiedStrs[2];
  QString InsertModeStrs[2];

  // Texts of the editor unit, shared by every editor window and read by other windows; set by
  // SetLanguage, set when the first editor window is made.
  static QString LNGPrintDocument, LNGFontSize, LNGSaved, LNGNotSaved, LNGModified, LNGWriteProtected,
      LNGModusOverwrite, LNGModusInsert, LNGLine, LNGColumn, LNGBinaryFile, LNGEndPrivateAttributes,
      LNGEndPublicAttributes, LNGEndPrivateMethods, LNGEndPublicMethods, LNGPrinterNotStarted, LNGLongLines,
      LNGLongLinesNonAscii, LNGLinesTooLong, LNGTooBigToWrap, LNGLoading;
  // The document's questions, in the editor's words.
  static QString &LNGFileModified, &LNGNotInANSI;
  // Sets them: the German defaults, replaced by the language's non-empty values.
  static void SetUnitTexts(const StringList *language);

  // --- the window ---
  void New(const QString &Filename);
  void Show(); // visible, with its tab and window-menu entry
  void Hide(); // hidden, without tab and window-menu entry
  // The highlighter of the file's kind (none for very long lines or when switched off); the
  // control takes it when it changes.
  void SetHighlighter();
  void SetToolButtons();
  void EditorStatusChange(TSynStatusChanges Changes);
  void SizeStatusBar();
  int CurrentCol() const;
  int CurrentRow() const;
  bool isJava() const { return FileExtension == QLatin1String(".java"); }
  bool isPascal() const; // a Pascal source: ".pas", ".pp", ".lpr", ".dpr"
  bool isHTML() const;
  bool isCSS() const { return FileExtension == QLatin1String(".css"); }
  // --- parsing and the outline ---
  // The text changed since the last parse.
  bool NeedsParsing() const override { return FNeedsParsing.load(); }
  void setNeedsParsing(bool value);
  // Parses a Pascal text into Model when a parse is due (or hasChanged), then rebuilds the
  // outline; a command that needs a fresh model calls it with false.
  void ParseSourceCode(bool hasChanged);
  // The same on a thread of its own, so that the window does not wait for a long text: the
  // model and the outline follow once the parse is through.
  void ParseSourceCodeInBackground(bool hasChanged);
  // Whether a Pascal parse of ParseSourceCodeInBackground is still to be taken over.
  bool PascalParseRunning() const { return PascalParse != nullptr; }
  // Java text is parsed on a thread of its own: restarts it when a parse is due (or hasChanged).
  void ParseSourcecodeWithThread(bool hasChanged);
  // Runs when the background parse has ended, on the GUI thread.
  void TerminateThread();
  // The main window's idle time: starts a due background parse, or takes a finished one over.
  void IdleParse();
  // Whether IdleParse has something to do: a parse to start, or a finished one to take over.
  bool IdleParseWaiting() const;
  // Aborts an alive background parse, and with wait true waits for it and frees it.
  void StopParseThread(bool wait);
  // Other readers of the window's model: a Pascal parse left for later runs now; a due Java
  // parse is run and an alive one waited for.
  void WaitForModel();
  // What the background parse reads of this window (on the GUI thread) and writes back.
  QString ParsePathname() const override { return Pathname; }
  QString ParseText() const override;
  void SetNeedsParsing(bool Value) override { FNeedsParsing.store(Value); }
  TObjectModel *ParseModel() override { return Model; }
  // Rebuilds the outline of a Pascal file from Model and hands it to the structure window.
  void CreateTVFileStructure();
  // Whether this file declares a class of that short or full name.
  bool SourceContainsClass(const QString &aClassname);
  // A click in the structure window: line (1-based) becomes the top line with the caret in
  // column 1, measured in unwrapped lines; nothing for a line below 1.
  void GotoStructureLine(int Line);
  QString StatusText(int panel);

  // --- loading and saving ---
  void Open(const QString &FileName, const QString &Zustand);
  // The file in a new editor of the main window with a window state (may be empty); none when
  // it could not be opened: the error was shown and the half-opened window is gone again.
  static TFEditForm *OpenInNewWindow(const QString &Pathname, const QString &State);
  // The last Open could not read its file (it was reported); the window holds no document.
  bool OpenFailed() const { return openFailed_; }
  void SetEncoding(const QString &aEncoding); // "UTF-8/Unix"
  QString LinebreakAsString() const;
  static QString EncodingAsString(const QString &aEncoding);
  // The encoding a loaded file is shown and saved with (TTextDocument::EncodingOfLoaded); the
  // compare sides show the same.
  static QString EncodingOfLoaded(const QString &detected, bool ascii);
  static QString LinebreakAsCtrls(const QString &s);
  int getFrameTypFromModel();

  // --- commands of the tool bar and popup menu ---
  void Indent();
  void Unindent();
  void SBCommentClick();
  void Matchbracket();
  void SetDeleteBookmark(int Xpos, int YPos);
  void GotoBookmark();
  void SBWordWrapClick();
  void SBParagraphClick();
  void SBNumbersClick();
  // Indents the lines the model knows to the depth their structure gives them.
  void SBStructureIndentClick();
  // The text of a keyboard template for a shortcut value (virtual key code plus modifier flags);
  // the configuration's template tree answers it. False when the key has none.
  static std::function<bool(int Code, QString &Definition)> ShortcutDefinition;
  void SystemOutPrintln();

  // --- export (TFEditFormExport.cpp) ---
  // The whole text through the exporter to the file; an error goes to an error box.
  void ExportToFile(const QString &Dateiname, TSynExporter *Exporter);
  // The selection through the exporter to the clipboard, as the markup's text when asText.
  void ExportToClipboard(TSynExporter *Exporter, bool asText);
  // The selection with line numbers: as RTF through the exporter, or as text.
  void ExportRTFNumbered(TSynExporter *Exporter);
  void ExportWithNumbers();
  // Copies the selection in one of the special formats: "RTF", "RTFNumbered", "HTML",
  // "HTMLAsText", "Numbered".
  void CopySpecial(const QString &Format);

  // --- printing (TFEditFormPrint.cpp) ---
  // PrintAll(false) when a default printer exists, else the main window's error text.
  void Print() override;
  // Through the print dialog unless AllPages, which prints every page at once in monochrome.
  void PrintAll(bool AllPages);
  // Sets up the print engine for the current text with the configured margins, header and footer.
  void PreparePrint();
  std::unique_ptr<TSynEditPrint> SynEditPrint; // made on the first print
  // What the print dialog answered.
  struct TPrintChoice {
    enum TRange { All, Selection, Pages } Range = All;
    int From = 1, To = 1;
  };
  // The print dialog for a job of pageCount pages; false when cancelled. Tests replace it.
  static std::function<bool(QPrinter *Printer, int PageCount, bool SelectionOffered, TPrintChoice &Choice)> PrintDialog;
  // The printer to print on, none without a default printer. Tests give a PDF printer.
  static std::function<QPrinter *()> DefaultPrinter;

  // --- the base-class operations ---
  void FormCloseQuery(bool &CanClose) override;
  void FormClose(TCloseAction &aAction) override;
  void Save(bool MitBackup) override;
  void SaveIn(const QString &Dir);
  void SaveAs(const QString &Filename);
  void setState(QString &s) override;
  QString getState() override;
  void SetFont(const QFont &aFont) override;
  QFont GetFont() override;
  void SetFontSize(int Delta) override;
  void SetOptions();
  void Search();
  void SearchAgain();
  void Replace();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void Undo();
  void Redo();
  void GotoLine(int i) override;
  QString GetSaveAsName() override;
  QString getFormType() override { return QStringLiteral("%E%"); }
  void Enter() override;
  void UpdateState() override;
  void SetLanguage() override;
  void CollectClasses(StringList *SL);
  QString getAllPathnames();
  void ChangeStyle() override;
  void ReplaceText(const QString &Text);
  QString GetText();
  QByteArray GetTextStream();
  QString GetEncoding() { return Document->Encoding; }
  TTextDocument *TextDocument() override { return Document.get(); }
  bool MayWriteFileUnasked();
  void FocusText() override;
  bool CanExport();
  // To RTF or HTML, with the main window's export dialog.
  void Export();

  // Controls, named as the language file addresses them.
  QToolBar *EditformToolbar = nullptr;
  QAction *TBClose = nullptr, *TBExplorer = nullptr, *TBStructure = nullptr, *TBClassOpen = nullptr,
          *TBMatchBracket = nullptr, *TBComment = nullptr, *TBIndent = nullptr, *TBUnindent = nullptr,
          *TBWordWrap = nullptr, *TBBookmark = nullptr, *TBGotoBookmark = nullptr, *TBParagraph = nullptr,
          *TBNumbers = nullptr, *TBZoomOut = nullptr, *TBZoomIn = nullptr;
  QList<QAction *> ToolButtons;       // in form order
  QList<QAction *> HiddenToolButtons; // the template, structure-indent and validate buttons
  QMenu *PopUpEditor = nullptr;
  QAction *MIClassOpen = nullptr, *MIClassEditor = nullptr, *MICreateStructogram = nullptr,
          *MICreateSequencediagram = nullptr, *MICopyPath = nullptr, *MIUndo = nullptr, *MIRedo = nullptr,
          *MICut = nullptr, *MICopy = nullptr, *MIInsert = nullptr, *MIUnindent = nullptr, *MIIndent = nullptr,
          *MIFont = nullptr, *MIConfiguration = nullptr, *MIClose = nullptr;
  QWidget *PHaupt = nullptr, *BottomPanel = nullptr;
  QStatusBar *StatusBar = nullptr;
  QLabel *StatusPanels[4] = {};

  // Answers for tests and for callers without a configuration.
  static int DefaultTabWidth;
  // A file with a line longer than this opens as plain text: the control lays out a whole line
  // at every key, and a styled line whose tokens are long (a string, a comment) is measured
  // anew as a whole each time; a plain line is laid out from measured characters, at a small
  // part of that cost (see TSynEditExLongLines.cpp).
  static constexpr qsizetype LongLine = 30000;
  // A file with a line longer than this is not opened: even plain, a key in such a line takes
  // the control longer than a user may wait for it (about 50 ms at this length).
  static constexpr qsizetype MaxLine = 400000;
  // The same for a text with characters beyond ASCII. A long piece of such characters (Chinese,
  // Japanese) costs the control several times as much to measure as ASCII, much of it in
  // finding the fonts that have them, and a plain line of them a key about twice as much: the
  // file opens plain, and is refused, at these lengths.
  static constexpr qsizetype LongLineNonAscii = 6000;
  static constexpr qsizetype MaxLineNonAscii = 150000;
  // The limits for a text of these facts.
  static qsizetype LongLineOf(const SourceFile::TextFacts &facts) { return facts.Ascii ? LongLine : LongLineNonAscii; }
  static qsizetype MaxLineOf(const SourceFile::TextFacts &facts) { return facts.Ascii ? MaxLine : MaxLineNonAscii; }
  bool PlainForLongLines = false; // the open file has such a line: no highlighter
  // A file with lines that ask for word wrap opens unwrapped beyond this many bytes of text:
  // the control wraps every line of it, in the background and again whenever its width
  // changes, at a cost that grows with the text.
  static constexpr qsizetype MaxWrapSize = 1 << 20;

  // Files larger than this are read off the GUI thread: the window shows at once and the text
  // comes when it is read.
  static constexpr qsizetype BackgroundLoadSize = qsizetype(4) << 20;

protected:
  QString Einrueck() const override;
  void MarkModified() override { SetModified(true); }
  void AfterPutText() override { setNeedsParsing(true); }
  // The file-age check: the document's rule, in the editor's words; reading the text again
  // keeps the caret and the top line.
  bool ReloadFromDisk() override;
  bool WatchesDiskAge() const override { return CheckAgeEnabled; }
  TReloadHooks ReloadHooks() override;
  void MakeView() override;

private:
  // The window's controls and their settings; the document's text moves into the control.
  void SetUp();
  // The window shows document instead of the one it showed, which keeps its text for the other
  // views that hold it (none: it goes).
  void ShowTextDocument(std::shared_ptr<TTextDocument> document);
  // The document of the file when another view (a comparison) holds it open and no other
  // window shows it: the window shows that one. False when there is none to share.
  bool ShareOpenDocument(const QString &FileName);
  // The view lets its document go: the text goes back into memory when other views keep it.
  void LeaveDocument();
  // Other views (a comparison) hold the window's document too.
  bool DocumentShared() const;
  // The closed window lets the document it shares with other views go at once.
  void LetSharedDocumentGo();
  QMetaObject::Connection documentLinks_[2]; // the window follows its document
  // The loaded document in the view: what its file asks of the view (plain text for very long
  // lines, word wrap, read-only), its name and tab, the window state.
  void ShowDocument(const QString &Zustand);
  // What a file about to be read asks of the view before its text comes: a line longer than
  // the editor can show refuses it, with why (EFileError); very long lines open it without
  // highlighter.
  void TakeFileFacts(const QString &FileName, const SourceFile::TextFacts &facts);
  // A big file: the window shows at once with the status saying so, the text comes when read.
  void OpenInBackground(const QString &FileName, const QString &Zustand);
  void BackgroundLoadEnded(const QString &Zustand);
  // The window state of a window whose view is still to be made, as its record gave it, and
  // whether the view shows the loaded document once made.
  QString deferredState_;
  bool showWhenMade_ = false;
  // Lets parsers read the texts of open editors before their files.
  static void InstallEditorTexts();
  void CreateControls();
  void MakeOutline();
  void CreateToolBar();
  void CreatePopupMenu();
  void PopUpEditorPopup(const QPoint &pos);
  void TBExplorerClick();
  void TBStructureClick();
  void TBClassOpenClick();
  void MICreateStructogramClick();
  // "Erzeuge Sequenzdiagramm": the sequence diagram beside the file, the editor in front again.
  void MICreateSequencediagramClick();
  void MICopyPathClick();
  void MIConfigurationClick();
  void EditorGutterClick(int line);
  bool EditorKeyPress(QKeyEvent *e);
  void EditorKeyUp(QKeyEvent *e);
  // The template key whose press was swallowed: its release inserts the template even when the
  // modifiers were let go first.
  int templateKey_ = 0, templateCode_ = 0;
  // A function key, or a key with Shift, Ctrl or Alt: one that may have a keyboard template.
  static bool IsShortcutKey(QKeyEvent *e);
  void UnicodeInput(); // Ctrl+Alt+U: the hexadecimal digits before the caret become their character
  void ApplyIcons();
  void SetReadOnlyCaption();
  void UpdateEolMode();
  // What a save of the document leaves in the window: after a written file the status line's
  // "gespeichert", after a declined one its "nicht gespeichert".
  bool Saved(TTextDocument::TSaveResult result, const QString &path);
  void ShiftLines(bool indent);
  // The highlighter as SetHighlighter chooses it; again: the control takes it also when it has it.
  void ApplyHighlighter(bool again);
  // The highlighter the text takes, shown or not: none while highlighting is off, the lines are
  // too long for it, or the kind of text has none.
  QsciLexer *TextHighlighter() const;
  bool highlighterTaken_ = false;

  std::atomic<bool> FNeedsParsing{false};
  std::unique_ptr<TJavaParser> JavaParser; // of the last background parse
  bool openFailed_ = false;
  // A Pascal file is parsed once its window is in front or its model is asked for, so that a
  // start with many files parses the one shown and not every one on the way.
  void ParseWhenInFront();
  bool parseLater_ = false;
  bool parseQueued_ = false;
  // The Pascal parse on its own thread, until its result is taken over.
  TPascalParseThread *PascalParse = nullptr;
  // Waits for it and takes its model over; with discard, aborts it and takes nothing.
  void FinishPascalParse(bool discard);
};

// The source editor's kind ("%E%"): every file no other kind claims.
void RegisterEditorKind();
