/*
 * Draws and drives a bar of document tabs whose colour, modified mark and data object sit in a
 * heap record attached to each tab as its tab data. The record moves with its tab when the user
 * drags it, so callers pass a current index and extra() finds the record. Mouse handling and
 * painting share CloseButtonRect(), which keeps the clickable area and the drawn cross together. A
 * click on the cross only emits a signal; the tab stays until DeleteTab() is called.
 */
#include "shell/TTabBar.h"

#include "document/TFFormular.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>

// QTabBar keeps just the raw pointer to this record, so the bar itself must free it, together with
// object, in DeleteTab() or the destructor.
struct TTabBar::Extra {
  TTabObject *object = nullptr;
  QColor color;
  bool modified = false;
};

TTabBar::TTabBar(QWidget *parent) : QTabBar(parent) {
  setObjectName(QStringLiteral("myTabBar"));
  setMovable(true);
  // The close buttons are drawn, not widgets: with a button widget per tab every added tab laid
  // out the widgets of all tabs, text measuring included.
  setTabsClosable(false);
  setExpanding(false);
  setDrawBase(false);
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideNone);
  setMouseTracking(true); // hot tracking
  setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
  background_ = palette().color(QPalette::Button);
  connect(this, &QTabBar::tabCloseRequested, this, &TTabBar::TabCloseClicked);
}

TTabBar::~TTabBar() {
  for (int i = 0; i < count(); ++i) {
    Extra *e = extra(i);
    if (e) {
      delete e->object;
      delete e;
    }
  }
}

// Null for an index out of range and for a tab whose data is not set yet, as while addTab() runs;
// callers have to test for it.
TTabBar::Extra *TTabBar::extra(int index) const {
  if (index < 0 || index >= count())
    return nullptr;
  return static_cast<Extra *>(tabData(index).value<void *>());
}

int TTabBar::AddTab(const QString &caption, TTabObject *aObject) {
  auto *e = new Extra;
  e->object = aObject;
  e->color = background_;
  const int i = addTab(caption);
  setTabData(i, QVariant::fromValue(static_cast<void *>(e)));
  setCurrentIndex(i);
  return i;
}

// The record is fetched first because after removeTab() the index names another tab or none. It is
// freed last, so slots run by the removal cannot reach a deleted record through the bar.
void TTabBar::DeleteTab(int index) {
  Extra *e = extra(index);
  if (!e)
    return;
  removeTab(index);
  delete e->object;
  delete e;
}

TTabObject *TTabBar::Data(int index) const {
  Extra *e = extra(index);
  return e ? e->object : nullptr;
}

void TTabBar::SetTabModified(int index, bool modified) {
  if (Extra *e = extra(index); e && e->modified != modified) {
    e->modified = modified;
    update();
  }
}

bool TTabBar::TabIsModified(int index) const {
  Extra *e = extra(index);
  return e && e->modified;
}

void TTabBar::SetTabColor(int index, const QColor &color) {
  if (Extra *e = extra(index); e && e->color != color) {
    e->color = color;
    update();
  }
}

QColor TTabBar::TabColor(int index) const {
  Extra *e = extra(index);
  return e ? e->color : QColor();
}

// Tabs already added keep the colour stored in their record; background_ fills the bar and becomes
// the colour of tabs added later.
void TTabBar::SetPainterColors(const QColor &background, const QColor &font) {
  background_ = background;
  font_ = font;
  QPalette p = palette();
  p.setColor(QPalette::Window, background);
  setPalette(p);
  setAutoFillBackground(true);
  update();
}

namespace {
constexpr int kCloseSize = 14;
}

QSize TTabBar::tabSizeHint(int index) const {
  const QString text = tabText(index);
  auto it = sizes_.constFind(text);
  if (it == sizes_.constEnd()) {
    // Room for the close button is added once per text: a style size of 60 x 20 with a font height
    // of 16 becomes 88 x 26, from 60 + 8 + 14 + 6 and 16 + 10.
    const QSize s = QTabBar::tabSizeHint(index);
    it = sizes_.insert(text, QSize(s.width() + 8 + kCloseSize + 6, qMax(s.height(), fontMetrics().height() + 10)));
  }
  return *it;
}

// The sizes are dropped before the base class handles the change, because a new layout there asks
// tabSizeHint() again and would get the old font's sizes.
void TTabBar::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
    sizes_.clear();
  QTabBar::changeEvent(event);
}

