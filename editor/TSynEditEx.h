#pragma once
// The editor control of the source editors and of the text compare: QScintilla with the
// program's additions. TSynEdit keeps the editor's colours in step with the GUI style;
// TSynEditEx adds the token under the mouse, compile-error marks, tab expansion and the
// search-text proposal.
#include <Qsci/qsciscintilla.h>

#include <QByteArrayView>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class TStructures;

// Options in the editor's traditional names; each maps to a QScintilla setting where one exists.
enum TSynEditorOption : unsigned {
  eoAltSetsColumnMode = 1u << 0,
  eoAutoIndent = 1u << 1,
  eoDragDropEditing = 1u << 2,
  eoEnhanceHomeKey = 1u << 3,
  eoGroupUndo = 1u << 4,
  eoKeepCaretX = 1u << 5,
  eoScrollPastEol = 1u << 6,
  eoShowScrollHint = 1u << 7,
  eoSmartTabDelete = 1u << 8,
  eoSmartTabs = 1u << 9,
  eoTabIndent = 1u << 10,
  eoTabsToSpaces = 1u << 11,
  eoShowSpecialChars = 1u << 12,
};
using TSynEditorOptions = unsigned;

// What a status change reports.
enum TSynStatusChange : unsigned {
  scCaretX = 1u << 0,
  scCaretY = 1u << 1,
  scModified = 1u << 2,
  scSelection = 1u << 3,
  scInsertMode = 1u << 4,
  scReadOnly = 1u << 5,
  scAll = 0x3F,
};
using TSynStatusChanges = unsigned;

// The look of a highlighter token: the lexer style's colours and font.
struct TTokenAttributes {
  QString Name;
  int Style = -1;    // the lexer's style number
  QColor Foreground; // invalid: none of its own
  QColor Background; // invalid: none of its own
  QFont Font;
};

class THighlightTokenInfo {
public:
  THighlightTokenInfo() { Attributes.Name = QStringLiteral("Holder"); }
  QString Token;
  int Start = 0; // 1-based column of the token's first character
  bool Active = false;
  QPoint XY; // the highlighted buffer position (column, line; 1-based)
  TTokenAttributes Attributes;
  int TokenType = 0;
  void SetAttributes(const TTokenAttributes &a) {
    Attributes = a;
    Attributes.Name = QStringLiteral("Holder");
  }
};

// Compile-error positions: X a 1-based column or -1 for the whole line, Y the text line
// number plus one.
class TErrors {
public:
  TErrors() { items_.reserve(10); }
  int Count() const { return int(items_.size()); }
  void Add(const QPoint &Value);
  void Delete(int Index);
  void Clear();
  QPoint getError(int Index) const { return items_.at(Index); }
  void setError(int Index, const QPoint &p) { items_[Index] = p; }

private:
  QList<QPoint> items_;
};

// Follows the GUI style: background, font, active line, margins and folding colours.
//
// Reports of the text's changes: the control answers its own report of an insertion or deletion
// with a count of the characters from the start of the text (for assistive technology, whether
// one listens or not), a quarter of a second for a key near the end of 50 MB. While none
// listens, those reports are kept from the control's listeners and given by this class instead:
// the same SCN_MODIFIED with the same fields and flags (SC_STARTACTION aside, which only the undo
// history knows), while the text stands as right after the change and before anything else is
// reported or asked (see TSynEditExChanges.cpp).
class TSynEdit : public QsciScintilla {
  Q_OBJECT
public:
  explicit TSynEdit(QWidget *parent = nullptr);

  // Whether assistive technology listens; replaceable in tests.
  static bool (*AccessibilityActive)();

  // The control's messages: a change made before is reported before the message is sent, one
  // the message makes before it returns.
  template <typename... Args> long SendScintilla(unsigned int msg, Args &&...args) const {
    DeliverChange();
    const long result = QsciScintillaBase::SendScintilla(msg, std::forward<Args>(args)...);
    DeliverChange();
    return result;
  }
  // The control's calls that change the text, reporting the changes before they return.
  void append(const QString &text) override;
  void clear() override;
  void cut() override;
  void insert(const QString &text) override;
  void insertAt(const QString &text, int line, int index) override;
  void paste() override;
  void redo() override;
  void removeSelectedText() override;
  void replaceSelectedText(const QString &text) override;
  void setText(const QString &text) override;
  void undo() override;
  void replace(const QString &replaceStr) override;
  void indent(int line) override;
  void unindent(int line) override;
  void setIndentation(int line, int indentation) override;

