#pragma once
// What the Java parsers take from the configuration, as a copy: a parse (also one on the
// background thread) reads its own snapshot, never the live configuration. The class path and
// class lookup of a source file are worked out here from the snapshot's user class path.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class StringList;

struct TJavaSettings {
  bool ShowAlways = true; // every classifier read is shown (off while a diagram adds files)
  bool ShowPublicOnly = false;
  int Indent = 2;            // the editor's indent width, for the structure blocks
  QString JavaClasspathUser; // entries separated by ";"
  QString JavaCache;         // the class cache folder, without trailing "/"; empty: none
  bool FixImports = false;   // a finished background parse leaves the file due for another one

  // The configuration's current values, or the defaults when no source is set.
  static TJavaSettings Current();
  // Filled in by the configuration; called on the thread that starts a parse.
  static void SetSource(std::function<TJavaSettings()> source);

  // The folder of pathname with a trailing "/", without the package's folders at its end.
  static QString getPackageDirectorySecure(const QString &Pathname, const QString &Package);
  // The folder of pathname with a trailing "/", one level up per part of the package.
  static QString getPackageDirectoryRelativ(const QString &Pathname, const QString &Package);
  // The package root of the file, then the user class path; quoted when it holds a blank.
  QString getClassPath(const QString &pathname, const QString &package) const;
  // The same with every entry ending in "*" replaced by the archives of its folder.
  QString getClassPathJarExpanded(const QString &Pathname, const QString &Package) const;
  // The file of a class along the class path: "<name>.pas" or "<name>.java" in a folder tree, or
  // the class (of the package, when one is given) taken out of an archive into the class cache;
  // empty when not found.
  QString SearchClassInClasspath(const QString &aClassname, const QString &aSourcepath, const QString &Package) const;
  // The class file taken out of an archive into the class cache; empty when not found.
  QString ExtractClassFromJar(const QString &archive, const QString &aClassname) const;
  // The folder of the class cache that holds the classes taken out of this archive.
  QString ClassCacheOf(const QString &archive) const;
  // The path lies in the class cache and exists.
  bool PathForSystemClass(const QString &Path) const;

  // The full name of a class from a parse's import cache, the single-type imports, the classes
  // of the file's own package and the on-demand imports, in that order; empty when unknown.
  // ImportCache (simple name -> full name) may be null.
  static QString getCompleteClassname(const QHash<QString, QString> *ImportCache, const StringList &FullImports,
                                      const StringList &ClassImports, const StringList &UserImportClasses,
                                      const QString &aClassname, const QString &OwnPackage = QString());
  // The same with the known classes as a test of an entry "simple=full".
  static QString getCompleteClassname(const QHash<QString, QString> *ImportCache, const StringList &FullImports,
                                      const StringList &ClassImports,
                                      const std::function<bool(const QString &)> &isUserImportClass,
                                      const QString &aClassname, const QString &OwnPackage = QString());
  // The file "<className>.pas" (or with another of the extensions, in their order) in the folder
  // or below it, depth first; symbolic links to folders are not followed.
  static QString FindPascalFileRecursive(const QString &folder, const QString &className,
                                         const QStringList &extensions = {QStringLiteral(".pas")});
};
