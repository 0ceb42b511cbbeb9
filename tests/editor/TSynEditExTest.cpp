#include "editor/TStyledMemo.h"
#include "editor/TSynEditEx.h"

#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerpascal.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Editor {
  TSynEditEx e;
  Editor() {
    e.resize(600, 400);
    e.show();
  }
};

} // namespace

TEST(TSynEditExText, KeepsEveryCharacterAndCountsLinesWithoutTheLastEmptyOne) {
  Editor ed;
  QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\n\U0001F600 ä\rlast\n");
  ed.e.SetText(withNul);
  EXPECT_EQ(ed.e.Text(), withNul);
  EXPECT_EQ(ed.e.LinesCount(), 3);
  EXPECT_EQ(ed.e.Line(1), QStringLiteral("\U0001F600 ä"));
  EXPECT_EQ(ed.e.Line(3), QString());
  EXPECT_FALSE(ed.e.isUndoAvailable());
  ed.e.SetText(QString());
  EXPECT_EQ(ed.e.LinesCount(), 0);
  ed.e.SetText(QStringLiteral("no break"));
  EXPECT_EQ(ed.e.LinesCount(), 1);
}

// The parsers' stream made from the control's own buffer is the stream of its text.
TEST(TSynEditExText, TheParseStreamIsTheTextAsUtf16WithOneZero) {
  Editor ed;
  for (const QString &text : {QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\n\U0001F600 ä\rlast\n"),
                              QString(QChar(0xFEFF)) + QStringLiteral("unit u;"), QStringLiteral("x")}) {
    ed.e.SetText(text);
    const QByteArray stream = ed.e.TextStream();
    ASSERT_EQ(stream.size(), text.size() * 2 + 2);
    EXPECT_EQ(QString(reinterpret_cast<const QChar *>(stream.constData()), text.size()), text);
    EXPECT_TRUE(stream.endsWith(QByteArray(2, '\0')));
  }
  ed.e.SetText(QString());
  EXPECT_TRUE(ed.e.TextStream().isEmpty());
}

TEST(TSynEditExText, ModifiedFlagCanBeSetAndCleared) {
  Editor ed;
  unsigned changes = 0;
  ed.e.OnStatusChange = [&](TSynStatusChanges c) { changes |= c; };
  ed.e.SetText(QStringLiteral("x"));
  ed.e.SetModified(false);
  changes = 0;
  ed.e.SetModified(true);
  EXPECT_TRUE(ed.e.Modified());
  EXPECT_TRUE(changes & scModified);
  ed.e.SetModified(false);
  EXPECT_FALSE(ed.e.Modified());
  ed.e.insert(QStringLiteral("y"));
  EXPECT_TRUE(ed.e.Modified());
}

TEST(TSynEditExSearchText, ProposesSelectionWordOrDefault) {
  Editor ed;
  ed.e.SetText(QStringLiteral("alpha beta\ngamma delta\n  \n"));
  ed.e.setSelection(0, 1, 0, 8); // "lpha be" on one line
  EXPECT_EQ(ed.e.GetSearchText(QStringLiteral("x")), QStringLiteral("lpha be"));
  ed.e.setSelection(0, 2, 1, 2); // two lines, caret ends inside "gamma"
  EXPECT_EQ(ed.e.GetSearchText(QStringLiteral("x")), QStringLiteral("gamma"));
  ed.e.setCursorPosition(2, 1);
  EXPECT_EQ(ed.e.GetSearchText(QStringLiteral("x")), QStringLiteral("x"));
}

TEST(TSynEditExLines, WordWrapIsNeededAbove500Characters) {
  Editor ed;
  ed.e.SetText(QString(500, u'a') + u'\n' + QStringLiteral("short"));
  EXPECT_FALSE(ed.e.NeedsWordWrap());
  ed.e.SetText(QStringLiteral("short\n") + QString(501, u'a'));
  EXPECT_TRUE(ed.e.NeedsWordWrap());
}

// The control's own accessible interface counts the characters from the start of the text at
// every caret move, scroll and insertion; while no assistive technology listens an editor has
// the plain one of a widget, and a PageUp near the end of a big text costs no such count.
TEST(TSynEditExLines, WithoutAssistiveTechnologyTheAccessibleInterfaceIsPlain) {
  ASSERT_FALSE(QAccessible::isActive());
  Editor ed;
  QApplication::processEvents();
  QAccessibleInterface *i = QAccessible::queryAccessibleInterface(&ed.e);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->textInterface(), nullptr);
  EXPECT_EQ(i->role(), QAccessible::EditableText);
  EXPECT_EQ(i->object(), &ed.e);
}

