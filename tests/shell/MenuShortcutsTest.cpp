// Every shortcut the main window's menus show runs its menu item, whatever kind of document has
// the keyboard: no control of a document claims such a key for itself, least of all the source
// editor's key map, which binds some of them (Ctrl+Shift+U upper-cases, Ctrl+D duplicates).
#include "EditorShellSupport.h"

#include "platform/ScriptedDialogs.h"
#include "sequence/TFSequenceForm.h"
#include "sequence/TSequencePanel.h"
#include "shell/ProgramKinds.h"
#include "structogram/TFStructogram.h"
#include "structogram/core/TStrElement.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLCommands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

namespace {

// Counts the shortcut events an item gets and keeps them from running it: what the item does is
// the business of its own tests.
class TShortcutCount : public QObject {
public:
  int count = 0;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::Shortcut)
      return false;
    ++count;
    return true;
  }
};

void ItemsOf(QMenu *menu, QList<QAction *> &out) {
  for (QAction *a : menu->actions())
    if (a->menu())
      ItemsOf(a->menu(), out);
    else if (!a->isSeparator())
      out << a;
}

// The items of the menu bar that show a shortcut and answer it now.
QList<QAction *> ShortcutItems(TFJava *java) {
  QList<QAction *> all, out;
  for (QAction *a : java->menuBar()->actions())
    if (a->menu())
      ItemsOf(a->menu(), all);
  for (QAction *a : std::as_const(all))
    if (!a->shortcut().isEmpty() && a->isEnabled() && a->isVisible())
      out << a;
  return out;
}

// A key with which a text field edits its text.
bool EditingKey(const QKeySequence &key) {
  for (QKeySequence::StandardKey k :
       {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
        QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord})
    if (QKeySequence::keyBindings(k).contains(key))
      return true;
  return false;
}

class MenuShortcuts : public EditorShellTest {
protected:
  void SetUp() override {
    RegisterDocumentKinds();
    EditorShellTest::SetUp();
  }

  // Gives the widget the keyboard in the active main window.
  void Focus(QWidget *w) {
    java->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->hasFocus() && QApplication::activeWindow() == java; }, 10000))
        << w->metaObject()->className();
  }

  // Every shortcut of the menus typed into the widget: each reaches its item, once. A text field
  // may keep its editing keys.
  void TypeEveryShortcut(QWidget *w, const QString &kind, bool textField = false) {
    java->UpdateMenuItems();
    const QList<QAction *> items = ShortcutItems(java);
    EXPECT_FALSE(items.isEmpty());
    for (QAction *item : items) {
      SCOPED_TRACE((kind + u' ' + item->objectName() + u' ' + item->shortcut().toString()).toStdString());
      Focus(w);
      TShortcutCount count;
      item->installEventFilter(&count);
      const QKeyCombination key = item->shortcut()[0];
      QTest::keyClick(w, key.key(), key.keyboardModifiers());
      item->removeEventFilter(&count);
      if (textField && EditingKey(item->shortcut()))
        EXPECT_LE(count.count, 1) << w->metaObject()->className();
      else
        EXPECT_EQ(count.count, 1) << w->metaObject()->className();
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
  }
};

} // namespace

