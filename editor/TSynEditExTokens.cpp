// The token under the mouse: found from the highlighter's styles, offered to the window, and
// drawn underlined while the window highlights it; and the conversions between text places
// and pixels that it needs.
#include "editor/TSynEditEx.h"

#include <Qsci/qscilexer.h>

#include <QFontMetrics>
#include <QPainter>

int TSynEditEx::LineHeight() const { return int(SendScintilla(SCI_TEXTHEIGHT, 0)); }

// XY holds a 1-based column and line, while PositionOf takes the 1-based column with a 0-based
// line, so only y is reduced: (5, 3) asks for column 5 of line index 2.
QPoint TSynEditEx::RowColumnToPixels(const QPoint &XY) const {
  const int pos = PositionOf(XY.x(), XY.y() - 1);
  return QPoint(int(SendScintilla(SCI_POINTXFROMPOSITION, 0, pos)), int(SendScintilla(SCI_POINTYFROMPOSITION, 0, pos)));
}

// Works through the control's byte positions. The bytes before the position are decoded again and
// counted as characters: in "é=1" a position 2 bytes into the line covers just "é", which gives
// column 2, not 3.
QPoint TSynEditEx::PixelsToRowColumn(int X, int Y) const {
  const int pos = int(SendScintilla(SCI_POSITIONFROMPOINT, X, Y));
  const int line = int(SendScintilla(SCI_LINEFROMPOSITION, pos));
  const int start = int(SendScintilla(SCI_POSITIONFROMLINE, line));
  const QByteArray bytes = RawLine(line).toUtf8();
  return QPoint(int(QString::fromUtf8(bytes.left(pos - start)).size()) + 1, line + 1);
}

// The token is the stretch of equal style around XY on its own line, so neighbouring words of one
// style come back as one token. The early returns leave the out parameters as they were.
bool TSynEditEx::GetHighlighterAttriAt(const QPoint &XY, QString &Token, int &TokenType, int &Start,
                                       TTokenAttributes &Attri) const {
  QsciLexer *lex = lexer();
  const int line = XY.y() - 1;
  if (!lex || line < 0 || line >= int(SendScintilla(SCI_GETLINECOUNT)))
    return false;
  const QString text = RawLine(line);
  const int column = XY.x() - 1; // 0-based character index
  if (column < 0 || column >= text.size())
    return false;
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
  const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, line);
  // While the styling catches up with the view, a line beyond it has no tokens yet.
  if (CatchingUp() && !StyledTo(lineEnd))
    return false;
  // The style bytes read below are those already stored in the control, so the line has to be
  // styled first.
  EnsureStyledTo(lineEnd);
  auto styleAt = [this](long pos) { return int(SendScintilla(SCI_GETSTYLEAT, pos) & 0xFF); };
  const long pos = PositionOf(XY.x(), line);
  const int style = styleAt(pos);
  long first = pos, last = pos;
  // Grows the range both ways in byte positions, with last one past the end. In "x = 12;" starting
  // at position 100, with the mouse on the "2" at 105 and both digits in one style, first stops at
  // 104 and last at 106, which gives the token "12" and Start 5.
  while (first > lineStart && styleAt(first - 1) == style)
    --first;
  const long lastChar = lineEnd;
  while (last < lastChar && styleAt(last) == style)
    ++last;
  const QByteArray bytes = text.toUtf8();
  Token = QString::fromUtf8(bytes.mid(first - lineStart, last - first));
  Start = int(QString::fromUtf8(bytes.left(first - lineStart)).size()) + 1;
  TokenType = style;
  Attri.Name = lex->description(style);
  Attri.Style = style;
  Attri.Foreground = lex->color(style);
  // The lexer's default paper is passed on as an invalid colour, which DrawHighlight takes as "use
  // the editor's background".
  Attri.Background = lex->paper(style) == lex->defaultPaper() ? QColor() : lex->paper(style);
  Attri.Font = lex->font(style);
  return !Token.isEmpty();
}

