/*
 * Reads and writes a program shortcut as a desktop entry. Write quotes the program for the Exec
 * line, appends Arguments and then escapes the whole value; Read undoes this in the opposite
 * order, UnescapeValue before SplitExec, and quotes the arguments again so that they can go
 * straight back into Write. Icon index, hot key and window state travel in keys of the program's
 * own, which begin with "X-Velmora-". Saving goes through vsetup::WorkOn, so a failure shows as
 * false with the cause in Reason.
 */
#include "setup/core/TShellLink.h"

#include "setup/core/SetupFiles.h"
#include "setup/core/SetupPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/FileAccess.h"
#include <QStringList>

static const char kSection[] = "[Desktop Entry]";

// An empty argument becomes "" so that it keeps its place, and a text without reserved characters
// stays bare. A text like a b is only wrapped in quotes, while a$b becomes "a\$b".
QString TShellLink::QuoteExecArgument(const QString &argument) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool needs = argument.isEmpty();
  for (QChar c : argument)
    if (reserved.contains(c))
      needs = true;
  if (!needs)
    return argument;
  QString out = QStringLiteral("\"");
  for (QChar c : argument) {
    // Just these four keep a special meaning inside double quotes; for the other reserved
    // characters the quotes alone are enough.
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      out += QLatin1Char('\\');
    out += c;
  }
  return out + QLatin1Char('"');
}

QStringList TShellLink::SplitExec(const QString &exec) {
  QStringList parts;
  QString cur;
  // have records that a quote was opened, so "" yields an empty part; cur alone could not tell it
  // from a run of blanks.
  bool inQuotes = false, have = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      // Only inside quotes does a backslash take the next character literally; outside them it is
      // an ordinary character.
      if (c == QLatin1Char('\\') && i + 1 < exec.size())
        cur += exec[++i];
      else if (c == QLatin1Char('"'))
        inQuotes = false;
      else
        cur += c;
    } else if (c == QLatin1Char('"')) {
      inQuotes = true;
      have = true;
    } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
      if (have || !cur.isEmpty())
        parts << cur;
      cur.clear();
      have = false;
    } else {
      cur += c;
    }
  }
  if (have || !cur.isEmpty())
    parts << cur;
  return parts;
}

// The desktop entry's values are escaped by their own rules: \s \n \t \r \\.
static QString EscapeValue(const QString &v) {
  // In an Exec value quoting has already doubled a backslash, and this doubles it again: the
  // argument a\b reaches the file as "a\\\\b", and Read takes off one layer at a time.
  QString out;
  for (QChar c : v) {
    if (c == QLatin1Char('\\'))
      out += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n'))
      out += QStringLiteral("\\n");
    else if (c == QLatin1Char('\t'))
      out += QStringLiteral("\\t");
    else if (c == QLatin1Char('\r'))
      out += QStringLiteral("\\r");
    else
      out += c;
  }
  return out;
}

static QString UnescapeValue(const QString &v) {
  QString out;
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
      const QChar n = v[++i];
      if (n == QLatin1Char('s'))
        out += QLatin1Char(' ');
      else if (n == QLatin1Char('n'))
        out += QLatin1Char('\n');
      else if (n == QLatin1Char('t'))
        out += QLatin1Char('\t');
      else if (n == QLatin1Char('r'))
        out += QLatin1Char('\r');
      else
        out += n;
    } else {
      // A backslash at the very end has nothing to escape and is kept.
      out += v[i];
    }
  }
  return out;
}

