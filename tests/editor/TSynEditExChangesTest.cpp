// The reports of the text's changes that the editor control gives in place of the control's own
// (see TSynEdit): every listener hears the same, in the same order, as from a plain control.
#include "editor/TSynEditBuffer.h"
#include "editor/TSynEditEx.h"
#include "editor/TSynEditSearch.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaMethod>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Sci = QsciScintillaBase;

// What a listener hears from a control: every notification in turn, SCN_MODIFIED with all its
// fields, and the text's length and lines as they stand when it hears it.
class TRecorder : public QObject {
  Q_OBJECT
public:
  QStringList heard;
  explicit TRecorder(QsciScintilla &editor) : e(editor) {
    QObject::connect(&e, &Sci::SCN_MODIFIED, this,
                     [this](int position, int type, const char *text, int length, int linesAdded, int line, int foldNow,
                            int foldPrev, int token, int annotationLines) {
                       // The undo history's own mark of where its actions start is not reported.
                       type &= ~Sci::SC_STARTACTION;
                       heard << QStringLiteral("modified %1 at %2 length %3 lines %4 (%5 %6 %7 %8 %9) text %10 | %11")
                                    .arg(QString::number(type, 16))
                                    .arg(position)
                                    .arg(length)
                                    .arg(linesAdded)
                                    .arg(line)
                                    .arg(foldNow)
                                    .arg(foldPrev)
                                    .arg(token)
                                    .arg(annotationLines)
                                    .arg(text ? QString::fromLatin1(QByteArray(text, length).toHex())
                                              : QStringLiteral("none"))
                                    .arg(State());
                     });
    const QMetaMethod heardOne = staticMetaObject.method(staticMetaObject.indexOfMethod("HeardOne()"));
    const QMetaMethod modified = QMetaMethod::fromSignal(&Sci::SCN_MODIFIED);
    for (const QMetaObject *m : {&Sci::staticMetaObject, &QsciScintilla::staticMetaObject})
      for (int i = m->methodOffset(); i < m->methodCount(); ++i)
        if (m->method(i).methodType() == QMetaMethod::Signal && m->method(i) != modified)
          QObject::connect(&e, m->method(i), this, heardOne);
  }
  Q_SLOT void HeardOne() {
    heard << QStringLiteral("%1 | %2").arg(QLatin1String(e.metaObject()->method(senderSignalIndex()).name()), State());
  }

private:
  QString State() const {
    return QStringLiteral("%1 %2").arg(e.SendScintilla(Sci::SCI_GETLENGTH)).arg(e.SendScintilla(Sci::SCI_GETLINECOUNT));
  }
  QsciScintilla &e;
};

template <class E> void Prepare(E &e, const QByteArray &text, bool autoIndent) {
  e.resize(400, 300);
  e.setUtf8(true);
  e.setAutoIndent(autoIndent);
  e.setEolMode(QsciScintilla::EolUnix);
  e.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
  e.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
  e.SendScintilla(Sci::SCI_SETSAVEPOINT);
  e.SendScintilla(Sci::SCI_GOTOPOS, 0L);
}

// One case: a text, what is done to it (to either control, through its own type), and whether
// the control indents new lines.
struct TCase {
  const char *name;
  QByteArray text;
  std::function<void(QsciScintilla &, const std::function<long(unsigned, long, long)> &,
                     const std::function<long(unsigned, long, const char *)> &)>
      act;
  bool autoIndent = false;
};

// Every kind of line break, and a character of two and of four bytes.
const QByteArray Breaks = QByteArray("ab\r\ncd\ref\ngh\r\n\xC3\xA4\xF0\x9F\x98\x80\n\r\rk");

