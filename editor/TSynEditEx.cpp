#include "editor/TSynEditEx.h"

#include "editor/core/TStructures.h"
#include "util/SourceFile.h"
#include "util/Text.h"

#include <Qsci/qscilexer.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <cstring>

namespace {

// Margins: bookmarks, line numbers, folding.
constexpr int MarginBookmarks = 0, MarginNumbers = 1, MarginFolding = 2;
constexpr int BookmarkMarginWidth = 15;
constexpr int FirstFoldMarker = 25;
// STYLE_DEFAULT .. STYLE_LASTPREDEFINED are styles 32..39; lexers use 0..31 and 40 on.
constexpr int StyleCount = 128;

// Drawn once: every control defines its ten marks from them. Kept to the end of the process,
// since no pixmap may go after the application.
const QPixmap &BookmarkPixmap(int number) {
  static const auto *pixmaps = [] {
    auto *drawn = new std::array<QPixmap, 10>;
    for (int i = 0; i < 10; ++i) {
      QPixmap &pm = (*drawn)[i];
      pm = QPixmap(12, 12);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setPen(QColor(0, 0, 128));
      p.setBrush(QColor(255, 255, 160));
      p.drawRect(0, 0, 11, 11);
      QFont f = p.font();
      f.setPixelSize(10);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRect(0, 0, 12, 12), Qt::AlignCenter, QString::number(i));
    }
    return drawn;
  }();
  return (*pixmaps)[number];
}

// The control's own accessible interface turns every caret move, scroll and insertion into a
// count of the characters from the start of the text: a PageUp near the end of a big file
// costs a quarter of a second, typing there as much. While no assistive technology listens,
// the editors get the plain interface of a widget instead; once one does, the control's own.
QAccessibleInterface *PlainAccessible(const QString &, QObject *object) {
  if (QAccessible::isActive())
    return nullptr;
  if (auto *editor = qobject_cast<TSynEdit *>(object))
    return new QAccessibleWidget(editor, QAccessible::EditableText);
  return nullptr;
}

} // namespace

// ---------------------------------------------------------------- TSynEdit

std::function<TSynEdit::StyleColors()> TSynEdit::StyleProvider;
std::function<bool()> TSynEdit::ActiveLineColorConfigured;

TSynEdit::StyleColors TSynEdit::ActiveStyleColors() { return StyleProvider ? StyleProvider() : PaletteColors(true); }

TSynEdit::StyleColors TSynEdit::PaletteColors(bool systemStyle) {
  const QPalette pal = QApplication::palette();
  StyleColors c;
  c.SystemStyle = systemStyle;
  c.Edit = pal.color(QPalette::Base);
  c.Highlight = pal.color(QPalette::Highlight);
  c.BtnFace = pal.color(QPalette::Button);
  c.Window = pal.color(QPalette::Base);
  c.WindowText = pal.color(QPalette::Text);
  c.Splitter = pal.color(QPalette::Mid);
  c.GrayText = pal.color(QPalette::Disabled, QPalette::Text);
  c.Gray = QColor(128, 128, 128);
  return c;
}

TSynEdit::TSynEdit(QWidget *parent) : QsciScintilla(parent) {
  // After the control's own factory, which the first control installs: the last one
  // installed is asked first.
  static const bool plain = (QAccessible::installFactory(PlainAccessible), true);
  (void)plain;
  ListenFirst();
  setUtf8(true);
  UpdateStyle();
}

void TSynEdit::UpdateStyle() {
  const StyleColors s = ActiveStyleColors();
  if (s.SystemStyle) {
    editorColor_ = Qt::white;
    fontColor_ = Qt::black;
  } else {
    editorColor_ = s.Edit;
    if (fontColor_ == editorColor_)
      fontColor_ = Qt::black;
  }
  if (ActiveLineColorConfigured && ActiveLineColorConfigured())
    activeLineColor_ = s.Highlight;
  gutterGradientStart_ = s.BtnFace;
  gutterGradientEnd_ = s.Window;
  gutterColor_ = s.BtnFace;
  gutterFontColor_ = s.WindowText;
  gutterBorderColor_ = s.SystemStyle ? s.Window : s.Splitter;
  foldMarkColor_ = s.SystemStyle ? s.GrayText : gutterFontColor_;
  indentGuideColor_ = s.SystemStyle ? s.Gray : gutterFontColor_;
  ApplyColors();
}

