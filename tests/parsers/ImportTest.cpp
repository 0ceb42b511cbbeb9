#include "ParserTestSupport.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "parsers/TDelphiImporter.h"
#include "platform/ScriptedDialogs.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "common/TestDir.h"
#include <gtest/gtest.h>
#include <ctime>
#include <thread>
#include <utime.h>

namespace {
QString Text(const TSourceStream &s) {
  if (!s || s->size() < 2)
    return QStringLiteral("<nothing>");
  return QString(reinterpret_cast<const QChar *>(s->constData()), s->size() / 2 - 1);
}

class EditorTexts : public IOpenEditorTexts {
public:
  QString path, text;
  bool EditorText(const QString &p, QObject *, QString &t) override {
    if (p != path)
      return false;
    t = text;
    return true;
  }
};

class ModelChanges : public IObjectModelListener {
public:
  int changes = 0;
  bool Supports(TListenerIdentity id) const override {
    return id == TListenerIdentity::IBeforeObjectModelListener || id == TListenerIdentity::IAfterObjectModelListener;
  }
  void Change(TModelEntity *) override { ++changes; }
};

struct ImportTest : ::testing::Test {
  TTestDir dir;
  QString Write(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }
};
} // namespace

TEST_F(ImportTest, LocateFileAlongTheSearchPath) {
  Write(QStringLiteral("a/x.pas"), "unit x;");
  Write(QStringLiteral("b/x.pas"), "unit x;");
  Write(QStringLiteral("c/y.pas"), "unit y;");
  TFileProvider p;
  p.AddSearchPath(dir.filePath(QStringLiteral("a")));
  p.AddSearchPath(dir.filePath(QStringLiteral("a/")));
  p.AddSearchPath(dir.filePath(QStringLiteral("b")));
  EXPECT_EQ(p.SearchPath.Count(), 2);
  EXPECT_EQ(p.LocateFile(QStringLiteral("x.pas")), dir.filePath(QStringLiteral("a/x.pas")));
  EXPECT_EQ(p.LocateFile(QStringLiteral("..\\b\\x.pas")), dir.filePath(QStringLiteral("b/x.pas")));
  EXPECT_EQ(p.LocateFile(dir.filePath(QStringLiteral("b/x.pas"))), dir.filePath(QStringLiteral("b/x.pas")));
  EXPECT_EQ(p.LocateFile(QStringLiteral("/nowhere/x.pas")), QString());
  EXPECT_EQ(p.SearchPath.Count(), 2);
  // A name not found is looked for again in the folders added to the search path since.
  EXPECT_EQ(p.LocateFile(QStringLiteral("y.pas")), QString());
  p.AddSearchPath(dir.filePath(QStringLiteral("c")));
  EXPECT_EQ(p.LocateFile(QStringLiteral("y.pas")), dir.filePath(QStringLiteral("c/y.pas")));
  EXPECT_EQ(p.LocateFile(QStringLiteral("x.pas")), dir.filePath(QStringLiteral("a/x.pas")));
  // The search path changed by hand: a folder it holds again is not added twice, one it lost is.
  p.SearchPath.Clear();
  p.SearchPath.Add(dir.filePath(QStringLiteral("b/")));
  p.AddSearchPath(dir.filePath(QStringLiteral("b")));
  p.AddSearchPath(dir.filePath(QStringLiteral("a")));
  ASSERT_EQ(p.SearchPath.Count(), 2);
  EXPECT_EQ(p.SearchPath.at(1), dir.filePath(QStringLiteral("a/")));
  EXPECT_EQ(p.LocateFile(QStringLiteral("x.pas")), dir.filePath(QStringLiteral("b/x.pas")));
}

