/*
 * Works out where a source file's classes can be found and what a simple class name stands for. A
 * search builds the class path from the file's package root and the user's entries, turns wildcard
 * entries into archives, then tries each entry in turn: archives are unpacked into the class
 * cache, folders are walked for a source file. Name lookup is separate and touches no files; it
 * works only on the import lists passed in. The one state shared between threads is the settings
 * source, which is guarded by a lock.
 */
#include "parsers/TJavaSettings.h"
#include "platform/StringList.h"
#include "util/Paths.h"
#include "zip/TArZip.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {
QMutex gSourceLock;
std::function<TJavaSettings()> gSource;

QString PackageFolder(const QString &package) {
  QString p = package;
  p.replace(QLatin1Char('.'), QLatin1Char('/'));
  return p;
}
} // namespace

TJavaSettings TJavaSettings::Current() {
  // The source runs while the lock is held, so it can't be replaced during the call. It must not
  // call Current() or SetSource() itself: QMutex is not recursive and would block for good.
  QMutexLocker lock(&gSourceLock);
  return gSource ? gSource() : TJavaSettings();
}

void TJavaSettings::SetSource(std::function<TJavaSettings()> source) {
  QMutexLocker lock(&gSourceLock);
  gSource = std::move(source);
}

QString TJavaSettings::getPackageDirectorySecure(const QString &Pathname, const QString &Package) {
  QString dir = ExtractFilePath(Pathname);
  if (Package.isEmpty())
    return dir;
  // For /src/java/util/List.java and java.util the tail is "java/util/", which leaves "/src/". A
  // folder that doesn't match its package is returned whole.
  const QString tail = PackageFolder(Package) + QLatin1Char('/');
  // Only whole folder names count: /srcjava/util/ does not end with the package java.util.
  if (dir.endsWith(tail) && (dir.size() == tail.size() || dir[dir.size() - tail.size() - 1] == QLatin1Char('/')))
    dir.chop(tail.size());
  return dir;
}

QString TJavaSettings::getPackageDirectoryRelativ(const QString &Pathname, const QString &Package) {
  QString dir = ExtractFilePath(Pathname);
  if (Package.isEmpty())
    return dir;
  // The folder names are not compared with the package, only counted: java.util has one dot, so
  // two levels go and /a/b/c/ becomes /a/.
  const int levels = static_cast<int>(Package.count(QLatin1Char('.'))) + 1;
  for (int i = 0; i < levels && !dir.isEmpty(); ++i) {
    // The trailing "/" has to go first, or lastIndexOf would find it again and the folder would
    // never get shorter. At the root the text becomes empty, which ends the loop.
    dir.chop(1);
    dir = dir.left(dir.lastIndexOf(QLatin1Char('/')) + 1);
  }
  return dir;
}

