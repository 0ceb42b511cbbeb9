/*
 * Follows a header or footer text on its way to the printed page. Split cuts it at hashes into
 * left, centre and right; Expand replaces file and path macros by their values and the others by
 * $...$ placeholders; FillEngineMacros puts date, time and page numbers in for those. The macro
 * names depend on the interface language and are passed in a TMacroNames, in the order file, path,
 * date, time, page count, page number.
 */
#include "editor/core/PrintMacros.h"

#include "config/store/PrinterSettings.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace PrintMacros;

TEST(PrintMacros, HashesSplitLeftCentreAndRight) {
  struct Case {
    const char *text, *left, *center, *right;
  } cases[] = {
      {"a#b#c", "a", "b", "c"},       {"nur links", "nur links", "", ""}, {"#Mitte", "", "Mitte", ""},
      {"##rechts", "", "", "rechts"}, {"a#b#c#d", "a", "b", "c#d"}, // the rest goes right, hashes and all
  };
  for (const Case &c : cases) {
    const THeaderFooterParts p = Split(QString::fromUtf8(c.text));
    EXPECT_EQ(p.Left, QString::fromUtf8(c.left)) << c.text;
    EXPECT_EQ(p.Center, QString::fromUtf8(c.center)) << c.text;
    EXPECT_EQ(p.Right, QString::fromUtf8(c.right)) << c.text;
  }
}

TEST(PrintMacros, EachMacroIsReplacedOnceAndTheFileMacrosIgnoreCase) {
  const TMacroNames names{"%DATEI%", "%PFAD%", "%DATUM%", "%ZEIT%", "%SEITENZAHL%", "%SEITE%"};
  const QString path = QStringLiteral("/home/u/Stack.pas");
  struct Case {
    const char *text, *expanded;
  } cases[] = {
      {"%DATEI%#Seite %SEITE%#%DATUM%", "Stack.pas#Seite $PAGENUM$#$DATE$"},
      {"%datei% %Pfad% %zeit%", "Stack.pas /home/u/Stack.pas $TIME$"},
      {"%DATEI% %DATEI%", "Stack.pas %DATEI%"},                  // the first occurrence only
      {"%SEITE% von %SEITENZAHL%", "$PAGENUM$ von $PAGECOUNT$"}, // the count is not taken for the page
      {"%seite% %seitenzahl%", "$PAGENUM$ $PAGECOUNT$"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Expand(QString::fromUtf8(c.text), names, path), QString::fromUtf8(c.expanded)) << c.text;
  // Small letters in the names and capitals in the text, the reverse of the rows above: case must
  // not matter on either side.
  const TMacroNames lower{"%datei%", "", "", "", "%Seitenzahl%", "%Seite%"};
  EXPECT_EQ(Expand(QStringLiteral("%DATEI% %SEITE%/%SEITENZAHL%"), lower, path),
            QStringLiteral("Stack.pas $PAGENUM$/$PAGECOUNT$"));
}

// The stored defaults name their macros in one language; every shipped interface language
// prints path and page with them, and its own names work as well.
TEST(PrintMacros, TheDefaultsPrintPathAndPageInEveryShippedLanguage) {
  const QString path = QStringLiteral("/home/u/Stack.pas");
  // VEL_FIXTURES has to be a string literal itself, as the compiler joins it to the text behind
  // it.
  const QString languages = QStringLiteral(VEL_FIXTURES "/../../languages/");
  const struct {
    const char *file; // none: the built-in German texts
  } cases[] = {{nullptr}, {"english.ini"}, {"dutch.ini"}, {"spanish.ini"}, {"pt-br.ini"}};
  for (const auto &c : cases) {
    TMacroNames names{"%DATEI%", "%PFAD%", "%DATUM%", "%ZEIT%", "%SEITENZAHL%", "%SEITE%"};
    if (c.file) {
      // Without this stop a missing file could go unnoticed, because the German names set above
      // would be tested in its place.
      ASSERT_TRUE(QFileInfo::exists(languages + QString::fromLatin1(c.file))) << c.file;
      IniFile ini(languages + QString::fromLatin1(c.file));
      // The pairs hold addresses, so what is read lands in names itself; the German name already
      // there is passed along as the default.
      for (auto [field, key] :
           {std::pair{&names.File, "LNGMacroFile"}, std::pair{&names.Path, "LNGMacroPath"},
            std::pair{&names.Date, "LNGMacroDate"}, std::pair{&names.Time, "LNGMacroTime"},
            std::pair{&names.PageCount, "LNGMacroPageCount"}, std::pair{&names.PageNum, "LNGMacroPageNum"}})
        *field = ini.ReadString(QStringLiteral("Configuration"), QString::fromLatin1(key), *field);
    }
    const char *which = c.file ? c.file : "German";
    // The stored text stays the same while names changes with the language, so Expand has to know
    // the macros of the defaults even when names holds others.
    EXPECT_EQ(Expand(QString::fromLatin1(TPrinterSettings::DefaultKopfzeile), names, path),
              QStringLiteral("#/home/u/Stack.pas#"))
        << which;
    EXPECT_EQ(Expand(QString::fromLatin1(TPrinterSettings::DefaultFusszeile), names, path),
              QStringLiteral("##- $PAGENUM$ -"))
        << which;
    EXPECT_EQ(Expand(names.Path + u'#' + names.PageNum + u'/' + names.PageCount, names, path),
              QStringLiteral("/home/u/Stack.pas#$PAGENUM$/$PAGECOUNT$"))
        << which;
  }
}

// Letters whose upper case is longer ("ß" is "SS") move no later macro.
TEST(PrintMacros, PositionsStayWhereTheTextHasThem) {
  const TMacroNames names{"%DATEI%", "%PFAD%", "%DATUM%", "%ZEIT%", "%SEITENZAHL%", "%SEITE%"};
  const QString path = QStringLiteral("/home/u/Straße/a.pas");
  // The path brings the "ß" in during expansion. Positions found in an upper-cased copy would be
  // off by one behind it, as the six letters of "Straße" become the seven of "STRASSE".
  EXPECT_EQ(Expand(QStringLiteral("%PFAD% %DATUM%#x"), names, path), QStringLiteral("/home/u/Straße/a.pas $DATE$#x"));
  EXPECT_EQ(Expand(QStringLiteral("Maß: %DATEI%#%SEITE%"), names, path), QStringLiteral("Maß: a.pas#$PAGENUM$"));
  // "Á" has to match "á" as well, so folding ASCII letters alone would not be enough.
  const TMacroNames spanish{"%ARCHIVO%", "%RUTA%", "%FECHA%", "%HORA%", "%TOTALPÁGINAS%", "%PÁGINA%"};
  EXPECT_EQ(Expand(QStringLiteral("%ruta%#%página% de %totalpáginas%"), spanish, path),
            QStringLiteral("/home/u/Straße/a.pas#$PAGENUM$ de $PAGECOUNT$"));
}

TEST(PrintMacros, TheEngineFillsDatePagesAndTime) {
  SetShortDateFormat(QStringLiteral("dd.mm.yyyy"));
  // The page count comes before the page in the call: 12 and 3 print as 3/12. In the date format
  // set above, mm is the month.
  EXPECT_EQ(
      FillEngineMacros(QStringLiteral("$DATE$ $TIME$ $PAGENUM$/$PAGECOUNT$"), QDate(2026, 3, 4), QTime(9, 5, 7), 12, 3),
      QStringLiteral("04.03.2026 09:05:07 3/12"));
  // The format outlives this test, so it is cleared for those that run later in the same process.
  SetShortDateFormat(QString());
}