// Folders are listed once and kept: a provider made later still sees a file added since, a link
// to a file counts as a file, a folder or a dangling link does not.
TEST_F(ImportTest, LocateFileSeesTheFolderAsItIsWhenTheProviderIsMade) {
  Write(QStringLiteral("a/x.pas"), "unit x;");
  QDir().mkpath(dir.filePath(QStringLiteral("a/sub.pas")));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a/x.pas")), dir.filePath(QStringLiteral("a/link.pas"))));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a/none.pas")), dir.filePath(QStringLiteral("a/dangling.pas"))));
  const QString folder = dir.filePath(QStringLiteral("a"));
  {
    TFileProvider p;
    p.AddSearchPath(folder);
    EXPECT_EQ(p.LocateFile(QStringLiteral("y.pas")), QString());
    EXPECT_EQ(p.LocateFile(QStringLiteral("link.pas")), folder + QStringLiteral("/link.pas"));
    EXPECT_EQ(p.LocateFile(QStringLiteral("sub.pas")), QString());
    EXPECT_EQ(p.LocateFile(QStringLiteral("dangling.pas")), QString());
  }
  Write(QStringLiteral("a/y.pas"), "unit y;");
  TFileProvider p;
  p.AddSearchPath(folder);
  EXPECT_EQ(p.LocateFile(QStringLiteral("y.pas")), folder + QStringLiteral("/y.pas"));
  EXPECT_EQ(p.LocateFile(QStringLiteral("x.pas")), folder + QStringLiteral("/x.pas"));
  // Folders below a listed one, as the listing tells them: a link to a folder leads into it, a
  // name that is none of its folders has no files, and a path with ".." is asked for as it is.
  QDir().mkpath(dir.filePath(QStringLiteral("b")));
  ASSERT_TRUE(QFile::link(folder, dir.filePath(QStringLiteral("b/to-a"))));
  TFileProvider q;
  q.AddSearchPath(dir.filePath(QStringLiteral("b")));
  EXPECT_EQ(q.LocateFile(QStringLiteral("to-a/y.pas")), dir.filePath(QStringLiteral("b/to-a/y.pas")));
  EXPECT_EQ(q.LocateFile(QStringLiteral("nowhere/y.pas")), QString());
  EXPECT_EQ(q.LocateFile(QStringLiteral("to-a/sub.pas/../x.pas")), dir.filePath(QStringLiteral("b/to-a/x.pas")));
  // A link to a folder not made yet: once it is, a later provider finds its files, though the
  // link's folder did not change.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("later")), dir.filePath(QStringLiteral("b/to-later"))));
  // Changed long enough ago for its listing to be kept.
  const utimbuf past{std::time(nullptr) - 60, std::time(nullptr) - 60};
  ASSERT_EQ(::utime(QFile::encodeName(dir.filePath(QStringLiteral("b"))).constData(), &past), 0);
  {
    TFileProvider before;
    before.AddSearchPath(dir.filePath(QStringLiteral("b")));
    EXPECT_EQ(before.LocateFile(QStringLiteral("to-later/x.pas")), QString());
  }
  Write(QStringLiteral("later/x.pas"), "unit x;");
  TFileProvider after;
  after.AddSearchPath(dir.filePath(QStringLiteral("b")));
  EXPECT_EQ(after.LocateFile(QStringLiteral("to-later/x.pas")), dir.filePath(QStringLiteral("b/to-later/x.pas")));
}

// What asking every folder of the search path in turn finds: the first folder whose path joined
// to the name is a file (or a link to one).
static QString FirstAlongThePath(const TFileProvider &p, const QString &name) {
  for (int i = 0; i < p.SearchPath.Count(); ++i)
    if (QFileInfo(p.SearchPath.at(i) + name).isFile())
      return QDir::cleanPath(p.SearchPath.at(i) + name);
  return QString();
}

