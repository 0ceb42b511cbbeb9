#pragma once
// The main window with real source editors and a configuration in a throw-away world, and what
// its tests do there: files in a folder of their own, the documents shown, starts with units,
// two files compared, text typed.
#include "ShellTestSupport.h"
#include "common/TestDir.h"

#include "compare/TFTextDiff.h"
#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "shell/TTabBar.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QMdiArea>
#include <QPair>
#include <QTimer>

class EditorShellTest : public ShellTest {
protected:
  void SetUp() override {
    for (const char *v : {"VELMORA_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      saved_.append({v, qgetenv(v)});
      qputenv(v, (world.path() + u'/' + QString::fromLatin1(v)).toUtf8());
    }
    QDir().mkpath(world.path() + QStringLiteral("/VELMORA_REGISTRY_DIR"));
    ShellTest::SetUp();
    config = new TFKonfiguration(nullptr, {}, world.path() + QStringLiteral("/prog/"));
    config->Init();
    config->Sourcepath = files.path();
  }
  void TearDown() override {
    ShellTest::TearDown();
    delete config;
    for (const auto &s : saved_)
      qputenv(s.first, s.second);
  }
  QString File(const QString &name, const QByteArray &content = "x\n") {
    return WriteFile(files.filePath(name), content);
  }
  // The document whose window is in front at the centre of the document panel: what the user
  // sees there, whatever the tab bar and the caption say.
  TFFormular *ShownDocument() {
    QWidget *viewport = java->MainPanel->viewport();
    for (QWidget *w = viewport->childAt(viewport->rect().center()); w; w = w->parentWidget())
      if (auto *f = qobject_cast<TFFormular *>(w))
        return f;
    return nullptr;
  }
  QStringList TabPaths() {
    QStringList out;
    for (int i = 0; i < java->myTabBar->count(); ++i)
      out << java->myTabBar->Data(i)->path;
    return out;
  }
  // A start with n units on the command line, each with a class T<prefix><i> and the comment
  // "// mark <i>" on line 5.
  QStringList StartWithUnits(const QString &prefix, int n) {
    java->Init();
    java->Timer->stop();
    QStringList paths;
    for (int i = 0; i < n; ++i)
      paths << File(QStringLiteral("%1%2.pas").arg(prefix, QString::number(i)),
                    QStringLiteral("unit %1%2;\ninterface\ntype\n  T%3%2 = class\n    F: Integer; // mark %2\n"
                                   "  end;\nimplementation\nend.\n")
                        .arg(prefix, QString::number(i), prefix.toUpper())
                        .toUtf8());
    java->CommandLineFiles = paths;
    java->OpenFiles();
    QApplication::processEvents();
    SettleParses();
    return paths;
  }
  // Until every editor's parse on its own thread is through and taken over.
  static void SettleParses() {
    QElapsedTimer t;
    t.start();
    const auto running = [] {
      for (QWidget *w : QApplication::allWidgets())
        if (auto *e = qobject_cast<TFEditForm *>(w); e && e->PascalParseRunning())
          return true;
      return false;
    };
    while (running() && t.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Editors of two files, in this order, and the comparison of their files in front.
  struct Compared {
    QString a, b;
    TFEditForm *ea = nullptr, *eb = nullptr;
    TFTextDiff *diff = nullptr;
  };
  Compared CompareTwoFiles(const QString &nameA, const QByteArray &textA, const QString &nameB,
                           const QByteArray &textB) {
    Compared c;
    c.a = File(nameA, textA);
    c.b = File(nameB, textB);
    java->Open(c.a);
    java->Open(c.b);
    c.ea = qobject_cast<TFEditForm *>(java->TDIEditFormGet(0));
    c.eb = qobject_cast<TFEditForm *>(java->TDIEditFormGet(1));
    java->MICompareClick();
    c.diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
    return c;
  }
  // Text typed at the start of an editor, which is then modified.
  static void TypeAtStart(TFEditForm *e, const QString &text) {
    e->Editor->SetCaretXY(1, 1);
    e->Editor->insert(text);
    e->SetModified(true);
  }
  TTestDir world, files;
  TFKonfiguration *config = nullptr;
  QList<QPair<const char *, QByteArray>> saved_;
};
