// Imports Java sources and class files into one model and prints its Debug text.
//   javadump [-q] [-s] [-f] [-L listfile] [-j archive] files...
//   -q  print nothing but a summary     -s  run the scanner only     -L  read file names from a list
//   -j  import every class file of a .jar or .zip archive too
//   -f  print every entity of the model with all it records (members, parameters, locals, lines,
//       columns, depths, documentation), to compare the models of two builds
// A file that cannot be read prints its error text; the tool goes on with the next.
#include "kivmodel/Model/TImportIntegrator.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/DumpTools.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaScanner.h"
#include "zip/TArZip.h"
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {
qint64 ScanOnly(const QString &file) {
  TFileProvider provider;
  TSourceStream stream = provider.LoadStream(file);
  if (!stream)
    return 0;
  TJavaScanner scanner;
  scanner.Init(std::move(*stream));
  qint64 tokens = 0;
  while (!scanner.GetNextToken().isEmpty())
    ++tokens;
  return tokens;
}

// Takes every class file of the archive out below the folder (the archive component refuses names
// that would lead out of it) and returns their paths. An unreadable archive prints its error.
QStringList ClassFilesOf(const QString &archive, const QString &folder) {
  QStringList files;
  try {
    TArZip zip;
    zip.setOverwriteAction(oaOverwriteAll);
    zip.OnRefuseFile = [&](TArZip *, const QString &name, const QString &reason) {
      std::fprintf(stderr, "%s: %s: %s\n", qPrintable(archive), qPrintable(name), qPrintable(reason));
    };
    zip.Open(archive, true);
    zip.Select(QStringLiteral("*.class"));
    zip.ExtractSelected(folder);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(archive), e.what());
  }
  QDirIterator it(folder, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();
  return files;
}

// One line of what every entity records, then its children indented below it.
void FullRecord(QTextStream &out, const TModelEntity *e, int indent) {
  const auto name = [](const TModelEntity *x) { return x ? x->Name() : QStringLiteral("-"); };
  out << QString(indent * 2, QLatin1Char(' ')) << e->ClassName() << ' ' << e->Name() << " vis=" << int(e->Visibility())
      << " st=" << e->Static() << " fi=" << e->IsFinal() << " ab=" << e->IsAbstract() << " shown=" << e->IsVisible()
      << " lines=" << e->LineS() << ',' << e->LineSE() << ',' << e->LineE() << " col=" << e->Spalte()
      << " depth=" << e->ScopeDepth() << " hidden=" << e->Hidden();
  if (auto *c = dynamic_cast<const TClassifier *>(e))
    out << " import=" << c->Importname << " path=" << c->Pathname << " generic=" << c->aGeneric << " inner=" << c->Inner
        << " anonym=" << c->Anonym << " read=" << c->SourceRead;
  if (auto *c = dynamic_cast<const TClass *>(e)) {
    out << " ancestor=" << name(c->Ancestor()) << " junit=" << c->isJUnitTestClass() << " implements=";
    for (const TModelEntity *i : c->Implements())
      out << name(i) << ';';
  }
  if (auto *i = dynamic_cast<const TInterface *>(e)) {
    out << " ancestor=" << name(i->Ancestor()) << " extends=";
    for (const TModelEntity *x : i->Extends())
      out << name(x) << ';';
  }
  if (auto *a = dynamic_cast<const TAttribute *>(e))
    out << " type=" << name(a->TypeClassifier()) << " value=" << a->Value() << " connected=" << a->Connected();
  if (auto *p = dynamic_cast<const TParameter *>(e))
    out << " type=" << name(p->TypeClassifier());
  if (auto *o = dynamic_cast<const TOperation *>(e))
    out << " kind=" << int(o->OperationType()) << " returns=" << name(o->ReturnValue())
        << " source=" << o->hasSourceCode << " comment=" << o->hasComment << " parent=" << o->Parentname()
        << " annotation=" << o->Annotation();
  const TDocumentation *d = e->Documentation();
  out << " doc=" << d->LineS << ',' << d->LineE << ':'
      << d->Description.toString()
             .replace(QLatin1Char('\n'), QLatin1String("\\n"))
             .replace(QLatin1Char('\r'), QLatin1String("\\r"))
      << '\n';
  if (auto *c = dynamic_cast<const TClassifier *>(e))
    for (const TModelEntity *f : c->Features())
      FullRecord(out, f, indent + 1);
  if (auto *o = dynamic_cast<const TOperation *>(e)) {
    for (const TModelEntity *p : o->Parameters())
      FullRecord(out, p, indent + 1);
    for (const TModelEntity *l : o->LocalAttributes())
      FullRecord(out, l, indent + 1);
  }
}

void FullDump(QTextStream &out, const TObjectModel &model) {
  const TLogicPackage *root = model.ModelRoot();
  out << "Files: " << root->Files.toQStringList().join(QLatin1Char(';')) << '\n';
  for (const TModelEntity *u : root->Packages()) {
    auto *unit = dynamic_cast<const TUnitPackage *>(u);
    if (!unit)
      continue;
    out << "Unit " << unit->Name() << " imports " << unit->ImportStartline << ',' << unit->ImportEndline << ' '
        << unit->FullImports.toQStringList().join(QLatin1Char(';')) << " | "
        << unit->ClassImports.toQStringList().join(QLatin1Char(';')) << '\n';
    for (const TModelEntity *c : unit->Classifiers())
      FullRecord(out, c, 1);
  }
}

// Imports the files in their order, each through the importer of its extension, into the model.
// Each name is let go once it is handed over: the importer and the model keep what they need of it.
void ImportAll(TObjectModel &model, QStringList &files) {
  // Every importer looks along the folders of all files, in their order.
  QStringList folders;
  QSet<QString> seen;
  for (const QString &f : std::as_const(files))
    if (QString folder = QFileInfo(f).absolutePath(); !seen.contains(folder)) {
      seen.insert(folder);
      folders << folder;
    }
  std::unique_ptr<TImportIntegrator> importer;
  const TIntegratorClass *current = nullptr;
  for (QString &file : files) {
    const TIntegratorClass *kind = IntegratorRegistry().ImporterFor(file);
    if (!kind) {
      std::fprintf(stderr, "%s: no importer for this kind of file\n", qPrintable(file));
      continue;
    }
    if (!QFileInfo(file).isFile()) {
      std::fprintf(stderr, "%s: the file does not exist\n", qPrintable(file));
      continue;
    }
    if (kind != current) {
      importer.reset(kind->Create(&model, new TFileProvider));
      current = kind;
      for (const QString &folder : std::as_const(folders))
        importer->CodeProvider()->AddSearchPath(folder);
    }
    // By its absolute path, as the program opens files and as the search path finds them: a file
    // given relative and found again through an import would otherwise be read twice. A path that
    // is absolute already is handed on itself: the importer's lists and the model's classes then
    // share its text instead of holding a copy of every path.
    QString path = QFileInfo(file).absoluteFilePath();
    if (path == file)
      path = file;
    importer->BuildModelFrom(path, false, true, false);
    path.clear();
    file.clear();
  }
}
} // namespace

