// The document-window base against a host that records what documents ask of it: documents
// reach the main window only through these calls.
#include "RecordingHost.h"
#include "TestKinds.h"

#include "config/store/TMemorySettings.h"
#include "config/store/TSettingsFields.h"
#include "document/IStructureWindow.h"
#include "document/TDocumentKinds.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class DocumentHostTest : public TRecordingHostTest {
protected:
  // A document as its kind leaves it once it has its content: shown, in the tabs.
  TFFormular *NewDoc(const QString &path) {
    auto *f = new TFFormular(host.panel);
    f->Pathname = path;
    f->ShowDoc();
    host.calls.clear();
    return f;
  }
};

TEST_F(DocumentHostTest, DocumentsJoinWithRisingNumbersAndBecomeActive) {
  TFFormular *a = NewDoc(QStringLiteral("/p/a.pas"));
  TFFormular *b = NewDoc(QStringLiteral("/p/b.pas"));
  EXPECT_EQ(a->Number, 1);
  EXPECT_EQ(b->Number, 2);
  EXPECT_EQ(host.docs, (QList<TFFormular *>{a, b}));
  EXPECT_EQ(host.active, b);
  delete a; // freed without its close handler: the host forgets it
  EXPECT_EQ(host.docs, QList<TFFormular *>{b});
}

// A document of a form type ("%E%"), or one that fails when asked.
class TTypedDoc : public TFFormular {
public:
  TTypedDoc(QWidget *parent, const QString &type) : TFFormular(parent), type_(type) {}
  QString getFormType() override {
    if (type_.isEmpty())
      throw std::runtime_error("no type");
    return type_;
  }

private:
  QString type_;
};

TEST_F(DocumentHostTest, TheOpenDocumentOfAPathIsTheOneOfTheAskedType) {
  auto *editor = new TTypedDoc(host.panel, QStringLiteral("%E%"));
  auto *diagram = new TTypedDoc(host.panel, QStringLiteral("%U%"));
  editor->Pathname = diagram->Pathname = QStringLiteral("/p/a.pas");
  EXPECT_EQ(GibTDIFensterTyp(QStringLiteral("/p/a.pas"), QStringLiteral("%E%")), editor);
  EXPECT_EQ(GibTDIFensterTyp(QStringLiteral("/p/a.pas"), QStringLiteral("%U%")), diagram);
  EXPECT_EQ(GibTDIFensterTyp(QStringLiteral("/p/a.pas"), QStringLiteral("%S%")), nullptr);
  EXPECT_EQ(GibTDIFensterTyp(QStringLiteral("/p/b.pas"), QStringLiteral("%E%")), nullptr);
  // A document that fails when asked ends the search without a find.
  auto *failing = new TTypedDoc(host.panel, QString());
  host.docs.removeAll(failing);
  host.docs.prepend(failing);
  EXPECT_EQ(GibTDIFensterTyp(QStringLiteral("/p/a.pas"), QStringLiteral("%U%")), nullptr);
}

TEST_F(DocumentHostTest, TheActiveFormTagIsTheActiveToolsBeforeTheActiveDocuments) {
  TFFormular *doc = NewDoc(QStringLiteral("/p/a.pas"));
  doc->FormTag = TagUML;
  struct Case {
    int tool;
    TFFormular *active;
    int tag;
  } cases[] = {
      {-1, doc, TagUML}, {16, doc, 16}, {0, doc, 0}, {-1, nullptr, -1}, {7, nullptr, 7},
  };
  for (const Case &c : cases) {
    host.tool = c.tool;
    host.active = c.active;
    EXPECT_EQ(GetActiveFormTag(), c.tag) << c.tool;
  }
}

TEST_F(DocumentHostTest, ClosingLeavesTabHistoryAndList) {
  struct Case {
    QString path;
    bool acceptDefault;
    bool inHistory;
  } cases[] = {
      {QStringLiteral("/p/a.pas"), false, true},
      {QStringLiteral("/p/Datei3.pas"), false, false}, // a default name is not remembered
      {QStringLiteral("/p/Datei3.pas"), true, true},
  };
  for (const Case &c : cases) {
    host.calls.clear();
    TScopedMemorySettings settings;
    settings.Fields().AcceptDefaultname = c.acceptDefault;
    TFFormular *f = NewDoc(c.path);
    const int n = f->Number;
    EXPECT_TRUE(f->Close());
    QStringList expected{QStringLiteral("deltab %1").arg(n)};
    if (c.inHistory)
      expected << "history " + c.path;
    expected << "closed";
    EXPECT_EQ(host.calls, expected) << c.path.toStdString();
    EXPECT_TRUE(host.docs.isEmpty());
    EXPECT_EQ(host.caption, QStringLiteral("Velmora"));
    QApplication::processEvents();
  }
}

TEST_F(DocumentHostTest, ModifiedMarkReachesTheHostOnlyOnChange) {
  TFFormular *f = NewDoc(QStringLiteral("/p/a.pas"));
  f->setModified(false);
  f->setModified(true);
  f->setModified(true);
  f->setModified(false);
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("modified 1 1"), QStringLiteral("modified 1 0")}));
}

