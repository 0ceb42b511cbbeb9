#pragma once
// File associations are written by setup, started with administrator rights: the program only
// builds setup's command line. The pairs text names each extension with "-1" (associate) or "0"
// (release), each followed by a blank.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace FileAssociations {

// The extension check boxes in the order setup receives them.
QStringList BoxExtensions(); // ".uml", ".html", ".txt", ".jsp", ".php", ".css", ".inc", ".jsg", ".jsd"

// The pairs text: the boxes (extension and ticked) in their order, then the stored additional
// extensions ("*.pas;*.jar"), each piece taken after its first "." and sent when it is 2 to 5
// letters, digits or "_+-" long.
QString PairsText(const QList<QPair<QString, bool>> &boxes, const QString &additionalAssociations);

// The open command as setup receives it: every double quote as "&quot;", quoted when it holds
// a blank.
QString OpenCommandArgument(const QString &command);

// setup's arguments for a registration job; machineIni is empty in registry mode.
QStringList UpdaterArguments(const QString &target, const QString &source1, const QString &source2,
                             const QString &machineIni);

// Starts setup from the program folder with administrator rights; shows the error and answers
// false when setup is missing or could not be started.
bool CallUpdater(const QString &programFolder, const QString &target, const QString &source1, const QString &source2,
                 const QString &machineIni);

} // namespace FileAssociations
