/*
 * Makes setup's changes on disk and judges whether a folder holds an installation. The functions
 * that create, copy, save, delete or rename hand a lambda to WorkOn, which picks the process and
 * the rights it runs with and turns a failure into false plus a reason. The account WorkOn
 * consults is shared by the whole process, so SetJobAccount has to be called before a job makes
 * its first change. The lookups do not go through WorkOn and see the path with this process's own
 * rights.
 */
#include "setup/core/SetupFiles.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/SafeFiles.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/TSetupTexts.h"

#include <unistd.h>

namespace vsetup {

namespace {
std::optional<UserRights::Account> &jobAccount() {
  static std::optional<UserRights::Account> account;
  return account;
}
} // namespace

bool IsAdmin() { return ::geteuid() == 0; }

void SetJobAccount(const std::optional<UserRights::Account> &account) { jobAccount() = account; }

const std::optional<UserRights::Account> &JobAccount() { return jobAccount(); }

// path is neither opened nor checked here; it only serves as the message when work fails without
// giving a reason.
bool WorkOn(const QString &path, QString *why, const std::function<bool(QString &why)> &work) {
  Q_UNUSED(path)
  try {
    // Only root can take on another account, so without root's rights a stored account is ignored
    // and work runs in this process.
    if (::geteuid() == 0 && jobAccount()) {
      // What work writes to captured variables stays in the child process, so the result, or the
      // message of a failure, is all that comes back.
      return UserRights::RunAs(*jobAccount(), [&] {
        QString reason;
        if (work(reason))
          return true;
        // The reason has to leave the child process: it travels as the failure's message.
        throw Exception(reason.isEmpty() ? path : reason);
      });
    }
    QString reason;
    if (work(reason))
      return true;
    if (why)
      *why = reason.isEmpty() ? path : reason;
    return false;
  } catch (const std::exception &e) {
    if (why)
      *why = QString::fromUtf8(e.what());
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
    // The chain stops at the first failure, and Commit comes last because it completes the write.
    // Reason is read while f still exists.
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

bool RemoveTree(const QString &folder, QString *why) {
  return WorkOn(folder, why, [&](QString &reason) { return SafeFiles::RemoveTree(folder, &reason); });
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

QStringList Files(const QString &folder) { return SafeFiles::Entries(folder, {SafeFiles::Kind::File}); }

uid_t OwnerOf(const QString &path) {
  // Zeroed, st_uid reads as 0, which is root, so a path that is missing or unreachable must give
  // uid_t(-1) instead.
  struct stat st {};
  const SafeFiles::Kind k = SafeFiles::KindOf(path, &st);
  return k == SafeFiles::Kind::Missing || k == SafeFiles::Kind::Unreachable ? uid_t(-1) : st.st_uid;
}

QString InstallationProblem(const QString &folder, const TSetupTexts &texts, bool subfolders) {
  const QString f = WithoutTrailingDelimiter(folder);
  if (f.isEmpty() || !f.startsWith(QLatin1Char('/')))
    return FormatS(texts.LNGNoInstallationIn, folder);
  QStringList paths{f};
  if (subfolders)
    for (const char *sub : kInstallationFolders)
      paths << f + QLatin1Char('/') + QLatin1String(sub);
  // A missing subfolder passes this loop, as an installation may lack some of them; so does a
  // missing f, which the test after the loop catches.
  for (const QString &path : paths) {
    const SafeFiles::Kind kind = SafeFiles::KindOf(path);
    if (kind == SafeFiles::Kind::Link)
      return FormatS(texts.LNGUpdateTargetIsLink, path);
    // a link of a user's, or a file, on the way
    if (kind == SafeFiles::Kind::Unreachable)
      return FormatS(texts.LNGNoInstallationIn, f);
    if (path != f && kind != SafeFiles::Kind::Missing && kind != SafeFiles::Kind::Folder)
      return FormatS(texts.LNGNoInstallationIn, f);
  }
  if (SafeFiles::KindOf(f) != SafeFiles::Kind::Folder ||
      SafeFiles::KindOf(f + QStringLiteral("/Velmora")) != SafeFiles::Kind::File)
    return FormatS(texts.LNGNoInstallationIn, f);
  return QString();
}

// With subfolders false, a link in place of "languages" does not count against the folder here,
// though InstallationProblem's default would report it.
bool IsInstalled(const QString &folder, const TSetupTexts &texts) {
  return InstallationProblem(folder, texts, false).isEmpty() &&
         IsFile(IncludeTrailingDelimiter(folder) + QStringLiteral("install.txt"));
}

} // namespace vsetup
