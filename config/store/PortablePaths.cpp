#include "config/store/PortablePaths.h"

#include <QDir>
#include <QStorageInfo>
#include <QStringList>

namespace {

// Stored values written on Windows use "\" as well.
QStringList components(const QString &path) {
  QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
  parts.removeAll(QString());
  return parts;
}

QString withoutTrailingSeparator(const QString &s) {
  if (s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\')))
    return s.left(s.size() - 1);
  return s;
}

// True when the path lies on the volume (the volume itself included).
bool onVolume(const QString &path, const QString &volume) {
  if (!path.startsWith(QLatin1Char('/')))
    return false;
  if (volume.isEmpty())
    return true;
  return path == volume || path.startsWith(volume + QLatin1Char('/'));
}

// The components of an absolute path below its volume.
QStringList belowVolume(const QString &path, const QString &volume) { return components(path.mid(volume.size())); }

QString completeVolume(const QString &s, const QString &drive) {
  // ":/x" written without its volume: the volume takes the place of the ":".
  return drive + s.mid(1);
}

bool startsWithVolumeless(const QString &s) {
  return s.startsWith(QLatin1String(":/")) || s.startsWith(QLatin1String(":\\"));
}

bool isAbsolute(const QString &s) {
  if (s.startsWith(QLatin1Char('/')))
    return true;
  // a Windows drive path kept as written
  return s.size() >= 3 && s.at(1) == QLatin1Char(':') && (s.at(2) == QLatin1Char('\\') || s.at(2) == QLatin1Char('/'));
}

QString joinOnVolume(const QString &volume, const QStringList &parts) {
  QString result = volume;
  for (const QString &p : parts)
    result += QLatin1Char('/') + p;
  return result.isEmpty() ? QStringLiteral("/") : result;
}

} // namespace

QString PortApp(const QString &s, const TPortablePaths &p) {
  if (s.left(4) == QLatin1String("its:"))
    return s;
  if (p.PortableApplication) {
    if (s.isEmpty())
      return s;
    if (startsWithVolumeless(s))
      return completeVolume(s, p.PortAppDrive);
    if (isAbsolute(s))
      return s;
    if (s.startsWith(QLatin1String("file://")))
      return s;
    if (s.startsWith(QLatin1String("\\\\")) || s.indexOf(QLatin1String("://")) > 0)
      return s;
    const QStringList P = belowVolume(withoutTrailingSeparator(p.EditorFolder), p.EditorDrive);
    const QStringList Q = components(withoutTrailingSeparator(s));
    int k = 0;
    while (k < Q.size() && Q.at(k) == QLatin1String(".."))
      ++k;
    // steps above the volume stop at the volume
    QStringList parts = P.mid(0, qMax(0, int(P.size()) - k));
    parts += Q.mid(k);
    return joinOnVolume(p.EditorDrive, parts);
  }
  if (startsWithVolumeless(s))
    return completeVolume(s, p.PortAppDrive);
  if (s.startsWith(QLatin1String("../")) || s.startsWith(QLatin1String("..\\"))) {
    const qsizetype i = qMax(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    return s.mid(i + 1);
  }
  // A relative path with a folder ("languages/english.ini") means the program folder, which the
  // program never makes its working folder; a bare name may be a program found on the search
  // path and stays as written.
  const bool hasFolder = s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('\\'));
  if (hasFolder && !isAbsolute(s) && s.indexOf(QLatin1String("://")) < 0 && !s.startsWith(QLatin1String("\\\\")) &&
      !p.EditorFolder.isEmpty())
    return p.EditorFolder + QString(s).replace(QLatin1Char('\\'), QLatin1Char('/'));
  return s;
}

QString UnPortApp(const QString &s, const TPortablePaths &p) {
  if (!p.PortableApplication || s.isEmpty() || !onVolume(s, p.EditorDrive))
    return s;
  const QStringList P = belowVolume(withoutTrailingSeparator(p.EditorFolder), p.EditorDrive);
  const QStringList Q = belowVolume(s, p.EditorDrive);
  int i = 0;
  while (i < P.size() && i < Q.size() && P.at(i) == Q.at(i))
    ++i;
  QStringList parts;
  for (int j = i; j < P.size(); ++j)
    parts << QStringLiteral("..");
  parts += Q.mid(i);
  return parts.join(QLatin1Char('/'));
}

QString VolumeOf(const QString &absolutePath) {
  // the nearest existing folder decides
  QString path = QDir::cleanPath(absolutePath);
  while (!path.isEmpty() && !QFileInfo::exists(path)) {
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    path = i <= 0 ? QStringLiteral("/") : path.left(i);
  }
  QString root = QStorageInfo(path.isEmpty() ? QStringLiteral("/") : path).rootPath();
  if (root == QLatin1String("/"))
    return QString();
  return withoutTrailingSeparator(root);
}