void TSynEdit::SetEditorColor(const QColor &c) {
  editorColor_ = c;
  ApplyColors();
}

void TSynEdit::SetEditorFontColor(const QColor &c) {
  fontColor_ = c;
  ApplyColors();
}

void TSynEdit::SetActiveLineColor(const QColor &c) {
  activeLineColor_ = c;
  ApplyColors();
}

void TSynEdit::SetDisabledColors(const QColor &back, const QColor &fore) {
  disabledBack_ = back;
  disabledFore_ = fore;
  ApplyColors();
}

void TSynEdit::ApplyColors() {
  const QColor back = disabledBack_.isValid() ? disabledBack_ : editorColor_;
  if (QsciLexer *lex = lexer()) {
    // Styles without a background of their own take the editor's.
    const QColor generic = lex->defaultPaper();
    for (int style = 0; style < StyleCount; ++style) {
      if (disabledBack_.isValid() || lex->paper(style) == generic)
        SendScintilla(SCI_STYLESETBACK, style, back);
      SendScintilla(SCI_STYLESETFORE, style, disabledFore_.isValid() ? disabledFore_ : lex->color(style));
    }
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, back);
  } else {
    setPaper(back);
    setColor(disabledFore_.isValid() ? disabledFore_ : fontColor_);
  }
  setCaretForegroundColor(fontColor_);
  if (activeLineColor_.isValid()) {
    setCaretLineBackgroundColor(activeLineColor_);
    setCaretLineVisible(true);
  } else {
    setCaretLineVisible(false);
  }
  setMarginsBackgroundColor(gutterColor_);
  setMarginsForegroundColor(gutterFontColor_);
  setFoldMarginColors(gutterColor_, gutterColor_);
  for (int m = FirstFoldMarker; m <= 31; ++m) {
    setMarkerForegroundColor(gutterColor_, m);
    setMarkerBackgroundColor(foldMarkColor_, m);
  }
  setIndentationGuidesForegroundColor(indentGuideColor_);
  setIndentationGuidesBackgroundColor(editorColor_);
}

void TSynEdit::changeEvent(QEvent *e) {
  QsciScintilla::changeEvent(e);
  if (e->type() == QEvent::StyleChange || e->type() == QEvent::ApplicationPaletteChange) {
    UpdateStyle();
    viewport()->update();
  }
}

// ---------------------------------------------------------------- TSynEditEx

TSynEditEx::TSynEditEx(QWidget *parent)
    : TSynEdit(parent), FStructures1(std::make_unique<TStructures>()), FStructures2(std::make_unique<TStructures>()) {
  editorFont_ = font();
  gutterFont_ = font();
  setMarginType(MarginBookmarks, SymbolMargin);
  setMarginSensitivity(MarginBookmarks, true);
  setMarginMarkerMask(MarginBookmarks, 0x3FF);
  setMarginType(MarginNumbers, NumberMargin);
  setMarginSensitivity(MarginNumbers, true);
  setMarginMarkerMask(MarginNumbers, 0);
  for (int i = 0; i < 10; ++i)
    markerDefine(BookmarkPixmap(i), i);
  UpdateMargins();

  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char *text, int length, int linesAdded, int line, int, int, int, int) {
            ModifiedHandler(position, type, text, length, linesAdded, line);
          });
  // A caret move also moves the (empty) selection.
  connect(this, &QsciScintilla::cursorPositionChanged, this,
          [this](int, int) { ReportStatus(scCaretX | scCaretY | scSelection); });
  connect(this, &QsciScintilla::selectionChanged, this, [this] {
    ReportStatus(scSelection);
    UpdateSelectedWord();
  });
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { UpdateSelectedWord(); });
  connect(this, &QsciScintilla::modificationChanged, this, [this](bool) { ReportStatus(scModified); });
  connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) { StyleNeeded(position); });
  connect(this, &QsciScintilla::textChanged, this, [this] {
    if (StructureColoring && OnBuildStructure && !LockBuildStructure)
      OnBuildStructure();
  });
  connect(this, &QsciScintilla::marginClicked, this, [this](int margin, int line, Qt::KeyboardModifiers) {
    if (margin != MarginFolding && OnGutterClick)
      OnGutterClick(line + 1);
  });
  // Only what is shown is laid out and styled at once: the layouts of the page stay for its
  // next paint (typing lays out one line again, not the page), and a jump far into a big text
  // paints after a short share of styling while the rest follows in idle time.
  SendScintilla(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(SC_CACHE_PAGE));
  SendScintilla(SCI_SETIDLESTYLING, static_cast<unsigned long>(SC_IDLESTYLING_TOVISIBLE));
  // The horizontal scroll range follows the longest line shown.
  SendScintilla(SCI_SETSCROLLWIDTH, 1L);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
}

