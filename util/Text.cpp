/*
 * Stateless functions on strings, followed by a few questions about the running system and an
 * error box. The string functions build new texts and leave their arguments alone, except for the
 * list that AddStringsUnique extends. Trim, ReplaceAll and WithoutPackage serve as building blocks
 * for other functions here. For the name functions a missing dot or bracket is an ordinary case,
 * answered with an empty string or the text itself.
 */
#include "util/Text.h"

#include "platform/Dialogs.h"
#include "platform/StringList.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <unistd.h>

// Closes in from both ends: for ' a b ' first stops at 1 and last at 3, so three characters
// remain. With blanks alone first ends one past last and the length is 0.
QString Trim(const QString &text) {
  qsizetype first = 0;
  qsizetype last = text.size() - 1;
  while (first <= last && text[first].unicode() <= ' ')
    ++first;
  while (last >= first && text[last].unicode() <= ' ')
    --last;
  return text.mid(first, last - first + 1);
}

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText) {
  // QString::replace finds an empty pattern at each position and would put newText between the
  // characters.
  if (oldText.isEmpty())
    return text;
  QString result = text;
  return result.replace(oldText, newText, Qt::CaseSensitive);
}

int CountChar(QChar c, const QString &text) { return static_cast<int>(text.count(c)); }

StringList *SplitToList(QChar separator, const QString &text) {
  auto *list = new StringList;
  for (const QString &piece : text.split(separator, Qt::KeepEmptyParts))
    list->Add(piece);
  return list;
}

// A negative n drops that many characters from the end: with 'abcdef', -2 becomes 4 and gives
// 'abcd'.
QString LeftPart(const QString &text, int n) {
  if (n < 0)
    n += static_cast<int>(text.size());
  if (n <= 0)
    return QString();
  return text.left(n);
}

// Positions count from 1, negative ones from the end: with 'abcdef', -2 becomes 5 and gives 'ef'.
// Anything before the start gives the whole text.
QString RightFrom(const QString &text, int position) {
  if (position < 0)
    position += static_cast<int>(text.size()) + 1;
  if (position < 1)
    position = 1;
  return text.mid(position - 1);
}

bool EndsWith(const QString &text, const QString &suffix) {
  return !text.isEmpty() && text.size() >= suffix.size() && text.endsWith(suffix, Qt::CaseSensitive);
}

// Folds only a to z, so 'ä' and 'Ä' differ. This folding keeps lengths, which lets unequal sizes
// decide at once.
bool SameTextEx(const QString &a, const QString &b) {
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode();
    char16_t y = b[i].unicode();
    if (x >= 'a' && x <= 'z')
      x -= 32;
    if (y >= 'a' && y <= 'z')
      y -= 32;
    if (x != y)
      return false;
  }
  return true;
}

QString WithTrailingChar(const QString &text, QChar c) { return text.endsWith(c) ? text : text + c; }

QString CRLFToSemicolon(const QString &text) { return ReplaceAll(text, QStringLiteral("\r\n"), QStringLiteral(";")); }

// Undoes CRLFToSemicolon only for a text that held no semicolons itself, since those become line
// breaks too.
QString SemicolonToCRLF(const QString &text) { return ReplaceAll(text, QStringLiteral(";"), QStringLiteral("\r\n")); }

QString EscapeCRLF(const QString &text) { return ReplaceAll(text, QStringLiteral("\r\n"), QStringLiteral("\\r\\n")); }

QString UnescapeCRLF(const QString &text) { return ReplaceAll(text, QStringLiteral("\\r\\n"), QStringLiteral("\r\n")); }

QString QuoteHTML(const QString &text) { return ReplaceAll(text, QStringLiteral("\""), QStringLiteral("&quot;")); }

QString RemoveBlanks(const QString &text) {
  QString result = text;
  return result.remove(QLatin1Char(' '));
}

QString ByteToStr(int number) { return QString::number(number & 0xFF); }

TWindowState StrToWindowState(const QString &text) {
  if (text == QLatin1String("0"))
    return TWindowState::wsNormal;
  if (text == QLatin1String("1"))
    return TWindowState::wsMinimized;
  return TWindowState::wsMaximized;
}

