#pragma once
// A folder's entries as the file system holds them, read in one pass: each name's bytes, which
// name the entry again whatever they are, with what a file list shows of it. A name that is no
// UTF-8 is shown with its odd bytes written out (FileNames::Shown).
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace FolderEntries {

struct TEntry {
  QByteArray Native;   // the name's bytes
  QString Name;        // the name decoded, or as shown when it is no UTF-8
  bool Text = true;    // the bytes are UTF-8: a path of text reaches the entry
  bool Folder = false; // a folder, or a link to one
  qint64 Size = 0;
  QDateTime Modified;
};

// The files and folders of the folder (links followed to what they point at), without "." and
// "..", in the order the file system gives them; links that point nowhere, devices, pipes and
// sockets are left out. Nothing for a folder that cannot be read.
QList<TEntry> Read(const QString &folder);

} // namespace FolderEntries
