// A structogram keeps the words of the language it was made under; the Pascal made of it under
// any other shipped language is the same as under its own, and words that no language has give
// no Pascal, only the list of those words.
#include "config/store/LanguageFiles.h"
#include "config/store/TSettingsModel.h"
#include "platform/StringList.h"
#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TStructogramDocument.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <vector>
#include "common/TestDir.h"
#include <gtest/gtest.h>

namespace {
const QString kLanguages = QStringLiteral(VEL_FIXTURES "/../../languages");
const QString kPrograms = QStringLiteral(VEL_FIXTURES "/structogram/roundtrip");

// The structogram words of one language: the built-in German ones or a language file's.
struct TWords {
  QString name, Algorithm, Input, Output, While, Repeat, For;
};

QList<TWords> Languages() {
  const TConfigTexts german;
  QList<TWords> out{{QStringLiteral("deutsch"), german.LNGAlgorithm, german.LNGInput, german.LNGOutput, german.LNGWhile,
                     german.LNGRepeat, german.LNGFor}};
  for (const QFileInfo &f : QDir(kLanguages).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
    StringList l;
    ReadLanguageSection(f.filePath(), QStringLiteral("Configuration"), l);
    out << TWords{f.completeBaseName(), l.Values("LNGAlgorithm"), l.Values("LNGInput"), l.Values("LNGOutput"),
                  l.Values("LNGWhile"), l.Values("LNGRepeat"),    l.Values("LNGFor")};
  }
  return out;
}

// The words of the language in use, with those of every language beside them.
void Use(const TWords &w, const QList<TWords> &all) {
  TStoredStructogramSettings &s = StoredStructogramSettings();
  s.Algorithm = w.Algorithm, s.Input = w.Input, s.Output = w.Output, s.While = w.While, s.Repeat = w.Repeat;
  s.for_ = w.For;
  TStructogramSettings::TLanguageWords &words = StructogramSettings().LanguageWords;
  words = {};
  for (const TWords &l : all) {
    words.Algorithm << l.Algorithm, words.Input << l.Input, words.Output << l.Output;
    words.While << l.While, words.Repeat << l.Repeat, words.For << l.For;
  }
}

QString ReadText(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The structogram of a program after its way through the file.
std::unique_ptr<TStructogramDocument> Structogram(const QString &source) {
  TStructogramDocument made;
  made.Font = TestFont();
  EXPECT_TRUE(made.FromText(source)) << qPrintable(made.ErrorText);
  auto read = std::make_unique<TStructogramDocument>();
  EXPECT_TRUE(read->LoadFromBytes(made.FileBytes())) << qPrintable(read->ErrorText);
  return read;
}

QString Pascal(const TStructogramDocument &d, TGeneratePascal &g) {
  return d.Algorithm() ? TGeneratePascal::FileText(g.PascalProgram(*d.Algorithm(), QStringLiteral("/x/Fallback.jsg")))
                       : QString();
}

bool Compiles(const QString &fpc, const QString &folder, const QString &source, QString &messages) {
  const QString file = folder + QStringLiteral("/made.pas");
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  f.write(source.toUtf8());
  f.close();
  QProcess c;
  c.setProcessChannelMode(QProcess::MergedChannels);
  c.start(fpc, {QStringLiteral("-v0"), QStringLiteral("-FE") + folder, file});
  c.waitForFinished(120000);
  messages = QString::fromLocal8Bit(c.readAll());
  return c.exitStatus() == QProcess::NormalExit && c.exitCode() == 0;
}
} // namespace

TEST(StructogramLanguages, ThePascalOfAStructogramIsTheSameUnderEveryLanguage) {
  TSettingsScope scope;
  EditorSettings().CommentClosingBrackets = false;
  StoredStructogramSettings().GeneratePascalAsProgram = 1;
  const QList<TWords> languages = Languages();
  ASSERT_GE(languages.size(), 5);
  const QStringList programs = QDir(kPrograms).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(programs.isEmpty());
  const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  TTestDir dir;
  int compiled = 0;
  for (const QString &program : programs) {
    const QString source = ReadText(kPrograms + u'/' + program);
    // The Pascal of each language's own structogram.
    std::vector<std::unique_ptr<TStructogramDocument>> made;
    QStringList own;
    for (const TWords &language : languages) {
      Use(language, languages);
      made.push_back(Structogram(source));
      TGeneratePascal g;
      own << Pascal(*made.back(), g);
      EXPECT_TRUE(g.Unknown.isEmpty()) << qPrintable(program) << " " << qPrintable(g.Unknown.join(u'|'));
    }
    // Each structogram under every other language: the Pascal of that language's own.
    for (int under = 0; under < int(languages.size()); ++under) {
      Use(languages[under], languages);
      for (int of = 0; of < int(languages.size()); ++of) {
        SCOPED_TRACE(
            (program + u' ' + languages[of].name + QStringLiteral(" under ") + languages[under].name).toStdString());
        TGeneratePascal g;
        const QString pascal = Pascal(*made[of], g);
        EXPECT_TRUE(g.Unknown.isEmpty()) << qPrintable(g.Unknown.join(u'|'));
        EXPECT_EQ(pascal.toStdString(), own[under].toStdString());
        // A few of them through the compiler: one program in three, a pair of languages each.
        if (!fpc.isEmpty() && of != under && (of + under + programs.indexOf(program)) % 15 == 0) {
          QString messages;
          EXPECT_TRUE(Compiles(fpc, dir.path(), pascal, messages)) << qPrintable(messages) << qPrintable(pascal);
          ++compiled;
        }
      }
    }
  }
  if (!fpc.isEmpty()) {
    EXPECT_GT(compiled, 10);
  }
}

TEST(StructogramLanguages, WordsOfNoLanguageAreListedAndGiveNoPascal) {
  TSettingsScope scope;
  StoredStructogramSettings().GeneratePascalAsProgram = 1;
  const QList<TWords> languages = Languages();
  Use(languages.first(), languages);
  // Each text as a statement, a loop or the title, with the words that no language gives.
  struct Case {
    int kind;
    const char *text, *unknown;
  };
  const Case cases[] = {
      {kStatement, "Sortie: x", "Sortie:"},   {kStatement, "Lire la valeur: x", "Lire la valeur:"},
      {kWhile, "tant que x > 0", "tant que"}, {kWhile, "solange x > 0", "solange"},
      {kRepeat, "bis x > 0", "bis"},          {kFor, "répéter pour i=1 vers 10", "répéter pour vers"},
      {kFor, "für i=1 bis 50", "für bis"},    {kAlgorithm, "Algorithme Somme", "Algorithme"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    TStrAlgorithm a(0, TestFont());
    a.text = QStringLiteral("Algorithmus Probe");
    TStrElement *e = nullptr;
    switch (c.kind) {
    case kWhile:
      e = new TStrWhile(&a);
      break;
    case kRepeat:
      e = new TStrRepeat(&a);
      break;
    case kFor:
      e = new TStrFor(&a);
      break;
    default:
      e = new TStrStatement(&a);
      break;
    }
    a.insert(&a, e);
    if (c.kind == kAlgorithm)
      a.text = QString::fromUtf8(c.text);
    else
      e->text = QString::fromUtf8(c.text);
    TGeneratePascal g;
    g.PascalProgram(a, QStringLiteral("/x/Probe.jsg"));
    EXPECT_EQ(g.Unknown, QStringList{QString::fromUtf8(c.unknown)});
  }
  // The words of every shipped language, in Pascal's own form too, are no unknown words.
  TStrAlgorithm a(0, TestFont());
  a.text = QStringLiteral("Algorithm Probe");
  TAppend add(&a);
  for (const char *text : {"Entrada: x", "Saída: x", "Uitvoer: x", "x := 1", "fertig: x := 2"})
    add(Statement(&a, QString::fromUtf8(text)))->text = QString::fromUtf8(text);
  a.Declarations = QStringLiteral("label fertig;");
  TGeneratePascal g;
  g.PascalProgram(a, QStringLiteral("/x/Probe.jsg"));
  EXPECT_TRUE(g.Unknown.isEmpty()) << qPrintable(g.Unknown.join(u'|'));
}
