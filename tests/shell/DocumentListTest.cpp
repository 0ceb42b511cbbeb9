// The main window's document list on its own: a tab bar, a window menu and a panel, without
// the menus, timers and kinds of the main window.
#include "document/TFFormular.h"
#include "document/TNullDocumentHost.h"
#include "shell/DocumentList.h"
#include "shell/TTabBar.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>
#include "editor/core/EditorTag.h"
#include "uml/core/UMLTag.h"

namespace {

// The list's own host: documents join and leave it as they do the main window's.
class TListHost : public TNullDocumentHost {
public:
  // Holds the fixture's list by reference, so the list has to outlive this host. Members are
  // destroyed in reverse order, which is why the fixture declares the list before the host.
  explicit TListHost(TDocumentList &List) : list(List) {}
  int DocumentCreated(TFFormular *f) override { return list.Add(f); }
  void ForgetDocument(TFFormular *f) override { list.Forget(f); }
  void DocumentClosed(TFFormular *f) override { list.Remove(f); }
  void DocumentChanged(TFFormular *f) override { list.Changed(f); }
  QList<TFFormular *> Documents() override { return list.TDIFormsList; }
  TFFormular *ActiveDocument() override { return list.ActiveTDIChild; }
  TFFormular *getSelectedTabForm() override { return list.getSelectedTabForm(); }
  TTextDocuments &TextDocuments() override { return list.Texts; }
  TDocumentList &list;
};

class TDoc : public TFFormular {
public:
  TDoc(QWidget *parent, int tag, const QString &path) : TFFormular(parent) {
    FormTag = tag;
    Pathname = path;
    // Joining comes last because the tab text and the menu entry are made from the path and the
    // tag. The tests read both right after construction, without a call to Changed in between.
    JoinTabs();
  }
};

class DocumentListTest : public ::testing::Test {
protected:
  void SetUp() override {
    // These stand in for the menu's permanent items. Document entries come after the first
    // FixedWindowItems actions, so the tests skip that many before they read or check entries.
    for (int i = 0; i < TDocumentList::FixedWindowItems; ++i)
      menu.addAction(QStringLiteral("fixed %1").arg(i));
    // Set before a test makes its first document, since a TDoc joins the list from its own
    // constructor.
    SetDocumentHost(&host);
  }
  void TearDown() override {
    // Walks a copy, because deleting a document takes it out of TDIFormsList. The host is
    // withdrawn only after this loop, so it still hears of the documents leaving.
    for (TFFormular *f : QList<TFFormular *>(list.TDIFormsList))
      delete f;
    SetDocumentHost(nullptr);
  }
  TDoc *Doc(const QString &path, int tag = TagEditor) { return new TDoc(&panel, tag, path); }
  QStringList Tabs() const {
    QStringList out;
    for (int i = 0; i < tabs.count(); ++i)
      out << tabs.tabText(i);
    return out;
  }
  QStringList Entries() const {
    QStringList out;
    const QList<QAction *> items = menu.actions();
    for (int k = TDocumentList::FixedWindowItems; k < items.size(); ++k)
      out << items[k]->text();
    return out;
  }

