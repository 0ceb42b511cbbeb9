#pragma once
#include "kivmodel/Model/TModelEntity.h"

class TAbstractPackage : public TModelEntity {
  VEL_ENTITY_CLASS(TAbstractPackage)
public:
  explicit TAbstractPackage(TModelEntity *aOwner) : TModelEntity(aOwner) {}
  // The diagram settings file (".uml") of the package, else the owner's.
  QString ConfigFile() const { return GetConfigFile(); }
  QString GetConfigFile() const;
  void SetConfigFile(const QString &Value); // stored with the extension ".uml"; empty is ignored

private:
  QString FConfigFile;
};

// The one package outside every model; the class diagram compares its shown package with it.
TAbstractPackage *SharedPackage();
void FreeSharedPackage();
