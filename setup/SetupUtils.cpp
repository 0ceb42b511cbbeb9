#include "setup/SetupUtils.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/Launcher.h"
#include "platform/SafeFiles.h"
#include "platform/UserRights.h"
#include "setup/TSetupTexts.h"
#include "util/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace vsetup {

int ExecuteFile(const QString &fileName, const QStringList &params, const QString &defaultDir,
                int showCmd) {
  Q_UNUSED(showCmd) // the desktop decides how a window opens
  const QFileInfo info(fileName);
  if (!info.exists()) return 2;
  const bool program = info.isExecutable() && !info.isDir();
  if (const auto user = UserRights::InvokingUser()) {
    // Started from setup with root's rights: what starts runs as the user who asked for them,
    // in the user's environment, or not at all.
    QString program_ = info.absoluteFilePath();
    QStringList arguments = params;
    if (!program) {
      program_ = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
      if (program_.isEmpty()) return 5;
      arguments = {QUrl::fromLocalFile(info.absoluteFilePath()).toString()};
    }
    return UserRights::StartAs(*user, program_, arguments, defaultDir) ? 42 : 5;
  }
  bool ok;
  if (program)
    ok = Launcher().StartDetached(info.absoluteFilePath(), params, defaultDir);
  else
    ok = Launcher().OpenDocument(info.absoluteFilePath());
  return ok ? 42 : 5;
}

bool IsAdmin() { return ::geteuid() == 0; }

bool ForAnotherUser() { return UserRights::InvokingUser().has_value(); }

QString GetDefaultLanguageFile(const QString &language) {
  const QString folder = SetupFolder() + QStringLiteral("languages/");
  const QString lang = language.left(2).toLower();
  if (lang == QLatin1String("de")) return folder;
  if (lang == QLatin1String("es")) {
    // The program's own Spanish file is named after the language in English.
    if (!QFileInfo::exists(folder + QStringLiteral("espanol.ini")) &&
        QFileInfo::exists(folder + QStringLiteral("spanish.ini")))
      return folder + QStringLiteral("spanish.ini");
    return folder + QStringLiteral("espanol.ini");
  }
  if (lang == QLatin1String("nl")) return folder + QStringLiteral("dutch.ini");
  return folder + QStringLiteral("english.ini");
}

QString GetDefaultLanguageFile() {
  return GetDefaultLanguageFile(QLocale::languageToCode(QLocale::system().language()));
}

QString QuoteIfSpaces(const QString &text) {
  if (!text.contains(QLatin1Char(' ')) || text.startsWith(QLatin1Char('"'))) return text;
  return QLatin1Char('"') + text + QLatin1Char('"');
}

QString Unquote(const QString &text) {
  if (!text.startsWith(QLatin1Char('"'))) return text;
  return text.mid(1, text.size() - 2);
}

QString DecodeQuot(const QString &text) {
  return ReplaceAll(text, QStringLiteral("&quot;"), QStringLiteral("\""));
}

QString GetSpecialFolder(int csidl) {
  const QString home = QDir::homePath();
  switch (csidl) {
  case CSIDL_COMMON_STARTMENU:
    // Menu entries for every user only where setup may write them: the first shared data
    // folder of the desktop (/usr/local/share unless XDG_DATA_DIRS names another).
    if (!IsAdmin() || ForAnotherUser())
      return QString();
    {
      const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
      const QString first = dirs.section(QLatin1Char(':'), 0, 0);
      return (first.isEmpty() ? QStringLiteral("/usr/local/share") : first) + QStringLiteral("/applications");
    }
  case CSIDL_STARTMENU: {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/applications");
  }
  case CSIDL_COMMON_DESKTOPDIRECTORY: return QString(); // no shared desktop here
  case CSIDL_DESKTOPDIRECTORY: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  case CSIDL_APPDATA: return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  case CSIDL_PROGRAM_FILES:
    return IsAdmin() && !ForAnotherUser() ? QStringLiteral("/opt") : home + QStringLiteral("/.local/opt");
  default: return QString();
  }
}

QString SetupFolder() {
  return IncludeTrailingDelimiter(QCoreApplication::applicationDirPath());
}

QString GetUsername() {
  if (const auto user = UserRights::InvokingUser()) return QString::fromLocal8Bit(user->name).left(100);
  const UserRights::Account self = UserRights::AccountOf(::getuid(), ::getgid());
  if (!self.name.isEmpty()) return QString::fromLocal8Bit(self.name).left(100);
  return qEnvironmentVariable("USER").left(100);
}

void FollowInvokingUser() {
  const auto user = UserRights::InvokingUser();
  if (!user) return;
  qputenv("HOME", user->home);
  qputenv("USER", user->name);
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CACHE_HOME");
}