TEST_F(MenuShortcuts, TheSourceEditorsKeyMapClaimsNoKeyOfTheMenus) {
  // The keys that the editor control binds and the menus show: the menu has them.
  QsciScintilla fresh;
  QList<QKeyCombination> bound;
  for (QsciCommand *c : fresh.standardCommands()->commands())
    for (int k : {c->key(), c->alternateKey()})
      if (k)
        bound << QKeyCombination::fromCombined(k);
  const QString path = File(QStringLiteral("a.pas"), "unit a;\n\nbegin\n  x := 1;\nend.\n");
  java->Open(path);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  java->UpdateMenuItems();
  QStringList shared;
  for (QAction *item : ShortcutItems(java))
    if (bound.contains(item->shortcut()[0]))
      shared << item->shortcut().toString();
  EXPECT_TRUE(shared.contains(QStringLiteral("Ctrl+Shift+U"))) << shared.join(u' ').toStdString();
  const QString text = e->Editor->text();
  e->Editor->selectAll();
  TypeEveryShortcut(e->Editor, QStringLiteral("editor"));
  EXPECT_EQ(e->Editor->text(), text) << "the control ran none of its own commands";

  // Unindent itself, typed: the selected lines move left.
  e->Editor->setSelection(3, 0, 3, 5);
  Focus(e->Editor);
  QTest::keyClick(e->Editor, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(e->Editor->text(3), QStringLiteral("x := 1;\n"));
}

TEST_F(MenuShortcuts, EveryKindOfDocumentLeavesTheMenusTheirShortcuts) {
  ScriptedDialogs dialogs;
  const QString unit = File(QStringLiteral("Tiere.pas"), "unit Tiere;\ninterface\ntype\n  TTier = class\n  end;\n"
                                                         "implementation\nend.\n");
  // A structogram, a sequence diagram, a class diagram, a comparison and an explorer, each in
  // front in turn, with the keyboard in the control it gives it.
  struct Kind {
    QString name;
    std::function<QWidget *()> open;
    bool textField = false;
  };
  const auto focusOf = [](QWidget *form) -> QWidget * {
    return form && form->focusWidget() ? form->focusWidget() : form;
  };
  const Kind kinds[] = {
      {QStringLiteral("structogram"),
       [&]() -> QWidget * {
         java->StructogramFromText(QStringLiteral("a := 1;"), files.filePath(QStringLiteral("S.jsg")));
         return qobject_cast<TFStructogram *>(java->ActiveTDIChild);
       }},
      {QStringLiteral("structogram text"),
       [&]() -> QWidget * {
         auto *s = qobject_cast<TFStructogram *>(java->ActiveTDIChild);
         if (!s)
           return nullptr;
         s->DoEdit(s->getAlgorithm()->next, QString());
         return s->EditMemo;
       },
       true},
      {QStringLiteral("sequence diagram"),
       [&]() -> QWidget * {
         java->Open(File(QStringLiteral("Kasse.jsd"),
                         "[Participants]\r\nActor1 | 20\r\nKasse | 200\r\n[Messages]\r\nActor1 -> Kasse | zahle\r\n"));
         auto *s = qobject_cast<TFSequenceForm *>(java->ActiveTDIChild);
         return s ? static_cast<QWidget *>(s->SequencePanel) : nullptr;
       }},
      {QStringLiteral("class diagram"),
       [&]() -> QWidget * {
         UMLCommands::OpenInDiagram(unit);
         return focusOf(qobject_cast<TFUMLForm *>(java->ActiveTDIChild));
       }},
      {QStringLiteral("comparison"),
       [&]() -> QWidget * {
         const Compared c = CompareTwoFiles(QStringLiteral("l.pas"), "a\nb\n", QStringLiteral("r.pas"), "a\nc\n");
         return focusOf(c.diff);
       }},
      {QStringLiteral("explorer"),
       [&]() -> QWidget * {
         java->NeuerExplorer(files.path(), QString());
         TFFormular *x = java->ActiveTDIChild;
         const QList<QAbstractItemView *> views =
             x ? x->findChildren<QAbstractItemView *>() : QList<QAbstractItemView *>();
         for (QAbstractItemView *v : views)
           if (v->isVisible())
             return v;
         return nullptr;
       }},
      {QStringLiteral("explorer address"),
       [&]() -> QWidget * {
         for (QComboBox *box : java->ActiveTDIChild->findChildren<QComboBox *>())
           if (box->isEditable() && box->isVisible())
             return box;
         return nullptr;
       },
       true},
  };
  for (const Kind &kind : kinds) {
    QWidget *w = kind.open();
    QApplication::processEvents();
    ASSERT_NE(w, nullptr) << kind.name.toStdString();
    SCOPED_TRACE(w->metaObject()->className());
    TypeEveryShortcut(w, kind.name, kind.textField);
  }
  EXPECT_TRUE(dialogs.questions.isEmpty());
}
