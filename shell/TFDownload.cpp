/*
 * Downloads a URL to a file with a progress bar and a way to cancel. GetInetFile does the work and
 * is reached in two ways: from the Download button through a short timer, using the typed texts,
 * or from DownloadShown with the caller's values. Abbrechen is the shared cancel flag, set by the
 * cancel button and asked for by the running download. Whether BDownload is enabled tells the
 * cancel button if it should stop a download or close the dialog.
 */
#include "shell/TFDownload.h"

#include "platform/Dialogs.h"
#include "shell/ShellConfig.h"
#include "shell/TFUpdate.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/WaitCursor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

TFDownload::TFDownload(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FDownload"));
  setWindowTitle(QStringLiteral("Download"));
  auto *grid = new QGridLayout(this);
  LUrl = new QLabel(QStringLiteral("Url"), this);
  LUrl->setObjectName(QStringLiteral("LUrl"));
  EUrl = new QLineEdit(this);
  EUrl->setObjectName(QStringLiteral("EUrl"));
  LFile = new QLabel(QStringLiteral("Datei"), this);
  LFile->setObjectName(QStringLiteral("LFile"));
  EFile = new QLineEdit(this);
  EFile->setObjectName(QStringLiteral("EFile"));
  SPOpen = new QToolButton(this);
  SPOpen->setObjectName(QStringLiteral("SPOpen"));
  SPOpen->setText(QStringLiteral("..."));
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  BDownload = new QPushButton(QStringLiteral("Download"), this);
  BDownload->setObjectName(QStringLiteral("BDownload"));
  BCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  BCancel->setObjectName(QStringLiteral("BCancel"));
  BCancel->setEnabled(false);
  grid->addWidget(LUrl, 0, 0);
  grid->addWidget(EUrl, 0, 1, 1, 2);
  grid->addWidget(LFile, 1, 0);
  grid->addWidget(EFile, 1, 1);
  grid->addWidget(SPOpen, 1, 2);
  grid->addWidget(ProgressBar, 2, 0, 1, 3);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BDownload);
  buttons->addWidget(BCancel);
  grid->addLayout(buttons, 3, 0, 1, 3);
  resize(520, sizeHint().height());
  // A single shot after 10 ms lets the click handler return to the event loop before the download
  // starts.
  TimerDownload = new QTimer(this);
  TimerDownload->setInterval(10);
  TimerDownload->setSingleShot(true);
  connect(TimerDownload, &QTimer::timeout, this, &TFDownload::TimerDownloadTimer);
  connect(BDownload, &QPushButton::clicked, this, &TFDownload::BDownloadClick);
  connect(BCancel, &QPushButton::clicked, this, &TFDownload::BCancelClick);
  connect(SPOpen, &QToolButton::clicked, this, &TFDownload::SPOpenClick);
  SetLanguage();
  ShellConfig::ApplyFonts(this);
}

void TFDownload::SetLanguage() {
  ShellConfig::SetLanguageInForm(this, QStringLiteral("Download"));
  // German first, so that nothing of a language before stays
  const QString unable = ShellConfig::LanguageText(QStringLiteral("LNGUnableToCreate"));
  LNGUnableToCreate = unable.isEmpty() ? QStringLiteral("Kann Datei %s nicht erzeugen.") : unable;
  const QString ok = ShellConfig::LanguageText(QStringLiteral("LNGOK"));
  LNGOK = ok.isEmpty() ? QStringLiteral("&OK") : ok;
}

