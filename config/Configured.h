#pragma once
// What every window asks of the configuration object that is no setting (the settings are
// ProgramSettings() and the window state, config/store): its language texts and form
// translation, fonts, style colours, highlighters, the path fields' short forms and the
// configuration dialog. Without a configuration (tests, tools) each answers as a program
// without one would: not dark, the form's texts and fonts as it was built, the system's
// colours, the built-in texts, no highlighter, no dialog.
#include "platform/Colors.h"
#include "platform/StringList.h"

#include <QFont>
#include <QMetaObject>
#include <QString>
#include <functional>

class QComboBox;
class QObject;
class QWidget;
class QsciLexer;
struct TConfigTexts;
struct THighlighterAttribute;

namespace Configured {

// A configuration object exists.
bool Exists();

bool IsDark();
// Translates the form from its language section.
void SetLanguageInForm(const QString &section, QWidget *form);
// The language lines read last: the section SetLanguageInForm or LanguageSection read, followed
// by [Common]; empty without a configuration.
const StringList &LanguageTexts();
// The lines of a language-file section, followed by [Common]; they are LanguageTexts() until
// the next section is read.
const StringList &LanguageSection(const QString &section);
// The configuration texts of the language in use; the built-in ones without a configuration.
const TConfigTexts &Texts();
// The configured fonts for a dialog of the program.
void SetVistaFonts(QWidget *form);
// The font of the program's dialogs; fallback without a configuration.
QFont DialogFont(const QFont &fallback);
// The active GUI style paints in the system's colours: the "Windows" style, or one without a
// panel colour.
bool SystemStyle();
// The "Windows" style, the system's own look, is active.
bool WindowsStyleActive();
// The active GUI style's panel colour (clNone under the system style).
TColor PanelColor();
// The text colour of the active style's inactive tabs; fallback without a configuration.
TColor DarkTextColor(TColor fallback);

// The editors' shared highlighter of a file extension (lower case, with its point); none for
// ".txt" and without a configuration.
QsciLexer *Highlighter(const QString &fileExtension);
// The bracket colours; none without a configuration.
const THighlighterAttribute *BracketAttribute();
// Calls changed whenever the editor colours change, while context lives.
QMetaObject::Connection OnHighlighterColorsChanged(QObject *context, std::function<void()> changed);

// A path in a narrow field: shortened with "..." to its width, the whole path kept beside it;
// nothing without a configuration.
void ShortenPath(QWidget *control, const QString &path);
// The whole path a field stands for; without a configuration its text.
QString ExtendPath(QComboBox *box);
// Takes a combo box's path into its history, whole, and shows it shortened.
void ComboBoxAddEx(QComboBox *box);

// Shows the configuration dialog at a page of its tree; nothing without a configuration.
void ShowConfigurationPage(int node);

} // namespace Configured
