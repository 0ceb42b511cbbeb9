#pragma once
// Free routines for strings, type and class names, and questions to the operating system.
#include <QChar>
#include <QString>

class StringList;

// A fixed type: diagrams keep 4 as the level above published (a box that shows no member).
enum TVisibility : int { viPrivate = 0, viProtected = 1, viPublic = 2, viPublished = 3 };

enum class TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// Strings
// Removes leading and trailing blanks and control characters (codes up to 32).
QString Trim(const QString &text);
QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText);
int CountChar(QChar c, const QString &text);
StringList *SplitToList(QChar separator, const QString &text); // the caller owns the list
QString LeftPart(const QString &text, int n);
QString RightFrom(const QString &text, int position);
bool EndsWith(const QString &text, const QString &suffix);
bool SameTextEx(const QString &a, const QString &b);
QString WithTrailingChar(const QString &text, QChar c);
QString CRLFToSemicolon(const QString &text);
QString SemicolonToCRLF(const QString &text);
QString EscapeCRLF(const QString &text);
QString UnescapeCRLF(const QString &text);
QString QuoteHTML(const QString &text);
QString RemoveBlanks(const QString &text);
QString ByteToStr(int number);
TWindowState StrToWindowState(const QString &text);
bool IsWordBreakChar(QChar c);
bool IsDigit(QChar c);
QString FirstWord(const QString &text);
void AddStringsUnique(StringList *list, const StringList *other);

// Type and class names
QString ExtractSimpleClassName(const QString &className);
QString WithoutPackage(const QString &className);
bool IsSimpleType(const QString &typeName);
bool IsSimpleTypeOrString(const QString &typeName);
QString WithoutGenericAndEllipsis(const QString &typeText);
QString GetGenericPart(const QString &typeText);
QString CutAtBracketOrEllipsis(const QString &text);
QString GenericToT(const QString &typeText);
QString ExtractPackage(const QString &qualifiedName);
QString ExtractSimpleName(const QString &qualifiedName);
QString VisibilityToStr(TVisibility v);

int Max3(int a, int b, int c);
int Min3(int a, int b, int c);

template <class T> void FreeAndNilObj(T *&p) {
  T *old = p;
  p = nullptr;
  delete old;
}

// Operating system
bool IsCtrlPressed();
bool IsVistaOrLater();
bool IsNT6OrLater();
// The name of the running system: its distribution and kernel ("Debian GNU/Linux 12 (bookworm),
// linux 6.1.0-18-amd64").
QString GetWindowsVersionName();
bool IsWindows10();
bool IsInBuiltinGroup(int relativeId);
bool IsAdmin();
// The desktop's window manager owns the minimize and maximize animation; this does nothing.
void SetWindowAnimation(bool on);
// HasDefaultPrinter, the printer and the control routines are in util/widgets/Controls.h.

// Shows the text in a modal error box with one OK button (through the dialog service).
void ErrorMsg(const QString &text);
