/*
 * Feeds Pascal sources to TDelphiParser, which fills the model's root package, and answers the
 * parser's requests for the units a source uses. Both import routines load their text through the
 * code provider and hook NeedPackageHandler to a fresh parser before parsing. The parser calls
 * back from its uses clauses, and FilesRead keeps a used unit from being handed out twice.
 */
#include "parsers/TDelphiImporter.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TDelphiScanner.h"
#include "parsers/TJavaClassImporter.h"
#include "parsers/TJavaImporter.h"
#include "util/Paths.h"

void TDelphiImporter::ImportOneFile(const QString &FileName, bool withoutNeedSource) {
  TSourceStream stream = CodeProvider()->LoadStream(FileName, nullptr);
  if (!stream)
    return;
  StringList defines;
  TDelphiParser parser;
  parser.NeedPackage = [this](QString &n, const QString &p, TSourceStream &s, bool only) {
    NeedPackageHandler(n, p, s, only);
  };
  // Copied before the move below gives the stream away, since the error reports need the text
  // after a failed parse.
  const QByteArray source = *stream;
  try {
    parser.ParseStreamWithDefines(std::move(stream), Model->ModelRoot(), Model, &defines, FileName);
  } catch (const EDelphiParserError &e) {
    ImportParseError(FileName, source, QString::fromUtf8(e.what()), false);
    return;
  } catch (const EDelphiScannerError &e) {
    ImportParseError(FileName, source, QString::fromUtf8(e.what()), false);
    return;
  }
  ImportParsedCleanly(FileName);
}

// Parser and scanner errors are not caught here and reach the caller, unlike in ImportOneFile.
void TDelphiImporter::ImportOneEditor(const QString &FileName, QObject *Form) {
  TSourceStream stream = CodeProvider()->LoadStream(FileName, Form);
  if (!stream)
    return;
  TDelphiParser parser;
  parser.NeedPackage = [this](QString &n, const QString &p, TSourceStream &s, bool only) {
    NeedPackageHandler(n, p, s, only);
  };
  parser.ParseStream(std::move(stream), Model->ModelRoot(), Model, FileName, false, false);
}

// An empty AStream on return means not found, only looked up, or already read. AName changes only
// when a file is handed out, which is how the parser learns the path.
void TDelphiImporter::NeedPackageHandler(QString &AName, const QString &Packagename, TSourceStream &AStream,
                                         bool OnlyLookUp) {
  AStream.reset();
  QString name = AName;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString filePart = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  if (!filePart.contains(QLatin1Char('.')))
    name = filePart + QStringLiteral(".pas");
  // Unit names ignore case but file names here do not: uses SysUtils is sysutils.pas on disk.
  const auto locate = [this](const QString &n) {
    QString found = CodeProvider()->LocateFile(n);
    // Index behind the last slash, or 0 without one, so only the file name is lowered:
    // Src/SysUtils.pas is tried again as Src/sysutils.pas.
    const qsizetype slash = n.lastIndexOf(QLatin1Char('/')) + 1;
    if (const QString lower = n.left(slash) + n.mid(slash).toLower(); found.isEmpty() && lower != n)
      found = CodeProvider()->LocateFile(lower);
    return found;
  };
  QString path = locate(name);
  // A unit named without its file's name is a source of any Pascal extension: Free Pascal's
  // units are mostly ".pp" files (uses contnrs is contnrs.pp).
  if (path.isEmpty() && !filePart.contains(QLatin1Char('.')))
    for (const TPascalExtension &e : PascalExtensions)
      if (path.isEmpty() && QLatin1String(e.Ext) != QLatin1String(".pas"))
        path = locate(filePart + QLatin1String(e.Ext));
  // The path is recorded before the parser reads the stream, so two units that use each other do
  // not load one another endlessly.
  if (!path.isEmpty() && !OnlyLookUp && FilesRead.IndexOf(path) < 0) {
    AStream = CodeProvider()->LoadStream(path, nullptr);
    FilesRead.Add(path);
    AName = path; // the classes read from it belong to that file
  }
}

StringList *TDelphiImporter::GetFileExtensions() {
  auto *sl = new StringList;
  // Each entry has the form extension=kind.
  for (const TPascalExtension &e : PascalExtensions)
    sl->Add(QLatin1String(e.Ext) + u'=' + QLatin1String(e.Kind));
  return sl;
}

TIntegratorClass TDelphiImporter::Class() {
  return {QStringLiteral("TDelphiImporter"),
          {QStringLiteral("TDelphiImporter"), QStringLiteral("TImportIntegrator"), QStringLiteral("TIntegrator")},
          &TDelphiImporter::GetFileExtensions,
          [](TObjectModel *om, TCodeProvider *provider) -> TImportIntegrator * {
            // The caller owns the new importer.
            return new TDelphiImporter(om, provider);
          }};
}

void RegisterImporters() {
  static bool done = false;
  if (done)
    return;
  done = true;
  IntegratorRegistry().Register(TDelphiImporter::Class());
  IntegratorRegistry().Register(TJavaClassImporter::Class());
  IntegratorRegistry().Register(TJavaImporter::Class());
}
