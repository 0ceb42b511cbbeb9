#include "shell/TTabBar.h"

#include "document/TFFormular.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>

struct TTabBar::Extra {
  TTabObject *object = nullptr;
  QColor color;
  bool modified = false;
};

TTabBar::TTabBar(QWidget *parent) : QTabBar(parent) {
  setObjectName(QStringLiteral("myTabBar"));
  setMovable(true);
  setTabsClosable(true);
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

void TTabBar::SetPainterColors(const QColor &background, const QColor &font) {
  background_ = background;
  font_ = font;
  QPalette p = palette();
  p.setColor(QPalette::Window, background);
  setPalette(p);
  setAutoFillBackground(true);
  update();
}

QSize TTabBar::tabSizeHint(int index) const {
  QSize s = QTabBar::tabSizeHint(index);
  return QSize(s.width() + 8, qMax(s.height(), fontMetrics().height() + 10));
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
    if (QWidget *b = tabButton(i, QTabBar::RightSide); b && b->isVisible())
      textRect.setRight(b->geometry().left() - 3);
    QFont f = font();
    if (e && e->modified)
      f.setItalic(true);
    p.setFont(f);
    const bool dark = fill.lightness() < 110;
    QColor textColor = e && e->modified ? ModifiedFontColor : font_;
    if (dark && !(e && e->modified))
      textColor = Qt::white;
    p.setPen(textColor);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(tabText(i), Qt::ElideMiddle, textRect.width()));
  }
}
