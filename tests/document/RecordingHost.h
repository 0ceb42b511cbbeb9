#pragma once
// A document host that records what documents ask of it, for tests of the document floor.
#include "document/IDocumentHost.h"
#include "document/TFFormular.h"

#include <QMdiArea>
#include <QStringList>
#include <QWidget>
#include <map>

class TRecordingHost : public IDocumentHost {
public:
  QWidget window;
  QMdiArea *panel = new QMdiArea(&window);
  QList<TFFormular *> docs;
  TFFormular *active = nullptr;
  int counter = 0;
  QStringList calls;
  std::map<TCommand, bool> enabled;
  bool acceptDefault = false;
  QString caption;

  int DocumentCreated(TFFormular *f) override {
    docs.append(f);
    active = f;
    return ++counter;
  }
  void ForgetDocument(TFFormular *f) override {
    docs.removeAll(f);
    if (active == f)
      active = nullptr;
  }
  void DocumentClosed(TFFormular *f) override {
    calls << "closed";
    docs.removeAll(f);
    active = nullptr;
  }
  QList<TFFormular *> Documents() override { return docs; }
  TFFormular *ActiveDocument() override { return active; }
  void SetActiveDocument(TFFormular *f) override {
    active = f;
    tool = -1;
  }
  TFFormular *getSelectedTabForm() override { return nullptr; }
  QStringList opened;
  bool OpenFile(const QString &p) override {
    opened << p;
    return true;
  }
  QStringList openedAs; // "tag path"
  TFFormular *OpenDocument(int Kind, const QString &p, const QString &) override {
    openedAs << QStringLiteral("%1 %2").arg(Kind).arg(p);
    return nullptr;
  }
  bool IsClosing() const override { return false; }
  int tool = -1;
  int ActiveTool() const override { return tool; }
  QWidget *MainWindow() override { return &window; }
  QMdiArea *DocumentPanel() override { return panel; }
  void SetMainCaption(const QString &c) override { caption = c; }
  void RefreshMenus(TMenuRefresh When) override {
    if (When == TMenuRefresh::Now)
      calls << "menus";
  }
  void AddToWindowMenuAndTabBar(int Nr, std::function<void()>, TFFormular *) override {
    calls << QStringLiteral("addtab %1").arg(Nr);
  }
  void DeleteTabAndWindow(int Nr) override { calls << QStringLiteral("deltab %1").arg(Nr); }
  void RenameTabAndWindow(int, const QString &) override {}
  void TabModified(int Nr, bool m) override { calls << QStringLiteral("modified %1 %2").arg(Nr).arg(m); }
  void SetSelectedTabAndWindow(int Nr) override { calls << QStringLiteral("select %1").arg(Nr); }
  void SetCommandEnabled(TCommand c, bool e) override { enabled[c] = e; }
  bool CommandEnabled(TCommand c) { return enabled[c]; }
  void TriggerCommand(TCommand) override {}
  QString CommandShortcutText(TCommand) override { return QString(); }
  QList<TCommand> run;
  void RunCommand(TCommand c) override { run << c; }
  bool DoSave(TFFormular *, bool) override { return true; }
  void RearrangeFileHistory(const QString &f) override { calls << "history " + f; }
  bool AcceptDefaultname() override { return acceptDefault; }
  QString DefaultNamePrefix() override { return QStringLiteral("Datei"); }
  void StatusMessage(const QString &, int) override {}
  void SearchText(QWidget *, TSearchStep) override {}
};
