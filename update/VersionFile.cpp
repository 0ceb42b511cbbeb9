/*
 * Reads the update server's version file, decides whether it offers a newer release and checks a
 * downloaded archive against it. Parse collects the token, digest and signature that the later
 * steps work on; IsNewerVersion compares the token with the program's own version and date.
 * VerifyArchive ties the archive to the release key in two links: the archive must have the stated
 * digest, and the signature must cover that digest together with the token. The crypto functions
 * come from a table that is filled at the first signature check and shared from then on.
 */
#include "update/VersionFile.h"

#include "platform/DateTime.h"
#include "platform/MessageTexts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace {

// The few calls of the crypto library that a signature check makes. The library is loaded at the
// first check: most sessions check none, and a start without it maps a megabyte and a half less.
struct TCryptoCalls {
  decltype(&EVP_PKEY_new_raw_public_key) NewRawPublicKey = nullptr;
  decltype(&EVP_PKEY_free) FreeKey = nullptr;
  decltype(&EVP_MD_CTX_new) NewContext = nullptr;
  decltype(&EVP_MD_CTX_free) FreeContext = nullptr;
  decltype(&EVP_DigestVerifyInit) VerifyInit = nullptr;
  decltype(&EVP_DigestVerify) Verify = nullptr;
  // One missing function makes the whole table unusable, so this is tested before any call through
  // it.
  bool Loaded() const { return NewRawPublicKey && FreeKey && NewContext && FreeContext && VerifyInit && Verify; }
};

// dlsym gives null for a name the library lacks, which Loaded then reports. The cast trusts the
// name to match the field's declared function type, so the two must be changed together.
template <class F> void Bind(void *library, const char *name, F &call) {
  call = reinterpret_cast<F>(dlsym(library, name));
}

// Loaded once and kept to the end of the process; without the library no signature is confirmed.
const TCryptoCalls &Crypto() {
  static const TCryptoCalls calls = [] {
    TCryptoCalls c;
    // RTLD_NOW resolves the library's references here, so unresolved ones fail this call and not a
    // later one. The handle stays open because the pointers lead into the library. A failed load
    // is remembered too: the empty table is not filled again.
    void *library = dlopen(VEL_CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
      return c;
    Bind(library, "EVP_PKEY_new_raw_public_key", c.NewRawPublicKey);
    Bind(library, "EVP_PKEY_free", c.FreeKey);
    Bind(library, "EVP_MD_CTX_new", c.NewContext);
    Bind(library, "EVP_MD_CTX_free", c.FreeContext);
    Bind(library, "EVP_DigestVerifyInit", c.VerifyInit);
    Bind(library, "EVP_DigestVerify", c.Verify);
    return c;
  }();
  return calls;
}

// A first line such as "1.03 vom 01.02.2027" read into a token, for files without one.
QString TokenFromLine(const QString &line) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*(\\d+(?:\\.\\d+)*)\\s+(?:vom\\s+|from\\s+|of\\s+)?(\\S+)\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(line);
  if (!m.hasMatch())
    return QString();
  // The first format that fits wins, so the order settles ambiguous dates: "2/3/2027" is read as
  // February 3, while "13/2/2027" has no month 13 and falls through to day before month.
  for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "M/d/yyyy", "d/M/yyyy", "dd/MM/yyyy"}) {
    const QDate d = QDate::fromString(m.captured(2), QLatin1String(format));
    if (d.isValid())
      return m.captured(1) + QLatin1Char(' ') + d.toString(Qt::ISODate);
  }
  return QString();
}

} // namespace