// A name is looked for only in the folders that hold its first part; the answer stays the one of
// asking every folder in turn: through links to folders and files, past missing folders, files
// where folders are looked for and dangling links, for names of another case, with "." and ".."
// parts, and for names asked again once the search path grew or the folders changed.
TEST_F(ImportTest, LocateFileFindsWhatAskingEveryFolderInTurnFinds) {
  for (const char *file : {"p1/java/util/Map.java", "p2/java/util/List.java", "p2/java/util/Map.java",
                           "p3/Java/util/Set.java", "p3/x.pas", "p4/java", "p6/sub/deeper/z.pas", "p6/sub/q.pas"})
    Write(QString::fromLatin1(file), "x");
  QDir().mkpath(dir.filePath(QStringLiteral("p5")));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("p2/java")), dir.filePath(QStringLiteral("p5/java"))));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("p5/gone"))));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("p3/x.pas")), dir.filePath(QStringLiteral("p6/y.pas"))));
  // A folder that can be passed through but not listed (not so for the super-user).
  Write(QStringLiteral("p7/x.pas"), "x");
  QFile::setPermissions(dir.filePath(QStringLiteral("p7")), QFileDevice::ExeOwner | QFileDevice::WriteOwner);
  const QStringList folders = {QStringLiteral("p1"),
                               QStringLiteral("missing"),
                               QStringLiteral("p4"),
                               QStringLiteral("p5"),
                               QStringLiteral("p4/java"),
                               QStringLiteral("p7"),
                               QStringLiteral("p3"),
                               QStringLiteral("p6"),
                               QStringLiteral("p6/sub"),
                               QStringLiteral("p2/java"),
                               QStringLiteral("p5/java/../../p3/Java"),
                               QStringLiteral("p1//java/./util"),
                               QStringLiteral("p2")};
  const QStringList names = {QStringLiteral("java/util/Map.java"),
                             QStringLiteral("java/util/List.java"),
                             QStringLiteral("java/util/Set.java"),
                             QStringLiteral("Java/util/Set.java"),
                             QStringLiteral("x.pas"),
                             QStringLiteral("X.pas"),
                             QStringLiteral("y.pas"),
                             QStringLiteral("q.pas"),
                             QStringLiteral("java"),
                             QStringLiteral("java/util"),
                             QStringLiteral("util/Map.java"),
                             QStringLiteral("util/Set.java"),
                             QStringLiteral("Map.java"),
                             QStringLiteral("gone/x.pas"),
                             QStringLiteral("gone"),
                             QStringLiteral("../p2/java/util/List.java"),
                             QStringLiteral("./x.pas"),
                             QStringLiteral("java//util/Map.java"),
                             QStringLiteral("java/./util/List.java"),
                             QStringLiteral("java/../java/util/List.java"),
                             QStringLiteral("sub/deeper/z.pas"),
                             QStringLiteral("deeper/z.pas"),
                             QStringLiteral("deeper/../q.pas"),
                             QStringLiteral("nowhere.pas"),
                             QStringLiteral("nowhere/x.pas"),
                             QStringLiteral("x.pas/"),
                             QStringLiteral("java/util/")};
  const auto compare = [&](TFileProvider &p, const char *when) {
    for (const QString &name : names)
      EXPECT_EQ(p.LocateFile(name), FirstAlongThePath(p, name)) << when << ": " << qPrintable(name);
  };
  // The search path grows between the look-ups; a located file's folder joins it as well.
  TFileProvider p;
  for (const QString &f : folders.mid(0, 4))
    p.AddSearchPath(dir.filePath(f));
  compare(p, "first folders");
  for (const QString &f : folders.mid(4))
    p.AddSearchPath(dir.filePath(f));
  compare(p, "all folders");
  compare(p, "asked again");
  // Files and folders made since are found by a later provider, and then by the earlier one too.
  Write(QStringLiteral("missing/java/util/Set.java"), "x");
  Write(QStringLiteral("p1/java/util/Set.java"), "x");
  Write(QStringLiteral("p3/X.pas"), "x");
  QDir().mkpath(dir.filePath(QStringLiteral("none")));
  Write(QStringLiteral("none/x.pas"), "x");
  TFileProvider later;
  for (const QString &f : folders)
    later.AddSearchPath(dir.filePath(f));
  compare(later, "after changes");
  compare(p, "after changes, the earlier provider");
  QFile::setPermissions(dir.filePath(QStringLiteral("p7")),
                        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
}

TEST_F(ImportTest, LoadStreamDecodesAsTheEditorDoes) {
  struct Row {
    const char *name;
    QByteArray bytes;
    QString text;
  } rows[] = {
      {"utf8bom.pas",
       QByteArray("\xEF\xBB\xBF"
                  "a\xC3\xA4\nb"),
       QStringLiteral("a\u00E4\r\nb\r\n")},
      {"utf8.pas", QByteArray("\xC3\xA4\r"), QStringLiteral("\u00E4\r\n")},
      {"utf16.pas",
       QByteArray("\xFF\xFE"
                  "a\0\xE4\0",
                  6),
       QStringLiteral("a\u00E4\r\n")},
      {"ansi.pas", QByteArray("\xE4\x80\r\n"), QStringLiteral("\u00E4\u20AC\r\n")},
      {"empty.pas", QByteArray(), QString()},
  };
  TFileProvider p;
  for (const Row &r : rows)
    EXPECT_EQ(Text(p.LoadStream(Write(QString::fromLatin1(r.name), r.bytes))), r.text) << r.name;
  EXPECT_EQ(p.LoadedCount, 5);
  EXPECT_EQ(p.FWatched.Count(), 5);
  EXPECT_EQ(Text(p.LoadStream(dir.filePath(QStringLiteral("missing.pas")))), QStringLiteral("null"));
  EXPECT_FALSE(p.LoadStream(QString()));
  // Raw bytes only for a file whose own name ends in ".class".
  const QString cls = Write(QStringLiteral("A.class"), QByteArray("\xCA\xFE\xBA\xBE", 4));
  EXPECT_EQ(*p.LoadStream(cls), QByteArray("\xCA\xFE\xBA\xBE\0\0", 6));
  const QString bak = Write(QStringLiteral("x.classes/A.class.bak"), "ab");
  EXPECT_EQ(Text(p.LoadStream(bak)), QStringLiteral("ab\r\n"));
}