// Letters, digits and the underscore (95) lie in the gaps between the ranges and so belong to a
// word, as do codes above 126 apart from the three named ones.
bool IsWordBreakChar(QChar c) {
  const char16_t u = c.unicode();
  return u <= 47 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || u == 96 || (u >= 123 && u <= 126) || u == 167 ||
         u == 176 || u == 180;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString FirstWord(const QString &text) {
  const QString s = Trim(text);
  qsizetype i = 0;
  while (i < s.size() && !IsWordBreakChar(s[i]))
    ++i;
  return s.left(i);
}

void AddStringsUnique(StringList *list, const StringList *other) {
  if (!list || !other)
    return;
  const QStringList items = other->toQStringList(); // the two may be the same list
  for (const QString &s : items)
    if (list->IndexOf(s) < 0)
      list->Add(s);
}

// Cuts after the first '$', then after the last dot of what is left: 'java.util.Map$Entry' gives
// 'Entry', while 'A$B$C' gives 'B$C'.
QString WithoutPackage(const QString &className) {
  QString s = className;
  qsizetype p = s.indexOf(QLatin1Char('$'));
  if (p >= 0)
    s = s.mid(p + 1);
  p = s.lastIndexOf(QLatin1Char('.'));
  if (p >= 0)
    s = s.mid(p + 1);
  return s;
}

QString ExtractSimpleClassName(const QString &className) {
  QString s = WithoutPackage(className);
  const qsizetype p = s.indexOf(QLatin1Char('<'));
  // A bracket at position 0 is left alone, because cutting there would leave no name.
  if (p > 0)
    s.truncate(p);
  return s;
}

// Asked for every type a parser reads: by length first, then the letters.
bool IsSimpleType(const QString &typeName) {
  const auto is = [&](const char *name) { return typeName == QLatin1String(name); };
  switch (typeName.size()) {
  case 3:
    return is("int");
  case 4:
    return is("char") || is("real") || is("word") || is("byte") || is("long");
  case 5:
    return is("float") || is("short");
  case 6:
    return is("double");
  case 7:
    return is("integer") || is("boolean");
  case 8:
    return is("shortint");
  default:
    return false;
  }
}

bool IsSimpleTypeOrString(const QString &typeName) {
  return IsSimpleType(typeName) || typeName == QLatin1String("String") ||
         typeName == QLatin1String("java.lang.String") || typeName.toLower() == QLatin1String("string");
}

// Cuts from the first '<' to the last '>', so nested arguments go as one piece:
// 'Map<K,List<V>>...' becomes 'Map...' and then 'Map'.
QString WithoutGenericAndEllipsis(const QString &typeText) {
  QString s = typeText;
  const qsizetype open = s.indexOf(QLatin1Char('<'));
  if (open >= 0) {
    const qsizetype close = s.lastIndexOf(QLatin1Char('>'));
    if (close > open)
      s.remove(open, close - open + 1);
  }
  const qsizetype dots = s.indexOf(QLatin1String("..."));
  if (dots >= 0)
    s.truncate(dots);
  return s;
}

// Expects the closing bracket as the last character and drops it unread: 'List<String>' has 12
// characters and its '<' at 4, so 12 - 4 - 2 = 6 are taken.
QString GetGenericPart(const QString &typeText) {
  const qsizetype open = typeText.indexOf(QLatin1Char('<'));
  if (open < 0)
    return QString();
  const qsizetype count = typeText.size() - open - 2;
  return count > 0 ? typeText.mid(open + 1, count) : QString();
}

QString CutAtBracketOrEllipsis(const QString &text) {
  // The earlier of the two ends the type name.
  const QChar *p = text.constData();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i)
    if (p[i] == u'[' || (p[i] == u'.' && i + 2 < n && p[i + 1] == u'.' && p[i + 2] == u'.'))
      return text.left(i);
  return text;
}

QString GenericToT(const QString &typeText) {
  const qsizetype open = typeText.indexOf(QLatin1Char('<'));
  if (open < 0)
    return typeText;
  return typeText.left(open + 1) + QStringLiteral("T>");
}

QString ExtractPackage(const QString &qualifiedName) {
  const qsizetype p = qualifiedName.lastIndexOf(QLatin1Char('.'));
  return p < 0 ? QString() : qualifiedName.left(p);
}

// Without a dot p is -1, so the copy starts at 0; at most 255 characters are returned.
QString ExtractSimpleName(const QString &qualifiedName) {
  const qsizetype p = qualifiedName.lastIndexOf(QLatin1Char('.'));
  return qualifiedName.mid(p + 1, 255);
}

QString VisibilityToStr(TVisibility v) {
  switch (v) {
  case viPrivate:
    return QStringLiteral("private");
  case viProtected:
    return QStringLiteral("protected");
  case viPublic:
    return QStringLiteral("public");
  case viPublished:
    break;
  }
  // Reached by viPublished and by values outside the enumeration, such as the 4 that diagrams use.
  return QString();
}

int Max3(int a, int b, int c) { return qMax(a, qMax(b, c)); }
int Min3(int a, int b, int c) { return qMin(a, qMin(b, c)); }

// The version questions of the program all aim at "a modern system"; this one is.
bool IsVistaOrLater() { return true; }
bool IsNT6OrLater() { return true; }
bool IsWindows10() { return true; }
QString GetWindowsVersionName() {
  // The running system, as a support request needs it: the distribution and the kernel.
  const QString kernel = QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
  // A product name that already contains the kernel version would repeat it, so the kernel text
  // then stands alone.
  const QString product = QSysInfo::prettyProductName();
  return product.isEmpty() || product.contains(QSysInfo::kernelVersion()) ? kernel
                                                                          : product + QStringLiteral(", ") + kernel;
}

// Only the administrators' number can succeed, and only when the effective user is root; other
// numbers give false even then.
bool IsInBuiltinGroup(int relativeId) {
  constexpr int kAdministrators = 544;
  return relativeId == kAdministrators && geteuid() == 0;
}

bool IsAdmin() { return IsInBuiltinGroup(544); }

void SetWindowAnimation(bool) {}

void ErrorMsg(const QString &text) { MessageDlg(text, TMsgDlgType::mtError, mbOK); }
