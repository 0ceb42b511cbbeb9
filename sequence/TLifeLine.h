#pragma once
// One participant on the canvas: its head (a box with the name, or a stick figure for an
// actor), the dashed life line below it and the activation bars of the calls it receives. It
// paints on top of the messages the canvas draws and lets the mouse through to the canvas,
// which handles every press, drag and click.
#include "kivmodel/Components/TPanelTransparent.h"

class TSequencePanel;
namespace sequence {
struct TParticipant;
}

class TLifeLine : public TPanelTransparent {
  Q_OBJECT
public:
  TLifeLine(TSequencePanel *panel, sequence::TParticipant *participant);

  TSequencePanel *SequencePanel;
  sequence::TParticipant *P;

  // Takes the participant's place and size.
  void SyncGeometry();

protected:
  void paintEvent(QPaintEvent *event) override;
};