bool AsInvokingUser(const std::function<bool()> &work) {
  const auto user = UserRights::InvokingUser();
  if (!user) return work();
  return UserRights::RunAs(*user, work);
}

bool AsOwnerOf(const QString &path, const std::function<bool()> &work) {
  if (::geteuid() != 0) return work();
  // What another user owns is changed with that user's rights; root's own places by root, whose
  // file work then follows no link (setup writes link-safe).
  // The folder the change happens in decides (or the nearest existing one above it).
  const QString folder = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).path();
  struct stat st {};
  if (!SafeFiles::NearestExisting(folder, st)) {
    // Nothing on the way can be looked at safely: only the invoking user may try.
    if (const auto user = UserRights::InvokingUser()) return UserRights::RunAs(*user, work);
    return false;
  }
  if (st.st_uid == 0) return work();
  return UserRights::RunAs(UserRights::AccountOf(st.st_uid, st.st_gid), work);
}

bool WorkOn(const QString &path, QString *why, const std::function<bool(QString &why)> &work) {
  try {
    return AsOwnerOf(path, [&] {
      QString reason;
      if (work(reason)) return true;
      // The reason has to leave a child process: it travels as the failure's message.
      throw Exception(reason.isEmpty() ? path : reason);
    });
  } catch (const std::exception &e) {
    if (why) *why = QString::fromUtf8(e.what());
    return false;
  }
}

bool MakeFolders(const QString &folder, QString *why) {
  return WorkOn(folder, why, [&](QString &reason) { return SafeFiles::MakeFolders(folder, &reason); });
}

bool CopyFile(const QString &from, const QString &to, QString *why) {
  return WorkOn(to, why, [&](QString &reason) { return PlatformFiles::CopyAtomic(from, to, &reason); });
}

bool SaveFile(const QString &path, const QByteArray &bytes, QString *why) {
  return WorkOn(path, why, [&](QString &reason) {
    PlatformFiles::TFileWriter f(path);
    const bool ok = f.Open() && f.Write(bytes) && f.Commit();
    reason = f.Reason();
    return ok;
  });
}

bool DeleteFile(const QString &path, QString *why) {
  return WorkOn(path, why, [&](QString &reason) { return SafeFiles::RemoveFile(path, &reason); });
}

bool RemoveFolderIfEmpty(const QString &folder) {
  return WorkOn(folder, nullptr, [&](QString &) { return SafeFiles::RemoveEmptyFolder(folder); });
}

bool RenameFile(const QString &from, const QString &to, QString *why) {
  return WorkOn(from, why, [&](QString &reason) { return SafeFiles::Rename(from, to, &reason); });
}

bool IsFolder(const QString &path) { return SafeFiles::KindOf(path) == SafeFiles::Kind::Folder; }

bool IsFile(const QString &path) { return SafeFiles::KindOf(path) == SafeFiles::Kind::File; }

bool Exists(const QString &path) {
  const SafeFiles::Kind k = SafeFiles::KindOf(path);
  return k != SafeFiles::Kind::Missing && k != SafeFiles::Kind::Unreachable;
}

QString InstallationProblem(const QString &folder, const TSetupTexts &texts, bool subfolders) {
  QString f = folder;
  while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\')))) f.chop(1);
  if (f.isEmpty()) return FormatS(texts.LNGNoInstallationIn, folder);
  for (const char *sub : {"", "/languages", "/templates", "/styles", "/img"}) {
    if (!subfolders && *sub) break;
    const QString path = f + QLatin1String(sub);
    const SafeFiles::Kind kind = SafeFiles::KindOf(path);
    if (kind == SafeFiles::Kind::Link) return FormatS(texts.LNGUpdateTargetIsLink, path);
    // a link of a user's, or a file, on the way
    if (kind == SafeFiles::Kind::Unreachable) return FormatS(texts.LNGNoInstallationIn, f);
  }
  if (SafeFiles::KindOf(f) != SafeFiles::Kind::Folder || SafeFiles::KindOf(f + QStringLiteral("/Velmora")) != SafeFiles::Kind::File)
    return FormatS(texts.LNGNoInstallationIn, f);
  return QString();
}

QString SafeVersionText(const QString &version) {
  if (version.size() > 32 || version.contains(QLatin1String(".."))) return QString();
  for (const QChar c : version)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('_'))
      return QString();
  return version;
}

qsizetype LastDelimiter(const QString &path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString ExtractFilePath(const QString &path) { return path.left(LastDelimiter(path) + 1); }

QString ExtractFileName(const QString &path) { return path.mid(LastDelimiter(path) + 1); }

QString IncludeTrailingDelimiter(const QString &path) {
  if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) return path;
  return path + QLatin1Char('/');
}

} // namespace vsetup