bool TFDownload::GetInetFile(const QString &url, const QString &file, QProgressBar *progress) {
  // Cleared at the start, or a cancel of the run before would stop this one at once.
  Abbrechen = false;
  BCancel->setEnabled(true);
  DownloadProgress p;
  if (progress) {
    progress->setValue(0);
    // The callback keeps the bare pointer, so the bar has to live until the download returns.
    p.onProgress = [progress](qint64 received, qint64 total) {
      if (total <= 0)
        return; // no announced length: the bar stays where it is
      // The bar counts in kilobytes so that large files fit its integer range.
      progress->setMaximum(int(std::min<qint64>(total / 1024 + 1, INT_MAX)));
      // The maximum has one added so that it is never 0, which would turn the bar into a busy
      // indicator: 500 bytes give a maximum of 1. For 10,240,000 bytes it is 10001, and half of
      // them received sets the value to 5000.
      progress->setValue(int(std::min<qint64>(received / 1024, progress->maximum())));
    };
  }
  p.cancelled = [this] { return Abbrechen; };
  // The message takes the place of the file name in the dialog's own field, so no box opens for
  // it.
  const auto unableToCreate = [this, file] {
    EFile->setText(QString(LNGUnableToCreate).replace(QLatin1String("%s"), file));
  };
  p.cannotCreate = unableToCreate;
  // The update window may not exist; the German text stands in for its translated one then.
  p.noConnection = [](const QString &reason) {
    ErrorMsg((FUpdate ? FUpdate->LNGNoInternetConnection : QStringLiteral("Keine Internetverbindung")) + u' ' + reason);
  };
  bool ok = false;
  // A missing target folder is created first. If that fails, the download is not tried and ok
  // stays false.
  const QFileInfo target(file);
  if (!target.dir().exists() && !QDir().mkpath(target.path()))
    unableToCreate();
  else
    ok = DownloadURLToFile(url, file, p);
  // Stays enabled after the run, because the button now serves to close the dialog.
  BCancel->setEnabled(true);
  // A cancel counts even when it came too late to stop the transfer.
  return ok && !Abbrechen;
}

void TFDownload::SetUrlAndFile(const QString &url, const QString &file) {
  fileURL = url;
  fileName = file;
  EUrl->setText(url);
  EUrl->setToolTip(url);
  EFile->setText(file);
  EFile->setToolTip(file);
}

bool TFDownload::DownloadShown(const QString &url, const QString &file) {
  SetUrlAndFile(url, file);
  // The dialog is shown before the download starts, since showEvent resets the flag, the bar and
  // the cancel button; GetInetFile then enables that button again.
  show();
  // While this button is disabled, a click on cancel only sets the flag and does not close the
  // dialog.
  BDownload->setEnabled(false);
  const bool ok = GetInetFile(url, file, ProgressBar);
  BDownload->setEnabled(true);
  hide();
  return ok;
}

void TFDownload::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Cleared so that a caller does not read the result of an earlier showing.
  DownloadIsOK = false;
  Abbrechen = false;
  BCancel->setEnabled(false);
  ProgressBar->setValue(0);
}

void TFDownload::BDownloadClick() {
  BDownload->setEnabled(false);
  BCancel->setEnabled(false);
  // The edit fields count, not the values given to SetUrlAndFile, because the user may have
  // changed them.
  fileURL = EUrl->text();
  fileName = EFile->text();
  // The result is not looked at here, as GetInetFile tests the folder again and reports a failure.
  QDir().mkpath(QFileInfo(fileName).path());
  TimerDownload->start();
}

void TFDownload::TimerDownloadTimer() {
  TimerDownload->stop();
  {
    // The block ends the wait cursor before the buttons change.
    WaitCursor wait;
    DownloadIsOK = GetInetFile(fileURL, fileName, ProgressBar);
  }
  // After a success the cancel button serves as the OK button: BDownload is enabled again, so a
  // click on it closes the dialog.
  if (DownloadIsOK)
    BCancel->setText(LNGOK);
  BDownload->setEnabled(true);
}

void TFDownload::BCancelClick() {
  Abbrechen = true; // a running download stops at its next block
  if (BDownload->isEnabled())
    reject();
}

void TFDownload::SPOpenClick() {
  FileDialogRequest r;
  // The typed path is split, so that the file dialog opens in its folder with the name filled in.
  r.initialDir = QFileInfo(EFile->text()).path();
  r.fileName = QFileInfo(EFile->text()).fileName();
  r.parent = this;
  const FileDialogResult res = Dialogs().SaveFile(r);
  if (!res.accepted || res.files.isEmpty())
    return;
  fileName = res.files.first();
  EFile->setText(fileName);
  EFile->setToolTip(fileName);
}
