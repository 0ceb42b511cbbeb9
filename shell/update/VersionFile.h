#pragma once
// The update server's version file: its first line names the newest release for the eye, all
// lines are the release notes, and lines of its own carry what the program compares and checks:
//   Token: 1.03 2027-02-01          the release's version and build date, locale-free
//   SHA256: <64 hex digits>         the update archive's digest
//   Signature: <base64>             Ed25519 signature of the digest's 32 bytes
#include <QDate>
#include <QString>
#include <QStringList>

struct VersionFile {
  QStringList lines;
  QString displayLine; // the first line
  QString token;       // empty when the file has none and its first line cannot be read as one
  QByteArray sha256;   // raw digest; empty when absent or malformed
  QByteArray signature;

  static VersionFile Parse(const QString &text);
};

// The program's own line as the dialog shows it ("1.02 vom " and the build date in the user's
// short date format), and its locale-free token ("1.02 2020-12-20").
QString OwnVersionLine(const QString &version, const QDate &buildDate);
QString OwnVersionToken(const QString &version, const QDate &buildDate);
// Newer when the tokens differ; a file without a token is compared by its first line.
bool IsNewerVersion(const VersionFile &file, const QString &version, const QDate &buildDate);

// Checks the archive against the digest and signature of the version file with the public key
// (base64 of the 32 raw bytes). Empty on success, else the reason.
QString VerifyArchive(const QString &archivePath, const VersionFile &file, const QString &publicKeyBase64);
