#pragma once
// The text side of the source editor's commands, on single lines or line lists, so that they
// are tested without an editor control: comment toggling, leading runs, Unicode input, numbered
// copies and the indentation a new line takes on Enter.
#include <QString>
#include <QStringList>
#include <functional>

namespace EditCommands {

// A line beginning with "//" loses it; every other line gets "//" in front.
QString ToggleLineComment(const QString &line);

// The line with exactly n leading characters below code 33: blanks are put in front of a shorter
// run, a longer run loses its surplus from the start.
QString WithLeadingRun(const QString &line, int n);

// The leading blanks and tabs of a line.
QString LeadingBlanks(const QString &line);

// Ctrl+Alt+U: the up to four characters before the caret (1-based caretX) on the line, cut after
// their last inner blank, read as a hexadecimal character code.
struct TUnicodeInput {
  bool Valid = false;
  int Start = 0;  // 0-based column of the digits' first character
  int Length = 0; // the digits replaced
  QString Character;
};
TUnicodeInput UnicodeInputBefore(const QString &line, int caretX);

// The prefix of line i (from 0) of n numbered lines: its number from 1 with leading zeros to one,
// two or three digits, and a blank.
QString NumberPrefix(int i, int n);
// Each line prefixed by its number (from 1) with leading zeros to the width of the count (1 digit
// up to 9 lines, 2 up to 99, else 3) and one blank.
QStringList NumberedLines(const QStringList &lines);

// The indentation of the line after line (0-based) when Enter is pressed at its end: the leading
// blanks of the nearest non-empty line at or above it; empty when there is none.
QString AutoIndentAbove(const std::function<QString(int)> &lineAt, int line);

// Enter at or after the end of a documentation-comment line: what the new line holds, the line
// to put below it (empty when none) and the caret's 0-based column in the new line. Valid only
// for a line "/**" or one whose trimmed text begins with "* ".
struct TDocCommentEnter {
  bool Valid = false;
  QString NewLine;
  QString LineBelow;
  int CaretColumn = 0;
};
TDocCommentEnter DocCommentEnter(const QString &line);

} // namespace EditCommands
