#pragma once
// The document window of one text file: Pascal, Java, HTML, CSS, plain text and any other file
// the main window does not give to a diagram window. It owns the editor control, the file's
// code model and the hidden outline tree, a tool bar, a popup menu and a four-panel status bar,
// and it keeps the file's encoding and line break for writing it back. The line operations
// work on its editor control, guided by the model of its last parse.
#include "editor/TSynEditEx.h"
#include "editor/core/TLineOperations.h"
#include "document/TFFormular.h"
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
class TSynExporter;
class TSynEditPrint;
class QPrinter;
class TSynEditBuffer;

class TFEditForm;

// The editor control of an editor window. A window opened behind others at the start builds
// its controls when it first comes to the front, or as soon as anything reaches for its
// control: whoever reads it sees the whole document.
class TEditorControl {
public:
  explicit TEditorControl(TFEditForm *form) : form_(form) {}
  TEditorControl(const TEditorControl &) = delete;
  TEditorControl &operator=(const TEditorControl &) = delete;
  TEditorControl &operator=(TSynEditEx *control) {
    control_ = control;
    return *this;
  }
  TSynEditEx *get() const;
  TSynEditEx *operator->() const { return get(); }
  TSynEditEx &operator*() const { return *get(); }
  operator TSynEditEx *() const { return get(); }
  // The control if it is built, without building it.
  TSynEditEx *Built() const { return control_; }

private:
  TFEditForm *form_;
  TSynEditEx *control_ = nullptr;
};

class TFEditForm : public TFFormular, public TLineOperations, public IParseTarget {
  Q_OBJECT
public:
  explicit TFEditForm(QWidget *AOwner = nullptr);
  ~TFEditForm() override;

  TEditorControl Editor{this};
  TObjectModel *Model = nullptr;
  TDelphiParser *Parser = nullptr;       // of the last parse; none before the first
  TParseThread *ParseThread = nullptr;   // the background parse; none when there is none
  QTreeWidget *TVFileStructure = nullptr; // the outline, hidden
  QString Encoding;                      // "ANSI", "UTF-8" or "UTF-16"
  QString LineBreak;                     // written on saving: CR LF, LF or CR
  QString FileExtension;                 // lower case, with the point
  QString Parameter;                     // carried through the state string unchanged
  int StartOption = 0;                   // carried through the state string unchanged
  bool CheckAgeEnabled = true;
  int Bookmark = 0;                      // where the next go-to-bookmark starts
  bool MouseIsInBorderOfStructure = false;
  int MouseBorderOfStructure = 0;
  QString ModifiedStrs[2];
  QString InsertModeStrs[2];

  // Texts of the editor unit, shared by every editor window and read by other windows; set by
  // SetLanguage, set when the first editor window is made.
  static QString LNGPrintDocument, LNGFontSize, LNGSaved, LNGNotSaved, LNGModified, LNGWriteProtected,
      LNGModusOverwrite, LNGModusInsert, LNGLine, LNGColumn, LNGFileModified, LNGBinaryFile,
      LNGEndPrivateAttributes, LNGEndPublicAttributes, LNGEndPrivateMethods,
      LNGEndPublicMethods, LNGNotInANSI, LNGPrinterNotStarted, LNGLongLines, LNGLinesTooLong,
      LNGTooBigToWrap;
  // Sets them: the German defaults, replaced by the language's non-empty values.
  static void SetUnitTexts(const StringList *language);

  // --- the window ---
  void New(const QString &Filename);
  void Show(); // visible, with its tab and window-menu entry
  void Hide(); // hidden, without tab and window-menu entry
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
  QString StatusText(int panel) const;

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
  // The encoding a loaded file is shown and saved with: the detected one, except that ASCII
  // alone takes the encoding of new files when that is UTF-8. The compare sides show the same.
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
  static std::function<bool(QPrinter *Printer, int PageCount, bool SelectionOffered, TPrintChoice &Choice)>
      PrintDialog;
  // The printer to print on, none without a default printer. Tests give a PDF printer.
  static std::function<QPrinter *()> DefaultPrinter;

  // --- the base-class operations ---
  void FormCloseQuery(bool &CanClose) override;
  void FormClose(TCloseAction &aAction) override;
  void Save(bool MitBackup) override;
  void SaveIn(const QString &Dir) override;
  void SaveAs(const QString &Filename) override;
  void setState(QString &s) override;
  QString getState() override;
  void SetFont(const QFont &aFont) override;
  QFont GetFont() override;
  void SetFontSize(int Delta) override;
  void SetOptions() override;
  void Search() override;
  void SearchAgain() override;
  void Replace() override;
  void CutToClipboard() override;
  void CopyToClipboard() override;
  void PasteFromClipboard() override;
  void Undo() override;
  void Redo() override;
  void GotoLine(int i) override;
  QString GetSaveAsName() override;
  QString getFormType() override { return QStringLiteral("%E%"); }
  void Enter() override;
  void UpdateState() override;
  void SetLanguage() override;
  void CollectClasses(StringList *SL) override;
  QString getAllPathnames() override;
  void SetModified(bool aModified) override;
  bool GetModified() const override;
  void ChangeStyle() override;
  bool HasText() override { return true; }
  QString GetText() override;
  QByteArray GetTextStream() override;
  QString GetEncoding() override { return Encoding; }

