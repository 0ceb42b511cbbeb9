#pragma once
// Answers the next modal dialog of a test: act runs with the dialog once it is shown.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

inline void WhenModal(std::function<void(QWidget *)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    if (QWidget *w = QApplication::activeModalWidget())
      act(w);
    else
      QTimer::singleShot(5, *poll);
  };
  QTimer::singleShot(0, *poll);
}
