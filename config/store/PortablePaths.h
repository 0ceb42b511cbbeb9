#pragma once
// Paths between their absolute form and their stored form. In portable mode a path on the
// program's volume is stored relative to the program folder, so the settings stay valid when
// the volume is mounted elsewhere. A "volume" is the mount point that holds a path, given as an
// absolute path without trailing "/" ("" for the root file system); it stands where a Windows
// drive would. A stored path that begins ":/" (written without its volume) is completed with
// the volume of the machine INI in both modes. Outside portable mode a relative path with a
// folder part is read as below the program folder.
//
// Pure functions of their argument and the fields below; neither touches the file system.
// Components are compared with case, as file names are here.
#include <QString>

struct TPortablePaths {
  QString EditorFolder; // the program folder, with trailing "/"
  QString EditorDrive;  // the volume of the program folder
  QString PortAppDrive; // the volume of the machine INI
  bool PortableApplication = false;
};

QString PortApp(const QString &s, const TPortablePaths &p);
QString UnPortApp(const QString &s, const TPortablePaths &p);

// The volume (mount point) holding the path, "" for the root file system. Reads the mount table.
QString VolumeOf(const QString &absolutePath);
