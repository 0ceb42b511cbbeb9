// The Edit menu over every kind of document: which of its items the document in front leaves
// enabled, and what each item does there.
#include "EditorShellSupport.h"
#include "common/WhenModal.h"

#include "compare/TSynEditExDiff.h"
#include "editor/TFSearch.h"
#include "editor/core/TSearchOptions.h"
#include "editor/TSynEditSearch.h"
#include "explorer/TFExplorer.h"
#include "platform/ScriptedDialogs.h"
#include "sequence/TFSequenceForm.h"
#include "structogram/TFStructogram.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>

namespace {

// The Edit menu's items and the tool buttons of undo and redo, by the names the table uses.
const struct {
  const char *name;
  const char *item;
} kEditItems[] = {
    {"Undo", "MIUndo"},
    {"TBUndo", "TBUndo"},
    {"Redo", "MIRedo"},
    {"TBRedo", "TBRedo"},
    {"Cut", "MICut"},
    {"Copy", "MICopy"},
    {"CopyNormal", "MICopyNormal"},
    {"CopyRTF", "MICopyRTF"},
    {"Paste", "MIPaste"},
    {"Search", "MISearch"},
    {"SearchAgain", "MISearchAgain"},
    {"Replace", "MIReplace"},
    {"GotoLine", "MIGotoLine"},
};

class EditMenuTest : public EditorShellTest {
protected:
  void SetUp() override {
    EditorShellTest::SetUp();
    QApplication::clipboard()->clear();
  }
  QAction *Item(const char *name) const { return java->findChild<QAction *>(QLatin1String(name)); }
  QString EnabledItems() const {
    QStringList on;
    for (const auto &e : kEditItems)
      if (QAction *a = Item(e.item); a && a->isEnabled())
        on << QString::fromLatin1(e.name);
    return on.join(u' ');
  }
  void SetAllItems(bool on) const {
    for (const auto &e : kEditItems)
      if (QAction *a = Item(e.item))
        a->setEnabled(on);
  }
  // One document of each kind, and editors and a comparison in the states that enable their
  // items: an edit made (undo), a selection and text on the clipboard.
  // A new file name each time, so no document finds the file of one before it.
  QString Unique(const char *name) { return QString::number(++made_) + QString::fromLatin1(name); }
  int made_ = 0;
  TFFormular *Open(const QString &kind) {
    if (kind == u"editor")
      return OpenEditor(Unique("plain.pas"));
    if (kind == u"editor edited") {
      TFEditForm *e = OpenEditor(Unique("edited.pas"));
      e->Editor->setCursorPosition(1, 0);
      e->Editor->insert(QStringLiteral("x"));
      e->Editor->setSelection(0, 0, 0, 4);
      QApplication::clipboard()->setText(QStringLiteral("clip"));
      e->UpdateState();
      return e;
    }
    if (kind == u"uml")
      return UMLCommands::NewDiagram(files.filePath(Unique("d.uml")), QString());
    if (kind == u"structogram") {
      java->StructogramFromText(QStringLiteral("procedure p;\nbegin\n  x := 1;\nend;\n"),
                                files.filePath(Unique("p.jsg")));
      return java->ActiveTDIChild;
    }
    if (kind == u"sequence") {
      ScriptedDialogs dialogs;
      dialogs.AnswerSave(files.filePath(Unique("s.jsd")));
      java->MINewSequencediagramClick();
      return java->ActiveTDIChild;
    }
    if (kind == u"compare" || kind == u"compare edited") {
      java->Open(File(Unique("a.pas"), "unit a;\nbegin\nend.\n"));
      java->Open(File(Unique("b.pas"), "unit b;\nbegin\n  b;\nend.\n"));
      java->MICompareClick();
      auto *d = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
      if (d && kind == u"compare edited") {
        TSynEditExDiff *side = d->GibCodeEdit();
        side->setCursorPosition(0, 0);
        side->insert(QStringLiteral("y"));
        side->setSelection(0, 0, 0, 4);
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        d->UpdateState();
      }
      return d;
    }
    if (kind == u"explorer") {
      java->NeuerExplorer(files.path(), QString());
      return java->ActiveTDIChild;
    }
    return nullptr;
  }
  void CloseAll() {
    while (!java->TDIFormsList.isEmpty()) {
      TFFormular *f = java->TDIFormsList.last();
      f->ChangesGivenUp = true;
      f->Close();
      QApplication::processEvents();
    }
  }
  TFEditForm *OpenEditor(const QString &name) {
    java->Open(File(name, "unit a;\nbegin\n  a := a;\nend.\n"));
    return qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  }
  // The text control an item of the Edit menu works on in the document, if it has one.
  static TSynEditEx *TextControl(TFFormular *f) {
    if (auto *e = qobject_cast<TFEditForm *>(f))
      return e->Editor;
    if (auto *d = qobject_cast<TFTextDiff *>(f))
      return d->GibCodeEdit();
    return nullptr;
  }
  // What a user sees change: the text, the caret, the clipboard, a dialog.
  struct TSeen {
    QString text, clipText;
    bool clipImage = false;
    int line = -1, index = -1;
    bool modified = false;
  };
  static TSeen Seen(TFFormular *f) {
    TSeen s;
    if (TSynEditEx *t = TextControl(f)) {
      s.text = t->text();
      t->getCursorPosition(&s.line, &s.index);
    }
    s.clipText = QApplication::clipboard()->text();
    s.clipImage = QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasImage();
    s.modified = f->Modified();
    return s;
  }
  // What running the item changed, by names: "text caret clipboard image modified" and the
  // class of a dialog it showed.
  QString Run(TFFormular *f, const char *item) {
    const TSeen before = Seen(f);
    QString dialog;
    WhenModal([&dialog](QWidget *w) {
      dialog = QString::fromLatin1(w->metaObject()->className());
      w->close();
    });
    QAction *a = Item(item);
    emit a->triggered(); // also while disabled
    for (int i = 0; i < 5; ++i)
      QApplication::processEvents();
    const TSeen after = Seen(f);
    QStringList changed;
    if (after.text != before.text)
      changed << QStringLiteral("text");
    if (after.line != before.line || after.index != before.index)
      changed << QStringLiteral("caret");
    if (after.clipText != before.clipText)
      changed << QStringLiteral("clipboard");
    if (after.clipImage && !before.clipImage)
      changed << QStringLiteral("image");
    if (after.modified != before.modified)
      changed << QStringLiteral("modified");
    if (!dialog.isEmpty())
      changed << dialog;
    return changed.join(u' ');
  }
};

} // namespace

