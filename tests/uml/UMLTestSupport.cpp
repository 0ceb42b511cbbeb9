/*
 * Supplies the fixture that the diagram tests build on: a temporary folder, windows opened on
 * diagram files, and text views of what was saved or drawn. A test writes or copies sources into
 * the folder, gets a window from Typical (sources to diagram) or OpenUML (diagram file to window),
 * and then checks the boxes or the sections of the file. The fixture owns the windows, so pointers
 * to them hold until forms is cleared. UML settings, the TMPDIR variable and the configuration
 * pointer are global to the process; they are set for a test and put back afterwards.
 */
#include "UMLTestSupport.h"

#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"

#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCustomLabel.h"
#include "kivmodel/Model/TModelEntity.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"
#include "uml/UMLConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

// TB is declared before TA, so declaration order and name order can be told apart. TB has a
// private and a protected field and TA is empty, which gives visibility filters something to hide.
const char *const DrawUnit = "unit Draw;\n"
                             "interface\n"
                             "type\n"
                             "  IDrawable = interface\n"
                             "    procedure Draw;\n"
                             "  end;\n"
                             "  TB = class\n"
                             "  private\n"
                             "    hidden: Integer;\n"
                             "  protected\n"
                             "    kept: Integer;\n"
                             "  end;\n"
                             "  TA = class\n"
                             "  end;\n"
                             "implementation\n"
                             "end.\n";

// Calls act once for German, with an empty name and path, and once for each language file. A
// failed ASSERT inside act leaves only that call, and the remaining languages still run.
void InEveryLanguage(const std::function<void(const char *file, const QString &path)> &act) {
  ConfigSandbox box;
  TFKonfiguration config(nullptr, {}, box.prog);
  // The global pointer refers to a local object, so it has to be reset below before config is
  // destroyed.
  FKonfiguration = &config;
  for (const char *file : {"", "english.ini", "spanish.ini", "dutch.ini", "pt-br.ini"}) {
    SCOPED_TRACE(*file ? file : "German");
    const QString path = *file ? QStringLiteral(VEL_FIXTURES "/../../languages/") + file : QString();
    config.WriteStringU("Options", "Language", path);
    act(file, path);
  }
  FKonfiguration = nullptr;
}

void UMLTest::SetUp() {
  // The settings outlive a single test; starting from defaults keeps one test's changes out of the
  // next.
  UMLSettings() = TUMLSettings();
  ASSERT_TRUE(dir.isValid());
  // The program's temporary folder gets a folder of its own, so that the test files are never
  // inside it, wherever the build folder lies.
  oldTmpDir = qgetenv("TMPDIR");
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
  qputenv("TMPDIR", Path(QStringLiteral("tmp")).toLocal8Bit());
}

