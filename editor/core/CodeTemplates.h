#pragma once
// The texts of the code templates: the built-in unit skeleton of a new class file and the
// macros of template files. No files and no settings are read here.
#include <QString>

namespace CodeTemplates {

// The type of a class file's name: a first "U" becomes "T", and "T" is put in front of a name
// that then does not begin with "T" ("UStack" -> "TStack", "Datei1" -> "TDatei1").
QString NewClassTypeName(const QString &className);

// The unit of a new class file: its unit clause names the file (other units use it by that
// name), a class type with the indentation step, and " // end of " and the type after the final
// "end." when closing comments are on. Lines end in CR LF.
QString NewClassSkeleton(const QString &className, const QString &einrueck, bool commentClosingBrackets);

struct TTemplateMacros {
  // the source editor's section markers
  QString EndPrivateAttributes, EndPublicAttributes, EndPrivateMethods, EndPublicMethods;
  QString Einrueck, Einrueck2;
  // the localized macro names ("%NAME%", "%DATUM%", "%AUTOR%") and their values
  QString MacroName, MacroDate, MacroAuthor;
  QString Name, Date, Author;
};

// "%ATTRIBUTES%", "%COMPONENTS%" and "%METHODS%" become the section markers, "%NAME%",
// "%DATE%" and "%AUTHOR%" the localized macro names, and those then their values; every
// occurrence, left to right, case-sensitive, in this order.
QString ExpandTemplate(const QString &text, const TTemplateMacros &m);

} // namespace CodeTemplates