TSynEditEx::~TSynEditEx() {
  if (firstText_) {
    SendScintilla(SCI_SETDOCPOINTER, 0UL, firstText_);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, firstText_);
  }
}

int TSynEditEx::PositionOf(int column, int line) const {
  const QString text = RawLine(line);
  const int start = int(SendScintilla(SCI_POSITIONFROMLINE, line));
  const int chars = qBound(0, column - 1, int(text.size()));
  return start + int(QStringView(text).left(chars).toUtf8().size());
}

QString TSynEditEx::RawLine(int index) const {
  if (index < 0 || index >= int(SendScintilla(SCI_GETLINECOUNT)))
    return QString();
  const long start = SendScintilla(SCI_POSITIONFROMLINE, index);
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, index);
  if (end <= start)
    return QString();
  const char *p =
      static_cast<const char *>(reinterpret_cast<void *>(SendScintilla(SCI_GETRANGEPOINTER, start, end - start)));
  return QString::fromUtf8(p, end - start);
}

QByteArrayView TSynEditEx::Utf8Text() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  if (length <= 0)
    return {};
  return QByteArrayView(static_cast<const char *>(reinterpret_cast<void *>(SendScintilla(SCI_GETCHARACTERPOINTER))),
                        qsizetype(length));
}

QString TSynEditEx::Text() const {
  const QByteArrayView utf8 = Utf8Text();
  return utf8.isEmpty() ? QString() : QString::fromUtf8(utf8);
}

QByteArray TSynEditEx::TextStream() const { return SourceFile::ParserStreamOfUtf8(Utf8Text()); }

void TSynEditEx::SetText(const QString &text, bool keepUndo) {
  // In pieces, so that a large text never exists a third time as one UTF-8 copy; a piece never
  // ends between the two halves of a surrogate pair.
  SetTextInPieces(
      text.size() + text.size() / 8 + 16,
      [&text](const std::function<void(QByteArrayView)> &sink) { SourceFile::Utf8Pieces(text, sink); }, keepUndo);
}

