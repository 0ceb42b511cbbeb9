#pragma once
// One connection of a ".uml" file as its line in [Connections]: 13 fields joined by "#": source,
// destination, kind word, multiplicity A, relation, multiplicity B, corner, turned, edited,
// role A, role B, reading order A, reading order B. Texts keep line breaks as "\r\n".
#include "kivmodel/Components/ConnectionGeometry.h"

#include <QString>

namespace UMLFile {

// The words of the connection kinds, in the kinds' order.
QString ArrowStyleToString(kiv::TkivConnectionArrowStyle style);
// A word (with case) or the kind's ordinal; anything else is the undirected association and
// clears *ok.
kiv::TkivConnectionArrowStyle StringToArrowStyle(const QString &s, bool *ok = nullptr);

QString FormatConnectionLine(const QString &source, const QString &destination,
                             const kiv::TConnectionAttributesData &a);

// Reads a line into the record that serves all lines of a file: fields a line does not carry
// keep the values an earlier line gave them, except "edited", which only a line sets. A malformed
// number or flag takes its default and clears *ok; the other fields are read all the same.
void ReadConnectionLine(const QString &line, QString &source, QString &destination,
                        kiv::TConnectionAttributesData &record, bool *ok = nullptr);

// "-1" and "0" as the files write flags; any integer (not 0: true) or "True"/"False" read back.
QString BoolText(bool b);
bool ReadBool(const QString &s, bool *ok = nullptr);

} // namespace UMLFile
