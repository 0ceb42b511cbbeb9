#include "uml/TFClassInsert.h"

#include "config/TFKonfiguration.h"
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
  if (!name.contains(u'.')) {
    for (int i = 0; i < BoxFiles.Count(); ++i) {
      const QString candidate = WithTrailingDelimiter(QFileInfo(BoxFiles.at(i)).path()) + name + QStringLiteral(".pas");
      if (QFileInfo(candidate).isFile())
        return candidate;
    }
    const QString candidate = cache + u'/' + name + QStringLiteral(".pas");
    if (InsideCache(cache, candidate) && QFileInfo(candidate).isFile())
      return candidate;
  }
  // This system holds no lists of the platform's classes, so no name counts as one of them and
  // the archives are asked only through ExtractSystemClass.
  QString relative = name;
  relative.replace(u'.', u'/');
  const QString candidate = cache + u'/' + relative + QStringLiteral(".pas");
  if (InsideCache(cache, candidate) && QFileInfo(candidate).isFile())
    return candidate;
  return QString();
}

QString TFClassInsert::ExtractSystemClass(const QString &aClassname) {
  const QString cache = JavaCache();
  QString relative = CleanName(aClassname);
  relative.replace(u'.', u'/');
  relative += QStringLiteral(".pas");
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
  target = target.left(target.size() - 4) + QStringLiteral(".class");
  if (!QFileInfo::exists(target)) {
    const QString classEntry = relative.left(relative.size() - 4) + QStringLiteral(".class");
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
  return zip ? zip->IndexOf(name) : -1;
}

int TFClassInsert::HasClassInJar(const QString &name) {
  TArZip *zip = Archive(JavaClassJar, {JDKFolder() + QStringLiteral("/jre/lib/rt.jar")});
  return zip ? zip->IndexOf(name) : -1;
}

void TFClassInsert::SaveWindow() {
  // The lookup keeps no archive history.
  if (!FKonfiguration)
    return;
  FKonfiguration->WriteStringU(QStringLiteral("ClassInsert"), QStringLiteral("CBArchivItems"), QString());
  FKonfiguration->WriteStringU(QStringLiteral("ClassInsert"), QStringLiteral("CBArchivText"), QString());
}

void TFClassInsert::SetLanguage() { UMLConfig::SetLanguageInForm(QStringLiteral("ClassInsert"), this); }

TFClassInsert *FClassInsert() {
  if (!theClassInsert)
    theClassInsert = new TFClassInsert(classInsertOwner);
  return theClassInsert;
}

TFClassInsert *ExistingClassInsert() { return theClassInsert; }

void SetClassInsertOwner(QWidget *owner) { classInsertOwner = owner; }
