#pragma once
// A main window per test and a document kind that records what the main window asks of it.
#include "document/TFFormular.h"
#include "shell/TFJava.h"

#include <QStringList>
#include <gtest/gtest.h>
#include "structogram/core/StructogramTag.h"
#include "uml/core/UMLTag.h"

class TFakeDoc : public TFFormular {
public:
  TFakeDoc(int tag, const QString &type, const QString &path);
  QString getFormType() override { return type; }
  using TFFormular::JoinTabs; // the kind has given it its content
  // What only some kinds answer, a fake answers as the registration of its tag's kind does: a
  // class diagram outlines classes of source files (here of none) and is saved under another
  // name as a class diagram; a structogram exports.
  void Save(bool MitBackup) override;
  void SetFontSize(int Delta) override { fontDelta += Delta; }
  void ReleaseWindow(bool aFree) override {
    if (aFree)
      released = true;
  }
  QString type;
  QStringList *journal = nullptr; // shared record of saves and closes, in order
  int saves = 0;
  bool lastBackup = false;
  int fontDelta = 0;
  bool released = false;
  void FormClose(TCloseAction &aAction) override;
};

// Writes a file with the content and returns its path.
QString WriteFile(const QString &path, const QByteArray &content = QByteArray());

class ShellTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // A document of the kind with its content, so it has a tab and a window-menu entry.
  TFakeDoc *AddDoc(const QString &path, int tag = 1, const QString &type = QStringLiteral("%E%"));
  QStringList WindowEntries() const; // captions of the document entries of the window menu
  TFJava *java = nullptr;
  QStringList journal;
};
