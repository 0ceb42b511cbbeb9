/*
 * Keeps one connection's attributes together with the geometry last computed for it. Shape()
 * derives a fresh shape from the current rectangles of the two widgets and stores nothing; Keep()
 * copies a shape's points, sides, extents and outline into the fields, and both Recalc() and
 * Draw() go through it. IsClicked() and DrawSelection() work on a fresh Shape(), so they follow a
 * moved box without a Recalc() first. The parallel numbers and end shifts of a straight line are
 * plain fields, which the canvas must set beforehand.
 */
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "util/Text.h"
#include <QWidget>

namespace kiv {

TConnection::TConnection(QWidget *Src, QWidget *Dst, const TConnectionAttributes &Attributes, TKivConnectPanel *aCanvas)
    : FFrom(Src), FTo(Dst), Canvas(aCanvas) {
  // isRecursiv is still false here, so SetAttributes leaves the corner alone and the next line has
  // to copy it, a 0 included.
  SetAttributes(Attributes);
  RecursivCorner = Attributes.RecursivCorner;
  isTurned = Attributes.isTurned;
  Visible = Attributes.Visible;
  isRecursiv = Src == Dst;
  FromCenter = getCenter(getBoundsRect(Src));
  ToCenter = getCenter(getBoundsRect(Dst));
  ChangeStyle();
  // A straight line has just its centres until the first Recalc() or Draw().
  if (isRecursiv)
    Recalc();
}

void TConnection::SetAttributes(const TConnectionAttributes &a) {
  SetArrow(a.ArrowStyle);
  RoleA = a.RoleA;
  RoleB = a.RoleB;
  MultiplicityA = a.MultiplicityA;
  MultiplicityB = a.MultiplicityB;
  Relation = a.Relation;
  ReadingOrderA = a.ReadingOrderA;
  ReadingOrderB = a.ReadingOrderB;
  isEdited = a.isEdited;
  // A corner of 0 means none was given and keeps the present one. isTurned and Visible are not
  // taken over at all.
  if (isRecursiv && a.RecursivCorner != 0)
    RecursivCorner = a.RecursivCorner;
}

void TConnection::SetArrow(TkivConnectionArrowStyle Arrow) {
  ArrowStyle = Arrow;
  // The line style follows from the arrow; the ConnectStyle of the attributes passed to
  // SetAttributes has no effect.
  ConnectStyle = ArrowToConnect(Arrow);
}

void TConnection::Turn() {
  if (isRecursiv) {
    // Both ends are the same box, so swapping them would change nothing; the flag carries the turn
    // instead.
    isTurned = !isTurned;
    Recalc();
  } else {
    std::swap(FFrom, FTo);
    std::swap(FromP, ToP);
  }
  isEdited = true;
}

TRect TConnection::getBoundsRect(const QWidget *aControl) {
  TRect r = TRect::FromQRect(aControl->geometry());
  if (auto *note = qobject_cast<const TRtfdCommentBox *>(aControl)) {
    const int hs = note->HandleSize, sw = UMLSettings().ShadowWidth;
    // The test keeps the inner rectangle from becoming empty or inverted. With a handle margin of
    // 4 and a shadow of 3, a note from 10, 20 to 110, 80 gives 14, 24 to 103, 73.
    if (r.Right - r.Left > 2 * hs + sw && r.Bottom - r.Top > 2 * hs + sw)
      return {r.Left + hs, r.Top + hs, r.Right - hs - sw, r.Bottom - hs - sw};
    return r;
  }
  if (auto *box = qobject_cast<const TRtfdBox *>(aControl)) {
    r.Right -= box->ExtentX();
    r.Top += box->ExtentY();
  }
  return r;
}

// Adds the extents last stored by Keep(), so a loop whose box or texts have changed needs a
// Recalc() first.
TRect TConnection::getBoundsRecursivRect(const QWidget *aControl) const {
  TRect r = TRect::FromQRect(aControl->geometry());
  if (isRecursiv) {
    r.Left -= XDecrease;
    r.Top -= YDecrease;
    r.Right += XEnlarge;
    r.Bottom += YEnlarge;
  }
  return r;
}

QFont TConnection::MeasureFont() const { return Canvas ? Canvas->font() : QFont(); }

TConnectionShape TConnection::Shape() const {
  const QFont font = MeasureFont();
  // A role or multiplicity from the association dialog ends its last line with a break, one read
  // from a file does not: both take the room of their lines.
  TMeasure measure = [font](const QString &s) {
    // One closing break is dropped, not more: a text of two closing breaks still measures an empty
    // last line.
    const QString text = s.endsWith(QLatin1String("\r\n")) ? s.chopped(2) : s;
    return text.isEmpty() ? QSize(0, 0) : MeasureText(font, text);
  };
  if (isRecursiv)
    return ComputeLoop(TRect::FromQRect(FFrom->geometry()), *this, measure);
  return ComputeStraight(getBoundsRect(FFrom), getBoundsRect(FTo), *this, parallelindex, parallelcount, measure,
                         FromShift, ToShift);
}

void TConnection::Recalc() { Keep(Shape()); }

// Points and sides are overwritten even by a shape that was not drawn, but the outline then stays
// that of the last drawn one.
void TConnection::Keep(const TConnectionShape &s) {
  if (s.recursive) {
    pl = s.pl;
    XEnlarge = s.XEnlarge;
    YEnlarge = s.YEnlarge;
    XDecrease = s.XDecrease;
    YDecrease = s.YDecrease;
  } else if (s.drawn || !s.FromCenter.isNull()) {
    FromCenter = s.FromCenter;
    ToCenter = s.ToCenter;
  }
  FromP = s.FromP;
  ToP = s.ToP;
  FromPStart = s.FromPStart;
  ToPEnd = s.ToPEnd;
  if (s.drawn)
    Square = s.Square;
}

void TConnection::parallelCorrection() {
  if (!isRecursiv)
    ParallelCorrection(getBoundsRect(FFrom), getBoundsRect(FTo), parallelindex, parallelcount, FromCenter, ToCenter);
}

void TConnection::setRecursivPosition(int pos) {
  RecursivCorner = pos;
  Recalc();
}

void TConnection::Draw(TDiagramPainter &painter, const TConnectionShape &s, bool show) {
  if (!Visible)
    return;
  // The shape comes from the caller because the canvas may have moved its texts; a fresh Shape()
  // would lose those places.
  Keep(s);
  if (!s.drawn)
    return;
  // Must be the font that Shape() measured with, or the texts would not fit their rectangles.
  painter.SetFont(MeasureFont());
  PaintShape(painter, s.prims, FGColor, BGColor, show);
  if (Selected)
    PaintShape(painter, SelectionMarkers(s, true), FGColor, BGColor, show);
  painter.SetBrush(BGColor);
}

void TConnection::DrawSelection(TDiagramPainter &painter, bool WithSelection) {
  if (!Selected && WithSelection)
    return;
  TConnectionShape s = Shape();
  PaintShape(painter, SelectionMarkers(s, WithSelection), FGColor, BGColor, true);
  painter.SetBrush(BGColor);
}

bool TConnection::IsClicked(QPoint P) const {
  // A connection that is not drawn is never hit: one switched off, or one whose box is hidden
  // (an object diagram, a picture of the selection). The others are tested on their current
  // geometry, also when the ends lie too far apart to be drawn.
  if (!Visible || !IsVisibleFlag(FFrom) || !IsVisibleFlag(FTo))
    return false;
  TConnectionShape s = Shape();
  if (!s.measured)
    return false;
  if (s.recursive)
    return HitLoop(s.pl, P);
  return HitStraight(s.FromP, s.ToP, P);
}

void TConnection::ChangeStyle() {
  TStyleColors c = DiagramColors();
  BGColor = c.BG;
  FGColor = c.FG;
}

namespace {

// A role as the association dialog gives it ends in a line break; the attribute it names
// does not.
QString WithoutLineBreak(QString role) {
  while (role.endsWith(QLatin1Char('\n')) || role.endsWith(QLatin1Char('\r')))
    role.chop(1);
  return role;
}

// Hides the attributes named by the new role and shows again those the old role hid.
bool ApplyRole(QWidget *box, const QString &newRoleText, const QString &oldRoleText) {
  const QString newRole = WithoutLineBreak(newRoleText), oldRole = WithoutLineBreak(oldRoleText);
  auto *classBox = qobject_cast<TRtfdClass *>(box);
  if (!classBox)
    return false;
  auto *c = dynamic_cast<TClass *>(classBox->Entity);
  if (!c)
    return false;
  bool changed = false;
  const QString oldName = CutAtBracketOrEllipsis(oldRole);
  for (TModelEntity *e : c->Features()) {
    auto *a = dynamic_cast<TAttribute *>(e);
    if (!a)
      continue;
    // The role items[] hides the attribute items just as the role items does. Comparing the old
    // role with the new one below keeps an unchanged role from showing its attribute again.
    if (!a->Hidden() && (a->Name() == newRole || a->Name() + QStringLiteral("[]") == newRole)) {
      a->SetHidden(true);
      changed = true;
    } else if (a->Hidden() && a->Name() == oldName && oldRole != newRole) {
      a->SetHidden(false);
      changed = true;
    }
  }
  if (changed)
    classBox->RefreshEntities();
  return changed;
}

} // namespace

// Must run before SetAttributes, while RoleA and RoleB still hold the old roles. RoleA names an
// attribute of the class at FTo, RoleB one at FFrom. On a newly built connection old and new are
// equal, so attributes are hidden but none is shown again.
void TConnection::CheckRoleHidesAttribute(const TConnectionAttributes &Attributes) {
  ApplyRole(FTo, Attributes.RoleA, RoleA);
  ApplyRole(FFrom, Attributes.RoleB, RoleB);
}

} // namespace kiv