TEST(TextStreams, EveryLineEndsWithCRLF) {
  const std::pair<QByteArray, QString> rows[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\n", "a\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\rb\nc", "a\r\nb\r\nc\r\n"},
      {"a\r", "a\r\n"},
      {"a\r\r\nb\n\rc", "a\r\n\r\nb\r\n\r\nc\r\n"},
      {"\xE4\rx", "\u00E4\r\nx\r\n"},
  };
  for (const auto &[bytes, text] : rows) {
    const QByteArray stream = TFileProvider::DecodedStream(bytes);
    EXPECT_EQ(Text(TSourceStream(stream)), text) << bytes.toStdString();
    EXPECT_EQ(TFileProvider::WithCRLF(QString::fromLatin1(bytes)), text) << bytes.toStdString();
  }
}

// Long texts, so that line feeds fall on every place of the blocks the conversion takes at a
// time; a stream still held keeps its text while the next ones are made.
TEST(TextStreams, LongTextsEndEveryLineWithCRLFAndStreamsStayApart) {
  quint32 seed = 7;
  const auto next = [&](quint32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // plain ASCII with line feeds only, with every break, and with a letter that is no ASCII (ANSI)
  const char *const pieces[] = {"\n", "\n", "x", "abcdefghijklmnopq", " ", "\r\n", "\r", "\xE4"};
  const int kinds[] = {5, 7, 8};
  // Every line ended by CR LF, made the plain way.
  const auto expected = [](const QByteArray &bytes) {
    QString text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    if (!text.isEmpty() && !text.endsWith(u'\n'))
      text += u'\n';
    return text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  };
  QList<QByteArray> texts;
  for (int t = 0; t < 60; ++t) {
    QByteArray bytes;
    for (quint32 k = next(400); k > 0; --k)
      bytes += pieces[next(quint32(kinds[t % 3]))];
    texts << bytes;
  }
  const QByteArray first = TFileProvider::DecodedStream(texts[0]);
  for (const QByteArray &bytes : texts) {
    const QByteArray stream = TFileProvider::DecodedStream(bytes);
    EXPECT_EQ(Text(TSourceStream(stream)), expected(bytes)) << bytes.size();
    EXPECT_EQ(TFileProvider::WithCRLF(QString::fromLatin1(bytes)), expected(bytes)) << bytes.size();
  }
  EXPECT_EQ(Text(TSourceStream(first)), expected(texts[0]));
}

TEST_F(ImportTest, AnOpenEditorsTextComesBeforeTheFile) {
  const QString path = Write(QStringLiteral("u.pas"), "on disk");
  EditorTexts editors;
  editors.path = path;
  editors.text = QStringLiteral("unsaved");
  SetOpenEditorTexts(&editors);
  TFileProvider p;
  EXPECT_EQ(Text(p.LoadStream(path)), QStringLiteral("unsaved"));
  editors.text.clear();
  EXPECT_EQ(Text(p.LoadStream(path)), QStringLiteral("null"));
  SetOpenEditorTexts(nullptr);
  EXPECT_EQ(Text(p.LoadStream(path)), QStringLiteral("on disk\r\n"));
}

TEST_F(ImportTest, BuildModelFromFilesUnderOneLock) {
  const QString a = Write(QStringLiteral("a.pas"), "unit a; interface type TA = class end; implementation end.");
  const QString b = Write(QStringLiteral("b.pas"), "unit b; interface type TB = class(TA) end; implementation end.");
  TObjectModel model;
  ModelChanges changes;
  model.AddListener(&changes);
  RegisterImporters();
  const TIntegratorClass *kind = IntegratorRegistry().ImporterFor(QStringLiteral("/x/A.PAS"));
  ASSERT_TRUE(kind);
  EXPECT_EQ(kind->Name, QStringLiteral("TDelphiImporter"));
  EXPECT_EQ(IntegratorRegistry().ImporterFor(QStringLiteral("x.dpr")), kind);
  ASSERT_TRUE(IntegratorRegistry().ImporterFor(QStringLiteral("x.java")));
  EXPECT_EQ(IntegratorRegistry().ImporterFor(QStringLiteral("x.java"))->Name, QStringLiteral("TJavaImporter"));
  EXPECT_EQ(IntegratorRegistry().ImporterFor(QStringLiteral("x.Class"))->Name, QStringLiteral("TJavaClassImporter"));
  EXPECT_EQ(IntegratorRegistry().ImporterFor(QStringLiteral("x.txt")), nullptr);
  std::unique_ptr<TImportIntegrator> importer(kind->Create(&model, new TFileProvider));
  importer->BuildModelFrom(QStringList{a, b});
  EXPECT_EQ(changes.changes, 2);
  ASSERT_TRUE(Find(model, QStringLiteral("TB")));
  EXPECT_EQ(Find(model, QStringLiteral("TB"))->Ancestor(), Find(model, QStringLiteral("TA")));
  EXPECT_EQ(model.ModelRoot()->ConfigFile(), dir.filePath(QStringLiteral("a.uml")));
  EXPECT_EQ(model.ModelRoot()->Files.Count(), 2);
  const int loaded = importer->CodeProvider()->LoadedCount;
  importer->AddFileToModel(a); // already in the model's files: not read again
  EXPECT_EQ(importer->CodeProvider()->LoadedCount, loaded);
  model.RemoveListener(&changes);
}

TEST_F(ImportTest, ParseErrorsAreShownAndTheImportGoesOn) {
  const QString bad = Write(QStringLiteral("bad.pas"), "unit bad; interface type TX = class y; end;");
  const QString good =
      Write(QStringLiteral("good.pas"), "unit good; interface type TG = class end; implementation end.");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  TObjectModel model;
  TDelphiImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(QStringList{bad, good});
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.startsWith(QStringLiteral("bad: Ungültiges Attribut:")));
  EXPECT_TRUE(Find(model, QStringLiteral("TX")));
  EXPECT_TRUE(Find(model, QStringLiteral("TG")));
  EXPECT_EQ(model.Locked(), 0);
}

