#include "editor/core/PrintMacros.h"

#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace PrintMacros;

TEST(PrintMacros, HashesSplitLeftCentreAndRight) {
  struct Case {
    const char *text, *left, *center, *right;
  } cases[] = {
      {"a#b#c", "a", "b", "c"},
      {"nur links", "nur links", "", ""},
      {"#Mitte", "", "Mitte", ""},
      {"##rechts", "", "", "rechts"},
      {"a#b#c#d", "a", "b", "c#d"}, // the rest goes right, hashes and all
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
      {"%DATEI% %DATEI%", "Stack.pas %DATEI%"},                 // the first occurrence only
      {"%SEITE% von %SEITENZAHL%", "$PAGENUM$ von $PAGECOUNT$"}, // the count is not taken for the page
      {"%seite% %seitenzahl%", "$PAGENUM$ $PAGECOUNT$"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Expand(QString::fromUtf8(c.text), names, path), QString::fromUtf8(c.expanded)) << c.text;
  const TMacroNames lower{"%datei%", "", "", "", "%Seitenzahl%", "%Seite%"};
  EXPECT_EQ(Expand(QStringLiteral("%DATEI% %SEITE%/%SEITENZAHL%"), lower, path),
            QStringLiteral("Stack.pas $PAGENUM$/$PAGECOUNT$"));
}

TEST(PrintMacros, TheEngineFillsDatePagesAndTime) {
  SetShortDateFormat(QStringLiteral("dd.mm.yyyy"));
  EXPECT_EQ(FillEngineMacros(QStringLiteral("$DATE$ $TIME$ $PAGENUM$/$PAGECOUNT$"), QDate(2026, 3, 4),
                             QTime(9, 5, 7), 12, 3),
            QStringLiteral("04.03.2026 09:05:07 3/12"));
  SetShortDateFormat(QString());
}