QString TJavaSettings::getClassPath(const QString &pathname, const QString &package) const {
  QString s = JavaClasspathUser.isEmpty() ? QString() : JavaClasspathUser + QLatin1Char(';');
  // The package root stands before the user's entries, so a class found there wins over one of the
  // same name further along.
  s = getPackageDirectorySecure(pathname, package) + QLatin1Char(';') + s;
  // Only the end of the whole text is trimmed; "/src/;/lib/;" becomes "/src/;/lib", with the inner
  // "/" kept.
  while (s.endsWith(QLatin1Char(';')) || s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\')))
    s.chop(1);
  return QuoteIfSpaces(s);
}

QString TJavaSettings::getClassPathJarExpanded(const QString &Pathname, const QString &Package) const {
  const QString cp = getClassPath(Pathname, Package);
  if (!cp.contains(QLatin1Char('*')))
    return cp;
  QStringList out;
  for (const QString &entry : (Unquote(cp) + QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (entry.endsWith(QLatin1Char('*'))) {
      // Dropping just the star keeps the "/" before it, so folder and file name join without
      // another one.
      const QString folder = entry.left(entry.size() - 1);
      const QStringList jars = QDir(folder).entryList({QStringLiteral("*.jar")}, QDir::Files, QDir::Name);
      for (const QString &jar : jars)
        out << folder + jar;
    } else {
      out << entry;
    }
  }
  return out.join(QLatin1Char(';'));
}

QString TJavaSettings::FindPascalFileRecursive(const QString &folder, const QString &className,
                                               const QStringList &extensions) {
  const QString dir = WithTrailingDelimiter(folder);
  // The extension order decides only within one folder: with .pas before .java, Foo.pas beats
  // Foo.java beside it, but a Foo.java here beats a Foo.pas in a subfolder.
  for (const QString &ext : extensions) {
    const QString direct = dir + className + ext;
    if (QFileInfo(direct).isFile())
      return direct;
  }
  // Leaving out symbolic links also keeps a link that points back up the tree from making the
  // recursion endless.
  const QFileInfoList subs = QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo &sub : subs) {
    const QString found = FindPascalFileRecursive(sub.filePath(), className, extensions);
    if (!found.isEmpty())
      return found;
  }
  return QString();
}

QString TJavaSettings::SearchClassInClasspath(const QString &aClassname, const QString &aSourcepath,
                                              const QString &Package) const {
  QString result;
  const QStringList entries = Unquote(getClassPathJarExpanded(aSourcepath, Package)).split(QLatin1Char(';'));
  for (QString entry : entries) {
    // The first entry that yields a file ends the search, so the order of the class path matters.
    if (!result.isEmpty())
      break;
    if (entry.isEmpty())
      continue;
    const QFileInfo info(entry);
    if (entry.endsWith(QLatin1String(".jar"))) {
      // An rt.jar is passed over, and so is an archive that doesn't exist; the search goes on with
      // the next entry.
      if (info.fileName() != QLatin1String("rt.jar") && info.isFile())
        result = ExtractClassFromJar(entry, Package.isEmpty() ? aClassname
                                                              : PackageFolder(Package) + QLatin1Char('/') + aClassname);
      continue;
    }
    // A folder entry is searched from the package's own folder down: /src with java.util starts at
    // /src/java/util/.
    if (!Package.isEmpty())
      entry = WithTrailingDelimiter(entry) + PackageFolder(Package) + QLatin1Char('/');
    result = FindPascalFileRecursive(entry, aClassname, {QStringLiteral(".pas"), QStringLiteral(".java")});
  }
  return result;
}

bool TJavaSettings::PathForSystemClass(const QString &Path) const {
  // The test for an empty cache path is needed because every string starts with the empty one.
  return !JavaCache.isEmpty() && Path.startsWith(JavaCache) && QFileInfo(Path).isFile();
}

QString TJavaSettings::getCompleteClassname(const QHash<QString, QString> *ImportCache, const StringList &FullImports,
                                            const StringList &ClassImports, const StringList &UserImportClasses,
                                            const QString &aClassname, const QString &OwnPackage) {
  return getCompleteClassname(
      ImportCache, FullImports, ClassImports,
      [&](const QString &entry) { return UserImportClasses.IndexOf(entry) >= 0; }, aClassname, OwnPackage);
}

QString TJavaSettings::getCompleteClassname(const QHash<QString, QString> *ImportCache, const StringList &FullImports,
                                            const StringList &ClassImports,
                                            const std::function<bool(const QString &)> &isUserImportClass,
                                            const QString &aClassname, const QString &OwnPackage) {
  // Type arguments and array brackets are cut off for the lookup, so both List<String> and List[]
  // are looked up as List.
  QString n = aClassname;
  if (const qsizetype lt = n.indexOf(QLatin1Char('<')); lt >= 0)
    n.truncate(lt);
  if (const qsizetype br = n.indexOf(QLatin1Char('[')); br >= 0)
    n.truncate(br);
  if (ImportCache) {
    const auto it = ImportCache->constFind(n);
    if (it != ImportCache->constEnd())
      return *it;
  }
  // The value holds the package alone and the name is added as it was passed in: "List=java.util"
  // turns List<String> into java.util.List<String>.
  const int ci = ClassImports.IndexOfName(n);
  if (ci >= 0)
    return ClassImports.ValueFromIndex(ci) + QLatin1Char('.') + aClassname;
  // The entries are asked for in one buffer: "n=" stays, the full name behind it changes.
  QString entry = n + QLatin1Char('=');
  const qsizetype head = entry.size();
  // For List in java.util the entry asked for is "List=java.util.List". After a hit the buffer
  // still holds it, so the callers cut the full name out behind head.
  const auto known = [&](QStringView package, QStringView dot) {
    entry.truncate(head);
    entry.append(package).append(dot).append(n);
    return isUserImportClass(entry);
  };
  // A class of the file's own package is known without an import.
  if (!OwnPackage.isEmpty() && known(OwnPackage, u"."))
    return entry.mid(head);
  // On-demand imports are joined without a dot, so each has to end in its own, as in "java.util.".
  // The first that fits wins.
  for (int i = 0; i < FullImports.Count(); ++i)
    if (known(FullImports.at(i), QStringView()))
      return entry.mid(head);
  return QString();
}

QString TJavaSettings::ClassCacheOf(const QString &archive) const {
  if (JavaCache.isEmpty())
    return QString();
  // One folder per archive, so two archives with a class of the same name do not meet.
  const QString absolute = QFileInfo(archive).absoluteFilePath();
  // The hash is made from the absolute path, so a relative path to the same archive leads to the
  // same folder.
  const QByteArray hash = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
  return WithTrailingDelimiter(JavaCache) + QFileInfo(archive).fileName() + QLatin1Char('-') +
         QString::fromLatin1(hash);
}

QString TJavaSettings::ExtractClassFromJar(const QString &archive, const QString &aClassname) const {
  const QString cache = ClassCacheOf(archive);
  if (cache.isEmpty())
    return QString();
  QString wanted = aClassname + QStringLiteral(".class");
  wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString result;
  try {
    TArZip zip;
    zip.setOverwriteAction(oaOverwriteAll);
    zip.Open(archive, true);
    const StringList &names = zip.FileNames();
    for (int i = 0; i < names.Count(); ++i) {
      QString name = names.at(i);
      name.replace(QLatin1Char('\\'), QLatin1Char('/'));
      // A bare List.class also matches java/util/List.class, but the "/" demanded before it keeps
      // ArrayList.class out. The first match in the archive's order is taken.
      if (name != wanted && !name.endsWith(QLatin1Char('/') + wanted))
        continue;
      // A name that would lead out of the cache folder is not taken.
      const QString target = QDir::cleanPath(cache + QLatin1Char('/') + name);
      // cleanPath has resolved any ".." by now, so comparing the beginnings is enough. The "/"
      // after the cache folder keeps out a neighbour whose name merely begins the same.
      if (name.startsWith(QLatin1Char('/')) || !target.startsWith(cache + QLatin1Char('/')))
        continue;
      // A class taken out earlier is used as it stands and not extracted again.
      if (!QFileInfo::exists(target)) {
        QDir().mkpath(QFileInfo(target).path());
        zip.ExtractToFile(i, target);
      }
      // Set only after the extraction, so an exception on the way leaves the result empty.
      result = target;
      break;
    }
  } catch (const std::exception &) {
    // an unreadable archive finds nothing
  }
  return result;
}