// Asks the handler on each call, even where there is no token: it then gets an empty token and
// type 0. The handler answers through highlight, which starts out false.
void TSynEditEx::CheckMouseOverToken(Qt::KeyboardModifiers Shift, int X, int Y) {
  if (!OnMouseOverToken) {
    ClearHighlight();
    return;
  }
  const QPoint caret = PixelsToRowColumn(X, Y);
  QString token;
  int tokenType = 0, start = 0;
  TTokenAttributes attri;
  const bool found = GetHighlighterAttriAt(caret, token, tokenType, start, attri);
  // One line height below the token's first character, or below the mouse's column when no token
  // was found. The handler gets it in screen coordinates.
  const QPoint below = RowColumnToPixels(QPoint(found ? start : caret.x(), caret.y())) + QPoint(0, LineHeight());
  const QPoint p = viewport()->mapToGlobal(below);
  bool highlight = false;
  OnMouseOverToken(this, token, tokenType, caret, p, attri, highlight);
  if (found) {
    if (highlight && !FTokenIsHighlighted) {
      SetHighlight(caret, token, start, tokenType, attri);
      FTokenIsHighlighted = true;
    } else if (!highlight) {
      FTokenIsHighlighted = false;
    }
  } else {
    FTokenIsHighlighted = false;
  }
  if (!highlight)
    ClearHighlight();
}

void TSynEditEx::SetHighlight(const QPoint &XY, const QString &Token, int Start, int TokenType,
                              const TTokenAttributes &Attri) {
  // The mouse column is not compared, because it changes while the mouse stays inside one token;
  // text, start and line tell tokens apart.
  if (FTokenInfo.Active && (FTokenInfo.Token != Token || FTokenInfo.Start != Start || FTokenInfo.XY.y() != XY.y()))
    ClearHighlight();
  FTokenInfo.XY = XY;
  FTokenInfo.Token = Token;
  FTokenInfo.Start = Start;
  FTokenInfo.SetAttributes(Attri);
  FTokenInfo.TokenType = TokenType;
  FTokenInfo.Active = true;
  viewport()->setCursor(Qt::PointingHandCursor);
  viewport()->update();
}

// Returning early when nothing is highlighted spares a cursor change and a repaint on each mouse
// move.
void TSynEditEx::ClearHighlight() {
  if (!FTokenInfo.Active)
    return;
  viewport()->setCursor(Qt::IBeamCursor);
  FTokenInfo.Active = false;
  viewport()->update();
}

void TSynEditEx::DrawHighlight(QPainter &painter) {
  if (!FTokenInfo.Active)
    return;
  // Bold and italic stay as the token's style has them; family and size follow the editor's
  // current font.
  QFont f = FTokenInfo.Attributes.Font;
  f.setFamily(editorFont_.family());
  f.setPointSizeF(editorFont_.pointSizeF());
  f.setUnderline(true);
  painter.setFont(f);
  const QFontMetrics fm(f);
  const QColor back = FTokenInfo.Attributes.Background.isValid() ? FTokenInfo.Attributes.Background : EditorColor();
  const int gutter = GutterWidth();
  // Character by character, each at the place the control reports for it, so that the underlined
  // copy covers the text beneath instead of drifting from it.
  for (int i = 0; i < FTokenInfo.Token.size(); ++i) {
    const QPoint p = RowColumnToPixels(QPoint(FTokenInfo.Start + i, FTokenInfo.XY.y()));
    if (p.x() <= gutter)
      continue;
    const QPoint next = RowColumnToPixels(QPoint(FTokenInfo.Start + i + 1, FTokenInfo.XY.y()));
    // The cell reaches to the next character's place, and is 1 pixel wide when that place is not
    // further right.
    const QRect cell(p.x(), p.y(), qMax(1, next.x() - p.x()), LineHeight());
    painter.fillRect(cell, back);
    painter.setPen(Qt::blue);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, FTokenInfo.Token.mid(i, 1));
  }
}