// No application object: the tool needs no event loop, and the object's start would be the larger
// part of the memory of a small run.
int main(int argc, char **argv) {
  StderrDialogs dialogs;
  SetDialogService(&dialogs);
  RegisterImporters();
  bool quiet = false, scanOnly = false, full = false;
  QStringList files, archives;
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("-q")) {
      quiet = true;
    } else if (args[i] == QLatin1String("-s")) {
      scanOnly = true;
    } else if (args[i] == QLatin1String("-f")) {
      full = true;
    } else if (args[i] == QLatin1String("-j") && i + 1 < args.size()) {
      archives << args[++i];
    } else if (args[i] == QLatin1String("-L") && i + 1 < args.size()) {
      if (!ReadFileList(args[++i], files))
        return 2;
    } else {
      files << args[i];
    }
  }
  if (files.isEmpty() && archives.isEmpty()) {
    std::fprintf(stderr, "usage: javadump [-q] [-s] [-f] [-L listfile] [-j archive] files...\n");
    return 2;
  }
  QTextStream out(stdout);
  QElapsedTimer timer;
  timer.start();
  qint64 bytes = 0, tokens = 0;
  for (const QString &file : std::as_const(files))
    bytes += QFileInfo(file).size();
  // One folder per archive, named after the tool as an application object would have it.
  const QString folders = QDir::tempPath() + QLatin1Char('/') + QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() +
                          QStringLiteral("-XXXXXX");
  QList<std::shared_ptr<QTemporaryDir>> unpacked;
  for (const QString &archive : std::as_const(archives)) {
    unpacked << std::make_shared<QTemporaryDir>(folders);
    files << ClassFilesOf(archive, unpacked.last()->path());
  }
  // The model lives to the end of the process: the tool ends once it has printed it, and freeing
  // its entities one by one would only add to the time.
  TObjectModel &model = *new TObjectModel;
  if (scanOnly) {
    for (const QString &file : std::as_const(files))
      tokens += ScanOnly(file);
  } else {
    ImportAll(model, files);
    if (full)
      FullDump(out, model);
    else if (!quiet)
      out << model.debug();
  }
  out.flush();
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (quiet)
    std::fprintf(stderr, "%lld files, %.1f MB, %.3f s, %d errors%s\n", static_cast<long long>(files.size()),
                 bytes / 1e6, seconds, dialogs.errors,
                 scanOnly ? qPrintable(QStringLiteral(", %1 tokens").arg(tokens)) : "");
  SetDialogService(nullptr);
  return 0;
}