  // The colours of the active GUI style that the editor takes.
  struct StyleColors {
    bool SystemStyle = true; // the system look ("Windows")
    QColor Edit, Highlight, BtnFace, Window, WindowText, Splitter, GrayText, Gray;
  };
  // Supplied by the configuration: the active style's colours and whether an active-line
  // colour is configured. Without a provider the system look is assumed.
  static std::function<StyleColors()> StyleProvider;
  static std::function<bool()> ActiveLineColorConfigured;
  static StyleColors ActiveStyleColors();
  // The colours of the application palette, which the active GUI style has set.
  static StyleColors PaletteColors(bool systemStyle);

  void UpdateStyle();

  // The editor's own colours (without a highlighter the plain text takes them).
  QColor EditorColor() const { return editorColor_; }
  QColor EditorFontColor() const { return fontColor_; }
  void SetEditorColor(const QColor &c);
  void SetEditorFontColor(const QColor &c);
  QColor ActiveLineColor() const { return activeLineColor_; } // invalid: none
  void SetActiveLineColor(const QColor &c);
  // The colours shown while the control is disabled under a GUI style; invalid: its own.
  void SetDisabledColors(const QColor &back, const QColor &fore);
  QColor GutterColor() const { return gutterColor_; }
  QColor GutterFontColor() const { return gutterFontColor_; }
  QColor GutterBorderColor() const { return gutterBorderColor_; }
  QColor GutterGradientStart() const { return gutterGradientStart_; }
  QColor GutterGradientEnd() const { return gutterGradientEnd_; }

protected:
  void changeEvent(QEvent *e) override;
  bool event(QEvent *e) override;
  bool viewportEvent(QEvent *e) override;
  void connectNotify(const QMetaMethod &signal) override;
  // A change reported while the control styles or folds: its styling position is its own until
  // that ends, so a listener must not move it.
  bool ReportedWhileStyling() const { return whileStyling_; }
  // Applies the editor colours to QScintilla and to the highlighter's default paper.
  void ApplyColors();

private:
  // An insertion or deletion announced by the control, whose report is due once it is made.
  struct TChange {
    bool Announced = false;
    int Type = 0; // SC_MOD_INSERTTEXT or SC_MOD_DELETETEXT and its SC_PERFORMED_ flag
    long Position = 0, Length = 0;
    long LengthAfter = 0; // the text's length once it is made
    long LinesBefore = 0;
    bool HasText = false; // a deletion's text, where the undo history keeps it
    QByteArray Deleted;
  };
  void ListenFirst();
  Q_SLOT void DeliverReport(); // at every other notification of the control
  void Heard(int position, int type, int length);
  void DeliverChange() const {
    if (change_.Announced)
      const_cast<TSynEdit *>(this)->DeliverIfMade();
  }
  // Reports the announced change once it is made and no savepoint report of its own is under way.
  void DeliverIfMade();
  // continuing: the next step of the same undo or redo follows.
  void Deliver(bool continuing);
  void ReleaseLast();

  unsigned long eventMask_ = SC_MODEVENTMASKALL;
  TChange change_;
  bool holding_ = false; // the savepoint report of the change is being given
  bool whileStyling_ = false;
  QMetaObject::Connection release_; // ... until its last listener has heard it
  int stepKind_ = 0;                // SC_PERFORMED_UNDO or _REDO while its steps come
  bool manySteps_ = false;          // ... more than one of them
  bool stepLines_ = false;          // ... one of them added or removed lines

  QColor editorColor_ = Qt::white, fontColor_ = Qt::black, activeLineColor_;
  QColor gutterColor_, gutterFontColor_, gutterBorderColor_, gutterGradientStart_, gutterGradientEnd_;
  QColor foldMarkColor_, indentGuideColor_;
  QColor disabledBack_, disabledFore_;
};

class TSynEditEx : public TSynEdit {
  Q_OBJECT
public:
  explicit TSynEditEx(QWidget *parent = nullptr);
  ~TSynEditEx() override;

