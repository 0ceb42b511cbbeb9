/*
 * Carries one helper run through its inputs, rights, output and file steps. The arguments are
 * split and vetted first; then a Job reads its texts, decides whose rights change the target and
 * does the copies and deletions, telling the window of each as one line on standard output.
 * TakeRightsFor must come before the steps that change an installation, because it sets the
 * account in vsetup, outside the Job, under which they work. What the invoker names is read with
 * the invoker's rights when the process is root. Staging folders last as long as the Job.
 */
#include "setup/core/HelperJob.h"

#include "platform/Descriptors.h"
#include "platform/MessageTexts.h"
#include "platform/SafeFiles.h"
#include "platform/StringList.h"
#include "setup/core/HelperProtocol.h"
#include "setup/core/SetupFiles.h"
#include "setup/core/SetupPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace helper {

namespace {

QString &policyFolder() {
  static QString folder = QStringLiteral("/usr/share/polkit-1/actions");
  return folder;
}

// Whole lines, so that the window never sees half of one.
void sendLine(char kind, const QString &text) {
  // The order matters: backslashes are doubled before line breaks become \n, or the backslash of
  // that \n would be doubled as well and read as text.
  QString escaped = text;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  const QByteArray line = QByteArray(1, kind) + ' ' + escaped.toUtf8() + '\n';
  Descriptors::WriteAll(STDOUT_FILENO, line.constData(), size_t(line.size()));
}

// Bars code units below 0x20 other than tab and line break; callers that allow neither test for
// them on their own.
bool plainText(const QString &text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
      return false;
  return true;
}

// Copies from one file to another, no more than limit bytes; false with *why otherwise.
bool copyBounded(int in, int out, qint64 limit, const QString &path, QString *why) {
  struct stat st {};
  // Spares a copy that is bound to fail. The count in the loop is still needed, as a file can grow
  // while it is read.
  if (::fstat(in, &st) == 0 && st.st_size > limit) {
    if (why)
      *why = MessageTexts::Format("LNGFileTooLargeBytes", {path, QString::number(limit)});
    return false;
  }
  char buffer[65536];
  qint64 total = 0;
  for (;;) {
    const ssize_t n = Descriptors::Read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    if (n == 0)
      return true;
    // Tested before the write, so out never holds more than limit bytes. With a limit of 100000,
    // reads of 65536 and 34464 bytes pass and one byte more is refused.
    if (total + n > limit) {
      if (why)
        *why = MessageTexts::Format("LNGFileTooLargeBytes", {path, QString::number(limit)});
      return false;
    }
    // The error text falls back to EIO when a failed write left errno at 0, so the reason never
    // reads as success.
    if (!Descriptors::WriteAll(out, buffer, size_t(n))) {
      if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
      return false;
    }
    total += n;
  }
}

} // namespace

QString PolicyFolder() { return policyFolder(); }

void SetPolicyFolder(const QString &folder) { policyFolder() = folder; }

// For install, "--target /opt/x --ini" gives values["target"] = "/opt/x" and the flag "ini". After
// a refusal, out still holds the options before the bad one, so the caller must not use it.
bool ParseArguments(const QStringList &args, const QStringList &valueNames, const QStringList &flagNames,
                    Arguments &out, QString *bad) {
  const auto refuse = [bad](const QString &arg) {
    if (bad)
      *bad = arg;
    return false;
  };
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args[i];
    if (!arg.startsWith(QLatin1String("--")))
      return refuse(arg);
    const QString name = arg.mid(2);
    // Checked across values and flags, so a second "--target" is refused instead of replacing the
    // first.
    if (out.values.contains(name) || out.flags.contains(name))
      return refuse(arg);
    if (flagNames.contains(name)) {
      out.flags.insert(name);
    } else if (valueNames.contains(name)) {
      if (i + 1 >= args.size())
        return refuse(arg);
      // Takes the next argument whatever it starts with, even "--". arg still refers to the
      // option, so a refused value is reported by its option's name.
      const QString &value = args[++i];
      // The log's head may hold line breaks; no argument holds other control characters, and
      // none is longer than a log's worth of text.
      if (value.size() > 256 * 1024 || !plainText(value) ||
          (name != QLatin1String("head") && value.contains(QLatin1Char('\n'))))
        return refuse(arg);
      out.values.insert(name, value);
    } else {
      return refuse(arg);
    }
  }
  return true;
}

