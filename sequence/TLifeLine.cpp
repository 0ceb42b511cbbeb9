/*
 * Draws one participant of a sequence diagram as a child widget of the canvas: a stick figure or a
 * titled box, the dashed line below it and the activation bars. Position, size, text metrics and
 * bars are read from the participant, so the layout must have filled these before SyncGeometry
 * moves the widget. Painting changes nothing in the diagram and limits the long line and the bars
 * to the exposed area.
 */
#include "sequence/TLifeLine.h"

#include "platform/DiagramPainter.h"
#include "sequence/SequenceConfig.h"
#include "sequence/TSequencePanel.h"
#include "sequence/core/TSequenceDiagram.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

using namespace sequence;

TLifeLine::TLifeLine(TSequencePanel *panel, TParticipant *participant)
    : TPanelTransparent(panel), SequencePanel(panel), P(participant) {
  // Mouse events pass through to the panel underneath, so hits on a lifeline have to be worked out
  // there.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  SyncGeometry();
}

void TLifeLine::SyncGeometry() {
  // Width and height stay at least 1, and the bottom edge is held within Qt's widget size limit.
  const QRect r(P->Left, P->Top, std::max(1, P->Width), std::clamp(P->Height, 1, QWIDGETSIZE_MAX - P->Top));
  if (geometry() != r)
    setGeometry(r);
}

void TLifeLine::paintEvent(QPaintEvent *event) {
  const TSequenceDiagram &d = *SequencePanel->Diagram;
  const TSizes &z = d.Sizes();
  TColor bg = clWhite, fg = clBlack;
  SequenceConfig::Colors(bg, fg);
  const TColor fill = SequenceConfig::FillingColor(bg);
  QPainter painter(this);
  TDiagramPainter c(painter);
  c.SetFont(d.Font());
  c.SetFontColor(fg);
  c.SetPen(fg, 1);
  const int w = P->Width, c2 = w / 2;

  // the head
  c.SetBrush(fill);
  if (P->IsActor()) {
    // All proportions follow the head's diameter h: a LineHeight of 20 gives h 14, arms at 20,
    // hips at 31 and feet at 44.
    const int a = c2, h = int(std::nearbyint(P->LineHeight * 0.7)), e = int(std::nearbyint(h * 0.935)),
              dd = int(std::nearbyint(h * 2.21)), arms = int(std::nearbyint(h * 1.42));
    c.Ellipse(a - h / 2, 0, a + h / 2, h);
    c.Line(QPoint(a, h), QPoint(a, dd));
    c.Line(QPoint(a - e, arms), QPoint(a + e, arms));
    c.Line(QPoint(a, dd), QPoint(a - e, dd + e));
    c.Line(QPoint(a, dd), QPoint(a + e, dd + e));
    // the name under the figure
    c.ClearBrush();
    const int nameTop = P->FigureHeight() + kActorNameGap;
    c.DrawText(TRect{0, nameTop, w, nameTop + P->TextHeight}, P->Participant, dtCenter | dtNoPrefix);
  } else {
    c.SetPen(fg, 2);
    c.Rectangle(1, 1, w, P->HeadHeight);
    c.SetPen(fg, 1);
    c.ClearBrush();
    c.DrawText(TRect{0, (P->HeadHeight - P->TextHeight) / 2, w, (P->HeadHeight + P->TextHeight) / 2}, P->Participant,
               dtCenter | dtNoPrefix);
  }

  // the life line
  const bool hasMessages = d.MessageCount() > 0;
  const QRect clip = event->rect();
  // Only the part in the area, started on the dash period (24 pixels) so the dashes stay put.
  const int lineEnd = std::min(hasMessages ? P->Height : P->HeadHeight + z.DistY, clip.bottom() + 25);
  // With HeadHeight 40 and a clip top of 100, 60 / 24 * 24 is 48, so the line starts at 88.
  const int lineStart = P->HeadHeight + std::max(0, clip.top() - P->HeadHeight) / 24 * 24;
  c.SetPen(fg, 1, TPenStyle::psDash);
  if (lineStart < lineEnd)
    c.Line(QPoint(c2, lineStart), QPoint(c2, lineEnd));
  c.SetPen(fg, 1);

  // the bars, in the lifeline's own coordinates
  if (!hasMessages)
    return;
  c.SetBrush(fill);
  const int aw = z.ActivationWidth, top = P->Top;
  // A bar is cut to the area; the cut edges fall just outside it, so they never show.
  auto bar = [&](int l, int t, int r, int b) {
    if (b >= clip.top() && t <= clip.bottom())
      c.Rectangle(l, std::max(t, clip.top() - 1), r, std::min(b, clip.bottom() + 2));
  };
  // Left and Right count activation widths from the centre line, while Top and Bottom are canvas
  // coordinates, hence the subtraction of top.
  for (const TBar &b : P->Bars)
    bar(c2 + b.Left * aw, b.Top - top, c2 + b.Right * aw, b.Bottom + 1 - top);
}