  // --- text and lines; lines are 0-based, columns and caret 1-based ---
  QString Text() const;
  // The text as UTF-16 with one terminating zero character, decoded straight from the control's
  // buffer (no whole text string beside it); empty for an empty text.
  QByteArray TextStream() const;
  // The control's own UTF-8 buffer, without a copy; valid until the text changes.
  QByteArrayView Utf8Text() const;
  // Replaces the whole text; keeps the undo history only when asked.
  void SetText(const QString &text, bool keepUndo = false);
  // Replaces the whole text with the UTF-8 pieces that producer hands to its sink, one after
  // the other; expected is the size the buffer takes at once.
  void SetTextInPieces(qsizetype expected,
                       const std::function<void(const std::function<void(QByteArrayView)> &)> &producer,
                       bool keepUndo = false);
  // A text read on another thread. The loaded text is made here, on the GUI thread; the reading
  // thread adds its pieces without the control; TakeLoaded, back on the GUI thread, puts the
  // whole text in place of the present one at once: unmodified, without an undo history, the
  // caret at the start. The control's settings of its text (encoding, line break, tab width,
  // read-only state, highlighter) stay.
  class TLoadedText {
  public:
    ~TLoadedText();
    // False when the text cannot take the piece (no memory).
    bool Add(QByteArrayView utf8);

  private:
    friend class TSynEditEx;
    explicit TLoadedText(void *loader) : loader_(loader) {}
    void *loader_; // the control's loader until TakeLoaded made it the control's text
  };
  std::unique_ptr<TLoadedText> NewLoadedText(qsizetype expected);
  void TakeLoaded(TLoadedText &loaded);
  // The lines without the empty line after a final line break.
  int LinesCount() const;
  QString Line(int index) const;
  QStringList Lines() const;
  void SetLine(int index, const QString &text);
  int CaretX() const;
  int CaretY() const;
  void SetCaretXY(int x, int y);
  int TopLine() const; // 1-based
  void SetTopLine(int line);
  bool SelAvail() const { return hasSelectedText(); }
  // A whole-word search proposal (see GetSearchText).
  QString WordAtCursor() const;
  bool Modified() const;
  void SetModified(bool value);
  bool InsertMode() const { return !overwriteMode(); }
  bool CanPaste() const;
  void BeginUpdate();
  void EndUpdate();

  TSynEditorOptions Options() const { return options_; }
  void SetOptions(TSynEditorOptions options);
  bool ShowLineNumbers() const { return lineNumbers_; }
  void SetShowLineNumbers(bool show);
  bool WordWrap() const;
  void SetWordWrap(bool wrap);
  bool CodeFolding() const { return codeFolding_; }
  void SetCodeFolding(bool on);
  // Collapses the fold range of that number (0 = the first in the text).
  void CollapseFoldRange(int index);
  // Whether that fold range is collapsed; false when the text has fewer.
  bool FoldRangeCollapsed(int index) const;
  // Right edge at a column; 0 shows none.
  void SetRightEdge(int column);
  int RightEdge() const { return rightEdge_; }
  // The gutter: line numbers in the margins font, as many digits as needed.
  void SetGutterFont(const QFont &font);
  QFont GutterFont() const { return gutterFont_; }
  int GutterDigitCount() const { return gutterDigits_; }
  void SetGutterDigitCount(int digits);
  int GutterWidth() const;
  void SetEditorFont(const QFont &font);
  // The highlighter (shared, owned by the configuration) or none; the editor's colours and
  // font are applied over it.
  void SetHighlighter(QsciLexer *highlighter);
  QsciLexer *Highlighter() const { return lexer(); }
  void setReadOnly(bool ro) override;
  QFont EditorFont() const { return editorFont_; }

  // Bookmarks 0..9 as markers; -1 when the number is free.
  bool GetBookmark(int number, int &x, int &y) const;
  void SetBookmark(int number, int x, int y);
  void ClearBookmark(int number);
  void ClearAllBookmarks();
  int BookmarkOnLine(int y) const; // 1-based line; -1 when none
  // Ctrl+Shift+digit sets that bookmark at the caret, or clears it when it lies on the caret's
  // line; Ctrl+digit goes to it. False for other keys.
  bool BookmarkKey(const QKeyEvent *e);

