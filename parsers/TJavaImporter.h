#pragma once
// Imports ".java" files with the Java parser.
#include "kivmodel/Model/TCodeProvider.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include <memory>

class QObject;
class TJavaParser;
struct TJavaUnitIndex;

class TJavaImporter : public TImportIntegrator {
public:
  using TImportIntegrator::TImportIntegrator;
  void ImportOneFile(const QString &FileName, bool withoutNeedSource) override;
  // Reads the file again: its classes, read hidden as another file's need, are shown.
  void ShowReadFile(const QString &FileName, bool withoutNeedSource) override {
    ImportOneFile(FileName, withoutNeedSource);
  }
  // The text of the given editor window (through the provider's editor hook).
  void ImportOneEditor(const QString &FileName, QObject *Form);
  // The source of a class named by a parse: <package folders>/<name>.java along the search path,
  // read once per import.
  void NeedPackageHandler(QString &AName, const QString &aPackage, TSourceStream &AStream, bool OnlyLookUp);
  static StringList *GetFileExtensions();
  static TIntegratorClass Class();

  TJavaParser *Parser = nullptr; // the parser of the running import

private:
  void Parse(TSourceStream stream, const QString &FileName, bool withoutNeedSource);
  std::shared_ptr<TJavaUnitIndex> FIndex; // shared by the parses of this importer
};
