#pragma once
// The descriptions of the editor control's commands as the keyboard page lists them: German
// built in, the language file's texts over them, the control's own English for a command the
// table does not know.
#include "platform/StringList.h"

#include <QString>

QString EditorCommandText(int command, const StringList &texts, const QString &fallback);