void TSynEditEx::SetTextInPieces(qsizetype expected,
                                 const std::function<void(const std::function<void(QByteArrayView)> &)> &producer,
                                 bool keepUndo) {
  const bool ro = isReadOnly();
  if (ro)
    SendScintilla(SCI_SETREADONLY, 0);
  EndCatchUp(false); // the new text is styled from its start
  if (keepUndo)
    beginUndoAction();
  else
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L); // no copy of the whole text in the undo history
  SendScintilla(SCI_CLEARALL);
  SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(qMax<qsizetype>(expected, 0)));
  // Each insertion costs the control a pass of its own over what it holds: the pieces are
  // gathered to a few large insertions.
  constexpr qsizetype insertion = qsizetype(8) << 20;
  QByteArray gathered;
  const auto insert = [this, &gathered] {
    if (!gathered.isEmpty())
      SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(gathered.size()), gathered.constData());
    gathered.resize(0);
  };
  producer([&](QByteArrayView bytes) {
    if (gathered.isEmpty() && bytes.size() >= insertion) {
      SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
      return;
    }
    // Room for the text expected, up to an insertion and a piece beyond; a small text does
    // not take the room of a big one (the buffer grows should the estimate fall short).
    if (gathered.capacity() == 0)
      gathered.reserve(qMin(qMax(expected, bytes.size()), insertion + (qsizetype(1) << 20)));
    gathered.append(bytes);
    if (gathered.size() >= insertion)
      insert();
  });
  insert();
  if (keepUndo) {
    endUndoAction();
  } else {
    // The control's buffer keeps its gap where the text last changed, now at the end: the
    // first key at the start would move the whole text and its styles, tens of milliseconds
    // for a big one. The gap moves to the start while the text loads.
    if (SendScintilla(SCI_GETLENGTH) > (1L << 20)) {
      SendScintilla(SCI_INSERTTEXT, 0UL, " ");
      SendScintilla(SCI_DELETERANGE, 0L, 1L);
    }
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  }
  SendScintilla(SCI_GOTOPOS, 0);
  if (ro)
    SendScintilla(SCI_SETREADONLY, 1);
}

int TSynEditEx::LinesCount() const {
  const int n = int(SendScintilla(SCI_GETLINECOUNT));
  if (n > 0 && SendScintilla(SCI_POSITIONFROMLINE, n - 1) == SendScintilla(SCI_GETLENGTH))
    return n - 1;
  return n;
}

QString TSynEditEx::Line(int index) const {
  if (index < 0 || index >= LinesCount())
    return QString();
  return RawLine(index);
}

QStringList TSynEditEx::Lines() const { return SourceFile::SplitLines(Text()); }

void TSynEditEx::SetLine(int index, const QString &text) {
  if (index < 0 || index >= int(SendScintilla(SCI_GETLINECOUNT)))
    return;
  const QByteArray bytes = text.toUtf8();
  SendScintilla(SCI_SETTARGETRANGE, SendScintilla(SCI_POSITIONFROMLINE, index),
                SendScintilla(SCI_GETLINEENDPOSITION, index));
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

int TSynEditEx::CaretX() const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  return index + 1;
}

int TSynEditEx::CaretY() const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  return line + 1;
}

void TSynEditEx::SetCaretXY(int x, int y) {
  const int lines = int(SendScintilla(SCI_GETLINECOUNT));
  const int line = qBound(0, y - 1, qMax(0, lines - 1));
  setCursorPosition(line, qMax(0, x - 1));
}

int TSynEditEx::TopLine() const { return int(SendScintilla(SCI_DOCLINEFROMVISIBLE, firstVisibleLine())) + 1; }

void TSynEditEx::SetTopLine(int line) {
  setFirstVisibleLine(int(SendScintilla(SCI_VISIBLEFROMDOCLINE, qMax(0, line - 1))));
}

QString TSynEditEx::WordAtCursor() const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  return wordAtLineIndex(line, index);
}

bool TSynEditEx::Modified() const { return forcedModified_ || isModified(); }

void TSynEditEx::SetModified(bool value) {
  const bool before = Modified();
  forcedModified_ = value;
  if (!value)
    setModified(false);
  if (Modified() != before)
    ReportStatus(scModified);
}

bool TSynEditEx::CanPaste() const { return !isReadOnly() && SendScintilla(SCI_CANPASTE) != 0; }

void TSynEditEx::BeginUpdate() {
  if (updateCount_++ == 0)
    viewport()->setUpdatesEnabled(false);
}

void TSynEditEx::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) {
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
  }
}