QString CheckedPath(const QString &path) {
  if (path.isEmpty() || path.size() > 4096 || !path.startsWith(QLatin1Char('/')) || !plainText(path) ||
      path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\t')))
    return QString();
  // A "." or ".." names no place of its own: the caller cleans its paths, so one is refused.
  for (const QString &part : path.split(QLatin1Char('/')))
    if (part == QLatin1String(".") || part == QLatin1String(".."))
      return QString();
  // With dot parts ruled out this only tidies slashes: "/opt//velmora/" becomes "/opt/velmora".
  // The disk is not consulted, so the path may be missing or lead through a link.
  return QDir::cleanPath(path);
}

Job::~Job() {
  for (const QString &folder : staging_)
    SafeFiles::RemoveTree(folder);
}

// The line is kept as it is and escaped only for the window, so the log file gets real line
// breaks.
void Job::Log(const QString &line) {
  lines_ << line;
  sendLine(kLogLine, line);
}

// Not kept in lines_: a failure that belongs in the log file needs a call to Log, too.
void Job::Fail(const QString &text) { sendLine(kErrorLine, text); }

void Job::Value(const QString &name, const QString &value) { sendLine(kValueLine, name + QLatin1Char('=') + value); }

// A path that is refused, or a read as the invoker that fails, leaves the texts as they were; the
// job goes on without a message.
void Job::ReadLanguage(const QString &file) {
  const QString path = CheckedPath(file);
  if (path.isEmpty())
    return;
  QByteArray bytes;
  QString why;
  const auto read = [&]() -> QByteArray {
    const int fd = SafeFiles::OpenForReading(path, &why);
    if (fd < 0)
      return QByteArray();
    QFile f;
    // Once open succeeds, f closes the descriptor; when it fails, closing is still up to this
    // code.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      return QByteArray();
    }
    return f.read(4 << 20);
  };
  // Root reads as the invoker, so naming a file here opens nothing the invoker could not open.
  if (::geteuid() == 0 && invoker_) {
    if (!UserRights::CollectAs(*invoker_, read, bytes, &why, 4 << 20))
      return;
  } else {
    bytes = read();
  }
  StringList values, common;
  LanguageValues(QString::fromUtf8(bytes), values, &common);
  texts.ReadLanguage(values);
  MessageTexts::SetFrom(common);
}

bool Job::TakeRightsFor(const QString &folder) {
  // Clears the account of an earlier call, so that a refusal leaves none set.
  vsetup::SetJobAccount(std::nullopt);
  const QString f = vsetup::WithoutTrailingDelimiter(folder);
  struct stat st {};
  if (!SafeFiles::NearestExisting(f, st)) {
    // A user's link or file on the way: only the user may try.
    if (::geteuid() == 0 && invoker_) {
      // No owner is compared here: the work runs with the invoker's rights and can change only
      // what the invoker could.
      vsetup::SetJobAccount(invoker_);
      return true;
    }
    Log(FormatS(texts.LNGNoInstallationIn, f));
    return false;
  }
  // For a folder not made yet this is the owner of the nearest one above it. As root for user
  // 1000: owner 0 keeps root's rights, owner 1000 switches to the invoker's, owner 1001 is
  // refused.
  const uid_t owner = st.st_uid;
  const bool mine = owner == ::geteuid();
  const bool invokers = ::geteuid() == 0 && invoker_ && owner == invoker_->uid;
  if (!mine && !invokers) {
    Log(FormatS(texts.LNGNotYours, f));
    return false;
  }
  // The installation's own folders are the owner's, too: a folder of another's inside is no
  // part of it.
  for (const char *sub : vsetup::kInstallationFolders) {
    const uid_t subOwner = vsetup::OwnerOf(f + QLatin1Char('/') + QLatin1String(sub));
    if (subOwner != uid_t(-1) && subOwner != owner) {
      Log(FormatS(texts.LNGNotYours, f + QLatin1Char('/') + QLatin1String(sub)));
      return false;
    }
  }
  if (invokers)
    vsetup::SetJobAccount(invoker_);
  return true;
}

// The listing made with the invoker's rights comes back as bytes, hence the names joined by line
// breaks and split again. A failed listing looks like an empty folder to the caller.
QStringList Job::FilesIn(const QString &folder) {
  if (::geteuid() != 0 || !invoker_)
    return vsetup::Files(folder);
  QByteArray listed;
  if (!UserRights::CollectAs(
          *invoker_, [&] { return vsetup::Files(folder).join(QLatin1Char('\n')).toUtf8(); }, listed))
    return {};
  return QString::fromUtf8(listed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

namespace {
// Empty stands for the default places that StagingFolder tries.
QString &stagingParent() {
  static QString parent;
  return parent;
}
} // namespace

void SetStagingParent(const QString &folder) { stagingParent() = folder; }

QString Job::StagingFolder(QString *why) {
  const QStringList parents = stagingParent().isEmpty()
                                  ? QStringList{QStringLiteral("/var/tmp"), QStringLiteral("/tmp")}
                                  : QStringList{stagingParent()};
  // Each refusal names its folder; the last one tried is what the window shows.
  QString reason;
  for (const QString &parent : parents) {
    struct stat st {};
    // Where group or others may write, the sticky bit must be set, or they could rename the job's
    // folder away and put their own there. Mode 1777 passes, 0777 does not.
    if (SafeFiles::KindOf(parent, &st) != SafeFiles::Kind::Folder || (st.st_uid != 0 && st.st_uid != ::geteuid()) ||
        ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))) {
      reason = FormatS(texts.LNGStagingNotMade, parent, texts.LNGStagingNotSafe);
      continue;
    }
    // Readable, so that a copy into the user's own installation, made with the user's rights,
    // can take the files; changeable by its owner alone.
    QString failed;
    const QString folder = SafeFiles::MakeUniqueFolder(parent, QStringLiteral("velmora-setup-"), &failed, 0755);
    if (!folder.isEmpty()) {
      // Noted at once, so that the destructor removes it however the job ends.
      staging_ << folder;
      return folder;
    }
    reason = FormatS(texts.LNGStagingNotMade, parent, failed);
  }
  if (why)
    *why = reason;
  return QString();
}

