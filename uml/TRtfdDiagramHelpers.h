#pragma once
// What the class diagram's source files share: which kind of box a control is.

#include "kivmodel/Components/TRtfdBox.h"

#include <QWidget>

namespace RtfdDiagramHelpers {

inline bool IsClassBox(const QWidget *w) { return qobject_cast<const kiv::TRtfdClass *>(w) != nullptr; }
inline bool IsInterfaceBox(const QWidget *w) { return qobject_cast<const kiv::TRtfdInterface *>(w) != nullptr; }
inline bool IsObjectBox(const QWidget *w) { return qobject_cast<const kiv::TRtfdObject *>(w) != nullptr; }

} // namespace RtfdDiagramHelpers
