/*
 * Lists the rows for the styles, the active line and the highlighting switch. The active line's
 * colour has its own read, which depends on the flag read by the row before it, so these two rows
 * must keep their order.
 */
#include "config/store/ColorSettings.h"

#include "config/store/SettingsCatalogue.h"

namespace {
// The highlighter colours are read with the active line, which they paint under.
void readActiveLineColor(TSettingsModel &m, const TSettingDescriptor &d) {
  m.ReadUserColors();
  // While the flag is set the stored colour isn't looked at; otherwise a missing key gives the
  // row's default.
  m.ActiveLineColor = m.NoActiveLineColor
                          ? clNone
                          : m.ReadIntegerU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), d.DefInt);
}
} // namespace

QList<TSettingDescriptor> ColorSettingRows() {
  using F = TSettingsFields;
  using namespace SettingRow;
  constexpr unsigned W = sfWritten;
  const TColorSettings d;
  return {
      S("Colors", "GUIStyle", &F::GUIStyle, TColorSettings::DefaultGUIStyle, W),
      S("Colors", "EditorStyle", &F::EditorStyle, TColorSettings::DefaultEditorStyle, W),
      B("Colors", "NoActiveLineColor", &F::NoActiveLineColor, d.NoActiveLineColor, W),
      Special(I("Colors", "ActiveLineColor", &F::ActiveLineColor, TColorSettings::DefaultActiveLineColor, W),
              readActiveLineColor),
      B("Colors", "NoSyntaxHighlighting", &F::NoSyntaxHighlighting, d.NoSyntaxHighlighting, W),
  };
}
