#pragma once
// The panels of a status bar side by side, each as wide as its minimum width, the last one
// taking the rest. A bar narrower than the panels cuts them off at its right edge instead of
// pressing them over each other: each panel's text stays inside its own width.
#include <QList>
#include <QWidget>

class QLabel;

class TStatusPanels : public QWidget {
public:
  explicit TStatusPanels(QWidget *parent = nullptr);
  // A new panel at the right end, width pixels wide; its minimum width is its width.
  QLabel *AddPanel(int width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void Arrange();
  QList<QLabel *> panels_;
};
