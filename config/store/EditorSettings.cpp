/*
 * Lists the editor section's rows, which tie each stored key to a settings field and its default,
 * and names the encoding for new files. Reading the indent also passes the value on through a
 * hook, so that row alone has its own read function.
 */
#include "config/store/EditorSettings.h"

#include "config/store/SettingsCatalogue.h"

namespace {
// The indent reaches the editors' line operations as soon as it is read.
void readIndent(TSettingsModel &m, const TSettingDescriptor &d) {
  // The value must be read first, since the hook is handed m.Indent; the hook may be unset.
  ReadSetting(m, d);
  if (m.Hooks.IndentChanged)
    m.Hooks.IndentChanged(m.Indent);
}
} // namespace

QList<TSettingDescriptor> EditorSettingRows() {
  using F = TSettingsFields;
  using SettingRow::B;
  using SettingRow::I;
  using SettingRow::P;
  constexpr unsigned W = sfWritten;
  const TEditorSettings d;
  // Built apart from the list so that its Read can be exchanged before the row is copied in.
  TSettingDescriptor indent = I("Editor", "Indent", &F::Indent, d.Indent, W);
  indent.Read = readIndent;
  // Keys and field names may differ, as with "BracketPair" and ShowBracketPair. Renaming a field
  // is harmless to stored settings, while a changed key no longer finds its old value.
  return {
      I("Editor", "TabWidth", &F::TabWidth, d.TabWidth, W),
      indent,
      B("Editor", "AutomaticIndent", &F::AutomaticIndent, d.AutomaticIndent, W),
      B("Editor", "CursorBehindLine", &F::CursorBehindLine, d.CursorBehindLine, W),
      B("Editor", "IndentHelp", &F::IndentHelp, d.IndentHelp, W),
      B("Editor", "BracketPair", &F::ShowBracketPair, d.ShowBracketPair, W),
      B("Editor", "CommentClosingBrackets", &F::CommentClosingBrackets, d.CommentClosingBrackets, W),
      B("Editor", "StructureColoring", &F::StructureColoring, d.StructureColoring, W),
      B("Editor", "StructureColoringPlane", &F::StructureColoringPlane, d.StructureColoringPlane, W),
      I("Editor", "StructureColorIntensity", &F::StructureColorIntensity, d.StructureColorIntensity, W),
      B("Editor", "GUICodeFolding", &F::GUICodeFolding, d.GUICodeFolding, W),
      B("Editor", "80ColumnLine", &F::EightyColumnLine, d.EightyColumnLine, W),
      B("Editor", "IndentSourcecode", &F::IndentSourcecode, d.IndentSourcecode, W),
      B("Editor", "Linenumbering", &F::LineNumbering, d.LineNumbering, W),
      P("Editor", "Keyboardfile", &F::KeyboardFile, "", W), // the struct's default is empty too
      I("Editor", "Encoding", &F::DefaultEncoding, d.DefaultEncoding, W),
  };
}

QString TEditorSettings::DefaultEncodingName() const {
  switch (DefaultEncoding) {
  case 0:
    return QStringLiteral("ANSI");
  case 1:
    return QStringLiteral("UTF-8");
  // Takes 2 and also every number outside the known range, so a stored 7 gives "UTF-16".
  default:
    return QStringLiteral("UTF-16");
  }
}
