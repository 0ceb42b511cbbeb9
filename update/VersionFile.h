#pragma once
// The update server's version file: its first line names the newest release for the eye, all
// lines are the release notes, and lines of its own carry what the program compares and checks:
//   Token: 1.03 2027-02-01          the release's version and build date, locale-free
//   SHA256: <64 hex digits>         the update archive's digest
//   Signature: <base64>             Ed25519 signature of SignedUpdateText(token, digest)
// Keys are read without regard to case or blanks around the colon ("sha256 : ..."), lines end in
// LF or CR LF.
#include <QDate>
#include <QLocale>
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
// The same for the eye, in the interface's language: the format's "%s" take the version and the
// build date as that language writes it ("%s vom %s": "1.02 vom 20.12.2020").
QString ShownVersionLine(const QString &format, const QString &version, const QDate &buildDate,
                         const QLocale &language);
QString OwnVersionToken(const QString &version, const QDate &buildDate);
// Newer when the token's version is higher, or the same with a later date; a file whose token
// cannot be read is compared by its first line (any difference counts).
bool IsNewerVersion(const VersionFile &file, const QString &version, const QDate &buildDate);

// What the release key signs: version, date and digest together, so that an old archive cannot
// be offered again under a newer version.
QByteArray SignedUpdateText(const QString &token, const QByteArray &sha256);

// The project's release key (base64 of the 32 raw bytes of its Ed25519 public half), the key
// when the machine's settings name none ([Program] "UpdatePublicKey").
QString BuiltInUpdatePublicKey();

// Checks the archive against the digest and signature of the version file with the public key
// (base64 of the 32 raw bytes). Empty on success, else the reason.
QString VerifyArchive(const QString &archivePath, const VersionFile &file, const QString &publicKeyBase64);
