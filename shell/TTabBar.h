#pragma once
// The document tab bar: a tab per document with its own background colour, a modified mark,
// a close button per tab and a data object (TTabObject) per tab, which the bar owns.
#include <QColor>
#include <QHash>
#include <QTabBar>

class TTabObject;

class TTabBar : public QTabBar {
  Q_OBJECT
public:
  explicit TTabBar(QWidget *parent = nullptr);
  ~TTabBar() override;

  // Adds a tab that owns aObject; the new tab becomes the selected one.
  int AddTab(const QString &caption, TTabObject *aObject);
  // Removes the tab and frees its data object.
  void DeleteTab(int index);
  TTabObject *Data(int index) const;
  void SetTabModified(int index, bool modified);
  bool TabIsModified(int index) const;
  void SetTabColor(int index, const QColor &color);
  QColor TabColor(int index) const;
  // Colours of the painter: the bar's background and the text of the tabs.
  void SetPainterColors(const QColor &background, const QColor &font);
  QColor ModifiedFontColor = QColor(0xC0, 0, 0);
  // Where a tab's close button is drawn; a click there closes the tab.
  QRect CloseButtonRect(int index) const;

signals:
  // The close button of a tab was used; the tab is still there.
  void TabCloseClicked(int index);
  void TabDoubleClicked(int index);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void changeEvent(QEvent *event) override;
  QSize tabSizeHint(int index) const override;

private:
  struct Extra;
  Extra *extra(int index) const;
  QColor background_;
  QColor font_ = Qt::black;
  int pressedClose_ = -1;
  // The tab under the mouse and whether over its close button, as last drawn.
  int hot_ = -1;
  bool hotClose_ = false;
  void UpdateHot(const QPoint &pos);
  // The style's size of a tab by its text: every added tab lays out all tabs again.
  mutable QHash<QString, QSize> sizes_;
};
