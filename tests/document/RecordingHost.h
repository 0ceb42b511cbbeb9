/*
 * Stands in for the main window, so that documents can be created, changed and closed without the
 * program. Forms report to the host, which keeps them in a list, tracks the active one and writes
 * selected events as short strings that a test compares in order. Requests to open files or run
 * commands are recorded but not carried out. The fixture installs the host before the test body
 * and withdraws it after the remaining forms are deleted.
 */
#pragma once
// A document host that records what documents ask of it, for tests of the document floor.
#include "document/IDocumentHost.h"
#include "document/TTextDocuments.h"
#include "document/TFFormular.h"

#include <QMdiArea>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

class TRecordingHost : public IDocumentHost {
public:
  QWidget window;
  // Belongs to window, which must be declared before it. Forms still in the panel would be deleted
  // with window, after docs and tabs are gone, so tests delete them earlier.
  QMdiArea *panel = new QMdiArea(&window);
  QList<TFFormular *> docs;
  TFFormular *active = nullptr;
  int counter = 0;
  QStringList calls;
  std::map<TCommand, bool> enabled;
  QString caption;

  // Numbers count up from 1 and are not reused: after three forms, closing the second still gives
  // the next one 4.
  int DocumentCreated(TFFormular *f) override {
    docs.append(f);
    active = f;
    return ++counter;
  }
  // Leaves no entry in calls and clears active only if it was this form, while DocumentClosed
  // records "closed" and clears active in either case.
  void ForgetDocument(TFFormular *f) override {
    docs.removeAll(f);
    tabs.erase(f);
    if (active == f)
      active = nullptr;
  }
  void DocumentClosed(TFFormular *f) override {
    calls << "closed";
    docs.removeAll(f);
    tabs.erase(f);
    active = nullptr;
    caption = Caption(nullptr);
  }
  QList<TFFormular *> Documents() override { return docs; }
  TFFormular *ActiveDocument() override { return active; }
  // A null form records no "select" but still resets the tool to -1 and the caption to the bare
  // name.
  void SetActiveDocument(TFFormular *f) override {
    if (f)
      calls << QStringLiteral("select %1").arg(f->Number);
    active = f;
    tool = -1;
    caption = Caption(f);
  }
  // What the host last took from each document: in the tabs, modified, path. It records the
  // changes as the main window's tab bar would show them.
  struct TTabState {
    bool inTabs = false, modified = false;
  };
  std::map<const TFFormular *, TTabState> tabs;
  void DocumentChanged(TFFormular *f) override {
    // A form not seen before starts as not in the tabs and unmodified, so only differences from
    // that are recorded. If form 2 is in the tabs, its first report adds "addtab 2" and an
    // unchanged second report adds nothing.
    TTabState &t = tabs[f];
    if (f->InTabs() != t.inTabs)
      calls << QStringLiteral("%1 %2").arg(f->InTabs() ? "addtab" : "deltab").arg(f->Number);
    t.inTabs = f->InTabs();
    if (f->GetModified() != t.modified)
      calls << QStringLiteral("modified %1 %2").arg(f->Number).arg(f->GetModified());
    t.modified = f->GetModified();
    if (f == active)
      caption = Caption(f);
  }
  static QString Caption(const TFFormular *f) {
    return f && !f->Pathname.isEmpty() ? QStringLiteral("Velmora - ") + f->Pathname : QStringLiteral("Velmora");
  }
  TFFormular *getSelectedTabForm() override { return nullptr; }
  QStringList opened;
  bool OpenFile(const QString &p) override {
    opened << p;
    return true;
  }
  QStringList openedAs; // "tag path"
  // Gives no form back, so a caller gets null even though the request was recorded, for example as
  // "2 /p/a.uml".
  TFFormular *OpenDocument(int Kind, const QString &p, const QString &) override {
    openedAs << QStringLiteral("%1 %2").arg(Kind).arg(p);
    return nullptr;
  }
  bool IsClosing() const override { return false; }
  int tool = -1;
  int ActiveTool() const override { return tool; }
  TTextDocuments texts;
  TTextDocuments &TextDocuments() override { return texts; }
  QWidget *MainWindow() override { return &window; }
  QMdiArea *DocumentPanel() override { return panel; }
  void RefreshMenus(TMenuRefresh When) override {
    if (When == TMenuRefresh::Now)
      calls << "menus";
  }
  void SetCommandEnabled(TCommand c, bool e) override { enabled[c] = e; }
  // A command that was never set reads as disabled, because the lookup inserts false for it; this
  // is also why the method is not const.
  bool CommandEnabled(TCommand c) { return enabled[c]; }
  void TriggerCommand(TCommand) override {}
  QString CommandShortcutText(TCommand) override { return QString(); }
  QList<TCommand> run;
  void RunCommand(TCommand c) override { run << c; }
  bool DoSave(TFFormular *, bool) override { return true; }
  void RearrangeFileHistory(const QString &f) override { calls << "history " + f; }
  QString DefaultNamePrefix() override { return QStringLiteral("Datei"); }
  void StatusMessage(const QString &, int) override {}
  void SearchText(QWidget *, TSearchStep) override {}
};

// A test of documents in the recording host, its window shown; the documents left are freed.
class TRecordingHostTest : public ::testing::Test {
protected:
  TRecordingHost host;
  void SetUp() override {
    SetDocumentHost(&host);
    host.window.show();
  }
  void TearDown() override {
    // Walks a copy because deleted forms leave docs, and runs while the host is still installed to
    // hear of them.
    for (TFFormular *f : QList<TFFormular *>(host.docs))
      delete f;
    SetDocumentHost(nullptr);
  }
};
