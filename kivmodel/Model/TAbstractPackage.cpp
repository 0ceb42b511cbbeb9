#include "kivmodel/Model/TAbstractPackage.h"
#include <QFileInfo>

VEL_ENTITY_CLASS_IMPL(TAbstractPackage, TModelEntity)

QString TAbstractPackage::GetConfigFile() const {
  if (FConfigFile.isEmpty() && FOwner)
    if (auto *p = dynamic_cast<TAbstractPackage *>(FOwner))
      return p->GetConfigFile();
  return FConfigFile;
}

void TAbstractPackage::SetConfigFile(const QString &Value) {
  if (Value.isEmpty())
    return;
  // Replace the extension of the file name part only; a dot in a folder name is no extension.
  const qsizetype slash = std::max(Value.lastIndexOf(QLatin1Char('/')), Value.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = Value.lastIndexOf(QLatin1Char('.'));
  FConfigFile = (dot > slash ? Value.left(dot) : Value) + QStringLiteral(".uml");
}

static TAbstractPackage *gSharedPackage = nullptr;

TAbstractPackage *SharedPackage() {
  if (!gSharedPackage)
    gSharedPackage = new TAbstractPackage(nullptr);
  return gSharedPackage;
}

void FreeSharedPackage() {
  delete gSharedPackage;
  gSharedPackage = nullptr;
}
