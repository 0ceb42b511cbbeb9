#pragma once
// A structogram made from Pascal text, as the source editor asks for one of its selection.
#include <QString>

// The structogram of Text in the window of Pathname (".jsg"): the open one renews itself, else
// a new one after asking before an existing file is overwritten; false when none is shown.
bool StructogramFromText(const QString &Text, const QString &Pathname);
