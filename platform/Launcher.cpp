#include "platform/Launcher.h"

#include "platform/FileAccess.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A scheme of two or more letters: "C:" style drive letters and plain paths are files.
bool looksLikeUrl(const QString &s) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return scheme.match(s).hasMatch();
}

QString absoluteProgram(const QString &program) {
  if (program.contains(QLatin1Char('/')))
    return QFileInfo(program).absoluteFilePath();
  const QString found = QStandardPaths::findExecutable(program);
  return found.isEmpty() ? program : found;
}

class SystemLauncher : public ILauncher {
public:
  bool StartDetached(const QString &program, const QStringList &arguments, const QString &workingDir) override {
    if (program.isEmpty())
      return false;
    return QProcess::startDetached(program, arguments, workingDir);
  }

  bool StartElevated(const QString &program, const QStringList &arguments, const QString &workingDir) override {
    const QString exe = absoluteProgram(program);
    if (PlatformFiles::IsWritableTarget(QFileInfo(exe).absolutePath()))
      return StartDetached(exe, arguments, workingDir);
    // pkexec wants an absolute program; the arguments pass on one by one, never through a shell.
    return StartDetached(QStringLiteral("pkexec"), QStringList{exe} + arguments, workingDir);
  }

  bool OpenDocument(const QString &pathOrUrl) override {
    if (pathOrUrl.isEmpty())
      return false;
    const QUrl url = looksLikeUrl(pathOrUrl) ? QUrl(pathOrUrl, QUrl::StrictMode)
                                             : QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
    if (!url.isValid())
      return false;
    // The desktop services need a GUI application; a console tool hands the URL to xdg-open.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
      return StartDetached(QStringLiteral("xdg-open"), {url.toString()}, QString());
    return QDesktopServices::openUrl(url);
  }

  bool StartInTerminal(const QString &program, const QStringList &arguments, const QString &workingDir) override {
    return StartDetached(QStringLiteral("x-terminal-emulator"), QStringList{QStringLiteral("-e"), program} + arguments,
                         workingDir);
  }
};

SystemLauncher systemLauncher;
ILauncher *current = nullptr;

} // namespace

ILauncher &Launcher() { return current ? *current : systemLauncher; }

void SetLauncher(ILauncher *launcher) { current = launcher; }
