#include "uml/TFClassInsert.h"

#include "config/store/WindowState.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "uml/UMLConfig.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "zip/TArZip.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

QPointer<QWidget> classInsertOwner;
TFClassInsert *theClassInsert = nullptr;

// "List<Integer>" is looked for as List, "Shape..." as Shape.
QString CleanName(const QString &name) {
  QString n = name;
  const qsizetype open = n.indexOf(u'<'), close = n.lastIndexOf(u'>');
  if (open >= 0)
    n.remove(open, (close > open ? close + 1 : n.size()) - open);
  const qsizetype dots = n.indexOf(QLatin1String("..."));
  return dots >= 0 ? n.left(dots) : n;
}

// The kinds of source file a class is looked for as: the diagram file's own first, so a Java
// diagram finds Java sources and a Pascal diagram Pascal units.
QStringList SourceExtensions(const QString &boxFile) {
  if (HasJavaExtension(boxFile))
    return {QStringLiteral(".java"), QStringLiteral(".pas")};
  return {QStringLiteral(".pas"), QStringLiteral(".java")};
}

// A name that climbs out of the class cache is never looked up there.
bool InsideCache(const QString &cache, const QString &path) {
  return !cache.isEmpty() && QDir::cleanPath(path).startsWith(QDir::cleanPath(cache) + u'/');
}

} // namespace

TFClassInsert::TFClassInsert(QWidget *aOwner) : QWidget(aOwner) {
  setObjectName(QStringLiteral("FClassInsert"));
  setWindowFlag(Qt::Window);
  hide();
}

TFClassInsert::~TFClassInsert() {
  if (theClassInsert == this)
    theClassInsert = nullptr;
}

QString TFClassInsert::JDKFolder() const {
  if (foldersSet_)
    return jdkFolder_;
  return WithoutTrailingDelimiter(ProgramSettings().Fields().JDKFolder);
}

QString TFClassInsert::JavaCache() const { return foldersSet_ ? javaCache_ : UMLConfig::JavaCache(); }

void TFClassInsert::SetFolders(const QString &jdkFolder, const QString &javaCache) {
  jdkFolder_ = WithoutTrailingDelimiter(jdkFolder);
  javaCache_ = WithoutTrailingDelimiter(javaCache);
  foldersSet_ = true;
  JavaSrcZip.reset();
  JavaClassJar.reset();
}

QString TFClassInsert::OpenOrExtractClass(const StringList &BoxFiles, const QString &aClassname) {
  const QString name = CleanName(aClassname);
  const QString cache = JavaCache();
  if (name.isEmpty())
    return QString();
  const QStringList exts = SourceExtensions(BoxFiles.Count() > 0 ? BoxFiles.at(0) : QString());
  if (!name.contains(u'.')) {
    for (int i = 0; i < BoxFiles.Count(); ++i)
      for (const QString &ext : SourceExtensions(BoxFiles.at(i))) {
        const QString candidate = WithTrailingDelimiter(QFileInfo(BoxFiles.at(i)).path()) + name + ext;
        if (QFileInfo(candidate).isFile())
          return candidate;
      }
    for (const QString &ext : exts) {
      const QString candidate = cache + u'/' + name + ext;
      if (InsideCache(cache, candidate) && QFileInfo(candidate).isFile())
        return candidate;
    }
  }
  QString relative = name;
  relative.replace(u'.', u'/');
  for (const QString &ext : exts) {
    const QString candidate = cache + u'/' + relative + ext;
    if (InsideCache(cache, candidate) && QFileInfo(candidate).isFile())
      return candidate;
  }
  // No list of the platform's classes exists here: a class of a package counts as one when the
  // configured JDK's archives hold it. Without a configured JDK they are not asked.
  if (name.contains(u'.') && !JDKFolder().isEmpty())
    return ExtractSystemClass(name);
  return QString();
}

