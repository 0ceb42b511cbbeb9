#include "kivmodel/Model/TImportIntegrator.h"
#include "kivmodel/Model/TCodeProvider.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "platform/Dialogs.h"
#include "util/Paths.h"
#include "util/Text.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <utility>

namespace {
void OnGuiThread(std::function<void()> show) {
  QCoreApplication *app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread())
    QMetaObject::invokeMethod(app, std::move(show), Qt::QueuedConnection);
  else
    show();
}

// Unlocks the model when it goes out of scope, also after an exception.
struct ModelLock {
  TObjectModel *m;
  explicit ModelLock(TObjectModel *model) : m(model) {
    if (m)
      m->Lock();
  }
  ~ModelLock() {
    if (m)
      m->Unlock();
  }
};
} // namespace

namespace {
// The texts shown while a TImportMessagesOnce lives; used on the GUI thread only.
int onceDepth = 0;
QSet<QString> onceShown;

bool FirstShowing(const QString &text) {
  if (onceDepth == 0)
    return true;
  if (onceShown.contains(text))
    return false;
  onceShown.insert(text);
  return true;
}
} // namespace

TImportMessagesOnce::TImportMessagesOnce() { ++onceDepth; }

TImportMessagesOnce::~TImportMessagesOnce() {
  if (--onceDepth == 0)
    onceShown.clear();
}

namespace {
// The messages waiting while a THeldImportMessages lives; GUI thread only.
int heldDepth = 0;
QList<std::pair<bool, QString>> held;

void Show(bool errorBox, const QString &text) {
  if (!FirstShowing(text))
    return;
  if (heldDepth > 0)
    held.append({errorBox, text});
  else if (errorBox)
    ErrorMsg(text);
  else
    ShowMessage(text);
}

// For each file whose parse error was shown, the hash of the text it was found in; parses run
// on several threads.
QMutex parseErrorsLock;
QHash<QString, size_t> parseErrorsShown;
} // namespace

THeldImportMessages::THeldImportMessages() { ++heldDepth; }

THeldImportMessages::~THeldImportMessages() {
  if (--heldDepth > 0)
    return;
  const QList<std::pair<bool, QString>> waiting = std::exchange(held, {});
  for (const auto &[errorBox, text] : waiting)
    errorBox ? ErrorMsg(text) : ShowMessage(text);
}

void ImportErrorMsg(const QString &text) {
  OnGuiThread([text] { Show(true, text); });
}

void ImportShowMessage(const QString &text) {
  OnGuiThread([text] { Show(false, text); });
}

void ImportParseError(const QString &file, const QByteArray &source, const QString &text, bool errorBox) {
  // Keyed by the text read, not by the message: the same error said in another language after a
  // switch is no new error.
  const size_t shown = qHash(source);
  {
    QMutexLocker lock(&parseErrorsLock);
    auto it = parseErrorsShown.find(file);
    if (it != parseErrorsShown.end() && *it == shown)
      return;
    parseErrorsShown.insert(file, shown);
  }
  OnGuiThread([text, errorBox] { Show(errorBox, text); });
}

void ImportParsedCleanly(const QString &file) {
  QMutexLocker lock(&parseErrorsLock);
  parseErrorsShown.remove(file);
}

namespace {
// Adds the name unless the list holds it, and tells whether it did: a sorted list that ignores
// duplicates is searched once for both.
bool AddedAnew(StringList &list, const QString &name) {
  if (list.Sorted() && list.Duplicates() == TDuplicates::dupIgnore) {
    const int count = list.Count();
    list.Add(name);
    return list.Count() > count;
  }
  if (list.IndexOf(name) >= 0)
    return false;
  list.Add(name);
  return true;
}
} // namespace

TImportIntegrator::TImportIntegrator(TObjectModel *om, TCodeProvider *aCodeProvider)
    : TIntegrator(om), FCodeProvider(aCodeProvider) {
  FilesRead.setSorted(true);
  FilesRead.setCaseSensitive(true);
  FilesRead.setDuplicates(TDuplicates::dupIgnore);
}

TImportIntegrator::~TImportIntegrator() { delete FCodeProvider; }

void TImportIntegrator::BuildModelFrom(const QString &FileName, bool ResetModel, bool Lock, bool withoutNeedSource) {
  FCodeProvider->AddSearchPath(ExtractFilePath(FileName));
  ModelLock lock(Lock ? Model : nullptr);
  if (ResetModel && Model) {
    Model->Clear();
    Model->ModelRoot()->SetConfigFile(FileName);
  }
  // A file an earlier file of this import read as a used unit is in the model already; parsed
  // again, every member of its classes would show twice.
  const QString clean = QDir::cleanPath(FileName);
  bool wasRead;
  // The name as the import holds it already, when a parse read the file before: the model's list
  // of files shares that text, and the caller's copy can go.
  QString name = FileName;
  if (clean == FileName && FilesRead.Sorted() && FilesRead.Duplicates() == TDuplicates::dupIgnore) {
    wasRead = !AddedAnew(FilesRead, FileName);
    if (wasRead)
      name = FilesRead.at(FilesRead.IndexOf(FileName));
  } else {
    wasRead = FilesRead.IndexOf(clean) >= 0;
    FilesRead.Add(FileName);
  }
  const bool readAsUsedUnit = !ResetModel && wasRead;
  if (!Model || !Model->ModelRoot())
    return;
  const bool listed = !AddedAnew(Model->ModelRoot()->Files, name);
  try {
    if (listed || readAsUsedUnit)
      ShowReadFile(name, withoutNeedSource);
    else
      ImportOneFile(name, withoutNeedSource);
  } catch (const std::exception &e) {
    ImportShowMessage(QString::fromUtf8(e.what()));
  }
}

void TImportIntegrator::BuildModelFrom(const QStringList &FileNames, bool withoutNeedSource) {
  if (FileNames.isEmpty())
    return;
  ModelLock lock(Model);
  for (const QString &f : FileNames)
    FCodeProvider->AddSearchPath(ExtractFilePath(f));
  Model->Clear();
  Model->ModelRoot()->SetConfigFile(FileNames.first());
  for (const QString &f : FileNames)
    BuildModelFrom(f, false, true, withoutNeedSource);
}

void TImportIntegrator::AddFileToModel(const QString &Filename) { BuildModelFrom(Filename, false, false, true); }

void TImportIntegrator::AddClasspath(const QString &Classpath, const QString &Pathname) {
  const QString here = ExtractFilePath(Pathname);
  for (QString part : Classpath.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String("."))
      part = here;
    if (QFileInfo(part).isDir())
      FCodeProvider->AddSearchPath(part);
  }
}

QList<TIntegratorClass> TIntegrators::Get(const QString &Kind) const {
  QList<TIntegratorClass> r;
  for (const auto &c : List)
    if (c.InheritsFrom(Kind))
      r.append(c);
  return r;
}

const TIntegratorClass *TIntegrators::ImporterFor(const QString &FileName) const {
  const QString name = FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0)
    return nullptr;
  const QString ext = name.mid(dot).toLower();
  for (const auto &c : List) {
    if (!c.InheritsFrom(QStringLiteral("TImportIntegrator")) || !c.GetFileExtensions)
      continue;
    std::unique_ptr<StringList> exts(c.GetFileExtensions());
    if (exts && exts->IndexOfName(ext) >= 0)
      return &c;
  }
  return nullptr;
}

TIntegrators &IntegratorRegistry() {
  static TIntegrators registry;
  return registry;
}
