/*
 * Keeps a package's settings path, asking its owners when it has none, and one shared package
 * built on demand.
 */
#include "kivmodel/Model/TAbstractPackage.h"

#include "util/Paths.h"

#include <QFileInfo>

VEL_ENTITY_CLASS_IMPL(TAbstractPackage, TModelEntity)

QString TAbstractPackage::GetConfigFile() const {
  // An owner that is no package ends the search with an empty answer.
  if (FConfigFile.isEmpty() && FOwner)
    if (auto *p = dynamic_cast<TAbstractPackage *>(FOwner))
      return p->GetConfigFile();
  return FConfigFile;
}

void TAbstractPackage::SetConfigFile(const QString &Value) {
  if (Value.isEmpty())
    return;
  FConfigFile = ChangeFileExt(Value, QStringLiteral(".uml"));
}

static TAbstractPackage *gSharedPackage = nullptr;

TAbstractPackage *SharedPackage() {
  if (!gSharedPackage)
    gSharedPackage = new TAbstractPackage(nullptr);
  return gSharedPackage;
}

void FreeSharedPackage() {
  delete gSharedPackage;
  // Lets a later SharedPackage build a new one.
  gSharedPackage = nullptr;
}
