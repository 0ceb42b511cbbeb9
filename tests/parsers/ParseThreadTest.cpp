#include "ParserTestSupport.h"
#include "kivmodel/Model/IObjectModelListener.h"
#include "parsers/TJavaImporter.h"
#include "parsers/TJavaParser.h"
#include "parsers/TParseThread.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include "common/TestDir.h"
#include <atomic>
#include <gtest/gtest.h>

namespace {
// An editor window as the parse thread sees it.
class Editor : public IParseTarget {
public:
  Editor(QString path, QString text) : path(std::move(path)), text(std::move(text)) {}
  QString ParsePathname() const override { return path; }
  QString ParseText() const override { return text; }
  bool NeedsParsing() const override { return needs; }
  void SetNeedsParsing(bool Value) override { needs = Value; }
  TObjectModel *ParseModel() override { return &model; }

  QString path, text;
  std::atomic<bool> needs{true};
  TObjectModel model;
};

// Many classes with bodies: a parse that takes a while.
QString LargeSource(int classes) {
  QString s;
  for (int i = 0; i < classes; ++i)
    s += QStringLiteral("class C%1 { int x; void m(int a) { for (int i = 0; i < a; i++) { x += i; } } }\n").arg(i);
  return s;
}

// Lets queued calls run until the condition holds or a few seconds passed.
bool SpinUntil(const std::function<bool()> &done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

int ClassCount(TObjectModel &model) {
  TUnitPackage *u = DefaultUnit(model);
  return u ? static_cast<int>(u->Classifiers().size()) : 0;
}
} // namespace

TEST(ParseThread, ParsesTheEditorsTextAndReportsOnTheCreatingThread) {
  struct Row {
    const char *path;
    bool parsed;
  } rows[] = {{"/src/A.java", true}, {"/src/B.JAVA", true}, {"/src/A.pas", false}, {"/src/A.txt", false}};
  for (const Row &r : rows) {
    Editor e(r.path, "class A { void run() {} }\nclass B extends A {}\n");
    bool terminated = false;
    Qt::HANDLE terminatedOn = nullptr;
    TParseThread t(&e, true, [&] {
      terminated = true;
      terminatedOn = QThread::currentThreadId();
    });
    t.WaitFor();
    EXPECT_EQ(t.State(), 3) << r.path;
    EXPECT_FALSE(t.Alive());
    EXPECT_EQ(e.NeedsParsing(), !r.parsed) << r.path;
    EXPECT_EQ(Find(e.model, "B") != nullptr, r.parsed) << r.path;
    EXPECT_EQ(t.TakeParser() != nullptr, r.parsed) << r.path;
    ASSERT_TRUE(SpinUntil([&] { return terminated; })) << r.path;
    EXPECT_EQ(terminatedOn, QThread::currentThreadId());
    t.SetState(0);
    EXPECT_EQ(t.State(), 0);
  }
}

TEST(ParseThread, AnAbortLeavesTheEditorToBeParsedAgain) {
  Editor e("/src/Big.java", LargeSource(20000));
  TParseThread t(&e, true);
  t.SetAbort(true);
  EXPECT_TRUE(t.Abort());
  t.WaitFor();
  EXPECT_EQ(t.State(), 3);
  EXPECT_TRUE(e.NeedsParsing());
  EXPECT_LT(ClassCount(e.model), 20000);

  Editor f("/src/Big.java", LargeSource(300));
  TParseThread fixed(&f, false);
  fixed.SetAbort(true); // not abortable: runs to its end
  EXPECT_FALSE(fixed.Abort());
  fixed.WaitFor();
  EXPECT_FALSE(f.NeedsParsing());
  EXPECT_TRUE(Find(f.model, "C299"));
}

namespace {
// Raises when the model tells of a change, as a failing listener would.
class Raising : public IObjectModelListener {
public:
  bool Supports(TListenerIdentity) const override { return true; }
  void Change(TModelEntity *) override { throw EModelError(QStringLiteral("a listener failed")); }
};
} // namespace

TEST(ParseThread, AParseThatRaisesEndsDoneAndKeepsTheEditorToBeParsed) {
  Editor e("/src/A.java", "class A {}");
  Raising raising;
  e.model.AddListener(&raising);
  TParseThread t(&e, true);
  t.WaitFor();
  e.model.RemoveListener(&raising);
  EXPECT_EQ(t.State(), 3);
  EXPECT_TRUE(e.NeedsParsing());
  EXPECT_EQ(t.ErrorText(), QStringLiteral("a listener failed"));
}

// A text nested deeper than the parser reads ends its parse with the message, and the editor is
// not parsed again and again for it: the same text would end at the same place.
TEST(ParseThread, ATextNestedTooDeepEndsWithItsMessageOnce) {
  Editor e("/src/A.java", "class A {\n  int k;\n  " + QStringLiteral("List<").repeated(50000) + "X" +
                              QString(50000, QLatin1Char('>')) + " f;\n}\n");
  TParseThread t(&e, true);
  t.WaitFor();
  EXPECT_EQ(t.State(), 3);
  EXPECT_FALSE(e.NeedsParsing());
  EXPECT_TRUE(t.ErrorText().startsWith(QStringLiteral("Zu tief verschachtelt"))) << qPrintable(t.ErrorText());
  EXPECT_TRUE(t.ErrorText().contains(QStringLiteral("/src/A.java, Zeile 3"))) << qPrintable(t.ErrorText());
  EXPECT_TRUE(Find(e.model, "A"));
}

// Typing while parsing: every key press aborts the running parse and restarts it, while the GUI
// thread imports Java files into a diagram's model. Run under the thread sanitizer, this must
// stay quiet.
TEST(ParseThread, TypingWhileParsingBesideAnImport) {
  TTestDir dir;
  QStringList files;
  for (int i = 0; i < 20; ++i) {
    const QString path = dir.filePath(QStringLiteral("p/F%1.java").arg(i));
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("package p;\nimport java.util.*;\npublic class F%1 extends F%2 { List<String> l; }\n")
                .arg(i)
                .arg((i + 1) % 20)
                .toUtf8());
    files << path;
  }
  Editor e(dir.filePath("p/Edited.java"), "package p;\n" + LargeSource(2000));
  std::unique_ptr<TParseThread> thread;
  for (int key = 0; key < 20; ++key) {
    if (thread && thread->Alive()) {
      thread->SetAbort(true);
      thread->WaitFor();
    }
    e.text += QStringLiteral("class K%1 {}\n").arg(key);
    e.needs = true;
    thread = std::make_unique<TParseThread>(&e, true);
    TObjectModel diagram;
    TJavaImporter importer(&diagram, new TFileProvider);
    importer.BuildModelFrom(files);
    EXPECT_TRUE(Find(diagram, "p.F3"));
  }
  thread->WaitFor();
  EXPECT_FALSE(e.NeedsParsing());
  EXPECT_TRUE(Find(e.model, "p.K19"));
}