  // --- the additions ---
  QString GetSearchText(const QString &s) const;
  bool NeedsWordWrap() const;
  // A line longer than this many characters asks for word wrap.
  static constexpr long WrapLength = 500;
  // A line longer than this many bytes, in a text without highlighter, is laid out character by
  // character (see TSynEditExLongLines.cpp); with a highlighter the control keeps more measured
  // pieces once such a line shows.
  static constexpr long CharLayoutLength = 2000;
  // After a change of more bytes than DeferredStyling such lines are styled again at once, after
  // a smaller one when the user has paused for RestyleDelayMs.
  static constexpr long DeferredStyling = 256;
  static constexpr int RestyleDelayMs = 300;
  // The style that alternates with style 0 in such a line, and looks the same.
  static constexpr int TwinStyle = 1;
  // The styles of such a line's UTF-8 bytes: style 0 and TwinStyle alternate from one character
  // to the next, except where characters are shaped together: those share a style.
  static QByteArray LongLineStyles(QByteArrayView line);
  // The style of the text at a byte position as its highlighter gave it (0 without one).
  int StyleAt(long pos) const;
  // The text's size in the control, in bytes of UTF-8.
  qsizetype TextLength() const { return qsizetype(SendScintilla(SCI_GETLENGTH)); }
  // Styles the text up to a byte position, from where its styling ended; nothing when it is
  // styled that far already.
  void EnsureStyledTo(long pos) const;
  // Whether the styles up to a byte position are the highlighter's, and not still to come.
  bool StyledTo(long pos) const;
  // Whether the styling is catching up, in idle time, with a view far beyond the styled text.
  bool CatchingUp() const { return styledTo_ >= 0; }
  void ReplaceTabs(int Width);
  void InitShowCompileErrors();
  void setCompileError(const QPoint &p);
  const TErrors &Errors() const { return FErrors; }
  void LinesInserted(int FirstLine, int Count);
  void LinesDeleted(int FirstLine, int Count);
  virtual void CheckMouseOverToken(Qt::KeyboardModifiers Shift, int X, int Y);
  const THighlightTokenInfo &TokenInfo() const { return FTokenInfo; }
  bool TokenIsHighlighted() const { return FTokenIsHighlighted; }

  // The token at a buffer position (1-based column and line): text, kind, start column and
  // attributes; false when there is none.
  bool GetHighlighterAttriAt(const QPoint &XY, QString &Token, int &TokenType, int &Start,
                             TTokenAttributes &Attri) const;
  // Pixel position (viewport coordinates) of a buffer position and back.
  QPoint RowColumnToPixels(const QPoint &XY) const;
  QPoint PixelsToRowColumn(int X, int Y) const;
  int LineHeight() const;

  using TOnMouseOverToken =
      std::function<void(TSynEditEx *Sender, const QString &Token, int TokenType, const QPoint &Caret, const QPoint &P,
                         const TTokenAttributes &Attri, bool &Highlight)>;
  using TOnTokenClick = std::function<void(TSynEditEx *Sender, const QPoint &XY, const QString &Token, int TokenType,
                                           const TTokenAttributes &Attri)>;
  std::function<void()> OnMouseEnter, OnMouseExit;
  TOnMouseOverToken OnMouseOverToken;
  TOnTokenClick OnTokenClick;
  std::function<void(TSynStatusChanges)> OnStatusChange;
  // Fired after the text changed (the structure is due again).
  std::function<void()> OnBuildStructure;
  std::function<void(int line)> OnGutterClick; // 1-based line
  // A key press handler answers true when it consumed the key.
  std::function<bool(QKeyEvent *)> OnKeyPress;
  std::function<void(QKeyEvent *)> OnKeyUp;
  bool LockBuildStructure = false;
  bool StructureColoring = false;
  int StructureColorIntensity = 5;
  bool PaintStructurePlane = false;
  // The indent width of structured indentation; 1 at least.
  int Indent() const { return FIndent; }
  void SetIndent(int value) { FIndent = value <= 0 ? 1 : value; }

  // --- structure colouring (TSynEditExAdditions.cpp); both lists stay empty until a producer
  // hands one over, so every query answers "none" ---
  TStructures *Structures() const;
  // Makes the list current; the former current one stays as the previous list, and the lines
  // from the first difference on are repainted.
  void SetStructure(std::unique_ptr<TStructures> structures);
  int StructureChangeLine() const;
  int GetStructureColorDepth(int Depth) const; // 0x00BBGGRR
  int GetStructureIndex(int nLine) const;      // 1-based line; -1 when none
  int GetStructureIndent(int nLine) const;     // -1 when no block covers the line
  // Whether the mouse's line is the first or last line of a block; j its index (Count when none).
  bool MouseInBorderOfStructure(int &j) const;
  // Selects the whole lines of block i.
  void SelStructure(int i);