// Set in pieces, the text is the same as set whole, and no undo step takes it back.
TEST(TSynEditExText, ATextSetInPiecesIsTheWholeTextWithoutUndo) {
  Editor ed;
  QByteArray whole;
  for (int i = 0; whole.size() < (9 << 20); ++i)
    whole += "line " + QByteArray::number(i) + " \xc3\xa4\n";
  ed.e.SetTextInPieces(whole.size(), [&](const std::function<void(QByteArrayView)> &sink) {
    for (qsizetype at = 0; at < whole.size(); at += 700000)
      sink(QByteArrayView(whole).sliced(at, qMin<qsizetype>(700000, whole.size() - at)));
  });
  EXPECT_TRUE(ed.e.Utf8Text() == QByteArrayView(whole));
  EXPECT_FALSE(ed.e.isUndoAvailable());
  EXPECT_FALSE(ed.e.Modified());
  EXPECT_EQ(ed.e.CaretY(), 1);
  ed.e.SetText(QStringLiteral("x"), true);
  EXPECT_TRUE(ed.e.isUndoAvailable());
}

TEST(TSynEditExLines, ReplaceTabsExpandsToTabStopsAndTouchesNothingWithoutTabs) {
  Editor ed;
  ed.e.SetText(QStringLiteral("begin\n  x := 1;\nend.\n"));
  ed.e.ReplaceTabs(4);
  EXPECT_FALSE(ed.e.isUndoAvailable());
  ed.e.SetText(QStringLiteral("\tx\r\nab\tc\r\nnone\r\n"));
  ed.e.ReplaceTabs(4);
  EXPECT_EQ(ed.e.Text(), QStringLiteral("    x\r\nab  c\r\nnone\r\n"));
  ed.e.undo();
  EXPECT_EQ(ed.e.Text(), QStringLiteral("\tx\r\nab\tc\r\nnone\r\n"));
}

// An entry (x, y) marks text line y - 1; edits above it move it, deleting its line removes it.
TEST(TSynEditExErrors, MarksFollowInsertedAndDeletedLines) {
  Editor ed;
  ed.e.SetText(QStringLiteral("l1\nl2\nl3\nl4\nl5\nl6\n"));
  ed.e.setCompileError(QPoint(2, 6));  // line 5
  ed.e.setCompileError(QPoint(-1, 3)); // line 2
  ed.e.setCursorPosition(2, 2);        // end of line 3
  ed.e.insert(QStringLiteral("\nnew\nnew"));
  ASSERT_EQ(ed.e.Errors().Count(), 2);
  EXPECT_EQ(ed.e.Errors().getError(0), QPoint(2, 8));
  EXPECT_EQ(ed.e.Errors().getError(1), QPoint(-1, 3));
  // Join lines 4..7 into line 3: the mark on line 7 goes, line 2 stays.
  ed.e.setSelection(2, 2, 6, 0);
  ed.e.removeSelectedText();
  ASSERT_EQ(ed.e.Errors().Count(), 1);
  EXPECT_EQ(ed.e.Errors().getError(0), QPoint(-1, 3));
  ed.e.InitShowCompileErrors();
  EXPECT_EQ(ed.e.Errors().Count(), 0);
}

TEST(TSynEditExErrors, PaintsARedZigzagBelowTheMarkedWord) {
  Editor ed;
  ed.e.SetText(QStringLiteral("program p;\nbegin\n  writeln(x);\nend.\n"));
  ed.e.setCompileError(QPoint(11, 4)); // "x" on line 3
  QApplication::processEvents();
  const QImage img = ed.e.viewport()->grab().toImage();
  const QPoint word = ed.e.RowColumnToPixels(QPoint(11, 3));
  const int y = ed.e.RowColumnToPixels(QPoint(1, 4)).y();
  int red = 0;
  for (int x = ed.e.GutterWidth(); x < img.width(); ++x)
    for (int dy = -3; dy <= 1; ++dy)
      if (img.pixelColor(x, y + dy) == QColor(Qt::red))
        ++red;
  EXPECT_GT(red, 5);
  EXPECT_GT(word.x(), ed.e.GutterWidth());
}

