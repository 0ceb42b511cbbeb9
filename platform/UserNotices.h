#pragma once
// What the user is to learn without a box in the way: a settings file refused at the start, a
// hive whose damaged lines were dropped. The readers deposit a message key with its arguments;
// the messages window shows the text once it exists (the main window installs the sink), and
// until then the notices wait. The text is made from the key when it is handed on, so a notice
// made before the language was read comes in the interface language's words. A notice that is
// already waiting or was the last one given to the sink is not repeated, so a file read by
// several readers in a row is named once.
#include <QString>
#include <QStringList>
#include <functional>

namespace UserNotices {

// key: a message key of MessageTexts; each "%s" of its text takes the next argument.
void Notice(const char *key, const QStringList &arguments);
// Installs where the texts go from now on and hands it every notice that waited; an empty sink
// makes them wait again.
void SetSink(std::function<void(const QString &)> sink);
// The texts of the notices waiting, taken.
QStringList Take();
// Drops the waiting notices and forgets the last one given.
void Reset();

} // namespace UserNotices
