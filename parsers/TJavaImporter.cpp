/*
 * Feeds Java source files and editor texts into the object model. Both entry points go through
 * Parse, which runs a TJavaParser on the stream; the parser asks for the sources of other classes
 * through NeedPackageHandler, which looks along the search path and hands out each path once. One
 * index is shared by all parses of an importer, so facts gathered from earlier files need not be
 * collected again. Syntax errors are reported for files, but pass to the caller for editor texts.
 */
#include "parsers/TJavaImporter.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TJavaParser.h"
#include "parsers/TJavaScanner.h"

namespace {
// Clears the importer's parser field when the parse ends, also by an exception.
struct RunningParser {
  TJavaParser *&field;
  RunningParser(TJavaParser *&f, TJavaParser *p) : field(f) { field = p; }
  ~RunningParser() { field = nullptr; }
};
} // namespace

void TJavaImporter::Parse(TSourceStream stream, const QString &FileName, bool withoutNeedSource) {
  if (!stream)
    return;
  TJavaParser parser(true);
  // The first parse gives its index to the importer, and later parses take it over in place of
  // their own.
  if (FIndex)
    parser.Index = FIndex;
  else
    FIndex = parser.Index;
  // Declared after the parser, so it is destroyed first: the Parser field is null again before the
  // parser it pointed to is gone.
  RunningParser running(Parser, &parser);
  parser.NeedPackage = [this](QString &n, const QString &p, TSourceStream &s, bool only) {
    NeedPackageHandler(n, p, s, only);
  };
  parser.ParseStream(std::move(stream), Model->ModelRoot(), Model, FileName, false, withoutNeedSource);
}

void TJavaImporter::ImportOneFile(const QString &FileName, bool withoutNeedSource) {
  TSourceStream stream = CodeProvider()->LoadStream(FileName, nullptr);
  if (!stream)
    return;
  // Parse takes the stream away, so the text is kept here for the error report.
  const QByteArray source = *stream;
  try {
    Parse(std::move(stream), FileName, withoutNeedSource);
  } catch (const EJavaParserError &e) {
    // Only syntax errors end here; other exceptions go on to the caller. The early return keeps a
    // failed file from being reported as cleanly parsed.
    ImportParseError(FileName, source, QString::fromUtf8(e.what()), false);
    return;
  }
  ImportParsedCleanly(FileName);
}

void TJavaImporter::ImportOneEditor(const QString &FileName, QObject *Form) {
  Parse(CodeProvider()->LoadStream(FileName, Form), FileName, false);
}

void TJavaImporter::NeedPackageHandler(QString &AName, const QString &aPackage, TSourceStream &AStream,
                                       bool OnlyLookUp) {
  // The caller takes an empty stream as "no source", whichever check below fails.
  AStream.reset();
  QString relative = AName + QStringLiteral(".java");
  if (!aPackage.isEmpty()) {
    // Example: AName "List" with package "java.util" is looked for as "java/util/List.java";
    // without a package it is just "List.java".
    QString folder = aPackage;
    folder.replace(QLatin1Char('.'), QLatin1Char('/'));
    relative = folder + QLatin1Char('/') + relative;
  }
  const QString path = CodeProvider()->LocateFile(relative);
  if (!OnlyLookUp && !path.isEmpty() && FilesRead.IndexOf(path) < 0) {
    AStream = CodeProvider()->LoadStream(path, nullptr);
    FilesRead.Add(path);
    // The name becomes the path only when a source is handed out; otherwise the caller keeps the
    // class name it asked for.
    AName = path;
  }
}

StringList *TJavaImporter::GetFileExtensions() {
  auto *sl = new StringList;
  sl->Add(QStringLiteral(".java=Java"));
  return sl;
}

TIntegratorClass TJavaImporter::Class() {
  return {
      QStringLiteral("TJavaImporter"),
      {QStringLiteral("TJavaImporter"), QStringLiteral("TImportIntegrator"), QStringLiteral("TIntegrator")},
      &TJavaImporter::GetFileExtensions,
      [](TObjectModel *om, TCodeProvider *provider) -> TImportIntegrator * { return new TJavaImporter(om, provider); }};
}
