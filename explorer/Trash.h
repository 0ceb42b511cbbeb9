#pragma once
// Moving files and folders into the user's trash, where the desktop's file manager finds them
// and puts them back.
#include <QByteArray>
#include <QString>

namespace Trash {

// Moves the item of a path of text; false when it could not go to a trash and stays.
bool Move(const QString &path);
// The same for a path given as its bytes, which need be no UTF-8: it goes to the trash of the
// user's data folder, and stays where that lies on another file system.
bool MoveNative(const QByteArray &path);

} // namespace Trash