QString Job::Take(const QString &from, const QString &folder, const QString &name, qint64 limit, QString *why) {
  const SafeFiles::Folder dir = SafeFiles::OpenFolder(folder, false, why);
  if (!dir.valid())
    return QString();
  const QByteArray encoded = QFile::encodeName(name);
  // O_EXCL refuses a name already there, so each file taken into one folder needs its own name.
  // Mode 0600 keeps an unfinished copy from other users.
  const int out = ::openat(dir.fd(), encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    if (why)
      *why = QString::fromLocal8Bit(std::strerror(errno));
    return QString();
  }
  bool ok;
  mode_t mode = 0644;
  if (::geteuid() == 0 && invoker_) {
    ok = UserRights::CopyOutAs(*invoker_, from, out, limit, &mode, why);
  } else {
    const int in = SafeFiles::OpenForReading(from, why);
    ok = in >= 0;
    if (ok) {
      struct stat st {};
      ::fstat(in, &st);
      mode = st.st_mode;
      ok = copyBounded(in, out, limit, from, why);
      ::close(in);
    }
  }
  // Opened to readers only when complete: whatever the source's mode, the owner can read and write
  // it and all others can read it.
  if (ok)
    ::fchmod(out, SafeFiles::ProgramMode(mode) | S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
  ::close(out);
  // A partial copy is removed, so nothing can mistake it for the whole file.
  if (!ok) {
    ::unlinkat(dir.fd(), encoded.constData(), 0);
    return QString();
  }
  return vsetup::IncludeTrailingDelimiter(folder) + name;
}

void Job::SaveLog(const QString &path) {
  Log(path);
  QString why;
  // Put together before the save, so a failure to save is logged to the window but is not in the
  // file.
  const QStringList all = head + lines_;
  if (!vsetup::SaveFile(path, (all.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), &why))
    Log(why);
}

// A failure is only logged and leaves errors alone; a caller that depends on the folder must look
// for it afterwards, as PrepareTarget does.
void Job::CreateDirectories(const QString &folder) {
  if (vsetup::IsFolder(folder)) {
    Log(texts.LNGDirectoryExists + QLatin1Char(' ') + folder);
    return;
  }
  Log(texts.LNGCreateDirectory + QLatin1Char(' ') + folder);
  QString why;
  if (!vsetup::MakeFolders(folder, &why))
    Log(why);
}

bool Job::CopyLogged(const QString &from, const QString &to) {
  // Written beside the target and renamed over it: a failed copy keeps the installed file, and a
  // link standing at the target is replaced, never written through.
  QString reason;
  if (vsetup::CopyFile(from, to, &reason)) {
    Log(FormatS(texts.LNGCopyFromTo, from, to));
    return true;
  }
  Log(reason);
  Log(texts.LNGCannotCopy + QLatin1Char(' ') + from);
  Log(QStringLiteral("  ") + texts.LNGCannotCopyTo + QLatin1Char(' ') + to);
  // Turns the verb's exit code into kDoneWithErrors while the remaining copies go on; the false
  // answer lets Update put the old language file back.
  errors = true;
  return false;
}

// A path that is missing or is a folder is passed over without a log line, so callers can name
// files that may never have been installed.
void Job::DeleteLogged(const QString &description, const QString &path) {
  if (!vsetup::Exists(path) || vsetup::IsFolder(path))
    return;
  Log(texts.LNGDelete + QLatin1Char(' ') + (description.isEmpty() ? QString() : description + QLatin1Char(' ')) + path);
  // A link is removed itself; what it points at stays.
  if (!vsetup::DeleteFile(path)) {
    Log(FormatS(texts.LNGCanNotDelete, path));
    errors = true;
  }
}

} // namespace helper