void TSynEditEx::SetOptions(TSynEditorOptions options) {
  options_ = options;
  setAutoIndent(options & eoAutoIndent);
  setIndentationsUseTabs(!(options & eoTabsToSpaces));
  setTabIndents(options & eoTabIndent);
  setBackspaceUnindents(options & eoSmartTabDelete);
  unsigned space = SCVS_NONE;
  if (options & eoScrollPastEol)
    space |= SCVS_USERACCESSIBLE;
  if (options & eoAltSetsColumnMode)
    space |= SCVS_RECTANGULARSELECTION;
  SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, static_cast<unsigned long>(space));
  const bool special = options & eoShowSpecialChars;
  setWhitespaceVisibility(special ? WsVisible : WsInvisible);
  setEolVisibility(special);
}

void TSynEditEx::SetShowLineNumbers(bool show) {
  lineNumbers_ = show;
  UpdateMargins();
}

bool TSynEditEx::WordWrap() const { return wrapMode() != WrapNone; }

void TSynEditEx::SetWordWrap(bool wrap) {
  setWrapMode(wrap ? WrapWord : WrapNone);
  // A wrapped text lays its lines out from their styles: the control styles them itself.
  if (wrap)
    EndCatchUp(true);
}

void TSynEditEx::SetCodeFolding(bool on) {
  codeFolding_ = on;
  setFolding(on ? BoxedTreeFoldStyle : NoFoldStyle, MarginFolding);
  ApplyColors();
}

int TSynEditEx::FoldHeaderLine(int index) const {
  EnsureStyledTo(long(SendScintilla(SCI_GETLENGTH)));
  const int n = int(SendScintilla(SCI_GETLINECOUNT));
  for (int line = 0, found = 0; line < n; ++line)
    if ((SendScintilla(SCI_GETFOLDLEVEL, line) & SC_FOLDLEVELHEADERFLAG) && found++ == index)
      return line;
  return -1;
}

void TSynEditEx::CollapseFoldRange(int index) {
  const int line = FoldHeaderLine(index);
  if (line >= 0 && SendScintilla(SCI_GETFOLDEXPANDED, line))
    foldLine(line);
}

bool TSynEditEx::FoldRangeCollapsed(int index) const {
  const int line = FoldHeaderLine(index);
  return line >= 0 && !SendScintilla(SCI_GETFOLDEXPANDED, line);
}

void TSynEditEx::SetRightEdge(int column) {
  rightEdge_ = column;
  if (column > 0) {
    setEdgeColumn(column);
    setEdgeMode(EdgeLine);
  } else {
    setEdgeMode(EdgeNone);
  }
}

void TSynEditEx::SetGutterFont(const QFont &font) {
  gutterFont_ = font;
  // The control takes font sizes in points only: a size in pixels would make the numbers vanish
  // and the gutter three pixels wide.
  QFont margins = font;
  if (margins.pointSizeF() <= 0)
    margins.setPointSizeF(QFontInfo(font).pointSizeF());
  setMarginsFont(margins);
  UpdateMargins();
}

void TSynEditEx::SetGutterDigitCount(int digits) {
  gutterDigits_ = qMax(1, digits);
  UpdateMargins();
}

void TSynEditEx::UpdateMargins() {
  setMarginWidth(MarginBookmarks, BookmarkMarginWidth);
  if (lineNumbers_) {
    // A text margin is one whose numbers are painted by their owner (the compare's file lines);
    // the control's own numbers would stand on top of them.
    if (SendScintilla(SCI_GETMARGINTYPEN, MarginNumbers) != SC_MARGIN_RTEXT)
      setMarginLineNumbers(MarginNumbers, true);
    setMarginWidth(MarginNumbers, QString(gutterDigits_ + 1, u'9'));
  } else {
    setMarginLineNumbers(MarginNumbers, false);
    setMarginWidth(MarginNumbers, 0);
  }
}

int TSynEditEx::GutterWidth() const {
  int w = 0;
  for (int m = 0; m < margins(); ++m)
    w += marginWidth(m);
  return w;
}

