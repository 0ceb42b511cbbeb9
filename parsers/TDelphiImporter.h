#pragma once
// Imports the Pascal sources (PascalExtensions) with the Pascal parser.
#include "kivmodel/Model/TCodeProvider.h"
#include "kivmodel/Model/TImportIntegrator.h"

class QObject;

class TDelphiImporter : public TImportIntegrator {
public:
  using TImportIntegrator::TImportIntegrator;
  void ImportOneFile(const QString &FileName, bool withoutNeedSource) override;
  // The text of the given editor window (through the provider's editor hook).
  void ImportOneEditor(const QString &FileName, QObject *Form);
  void NeedPackageHandler(QString &AName, const QString &Packagename, TSourceStream &AStream, bool OnlyLookUp);
  static StringList *GetFileExtensions();
  static TIntegratorClass Class();
};

// Registers the importers in their order (Pascal, class files, Java); later calls do nothing.
void RegisterImporters();
