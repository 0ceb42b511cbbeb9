/*
 * Produces source text for new classes and control structures from the user's template files or
 * built-in ones. The constructor hooks into the settings, so that each change of indentation or
 * templates reaches the instance in FObjectGenerator. GetTemplate loads and expands a numbered
 * template, and SBNewClass puts the result, or a built-in skeleton, into an editor.
 */
#include "editor/TFObjectGenerator.h"

#include "config/Configured.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/TSettingsModel.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "editor/TFEditForm.h"
#include "editor/core/CodeTemplates.h"
#include "platform/FileAccess.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "util/SourceFile.h"
#include "util/Text.h"

#include <QFileInfo>

TFObjectGenerator *FObjectGenerator = nullptr;

TFObjectGenerator::TFObjectGenerator(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FObjectGenerator"));
  FObjectGenerator = this;
  SetIndent(EditorSettings().Indent);
  // The earlier callbacks are copied and called first, so other listeners keep working. The
  // lambdas go through FObjectGenerator instead of this, because they stay in the hooks after the
  // widget is deleted.
  if (TSettingsHooks *hooks = ProgramSettings().PassHooks()) {
    // Every read of the settings hands the indentation on and rebuilds the templates.
    auto previous = hooks->IndentChanged;
    hooks->IndentChanged = [previous](int indent) {
      if (previous)
        previous(indent);
      if (FObjectGenerator)
        FObjectGenerator->SetIndent(indent);
    };
    auto previousTemplates = hooks->MakeControlStructureTemplates;
    hooks->MakeControlStructureTemplates = [previousTemplates] {
      if (previousTemplates)
        previousTemplates();
      if (FObjectGenerator)
        FObjectGenerator->MakeControlStructureTemplates();
    };
    // Builds the templates once now, without waiting for the next call of the hook.
    MakeControlStructureTemplates();
  }
  SetLanguage();
}

TFObjectGenerator::~TFObjectGenerator() {
  // A newer instance may have taken the pointer over; then it is left alone.
  if (FObjectGenerator == this)
    FObjectGenerator = nullptr;
}

// A negative indentation counts as 0. With 2, Einrueck holds two spaces and Einrueck2 four.
void TFObjectGenerator::SetIndent(int Indent) {
  Einrueck = QString(qMax(0, Indent), u' ');
  Einrueck2 = Einrueck + Einrueck;
}

void TFObjectGenerator::SetLanguage() {
  LNGTODO = QStringLiteral("// TODO hier Quelltext einfügen");
  if (!Configured::Exists())
    return;
  Configured::SetLanguageInForm(QStringLiteral("ObjectGenerator"), this);
  const QString value = Configured::LanguageTexts().Values(QStringLiteral("LNGTODO"));
  if (!value.isEmpty())
    LNGTODO = value;
}

void TFObjectGenerator::MakeControlStructureTemplates() {
  if (!SettingsAreStored())
    return;
  TSettingsFields &settings = ProgramSettings().Fields();
  // The built-in templates are stored first and remain if the file is not set or cannot be read.
  settings.ControlStructureTemplates = ::MakeControlStructureTemplates(settings.Indent);
  const QString file = settings.Templates[9];
  QByteArray bytes;
  // read at every start: a refusal is a notice, no box before the window
  if (file.isEmpty() || !PlatformFiles::ReadSettingFile(file, bytes))
    return;
  const QStringList lines = SourceFile::SplitLines(SourceFile::DecodeText(bytes));
  settings.ControlStructureTemplates = ::MakeControlStructureTemplates(settings.Indent, lines);
}

// An empty result means there is no usable template: Number outside 1 to 12, no file set, or a
// failed read, which is also reported.
QString TFObjectGenerator::GetTemplate(const QString &FName, int Number) {
  if (!SettingsAreStored() || Number <= 0 || Number > 12)
    return QString();
  const TSettingsFields &settings = ProgramSettings().Fields();
  const QString file = settings.Templates[Number];
  if (file.isEmpty() || !QFileInfo::exists(file))
    return QString();
  QString text;
  try {
    const QStringList lines = SourceFile::SplitLines(
        SourceFile::DecodeText(PlatformFiles::ReadBounded(file, PlatformFiles::kSettingFileLimit)));
    // Whatever line ends the file has, the text leaves here with CRLF, the last line included.
    text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return QString();
  }
  if (TFEditForm::LNGEndPrivateAttributes.isEmpty()) // no editor window has set them yet
    TFEditForm::SetUnitTexts(&Configured::LanguageSection(QStringLiteral("Editor")));
  CodeTemplates::TTemplateMacros m;
  m.EndPrivateAttributes = TFEditForm::LNGEndPrivateAttributes;
  m.EndPublicAttributes = TFEditForm::LNGEndPublicAttributes;
  m.EndPrivateMethods = TFEditForm::LNGEndPrivateMethods;
  m.EndPublicMethods = TFEditForm::LNGEndPublicMethods;
  m.Einrueck = Einrueck;
  m.Einrueck2 = Einrueck2;
  const TConfigTexts &texts = Configured::Texts();
  m.MacroName = texts.LNGMacroName;
  m.MacroDate = texts.LNGMacroDate;
  m.MacroAuthor = texts.LNGMacroAuthor;
  m.Name = FName;
  m.Date = DateToStr(QDate::currentDate());
  m.Author = settings.JavaAutor;
  return CodeTemplates::ExpandTemplate(text, m);
}

void TFObjectGenerator::SBNewClass(TFEditForm *EditForm) {
  if (!EditForm)
    return;
  // The class is named after the file: "Konto.java" gives "Konto".
  const QString className = QFileInfo(EditForm->Pathname).completeBaseName();
  QString text = GetTemplate(className, 10);
  if (text.isEmpty())
    text = CodeTemplates::NewClassSkeleton(className, Einrueck, EditorSettings().CommentClosingBrackets);
  EditForm->PutText(text);
  EditForm->FrameType = 1;
  EditForm->Save(false);
  EditForm->ParseSourceCode(true);
  EditForm->SetModified(false);
  // Emptied last, so that undo cannot go back to the editor's content before the class was put in.
  EditForm->Editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
}
