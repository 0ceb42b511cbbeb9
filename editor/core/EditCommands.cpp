/*
 * Computes the text an editing command should leave from a line or a list of lines, and keeps
 * nothing between calls. LeadingBlanks supplies the indentation for both Enter helpers, and
 * NumberedLines builds on NumberPrefix. The two functions that can decline return a struct whose
 * Valid stays false unless the line qualifies, so callers check it before using the other fields.
 */
#include "editor/core/EditCommands.h"

#include <cctype>

namespace EditCommands {

QString ToggleLineComment(const QString &line) {
  return line.startsWith(QLatin1String("//")) ? line.mid(2) : QStringLiteral("//") + line;
}

QString WithLeadingRun(const QString &line, int n) {
  int run = 0;
  while (run < line.size() && line.at(run).unicode() < 33)
    ++run;
  if (run < n)
    return QString(n - run, u' ') + line;
  // The characters nearest the text survive: a tab and three blanks with n = 2 leave two blanks.
  return line.mid(run - n);
}

QString LeadingBlanks(const QString &line) {
  int i = 0;
  while (i < line.size() && (line.at(i) == u' ' || line.at(i) == u'\t'))
    ++i;
  return line.left(i);
}

TUnicodeInput UnicodeInputBefore(const QString &line, int caretX) {
  TUnicodeInput result;
  // The clamp lets a caret beyond the line's end read the last characters; at column 1 nothing is
  // left and the result stays invalid.
  const int end = qBound(0, caretX - 1, int(line.size()));
  const int start = qMax(0, end - 4);
  QString s = line.mid(start, end - start);
  int offset = start;
  // With "x 41" and the caret at column 5, the cut leaves "41" at offset 2, which gives "A". A
  // blank in last place is not cut off, and the digit check below then rejects the input.
  for (int blank = s.indexOf(u' '); blank >= 0 && blank < s.size() - 1; blank = s.indexOf(u' ')) {
    s = s.mid(blank + 1);
    offset += blank + 1;
  }
  bool ok = false;
  const uint code = s.toUInt(&ok, 16);
  // No NUL and no half of a surrogate pair: neither is a character of a source text.
  if (s.isEmpty() || !ok || code == 0 || QChar::isSurrogate(code))
    return result;
  for (QChar c : s) // toUInt accepts a leading "+" or "0x", which are no digits
    if (!isxdigit(c.toLatin1()))
      return result;
  result.Valid = true;
  result.Start = offset;
  result.Length = int(s.size());
  result.Character = QString(QChar(char16_t(code)));
  return result;
}

QString NumberPrefix(int i, int n) {
  const int width = n <= 9 ? 1 : n <= 99 ? 2 : 3;
  return QStringLiteral("%1 ").arg(i + 1, width, 10, QLatin1Char('0'));
}

QStringList NumberedLines(const QStringList &lines) {
  const int n = int(lines.size());
  QStringList result;
  result.reserve(n);
  for (int i = 0; i < n; ++i)
    result << NumberPrefix(i, n) + lines.at(i);
  return result;
}

QString AutoIndentAbove(const std::function<QString(int)> &lineAt, int line) {
  // Lines of blanks alone count as empty and are passed over, so their own indentation is not
  // taken.
  for (int i = line; i >= 0; --i) {
    const QString text = lineAt(i);
    if (!text.trimmed().isEmpty())
      return LeadingBlanks(text);
  }
  return QString();
}

TDocCommentEnter DocCommentEnter(const QString &line) {
  TDocCommentEnter result;
  const QString trimmed = line.trimmed();
  const QString indent = LeadingBlanks(line);
  if (trimmed == QLatin1String("/**")) {
    result.Valid = true;
    result.NewLine = indent + QStringLiteral(" * ");
    result.LineBelow = indent + QStringLiteral(" */");
  } else if (trimmed.startsWith(QLatin1String("* "))) {
    // The star stays in its column: the line's own blanks already hold the one before it.
    result.Valid = true;
    result.NewLine = indent + QStringLiteral("* ");
  } else {
    return result;
  }
  result.CaretColumn = int(result.NewLine.size());
  return result;
}

} // namespace EditCommands