TEST(TSynEditExTokens, TokenUnderThePositionComesFromTheHighlighter) {
  Editor ed;
  QsciLexerPascal lexer;
  ed.e.SetHighlighter(&lexer);
  ed.e.SetText(QStringLiteral("begin\n  count := 12; { note }\nend.\n"));
  QString token;
  int type = 0, start = 0;
  TTokenAttributes attri;
  ASSERT_TRUE(ed.e.GetHighlighterAttriAt(QPoint(5, 2), token, type, start, attri));
  EXPECT_EQ(token, QStringLiteral("count"));
  EXPECT_EQ(start, 3);
  ASSERT_TRUE(ed.e.GetHighlighterAttriAt(QPoint(13, 2), token, type, start, attri));
  EXPECT_EQ(token, QStringLiteral("12"));
  EXPECT_EQ(type, int(QsciLexerPascal::Number));
  EXPECT_EQ(attri.Foreground, lexer.color(QsciLexerPascal::Number));
  ed.e.SetHighlighter(nullptr);
  EXPECT_FALSE(ed.e.GetHighlighterAttriAt(QPoint(5, 2), token, type, start, attri));
}

TEST(TSynEditExTokens, HoverHandlerWithoutHighlightKeepsTheTextCursor) {
  Editor ed;
  QsciLexerPascal lexer;
  ed.e.SetHighlighter(&lexer);
  ed.e.SetText(QStringLiteral("begin\n  count := 12;\nend.\n"));
  int calls = 0;
  QString seen;
  ed.e.OnMouseOverToken = [&](TSynEditEx *, const QString &token, int, const QPoint &, const QPoint &,
                              const TTokenAttributes &, bool &) {
    ++calls;
    seen = token;
  };
  const QPoint p = ed.e.RowColumnToPixels(QPoint(5, 2)) + QPoint(2, 3);
  QTest::mouseMove(ed.e.viewport(), p);
  QApplication::processEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, QStringLiteral("count"));
  EXPECT_FALSE(ed.e.TokenInfo().Active);
  EXPECT_NE(ed.e.viewport()->cursor().shape(), Qt::PointingHandCursor);

  // A handler that asks for the highlight gets it, and a click on it goes to the token click.
  ed.e.OnMouseOverToken = [&](TSynEditEx *, const QString &, int, const QPoint &, const QPoint &,
                              const TTokenAttributes &, bool &highlight) { highlight = true; };
  QString clicked;
  ed.e.OnTokenClick = [&](TSynEditEx *, const QPoint &, const QString &token, int, const TTokenAttributes &) {
    clicked = token;
  };
  QTest::mouseMove(ed.e.viewport(), p + QPoint(1, 0));
  QApplication::processEvents();
  EXPECT_TRUE(ed.e.TokenInfo().Active);
  EXPECT_EQ(ed.e.viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(ed.e.viewport(), Qt::LeftButton, Qt::NoModifier, p + QPoint(1, 0));
  EXPECT_EQ(clicked, QStringLiteral("count"));
  EXPECT_FALSE(ed.e.TokenInfo().Active);
}

TEST(TSynEditExTokens, AClickWithoutHighlightMovesTheCaret) {
  Editor ed;
  ed.e.SetText(QStringLiteral("abc\ndef\n"));
  bool clicked = false;
  ed.e.OnTokenClick = [&](TSynEditEx *, const QPoint &, const QString &, int, const TTokenAttributes &) {
    clicked = true;
  };
  QTest::mouseClick(ed.e.viewport(), Qt::LeftButton, Qt::NoModifier,
                    ed.e.RowColumnToPixels(QPoint(2, 2)) + QPoint(1, 3));
  EXPECT_FALSE(clicked);
  EXPECT_EQ(ed.e.CaretY(), 2);
}

TEST(TSynEditStyle, SystemStyleLeavesAnUnconfiguredActiveLineAlone) {
  TSynEdit::ActiveLineColorConfigured = [] { return false; };
  TSynEditEx e;
  e.SetActiveLineColor(QColor(255, 0, 0));
  e.UpdateStyle();
  EXPECT_EQ(e.ActiveLineColor(), QColor(255, 0, 0));
  EXPECT_EQ(e.EditorColor(), QColor(Qt::white));
  TSynEdit::ActiveLineColorConfigured = [] { return true; };
  e.UpdateStyle();
  EXPECT_EQ(e.ActiveLineColor(), QApplication::palette().color(QPalette::Highlight));
  TSynEdit::ActiveLineColorConfigured = nullptr;
}

