#pragma once
// The desktop's side of file associations: the registry's class keys decide, and this mirrors
// them into what desktops read (a desktop entry with the MIME types, the types of extensions
// the MIME database does not know, and the defaults in mimeapps.list). Per user.
#include <QString>
#include <QStringList>

namespace DesktopAssociations {

// The desktop entry file name the defaults point at.
QString DesktopFileName(); // "velmora.desktop"
// The MIME type the desktop uses for files with the extension (with its point); our own
// "application/x-velmora-<ext>" when the MIME database knows none.
QString MimeTypeOf(const QString &extension);
// Writes the mirror: the program is the default for the associated extensions, and released
// extensions lose the program as their default. Runs the desktop's database updaters when they
// are installed. False when a file could not be written.
bool Apply(const QString &programFile, const QStringList &associated, const QStringList &released);
// Removes the mirror: the desktop entry, our own types and every default that names the program.
void RemoveAll();

} // namespace DesktopAssociations
