#pragma once
// What the Pascal generator needs to know of Pascal text it passes on as written: the names a
// declaration part declares, and the assignments a run of statements makes.
#include <QSet>
#include <QString>
#include <QStringList>

namespace PascalNames {
// A word (in lower case) that opens a section of a declaration part: var, const, type,
// threadvar, resourcestring or label.
bool IsSectionWord(const QString &l);
// The names, in lower case, that a declaration part declares at its own level: variables,
// constants, types, labels and routines (not the locals of those routines, nor record fields).
QSet<QString> Declared(const QString &declarations);
// Every assignment of a run of statements to a plain name, as "name := value" with the value up
// to the end of its statement; a for loop's counter counts too. Assignments to fields, array
// elements and pointers' targets are left out.
QStringList Assignments(const QString &statements);
// Text that the Pascal scanner refuses gives nothing.

// The parts of a text between the separators that stand outside brackets and quotes.
QStringList SplitOutside(const QString &s, QChar separator);
} // namespace PascalNames