TEST(TSynEditStyle, AStyleGivesItsColoursAndKeepsAReadableFont) {
  TSynEdit::StyleProvider = [] {
    TSynEdit::StyleColors c;
    c.SystemStyle = false;
    c.Edit = QColor(30, 30, 30);
    c.Highlight = QColor(0, 0, 200);
    c.BtnFace = QColor(50, 50, 50);
    c.Window = QColor(40, 40, 40);
    c.WindowText = QColor(220, 220, 220);
    c.Splitter = QColor(60, 60, 60);
    return c;
  };
  TSynEditEx e;
  EXPECT_EQ(e.EditorColor(), QColor(30, 30, 30));
  EXPECT_EQ(e.EditorFontColor(), QColor(Qt::black));
  EXPECT_EQ(e.GutterFontColor(), QColor(220, 220, 220));
  EXPECT_EQ(e.GutterBorderColor(), QColor(60, 60, 60));
  e.SetEditorFontColor(QColor(30, 30, 30)); // equal to the background: black again
  e.UpdateStyle();
  EXPECT_EQ(e.EditorFontColor(), QColor(Qt::black));
  TSynEdit::StyleProvider = nullptr;
}

TEST(TStyledMemoHooks, KeepOwnColoursWhileEnabledUnderAStyle) {
  TSynEdit::StyleProvider = [] {
    TSynEdit::StyleColors c;
    c.SystemStyle = false;
    c.Edit = QColor(30, 30, 30);
    return c;
  };
  RegisterStyleHooks();
  TStyledMemo memo;
  memo.SetColor(Qt::yellow);
  memo.SetFontColor(Qt::black);
  memo.show();
  QApplication::processEvents();
  TStyleHookColor *hook = StyleHookOf(&memo);
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->Brush(), QColor(Qt::yellow));
  EXPECT_EQ(memo.palette().color(QPalette::Active, QPalette::Base), QColor(Qt::yellow));
  memo.setEnabled(false);
  EXPECT_EQ(hook->Brush(), QApplication::palette().color(QPalette::Active, QPalette::Base));
  EXPECT_EQ(memo.palette().color(QPalette::Disabled, QPalette::Text),
            QApplication::palette().color(QPalette::Disabled, QPalette::Text));
  memo.setEnabled(true);
  EXPECT_EQ(hook->Brush(), QColor(Qt::yellow));
  EXPECT_EQ(hook->FontColor(), QColor(Qt::black));
  UnregisterStyleHooks();
  TSynEdit::StyleProvider = nullptr;
}

TEST(TStyledMemoHooks, SystemStyleAttachesNoHook) {
  RegisterStyleHooks();
  TStyledMemo memo;
  memo.show();
  QApplication::processEvents();
  EXPECT_EQ(StyleHookOf(&memo), nullptr);
  UnregisterStyleHooks();
}

namespace {

// A Pascal text of some megabytes whose comments and strings span many lines, so that the
// slices of a styling end inside them.
QString BigPascalText() {
  QString unit;
  for (int i = 0; i < 40; ++i)
    unit += QStringLiteral("procedure P%1(const s: string);\nvar i: Integer; { a comment\n"
                           "  over two lines } x: Real;\nbegin\n  i := $%1 + 12.5e3; s := 'it''s';\n"
                           "  (* another\n     one *) asm mov eax, 1 end;\n  // to the end\nend;\n")
                .arg(i);
  QString text = QStringLiteral("unit Big;\ninterface\nimplementation\n");
  while (text.size() < (3 << 20)) {
    text += unit;
    // Now and then a comment of thousands of lines.
    if (text.size() % 7 == 0) {
      text += QStringLiteral("{\n");
      for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("  begin end; 'not a string\n");
      text += QStringLiteral("}\n");
    }
  }
  return text + QStringLiteral("end.\n");
}

// The styles and fold levels of the whole text, the lexer asked for the rest first.
QByteArray StylesOf(TSynEditEx &e) {
  const long length = long(e.TextLength());
  e.EnsureStyledTo(length);
  QByteArray styles(length, '\0');
  for (long pos = 0; pos < length; ++pos)
    styles[qsizetype(pos)] = char(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
  for (long line = 0, lines = e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT); line < lines; ++line)
    styles += QByteArray::number(e.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line)) + ' ';
  return styles;
}

} // namespace

