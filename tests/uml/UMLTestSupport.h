#pragma once
// UML windows on files of a temporary folder, without a main window, and the pieces of a saved
// ".uml" file.
#include "platform/ScriptedDialogs.h"
#include "uml/TFUMLForm.h"

#include <QStringList>
#include "common/TestDir.h"
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class TRtfdDiagram;
namespace kiv {
class TRtfdBox;
}

// A unit with an interface IDrawable and the classes TB (with a private and a protected
// attribute) and TA.
extern const char *const DrawUnit;

// Runs act with a configuration of its own, first in German (no language file, path empty), then
// in each shipped language file (path names it); file is the file's name, "" for German.
void InEveryLanguage(const std::function<void(const char *file, const QString &path)> &act);

class UMLTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QString Path(const QString &name) const { return dir.filePath(name); }
  // Writes the text (UTF-8) and answers the path.
  QString Write(const QString &name, const QByteArray &text);
  // Copies a file of tests/fixtures/uml into the folder.
  QString Fixture(const QString &name);
  static QByteArray Read(const QString &path);

  TFUMLForm *NewForm(const QString &umlPath);
  // What "Diagramm aus Dateien" does with the window: import with names and types shown,
  // save, refresh, resolve the associations, lay out again, rebuild the outline.
  TFUMLForm *Typical(const QStringList &files, const QString &umlPath);
  // A window that reads the ".uml" file, as opening it does.
  TFUMLForm *OpenUML(const QString &umlPath);

  static TRtfdDiagram *View(TFUMLForm *f);
  static kiv::TRtfdBox *Box(TFUMLForm *f, const QString &name);
  // The "key=value" lines of a section of a saved file (in file order), empty when missing.
  static QStringList Section(const QByteArray &file, const QString &name);
  // The section names of a saved file, in file order.
  static QStringList Sections(const QByteArray &file);
  // What a user sees of the diagram, without the places, sorted: every box with its member
  // texts ("box TA {TA|x: Integer}"), every line with its kind ("line TB > TA 7") and, when
  // asked, every class of the outline with its number of members ("outline TA 1").
  static QStringList Picture(TFUMLForm *f, bool withOutline = false);
  // The Pascal units of a package of the Free Pascal sources on the machine, sorted; none when
  // they are not installed.
  static QStringList FreePascalUnits(const char *package);

  TTestDir dir{QStringLiteral(VEL_BINARY_DIR "/umltest-XXXXXX")};
  QByteArray oldTmpDir;
  ScriptedDialogs dialogs;
  std::vector<std::unique_ptr<TFUMLForm>> forms;
};
