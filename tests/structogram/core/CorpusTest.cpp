// Builds structograms from the bodies of the Free Pascal compiler's sources: no text may hang or
// crash the generator, every nested list keeps an element, and each diagram survives its way
// through the text form and the element stream and turns into Pascal. Skipped when the sources
// are absent.
#include "util/SourceFile.h"
#include "parsers/TDelphiScanner.h"
#include "platform/Win1252.h"
#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStructogramDocument.h"
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
const QString kRoot = QStringLiteral("/usr/share/fpcsrc/3.2.2/compiler");

void ExpectFilled(const TStrElement *first, const QString &where) {
  for (const TStrElement *e = first; e; e = e->next) {
    if (const auto *sw = dynamic_cast<const TStrSwitch *>(e)) {
      EXPECT_FALSE(sw->case_elems.isEmpty()) << qPrintable(where);
    }
    for (const TStrListHead *h : e->Lists()) {
      EXPECT_NE(h->First(), nullptr) << qPrintable(where);
      ExpectFilled(h->next, where);
    }
  }
}
} // namespace

TEST(StructogramCorpus, CompilerSources) {
  if (!QDir(kRoot).exists())
    GTEST_SKIP() << "the Free Pascal sources are not installed";
  QStringList files;
  QDirIterator it(kRoot, {QStringLiteral("*.pas")}, QDir::Files); // the compiler's own folder
  while (it.hasNext())
    files << it.next();
  files.sort();
  ASSERT_FALSE(files.isEmpty());
  // Each routine body from its heading to the next heading at the start of a line.
  static const QRegularExpression heading(QStringLiteral("^(?:procedure|function|constructor|destructor) "),
                                          QRegularExpression::MultilineOption |
                                              QRegularExpression::CaseInsensitiveOption);
  int routines = 0;
  QElapsedTimer clock;
  clock.start();
  for (const QString &file : files) {
    const QString source = SourceFile::LoadText(file);
    QList<qsizetype> starts;
    for (auto m = heading.globalMatch(source); m.hasNext();)
      starts << m.next().capturedStart();
    starts << source.size();
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
      const QString text = source.mid(starts[i], starts[i + 1] - starts[i]);
      const QString where = file + QStringLiteral(" at ") + QString::number(starts[i]);
      TStructogramDocument doc;
      doc.Font = TestFont();
      if (!doc.FromText(text)) { // only the scanner may refuse a text
        EXPECT_TRUE(doc.ErrorText.startsWith("Delphi-Scanner")) << qPrintable(where);
      }
      const TStrAlgorithm *a = doc.Algorithm();
      ExpectFilled(a->next, where);
      TStructogramDocument back;
      ASSERT_TRUE(back.LoadFromBytes(Win1252::Encode(doc.TextLines().join("\r\n")))) << qPrintable(where);
      EXPECT_EQ(back.Diagrams[0]->asString(), a->asString()) << qPrintable(where);
      std::unique_ptr<TStrList> copy(TStructogramDocument::CopyOf(*a));
      EXPECT_EQ(copy->asString(), a->asString()) << qPrintable(where);
      TGeneratePascal pascal;
      EXPECT_FALSE(pascal.PascalProgram(*a, file).isEmpty());
      // What the structogram of real code says, its Pascal reads; a routine in a comment is no
      // code that was ever compiled.
      const bool commentedOut =
          source.lastIndexOf(QLatin1String("(*"), starts[i]) > source.lastIndexOf(QLatin1String("*)"), starts[i]);
      if (!commentedOut) {
        EXPECT_TRUE(pascal.Unknown.isEmpty()) << qPrintable(where) << ": " << qPrintable(pascal.Unknown.join(u'|'));
      }
      ++routines;
    }
  }
  EXPECT_GT(routines, 500);
  std::printf("%d routines of %lld files in %lld ms\n", routines, static_cast<long long>(files.size()),
              static_cast<long long>(clock.elapsed()));
}
