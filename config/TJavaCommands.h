#pragma once
// The program launcher: starts other programs and documents for the rest of the program (the
// browser, files chosen in the explorer, setup). A program is always started with its
// arguments apart, never through a shell or a joined command line, so that a path with blanks
// cannot be read as a different program.
#include <QString>
#include <QStringList>

class TJavaCommands {
public:
  TJavaCommands();
  // Starts the program without waiting; CommandLine holds its arguments (quotes group them).
  // The folder is Dir when it exists, else the program's own. An error box when it could not
  // be started.
  bool ExecWithoutWait(const QString &ApplicationName, const QString &CommandLine, const QString &Dir, int WindowState);
  bool ExecWithoutWait(const QString &ApplicationName, const QStringList &Arguments, const QString &Dir);
  // Opens a file, folder or address with the desktop's handler, or starts a program file with
  // the parameters. Greater than 32 on success; shows nothing.
  unsigned ShellExecuteFile(const QString &FileName, const QString &Params, const QString &DefaultDir, int ShowCmd);
  // Starts the program with administrator rights (setup for an update or the associations)
  // without waiting; shows nothing, the caller words the failure.
  bool ExecElevated(const QString &ApplicationName, const QStringList &Arguments, const QString &Dir);
  void SetLanguage();

  QString LNGCannotStart; // "%s konnte nicht gestartet werden."
};

// Created by the main window's initialisation, freed with it.
extern TJavaCommands *JavaCommands;

// The launcher of the program; a passing one made on first use where the main window has not
// made its own (tests, tools), so every start goes through the launcher's rules.
TJavaCommands &Commands();

// The working folder of a start: Dir when it names a folder, else the program's folder, or the
// folder of the command line's first word without a program name.
QString StartFolder(const QString &ApplicationName, const QString &CommandLine, const QString &Dir);