std::vector<TCase> Cases() {
  using Send = std::function<long(unsigned, long, long)>;
  using SendText = std::function<long(unsigned, long, const char *)>;
  std::vector<TCase> cases;
  // A character, a line break of each kind and one that ends in CR, inserted at every position:
  // between CR and LF, after a CR, before an LF.
  for (const char *inserted : {"x", "\n", "\r", "\r\n", "y\r", "\nz"})
    cases.push_back(
        {"insert at every position", Breaks, [inserted](QsciScintilla &, const Send &send, const SendText &text) {
           for (long at = 0; at <= long(Breaks.size()); ++at) {
             text(Sci::SCI_INSERTTEXT, at, inserted);
             send(Sci::SCI_DELETERANGE, at, long(qstrlen(inserted)));
           }
         }});
  // Every byte and every pair of bytes deleted, one half of a CR LF among them; every deletion
  // taken back by an undo.
  for (long length : {1L, 2L, 5L})
    cases.push_back({"delete at every position", Breaks, [length](QsciScintilla &, const Send &send, const SendText &) {
                       for (long at = 0; at + length <= long(Breaks.size()); ++at) {
                         send(Sci::SCI_DELETERANGE, at, length);
                         send(Sci::SCI_UNDO, 0, 0);
                       }
                     }});
  cases.push_back(
      {"a selection across lines replaced", Breaks, [](QsciScintilla &, const Send &send, const SendText &text) {
         send(Sci::SCI_SETSEL, 1, 9);
         text(Sci::SCI_REPLACESEL, 0, "one\r\ntwo");
         send(Sci::SCI_SETTARGETRANGE, 3, 12);
         text(Sci::SCI_REPLACETARGET, -1, "\n");
         send(Sci::SCI_SETSEL, 0, 4);
         text(Sci::SCI_REPLACESEL, 0, "");
       }});
  // Grouped steps undone and redone, single steps, and back to the savepoint and away from it.
  cases.push_back({"undo and redo", Breaks, [](QsciScintilla &, const Send &send, const SendText &text) {
                     send(Sci::SCI_BEGINUNDOACTION, 0, 0);
                     text(Sci::SCI_INSERTTEXT, 2, "1\n2");
                     send(Sci::SCI_DELETERANGE, 9, 3);
                     text(Sci::SCI_INSERTTEXT, 0, "head ");
                     send(Sci::SCI_ENDUNDOACTION, 0, 0);
                     send(Sci::SCI_BEGINUNDOACTION, 0, 0);
                     text(Sci::SCI_INSERTTEXT, 1, "x");
                     text(Sci::SCI_INSERTTEXT, 2, "y");
                     send(Sci::SCI_ENDUNDOACTION, 0, 0);
                     text(Sci::SCI_INSERTTEXT, 0, "\r\n");
                     for (int i = 0; i < 4; ++i)
                       send(Sci::SCI_UNDO, 0, 0);
                     for (int i = 0; i < 4; ++i)
                       send(Sci::SCI_REDO, 0, 0);
                     send(Sci::SCI_UNDO, 0, 0);
                     send(Sci::SCI_UNDO, 0, 0);
                   }});
  cases.push_back({"the control's calls", Breaks, [](QsciScintilla &e, const Send &send, const SendText &) {
                     e.insertAt(QStringLiteral("line\nbreak"), 1, 1);
                     e.append(QStringLiteral("\r\nend"));
                     e.setSelection(0, 1, 2, 1);
                     e.replaceSelectedText(QStringLiteral("ä"));
                     e.setSelection(0, 0, 0, 1);
                     e.removeSelectedText();
                     e.indent(1);
                     e.setIndentation(2, 6);
                     e.unindent(2);
                     e.undo();
                     e.redo();
                     e.setText(QStringLiteral("new\ntext"));
                     e.selectAll();
                     e.cut();
                     e.paste();
                     e.paste();
                     e.clear();
                     send(Sci::SCI_GETLENGTH, 0, 0);
                   }});
  // Without the undo history a deletion has no text to report.
  cases.push_back({"a deletion without undo", Breaks, [](QsciScintilla &, const Send &send, const SendText &text) {
                     send(Sci::SCI_SETUNDOCOLLECTION, 0, 0);
                     send(Sci::SCI_DELETERANGE, 2, 4);
                     send(Sci::SCI_CLEARALL, 0, 0);
                     text(Sci::SCI_APPENDTEXT, 3, "a\nb");
                     send(Sci::SCI_SETUNDOCOLLECTION, 1, 0);
                   }});
  // Keys: characters, Enter with the new line indented, Backspace joining lines, Delete on a CR
  // LF, over a selection, undo and redo; the first key leaves the savepoint.
  cases.push_back({"keys", QByteArray("  begin\r\n  end\n"),
                   [](QsciScintilla &e, const Send &send, const SendText &) {
                     send(Sci::SCI_GOTOPOS, 7, 0);
                     QTest::keyClicks(&e, QStringLiteral("ab"));
                     QTest::keyClick(&e, Qt::Key_Return);
                     QTest::keyClicks(&e, QStringLiteral("c"));
                     QTest::keyClick(&e, Qt::Key_Home);
                     QTest::keyClick(&e, Qt::Key_Backspace);
                     QTest::keyClick(&e, Qt::Key_Backspace);
                     QTest::keyClick(&e, Qt::Key_End);
                     QTest::keyClick(&e, Qt::Key_Delete);
                     QTest::keyClick(&e, Qt::Key_Left, Qt::ShiftModifier);
                     QTest::keyClick(&e, Qt::Key_Left, Qt::ShiftModifier);
                     QTest::keyClicks(&e, QStringLiteral("z"));
                     QTest::keyClick(&e, Qt::Key_Tab);
                     QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
                     QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
                     QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
                     for (int i = 0; i < 12; ++i)
                       QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
                     QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
                   },
                   true});
  // A change through the control's own message call is reported before the next message.
  cases.push_back(
      {"a change past the editor's calls", Breaks, [](QsciScintilla &e, const Send &send, const SendText &) {
         e.QsciScintillaBase::SendScintilla(Sci::SCI_INSERTTEXT, 3UL, "between");
         send(Sci::SCI_GETLENGTH, 0, 0);
         e.QsciScintillaBase::SendScintilla(Sci::SCI_DELETERANGE, 0UL, 5L);
         e.QsciScintillaBase::SendScintilla(Sci::SCI_UNDO);
         send(Sci::SCI_GETLENGTH, 0, 0);
       }});
  return cases;
}

