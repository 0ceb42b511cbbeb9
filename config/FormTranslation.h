#pragma once
// Sets the texts of a form and its controls from the lines of a language-file section (and
// [Common]): "Caption" for the form, the control's objectName for its caption or text, with
// ".Hint" for its tool tip and ".Items" for its item list. A missing key or an empty value
// leaves a text as it is.
class QWidget;
class StringList;

void TranslateForm(QWidget *form, const StringList &lines);
