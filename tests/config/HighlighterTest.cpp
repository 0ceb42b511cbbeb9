// The shared highlighters by extension, their colours from the colour model, and the dark test.
#include "ConfigSandbox.h"
#include "config/TFKonfiguration.h"

#include <gtest/gtest.h>

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

namespace {
// Checks which shared lexer belongs to a file extension, how an edit in the colour model reaches
// open editors, and how a style file changes the colours. Each test builds its own configuration
// over a sandbox program folder; the sandbox is declared first, so it outlives the configuration.
// The active style is static and would leak into the next test, so TearDown loads Windows again.
struct Highlighters : ::testing::Test {
  ConfigSandbox box;
  std::unique_ptr<TFKonfiguration> config;
  void SetUp() override { config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog); }
  void TearDown() override { TFKonfiguration::LoadGUIStyle("Windows"); }
};

// Asks the editor rather than the lexer, so it shows what was really applied. Scintilla answers
// with red in the lowest byte.
int foreOf(QsciScintilla &e, int style) { return int(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style)); }
} // namespace

TEST_F(Highlighters, ChosenByExtensionComparedExactly) {
  EXPECT_EQ(config->GetHighlighter(".pas"), config->PascalHighlighter());
  EXPECT_EQ(config->GetHighlighter(".html"), config->HTMLHighlighter());
  EXPECT_EQ(config->GetHighlighter(".xml"), config->HTMLHighlighter());
  // A known extension without colouring answers null, while an unknown one gets the general
  // highlighter, so callers must cope with null.
  EXPECT_EQ(config->GetHighlighter(".txt"), nullptr);
  // Free Pascal's units, programs and include files are Pascal
  for (const char *ext : {".pp", ".lpr", ".dpr", ".inc"})
    EXPECT_EQ(config->GetHighlighter(ext), config->PascalHighlighter()) << ext;
  EXPECT_NE(config->GetHighlighter(".php"), config->PascalHighlighter());
  EXPECT_STREQ(config->GetHighlighter(".java")->language(), "Java");
  EXPECT_STREQ(config->GetHighlighter(".css")->language(), "CSS");
  // Upper case is not folded: ".PAS" counts as unknown, just like the empty extension.
  EXPECT_EQ(config->GetHighlighter(".PAS"), config->GetGeneralHighlighter());
  EXPECT_EQ(config->GetHighlighter(""), config->GetGeneralHighlighter());
  EXPECT_EQ(config->GetHighlighter(".java"), config->GetJavaHighlighter()); // made once
}

TEST_F(Highlighters, SharedLexerKeepsEveryEditorInColour) {
  QsciLexer *pascal = config->PascalHighlighter();
  EXPECT_EQ(pascal->color(QsciLexerPascal::Comment), QColor(0, 0, 128));
  // On the heap so that it can be deleted while the second editor still uses the same lexer.
  auto *first = new QsciScintilla;
  QsciScintilla second;
  first->setLexer(pascal);
  second.setLexer(pascal);
  delete first;
  int changes = 0;
  QObject::connect(config.get(), &TFKonfiguration::HighlighterColorsChanged, [&] { ++changes; });
  // Pure green reads the same in RGB and BGR order, so the checks below do not depend on the byte
  // order.
  config->PascalColors.Find("Comment")->Foreground = 0x00FF00;
  config->ColorsChanged();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(foreOf(second, QsciLexerPascal::Comment), 0x00FF00);
  // The one "Comment" entry of the model colours both comment styles of the lexer.
  EXPECT_EQ(foreOf(second, QsciLexerPascal::CommentLine), 0x00FF00);
}

TEST_F(Highlighters, DarkStyleGivesNoColourTheTabTextColour) {
  ConfigSandbox::Write(
      box.prog + "styles/night.style",
      "[Style]\nName=Night\nPanelColor=#202020\nInactiveTabTextColor=#E0E0E0\n[Palette]\nBase=#101010\n");
  EXPECT_FALSE(config->isDark());
  // A style that is not found leaves the active one in place.
  EXPECT_FALSE(TFKonfiguration::LoadGUIStyle("Nowhere", box.prog));
  EXPECT_EQ(TFKonfiguration::ActiveStyleName(), "Windows");
  ASSERT_TRUE(TFKonfiguration::LoadGUIStyle("Night", box.prog));
  EXPECT_TRUE(config->isDark());
  // The list shows the Name from inside the style file, not the file name night.style.
  EXPECT_EQ(config->ReadGUIStyleNames(), (QStringList{"Windows", "Night"}));
  config->ReadUserColors();
  // Without a text colour of its own the editor takes InactiveTabTextColor, and the paper below
  // comes from the palette's Base.
  EXPECT_EQ(config->EditorTextColor, 0xE0E0E0);
  EXPECT_EQ(config->PascalHighlighter()->color(QsciLexerPascal::Identifier), QColor(0xE0, 0xE0, 0xE0));
  EXPECT_EQ(config->PascalHighlighter()->paper(QsciLexerPascal::Identifier), QColor(0x10, 0x10, 0x10));
  ASSERT_TRUE(TFKonfiguration::LoadGUIStyle("Windows"));
  EXPECT_FALSE(config->isDark());
}

TEST_F(Highlighters, StartUpStyleReadFromTheStores) {
  ConfigSandbox::Write(box.prog + "styles/night.style",
                       "[Style]\nName=Night\nPanelColor=#202020\nInactiveTabTextColor=#E0E0E0\n");
  const QString machine = box.MachineIni("[Colors]\nGUIStyle=Night\n");
  // Besides answering the name, the call makes the style active, as the next check shows.
  EXPECT_EQ(TFKonfiguration::getGUIStyle({machine}, box.prog), "Night");
  EXPECT_EQ(TFKonfiguration::ActiveStyleName(), "Night");
}
