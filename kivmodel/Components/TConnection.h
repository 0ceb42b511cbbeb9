#pragma once
// A connection of the class diagram: its editable attributes and the line between two boxes
// that the canvas draws, hit tests and numbers among parallel connections.
#include "kivmodel/Components/ConnectionGeometry.h"
#include <QFont>

class QWidget;

namespace kiv {

class TKivConnectPanel;

class TConnectionAttributes : public TConnectionAttributesData {
public:
  TConnectionAttributes() = default;
  virtual ~TConnectionAttributes() = default;
  TConnectionAttributes(const TConnectionAttributes &) = default;
  TConnectionAttributes &operator=(const TConnectionAttributes &) = default;
};

class TConnection : public TConnectionAttributes {
public:
  TConnection(QWidget *Src, QWidget *Dst, const TConnectionAttributes &Attributes, TKivConnectPanel *aCanvas);

  bool Selected = false;
  QWidget *FFrom = nullptr;
  QWidget *FTo = nullptr;
  QPoint FromCenter, ToCenter, FromP, ToP;
  int FromPStart = sideNone, ToPEnd = sideNone;
  bool isRecursiv = false;
  std::array<QPoint, 5> pl{};
  int XEnlarge = 0, YEnlarge = 0, XDecrease = 0, YDecrease = 0;
  int parallelindex = 0, parallelcount = 0;
  // How far each end is moved along its side of the box, apart from other lines' ends there.
  int FromShift = 0, ToShift = 0;
  bool parallelvisited = false, parallelvisiting = false;
  TKivConnectPanel *Canvas = nullptr;
  TSquare Square;
  bool Cutted = false;
  TColor BGColor = clWhite, FGColor = clBlack;

  void SetAttributes(const TConnectionAttributes &Attributes);
  void SetArrow(TkivConnectionArrowStyle Arrow);
  void Turn();

  // The geometry of the boxes' current places, the texts where this connection alone puts
  // them (the canvas places the texts of all its connections together); stores nothing.
  TConnectionShape Shape() const;
  // Computes the geometry and keeps its points, sides, extents and outline.
  void Recalc();
  // Keeps the shape's points, sides, extents and outline and draws it.
  void Draw(TDiagramPainter &painter, const TConnectionShape &s, bool show);
  void DrawSelection(TDiagramPainter &painter, bool WithSelection);
  bool IsClicked(QPoint P) const;
  void CalcShortest() { Recalc(); }
  void CalcPolyline() { Recalc(); }
  void parallelCorrection();
  void setRecursivPosition(int pos);
  // Hides the attributes of the classes that the new roles name (RoleHidesAttribute).
  void CheckRoleHidesAttribute(const TConnectionAttributes &Attributes);
  void ChangeStyle();

  // The rectangle of an end: a box without its type-parameter strip; the note itself of a
  // comment box, without the margin for its handles and without its shadow.
  static TRect getBoundsRect(const QWidget *aControl);
  TRect getBoundsRecursivRect(const QWidget *aControl) const;

private:
  void Keep(const TConnectionShape &s);
  QFont MeasureFont() const;
};

} // namespace kiv
