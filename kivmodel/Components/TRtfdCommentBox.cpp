/*
 * Draws a note whose text is typed into a memo lying inside the painted shape, and lets the mouse
 * move or resize it. The handle squares in panels tie the methods together: ResizeMemo computes
 * them from the widget's size, PaintFrame fills them while the note is selected, and
 * CommentMouseMove finds through HandleAt which edges follow the mouse. A drag ends in
 * setGeometry, and the resize event that follows runs ResizeMemo again, so memo and handles fit
 * the new size.
 */
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Model/TModelEntity.h"
#include <QEvent>

namespace kiv {

namespace {

// The entity has no owner, so the box that receives it has to delete it.
TModelEntity *NamedEntity(const QString &name) {
  auto *e = new TModelEntity(nullptr);
  e->SetNameSilently(name);
  return e;
}

} // namespace

TRtfdCommentBox::TRtfdCommentBox(TKivConnectPanel *aOwner, const QString &S, IBoxFrame *aFrame, int aMinVisibility,
                                 int aHandleSize)
    : TRtfdBox(aOwner, NamedEntity(S), aFrame, aMinVisibility), HandleSize(aHandleSize) {
  TrMemo = new TStyledMemo(this);
  TrMemo->setFrameShape(QFrame::NoFrame);
  TrMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  TrMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TrMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TrMemo->setFont(font());
  TrMemo->installEventFilter(this);
  setCursor(Qt::CrossCursor);
  ChangeStyle();
  ResizeMemo();
}

// The memo goes first, while the box that filters its events is still complete; the entity came
// from NamedEntity and belongs to this box.
TRtfdCommentBox::~TRtfdCommentBox() {
  delete TrMemo;
  TrMemo = nullptr;
  delete Entity;
  Entity = nullptr;
}

void TRtfdCommentBox::SetSelected(bool Value) {
  FSelected = Value;
  // The note draws its handles itself: a picture cached before the selection would show
  // neither them nor hide the boxes' corner marker.
  FBitmap.reset();
  FBitmapOK = false;
  update();
}

void TRtfdCommentBox::ChangeStyle() {
  TRtfdBox::ChangeStyle();
  if (!TrMemo)
    return;
  // The memo keeps the note's colours under any GUI style.
  const QColor note = TColorToQColor(UMLSettings().CommentColor);
  QPalette pal = TrMemo->palette();
  pal.setColor(QPalette::Window, note);
  TrMemo->setPalette(pal);
  TrMemo->SetColor(note);
  TrMemo->SetFontColor(TColorToQColor(FGColor));
}

void TRtfdCommentBox::ResizeMemo() {
  const int hs = HandleSize, sw = UMLSettings().ShadowWidth;
  if (TrMemo)
    TrMemo->setGeometry(2 * hs, 2 * hs, std::max(0, width() - 4 * hs - sw - 5), std::max(0, height() - 4 * hs - sw));
  TRect R = MyGetClientRect();
  // The inset keeps squares of side 2 * hs, centred on the frame's corners, inside the client
  // area. With hs 3 and a client area of 200 by 100, R is 3, 3, 197, 97 and handle 0 covers 0 to
  // 6.
  R = {R.Left + hs, R.Top + hs, R.Right - hs, R.Bottom - hs};
  const int cx = R.Left + (R.Right - R.Left) / 2, cy = R.Top + (R.Bottom - R.Top) / 2;
  // The order must match the switch in CommentMouseMove: clockwise from the top left for 0 to 5,
  // then the left and right middles.
  const QPoint corners[8] = {{R.Left - hs, R.Top - hs},     {cx - hs, R.Top - hs},    {R.Right - hs, R.Top - hs},
                             {R.Right - hs, R.Bottom - hs}, {cx - hs, R.Bottom - hs}, {R.Left - hs, R.Bottom - hs},
                             {R.Left - hs, cy - hs},        {R.Right - hs, cy - hs}};
  for (int i = 0; i < 8; ++i)
    panels[i] = {corners[i].x(), corners[i].y(), corners[i].x() + 2 * hs, corners[i].y() + 2 * hs};
}

void TRtfdCommentBox::resizeEvent(QResizeEvent *event) {
  TRtfdBox::resizeEvent(event);
  ResizeMemo();
}

void TRtfdCommentBox::PaintFrame(TDiagramPainter &painter) {
  // Settings can change without a resize event, so shadow width and note colour are checked again
  // at paint time.
  ResizeMemo();
  if (TrMemo && TrMemo->palette().color(QPalette::Base) != TColorToQColor(UMLSettings().CommentColor))
    ChangeStyle();
  const int sw = UMLSettings().ShadowWidth, hs = HandleSize;
  painter.SetPen(BGColor);
  painter.SetBrush(BGColor);
  painter.FillRect({0, 0, width(), height()});
  TRect N = MyGetClientRect();
  N = {N.Left + hs, N.Top + hs, N.Right - hs, N.Bottom - hs};
  PaintShadow(painter, false, sw, {N.Left + sw, N.Top + sw + 9, N.Right, N.Bottom});
  painter.SetPen(FGColor);
  painter.SetFontColor(FGColor);
  painter.SetBrush(UMLSettings().CommentColor);
  painter.Polygon({{N.Left, N.Top},
                   {N.Right - sw - 12, N.Top},
                   {N.Right - sw, N.Top + 12},
                   {N.Right - sw, N.Bottom - sw},
                   {N.Left, N.Bottom - sw}});
  painter.Polyline({{N.Right - sw - 12, N.Top}, {N.Right - sw - 12, N.Top + 12}, {N.Right - sw, N.Top + 12}});
  if (FSelected) {
    painter.SetBrush(FGColor);
    for (const TRect &r : panels)
      painter.FillRect(r);
  }
  LastFillColor = UMLSettings().CommentColor;
}

int TRtfdCommentBox::HandleAt(QPoint p) const {
  for (int i = 0; i < 8; ++i) {
    const TRect &r = panels[i];
    if (p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom)
      return i;
  }
  return 8;
}

void TRtfdCommentBox::CommentMouseMove(QPoint PFrom, QPoint PTo) {
  const QPoint from = mapFromGlobal(PFrom), to = mapFromGlobal(PTo);
  const int dx = to.x() - from.x(), dy = to.y() - from.y();
  int L = x(), T = y(), W = width(), H = height();
  const int handle = HandleAt(from);
  // Left and top handles move the origin and take the same amount off the size, so the opposite
  // edge stays; 8 moves the whole note.
  switch (handle) {
  case 0:
    L += dx;
    T += dy;
    W -= dx;
    H -= dy;
    break;
  case 1:
    T += dy;
    H -= dy;
    break;
  case 2:
    T += dy;
    W += dx;
    H -= dy;
    break;
  case 3:
    W += dx;
    H += dy;
    break;
  case 4:
    H += dy;
    break;
  case 5:
    L += dx;
    W -= dx;
    H += dy;
    break;
  case 6:
    L += dx;
    W -= dx;
    break;
  case 7:
    W += dx;
    break;
  default:
    L += dx;
    T += dy;
    break;
  }
  // A handle never shrinks the note below its minimum; the opposite edge stays where it was.
  if (handle != 8 && W < MinWidth) {
    // L differs from x() when a left handle was dragged. With x 10 and width 100, handle 6 dragged
    // by 100 gives L 110 and W 0; L becomes 60 and W 50, so the right edge stays at 110.
    if (L != x())
      L -= MinWidth - W;
    W = MinWidth;
  }
  if (handle != 8 && H < MinHeight) {
    if (T != y())
      T -= MinHeight - H;
    H = MinHeight;
  }
  setGeometry(L, T, W, H);
}

bool TRtfdCommentBox::eventFilter(QObject *watched, QEvent *event) {
  // Entering the text of a selected note clears the canvas selection; the focus event itself still
  // goes on to the base filter.
  if (watched == TrMemo && event->type() == QEvent::FocusIn && FSelected && Canvas())
    Canvas()->ClearSelection(true);
  return TRtfdBox::eventFilter(watched, event);
}

} // namespace kiv