// A view far beyond the styled text shows before the styling comes near it; once it has, every
// style and fold level is the one a styling of the whole text gives, also after changes made
// while it caught up, before and after the part already styled.
TEST(TSynEditExStyling, CatchingUpWithAFarViewGivesTheStylesOfAWholeStyling) {
  const QString text = BigPascalText();
  for (int change = 0; change < 3; ++change) {
    Editor far, whole;
    QsciLexerPascal lexer;
    for (Editor *ed : {&far, &whole}) {
      ed->e.SetHighlighter(&lexer);
      ed->e.SetCodeFolding(true);
      ed->e.SetText(text);
    }
    QApplication::processEvents();
    far.e.setCursorPosition(far.e.LinesCount() - 1, 0);
    far.e.ensureCursorVisible();
    for (int i = 0; i < 100 && !far.e.CatchingUp(); ++i)
      QApplication::processEvents();
    ASSERT_TRUE(far.e.CatchingUp());
    EXPECT_FALSE(far.e.StyledTo(long(far.e.TextLength())));
    // A comment opened at the start, a line typed in the part styled already, or near the end.
    const QString inserted = change == 0 ? QStringLiteral("(* ") : QStringLiteral("x := 'a';\n");
    const int line = change == 0 ? 0 : change == 1 ? 5 : far.e.LinesCount() - 3;
    for (Editor *ed : {&far, &whole})
      ed->e.insertAt(inserted, line, 0);
    EXPECT_TRUE(far.e.CatchingUp());
    QElapsedTimer waited;
    waited.start();
    while (far.e.CatchingUp() && waited.elapsed() < 60000)
      QApplication::processEvents();
    EXPECT_FALSE(far.e.CatchingUp());
    QApplication::processEvents();
    EXPECT_EQ(far.e.Text(), whole.e.Text());
    EXPECT_TRUE(StylesOf(far.e) == StylesOf(whole.e)) << "change " << change;
  }
}

// A word selected in a view the styling has not reached yet is marked, once it has, where it
// stands as that token, and not in the comments around; also where the view kept its styles
// from before a change at the start, which sent the styling back there.
TEST(TSynEditExStyling, TheSelectedWordIsMarkedOnceTheStylingReachesTheView) {
  const QString text = BigPascalText() + QStringLiteral("{ end } end;\n");
  Editor far, whole;
  QsciLexerPascal lexer;
  for (Editor *ed : {&far, &whole}) {
    ed->e.SetHighlighter(&lexer);
    ed->e.SetText(text);
    ed->e.EnsureStyledTo(long(ed->e.TextLength()));
    ed->e.insertAt(QStringLiteral(" "), 0, 0);
  }
  QApplication::processEvents();
  whole.e.EnsureStyledTo(long(whole.e.TextLength()));
  const int line = far.e.LinesCount() - 1; // "{ end } end;"
  for (Editor *ed : {&far, &whole}) {
    ed->e.setSelection(line, 8, line, 11);
    ed->e.ensureCursorVisible();
  }
  for (int i = 0; i < 100 && !far.e.CatchingUp(); ++i)
    QApplication::processEvents();
  ASSERT_TRUE(far.e.CatchingUp());
  QElapsedTimer waited;
  waited.start();
  while (far.e.CatchingUp() && waited.elapsed() < 60000)
    QApplication::processEvents();
  for (int i = 0; i < 5; ++i)
    QApplication::processEvents();
  EXPECT_EQ(far.e.SelectedWord(), QStringLiteral("end"));
  EXPECT_FALSE(far.e.SelectedWordHighlightedAt(line, 2));
  EXPECT_TRUE(far.e.SelectedWordHighlightedAt(line, 8));
  for (int l = line - 15; l <= line; ++l)
    for (int i = far.e.Line(l).indexOf(QLatin1String("end")); i >= 0;
         i = far.e.Line(l).indexOf(QLatin1String("end"), i + 1))
      EXPECT_EQ(far.e.SelectedWordHighlightedAt(l, i), whole.e.SelectedWordHighlightedAt(l, i)) << l << ":" << i;
}

TEST(TSynEditExFolding, CollapsesTheSecondFoldRange) {
  Editor ed;
  QsciLexerJava lexer;
  ed.e.SetHighlighter(&lexer);
  ed.e.SetCodeFolding(true);
  ed.e.SetText(QStringLiteral("class A {\n  void f() {\n    x();\n  }\n}\n"));
  ed.e.CollapseFoldRange(1);
  EXPECT_TRUE(ed.e.SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, 0L));
  EXPECT_FALSE(ed.e.SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, 1L));
}

// A gutter font sized in pixels, as the editor windows derive it from the editor font, still
// gives the line numbers their room.
TEST(TSynEditExLines, AGutterFontInPixelsLeavesRoomForTheNumbers) {
  TSynEditEx e;
  e.SetShowLineNumbers(true);
  e.SetGutterDigitCount(3);
  QFont f = e.font();
  f.setPixelSize(14);
  e.SetGutterFont(f);
  EXPECT_GE(e.marginWidth(1), QFontMetrics(f).horizontalAdvance(QStringLiteral("999")));
}
