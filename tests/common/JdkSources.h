#pragma once
// The JDK's source archive on the machine, and folders of it taken out with the archive
// component, for tests that read real Java sources.
#include "zip/TArZip.h"
#include <QFileInfo>
#include <QString>

// The archive as the JDK's source package installs it; empty when it is not installed.
inline QString JdkSourceArchive() {
  for (const char *path : {"/usr/lib/jvm/openjdk-17/lib/src.zip", "/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip"})
    if (QFileInfo(QString::fromLatin1(path)).isFile())
      return QString::fromLatin1(path);
  return QString();
}

// Takes the files of one folder of the archive (with its subfolders) out below target; true when
// the folder is there then.
inline bool UnpackJdkFolder(const QString &archive, const QString &folder, const QString &target) {
  TArZip zip;
  zip.Open(archive, true);
  zip.Select(QString(folder).replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral("*"));
  zip.ExtractSelected(target);
  return QFileInfo(target + QLatin1Char('/') + folder).isDir();
}
