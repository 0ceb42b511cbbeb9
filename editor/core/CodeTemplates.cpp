/*
 * Builds the text of a new class unit and fills the macros in template text, working on strings
 * alone. The skeleton takes its type name from NewClassTypeName, so the class declaration and the
 * closing comment agree. Template expansion runs in two stages: the fixed macros first turn into
 * section markers or localized macro names, and a second pass turns those names into values.
 */
#include "editor/core/CodeTemplates.h"

#include "util/Text.h"

#include <QStringList>

namespace CodeTemplates {

QString NewClassTypeName(const QString &className) {
  QString type = className;
  // A leading "U" is overwritten, not kept, so the test below already sees the "T" and adds no
  // second one. Both tests are case-sensitive: "ustack" becomes "Tustack". An empty name gives
  // "T".
  if (type.startsWith(u'U'))
    type[0] = u'T';
  if (!type.startsWith(u'T'))
    type.prepend(u'T');
  return type;
}

QString NewClassSkeleton(const QString &className, const QString &einrueck, bool commentClosingBrackets) {
  const QString type = NewClassTypeName(className);
  const QString closing = commentClosingBrackets ? QStringLiteral(" // end of ") + type : QString();
  // Free Pascal reads "class" only in a mode that has it; long strings as the class editor's
  // "String" means them.
  const QStringList lines = {QStringLiteral("Unit ") + className + u';',
                             QString(),
                             QStringLiteral("{$mode objfpc}{$H+}"),
                             QString(),
                             QStringLiteral("interface"),
                             QString(),
                             QStringLiteral("type"),
                             einrueck + type + QStringLiteral(" = class "),
                             einrueck,
                             einrueck + QStringLiteral("end;"),
                             QString(),
                             QStringLiteral("implementation"),
                             QString(),
                             einrueck,
                             QStringLiteral("end.") + closing};
  // join puts breaks only between the lines, so the one after "end." is added here.
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString ExpandTemplate(const QString &text, const TTemplateMacros &m) {
  const QString br = QStringLiteral("\r\n");
  QString s = text;
  s = ReplaceAll(s, QStringLiteral("%ATTRIBUTES%"), m.EndPrivateAttributes + br + m.Einrueck + m.EndPublicAttributes);
  s = ReplaceAll(s, QStringLiteral("%COMPONENTS%"), m.EndPrivateMethods + br + m.Einrueck2 + m.EndPublicMethods);
  s = ReplaceAll(s, QStringLiteral("%METHODS%"), m.EndPrivateMethods + br + m.Einrueck + m.EndPublicMethods);
  s = ReplaceAll(s, QStringLiteral("%NAME%"), m.MacroName);
  s = ReplaceAll(s, QStringLiteral("%DATE%"), m.MacroDate);
  s = ReplaceAll(s, QStringLiteral("%AUTHOR%"), m.MacroAuthor);
  // Must follow the three lines above: they leave the localized names in the text, and only these
  // passes put the values in.
  s = ReplaceAll(s, m.MacroName, m.Name);
  s = ReplaceAll(s, m.MacroDate, m.Date);
  s = ReplaceAll(s, m.MacroAuthor, m.Author);
  return s;
}

} // namespace CodeTemplates
