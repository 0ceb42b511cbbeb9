/*
 * Starts other programs and documents by reducing each call to a program, an argument list and a
 * working folder, which Launcher then gets. The command-line form of ExecWithoutWait splits its
 * text and goes through the list form, the one place that reports a failed start to the user.
 * ShellExecuteFile and ExecElevated only return the outcome. Commands() is the way in for callers
 * that can't rely on JavaCommands being set.
 */
#include "config/TJavaCommands.h"

#include "config/TFKonfiguration.h"
#include "platform/Launcher.h"
#include "util/Paths.h"
#include "util/Text.h"

#include <QFileInfo>
#include <QProcess>

TJavaCommands *JavaCommands = nullptr;

TJavaCommands::TJavaCommands() { SetLanguage(); }

void TJavaCommands::SetLanguage() {
  // The German text is set first, so a message exists even without a configuration or with an
  // empty entry in it.
  LNGCannotStart = QStringLiteral("%s konnte nicht gestartet werden.");
  if (!FKonfiguration)
    return;
  const QString text = FKonfiguration->GetFromSection(QStringLiteral("JavaCommands"), QStringLiteral("LNGCannotStart"));
  if (!text.isEmpty())
    LNGCannotStart = text;
}

QString StartFolder(const QString &ApplicationName, const QString &CommandLine, const QString &Dir) {
  if (!Dir.isEmpty() && QFileInfo(Dir).isDir())
    return Dir;
  QString program = ApplicationName;
  if (program.isEmpty())
    program = QProcess::splitCommand(CommandLine).value(0);
  return WithoutTrailingDelimiter(ExtractFilePath(program));
}

bool TJavaCommands::ExecWithoutWait(const QString &ApplicationName, const QString &CommandLine, const QString &Dir,
                                    int WindowState) {
  Q_UNUSED(WindowState); // the window manager places new windows
  QStringList arguments = QProcess::splitCommand(CommandLine);
  QString program = ApplicationName;
  // Without a program name the first word becomes the program: "/opt/my tool/run" -x, quoted as
  // shown, gives /opt/my tool/run and the one argument -x.
  if (program.isEmpty() && !arguments.isEmpty())
    program = arguments.takeFirst();
  return ExecWithoutWait(program, arguments, StartFolder(ApplicationName, CommandLine, Dir));
}

bool TJavaCommands::ExecWithoutWait(const QString &ApplicationName, const QStringList &Arguments, const QString &Dir) {
  const QString folder = StartFolder(ApplicationName, QString(), Dir);
  const bool ok = !ApplicationName.isEmpty() && Launcher().StartDetached(ApplicationName, Arguments, folder);
  // The replacement works on a copy, so LNGCannotStart keeps its %s for the next failure.
  if (!ok)
    ErrorMsg(QString(LNGCannotStart).replace(QStringLiteral("%s"), ApplicationName));
  return ok;
}

unsigned TJavaCommands::ShellExecuteFile(const QString &FileName, const QString &Params, const QString &DefaultDir,
                                         int ShowCmd) {
  Q_UNUSED(ShowCmd);
  const QFileInfo info(FileName);
  bool ok;
  if (info.isFile() && info.isExecutable() && !info.isDir())
    ok = Launcher().StartDetached(info.absoluteFilePath(), QProcess::splitCommand(Params),
                                  StartFolder(info.absoluteFilePath(), QString(), DefaultDir));
  else
    ok = Launcher().OpenDocument(FileName);
  return ok ? 42u : 2u; // 2: the file was not found or has no handler
}

bool TJavaCommands::ExecElevated(const QString &ApplicationName, const QStringList &Arguments, const QString &Dir) {
  return !ApplicationName.isEmpty() &&
         Launcher().StartElevated(ApplicationName, Arguments, StartFolder(ApplicationName, QString(), Dir));
}

TJavaCommands &Commands() {
  if (JavaCommands)
    return *JavaCommands;
  static TJavaCommands standIn;
  return standIn;
}
