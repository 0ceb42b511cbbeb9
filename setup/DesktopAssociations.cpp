/*
 * Mirrors a set of file extensions into three per-user places: the desktop entry, a MIME package
 * for extensions without a known type, and the list of default programs. MimeTypeOf supplies the
 * key that all three share. Apply starts from the types in the entry already on disk, so earlier
 * associations carry over, then rewrites entry and package whole but edits the defaults in place.
 * RemoveAll clears the same three places. Both run the database updaters last, because those read
 * what was just written.
 */
#include "setup/DesktopAssociations.h"

#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "setup/SetupUtils.h"
#include "setup/core/TShellLink.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include "platform/FileAccess.h"
#include <QStandardPaths>

namespace DesktopAssociations {

QString DesktopFileName() { return QStringLiteral("velmora.desktop"); }

// Accepts the extension with or without its point, so ".TXT" and "txt" lead to the same type.
static QString ExtWithoutPoint(const QString &extension) {
  return extension.startsWith(QLatin1Char('.')) ? extension.mid(1).toLower() : extension.toLower();
}

static bool IsOwnType(const QString &mime) { return mime.startsWith(QLatin1String("application/x-velmora-")); }

QString MimeTypeOf(const QString &extension) {
  const QString ext = ExtWithoutPoint(extension);
  const QMimeType t = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
  // Once our package is installed, the database itself can answer with one of our types. Passing
  // over it and building the name below gives "foo" the same type before and after installation.
  if (t.isValid() && !t.isDefault() && !IsOwnType(t.name()))
    return t.name();
  return QStringLiteral("application/x-velmora-") + ext;
}

static QString DataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// A missing tool is skipped, and neither its exit code nor a timeout reaches the caller. The wait
// ends after 20 seconds at the latest; a tool still running then is killed as the QProcess goes
// out of scope.
static void RunIfPresent(const QString &tool, const QStringList &args) {
  const QString exe = QStandardPaths::findExecutable(tool);
  if (exe.isEmpty())
    return;
  QProcess p;
  p.start(exe, args);
  p.waitForFinished(20000);
}

static bool WriteText(const QString &path, const QString &text) {
  QDir().mkpath(QFileInfo(path).path());
  PlatformFiles::TFileWriter f(path);
  return f.Open() && f.Write(text.toUtf8()) && f.Commit();
}

bool Apply(const QString &programFile, const QStringList &associated, const QStringList &released) {
  bool ok = true;
  const QString apps = DataHome() + QStringLiteral("/applications");
  const QString desktop = apps + QLatin1Char('/') + DesktopFileName();
  const QString mimeapps =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");

  // The types the entry handles: those it had, plus the new, less the released.
  QStringList types;
  {
    IniFile old(desktop);
    // The entry ends its list with ";", so "a/b;c/d;" would split into three parts; skipping empty
    // ones leaves two. Without a MimeType value the list starts empty.
    types = old.ReadString(QStringLiteral("Desktop Entry"), QStringLiteral("MimeType"), QString())
                .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  }
  QStringList ownTypes; // extensions that need a type of our own
  // Released extensions go first, so one that is in both lists ends up associated. Types can be
  // shared: releasing "jpg" drops image/jpeg, and "jpeg" brings it back only if it is among the
  // associated.
  for (const QString &e : released)
    types.removeAll(MimeTypeOf(e));
  for (const QString &e : associated) {
    const QString t = MimeTypeOf(e);
    if (!types.contains(t))
      types << t;
  }
  // Taken from the merged list, not just from this call's extensions, because the package is
  // rewritten whole and would otherwise lose those of earlier calls.
  for (const QString &t : types)
    if (IsOwnType(t))
      ownTypes << t.mid(int(qstrlen("application/x-velmora-")));

  // The empty last element makes the joined text end with a newline. NoDisplay keeps the entry out
  // of menus while it can still open files, and %F hands all chosen files to one start.
  QStringList entry{QStringLiteral("[Desktop Entry]"),
                    QStringLiteral("Type=Application"),
                    QStringLiteral("Version=1.0"),
                    QStringLiteral("Name=Velmora"),
                    QStringLiteral("Exec=") + TShellLink::QuoteExecArgument(programFile) + QStringLiteral(" %F"),
                    QStringLiteral("Path=") + vsetup::ExtractFilePath(programFile),
                    QStringLiteral("Terminal=false"),
                    QStringLiteral("NoDisplay=true"),
                    QStringLiteral("MimeType=") + types.join(QLatin1Char(';')) +
                        (types.isEmpty() ? QString() : QStringLiteral(";")),
                    QString()};
  ok = WriteText(desktop, entry.join(QLatin1Char('\n'))) && ok;

  // Types of our own for extensions the MIME database does not know.
  const QString package = DataHome() + QStringLiteral("/mime/packages/velmora.xml");
  // With no own types left the package must go, or the updater would keep registering the old
  // ones.
  if (ownTypes.isEmpty()) {
    QFile::remove(package);
  } else {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    for (const QString &ext : ownTypes) {
      QString safe = ext.toHtmlEscaped();
      // One arg() call fills every %1, so type, comment and pattern get the same escaped
      // extension.
      xml += QStringLiteral("  <mime-type type=\"application/x-velmora-%1\">\n"
                            "    <comment>Velmora %1</comment>\n"
                            "    <glob pattern=\"*.%1\"/>\n  </mime-type>\n")
                 .arg(safe);
    }
    xml += QStringLiteral("</mime-info>\n");
    ok = WriteText(package, xml) && ok;
  }

  // The defaults: ours for the associated, removed where ours for the released.
  try {
    // An exception while handling the list only turns the answer to false; the updaters still run
    // for the entry and package handled above.
    IniFile list(mimeapps);
    const QString section = QStringLiteral("Default Applications");
    for (const QString &e : released) {
      const QString t = MimeTypeOf(e);
      // A default that the user has since given to another program stays.
      if (list.ReadString(section, t, QString()) == DesktopFileName())
        list.DeleteKey(section, t);
    }
    // Runs after the releases for the same reason as above: an extension or type in both lists
    // ends as ours.
    for (const QString &e : associated)
      list.WriteString(section, MimeTypeOf(e), DesktopFileName());
    if (list.Modified()) {
      QDir().mkpath(QFileInfo(mimeapps).path());
      list.UpdateFile();
    }
  } catch (const std::exception &) {
    ok = false;
  }

  RunIfPresent(QStringLiteral("update-mime-database"), {DataHome() + QStringLiteral("/mime")});
  RunIfPresent(QStringLiteral("update-desktop-database"), {apps});
  return ok;
}

void RemoveAll() {
  const QString apps = DataHome() + QStringLiteral("/applications");
  QFile::remove(apps + QLatin1Char('/') + DesktopFileName());
  QFile::remove(DataHome() + QStringLiteral("/mime/packages/velmora.xml"));
  const QString mimeapps =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
  if (QFileInfo::exists(mimeapps)) {
    try {
      IniFile list(mimeapps);
      const QString section = QStringLiteral("Default Applications");
      StringList keys;
      list.ReadSection(section, keys);
      // The keys were copied out beforehand, so deleting from the list does not shift the index.
      for (int i = 0; i < keys.Count(); ++i)
        if (list.ReadString(section, keys[i], QString()) == DesktopFileName())
          list.DeleteKey(section, keys[i]);
      if (list.Modified())
        list.UpdateFile();
    } catch (const std::exception &) {
    }
  }
  RunIfPresent(QStringLiteral("update-mime-database"), {DataHome() + QStringLiteral("/mime")});
  RunIfPresent(QStringLiteral("update-desktop-database"), {apps});
}

} // namespace DesktopAssociations