QString TFClassInsert::ExtractSystemClass(const QString &aClassname) {
  const QString cache = JavaCache();
  QString relative = CleanName(aClassname);
  relative.replace(u'.', u'/');
  // The source archive of a JDK holds Java sources.
  relative += QStringLiteral(".java");
  QString target = cache + u'/' + relative;
  if (!InsideCache(cache, target))
    return QString();
  auto extract = [&](std::unique_ptr<TArZip> &handle, int index, const QString &to) {
    if (index < 0 || !handle)
      return;
    try {
      QDir().mkpath(QFileInfo(to).path());
      handle->ExtractToFile(index, to);
    } catch (const std::exception &e) {
      ErrorMsg(QString::fromUtf8(e.what()));
    }
  };
  if (!QFileInfo::exists(target))
    extract(JavaSrcZip, HasSourceInZip(relative), target);
  if (QFileInfo::exists(target))
    return target;
  target = ChangeFileExt(target, QStringLiteral(".class"));
  if (!QFileInfo::exists(target)) {
    const QString classEntry = ChangeFileExt(relative, QStringLiteral(".class"));
    extract(JavaClassJar, HasClassInJar(classEntry), target);
  }
  return QFileInfo::exists(target) ? target : QString();
}

TArZip *TFClassInsert::Archive(std::unique_ptr<TArZip> &handle, const QStringList &candidates) {
  if (handle)
    return handle.get();
  // JDKs of this platform keep the source archive below lib/; the first archive that exists
  // is taken, else the first name is tried so that its failure is reported.
  QString file = candidates.first();
  for (const QString &c : candidates)
    if (QFileInfo(c).isFile()) {
      file = c;
      break;
    }
  auto zip = std::make_unique<TArZip>();
  zip->setOverwriteAction(oaOverwriteAll);
  try {
    zip->Open(file, true);
  } catch (const std::exception &e) {
    // Reported at every attempt; the next lookup tries again.
    ErrorMsg(QString::fromUtf8(e.what()));
    return nullptr;
  }
  handle = std::move(zip);
  return handle.get();
}

int TFClassInsert::HasSourceInZip(const QString &name) {
  const QString jdk = JDKFolder();
  TArZip *zip = Archive(JavaSrcZip, {jdk + QStringLiteral("/src.zip"), jdk + QStringLiteral("/lib/src.zip")});
  if (!zip)
    return -1;
  const int index = zip->IndexOf(name);
  if (index >= 0)
    return index;
  // From JDK 9 on the sources lie below a folder per module ("java.base/java/util/List.java").
  const QString tail = u'/' + QString(name).replace(u'\\', u'/');
  const StringList &names = zip->FileNames();
  for (int i = 0; i < names.Count(); ++i)
    if (QString(names.at(i)).replace(u'\\', u'/').endsWith(tail, Qt::CaseInsensitive) &&
        names.at(i).count(u'/') + names.at(i).count(u'\\') == tail.count(u'/'))
      return i;
  return -1;
}

int TFClassInsert::HasClassInJar(const QString &name) {
  TArZip *zip = Archive(JavaClassJar, {JDKFolder() + QStringLiteral("/jre/lib/rt.jar")});
  return zip ? zip->IndexOf(name) : -1;
}

void TFClassInsert::SaveWindow() {
  // The lookup keeps no archive history.
  WindowState::WriteString(QStringLiteral("ClassInsert"), QStringLiteral("CBArchivItems"), QString());
  WindowState::WriteString(QStringLiteral("ClassInsert"), QStringLiteral("CBArchivText"), QString());
}

void TFClassInsert::SetLanguage() { UMLConfig::SetLanguageInForm(QStringLiteral("ClassInsert"), this); }

TFClassInsert *FClassInsert() {
  if (!theClassInsert)
    theClassInsert = new TFClassInsert(classInsertOwner);
  return theClassInsert;
}

TFClassInsert *ExistingClassInsert() { return theClassInsert; }

void SetClassInsertOwner(QWidget *owner) { classInsertOwner = owner; }
