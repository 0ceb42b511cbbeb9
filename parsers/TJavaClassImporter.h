#pragma once
// Imports ".class" files with the class-file parser.
#include "kivmodel/Model/TCodeProvider.h"
#include "kivmodel/Model/TImportIntegrator.h"

class TJavaClassImporter : public TImportIntegrator {
public:
  using TImportIntegrator::TImportIntegrator;
  void ImportOneFile(const QString &FileName, bool withoutNeedSource) override;
  // Reads the file again: its classes, read hidden as another file's need, are shown.
  void ShowReadFile(const QString &FileName, bool withoutNeedSource) override {
    ImportOneFile(FileName, withoutNeedSource);
  }
  // <name>.class along the search path, read once per import.
  void NeedPackageHandler(QString &AName, const QString &Packagename, TSourceStream &AStream, bool OnlyLookUp);
  static StringList *GetFileExtensions();
  static TIntegratorClass Class();
};