// For a tab of 100 x 28 at the origin the box spans x 1 to 98 and y 2 to 27, and the button x 81
// to 94 and y 8 to 21. An invalid box gives an empty rectangle, which contains no point.
QRect TTabBar::CloseButtonRect(int index) const {
  const QRect box = tabRect(index).adjusted(1, 2, -1, 0);
  if (!box.isValid())
    return QRect();
  return QRect(box.right() - 4 - kCloseSize + 1, box.center().y() - kCloseSize / 2 + 1, kCloseSize, kCloseSize);
}

void TTabBar::mousePressEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  const int i = tabAt(pos);
  if (event->button() == Qt::LeftButton && i >= 0 && CloseButtonRect(i).contains(pos)) {
    pressedClose_ = i; // a press on the close button neither selects nor moves the tab
    event->accept();
    return;
  }
  QTabBar::mousePressEvent(event);
}

// The hot tab and its close button follow the mouse; only the tabs whose look changes repaint.
void TTabBar::UpdateHot(const QPoint &pos) {
  const int hot = rect().contains(pos) ? tabAt(pos) : -1;
  const bool overClose = hot >= 0 && CloseButtonRect(hot).contains(pos);
  if (hot == hot_ && overClose == hotClose_)
    return;
  if (hot_ >= 0)
    update(tabRect(hot_));
  if (hot >= 0)
    update(tabRect(hot));
  hot_ = hot;
  hotClose_ = overClose;
}

void TTabBar::mouseMoveEvent(QMouseEvent *event) {
  QTabBar::mouseMoveEvent(event);
  UpdateHot(event->position().toPoint());
}

void TTabBar::leaveEvent(QEvent *event) {
  QTabBar::leaveEvent(event);
  UpdateHot(QPoint(-1, -1));
}

void TTabBar::mouseReleaseEvent(QMouseEvent *event) {
  if (pressedClose_ >= 0) {
    const int i = pressedClose_;
    // Reset before the signal goes out, since a slot may delete the tab or run an event loop of
    // its own.
    pressedClose_ = -1;
    event->accept();
    // The release must hit the same button as the press, so moving off it cancels the click; the
    // count is checked because tabs may have gone in between.
    if (i < count() && CloseButtonRect(i).contains(event->position().toPoint()))
      emit tabCloseRequested(i);
    return;
  }
  QTabBar::mouseReleaseEvent(event);
}

void TTabBar::mouseDoubleClickEvent(QMouseEvent *event) {
  const int i = tabAt(event->position().toPoint());
  if (i >= 0)
    emit TabDoubleClicked(i);
  QTabBar::mouseDoubleClickEvent(event);
}

void TTabBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), background_);
  // Read afresh from the cursor; hot_ only decides which tabs are repainted.
  const int hot = tabAt(mapFromGlobal(QCursor::pos()));
  const QColor frame = palette().color(QPalette::Mid);
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i);
    if (!r.isValid() || !r.intersects(rect()))
      continue;
    Extra *e = extra(i);
    QColor fill = e ? e->color : background_;
    if (i == hot && i != currentIndex())
      fill = fill.lighter(108);
    const QRect box = r.adjusted(1, 2, -1, 0);
    p.fillRect(box, fill);
    p.setPen(frame);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (i == currentIndex()) {
      p.fillRect(QRect(box.left(), box.top(), box.width(), 2), palette().color(QPalette::Highlight));
    }
    QRect textRect = box.adjusted(6, 0, -4, 0);
    const QRect close = CloseButtonRect(i);
    textRect.setRight(close.left() - 3);
    QFont f = font();
    if (e && e->modified)
      f.setItalic(true);
    p.setFont(f);
    // Below a lightness of 110 the text turns white, but a modified tab keeps ModifiedFontColor on
    // a dark fill too.
    const bool dark = fill.lightness() < 110;
    QColor textColor = e && e->modified ? ModifiedFontColor : font_;
    if (dark && !(e && e->modified))
      textColor = Qt::white;
    p.setPen(textColor);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(tabText(i), Qt::ElideMiddle, textRect.width()));
    // The close button: a cross, on a light square while the mouse is over it.
    const bool overClose = i == hot && close.contains(mapFromGlobal(QCursor::pos()));
    if (overClose)
      p.fillRect(close, fill.darker(115));
    p.setPen(QPen(overClose ? QColor(0xC0, 0, 0) : (dark ? QColor(Qt::white) : palette().color(QPalette::Dark)), 1.5));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cross = QRectF(close).adjusted(4, 4, -4, -4);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
    p.setRenderHint(QPainter::Antialiasing, false);
  }
}