// Each kind in front leaves the Edit menu as the user knows it, whatever state the items had:
// the kinds set some items themselves and leave the others as they were.
TEST_F(EditMenuTest, EveryKindInFrontEnablesTheEditItemsItServes) {
  const struct {
    const char *kind;
    const char *fromOn;  // the items enabled when all were enabled before
    const char *fromOff; // and when none was
  } rows[] = {
      {"editor", "Paste Search SearchAgain Replace GotoLine", "Paste Search SearchAgain Replace GotoLine"},
      {"editor edited", "Undo TBUndo Cut Copy CopyNormal CopyRTF Paste Search SearchAgain Replace GotoLine",
       "Undo TBUndo Cut Copy CopyNormal CopyRTF Paste Search SearchAgain Replace GotoLine"},
      {"uml", "Copy CopyNormal", "Copy CopyNormal"},
      {"structogram", "Undo TBUndo Redo TBRedo Cut Copy CopyNormal CopyRTF Paste", ""},
      {"sequence", "Undo TBUndo Redo TBRedo Cut Copy CopyNormal CopyRTF Paste", ""},
      {"compare", "CopyNormal Paste Search SearchAgain Replace GotoLine", "Paste Search SearchAgain Replace GotoLine"},
      {"compare edited", "Undo TBUndo Cut Copy CopyNormal CopyRTF Paste Search SearchAgain Replace GotoLine",
       "Undo TBUndo Cut Copy CopyRTF Paste Search SearchAgain Replace GotoLine"},
      {"explorer", "Undo TBUndo Redo TBRedo Cut Copy CopyNormal CopyRTF Paste", ""},
  };
  QList<QPair<QString, TFFormular *>> docs;
  for (const auto &r : rows) {
    TFFormular *f = Open(QString::fromLatin1(r.kind));
    ASSERT_NE(f, nullptr) << r.kind;
    docs.append({QString::fromLatin1(r.kind), f});
  }
  // Each document comes to the front after every other one.
  for (const auto &r : rows)
    for (const auto &previous : docs) {
      TFFormular *f = nullptr;
      for (const auto &d : docs)
        if (d.first == QLatin1String(r.kind))
          f = d.second;
      if (previous.second == f)
        continue;
      for (const bool on : {true, false}) {
        previous.second->OpenWindow();
        QApplication::processEvents();
        SetAllItems(on);
        f->OpenWindow();
        QApplication::processEvents();
        EXPECT_EQ(EnabledItems().toStdString(), on ? r.fromOn : r.fromOff)
            << r.kind << " after " << previous.first.toStdString() << (on ? ", all on" : ", all off");
      }
    }
}

