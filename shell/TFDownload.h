#pragma once
// The download dialog: a URL, a target file, progress and cancel. Its routine GetInetFile is
// what the update and the help-page cache download with, also without showing the dialog.
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

class TFDownload : public QDialog {
  Q_OBJECT
public:
  explicit TFDownload(QWidget *parent = nullptr);

  QLabel *LUrl, *LFile;
  QLineEdit *EUrl, *EFile;
  QToolButton *SPOpen;
  QProgressBar *ProgressBar;
  QPushButton *BDownload, *BCancel;
  QTimer *TimerDownload;

  QString fileURL, fileName;
  bool Abbrechen = false;
  bool DownloadIsOK = false;
  QString LNGUnableToCreate = QStringLiteral("Kann Datei %s nicht erzeugen.");
  QString LNGOK = QStringLiteral("&OK");

  // Downloads the URL into the file; progress goes to the bar when one is given. False when it
  // failed or was cancelled; no partial file is left then.
  bool GetInetFile(const QString &url, const QString &file, QProgressBar *progress);
  void SetUrlAndFile(const QString &url, const QString &file);
  // Downloads with the dialog shown, its bar counting and its cancel button live; the dialog
  // goes again at the end.
  bool DownloadShown(const QString &url, const QString &file);
  void SetLanguage();

protected:
  void showEvent(QShowEvent *event) override;

private slots:
  void BDownloadClick();
  void BCancelClick();
  void TimerDownloadTimer();
  void SPOpenClick();
};
