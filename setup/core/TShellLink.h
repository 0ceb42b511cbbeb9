#pragma once
// Shortcut files as the desktop knows them: freedesktop desktop entries. Reading a missing or
// unreadable file gives the empty shortcut (an empty ProgramFile), as a shortcut object would.
#include <QString>

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TShellLink {
public:
  QString Arguments;
  QString Description;
  QString IconFile;
  int IconIndex = 0;
  quint16 HotKey = 0;
  QString LinkFile;
  QString ProgramFile;
  TWindowState WindowState = TWindowState::wsNormal;
  QString WorkingDirectory;

  void Read();
  // Writes LinkFile; an empty WorkingDirectory becomes the program's folder first. False when
  // the file could not be written; Reason then says why.
  bool Write();
  QString Reason;

  // The Exec line's quoting rules, both ways.
  static QString QuoteExecArgument(const QString &argument);
  static QStringList SplitExec(const QString &exec);
};