void TSynEditEx::SetEditorFont(const QFont &font) {
  editorFont_ = font;
  setFont(font);
  if (QsciLexer *lex = lexer()) {
    // The highlighter is shared by all editors: the font goes to this control's styles only.
    const QByteArray family = font.family().toUtf8();
    for (int style = 0; style < StyleCount; ++style) {
      const QFont lf = lex->font(style);
      SendScintilla(SCI_STYLESETFONT, style, family.constData());
      SendScintilla(SCI_STYLESETSIZEFRACTIONAL, style, long(font.pointSizeF() * double(SC_FONT_SIZE_MULTIPLIER)));
      SendScintilla(SCI_STYLESETBOLD, style, long(lf.bold()));
      SendScintilla(SCI_STYLESETITALIC, style, long(lf.italic()));
    }
  } else {
    QsciScintilla::setFont(font);
    // the text's own style, too, which a highlighter taken away leaves with its font
    const QByteArray family = font.family().toUtf8();
    SendScintilla(SCI_STYLESETFONT, 0, family.constData());
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, 0, long(font.pointSizeF() * double(SC_FONT_SIZE_MULTIPLIER)));
    SendScintilla(SCI_STYLESETBOLD, 0, long(font.bold()));
    SendScintilla(SCI_STYLESETITALIC, 0, long(font.italic()));
  }
}

void TSynEditEx::SetHighlighter(QsciLexer *highlighter) {
  if (highlighter != lexer()) {
    const bool had = lexer() != nullptr;
    setLexer(highlighter);
    // Without a highlighter the text's long lines are styled from the start again, and no
    // style of the one before stays on the text: it looks as a file opened without one.
    if (!highlighter) {
      if (had)
        SendScintilla(SCI_CLEARDOCUMENTSTYLE);
      NoteWholeText();
    }
  }
  ApplyColors();
  SetEditorFont(editorFont_);
}

void TSynEditEx::setReadOnly(bool ro) {
  const bool before = isReadOnly();
  TSynEdit::setReadOnly(ro);
  if (before != ro)
    ReportStatus(scReadOnly);
}

// ---------------------------------------------------------------- bookmarks

bool TSynEditEx::GetBookmark(int number, int &x, int &y) const {
  const int line = markerFindNext(0, 1u << number);
  if (line < 0)
    return false;
  x = bookmarkX_[number];
  y = line + 1;
  return true;
}

void TSynEditEx::SetBookmark(int number, int x, int y) {
  markerDeleteAll(number);
  markerAdd(y - 1, number);
  bookmarkX_[number] = qMax(1, x);
}

void TSynEditEx::ClearBookmark(int number) { markerDeleteAll(number); }

void TSynEditEx::ClearAllBookmarks() {
  for (int i = 0; i < 10; ++i)
    markerDeleteAll(i);
}

namespace {
// The digit of Ctrl+digit or Ctrl+Shift+digit on the main keys, -1 for any other key. With Shift
// the key names the character above the digit (")" or "=" by layout), so the digit comes from
// the key's place on the keyboard.
int BookmarkDigit(const QKeyEvent *e) {
  const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
  if (m != Qt::ControlModifier && m != (Qt::ControlModifier | Qt::ShiftModifier))
    return -1;
  if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)
    return e->key() - Qt::Key_0;
  constexpr quint32 scanOf1 = 10, scanOf0 = 19; // the digit row under X11
  const quint32 scan = e->nativeScanCode();
  if ((m & Qt::ShiftModifier) && scan >= scanOf1 && scan <= scanOf0)
    return int(scan - scanOf1 + 1) % 10;
  return -1;
}
} // namespace

bool TSynEditEx::BookmarkKey(const QKeyEvent *e) {
  const int n = BookmarkDigit(e);
  if (n < 0)
    return false;
  int x = 0, y = 0;
  const bool set = GetBookmark(n, x, y);
  if (e->modifiers() & Qt::ShiftModifier) {
    if (set && y == CaretY())
      ClearBookmark(n);
    else
      SetBookmark(n, CaretX(), CaretY());
  } else if (set) {
    SetCaretXY(x, y);
    ensureCursorVisible();
  }
  return true;
}

