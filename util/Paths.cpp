/*
 * Takes paths, addresses, file-dialog filters and file associations apart as text, and asks the
 * disk about them where text is not enough. The text helpers split at the last "/" and build on
 * FileNameOf, FileExtOf and FolderPartOf. The disk tests go through StatOf, and NameOnDisk adds
 * the spelling found in the folder listing. Association lookups run from IsAssociatedWithMe
 * through GetExeForExtension to the registry readers. Lookups that fail give an empty text or
 * false, and the functions keep no state of their own between calls.
 */
#include "util/Paths.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/MessageTexts.h"
#include "platform/Registry.h"
#include "platform/SafeFiles.h"
#include "util/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

QString DocumentPath(const QString &path) { return path.isEmpty() ? path : QDir::cleanPath(path); }

namespace {

const QChar kSlash = QLatin1Char('/');

// Without a "/" lastIndexOf gives -1, so mid(0) returns the whole path.
QString FileNameOf(const QString &path) { return path.mid(path.lastIndexOf(kSlash) + 1); }

// From the last point of the file name on; empty when the name has none.
QString FileExtOf(const QString &path) {
  const QString name = FileNameOf(path);
  // "a.tar.gz" gives ".gz", and a name such as ".profile" is all extension.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

QString WithoutExt(const QString &path) { return path.left(path.size() - FileExtOf(path).size()); }

} // namespace

QString ExtractFileExt(const QString &path) { return FileExtOf(path); }

QString ChangeFileExt(const QString &path, const QString &ext) {
  if (path.isEmpty())
    return path;
  // Lists written on Windows name folders with "\" too; a point in a folder is no extension.
  const qsizetype slash = std::max(path.lastIndexOf(kSlash), path.lastIndexOf(QLatin1Char('\\')));
  // In "src.d/Main" the point at 3 lies before the slash at 5, so the extension is appended and
  // nothing is cut. The new extension must bring its own point.
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return (dot > slash ? path.left(dot) : path) + ext;
}

// "/home" gives "/", "src/a" gives "src" and a bare name gives an empty text. The root gives
// itself again, so a loop or recursion that climbs with this must stop at "/".
QString FolderOf(const QString &path) {
  const qsizetype i = path.lastIndexOf(kSlash);
  if (i < 0)
    return QString();
  return i == 0 ? QStringLiteral("/") : path.left(i);
}

namespace {

// The folder part up to and including the last "/".
QString FolderPartOf(const QString &path) { return path.left(path.lastIndexOf(kSlash) + 1); }

// stat follows symbolic links, so a link is judged by its target and a dangling one counts as
// missing. The structure is filled only when this returns true.
bool StatOf(const QString &path, struct stat &st) {
  return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Any of the three write bits is enough; whether this process may write is a separate question.
bool HasWriteBit(const struct stat &st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

// Everything that exists and is no folder counts, devices and pipes included.
bool IsFile(const QString &path) {
  struct stat st;
  return StatOf(path, st) && !S_ISDIR(st.st_mode);
}

// The name under which the folder listing holds an existing path: the same spelling, or on a file
// system that ignores case the listing's own; empty when the path does not exist.
QString NameOnDisk(const QString &path) {
  const QString name = FileNameOf(path);
  struct stat st;
  // A path ending in "/" has no file name and gives an empty text, as a missing one does.
  if (name.isEmpty() || !StatOf(path, st))
    return QString();
  const QString folder = FolderOf(path);
  // A bare name has no folder part, so the current folder is listed.
  QDirIterator it(folder.isEmpty() ? QStringLiteral(".") : folder,
                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  QString folded;
  while (it.hasNext()) {
    it.next();
    const QString entry = it.fileName();
    if (entry == name)
      return entry;
    // The first match that differs only in case is remembered while the search goes on, because an
    // exact match later in the listing wins.
    if (folded.isEmpty() && entry.compare(name, Qt::CaseInsensitive) == 0)
      folded = entry;
  }
  // The path exists but its folder may not be listable; the given spelling then stands.
  return folded.isEmpty() ? name : folded;
}

} // namespace

// File-kind tests

bool HasJavaExtension(const QString &fileName) { return FileExtOf(fileName) == QLatin1String(".java"); }

bool IsPascalExtension(const QString &ext, Qt::CaseSensitivity cs) {
  for (const TPascalExtension &e : PascalExtensions)
    if (ext.compare(QLatin1String(e.Ext), cs) == 0)
      return true;
  return false;
}

bool IsPascalFile(const QString &fileName) { return IsPascalExtension(FileExtOf(fileName)); }

bool IsUMLFile(const QString &fileName) { return FileExtOf(fileName).toUpper() == QLatin1String(".UML"); }

// The scheme may stand anywhere in the text, in either case, not just at its start.
bool IsURL(const QString &text) {
  const QString upper = text.toUpper();
  return upper.contains(QLatin1String("HTTP://")) || upper.contains(QLatin1String("HTTPS://")) ||
         upper.contains(QLatin1String("RES://"));
}

bool IsUNCPath(const QString &path) { return path.startsWith(QLatin1String("\\\\")); }

bool IsCHM(const QString &text) { return text.toUpper().contains(QLatin1String(".CHM")); }

bool HasClassExtension(const QString &name) { return name.contains(QLatin1String(".class")); }

// The extension is dropped before the comparison, so "nul.java" is refused like "NUL".
bool IsNotDeviceName(const QString &path) {
  const QString base = WithoutExt(FileNameOf(path)).toUpper();
  return base != QLatin1String("CON") && base != QLatin1String("PRN") && base != QLatin1String("AUX") &&
         base != QLatin1String("NUL");
}

bool HasFileAttr(const QString &path, unsigned attributes) {
  struct stat st;
  if (!StatOf(path, st))
    return false;
  unsigned present = 0;
  if (!HasWriteBit(st))
    present |= faReadOnly;
  // The trailing delimiter goes first, or "/home/x/.git/" would have an empty name and not count
  // as hidden.
  if (FileNameOf(WithoutTrailingDelimiter(path)).startsWith(QLatin1Char('.')))
    present |= faHidden;
  if (S_ISDIR(st.st_mode))
    present |= faDirectory;
  // All the requested attributes must be present; a request for 0 is true for any path that
  // exists.
  return (present & attributes) == attributes;
}

// A missing path and a folder both answer false, so false does not mean that the file can be
// written.
bool IsReadOnlyFile(const QString &path) {
  struct stat st;
  // the save's own test: a write bit and the process's right to write
  return StatOf(path, st) && !S_ISDIR(st.st_mode) && !PlatformFiles::IsWritableTarget(path);
}

bool IsWriteableDir(const QString &folder) {
  struct stat st;
  if (!StatOf(folder, st) || !S_ISDIR(st.st_mode) || !HasWriteBit(st))
    return false;
  // The mode bits do not settle whether this process can create files, so a real one is created.
  // NewOnly leaves an existing file of that name untouched, and the answer is then false.
  QFile probe(WithTrailingDelimiter(folder) + QStringLiteral("wa_test.$$$"));
  if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return false;
  probe.close();
  return probe.remove();
}

// On a file system that ignores case, stat also accepts "main.java" for "Main.java"; comparing
// with the listing's spelling rules that out.
bool FileExistsCaseSensitive(const QString &path) {
  const QString name = FileNameOf(path);
  return IsFile(path) && NameOnDisk(path) == name;
}

// Path and URL text

void ShortenPathStep(QString &folderPart) {
  // Each call drops the first remaining folder: "/home/user/src/" becomes "/.../user/src/", then
  // "/.../src/", "/.../", "/" and at last an empty text. A caller that repeats the step therefore
  // comes to an end.
  if (folderPart == QLatin1String("/")) {
    folderPart.clear();
    return;
  }
  // The leading "/" is taken off here and put back at the end, so that the first "/" found below
  // ends a folder name.
  const bool leading = folderPart.startsWith(kSlash);
  if (leading)
    folderPart.remove(0, 1);
  // An earlier mark; folders of their own may well start with "." here.
  if (folderPart.startsWith(QLatin1String(".../")))
    folderPart.remove(0, 4);
  const qsizetype slash = folderPart.indexOf(kSlash);
  if (slash >= 0)
    folderPart = QStringLiteral(".../") + folderPart.mid(slash + 1);
  else
    folderPart.clear();
  if (leading)
    folderPart.prepend(kSlash);
}

QString TabCaptionOf(const QString &pathOrUrl) {
  QString s = pathOrUrl;
  // "file:///home/x" names the local path "/home/x".
  if (s.contains(QLatin1String("file:///")))
    s.remove(0, 7);
  // The file prefix is gone by now, so a local path is cut by the rules for paths, not those for
  // addresses.
  s = StripQueryAndAnchor(s);
  if (IsURL(s)) {
    const QString last = s.mid(s.lastIndexOf(kSlash) + 1);
    return last.isEmpty() ? QStringLiteral("index.html") : last;
  }
  // For a page in a help archive only the part behind ".chm" counts: "help.chm::/html/a.htm"
  // becomes "/html/a.htm" and gives "a.htm".
  const qsizetype chm = s.toUpper().indexOf(QLatin1String(".CHM"));
  if (chm >= 0) {
    s = s.mid(chm + 4);
    if (s.startsWith(QLatin1String("::")))
      s.remove(0, 2);
  }
  return FileNameOf(s);
}

QString StripQueryAndAnchor(const QString &pathOrUrl) {
  // In a path only the file name is searched, since folders may contain "#" or "?":
  // "/a#b/c.html?x" becomes "/a#b/c.html". In an address the search starts behind its first colon.
  const qsizetype start =
      IsURL(pathOrUrl) ? pathOrUrl.indexOf(QLatin1Char(':')) + 1 : pathOrUrl.lastIndexOf(kSlash) + 1;
  qsizetype end = pathOrUrl.size();
  const qsizetype query = pathOrUrl.indexOf(QLatin1Char('?'), start);
  const qsizetype anchor = pathOrUrl.indexOf(QLatin1Char('#'), start);
  if (query >= 0)
    end = query;
  // The earlier of the two marks ends the text.
  if (anchor >= 0 && anchor < end)
    end = anchor;
  return pathOrUrl.left(end);
}

// Backslashes are turned first, so "a\b\c.txt" gives "a/b/".
QString ExtractFilePath(const QString &path) { return FolderPartOf(ToForwardSlashes(path)); }

// For "/x" this gives an empty text, where FolderOf gives "/".
QString ExtractFilePathEx(const QString &pathOrUrl) {
  // A URL and a path end their folder at the same "/" here.
  return WithoutTrailingDelimiter(FolderPartOf(pathOrUrl));
}

// Taking one delimiter off first turns a closing "\" into "/" and does not double a "/". An empty
// text becomes "/".
QString WithTrailingDelimiter(const QString &pathOrUrl) {
  const QString s = WithoutTrailingDelimiter(pathOrUrl);
  return s.endsWith(kSlash) ? s : s + kSlash;
}

// Only one delimiter is removed, so "a//" becomes "a/" and the root becomes empty.
QString WithoutTrailingDelimiter(const QString &pathOrUrl) {
  if (pathOrUrl.endsWith(kSlash) || pathOrUrl.endsWith(QLatin1Char('\\')))
    return pathOrUrl.left(pathOrUrl.size() - 1);
  return pathOrUrl;
}

QString ToForwardSlashes(const QString &text) {
  QString s = text;
  return s.replace(QLatin1Char('\\'), kSlash);
}

QString ToBackslashes(const QString &text) {
  QString s = text;
  return s.replace(kSlash, QLatin1Char('\\'));
}

QString EncodeSpaces(const QString &text) { return ReplaceAll(text, QStringLiteral(" "), QStringLiteral("%20")); }

QString PathToFileURL(const QString &browserProgram, const QString &path) {
  // Both tests look at the path as given: once the backslashes are turned, a network path would
  // start with "/" too.
  const bool network = IsUNCPath(path);
  const bool absolute = path.startsWith(kSlash);
  const QString s = ToForwardSlashes(EncodeSpaces(path));
  if (network)
    return (browserProgram.toUpper().contains(QLatin1String("OPERA")) ? QStringLiteral("file:")
                                                                      : QStringLiteral("file://localhost/")) +
           s;
  if (absolute)
    return QStringLiteral("file://") + s;
  return s;
}

QString QuoteIfSpaces(const QString &text) {
  // A text that starts with a quote is taken as quoted already and is left alone.
  if (!text.contains(QLatin1Char(' ')) || text.startsWith(QLatin1Char('"')))
    return text;
  return QLatin1Char('"') + ReplaceAll(text, QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The reverse of QuoteIfSpaces. Whatever follows the closing quote is dropped.
QString Unquote(const QString &text) {
  if (!text.startsWith(QLatin1Char('"')))
    return text;
  QString result;
  qsizetype i = 1;
  for (;;) {
    const qsizetype quote = text.indexOf(QLatin1Char('"'), i);
    if (quote < 0)
      return result + text.mid(i); // unclosed: the rest
    result += text.mid(i, quote - i);
    // Two quotes in a row stand for one inside the text, so the search goes on behind the pair.
    if (quote + 1 < text.size() && text[quote + 1] == QLatin1Char('"')) {
      result += QLatin1Char('"');
      i = quote + 2;
    } else {
      return result;
    }
  }
}

QString AbsolutePathFromExe(const QString &path) {
  if (path.startsWith(kSlash) || IsUNCPath(path))
    return path;
  const QString exeDir = WithoutTrailingDelimiter(QCoreApplication::applicationDirPath());
  // Splitting an empty path would give one empty part and so a second "/" at the end.
  if (path.isEmpty())
    return exeDir + kSlash;
  const QStringList exeParts = exeDir.split(kSlash);
  const QStringList parts = WithoutTrailingDelimiter(path).split(kSlash);
  // Each leading ".." takes one folder off the program's path. From "/opt/app/bin", "../lib" keeps
  // "", "opt" and "app" and gives "/opt/app/lib/". The result ends in "/" even when the path names
  // a file.
  qsizetype up = 0;
  while (up < parts.size() && parts[up] == QLatin1String(".."))
    ++up;
  QString result;
  for (qsizetype i = 0; i < exeParts.size() - up; ++i)
    result += exeParts[i] + kSlash;
  for (qsizetype i = up; i < parts.size(); ++i)
    result += parts[i] + kSlash;
  return result;
}

QString ExpandToRealCase(const QString &path) {
  // The recursion ends here. The root gives an empty text because the caller adds the "/" itself;
  // otherwise "/home" would become "//home".
  if (path.isEmpty() || path == QLatin1String("/"))
    return QString();
  const QString folder = FolderOf(path);
  QString name = NameOnDisk(path);
  // A part that does not exist keeps its given spelling, so paths to new files work too.
  if (name.isEmpty())
    name = FileNameOf(path);
  if (folder.isEmpty())
    return name;
  return ExpandToRealCase(folder) + kSlash + name;
}

QString ExpandUserName(const QString &path) {
  const QString key = QStringLiteral("%USERNAME%");
  const qsizetype at = path.indexOf(key, 0, Qt::CaseInsensitive);
  if (at < 0)
    return path;
  QString s = path;
  // Only the first occurrence is replaced, whatever its case.
  return s.replace(at, key.size(), GetWindowsUserName());
}

// Looks beside the source first, then in the class path folders in their order, then in the output
// folder of the compiler options. The first file found wins, and an empty text means none.
QString FindClassFile(const QString &classPath, const QString &compilerOptions, const QString &sourceFile) {
  const QString classFile = WithoutExt(sourceFile) + QStringLiteral(".class");
  if (IsFile(classFile))
    return classFile;
  const QString name = FileNameOf(classFile);
  for (const QString &entry : classPath.split(QLatin1Char(';'))) {
    if (entry.isEmpty())
      continue; // an empty entry would probe the root folder
    const QString folder = WithTrailingChar(entry, kSlash);
    if (folder == QLatin1String("./"))
      continue;
    if (IsFile(folder + name))
      return folder + name;
  }
  const qsizetype d = compilerOptions.indexOf(QLatin1String("-d "));
  if (d >= 0) {
    // The folder name ends at the first blank, if there is one.
    QString out = Trim(compilerOptions.mid(d + 3));
    const qsizetype blank = out.indexOf(QLatin1Char(' '));
    if (blank >= 0)
      out.truncate(blank);
    // The package depth is unknown, so ever longer tails of the path are tried. For
    // "/p/src/de/A.java" and "/p/bin" these are "/p/bin/A.class", "/p/bin/de/A.class" and so on.
    // An empty folder would turn the tails into paths from the root.
    if (!out.isEmpty())
      for (qsizetype i = classFile.size() - 1; i >= 0; --i)
        if (classFile[i] == kSlash && IsFile(out + classFile.mid(i)))
          return out + classFile.mid(i);
  }
  return QString();
}

// Folders and names of the system

QString GetTempDir() {
  // The system's folder is shared with every user: the program's files go to a private folder in it.
  const QString own = SafeFiles::PrivateFolderIn(QDir::tempPath());
  // An empty answer means that there is no private folder; the user's own cache folder then takes
  // its place.
  if (!own.isEmpty())
    return own;
  const QString home = QDir::homePath() + QStringLiteral("/.cache/velmora/Temp/");
  QDir().mkpath(home);
  return home;
}

QString GetDocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString GetAppDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

QString GetWindowsUserName() {
  QString name;
  // getpwuid gives null for a user without an entry, and its record may be overwritten by a later
  // call, so the name is copied at once. The environment is asked only when that yields nothing.
  if (const passwd *pw = ::getpwuid(::getuid()))
    name = QString::fromLocal8Bit(pw->pw_name);
  if (name.isEmpty())
    name = qEnvironmentVariable("USER");
  if (name.isEmpty())
    name = qEnvironmentVariable("LOGNAME");
  TrimAtNull(name);
  return name;
}

QString GetComputerName() { return QSysInfo::machineHostName(); }

void TrimAtNull(QString &s) {
  const qsizetype nul = s.indexOf(QChar(0));
  if (nul >= 0)
    s.truncate(nul);
}

// File-dialog helpers

QString AddDefaultExtension(const QString &fileName, const QString &filter, const QString &defaultExtension,
                            int filterIndex) {
  if (!FileExtOf(fileName).isEmpty())
    return fileName;
  // The added bar ends the last entry's pattern like the others.
  const QString f = filter + QLatin1Char('|');
  qsizetype pos = -1;
  // Descriptions and patterns alternate, so the pattern of entry k follows bar number 2k - 1. In
  // "Java|*.java|All|*.*" entry 2 starts behind the third bar.
  for (int bars = 0; filterIndex >= 1 && bars < 2 * filterIndex - 1; ++bars) {
    pos = f.indexOf(QLatin1Char('|'), pos + 1);
    if (pos < 0)
      break;
  }
  if (filterIndex < 1 || pos < 0)
    return fileName + defaultExtension; // no such entry
  QString pattern = f.mid(pos + 1);
  // Without its star "*.java;*.jav" is cut down to ".java", the first pattern of the entry. "*.*"
  // leaves ".*", which names no extension, so the default is used.
  if (pattern.startsWith(QLatin1Char('*')))
    pattern.remove(0, 1);
  pattern.truncate(pattern.indexOf(QLatin1Char('|')));
  const qsizetype semicolon = pattern.indexOf(QLatin1Char(';'));
  if (semicolon >= 0)
    pattern.truncate(semicolon);
  return fileName + (pattern == QLatin1String(".*") ? defaultExtension : pattern);
}

// Gives the 1-based entry whose first pattern begins with the file's extension, or 0 when there is
// none. The extension is put in lower case but the filter is not, so its patterns have to be in
// lower case to match.
int FilterIndexOf(const QString &filter, const QString &fileName) {
  const QString ext = FileExtOf(fileName).toLower();
  if (ext.isEmpty())
    return 0;
  QString rest = filter;
  for (int k = 1;; ++k) {
    const qsizetype pattern = rest.indexOf(QLatin1String("|*"));
    if (pattern < 0)
      return 0;
    rest = rest.mid(pattern + 2);
    if (rest.startsWith(ext))
      return k;
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0)
      return 0;
    // Going on behind the pattern's bar leaves the next description in front, so each round passes
    // one entry.
    rest = rest.mid(bar + 1);
  }
}

void CreateEmptyFile(const QString &path) {
  // An existing file keeps its content.
  if (path.isEmpty() || QFileInfo::exists(path))
    return;
  try {
    const QString folder = FolderOf(path);
    if (!folder.isEmpty() && !QDir().mkpath(folder))
      throw EFileError(MessageTexts::Format("LNGFolderCannotBeCreated", {folder}));
    // NewOnly makes the open fail if the file has appeared since the check above, instead of
    // emptying it.
    QFile file(path);
    // the program's logs hold paths of the user's files: the user's alone
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
      throw EFileError(
          MessageTexts::Format("LNGFileCannotBeCreated", {path, PlatformFiles::FileErrorReason(path, file)}));
  } catch (const Exception &e) {
    // Failures are shown to the user and not passed on, so a caller cannot tell from this call
    // whether the file exists.
    ErrorMsg(e.Message);
  }
}

// File associations

namespace {

// The default value of a machine-wide key; empty when the key cannot be opened.
QString ReadDefaultValue(const QString &key) {
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE, true);
    if (!reg.OpenKeyReadOnly(QLatin1Char('\\') + key))
      return QString();
    return reg.ReadString(QString());
  } catch (const std::exception &) {
    // A registry that cannot be read counts as one without the value.
    return QString();
  }
}

bool KeyExists(const QString &key) {
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE, true);
    return reg.KeyExists(QLatin1Char('\\') + key);
  } catch (const std::exception &) {
    return false;
  }
}

} // namespace

QString GetRegisteredOpenCommand() {
  return ReadDefaultValue(QStringLiteral("SOFTWARE\\Classes\\Velmora\\shell\\open\\command"));
}

QString GetExeForExtension(const QString &extension) {
  const QString classes = QStringLiteral("SOFTWARE\\Classes\\");
  const QString direct = classes + extension + QStringLiteral("\\shell\\open\\command");
  QString command;
  // A command directly under the extension wins. Otherwise the extension's default value names a
  // class, and the command is looked up under that.
  if (KeyExists(direct)) {
    command = ReadDefaultValue(direct);
  } else {
    const QString fileClass = ReadDefaultValue(classes + extension);
    if (!fileClass.isEmpty())
      command = ReadDefaultValue(classes + fileClass + QStringLiteral("\\Shell\\Open\\command"));
  }
  // Arguments start at the first "%". The command "/opt/x/run" "%1", quotes included, keeps a
  // stray quote behind the program, which the cut at the closing quote below removes.
  const qsizetype percent = command.indexOf(QLatin1Char('%'));
  if (percent >= 0)
    command.truncate(percent);
  command = Trim(command);
  // Switches behind ".exe" go here, and with them any closing quote; the quote search below then
  // finds none and cuts nothing.
  const qsizetype exe = command.toUpper().indexOf(QLatin1String(".EXE"));
  if (exe >= 0)
    command.truncate(exe + 4);
  if (command.startsWith(QLatin1Char('"'))) {
    command.remove(0, 1);
    const qsizetype quote = command.indexOf(QLatin1Char('"'));
    if (quote >= 0)
      command.truncate(quote);
  }
  // What remains has to be an existing file as a whole, so an unquoted command with arguments left
  // over gives an empty text.
  return IsFile(command) ? command : QString();
}

bool IsAssociatedWithMe(const QString &extension) {
  // An empty name would be contained in every text, so it is ruled out before the comparison. Both
  // sides are in upper case, and "velmora" also matches "Velmora.exe".
  const QString me = FileNameOf(QCoreApplication::applicationFilePath()).toUpper();
  // The registered program's own name, not its folder: "/opt/velmora/editor" is not this program.
  return !me.isEmpty() && FileNameOf(GetExeForExtension(extension)).toUpper().contains(me);
}