// Two files declaring the same class (a unit and its copy): the class is the first file's, with
// its members once and its own lines; the copy's bodies and lines do not reach it. The copy's
// classes stand beside it under their unit's name, with their own members and lines.
TEST_F(ImportTest, TheSameClassInTwoFilesStaysTheFirstFilesOwn) {
  const QByteArray unit = "unit %1;\ninterface\ntype\n  TList = class\n    FCount: Integer;\n"
                          "    procedure Add(x: Integer);\n  end;\n  IShow = interface\n    procedure Show;\n"
                          "  end;\nimplementation\n%2\nprocedure TList.Add(x: Integer);\nbegin\nend;\nend.\n";
  const QString a = Write(QStringLiteral("fgl.pp"), QString::fromLatin1(unit).arg("fgl", "").toLatin1());
  const QString b = Write(QStringLiteral("fgl2.pp"), QString::fromLatin1(unit).arg("fgl2", "\n\n\n\n").toLatin1());
  TObjectModel model;
  TDelphiImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(QStringList{a, b});
  const struct {
    const char *list, *show;
    QString file;
    int addLine, endLine;
  } units[] = {{"TList", "IShow", a, 13, 16}, {"fgl2.TList", "fgl2.IShow", b, 17, 20}};
  for (const auto &u : units) {
    SCOPED_TRACE(u.list);
    TClass *c = Find(model, QString::fromLatin1(u.list));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Pathname, u.file);
    QStringList features;
    for (TModelEntity *f : c->Features())
      features << f->Name();
    EXPECT_EQ(features, QStringList({"FCount", "Add"}));
    auto *add = Feature<TOperation>(c, QStringLiteral("Add"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->ImplementationStartLine(), u.addLine);
    EXPECT_EQ(c->StartImplementationLine, 11);
    EXPECT_EQ(c->EndImplementationLine, u.endLine);
    auto *i = Find<TInterface>(model, QString::fromLatin1(u.show));
    ASSERT_TRUE(i);
    EXPECT_EQ(i->Pathname, u.file);
    EXPECT_EQ(i->Features().size(), 1);
  }
}