  // The caret goes onto the bracket that matches the one at the caret (not within strings or
  // comments); nothing when there is none.
  void MatchBracket();

  // --- the selected word: every token equal to it is shown on yellow ---
  QString SelectedWord() const { return fSelectedWord; }
  // Whether position (0-based line and character index) lies on a highlighted occurrence.
  bool SelectedWordHighlightedAt(int line, int index) const;

protected:
  void paintEvent(QPaintEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void enterEvent(QEnterEvent *e) override;
  void leaveEvent(QEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;

public:
  // The caret blinks while the control is used and stands still once it has been left alone for
  // CaretRestMs, as on the desktop: a blinking caret wakes an idle program twice a second.
  static constexpr int CaretRestMs = 10000;

private:
  void KeepCaretBlinking();
  class QTimer *caretRest_ = nullptr;
  long restingPeriod_ = 0; // the blink period while the caret rests, 0 while it blinks
  // Enter at a line's end (documentation comments, indentation) and Tab left of the structure
  // indent; true when the key was handled.
  bool HandleEnterOrTab(QKeyEvent *e);
  void UpdateSelectedWord();
  void ShowCompileErrors(class QPainter &painter);
  void DrawHighlight(class QPainter &painter);
  void SetHighlight(const QPoint &XY, const QString &Token, int Start, int TokenType, const TTokenAttributes &Attri);
  void ClearHighlight();
  void ModifiedHandler(int position, int modificationType, const char *text, int length, int linesAdded, int line);
  void ReportStatus(TSynStatusChanges changes);
  void UpdateMargins();
  int PositionOf(int column, int line) const; // 1-based column, 0-based line
  // The byte position after the last line shown.
  long ViewEnd() const;
  // What a paint may style at once, and what a slice of idle time styles, in bytes.
  long QuickStyling() const;
  long StylingSlice() const;
  // Starts catching up when the view lies far beyond the styled text.
  void CatchUpIfFar();
  void CatchUpSlice();
  void EndCatchUp(bool repaint);
  // Styles [from, to) from the true end of the styling and tells the control the text is styled.
  void StyleWhileCatchingUp(long to) const;
  // The control asks a text without highlighter for its styles up to there.
  void StyleNeeded(long position);
  // The changes since the last styling of a text without highlighter.
  void NoteTextChange(long position, bool insertion, long length);
  void NoteWholeText();
  void StyleChanges();
  void StyleLongLine(long start, long end);
  long dirtyFrom_ = -1, dirtyTo_ = -1;
  class QTimer *restyle_ = nullptr;
  // Before a paint: the larger cache once a long line shows, and the twin style as style 0 looks.
  void FitToLongLines();
  bool longLineCache_ = false, twinStyleInUse_ = false;
  QByteArray twinFont_;
  int FoldHeaderLine(int index) const; // -1 when there are fewer fold ranges
  QString RawLine(int index) const;

  // The control's first text while a loaded one stands in its place: the control itself has it
  // back before it goes.
  void *firstText_ = nullptr;
  TErrors FErrors;
  int FIndent = 2;
  THighlightTokenInfo FTokenInfo;
  bool FTokenIsHighlighted = false;
  bool forcedModified_ = false;
  bool lineNumbers_ = false;
  bool codeFolding_ = false;
  bool pressOnToken_ = false;
  int rightEdge_ = 0;
  int gutterDigits_ = 1;
  int updateCount_ = 0;
  TSynEditorOptions options_ = 0;
  int bookmarkX_[10] = {};
  QFont gutterFont_, editorFont_;
  std::unique_ptr<TStructures> FStructures1, FStructures2;
  bool FStructures1Activ = true;
  QString fSelectedWord;
  int selectedWordIndicator_ = -1;
  QString shownWord_; // what the indicator shows, on shownLines_
  int shownFirst_ = -1, shownLast_ = -1, shownStyle_ = -1;
  unsigned textChanges_ = 0, shownChanges_ = 0;
  // While catching up: the true end of the styling; the control itself is told the whole text
  // is styled, so that neither its paints nor its own idle styling spend a share of styling far
  // behind what is shown. -1 otherwise.
  mutable long styledTo_ = -1;
  mutable double styleRate_ = 20000; // bytes styled per millisecond, as last measured
  class QTimer *catchUp_ = nullptr;
  QElapsedTimer sinceInput_; // since the last key or click
};