template <class E> QStringList Heard(const TCase &c) {
  E e;
  Prepare(e, c.text, c.autoIndent);
  TRecorder recorder(e);
  c.act(
      e, [&e](unsigned msg, long w, long l) { return e.SendScintilla(msg, static_cast<unsigned long>(w), l); },
      [&e](unsigned msg, long w, const char *t) {
        return e.SendScintilla(msg, static_cast<uintptr_t>(w == -1 ? long(qstrlen(t)) : w), t);
      });
  recorder.heard << QString::fromUtf8(QByteArray(e.text().toUtf8()).toHex());
  return recorder.heard;
}

// The first difference, with what led to it.
void ExpectSame(const QStringList &ours, const QStringList &plain) {
  qsizetype at = 0;
  while (at < ours.size() && at < plain.size() && ours[at] == plain[at])
    ++at;
  if (at == ours.size() && at == plain.size())
    return;
  const qsizetype from = qMax(qsizetype(0), at - 4);
  ADD_FAILURE() << "differs at " << at << "\nours:\n"
                << ours.mid(from, at - from + 3).join(u'\n').toStdString() << "\nplain:\n"
                << plain.mid(from, at - from + 3).join(u'\n').toStdString();
}

} // namespace

TEST(TSynEditExChanges, EveryListenerHearsWhatThePlainControlTells) {
  for (const TCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    const QStringList plain = Heard<QsciScintilla>(c);
    const QStringList ours = Heard<TSynEdit>(c);
    EXPECT_GT(plain.size(), 3);
    ExpectSame(ours, plain);
  }
}

