/*
 * Runs setup's helper and turns its output into a Result. TakeBrokerSocket runs before main and
 * stores the serving helper's socket, which Served and Run consult later. Run takes one of three
 * routes: that socket, pkexec, or a direct start. Output from each goes through the same Reader,
 * which sorts lines into log calls, errors and values. Run blocks its caller but keeps handling
 * window events other than user input.
 */
#include "setup/HelperClient.h"

#include "platform/Descriptors.h"
#include "platform/Registry.h"
#include "platform/UserRights.h"
#include "platform/SafeFiles.h"
#include "setup/SetupUtils.h"
#include "setup/core/HelperBroker.h"
#include "setup/core/HelperProtocol.h"
#include "setup/core/TSetupTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HelperClient {

namespace {

// Empty until SetProgram names a helper; Program() then falls back to the one in setup's folder.
QString &program() {
  static QString path;
  return path;
}

// Splits the helper's output into its lines as they come.
class Reader {
public:
  // Both arguments are kept by reference and must outlive the reader.
  Reader(Result &result, const std::function<void(const QString &)> &onLine) : result_(result), onLine_(onLine) {}
  // Chunks may end anywhere: "x on" followed by "e\nx tw" delivers "x one" and keeps "x tw".
  // Decoding waits for the whole line, so a UTF-8 character split between chunks stays intact.
  void Feed(const QByteArray &bytes) {
    pending_ += bytes;
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
      line(QString::fromUtf8(pending_.left(end)));
      pending_.remove(0, end + 1);
    }
  }

private:
  // Works left to right in one pass, so an escaped backslash followed by "n" gives a backslash and
  // an "n", not a newline. A single backslash at the very end is kept.
  static QString unescape(const QString &text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
        const QChar n = text[++i];
        out += n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
      } else {
        out += text[i];
      }
    }
    return out;
  }
  void line(const QString &raw) {
    // A line is one kind character, a space and the text; other shapes are dropped silently.
    if (raw.size() < 2 || raw[1] != QLatin1Char(' '))
      return;
    const QString text = unescape(raw.mid(2));
    switch (raw[0].toLatin1()) {
    case helper::kLogLine:
      onLine_(text);
      break;
    case helper::kErrorLine:
      result_.errors << text;
      break;
    case helper::kValueLine:
      // Splits at the first "=" only: "a=b=c" stores "b=c" under "a". A repeated name replaces the
      // earlier value.
      result_.values.insert(text.section(QLatin1Char('='), 0, 0), text.section(QLatin1Char('='), 1));
      break;
    default:
      break;
    }
  }
  Result &result_;
  const std::function<void(const QString &)> &onLine_;
  QByteArray pending_;
};

// The socket to the helper that serves this setup, when there is one.
int &brokerFd() {
  static int fd = -1;
  return fd;
}
int brokerSocket() { return brokerFd(); }

// User input is held back, so a click cannot start a second action while Run is still on the
// stack.
void keepWindowsAlive() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20); }

} // namespace

QString Program() {
  return program().isEmpty() ? vsetup::SetupFolder() + QString::fromLatin1(helper::kProgramName) : program();
}

void SetProgram(const QString &path) { program() = path; }

bool NeedsRoot(const QString &target) {
  if (::geteuid() == 0)
    return false;
  struct stat st {};
  if (!SafeFiles::NearestExisting(target, st))
    return true;
  // Ownership decides, not the permission bits: a folder of another user counts as needing root
  // even if its mode would let this one write.
  return st.st_uid != ::geteuid();
}

void TakeBrokerSocket() {
  if (const char *value = ::getenv(helper::kBrokerVariable)) {
    // Before anything else: no other process of the user's may look inside (the helper started
    // this program non-dumpable already; its groups settle now).
    ::prctl(PR_SET_DUMPABLE, 0);
    if (::getgid() != ::getegid() && !UserRights::SettleGroups())
      ::_exit(127);
    // The windows end with the helper that serves them (the start, seen as a change of rights,
    // cleared that).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Checked after the death signal is set: a parent that died before that sends no signal, but
    // shows as parent 1.
    if (::getppid() == 1)
      ::_exit(127);
    char *end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    struct stat st {};
    // The number comes from the environment, so it is taken only if the whole text parses, it lies
    // above the standard streams, and it is an open socket.
    if (end != value && *end == '\0' && fd >= 3 && fd < 65536 && ::fstat(int(fd), &st) == 0 && S_ISSOCK(st.st_mode))
      brokerFd() = int(fd);
    ::unsetenv(helper::kBrokerVariable);
  }
  Descriptors::CloseOnExecFrom(3);
}

namespace {
// Taken before main runs, whatever the program of setup's windows does first.
[[maybe_unused]] const bool takenAtStart = (TakeBrokerSocket(), true);
} // namespace

bool Served() { return ::geteuid() != 0 && brokerSocket() >= 0; }

bool MachineNeedsRoot() { return ::geteuid() != 0 && !Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE); }

// When the helper cannot be started or crashes, the code stays -1 and "why" holds the text to
// show.
Result Run(const QStringList &arguments, bool asRoot, const TSetupTexts &texts,
           const std::function<void(const QString &)> &onLine) {
  Result result;
  Reader reader(result, onLine);
  if (asRoot && ::geteuid() != 0) {
    if (const int socket = brokerSocket(); socket >= 0) {
      result.code = helper::RequestThroughBroker(
          socket, arguments, [&](const QByteArray &b) { reader.Feed(b); }, keepWindowsAlive);
      if (result.code < 0)
        result.why = FormatS(texts.LNGHelperFailed, Program(), QStringLiteral("socket"));
      return result;
    }
  }
  QString exe = Program();
  QStringList args = arguments;
  if (asRoot && ::geteuid() != 0) {
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
      result.why = texts.LNGNoElevation;
      return result;
    }
    // pkexec wants the program's absolute path; the arguments pass on one by one.
    args.prepend(QDir(exe).absolutePath());
    // From here exe differs from Program(), which later tells a pkexec start from a direct one.
    exe = pkexec;
  }
  QProcess p;
  // Keeps the error stream out of the protocol lines.
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(exe, args);
  if (!p.waitForStarted(30000)) {
    result.why = FormatS(texts.LNGHelperFailed, exe, p.errorString());
    return result;
  }
  while (p.state() != QProcess::NotRunning) {
    p.waitForReadyRead(50);
    reader.Feed(p.readAllStandardOutput());
    keepWindowsAlive();
  }
  // Picks up output that arrived between the last read in the loop and the end of the process.
  reader.Feed(p.readAllStandardOutput());
  if (p.exitStatus() != QProcess::NormalExit) {
    result.why = FormatS(texts.LNGHelperFailed, exe, p.errorString());
    return result;
  }
  result.code = p.exitCode();
  // pkexec itself answers 126 or 127 when rights are not given. The code is kept, and Ran() is
  // false for both.
  if (asRoot && (result.code == 126 || result.code == 127) && exe != Program())
    result.why = texts.LNGElevationRefused;
  return result;
}

} // namespace HelperClient
