// Very long lines in the editor control: what a key costs there, and that such a line looks and
// behaves as any other.
#include "editor/TSynEditEx.h"
#include "tests/editor/TextMeasures.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

QString CodeLine(int length) {
  QString line;
  for (int i = 0; line.size() < length; ++i)
    line += QStringLiteral("x%1 := y + %2; ").arg(i % 1000).arg(i);
  line.truncate(length);
  return line;
}

// Types a character at the caret and has the control paint it.
void TypeAndPaint(QsciScintilla &editor, char c) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
  QApplication::sendEvent(&editor, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
  QApplication::sendEvent(&editor, &release);
  editor.viewport()->repaint();
}

// The characters the control measures while it does what is asked.
template <typename F> std::int64_t Measured(F &&work) {
  const std::int64_t before = TextMeasures::Characters();
  work();
  return TextMeasures::Characters() - before;
}

} // namespace

// The control alone measures the whole of a changed line again at every key, which in a line of
// a hundred thousand characters takes a user-visible time; the editor measures a few characters
// for such a key, however long the line, and as few when it styles the line again after the
// user's pause. Both hold the same text, the caret at the end of the long line.
TEST(TSynEditExLongLines, AKeyAtTheEndOfAVeryLongLineMeasuresAFewCharactersNotTheLine) {
  for (const int length : {20000, 100000}) {
    const QString text = QStringLiteral("unit u;\n") + CodeLine(length) + QStringLiteral("\nend.\n");
    TSynEditEx ours;
    QsciScintilla bare;
    for (QsciScintilla *e : {static_cast<QsciScintilla *>(&ours), &bare}) {
      e->resize(800, 400);
      e->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
    }
    ours.SetText(text);
    bare.setText(text);
    for (QsciScintilla *e : {static_cast<QsciScintilla *>(&ours), &bare}) {
      e->setCursorPosition(1, int(e->text(1).size()) - 1);
      e->viewport()->repaint();
    }
    // A few hundred characters a key: the pieces of the changed place, not the line.
    const std::int64_t few = 300;
    for (int i = 0; i < 5; ++i) {
      const char c = char('a' + i);
      EXPECT_LT(Measured([&] { TypeAndPaint(ours, c); }), few) << "key " << i << " in a line of " << length;
      // What the counting sees: the bare control measures the line.
      EXPECT_GE(Measured([&] { TypeAndPaint(bare, c); }), length) << "key " << i << " in a line of " << length;
    }
    EXPECT_EQ(ours.Line(1), CodeLine(length) + QStringLiteral("abcde"));
    EXPECT_LT(Measured([&] {
                QTest::qWait(TSynEditEx::RestyleDelayMs + 100);
                ours.viewport()->repaint();
              }),
              few)
        << "styled again after the pause, in a line of " << length;
  }
}

// Pixels: a long line shows its characters as a short line with the same start shows them, in the editor's colours and
// font also after they change; letters with combining marks included. The long line is edited before it is looked at.
TEST(TSynEditExLongLines, ALongLineLooksAsAShortLineWithTheSameCharacters) {
  TSynEditEx e;
  e.resize(700, 200);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  const QString start = QStringLiteral("caf\u0065\u0301 := 'na\u0131\u0308ve'; { A\u030A } x := y + 1; ");
  const QString longLine = start + CodeLine(3 * int(TSynEditEx::CharLayoutLength));
  e.SetText(longLine.left(40) + QStringLiteral("\n") + longLine + QStringLiteral("\n"));
  e.SetEditorFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  e.SetEditorFontColor(QColor(200, 0, 0));
  e.SetEditorColor(QColor(255, 255, 220));
  // Typed into and deleted from the long line, which is styled again after the pause.
  e.setCursorPosition(1, 10);
  for (const char c : {'q', 'r'})
    TypeAndPaint(e, c);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(&e, &back);
  QApplication::sendEvent(&e, &back);
  QTest::qWait(TSynEditEx::RestyleDelayMs + 200);
  EXPECT_EQ(e.Line(1), longLine);
  e.setCursorPosition(3, 0); // no caret in either line
  e.viewport()->repaint();
  const QImage shot = e.viewport()->grab().toImage();
  const int h = e.LineHeight();
  const int width = e.RowColumnToPixels(QPoint(40, 1)).x();
  ASSERT_GT(width, 0);
  // Glyphs placed at a fraction of a pixel may shade a pixel or two differently; a colour, a font
  // or a mark apart from its letter changes dozens.
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < width; ++x)
      differing += shot.pixel(x, y) != shot.pixel(x, y + h);
  EXPECT_LE(differing, 10);
  // The text itself has the one style of a text without highlighter, as export and search see.
  for (long pos = e.positionFromLineIndex(1, 0); pos < e.positionFromLineIndex(1, 60); ++pos)
    ASSERT_EQ(e.StyleAt(pos), 0) << pos;
}

