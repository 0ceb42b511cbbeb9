/*
 * Checks how the text of a new Pascal unit is built from a file name, an indent and a set of macro
 * values. The functions take and return plain strings, so results are compared as text, including
 * the \r\n line ends, and the tests share no state.
 */
#include "editor/core/CodeTemplates.h"

#include <gtest/gtest.h>

using namespace CodeTemplates;

// A leading capital U gives way to T whatever follows, so Unit1 becomes Tnit1; TStack stays, and
// uStack gets a T in front.
TEST(CodeTemplates, TypeNamesOfClassFiles) {
  struct Case {
    const char *file, *type;
  } cases[] = {{"UStack", "TStack"}, {"Datei1", "TDatei1"}, {"TStack", "TStack"},
               {"U", "T"},           {"uStack", "TuStack"}, {"Unit1", "Tnit1"}};
  for (const Case &c : cases)
    EXPECT_EQ(NewClassTypeName(QString::fromUtf8(c.file)), QString::fromUtf8(c.type)) << c.file;
}

TEST(CodeTemplates, NewClassSkeletonWithAndWithoutClosingComment) {
  const QString withComment = NewClassSkeleton(QStringLiteral("UStack"), QStringLiteral("  "), true);
  EXPECT_EQ(withComment, QStringLiteral("Unit UStack;\r\n\r\n{$mode objfpc}{$H+}\r\n\r\ninterface\r\n\r\ntype\r\n"
                                        "  TStack = class \r\n  \r\n  end;\r\n\r\n"
                                        "implementation\r\n\r\n  \r\nend. // end of TStack\r\n"));
  const QString without = NewClassSkeleton(QStringLiteral("Datei1"), QStringLiteral("   "), false);
  EXPECT_TRUE(without.contains(QStringLiteral("\r\n   TDatei1 = class \r\n")));
  // With the flag off, nothing may stand between the final "end." and its line break.
  EXPECT_TRUE(without.endsWith(QStringLiteral("\r\nend.\r\n")));
}

TEST(CodeTemplates, TemplateMacrosBecomeMarkersNamesDateAndAuthor) {
  TTemplateMacros m;
  m.EndPrivateAttributes = "// EPA";
  m.EndPublicAttributes = "// EOA";
  m.EndPrivateMethods = "// EPM";
  m.EndPublicMethods = "// EOM";
  // The two indents differ in width to show which one precedes the second marker: Einrueck for
  // %ATTRIBUTES% and %METHODS%, Einrueck2 for %COMPONENTS%.
  m.Einrueck = "  ";
  m.Einrueck2 = "    ";
  m.MacroName = "%NAME%";
  m.MacroDate = "%DATUM%";
  m.MacroAuthor = "%AUTOR%";
  m.Name = "Stack";
  m.Date = "04.03.2026";
  m.Author = "Ada";
  struct Case {
    const char *text, *expanded;
  } cases[] = {
      {"unit %NAME%; // %DATE%", "unit Stack; // 04.03.2026"},
      {"%DATUM% %AUTOR% %AUTHOR%", "04.03.2026 Ada Ada"}, // the localized macros work directly
      {"%ATTRIBUTES%", "// EPA\r\n  // EOA"},
      {"%COMPONENTS%", "// EPM\r\n    // EOM"},
      {"%METHODS%|%METHODS%", "// EPM\r\n  // EOM|// EPM\r\n  // EOM"},
      {"%name%", "%name%"}, // case counts
  };
  for (const Case &c : cases)
    EXPECT_EQ(ExpandTemplate(QString::fromUtf8(c.text), m), QString::fromUtf8(c.expanded)) << c.text;
  // Now %NAME% can match only as a fixed spelling, beside the configured $N.
  m.MacroName = "$N";
  m.Name = "Queue";
  EXPECT_EQ(ExpandTemplate("%NAME% $N", m), QStringLiteral("Queue Queue"));
}