// Each item runs the command of the document in front, and only there.
TEST_F(EditMenuTest, EveryEditItemRunsTheCommandOfTheDocumentInFront) {
  EditorSearch::Options() = TSearchOptions();
  EditorSearch::Options().SearchText = QStringLiteral("end");
  EditorSearch::Options().fFromCursor = true;
  const struct {
    const char *kind;
    const char *item;
    const char *seen;
  } rows[] = {
      {"editor edited", "MIUndo", "text caret modified"},
      {"editor edited", "MICut", "text caret clipboard"},
      {"editor edited", "MICopyNormal", "clipboard"},
      {"editor edited", "MIPaste", "text"},
      {"editor edited", "MISearch", "TFSearch"},
      {"editor edited", "MIReplace", "TFReplace"},
      {"editor edited", "MISearchAgain", "caret"},
      {"compare edited", "MIUndo", "text caret"},
      {"compare edited", "MICut", "text caret clipboard"},
      {"compare edited", "MICopyNormal", "clipboard"},
      {"compare edited", "MIPaste", "text"},
      {"compare edited", "MISearch", "TFSearch"},
      {"compare edited", "MIReplace", "TFReplace"},
      {"compare edited", "MISearchAgain", "caret"},
      {"uml", "MICopyNormal", "image"},
      {"uml", "MIUndo", ""},
      {"uml", "MISearch", ""},
      {"structogram", "MICopyNormal", "image"},
      {"structogram", "MICut", ""},
      {"structogram", "MISearch", ""},
      {"sequence", "MICopyNormal", "image"},
      {"sequence", "MIPaste", ""},
      {"explorer", "MICopyNormal", ""},
      {"explorer", "MISearch", ""},
  };
  for (const auto &r : rows) {
    QApplication::clipboard()->clear();
    TFFormular *f = Open(QString::fromLatin1(r.kind));
    ASSERT_NE(f, nullptr) << r.kind;
    f->OpenWindow();
    QApplication::processEvents();
    EXPECT_EQ(Run(f, r.item).toStdString(), r.seen) << r.kind << " " << r.item;
    CloseAll();
  }
}

// Undo and redo of the menu and of the tool bar reach the editor in front, and only it.
TEST_F(EditMenuTest, UndoAndRedoReachOnlyTheEditorInFront) {
  TFEditForm *behind = OpenEditor(QStringLiteral("behind.pas"));
  behind->Editor->insert(QStringLiteral("b"));
  TFEditForm *front = OpenEditor(QStringLiteral("front.pas"));
  front->Editor->insert(QStringLiteral("f"));
  front->UpdateState();
  const QString behindText = behind->Editor->text();
  java->Menus.TBUndo->trigger();
  EXPECT_FALSE(front->Editor->text().contains(u'f'));
  EXPECT_EQ(behind->Editor->text(), behindText);
  java->Menus.TBRedo->trigger();
  EXPECT_TRUE(front->Editor->text().startsWith(u'f'));
  EXPECT_EQ(behind->Editor->text(), behindText);
}