// Inside the unit whose class goes by its unit's name, the bare name means that class: ancestors,
// field types, forward declarations and method bodies reach it, not the other unit's class. A
// third unit that names it with its unit reaches it too.
TEST_F(ImportTest, AClassBesideAnotherOfItsNameIsTheOneItsOwnUnitMeans) {
  const QString a =
      Write(QStringLiteral("cfga.pas"), "unit cfga;\ninterface\ntype\n  TConfig = class\n    FName: string;\n  end;\n"
                                        "implementation\nend.\n");
  const QString b = Write(QStringLiteral("cfgb.pas"),
                          "unit cfgb;\ninterface\ntype\n  TConfig = class;\n  TUser = class\n    FConfig: TConfig;\n"
                          "  end;\n  TConfig = class\n    FPath: string;\n    procedure Save;\n  end;\n"
                          "  TOwnConfig = class(TConfig)\n  end;\nimplementation\nprocedure TConfig.Save;\n"
                          "begin\nend;\nend.\n");
  const QString c =
      Write(QStringLiteral("user.pas"), "unit user;\ninterface\nuses cfga, cfgb;\ntype\n  TApp = class(cfgb.TConfig)\n"
                                        "    FOld: cfga.TConfig;\n  end;\nimplementation\nend.\n");
  TObjectModel model;
  TDelphiImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(QStringList{a, b, c});
  TClass *first = Find(model, QStringLiteral("TConfig")), *second = Find(model, QStringLiteral("cfgb.TConfig"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_TRUE(Feature<TAttribute>(first, QStringLiteral("FName")));
  EXPECT_FALSE(Feature<TAttribute>(first, QStringLiteral("FPath")));
  EXPECT_TRUE(Feature<TAttribute>(second, QStringLiteral("FPath")));
  auto *save = Feature<TOperation>(second, QStringLiteral("Save"));
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->hasSourceCode);
  TClass *userClass = Find(model, QStringLiteral("TUser"));
  ASSERT_TRUE(userClass);
  auto *field = Feature<TAttribute>(userClass, QStringLiteral("FConfig"));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->TypeClassifier(), second);
  TClass *own = Find(model, QStringLiteral("TOwnConfig"));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Ancestor(), second);
  TClass *app = Find(model, QStringLiteral("TApp"));
  ASSERT_TRUE(app);
  EXPECT_EQ(app->Ancestor(), second);
  auto *old = Feature<TAttribute>(app, QStringLiteral("FOld"));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->TypeClassifier(), first);
}

TEST_F(ImportTest, UsedUnitsAreFoundBesideTheProgramAndReadOnce) {
  Write(QStringLiteral("lib/helper.pas"), "unit helper; interface type THelper = class end; implementation end.");
  Write(QStringLiteral("tools.pas"), "unit Tools; interface type TTools = class end; implementation end.");
  const QString prog = Write(QStringLiteral("p.dpr"), "program p; uses helper in 'lib\\helper.pas', "
                                                      "helper2 in 'lib\\helper.pas', Tools, Missing; begin end.");
  TObjectModel model;
  TDelphiImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(prog);
  ASSERT_TRUE(Find(model, QStringLiteral("THelper")));
  EXPECT_TRUE(Find(model, QStringLiteral("TTools"))); // Tools is tools.pas on disk
  EXPECT_EQ(DefaultUnit(model)->Classifiers().size(), 2);
  EXPECT_TRUE(importer.FilesRead.Contains(dir.filePath(QStringLiteral("lib/helper.pas"))));
}

TEST_F(ImportTest, ErrorsFromAWorkerThreadAreShownOnTheGuiThread) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  std::thread worker([] { ImportErrorMsg(QStringLiteral("from the worker")); });
  worker.join();
  EXPECT_TRUE(dialogs.questions.isEmpty());
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("from the worker"));
}
