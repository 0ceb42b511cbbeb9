#pragma once
// The host of a document that no main window holds (a window shown alone, a document opened
// headless): it lists nothing, opens nothing, shows nothing and answers every question as a
// program without a main window would, so documents call their host without asking first.
#include "document/IDocumentHost.h"
#include "document/TTextDocuments.h"

class TNullDocumentHost : public IDocumentHost {
public:
  int DocumentCreated(TFFormular *) override { return 0; }
  void ForgetDocument(TFFormular *) override {}
  void DocumentClosed(TFFormular *) override {}
  void DocumentChanged(TFFormular *) override {}
  QList<TFFormular *> Documents() override { return {}; }
  TFFormular *ActiveDocument() override { return nullptr; }
  void SetActiveDocument(TFFormular *) override {}
  TFFormular *getSelectedTabForm() override { return nullptr; }
  bool OpenFile(const QString &) override { return false; }
  TFFormular *OpenDocument(int, const QString &, const QString &) override { return nullptr; }
  bool IsClosing() const override { return false; }
  int ActiveTool() const override { return -1; }
  // The views of a file share its document here as in the program.
  TTextDocuments &TextDocuments() override { return texts_; }

  QWidget *MainWindow() override { return nullptr; }
  QMdiArea *DocumentPanel() override { return nullptr; }
  void RefreshMenus(TMenuRefresh) override {}

  void SetCommandEnabled(TCommand, bool) override {}
  void TriggerCommand(TCommand) override {}
  QString CommandShortcutText(TCommand) override { return QString(); }
  void RunCommand(TCommand) override {}

  // Nobody to ask about a default name or a change outside: the document writes its own file.
  bool DoSave(TFFormular *Form, bool WithBackup) override;
  void RearrangeFileHistory(const QString &) override {}

  // No prefix: no name is a default name.
  QString DefaultNamePrefix() override { return QString(); }

  void StatusMessage(const QString &, int) override {}

  void SearchText(QWidget *, TSearchStep) override {}

private:
  TTextDocuments texts_;
};