TEST_F(DocumentHostTest, EnterSelectsTheTabAndDisablesTheTextCommands) {
  // A kind's command that the document in front enables itself, and one the kind enables.
  constexpr TCommand CopyRTF{"CopyRTF"}, NewComment{"NewComment"};
  const TScopedKinds kinds;
  TDocumentKind kind;
  kind.Tag = 99;
  TKindCommand copy;
  copy.Id = CopyRTF;
  copy.EnabledByDocument = true;
  TKindCommand comment;
  comment.Id = NewComment;
  kind.Commands = {copy, comment};
  DocumentKinds().Register(kind);
  TFFormular *a = NewDoc(QStringLiteral("/p/a.pas"));
  NewDoc(QStringLiteral("/p/b.pas"));
  host.calls.clear();
  for (TCommand c : {TCommand::Undo, TCommand::Redo, CopyRTF, NewComment, TCommand::Paste})
    host.enabled[c] = true;
  a->Enter();
  a->UpdateState();
  EXPECT_EQ(host.active, a);
  EXPECT_EQ(host.caption, QStringLiteral("Velmora - /p/a.pas"));
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("select 1"), QStringLiteral("menus")}));
  EXPECT_FALSE(host.enabled[TCommand::Undo]);
  EXPECT_FALSE(host.enabled[TCommand::Redo]);
  EXPECT_FALSE(host.enabled[CopyRTF]);
  EXPECT_TRUE(host.enabled[NewComment]);      // the kind's own enabling
  EXPECT_TRUE(host.enabled[TCommand::Paste]); // the base leaves paste to the kind
}

TEST_F(DocumentHostTest, EnterEmptiesTheStructureWindowOfThePreviousDocument) {
  struct Spy : IStructureWindow {
    int clears = 0;
    void init(QTreeWidget *, TFFormular *) override {}
    void Clear() override { ++clears; }
  } spy;
  SetStructureWindow(&spy);
  NewDoc(QStringLiteral("/p/diagram.jsd"))->Enter();
  EXPECT_EQ(spy.clears, 1);
  SetStructureWindow(nullptr);
}

TEST_F(DocumentHostTest, OpenWindowPlacesTheDocumentInTheHostsPanel) {
  TFFormular *f = NewDoc(QStringLiteral("/p/a.pas"));
  f->ToMainPanel();
  ASSERT_TRUE(f->HasParent());
  EXPECT_EQ(f->Frame()->mdiArea(), host.panel);
  f->HideDoc();
  host.calls.clear();
  f->OpenWindow();
  EXPECT_TRUE(f->DocVisible());
  EXPECT_EQ(host.calls.value(0), QStringLiteral("addtab 1"));
}

// An open document of the file comes forward, even one whose file is no longer on the disk, and
// is not opened a second time; another file is opened and heads the file history.
TEST_F(DocumentHostTest, ShowFileBringsTheOpenDocumentForwardElseOpensTheFile) {
  TFFormular *gone = NewDoc(QStringLiteral("/no/such/folder/gone.pas"));
  gone->ToMainPanel();
  gone->HideDoc();
  host.calls.clear();
  EXPECT_FALSE(ShowFile(QStringLiteral("/no/such/folder/gone.pas")));
  EXPECT_TRUE(gone->DocVisible());
  EXPECT_TRUE(host.opened.isEmpty());
  EXPECT_FALSE(host.calls.contains(QStringLiteral("history /no/such/folder/gone.pas")));

  EXPECT_TRUE(ShowFile(QStringLiteral("/p/b.pas")));
  EXPECT_EQ(host.opened, QStringList{QStringLiteral("/p/b.pas")});
  EXPECT_TRUE(host.calls.contains(QStringLiteral("history /p/b.pas")));
}

TEST(DocumentWithoutHost, StandsAloneWithoutCallingOut) {
  SetDocumentHost(nullptr);
  TFFormular f(nullptr);
  f.Pathname = QStringLiteral("/p/Datei1.pas");
  EXPECT_EQ(f.Number, 0);
  EXPECT_FALSE(f.DefaultFilename());
  f.setModified(true);
  EXPECT_TRUE(f.Modified());
  f.OpenWindow();
  f.ToMainPanel();
  EXPECT_FALSE(f.HasParent());
}

// Without a main window the documents' calls land in a host that does nothing: it lists and
// shows nothing, a window alone counts as the one in front, and a save asked of it is the
// document's own, whose failure keeps the changes.
TEST(DocumentWithoutHost, TheHostThatDoesNothingStandsIn) {
  struct SavingDoc : TFFormular {
    SavingDoc() : TFFormular(nullptr) {}
    int saves = 0;
    bool writable = true;
    void Save(bool) override {
      ++saves;
      if (writable)
        SetModified(false);
    }
  };
  TRecordingHost recording;
  SetDocumentHost(&recording);
  SetDocumentHost(nullptr);
  IDocumentHost *host = DocumentHost();
  ASSERT_NE(host, nullptr);
  SavingDoc f;
  EXPECT_TRUE(host->Documents().isEmpty());
  EXPECT_EQ(host->MainWindow(), nullptr);
  EXPECT_EQ(host->DocumentPanel(), nullptr);
  EXPECT_EQ(host->ActiveDocument(), nullptr);
  EXPECT_FALSE(host->IsClosing());
  EXPECT_TRUE(f.InFront());
  EXPECT_TRUE(recording.docs.isEmpty()); // the host set before is out of the way
  EXPECT_EQ(f.myActiveControl(), nullptr);

  f.setModified(true);
  EXPECT_TRUE(host->DoSave(&f, true));
  EXPECT_EQ(f.saves, 1);
  EXPECT_FALSE(f.Modified());
  f.writable = false;
  f.setModified(true);
  EXPECT_FALSE(host->DoSave(&f, true));
  EXPECT_TRUE(f.Modified());
  f.Enter();
  f.FormMouseActivate();
  EXPECT_EQ(f.Number, 0);
}

} // namespace