VersionFile VersionFile::Parse(const QString &text) {
  VersionFile f;
  QString t = text;
  // The pairs go first; replacing single CRs before them would turn each CR LF into two line ends
  // and add empty lines.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  f.lines = t.split(QLatin1Char('\n'));
  while (!f.lines.isEmpty() && f.lines.last().isEmpty())
    f.lines.removeLast();
  f.displayLine = f.lines.value(0);
  for (const QString &line : f.lines) {
    const QString l = line.trimmed();
    const qsizetype colon = l.indexOf(QLatin1Char(':'));
    const QString lineKey = colon < 0 ? QString() : l.left(colon).trimmed();
    // Gives the text after the first colon when the line has this key, else an empty string. An
    // empty value thus counts as absent and keeps what an earlier line set.
    const auto value = [&](const char *key) {
      return lineKey.compare(QLatin1String(key), Qt::CaseInsensitive) == 0 ? l.mid(colon + 1).trimmed() : QString();
    };
    if (const QString v = value("Token"); !v.isEmpty())
      f.token = v;
    if (const QString v = value("SHA256"); !v.isEmpty()) {
      // fromHex skips characters that are not hex digits, so the length of the text is tested as
      // well: 64 digits with blanks between them still give 32 bytes but are refused.
      const QByteArray raw = QByteArray::fromHex(v.toLatin1());
      if (raw.size() == 32 && v.size() == 64)
        f.sha256 = raw;
    }
    // With this option a decoding error yields an empty signature, which VerifyArchive reports as
    // unsigned.
    if (const QString v = value("Signature"); !v.isEmpty())
      f.signature = QByteArray::fromBase64(v.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  }
  if (f.token.isEmpty())
    f.token = TokenFromLine(f.displayLine);
  return f;
}

QString OwnVersionLine(const QString &version, const QDate &buildDate) {
  return version + QStringLiteral(" vom ") + DateToStr(buildDate);
}

QString ShownVersionLine(const QString &format, const QString &version, const QDate &buildDate,
                         const QLocale &language) {
  return MessageTexts::FillIn(format, {version, DateToStr(buildDate, language)});
}

QString OwnVersionToken(const QString &version, const QDate &buildDate) {
  return version + QLatin1Char(' ') + buildDate.toString(Qt::ISODate);
}

namespace {
// A token "1.03 2027-02-01" as its version numbers and date; false when it is no such token.
bool ReadToken(const QString &token, QList<int> &numbers, QDate &date) {
  const QStringList parts = token.simplified().split(QLatin1Char(' '));
  if (parts.size() != 2)
    return false;
  // Parts are compared as numbers, not text: "1.10" becomes 1, 10 and ranks above "1.9", and
  // "1.03" equals "1.3".
  numbers.clear();
  for (const QString &n : parts[0].split(QLatin1Char('.'))) {
    bool ok = false;
    numbers << n.toInt(&ok);
    if (!ok || numbers.last() < 0)
      return false;
  }
  date = QDate::fromString(parts[1], Qt::ISODate);
  return date.isValid();
}
} // namespace

bool IsNewerVersion(const VersionFile &file, const QString &version, const QDate &buildDate) {
  if (file.lines.isEmpty() || file.displayLine.trimmed().isEmpty())
    return false; // an empty file offers nothing
  QList<int> offered, own;
  QDate offeredDate, ownDate;
  if (ReadToken(file.token, offered, offeredDate) && ReadToken(OwnVersionToken(version, buildDate), own, ownDate)) {
    // The shorter list is filled with zeros, so "1.2" and "1.2.0" count as the same version and
    // the date decides.
    while (offered.size() < own.size())
      offered << 0;
    while (own.size() < offered.size())
      own << 0;
    if (offered != own)
      return std::lexicographical_compare(own.begin(), own.end(), offered.begin(), offered.end());
    return offeredDate > ownDate;
  }
  return file.displayLine != OwnVersionLine(version, buildDate);
}

QByteArray SignedUpdateText(const QString &token, const QByteArray &sha256) {
  // The signature holds for these exact bytes, so any change of the layout invalidates signatures
  // made before it. Runs of blanks in the token are reduced to one and the digest is written in
  // lower-case hex, whatever the version file used.
  return "Velmora update\n" + token.simplified().toUtf8() + '\n' + sha256.toHex() + '\n';
}

QString BuiltInUpdatePublicKey() { return QStringLiteral("iHsKNOFLEgZaA2J3TtCXHuuv6VDVtDjL81wVInmLzPo="); }

QString VerifyArchive(const QString &archivePath, const VersionFile &file, const QString &publicKeyBase64) {
  if (file.sha256.isEmpty() || file.signature.isEmpty() || file.token.isEmpty())
    return MessageTexts::Text("LNGUpdateUnsigned");
  QFile archive(archivePath);
  if (!archive.open(QIODevice::ReadOnly))
    return MessageTexts::Format("LNGUpdateArchiveUnreadable", {archive.errorString()});
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&archive))
    return MessageTexts::Format("LNGUpdateArchiveUnreadable", {archive.errorString()});
  // The signature below covers only the digest, not the archive's bytes; this comparison is what
  // binds the archive to it.
  if (hash.result() != file.sha256)
    return MessageTexts::Text("LNGUpdateChecksumWrong");
  const QByteArray key = QByteArray::fromBase64(publicKeyBase64.toLatin1());
  // This decoding skips invalid characters instead of failing, so a damaged key shows up by its
  // length.
  if (key.size() != 32)
    return MessageTexts::Text("LNGUpdateKeyInvalid");
  const TCryptoCalls &crypto = Crypto();
  // Must come before the two owners below, which take their release functions from the table.
  // Without the library the check fails and does not pass the archive.
  if (!crypto.Loaded())
    return MessageTexts::Text("LNGUpdateSignatureInvalid");
  std::unique_ptr<EVP_PKEY, decltype(crypto.FreeKey)> pkey(
      crypto.NewRawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                             size_t(key.size())),
      crypto.FreeKey);
  std::unique_ptr<EVP_MD_CTX, decltype(crypto.FreeContext)> ctx(crypto.NewContext(), crypto.FreeContext);
  const QByteArray signedText = SignedUpdateText(file.token, file.sha256);
  // The digest argument is null because Ed25519 does its own hashing. Only a result of 1 means
  // success; OpenSSL also reports errors with negative values, which a plain truth test would
  // accept.
  const bool ok =
      pkey && ctx && crypto.VerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
      crypto.Verify(ctx.get(), reinterpret_cast<const unsigned char *>(file.signature.constData()),
                    size_t(file.signature.size()), reinterpret_cast<const unsigned char *>(signedText.constData()),
                    size_t(signedText.size())) == 1;
  return ok ? QString() : MessageTexts::Text("LNGUpdateSignatureInvalid");
}
