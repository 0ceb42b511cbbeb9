#pragma once
// A structogram window in a recording host with a configuration of its own, and the mouse
// gestures the tests drive it with.
#include "config/TFKonfiguration.h"
#include "platform/ScriptedDialogs.h"
#include "structogram/TFStructogram.h"
#include "structogram/core/TStrElement.h"
#include "tests/config/ConfigSandbox.h"
#include "tests/document/RecordingHost.h"

#include <QFile>
#include "common/TestDir.h"
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

// A host that opens structograms, names new files in the test's folder and saves through the
// document.
class TStructogramHost : public TRecordingHost {
public:
  QStringList opened;
  bool OpenFile(const QString &p) override {
    opened << p;
    if (!p.endsWith(QLatin1String(".jsg")))
      return true;
    auto *s = new TFStructogram(&window);
    return s->Open(p);
  }
  QString getFilename(const QString &ext) override { return folder + QStringLiteral("/Datei1") + ext; }
  int saves = 0;
  bool DoSave(TFFormular *f, bool backup) override {
    ++saves;
    f->Save(backup);
    return !f->Modified();
  }
  QString folder;
};

class StructogramTest : public ::testing::Test {
protected:
  ConfigSandbox world;
  TTestDir dir;
  TStructogramHost host;
  TFKonfiguration *config = nullptr;

  void SetUp() override {
    config = new TFKonfiguration(nullptr, {}, world.prog);
    config->Init();
    config->StructogramFont = QFont(QStringLiteral("DejaVu Sans"), 12);
    config->StructogramShadowWidth = 3;
    host.folder = dir.path();
    SetDocumentHost(&host);
    host.window.resize(1000, 700);
    host.panel->setGeometry(0, 0, 1000, 700);
    host.window.show();
  }
  void TearDown() override {
    for (TFFormular *f : QList<TFFormular *>(host.docs))
      delete f;
    SetDocumentHost(nullptr);
    delete config;
  }

  QString Path(const QString &name) const { return dir.filePath(name); }

  // A new window of the path, laid out and shown.
  TFStructogram *NewWindow(const QString &name = QStringLiteral("Sort.jsg")) {
    auto *w = new TFStructogram(&host.window);
    w->Pathname = Path(name);
    w->New();
    QCoreApplication::processEvents();
    return w;
  }
  // A window whose algorithm is generated from Pascal statements.
  TFStructogram *FromPascal(const QString &source, const QString &name = QStringLiteral("Sort.jsg")) {
    auto *w = new TFStructogram(&host.window);
    w->Pathname = Path(name);
    w->FromText(source);
    QCoreApplication::processEvents();
    return w;
  }

  static QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The elements of a diagram's top chain.
  static QList<TStrElement *> Chain(const TStrList *d) {
    QList<TStrElement *> l;
    for (TStrElement *e = d->next; e; e = e->next)
      l << e;
    return l;
  }
  static QStringList Texts(const TStrList *d) {
    QStringList l;
    for (TStrElement *e = d->next; e; e = e->next)
      l << e->text;
    return l;
  }

  static QPoint Mid(const TRect &r, int dy = 0) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 + dy); }

  // The point of one widget as another widget's coordinates.
  static QPoint At(QWidget *from, QPoint p, QWidget *to) { return to->mapFromGlobal(from->mapToGlobal(p)); }

  static QToolButton *Button(TFStructogram *w, QAction *a) {
    return qobject_cast<QToolButton *>(w->ToolBarPanel->widgetForAction(a));
  }

  // Press on a widget, move in steps to a point of another widget, release there; the events go
  // to the pressed widget, as the mouse grab of a press sends them.
  // The points are taken on the screen, since a dragged picture moves under the mouse.
  static void Drag(QWidget *pressed, QPoint from, QWidget *over, QPoint to) {
    const QPoint start = pressed->mapToGlobal(from), end = over->mapToGlobal(to);
    QTest::mousePress(pressed, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
      QTest::mouseMove(pressed, pressed->mapFromGlobal(start + (end - start) * i / 4));
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFromGlobal(end));
  }
};
