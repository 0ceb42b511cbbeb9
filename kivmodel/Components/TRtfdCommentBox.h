#pragma once
// A UML note on the class diagram: a box with a folded corner holding free text typed into the
// memo inside it. Selected, it shows eight handles by which it is moved and resized.
#include "kivmodel/Components/TRtfdBox.h"
#include "util/widgets/TStyledMemo.h"
#include <array>

namespace kiv {

class TRtfdCommentBox : public TRtfdBox {
  Q_OBJECT
public:
  // Below these a comment box does not shrink when it is dragged by a handle.
  static constexpr int MinWidth = 50, MinHeight = 40;

  TRtfdCommentBox(TKivConnectPanel *aOwner, const QString &S, IBoxFrame *aFrame, int aMinVisibility, int aHandleSize);
  ~TRtfdCommentBox() override;

  int HandleSize;
  std::array<TRect, 8> panels{};
  TStyledMemo *TrMemo = nullptr; // the text of the note

  void SetSelected(bool Value) override;
  void RefreshEntities() override { update(); }
  void ResizeMemo();
  // Moves or resizes the box by the mouse movement between two screen points.
  void CommentMouseMove(QPoint PFrom, QPoint PTo);
  // The handle (0..7) whose square holds a client point, 8 for the inside.
  int HandleAt(QPoint client) const;
  void ChangeStyle() override;

protected:
  void PaintFrame(TDiagramPainter &painter) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
};

} // namespace kiv
