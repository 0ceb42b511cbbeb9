#pragma once
// Drawing one message of a sequence diagram and finding it by a click: an arrow between two
// lifelines, or the path of a self message, with its head and its text.
#include "platform/Colors.h"
#include "sequence/core/TSequenceDiagram.h"

#include <QPoint>
#include <array>

class TDiagramPainter;

namespace sequence {

// The path of a self message: out, down, back.
std::array<QPoint, 4> CalcPolyline(const TMessage &m, const TSizes &z);
// Draws the message in the painter's font and remembers where its text went (TextRect).
void DrawMessage(TDiagramPainter &c, TMessage &m, const TSizes &z, TColor background, TColor foreground);
// Within 10 pixels of the line, between its ends (canvas coordinates).
bool IsClicked(const TMessage &m, QPoint p, const TSizes &z);

} // namespace sequence
