/*
 * Reads the text form of a structogram one line at a time. ReadLine moves to the next line and
 * splits it into indent, text, rectangle, point and flags, or into a key and value; the fields
 * hold that line's results until the next call. nextLineIndent looks one line ahead without
 * moving.
 */
#include "structogram/core/TStringListReader.h"
#include "platform/Exception.h"
#include "platform/MessageTexts.h"
#include "util/Text.h"

namespace {
int LeadingBlanks(const QString &line) {
  int n = 0;
  while (n < line.size() && line[n] == QLatin1Char(' '))
    ++n;
  return n;
}

// The digits before the first blank, removed with the blank; 0 when val has no blank or begins
// with one.
int ReadNextInt(QString &val) {
  // Taking "12 7 " returns 12 and leaves "7 "; a leading blank returns 0 and removes nothing, so
  // later calls return 0 too.
  const qsizetype p = val.indexOf(QLatin1Char(' '));
  if (p <= 0)
    return 0;
  bool ok = false;
  const int v = val.left(p).toInt(&ok);
  if (!ok)
    throw EConvertError(MessageTexts::Format("LNGNoValidInteger", {val.left(p)}));
  val.remove(0, p + 1);
  return v;
}
} // namespace

TStringListReader::TStringListReader(QStringList lines) : SL(std::move(lines)) {}

// An empty list does not count as the old format.
bool TStringListReader::hasOldFormat() const { return !SL.isEmpty() && SL[0] != QLatin1String("JSG: true"); }

// 0 means either an unindented next line or none at all.
int TStringListReader::nextLineIndent() const { return hasNextLine() ? LeadingBlanks(SL[nr + 1]) : 0; }

void TStringListReader::ReadLine() {
  kind = kStatement;
  Text.clear();
  aRect = {};
  Point = {};
  Flags = 0;
  IndentAsInt = 0;
  key.clear();
  val.clear();
  ++nr;
  // Past the end the fields stay cleared and kind stays kStatement.
  if (nr < 0 || nr >= SL.size())
    return;
  const QString &raw = SL[nr];
  IndentAsInt = LeadingBlanks(raw);
  const QString line = UnescapeCRLF(Trim(raw));
  // The last bar starts the numbers, so the text before it may contain bars itself.
  const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
  if (bar >= 0) {
    // The added blank ends the last number, which ReadNextInt would otherwise not find.
    val = line.mid(bar + 1) + QLatin1Char(' ');
    aRect.Left = ReadNextInt(val);
    aRect.Top = ReadNextInt(val);
    aRect.Right = ReadNextInt(val);
    aRect.Bottom = ReadNextInt(val);
    Point.setX(ReadNextInt(val));
    Point.setY(ReadNextInt(val));
    Flags = ReadNextInt(val);
    Text = line.left(bar);
  }
  if (Text.isEmpty()) {
    const qsizetype p = line.indexOf(QLatin1Char(':'));
    if (p >= 0) {
      key = line.left(p);
      // Skips the colon and the blank after it. For "if:" nothing is left, so the key is looked up
      // as a kind; "JSG: true" has a value and stays kStatement.
      val = line.mid(p + 2);
      if (!key.isEmpty() && val.isEmpty())
        kind = getKind(key);
    }
  } else if (Text.startsWith(QLatin1Char('|'))) {
    // A leading bar marks text that must not be read as a key: "||" before the numbers gives an
    // empty text.
    Text.remove(0, 1);
  }
}

int TStringListReader::getKind(const QString &word) {
  static const std::pair<const char *, int> words[] = {{"Algorithm", kAlgorithm},
                                                       {"if", kIf},
                                                       {"while", kWhile},
                                                       {"repeat", kRepeat},
                                                       {"for", kFor},
                                                       {"with", kWith},
                                                       {"switch", kSwitch},
                                                       {"subprogram", kSubprogram},
                                                       {"listhead", kListHead},
                                                       {"oneCase", kOneCase},
                                                       {"exit", kExit},
                                                       {"list", kList}};
  // The match is exact and case-sensitive; an unknown word falls through to kStatement.
  for (const auto &[w, k] : words)
    if (word == QLatin1String(w))
      return k;
  return kStatement;
}
