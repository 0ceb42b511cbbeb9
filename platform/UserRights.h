#pragma once
// Work done for a user by a process with root's rights (setup started through pkexec or sudo):
// the user's files are made, and the user's programs started, by a child process that first
// takes that user's groups, group and user, so nothing it does reaches further than the user
// could reach alone.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace UserRights {

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  QByteArray name, home, shell; // empty for a number without an entry in the user database
};

// With root's rights: the user who asked for them (PKEXEC_UID, else SUDO_UID), when that is not
// root itself. Nothing without root's rights.
std::optional<Account> InvokingUser();
// The account of a user number; without an entry in the user database, the number with the
// group given and no further groups.
Account AccountOf(uid_t uid, gid_t gidWithoutEntry);

// Takes the account's supplementary groups, group and user for good in this process; nullptr
// when that worked (root's rights are gone then), else the system's text of the failure.
const char *TakeRights(const Account &account);

// As TakeRights, for a process that starts a program next: its real group is set apart from its
// effective one, which the kernel takes for a change of rights, so the program is non-dumpable
// from its first instruction and no other process of the user can trace it, read its memory or
// take its descriptors while it starts. The program calls SettleGroups first thing.
const char *TakeRightsNonDumpable(const Account &account);
// In a program started so: the real and saved group become the effective one (which keeps the
// process non-dumpable). False when that failed.
bool SettleGroups();

// Runs work in a child process that has taken the account's supplementary groups, group and
// user (checked before work starts) and answers work's answer. A failure inside (taking the
// rights, an exception of work) is raised here again as Exception with its message.
bool RunAs(const Account &account, const std::function<bool()> &work);

// Runs work in such a child and gives back the bytes it answers (at most limit; more is a
// failure). False, with *why, when the rights could not be taken, work raised or answered too much.
bool CollectAs(const Account &account, const std::function<QByteArray()> &work, QByteArray &out, QString *why = nullptr,
               qint64 limit = 16 * 1024 * 1024);

// Reads the file with the account's rights, following no link (SafeFiles::OpenForReading), and
// writes its bytes to outFd; *mode gets its mode bits. The read stops at limit: a file that holds
// more, or grows past it while it is read, is refused with *why, and no byte beyond limit is
// written. False also when the file cannot be read by the account or is no regular file.
bool CopyOutAs(const Account &account, const QString &path, int outFd, qint64 limit, mode_t *mode = nullptr,
               QString *why = nullptr);

// The environment a program of the user's gets: the current one with HOME, USER, LOGNAME and
// SHELL of the account, the user's own runtime folder and session bus when they exist, and
// without root's own folders (XDG_*_HOME) and the elevation's variables.
QStringList EnvironmentFor(const Account &account, const QStringList &current);

// Starts the program detached, as the user, in folder, with EnvironmentFor. False, with *why,
// when the rights could not be taken or the program could not be started; then nothing runs.
bool StartAs(const Account &account, const QString &program, const QStringList &arguments, const QString &folder,
             QString *why = nullptr);

} // namespace UserRights