// Where characters are shaped together they are laid out as one piece: a letter and its marks,
// joining scripts, emoji sequences. Elsewhere each character is a piece of its own.
TEST(TSynEditExLongLines, CharactersShapedTogetherShareAStyleAndOthersAlternate) {
  struct TCase {
    const char *what;
    QString text;
    bool apart; // each character its own piece
  };
  const TCase cases[] = {
      {"ASCII", QStringLiteral("ab c1;"), true},
      {"Latin-1 and Greek", QStringLiteral("äöß\u03B1\u03B2"), true},
      {"Han", QStringLiteral("编辑器"), true},
      {"a letter and its combining marks", QStringLiteral("e\u0301\u0323"), false},
      {"Arabic", QStringLiteral("\u0633\u0644\u0627\u0645"), false},
      {"Devanagari", QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947"), false},
      {"a ZWJ emoji sequence", QStringLiteral("\U0001F469\u200D\U0001F4BB"), false},
      {"an emoji with a skin tone", QStringLiteral("\U0001F44D\U0001F3FD"), false},
      {"a flag", QStringLiteral("\U0001F1E9\U0001F1EA"), false},
      {"Hangul jamo", QStringLiteral("\u1100\u1161\u11A8"), false},
  };
  for (const TCase &c : cases) {
    const QByteArray utf8 = c.text.toUtf8();
    const QByteArray styles = TSynEditEx::LongLineStyles(utf8);
    ASSERT_EQ(styles.size(), utf8.size()) << c.what;
    // The style of each character's first byte, and whether its other bytes share it.
    QList<char> firsts;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
      if ((uchar(utf8[i]) & 0xC0) != 0x80)
        firsts << styles[i];
      else
        EXPECT_EQ(styles[i], styles[i - 1]) << c.what << " byte " << i;
    }
    for (qsizetype i = 1; i < firsts.size(); ++i) {
      if (c.apart) {
        EXPECT_NE(firsts[i], firsts[i - 1]) << c.what << " character " << i;
      } else {
        EXPECT_EQ(firsts[i], firsts[i - 1]) << c.what << " character " << i;
      }
    }
    for (const char s : styles)
      EXPECT_TRUE(s == 0 || s == TSynEditEx::TwinStyle) << c.what;
  }
  // Invalid bytes stay with what stands before them.
  const QByteArray styles = TSynEditEx::LongLineStyles(QByteArray("ab\xff\xfe", 4));
  EXPECT_EQ(styles.at(2), styles.at(1));
  EXPECT_EQ(styles.at(3), styles.at(1));
}

// The selected word is marked in a long line wherever it stands.
TEST(TSynEditExLongLines, TheSelectedWordIsMarkedAtEveryPlaceOfALongLine) {
  TSynEditEx e;
  e.resize(900, 200);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  // "needle" at even and odd places of the line, all within the view.
  const QString line = QStringLiteral("needle a needle bb needle c ") + CodeLine(int(TSynEditEx::CharLayoutLength) * 2);
  e.SetText(line + QStringLiteral("\n"));
  e.viewport()->repaint();
  e.setSelection(0, 0, 0, 6);
  QApplication::processEvents();
  for (const int index : {0, 9, 19})
    EXPECT_TRUE(e.SelectedWordHighlightedAt(0, index + 2)) << index;
}
