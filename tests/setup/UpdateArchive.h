#pragma once
// A release as the update server offers it, made for a test: the folder packed by python's
// zipfile (which keeps the files' Unix modes) as "velmora.zip" and the "version.txt" that vouches
// for it, signed with a key the test made.
#include "update/VersionFile.h"
#include "tests/common/TestReleaseKey.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

inline bool HavePython() { return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(); }

// Writes folder/velmora.zip of everything else in folder and folder/version.txt; false when
// python is missing or failed.
inline bool PackUpdate(const QString &folder, const TestReleaseKey &key,
                       const QString &token = QStringLiteral("1.03 2027-02-01")) {
  QProcess py;
  py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import os, sys, zipfile
root = sys.argv[1]
with zipfile.ZipFile(os.path.join(root, 'velmora.zip.new'), 'w', zipfile.ZIP_DEFLATED) as z:
    for base, dirs, files in os.walk(root):
        dirs.sort()
        for d in dirs:
            p = os.path.join(base, d)
            z.write(p, os.path.relpath(p, root))
        for f in sorted(files):
            rel = os.path.relpath(os.path.join(base, f), root)
            if rel in ('velmora.zip', 'velmora.zip.new', 'version.txt'):
                continue
            z.write(os.path.join(base, f), rel)
os.replace(os.path.join(root, 'velmora.zip.new'), os.path.join(root, 'velmora.zip'))
)"),
                                       folder});
  if (!py.waitForFinished(30000) || py.exitCode() != 0)
    return false;
  QFile archive(folder + QStringLiteral("/velmora.zip"));
  if (!archive.open(QIODevice::ReadOnly))
    return false;
  const QByteArray digest = QCryptographicHash::hash(archive.readAll(), QCryptographicHash::Sha256);
  QFile version(folder + QStringLiteral("/version.txt"));
  if (!version.open(QIODevice::WriteOnly))
    return false;
  version.write("1.03 vom 01.02.2027\r\nToken: " + token.toUtf8() + "\r\nSHA256: " + digest.toHex() +
                "\r\nSignature: " + key.Sign(SignedUpdateText(token, digest)).toBase64() + "\r\n");
  return true;
}
