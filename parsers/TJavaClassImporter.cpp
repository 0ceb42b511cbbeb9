/*
 * Feeds compiled Java classes into the object model. ImportOneFile loads one file and runs a
 * TJavaClassParser on it; while parsing, that parser calls back through NeedPackage for further
 * classes, and the handler answers with a stream or with none. FilesRead, kept by the importer,
 * stops the handler from handing out the same path twice. Class() gives the integrator registry
 * the names, file extensions and factory.
 */
#include "parsers/TJavaClassImporter.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TJavaClassParser.h"

void TJavaClassImporter::ImportOneFile(const QString &FileName, bool withoutNeedSource) {
  TSourceStream stream = CodeProvider()->LoadStream(FileName, nullptr);
  if (!stream)
    return;
  TJavaClassParser parser(true);
  // The lambda holds this importer, and nested parsers copy it, so the importer must outlive the
  // whole parse.
  parser.NeedPackage = [this](QString &n, const QString &p, TSourceStream &s, bool only) {
    NeedPackageHandler(n, p, s, only);
  };
  parser.ParseStream(std::move(stream), Model->ModelRoot(), Model, FileName, false, false);
}

void TJavaClassImporter::NeedPackageHandler(QString &AName, const QString &, TSourceStream &AStream, bool OnlyLookUp) {
  // An empty stream means "not supplied", so it is cleared before any check can fail.
  AStream.reset();
  const QString path = CodeProvider()->LocateFile(AName + QStringLiteral(".class"));
  if (!OnlyLookUp && !path.isEmpty() && FilesRead.IndexOf(path) < 0) {
    AStream = CodeProvider()->LoadStream(path, nullptr);
    AName = path;
    FilesRead.Add(path);
  }
}

StringList *TJavaClassImporter::GetFileExtensions() {
  auto *sl = new StringList;
  sl->Add(QStringLiteral(".class=Java Class"));
  return sl;
}

TIntegratorClass TJavaClassImporter::Class() {
  return {QStringLiteral("TJavaClassImporter"),
          {QStringLiteral("TJavaClassImporter"), QStringLiteral("TImportIntegrator"), QStringLiteral("TIntegrator")},
          &TJavaClassImporter::GetFileExtensions,
          [](TObjectModel *om, TCodeProvider *provider) -> TImportIntegrator * {
            return new TJavaClassImporter(om, provider);
          }};
}
