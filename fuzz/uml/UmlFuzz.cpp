// Feeds arbitrary bytes to the class diagram's file reader: the bytes become a ".uml" file beside
// a small Pascal and a small Java unit that its [Files] may name, and a diagram window reads it,
// as opening the file does. Error boxes are answered silently; anything else is a finding.
#include "fuzz/FuzzSeeds.h"
#include "platform/ScriptedDialogs.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFUMLForm.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir *Folder() {
  static int argc = 1;
  static char name[] = "fuzz_uml";
  static char *argv[] = {name, nullptr};
  static QTemporaryDir *dir = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    auto *d = new QTemporaryDir;
    qputenv("TMPDIR", QFile::encodeName(d->path()));
    const auto write = [d](const char *file, const char *text) {
      QFile f(d->filePath(QString::fromLatin1(file)));
      if (f.open(QIODevice::WriteOnly))
        f.write(text);
    };
    write("u.pas", "unit u;\ninterface\ntype\n  TB = class\n  private\n    x: Integer;\n  end;\n"
                   "  TA = class(TB)\n  public\n    b: TB;\n    procedure Run(n: Integer);\n  end;\n"
                   "implementation\nprocedure TA.Run(n: Integer);\nbegin\nend;\nend.\n");
    write("A.java", "public class A extends B { private B b; public int run(int n) { return n; } }\n");
    write("B.java", "public class B { protected int x; }\n");
    return d;
  }();
  return dir;
}
} // namespace

// Seeds: diagrams of the units beside the file, made and saved by the diagram window.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSeeds::WriteIfAsked([] {
    QTemporaryDir *dir = Folder();
    ScriptedDialogs dialogs;
    const QStringList sets[] = {{QStringLiteral("u.pas")}, {QStringLiteral("A.java"), QStringLiteral("B.java")}};
    int n = 0;
    for (const QStringList &set : sets) {
      const QString path = dir->filePath(QStringLiteral("seed%1.uml").arg(n));
      TFUMLForm form;
      form.resize(600, 400);
      form.Open(path, QString());
      QStringList files;
      for (const QString &f : set)
        files << dir->filePath(f);
      form.MainModul->LoadProject(files);
      form.MainModul->DoLayout();
      form.MainModul->SaveUML(path);
      QFile f(path);
      if (f.open(QIODevice::ReadOnly))
        FuzzSeeds::Write(QStringLiteral("seed%1.uml").arg(n), f.readAll());
      ++n;
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QTemporaryDir *dir = Folder();
  const QString path = dir->filePath(QStringLiteral("f.uml"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
  }
  ScriptedDialogs dialogs;
  {
    TFUMLForm form;
    form.resize(600, 400);
    form.Open(path, QString());
    form.MainModul->LoadUML(path);
    form.CreateTVFileStructure();
  }
  QApplication::processEvents();
  return 0;
}
