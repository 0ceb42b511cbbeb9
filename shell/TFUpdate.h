#pragma once
// The update dialog: checks the update server for a newer version, on request and by the
// schedule at start, and hands a downloaded, checked and unpacked update over to setup.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TFDownload;

class TFUpdate : public QDialog {
  Q_OBJECT
public:
  explicit TFUpdate(QWidget *parent = nullptr);
  ~TFUpdate() override;

  QLabel *LOldVersion, *LNewVersion, *LChecking;
  QLineEdit *EOldVersion, *ENewVersion;
  QPlainTextEdit *Memo;
  QComboBox *CBUpdate;
  QProgressBar *ProgressBar;
  QPushButton *BClose, *BUpdate;
  QTimer *UpdateTimer;
  TFDownload *FDownload;

  QString SourceDir, DestDir; // SourceDir: the folder made for the last download, with trailing "/"
  bool Stop = false;
  QString LNGUnpackError = QStringLiteral("Fehler beim Entpacken");
  QString LNGDownloadError = QStringLiteral("Download fehlgeschlagen");
  QString LNGNoInternetConnection = QStringLiteral("Keine Internetverbindung");
  QString LNGStartSetup =
      QStringLiteral("Starten Sie Setup.exe über die blinkende Benutzerkontensteuerung auf der Taskleiste.");
  QString LNGNotNewer = QStringLiteral(
      "Die angebotene Version %s ist nicht neuer als die installierte; das Update wird nicht eingespielt.");
  QString LNGVersionOf = QStringLiteral("%s vom %s"); // the version and its build date
  QString LNGNoArchive = QStringLiteral("%s ist kein ZIP-Archiv.");
  QString LNGBadEntries = QStringLiteral("Das Archiv %s enthält fehlerhafte Einträge.");
  QString LNGSetupMissing = QStringLiteral("Das Programm %s fehlt; das Update kann nicht eingespielt werden.");
  QString LNGSetupNotStarted = QStringLiteral("%s konnte nicht gestartet werden.");

  // The update server's folder, with trailing "/"; VELMORA_UPDATE_SERVER replaces the server.
  static QString UpdateFolderURL();
  // The key that signs update archives: the machine-wide setting, else the project's own.
  static QString UpdatePublicKey();

  // The program's own version as the dialog shows it, in the interface's language.
  QString VersionLine() const;
  bool CheckForNewVersion();
  void CheckAutomatically();
  void BUpdateClick();
  bool ExtractZipToDir(const QString &archive, const QString &folder);
  void StartSetup();
  void SetLanguage();
  // The day the automatic check uses as today; tests set it.
  QDate (*Today)() = nullptr;

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void done(int r) override;

private:
  void SaveSchedule();
  void RemoveDownloadFolder();
  QString m_versionText;    // the last version file read
  QString m_downloadFolder; // made by this dialog for its download; the only folder it removes
};

extern TFUpdate *FUpdate;