  // Controls, named as the language file addresses them.
  QToolBar *EditformToolbar = nullptr;
  QAction *TBClose = nullptr, *TBExplorer = nullptr, *TBStructure = nullptr,
          *TBClassOpen = nullptr, *TBMatchBracket = nullptr, *TBComment = nullptr,
          *TBIndent = nullptr, *TBUnindent = nullptr, *TBWordWrap = nullptr,
          *TBBookmark = nullptr, *TBGotoBookmark = nullptr, *TBParagraph = nullptr,
          *TBNumbers = nullptr, *TBZoomOut = nullptr, *TBZoomIn = nullptr;
  QList<QAction *> ToolButtons;         // in form order
  QList<QAction *> HiddenToolButtons;   // the template, structure-indent and validate buttons
  QMenu *PopUpEditor = nullptr;
  QAction *MIClassOpen = nullptr, *MIClassEditor = nullptr, *MICreateStructogram = nullptr,
          *MICreateSequencediagram = nullptr,
          *MICopyPath = nullptr, *MIUndo = nullptr, *MIRedo = nullptr, *MICut = nullptr,
          *MICopy = nullptr, *MIInsert = nullptr, *MIUnindent = nullptr, *MIIndent = nullptr,
          *MIFont = nullptr, *MIConfiguration = nullptr, *MIClose = nullptr;
  QWidget *PHaupt = nullptr, *BottomPanel = nullptr;
  QStatusBar *StatusBar = nullptr;
  QLabel *StatusPanels[4] = {};

  // Answers for tests and for callers without a configuration.
  static int DefaultTabWidth;
  // A file with a line longer than this opens as plain text: the control lays out a whole line
  // at a time, and styling or wrapping such a line makes every step slow.
  static constexpr qsizetype LongLine = 100000;
  // A file with a line longer than this is not opened: each layout of the line takes seconds.
  static constexpr qsizetype MaxLine = 500000;
  bool PlainForLongLines = false; // the open file has such a line: no highlighter
  // A file with lines that ask for word wrap opens unwrapped beyond this many bytes of text:
  // the control wraps every line of it, in the background and again whenever its width
  // changes, at a cost that grows with the text.
  static constexpr qsizetype MaxWrapSize = 1 << 20;

protected:
  QString Einrueck() const override;
  void MarkModified() override { SetModified(true); }
  void AfterPutText() override { setNeedsParsing(true); }
  // The file-age check: the editor always asks, in its own words, and reads the text again
  // keeping caret, encoding, line break and modified mark.
  bool ReloadFromDisk() override;
  bool WatchesDiskAge() const override { return CheckAgeEnabled; }
  bool AsksBeforeReload() const override { return true; }
  QString ReloadQuestion() const override { return LNGFileModified; }

protected:
  void FinishSetUp() override;

private:
  // The window's controls and their settings, at once or when a window opened behind others
  // first needs them.
  void SetUp();
  // The loaded file into the built window: the text into the control, the mode of the file,
  // the window state. fresh: just read (else read when the window was opened behind others).
  void ShowLoaded(const QString &FileName, const QByteArray &Bytes, const SourceFile::TextFacts &Facts,
                  const QString &Zustand, bool fresh);
  // The file's bytes decoded into the control, tabs expanded, without the text as a string.
  void LoadIntoEditor(const QByteArray &Bytes, const SourceFile::TextFacts &Facts);
  // What a window opened behind others keeps until its controls are built: the file's bytes
  // as they were read. Its file is Pathname, which a rename before the build may have changed.
  struct TPendingOpen {
    QByteArray Bytes;
    SourceFile::TextFacts Facts;
    QString State;
  };
  std::unique_ptr<TPendingOpen> pendingOpen_;
  // Lets parsers read the texts of open editors before their files.
  static void InstallEditorTexts();
  void CreateControls();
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
  // A function key, or a key with Shift, Ctrl or Alt: one that may have a keyboard template.
  static bool IsShortcutKey(QKeyEvent *e);
  void UnicodeInput(); // Ctrl+Alt+U: the hexadecimal digits before the caret become their character
  void ApplyIcons();
  void SetReadOnlyCaption();
  void UpdateEolMode();
  bool WriteFile(const QString &path, bool withBackup);
  // After a written file: its time, not modified, the status line's "gespeichert".
  void Saved();
  QString ExtendedPath(const QString &path) const;
  void ShiftLines(bool indent);

  std::unique_ptr<TSynEditBuffer> FBuffer; // the editor control as the line operations' text
  std::atomic<bool> FNeedsParsing{false};
  std::unique_ptr<TJavaParser> JavaParser; // of the last background parse
  bool openFailed_ = false;
  // A Pascal file is parsed once its window is in front or its model is asked for, so that a
  // start with many files parses the one shown and not every one on the way.
  void ParseWhenInFront();
  bool parseLater_ = false;
  bool parseQueued_ = false;
};

// The source editor's kind ("%E%"): every file no other kind claims.
void RegisterEditorKind();
