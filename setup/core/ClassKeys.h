#pragma once
// The registry keys of file associations, for one root: the program's file class, the
// extensions' classes and the open command. setup's windows write the user's root, the helper
// the machine's.
#include "platform/Registry.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TSetupTexts;

namespace vsetup {

// One pair of the associations text: the extension and its flag.
struct TAssociationPair {
  QString extension;
  QString flagText;
  bool associate = false;
};
// The pairs of "extension flag " items; items that are no extension with a flag the class
// library reads as a Boolean go to skipped (as "extension flag").
QList<TAssociationPair> ParsePairs(const QString &pairs, QStringList *skipped = nullptr);

// Writes the program's file class below the root; raises ERegistryException.
void WriteFileClass(RootKey root, const QString &programFile, const TSetupTexts &texts);
// Sets the extension's class to the program's, or clears it where it is the program's; raises.
void SetExtensionClass(RootKey root, const QString &extension, bool associate, const TSetupTexts &texts);
// The open command of the program's file class below HKLM; raises.
void WriteOpenCommand(const QString &command, const TSetupTexts &texts);
// The first word of a command line: its program (in double quotes when it holds blanks).
QString CommandProgram(const QString &command);

} // namespace vsetup