int TSynEditEx::BookmarkOnLine(int y) const {
  const unsigned mask = markersAtLine(y - 1) & 0x3FF;
  for (int i = 0; i < 10; ++i)
    if (mask & (1u << i))
      return i;
  return -1;
}

// ---------------------------------------------------------------- additions

QString TSynEditEx::GetSearchText(const QString &s) const {
  if (hasSelectedText()) {
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom == lineTo)
      return selectedText();
  }
  const QString word = WordAtCursor();
  return word.isEmpty() ? s : word;
}

bool TSynEditEx::NeedsWordWrap() const {
  // One pass over the control's bytes, counting characters as a QString does (UTF-16 units).
  const long length = SendScintilla(SCI_GETLENGTH);
  const auto *p = static_cast<const unsigned char *>(reinterpret_cast<void *>(SendScintilla(SCI_GETCHARACTERPOINTER)));
  long column = 0;
  for (long i = 0; i < length; ++i) {
    const unsigned char b = p[i];
    if (b == '\n' || b == '\r')
      column = 0;
    else if ((b & 0xC0) != 0x80 && (column += b >= 0xF0 ? 2 : 1) > WrapLength)
      return true;
  }
  return false;
}

void TSynEditEx::ReplaceTabs(int Width) {
  // Tab bytes never occur inside a UTF-8 sequence: the lines from the first to the last tab are
  // found in the control's bytes and replaced in one step, so that one undo takes it back.
  const long length = SendScintilla(SCI_GETLENGTH);
  const char *p = static_cast<const char *>(reinterpret_cast<void *>(SendScintilla(SCI_GETCHARACTERPOINTER)));
  const char *first = length > 0 ? static_cast<const char *>(std::memchr(p, '\t', size_t(length))) : nullptr;
  if (!first)
    return;
  const char *last = p + length - 1;
  while (*last != '\t')
    --last;
  const long firstLine = SendScintilla(SCI_LINEFROMPOSITION, long(first - p));
  const long lastLine = SendScintilla(SCI_LINEFROMPOSITION, long(last - p));
  const long start = SendScintilla(SCI_POSITIONFROMLINE, firstLine);
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, lastLine);
  // The caret keeps its place in the text: its column becomes that of the expanded line start.
  int caretLine = 0, caretIndex = 0;
  getCursorPosition(&caretLine, &caretIndex);
  const QString caretPrefix = RawLine(caretLine).left(caretIndex);
  const QByteArray expanded = SourceFile::ExpandTextTabs(QString::fromUtf8(p + start, end - start), Width).toUtf8();
  BeginUpdate();
  beginUndoAction();
  SendScintilla(SCI_SETTARGETRANGE, start, end);
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(expanded.size()), expanded.constData());
  endUndoAction();
  if (caretLine >= firstLine && caretLine <= lastLine)
    caretIndex = int(SourceFile::ExpandTabs(caretPrefix, Width).size());
  setCursorPosition(caretLine, caretIndex);
  EndUpdate();
}

