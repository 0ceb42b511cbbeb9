#pragma once
// The question whether an existing file is to be overwritten: "Überschreiben" answers mrYes,
// "Öffnen" mrNo, "Abbrechen" mrCancel.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TDlgMessage : public QDialog {
  Q_OBJECT
public:
  explicit TDlgMessage(QWidget *owner = nullptr);

  QLabel *Image1 = nullptr;
  QLabel *LMessage = nullptr;
  QWidget *BottomPanel = nullptr;
  QPushButton *BOverwrite = nullptr, *BOpen = nullptr, *BCancel = nullptr;
  QString LNGAlreadyExists, LNGInformation;

  void setLanguage();
  // The file name, a line break and LNGAlreadyExists; the form widens to fit a long name.
  void setMessage(const QString &path);
  // Shows the question modally, centred on its owner; mrYes, mrNo or mrCancel.
  int ShowModal();
  // Runs the modal question in place of exec() when set (tests answer it through this).
  static std::function<int(TDlgMessage &)> Runner;

protected:
  void resizeEvent(QResizeEvent *event) override;
};
