/*
 * Gives shell tests a main window and documents whose saves are only counted and noted. Documents
 * added through the fixture share one journal, so a test can check the order of saves and closes
 * across them.
 */
#include "ShellTestSupport.h"

#include "shell/TTabBar.h"
#include "MainWindowSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>

TFakeDoc::TFakeDoc(int tag, const QString &type_, const QString &path) : TFFormular(FJava), type(type_) {
  FormTag = tag;
  Pathname = path;
  ToMainPanel();
}

void TFakeDoc::Save(bool MitBackup) {
  ++saves;
  lastBackup = MitBackup;
  if (journal)
    journal->append(QStringLiteral("save ") + Pathname);
  setModified(false);
}

void TFakeDoc::FormClose(TCloseAction &aAction) {
  // Noted before the base class runs, so the entry stands whatever aAction becomes.
  if (journal)
    journal->append(QStringLiteral("close ") + Pathname);
  TFFormular::FormClose(aAction);
}

void ShellTest::SetUp() { java = NewShownMainWindow(); }

void ShellTest::TearDown() {
  delete java;
  QApplication::processEvents();
}

TFakeDoc *ShellTest::AddDoc(const QString &path, int tag, const QString &type) {
  auto *d = new TFakeDoc(tag, type, path);
  d->journal = &journal;
  d->JoinTabs();
  d->Enter();
  return d;
}

QStringList ShellTest::WindowEntries() const {
  QStringList out;
  const QList<QAction *> items = java->Menus.MIWindow->actions();
  // Skips the first twelve actions: a menu of 14 gives two texts, one of 12 or fewer none.
  for (int i = 12; i < items.size(); ++i)
    out << items[i]->text();
  return out;
}

// Replaces any earlier content; the path comes back even if the open fails.
QString WriteFile(const QString &path, const QByteArray &content) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(content);
  return path;
}
