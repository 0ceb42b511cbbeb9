// The code-template provider with a configuration: control-structure templates rebuilt at every
// read of the settings, template files with their macros, new class files.
#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "editor/TFObjectGenerator.h"
#include "platform/DateTime.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the configuration and the template generator against settings kept in a sandbox, and reads
// the results back from both and from real edit forms. A test writes a setting, calls
// RegistryToModel to bring it into the model, then looks at the control-structure lists, a filled
// template or a newly made class file. The fixture makes the configuration global and builds the
// generator on top of it, anew for each test.
class CodeTemplatesWindow : public ::testing::Test {
protected:
  ConfigSandbox box;
  std::unique_ptr<TFKonfiguration> config;
  std::unique_ptr<TFObjectGenerator> generator;

  void SetUp() override {
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    // Set before the generator is built, and cleared in TearDown only after the generator is gone,
    // so neither its constructor nor its destructor runs without a configuration behind the
    // pointer.
    FKonfiguration = config.get();
    generator = std::make_unique<TFObjectGenerator>();
  }
  void TearDown() override {
    generator.reset();
    FKonfiguration = nullptr;
    config.reset();
  }
  QString Make(const QString &name, const QString &text) {
    ConfigSandbox::Write(box.home + name, text);
    return box.home + name;
  }
  // Sets a template file and reads the settings, as a confirmed configuration dialog does.
  void SetTemplate(const char *key, const QString &path) {
    config->WriteStringFile(QStringLiteral("Templates"), QString::fromLatin1(key), path);
    config->RegistryToModel();
  }
  std::unique_ptr<TFEditForm> NewClassFile(const QString &name) {
    auto f = std::make_unique<TFEditForm>();
    f->New(box.home + name);
    generator->SBNewClass(f.get());
    return f;
  }
};

} // namespace

TEST_F(CodeTemplatesWindow, ReadingTheSettingsRebuildsTheControlStructureTemplates) {
  config->WriteIntegerU(QStringLiteral("Editor"), QStringLiteral("Indent"), 3);
  config->RegistryToModel();
  // An indent of 3 becomes three blanks, both as the body line of the while template and as the
  // generator's Einrueck.
  EXPECT_EQ(config->ControlStructureTemplates.value(2), (QStringList{"while | do begin ", "   ", "end;"}));
  EXPECT_EQ(generator->Einrueck, QStringLiteral("   "));
  // Headings match in capitals or small letters: #WHILE fills list 2, #for list 3. The file has no
  // section for list 1, which keeps its built-in text.
  SetTemplate("Controlstructures", Make("cs.txt", "#WHILE\nwhile | do\nend;\n#for\nfor | do\n"));
  EXPECT_EQ(config->ControlStructureTemplates.value(2), (QStringList{"while | do", "end;"}));
  EXPECT_EQ(config->ControlStructureTemplates.value(3), (QStringList{"for | do"}));
  EXPECT_EQ(config->ControlStructureTemplates.value(1).first(), QStringLiteral("if | then begin"));
}

TEST_F(CodeTemplatesWindow, TemplateFilesGetNameDateAndAuthor) {
  SetShortDateFormat(QStringLiteral("dd.mm.yyyy"));
  config->WriteStringU(QStringLiteral("Comment"), QStringLiteral("Author"), QStringLiteral("Ada"));
  SetTemplate("Class", Make("class.pas", "unit %NAME%; // %DATE%\r\n// %AUTOR%\n%METHODS%\n"));
  // %METHODS% turns into the two closing marker lines, and the template's lone \n line ends come
  // out as \r\n.
  EXPECT_EQ(generator->GetTemplate(QStringLiteral("Stack"), 10),
            QStringLiteral("unit Stack; // ") + DateToStr(QDate::currentDate()) +
                QStringLiteral("\r\n// Ada\r\n// Ende private Methoden\r\n  // Ende public Methoden\r\n"));
  EXPECT_EQ(generator->GetTemplate(QStringLiteral("Stack"), 0), QString());
  EXPECT_EQ(generator->GetTemplate(QStringLiteral("Stack"), 13), QString());
  EXPECT_EQ(generator->GetTemplate(QStringLiteral("Stack"), 1), QString()); // not set
  SetTemplate("Program", box.home + QStringLiteral("missing.pas"));
  EXPECT_EQ(generator->GetTemplate(QStringLiteral("P"), 1), QString());
  // The format is set by a free function and would outlast the fixture, so it is emptied again for
  // the tests that follow.
  SetShortDateFormat(QString());
}

TEST_F(CodeTemplatesWindow, ANewClassFileGetsTheUnitSkeletonSavedAndParsed) {
  std::unique_ptr<TFEditForm> f = NewClassFile(QStringLiteral("UStack.pas"));
  const QStringList lines = f->Editor->Lines();
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines.at(0), QStringLiteral("Unit UStack;"));
  EXPECT_EQ(lines.at(2), QStringLiteral("{$mode objfpc}{$H+}"));
  EXPECT_EQ(lines.at(7), QStringLiteral("  TStack = class "));
  EXPECT_EQ(lines.at(14), QStringLiteral("end. // end of TStack"));
  // The skeleton is the file's starting state: already on disk, and not something undo can take
  // away.
  EXPECT_FALSE(f->GetModified());
  EXPECT_FALSE(f->Editor->isUndoAvailable());
  EXPECT_EQ(f->FrameType, 1);
  EXPECT_TRUE(QFileInfo::exists(box.home + QStringLiteral("UStack.pas")));
  EXPECT_TRUE(f->SourceContainsClass(QStringLiteral("TStack")));

  config->WriteBoolU(QStringLiteral("Editor"), QStringLiteral("CommentClosingBrackets"), false);
  config->RegistryToModel();
  std::unique_ptr<TFEditForm> g = NewClassFile(QStringLiteral("Datei1.pas"));
  // The class is named after the file: UStack swaps its leading U for a T, while Datei1 has none
  // and gets the T in front.
  EXPECT_EQ(g->Editor->Line(7), QStringLiteral("  TDatei1 = class "));
  EXPECT_EQ(g->Editor->Line(14), QStringLiteral("end."));
}

TEST_F(CodeTemplatesWindow, ANewClassFileFollowsTheClassTemplate) {
  SetTemplate("Class", Make("class.pas", "unit %NAME%;\ninterface\nend.\n"));
  std::unique_ptr<TFEditForm> f = NewClassFile(QStringLiteral("Queue.pas"));
  EXPECT_EQ(f->Editor->Lines(), (QStringList{"unit Queue;", "interface", "end."}));
  EXPECT_FALSE(f->GetModified());
}