void TSynEditEx::ModifiedHandler(int position, int modificationType, const char *, int length, int linesAdded, int) {
  if (modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) {
    ++textChanges_;
    NoteTextChange(position, modificationType & SC_MOD_INSERTTEXT, length);
    if (styledTo_ >= 0) {
      // The styles after a change are due again, as the control counts them; the control
      // itself is kept from styling from there while the styling catches up.
      styledTo_ = qMin(styledTo_, long(position));
      // Heard in the middle of the control's own styling, the next paint does it.
      if (!ReportedWhileStyling())
        SendScintilla(SCI_STARTSTYLING, SendScintilla(SCI_GETLENGTH), 0L);
    }
  }
  if (linesAdded == 0 || !(modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
    return;
  const int line = int(SendScintilla(SCI_LINEFROMPOSITION, position)); // 0-based
  if (linesAdded > 0)
    LinesInserted(line + 2, linesAdded); // the first new line, 1-based
  else
    LinesDeleted(line + 1, -linesAdded); // the line that stays, 1-based
}

void TSynEditEx::ReportStatus(TSynStatusChanges changes) {
  if (OnStatusChange)
    OnStatusChange(changes);
}

void TSynEditEx::paintEvent(QPaintEvent *e) {
  FitToLongLines();
  CatchUpIfFar();
  TSynEdit::paintEvent(e);
  if (FErrors.Count() == 0 && !FTokenInfo.Active)
    return;
  QPainter painter(viewport());
  DrawHighlight(painter);
  ShowCompileErrors(painter);
}

void TSynEditEx::mouseMoveEvent(QMouseEvent *e) {
  TSynEdit::mouseMoveEvent(e);
  FTokenIsHighlighted = false;
  const QPoint p = e->position().toPoint();
  CheckMouseOverToken(e->modifiers(), p.x(), p.y());
}

void TSynEditEx::KeepCaretBlinking() {
  if (!caretRest_) {
    caretRest_ = new QTimer(this);
    caretRest_->setSingleShot(true);
    caretRest_->setInterval(CaretRestMs);
    connect(caretRest_, &QTimer::timeout, this, [this] {
      if (const long period = SendScintilla(SCI_GETCARETPERIOD); period > 0) {
        restingPeriod_ = period;
        SendScintilla(SCI_SETCARETPERIOD, 0L);
      }
    });
  }
  if (restingPeriod_ > 0) {
    SendScintilla(SCI_SETCARETPERIOD, restingPeriod_);
    restingPeriod_ = 0;
  }
  caretRest_->start();
}

void TSynEditEx::focusInEvent(QFocusEvent *e) {
  KeepCaretBlinking();
  TSynEdit::focusInEvent(e);
}

void TSynEditEx::mousePressEvent(QMouseEvent *e) {
  sinceInput_.start();
  KeepCaretBlinking();
  if (e->button() == Qt::LeftButton && FTokenInfo.Active && OnTokenClick) {
    pressOnToken_ = true;
    OnTokenClick(this, FTokenInfo.XY, FTokenInfo.Token, FTokenInfo.TokenType, FTokenInfo.Attributes);
    ClearHighlight();
    e->accept();
    return;
  }
  TSynEdit::mousePressEvent(e);
}

void TSynEditEx::mouseReleaseEvent(QMouseEvent *e) {
  if (pressOnToken_) {
    pressOnToken_ = false;
    e->accept();
    return;
  }
  TSynEdit::mouseReleaseEvent(e);
}

void TSynEditEx::keyPressEvent(QKeyEvent *e) {
  sinceInput_.start();
  KeepCaretBlinking();
  if (e->modifiers() & Qt::ControlModifier) {
    const QPoint m = viewport()->mapFromGlobal(QCursor::pos());
    if (m.x() > 0 && m.x() < viewport()->width() && m.y() > 0 && m.y() < viewport()->height())
      CheckMouseOverToken(e->modifiers(), m.x(), m.y());
  }
  if (OnKeyPress && OnKeyPress(e))
    return;
  if (HandleEnterOrTab(e))
    return;
  if (BookmarkKey(e)) {
    e->accept();
    return;
  }
  const bool overwrite = overwriteMode();
  TSynEdit::keyPressEvent(e);
  if (overwriteMode() != overwrite)
    ReportStatus(scInsertMode);
}

void TSynEditEx::keyReleaseEvent(QKeyEvent *e) {
  if (!(e->modifiers() & Qt::ControlModifier)) {
    FTokenIsHighlighted = false;
    ClearHighlight();
  }
  TSynEdit::keyReleaseEvent(e);
  if (OnKeyUp)
    OnKeyUp(e);
}

void TSynEditEx::enterEvent(QEnterEvent *e) {
  TSynEdit::enterEvent(e);
  ClearHighlight();
  if (OnMouseEnter)
    OnMouseEnter();
}

void TSynEditEx::leaveEvent(QEvent *e) {
  TSynEdit::leaveEvent(e);
  ClearHighlight();
  if (OnMouseExit)
    OnMouseExit();
}