void TShellLink::Read() {
  // Cleared first, so a link file that is missing, unreadable or larger than 1 MiB leaves these
  // fields empty instead of holding an earlier link's values.
  Arguments.clear();
  Description.clear();
  IconFile.clear();
  IconIndex = 0;
  HotKey = 0;
  ProgramFile.clear();
  WorkingDirectory.clear();
  QFile f(LinkFile);
  if (f.size() > (1 << 20) || !f.open(QIODevice::ReadOnly))
    return;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  bool inEntry = false;
  for (QString line : lines) {
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Keys of other groups, such as an action's own Exec, must not replace those of the main
      // entry.
      inEntry = line == QLatin1String(kSection);
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (!inEntry || eq <= 0)
      continue;
    const QString key = line.left(eq).trimmed();
    const QString value = UnescapeValue(line.mid(eq + 1).trimmed());
    if (key == QLatin1String("Exec")) {
      QStringList parts = SplitExec(value);
      if (!parts.isEmpty())
        ProgramFile = parts.takeFirst();
      QStringList quoted;
      for (const QString &p : parts)
        quoted << QuoteExecArgument(p);
      Arguments = quoted.join(QLatin1Char(' '));
    } else if (key == QLatin1String("Comment")) {
      Description = value;
    } else if (key == QLatin1String("Icon")) {
      IconFile = value;
    } else if (key == QLatin1String("Path")) {
      WorkingDirectory = value;
    } else if (key == QLatin1String("X-Velmora-IconIndex")) {
      IconIndex = value.toInt();
    } else if (key == QLatin1String("X-Velmora-HotKey")) {
      HotKey = quint16(value.toUInt());
    } else if (key == QLatin1String("X-Velmora-WindowState")) {
      const int show = value.toInt();
      if (show == 1)
        WindowState = TWindowState::wsNormal;
      else if (show == 3)
        WindowState = TWindowState::wsMaximized;
      else if (show == 6)
        WindowState = TWindowState::wsMinimized;
    }
  }
}

bool TShellLink::Write() {
  // Fills the field itself, not just the line in the file: "/opt/velmora/Velmora" leaves
  // WorkingDirectory as "/opt/velmora/".
  if (WorkingDirectory.isEmpty())
    WorkingDirectory = vsetup::ExtractFilePath(ProgramFile);
  QString name = QFileInfo(LinkFile).completeBaseName();
  QString exec = QuoteExecArgument(ProgramFile);
  // Arguments goes in as it stands, so the caller must already have quoted each argument as
  // QuoteExecArgument does.
  if (!Arguments.isEmpty())
    exec += QLatin1Char(' ') + Arguments;
  // Read maps these numbers back to the states, so both places must change together.
  const int show = WindowState == TWindowState::wsMinimized ? 6 : WindowState == TWindowState::wsMaximized ? 3 : 1;
  QStringList lines{QLatin1String(kSection),
                    QStringLiteral("Type=Application"),
                    QStringLiteral("Version=1.0"),
                    QStringLiteral("Name=") + EscapeValue(name),
                    QStringLiteral("Exec=") + EscapeValue(exec),
                    QStringLiteral("Path=") + EscapeValue(WorkingDirectory)};
  if (!Description.isEmpty())
    lines << QStringLiteral("Comment=") + EscapeValue(Description);
  if (!IconFile.isEmpty()) {
    lines << QStringLiteral("Icon=") + EscapeValue(IconFile);
    lines << QStringLiteral("X-Velmora-IconIndex=") + QString::number(IconIndex);
  }
  if (HotKey)
    lines << QStringLiteral("X-Velmora-HotKey=") + QString::number(HotKey);
  lines << QStringLiteral("X-Velmora-WindowState=") + QString::number(show);
  // The empty last item makes join end the file with a newline.
  lines << QStringLiteral("Terminal=false") << QString();
  // A shortcut in the user's folders is the user's file, written with the user's rights; a link
  // standing in its place is replaced, never written through.
  Reason.clear();
  return vsetup::WorkOn(LinkFile, &Reason, [&](QString &why) {
    PlatformFiles::TFileWriter f(LinkFile);
    // Desktops start only entries their owner marked executable.
    if (!f.Open(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                QFileDevice::ReadOther) ||
        !f.Write(lines.join(QLatin1Char('\n')).toUtf8())) {
      why = f.Reason();
      return false;
    }
    f.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                     QFileDevice::ReadOther);
    // The shortcut counts as written only when Commit succeeds too; why reaches Reason through
    // WorkOn, even from the child process.
    if (!f.Commit()) {
      why = f.Reason();
      return false;
    }
    return true;
  });
}
