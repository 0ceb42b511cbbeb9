#pragma once
// One run of setup's helper: its arguments, checked; its texts; its log; and the rules by which
// it works where. With root's rights it treats every file, folder and link the invoking user can
// write as the user's: what the user names is read with the user's rights, the user's own
// installation is changed with the user's rights, another user's is not changed at all, and a
// root-owned one is changed through the link-safe walk.
#include "platform/UserRights.h"
#include "setup/core/TSetupTexts.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <optional>

namespace helper {

// The verb's "--name value" options and "--name" flags, each named once.
struct Arguments {
  QString verb;
  QMap<QString, QString> values;
  QSet<QString> flags;
  QString Value(const char *name) const { return values.value(QLatin1String(name)); }
  bool Flag(const char *name) const { return flags.contains(QLatin1String(name)); }
};

// Splits the arguments after the verb by the verb's names; false with *bad the first argument
// that is unknown, repeated, lacks its value or holds a character no argument may hold.
bool ParseArguments(const QStringList &args, const QStringList &valueNames, const QStringList &flagNames,
                    Arguments &out, QString *bad);
// An absolute path of sane length without control characters and without "." or ".." in it,
// cleaned; empty otherwise.
QString CheckedPath(const QString &path);

// Where the jobs keep what they took from a user: /var/tmp (else /tmp) unless a test's sandbox
// names a folder of its own.
void SetStagingParent(const QString &folder);

class Job {
public:
  explicit Job(std::optional<UserRights::Account> invoker) : invoker_(std::move(invoker)) {}

  TSetupTexts texts;
  QStringList head; // the window's lines before the helper's, for the log file
  bool errors = false;

  const std::optional<UserRights::Account> &Invoker() const { return invoker_; }

  // The output: a log line (also kept for the log file), a failure for a box, a value.
  void Log(const QString &line);
  void Fail(const QString &text);
  void Value(const QString &name, const QString &value);
  const QStringList &Lines() const { return lines_; }

  // Reads the language file the window uses (with the invoker's rights) into the texts.
  void ReadLanguage(const QString &file);

  // Decides whose rights change folder (which need not exist yet): root's own when root owns it
  // (or the nearest existing folder above it), the invoker's when the invoker does; without
  // root's rights only this user's own. The folder's own subfolders must have the same owner.
  // Logs the refusal and answers false for anyone else's.
  bool TakeRightsFor(const QString &folder);

  // The files of a folder the invoker named, listed with the invoker's rights.
  QStringList FilesIn(const QString &folder);
  // A copy of a file the invoker named into folder (root's), read with the invoker's rights and
  // never more than limit bytes; empty with *why when it could not be taken.
  QString Take(const QString &from, const QString &folder, const QString &name, qint64 limit, QString *why);
  // A new folder only root (or, without root's rights, this user) can change, readable by all;
  // removed when the job ends.
  QString StagingFolder(QString *why);
  ~Job();

  // Saves the log file (head, the helper's lines and a line naming it) with the job's rights.
  void SaveLog(const QString &path);

  // The job's file steps with their log lines.
  void CreateDirectories(const QString &folder);
  bool CopyLogged(const QString &from, const QString &to);
  void DeleteLogged(const QString &description, const QString &path);

private:
  std::optional<UserRights::Account> invoker_;
  QStringList lines_;
  QStringList staging_;
};

// The machine's places, where a root-only place named by the environment (a test's sandbox)
// may stand in: the folder of pkexec's rules.
QString PolicyFolder();
void SetPolicyFolder(const QString &folder);

} // namespace helper