void UMLTest::TearDown() {
  // A null value means that the variable was not set at all. It is then removed again, since an
  // empty TMPDIR is not the same as none.
  if (oldTmpDir.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", oldTmpDir);
  // The windows go first, then pending events are handled, and only then are the settings reset,
  // so no window is left to see them change.
  forms.clear();
  QApplication::processEvents();
  UMLSettings() = TUMLSettings();
}

// Replaces a file of the same name. The file is closed on return, so the path can be handed
// straight to a loader. Subfolders must exist already.
QString UMLTest::Write(const QString &name, const QByteArray &text) {
  const QString p = Path(name);
  QFile f(p);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p.toStdString();
  f.write(text);
  return p;
}

QString UMLTest::Fixture(const QString &name) {
  const QString p = Path(name);
  // QFile::copy refuses to overwrite, so an earlier copy has to go first.
  QFile::remove(p);
  EXPECT_TRUE(QFile::copy(QStringLiteral(VEL_FIXTURES "/uml/") + name, p)) << name.toStdString();
  return p;
}

QByteArray UMLTest::Read(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// Shows the window and lets its events run, so that widgets have their real sizes before anything
// is loaded.
TFUMLForm *UMLTest::NewForm(const QString &umlPath) {
  forms.push_back(std::make_unique<TFUMLForm>());
  TFUMLForm *f = forms.back().get();
  f->resize(900, 700);
  f->show();
  f->Open(umlPath, QString());
  QApplication::processEvents();
  return f;
}

TFUMLForm *UMLTest::Typical(const QStringList &files, const QString &umlPath) {
  TFUMLForm *f = NewForm(umlPath);
  f->ConfigureWindow();
  UMLConfig::SetShowAlways(false);
  // LoadProject works on a copy, which leaves the caller's list as it was.
  QStringList load = files;
  f->MainModul->LoadProject(load);
  f->Diagram()->SetShowParameter(4);
  UMLConfig::SetShowAlways(true);
  // Saved before Refresh and DoLayout; a test that wants the places of the layout in the file must
  // save again.
  f->Save(false);
  f->Refresh();
  f->Diagram()->ResolveAssociations();
  f->MainModul->DoLayout();
  f->CreateTVFileStructure();
  return f;
}

// Runs no layout, so the boxes stand where the file puts them.
TFUMLForm *UMLTest::OpenUML(const QString &umlPath) {
  TFUMLForm *f = NewForm(umlPath);
  f->MainModul->LoadUML(umlPath);
  f->CreateTVFileStructure();
  return f;
}

TRtfdDiagram *UMLTest::View(TFUMLForm *f) { return f->RtfdDiagram(); }

kiv::TRtfdBox *UMLTest::Box(TFUMLForm *f, const QString &name) { return View(f)->FindBox(name); }

// Gives the names in file order without brackets: "[Diagram]" becomes "Diagram". Doubled sections
// appear twice.
QStringList UMLTest::Sections(const QByteArray &file) {
  QStringList out;
  for (const QString &line : QString::fromUtf8(file).split(QStringLiteral("\r\n")))
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
      out << line.mid(1, line.size() - 2);
  return out;
}

// Leaves out blank lines. Sections of the same name are run together, and a missing section gives
// the same empty list as an empty one.
QStringList UMLTest::Section(const QByteArray &file, const QString &name) {
  QStringList out;
  bool in = false;
  for (const QString &line : QString::fromUtf8(file).split(QStringLiteral("\r\n"))) {
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      in = line.mid(1, line.size() - 2) == name;
      continue;
    }
    if (in && !line.isEmpty())
      out << line;
  }
  return out;
}

// Turns boxes with their labels, connections and, if asked for, the outline into lines of text, so
// that two diagrams can be compared as lists. Positions are left out.
QStringList UMLTest::Picture(TFUMLForm *f, bool withOutline) {
  using namespace kiv;
  TRtfdDiagram *v = View(f);
  QStringList out;
  for (int i = 0; i < v->BoxNames.Count(); ++i) {
    QStringList members;
    for (const auto &c : v->BoxNames.ObjectAs<TRtfdBox>(i)->Children())
      if (auto *l = dynamic_cast<const TRtfdCustomLabel *>(c.get()))
        members << l->Caption();
    out << QStringLiteral("box ") + v->BoxNames[i] + QStringLiteral(" {") + members.join(QLatin1Char('|')) +
               QLatin1Char('}');
  }
  for (TConnection *c : v->Panel->GetConnections())
    out << QStringLiteral("line ") + static_cast<TRtfdBox *>(c->FFrom)->Entity->Name() + QStringLiteral(" > ") +
               static_cast<TRtfdBox *>(c->FTo)->Entity->Name() + QLatin1Char(' ') + QString::number(int(c->ArrowStyle));
  for (int i = 0; withOutline && i < f->TVFileStructure->topLevelItemCount(); ++i)
    out << QStringLiteral("outline ") + f->TVFileStructure->topLevelItem(i)->text(0) + QLatin1Char(' ') +
               QString::number(f->TVFileStructure->topLevelItem(i)->childCount());
  // Sorting makes the result independent of the order in which boxes and lines were created.
  out.sort();
  return out;
}

// A missing folder gives an empty list, which callers take as the sign to skip. The folder is put
// before each name because entryList gives bare file names.
QStringList UMLTest::FreePascalUnits(const char *package) {
  const QString folder = QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/%1/src").arg(QLatin1String(package));
  QStringList files;
  for (const QString &f : QDir(folder).entryList({QStringLiteral("*.pp"), QStringLiteral("*.pas")}, QDir::Files))
    files << folder + QLatin1Char('/') + f;
  return files;
}
