#pragma once
// Sets the texts of a form and its controls from the lines of a language-file section (and
// [Common]): "Caption" for the form, the control's objectName for its caption or text, with
// ".Hint" for its tool tip and ".Items" for its item list. A missing key or an empty value
// leaves a text as it is; a text a language replaces keeps its built-in value, which
// RestoreBuiltInTexts puts back before a switch to another language (the built-in German has
// no file, so nothing else would bring its texts back).
class QObject;
class QString;
class QWidget;
class StringList;

void TranslateForm(QWidget *form, const StringList &lines);

// Every text of every window that a language replaced is its built-in one again.
void RestoreBuiltInTexts();

// The same rule for one text ("what" names it: "text", "toolTip", "title") of a control that a
// window translates by itself: the language's value, its built-in text kept the first time;
// empty, and nothing kept, when the language has no value.
QString LanguageText(QObject *o, const char *what, const QString &value, const QString &current);