  // Declared first so that it is destroyed last: the widgets below are its children and also
  // members, and must detach from it before it goes, or it would delete them itself.
  QWidget window;
  TTabBar tabs{&window};
  QMenu menu{&window};
  QMdiArea panel{&window};
  TDocumentList list{&tabs, &menu, &panel, &menu};
  TListHost host{list};
};

TEST_F(DocumentListTest, EntriesAreNumberedByPlaceAndRenumberedWhenOneLeaves) {
  const QStringList paths = {QStringLiteral("/p/a.pas"), QStringLiteral("/p/b.pas"), QStringLiteral("/q/c.txt")};
  // Whichever document leaves, the others keep their order and are numbered from 1 again.
  for (int leaving = 0; leaving < paths.size(); ++leaving) {
    SCOPED_TRACE(leaving);
    // QPointer, because Close may free the document. The check after the close then looks up
    // either null or a pointer no longer dereferenced, and neither may be in the list.
    QList<QPointer<TFFormular>> docs;
    for (const QString &p : paths)
      docs << Doc(p);
    EXPECT_EQ(list.TDIFormsList.size(), 3);
    EXPECT_EQ(Entries(), (QStringList{"&1 /p/a.pas", "&2 /p/b.pas", "&3 /q/c.txt"}));
    EXPECT_EQ(Tabs(), (QStringList{"a.pas", "b.pas", "c.txt"}));
    docs[leaving]->Close();
    QStringList left, entries;
    for (int i = 0; i < paths.size(); ++i)
      if (i != leaving) {
        left << QFileInfo(paths[i]).fileName();
        // The number is the count so far plus one. With leaving = 1 this gives "&1 /p/a.pas" and
        // then "&2 /q/c.txt", although c.txt was third.
        entries << QStringLiteral("&%1 %2").arg(entries.size() + 1).arg(paths[i]);
      }
    EXPECT_EQ(Tabs(), left);
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(list.TDIFormsList.size(), 2);
    EXPECT_FALSE(list.TDIFormsList.contains(docs[leaving].data()));
    // Empties the list for the next round, which expects numbering from 1 and exactly three
    // documents.
    for (TFFormular *f : QList<TFFormular *>(list.TDIFormsList))
      delete f;
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_EQ(tabs.count(), 0);
  }
}

TEST_F(DocumentListTest, TheActiveDocumentIsNeverOneThatLeft) {
  TDoc *a = Doc(QStringLiteral("/p/a.pas"));
  TDoc *b = Doc(QStringLiteral("/p/b.pas"));
  TDoc *c = Doc(QStringLiteral("/p/c.pas"));
  EXPECT_EQ(list.ActiveTDIChild, c); // the newest document is active
  // Selects by the document's Number, not by its tab index; the menu entries carry the same number
  // as their data.
  list.SetSelectedTabAndWindow(b->Number);
  EXPECT_EQ(list.getSelectedTabForm(), b);
  // The entry of the selected document is the one checked.
  for (QAction *entry : menu.actions().mid(TDocumentList::FixedWindowItems))
    EXPECT_EQ(entry->isChecked(), entry->data().toInt() == b->Number) << entry->text().toStdString();
  b->Close();
  EXPECT_NE(list.ActiveTDIChild, b);
  // Which neighbour takes over is left open. What must hold is that the active document and the
  // selected tab agree.
  EXPECT_EQ(list.ActiveTDIChild, list.getSelectedTabForm());
  EXPECT_TRUE(list.ActiveTDIChild == a || list.ActiveTDIChild == c);
  // A document freed without its close leaves no trace either.
  TFFormular *active = list.ActiveTDIChild;
  delete active;
  // The freed pointer is only compared as an address here.
  EXPECT_NE(list.ActiveTDIChild, active);
  EXPECT_EQ(list.TDIFormsList.size(), 1);
  EXPECT_EQ(tabs.count(), 1);
  EXPECT_EQ(Entries().size(), 1);
}

TEST_F(DocumentListTest, ADiagramsTextTabIsMarkedWhileBothAreOpen) {
  const QString path = QStringLiteral("/p/Model.uml");
  TDoc *text = Doc(path, TagEditor);
  TDoc *diagram = Doc(path, TagUML);
  // The text joined before there was a diagram, so the mark must be put on a tab and an entry that
  // already exist.
  EXPECT_EQ(Tabs(), (QStringList{"Model.uml (Text)", "Model.uml"}));
  EXPECT_EQ(Entries(), (QStringList{"&1 /p/Model.uml (Text)", "&2 /p/Model.uml"}));
  // A new language word reaches the tab and the entry.
  list.SetTextTabWord(QStringLiteral("Txt"));
  EXPECT_EQ(Tabs(), (QStringList{"Model.uml (Txt)", "Model.uml"}));
  EXPECT_EQ(Entries(), (QStringList{"&1 /p/Model.uml (Txt)", "&2 /p/Model.uml"}));
  diagram->Close();
  EXPECT_EQ(Tabs(), QStringList{"Model.uml"});
  EXPECT_EQ(Entries(), QStringList{"&1 /p/Model.uml"});
  EXPECT_EQ(list.TDIFormsList, QList<TFFormular *>{text});
}

TEST_F(DocumentListTest, TabAndEntryFollowTheDocumentsPathAndMark) {
  int marked = 0;
  int captions = 0;
  list.TabMarkedModified = [&] { ++marked; };
  list.CaptionChanged = [&] { ++captions; };
  TDoc *d = Doc(QStringLiteral("/p/a.pas"));
  Doc(QStringLiteral("/p/b.pas"));
  EXPECT_GT(captions, 0);
  d->Pathname = QStringLiteral("/r/renamed.pas");
  // Reset after the new path is assigned, so the count checked below comes from Changed.
  captions = 0;
  list.Changed(d);
  EXPECT_EQ(Tabs(), (QStringList{"renamed.pas", "b.pas"}));
  EXPECT_EQ(Entries(), (QStringList{"&1 /r/renamed.pas", "&2 /p/b.pas"}));
  EXPECT_GT(captions, 0);
  d->SetModified(true);
  EXPECT_TRUE(tabs.TabIsModified(0));
  EXPECT_FALSE(tabs.TabIsModified(1));
  // Counted since before both documents joined, so neither joining nor the rename may have called
  // TabMarkedModified.
  EXPECT_EQ(marked, 1);
  d->SetModified(false);
  EXPECT_FALSE(tabs.TabIsModified(0));
}

} // namespace