// The reports are this control's own: the control's are kept from its listeners.
TEST(TSynEditExChanges, TheControlsOwnReportsAreKeptFromItsListeners) {
  TSynEdit e;
  Prepare(e, Breaks, false);
  e.SendScintilla(Sci::SCI_INSERTTEXT, 2UL, "x");
  ASSERT_FALSE(QAccessible::isActive());
  EXPECT_EQ(e.SendScintilla(Sci::SCI_GETMODEVENTMASK) & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT), 0);
}

namespace {

// Whether the test says assistive technology listens; the control reports by itself then.
bool gListening = false;
bool Listening() { return gListening; }

// The editor's own edits, with listening switched on and off between them when switching.
QStringList HeardFromTheEditor(bool listening, bool switching) {
  gListening = listening;
  TSynEdit::AccessibilityActive = &Listening;
  QStringList heard;
  {
    TSynEditEx e;
    e.resize(400, 300);
    e.SetOptions(eoAutoIndent | eoSmartTabs | eoTabIndent | eoTabsToSpaces | eoGroupUndo);
    TRecorder recorder(e);
    const auto step = [&] {
      if (switching)
        gListening = !gListening;
    };
    // Loading, in pieces.
    QString text;
    for (int i = 0; i < 3000; ++i)
      text += QStringLiteral("  line %1\tend\r\n").arg(i);
    e.SetText(text);
    step();
    e.SetLine(2, QStringLiteral("replaced\r\nin two"));
    e.ReplaceTabs(4);
    step();
    // A replacement of every match, as the search makes it.
    TSynEditSearch search(&e);
    search.BeginUpdate();
    for (int line : {5, 7, 9}) {
      search.Select(line, 2, 4);
      search.ReplaceSelection(QStringLiteral("row\nbreak"));
    }
    search.EndUpdate();
    step();
    // The code rewrites of the class editor and the structogram.
    TSynEditBuffer buffer(&e);
    buffer.InsertText(3, 1, QStringLiteral("inserted\n"));
    buffer.DeleteLine(4);
    buffer.InsertText(100000, 0, QStringLiteral("at the end"));
    step();
    // Keys: Enter indents, Tab, Backspace, Delete, undo and redo.
    e.setCursorPosition(10, 6);
    QTest::keyClicks(&e, QStringLiteral("ab"));
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClick(&e, Qt::Key_Tab);
    QTest::keyClicks(&e, QStringLiteral("c"));
    step();
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClick(&e, Qt::Key_Home);
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClick(&e, Qt::Key_Delete);
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
      if (i % 3 == 0)
        step();
    }
    QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
    heard = recorder.heard;
    heard << QString::fromUtf8(e.Text().toUtf8().toHex());
    // The control told by itself exactly when one listened at its last change.
    EXPECT_EQ(bool(e.SendScintilla(Sci::SCI_GETMODEVENTMASK) & Sci::SC_MOD_INSERTTEXT), gListening);
  }
  TSynEdit::AccessibilityActive = &QAccessible::isActive;
  gListening = false;
  return heard;
}

} // namespace

// The editor's own edits leave its listeners what the control tells by itself, also when
// assistive technology starts or stops listening in between.
TEST(TSynEditExChanges, TheEditorsEditsAreHeardAsTheControlTellsThem) {
  const QStringList plain = HeardFromTheEditor(true, false);
  EXPECT_GT(plain.size(), 100);
  {
    SCOPED_TRACE("none listening");
    ExpectSame(HeardFromTheEditor(false, false), plain);
  }
  {
    SCOPED_TRACE("listening on and off");
    ExpectSame(HeardFromTheEditor(false, true), plain);
  }
}

#include "TSynEditExChangesTest.moc"
