/*
 * Forwards questions about language, fonts, colours and paths to the one global object
 * FKonfiguration, and gives a neutral answer while that pointer is null. The pointer is tested
 * anew on each call and no answer is cached here, so results follow its current state. The
 * questions about the active style go to static functions of the class and so need no object.
 */
#include "config/Configured.h"

#include "config/TFKonfiguration.h"

#include <QComboBox>

namespace Configured {

bool Exists() { return FKonfiguration != nullptr; }

bool IsDark() { return FKonfiguration && FKonfiguration->isDark(); }

void SetLanguageInForm(const QString &section, QWidget *form) {
  if (FKonfiguration)
    FKonfiguration->SetLanguageInForm(section, form);
}

const StringList &LanguageTexts() {
  // Static because the list is returned by reference and must outlive the call.
  static const StringList none;
  return FKonfiguration ? FKonfiguration->LNGSprache : none;
}

const StringList &LanguageSection(const QString &section) {
  static const StringList none;
  return FKonfiguration ? FKonfiguration->GibSprache(section) : none;
}

const TConfigTexts &Texts() {
  static const TConfigTexts builtIn;
  // Both branches are lvalues of one type, so the caller gets a reference to the live
  // configuration or to the static default, not to a copy.
  return FKonfiguration ? static_cast<const TConfigTexts &>(*FKonfiguration) : builtIn;
}

void SetVistaFonts(QWidget *form) {
  if (FKonfiguration)
    FKonfiguration->SetVistaFonts(form);
}

QFont DialogFont(const QFont &fallback) { return FKonfiguration ? FKonfiguration->font() : fallback; }

bool SystemStyle() {
  return TFKonfiguration::ActiveStyleName() == QLatin1String("Windows") || TFKonfiguration::StylePanelColor() == clNone;
}

bool WindowsStyleActive() { return TFKonfiguration::ActiveStyleName() == QLatin1String("Windows"); }

TColor PanelColor() { return TFKonfiguration::StylePanelColor(); }

TColor DarkTextColor(TColor fallback) { return FKonfiguration ? FKonfiguration->DarkTextColor() : fallback; }

QsciLexer *Highlighter(const QString &fileExtension) {
  return FKonfiguration ? FKonfiguration->GetHighlighter(fileExtension) : nullptr;
}

const THighlighterAttribute *BracketAttribute() { return FKonfiguration ? &FKonfiguration->AttrKlammern : nullptr; }

QMetaObject::Connection OnHighlighterColorsChanged(QObject *context, std::function<void()> changed) {
  // The empty connection tests false; a configuration created later is not hooked up, so the
  // caller would have to connect again.
  if (!FKonfiguration)
    return {};
  return QObject::connect(FKonfiguration, &TFKonfiguration::HighlighterColorsChanged, context, std::move(changed));
}

void ShortenPath(QWidget *control, const QString &path) {
  if (FKonfiguration)
    FKonfiguration->ShortenPath(control, path);
}

// Without a configuration box itself is read, so it must not be null.
QString ExtendPath(QComboBox *box) { return FKonfiguration ? FKonfiguration->ExtendPath(box) : box->currentText(); }

void ComboBoxAddEx(QComboBox *box) {
  if (FKonfiguration)
    FKonfiguration->ComboBoxAddEx(box);
}

void ShowConfigurationPage(int node) {
  if (FKonfiguration)
    FKonfiguration->ShowModalAt(node);
}

} // namespace Configured
