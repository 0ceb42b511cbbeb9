#pragma once
// File names as the file system holds them: bytes, which Qt reads as UTF-8. A name that is no
// valid UTF-8 has no QString that names the file again (its odd bytes become U+FFFD), so
// nothing that opens files by a QString path reaches it. Such a name is shown with those bytes
// written as "\xFF" and refused with a message that names it.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace FileNames {

// True when the bytes are valid UTF-8 and so come back from their QString unchanged.
bool IsText(QByteArrayView native);
// The name for the eye: its valid UTF-8 decoded, every other byte as "\x" and two hex digits.
QString Shown(QByteArrayView native);
// The command line's arguments after the program's name that are UTF-8, as text; the others go
// to unnamed, shown and made absolute against the working folder.
QStringList TextArguments(int argc, const char *const *argv, QStringList *unnamed);
// Why such a file does not open, naming it as shown.
QString Refusal(const QString &shown);

} // namespace FileNames
