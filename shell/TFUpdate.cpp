#include "shell/TFUpdate.h"

#include "config/store/LanguageFiles.h"
#include "config/store/Version.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/FileAccess.h"
#include "platform/Launcher.h"
#include "shell/ShellConfig.h"
#include "shell/TFDownload.h"
#include "update/UpdateSchedule.h"
#include "update/VersionFile.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "zip/TArZip.h"
#include "util/widgets/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

TFUpdate *FUpdate = nullptr;

namespace {
const QString kBuiltInServer = QStringLiteral("https://www.velmora.org/");
const QString kFolder = QStringLiteral("fach/informatik/velmora/");

} // namespace

QString TFUpdate::VersionLine() const {
  return ShownVersionLine(LNGVersionOf, QString::fromLatin1(VelmoraVersion), VelmoraBuildDate(),
                          InterfaceLocale(ShellConfig::LanguageFile()));
}

QString TFUpdate::UpdateFolderURL() {
  QString server = qEnvironmentVariable("VELMORA_UPDATE_SERVER");
  if (server.isEmpty())
    server = kBuiltInServer;
  if (!server.endsWith(QLatin1Char('/')))
    server += QLatin1Char('/');
  return server + kFolder;
}

QString TFUpdate::UpdatePublicKey() {
  // What the root-run setup installs is decided by the built-in key or the machine's settings,
  // never by a file the user may write.
  const QString key = ShellConfig::ReadStringM(QStringLiteral("Program"), QStringLiteral("UpdatePublicKey"), QString());
  return key.isEmpty() ? BuiltInUpdatePublicKey() : key;
}

TFUpdate::TFUpdate(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FUpdate"));
  setWindowTitle(QStringLiteral("Update"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto *grid = new QGridLayout(this);
  LOldVersion = new QLabel(QStringLiteral("Aktuelle Version"), this);
  LOldVersion->setObjectName(QStringLiteral("LOldVersion"));
  EOldVersion = new QLineEdit(this);
  EOldVersion->setObjectName(QStringLiteral("EOldVersion"));
  EOldVersion->setReadOnly(true);
  LNewVersion = new QLabel(QStringLiteral("Neue Version"), this);
  LNewVersion->setObjectName(QStringLiteral("LNewVersion"));
  ENewVersion = new QLineEdit(this);
  ENewVersion->setObjectName(QStringLiteral("ENewVersion"));
  ENewVersion->setReadOnly(true);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  LChecking = new QLabel(QStringLiteral("Automatisch prüfen"), this);
  LChecking->setObjectName(QStringLiteral("LChecking"));
  CBUpdate = new QComboBox(this);
  CBUpdate->setObjectName(QStringLiteral("CBUpdate"));
  CBUpdate->addItems({QStringLiteral("nie"), QStringLiteral("monatlich"), QStringLiteral("wöchentlich"),
                      QStringLiteral("täglich"), QStringLiteral("bei jedem Start")});
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  BClose = new QPushButton(QStringLiteral("Schließen"), this);
  BClose->setObjectName(QStringLiteral("BClose"));
  BUpdate = new QPushButton(QStringLiteral("Update"), this);
  BUpdate->setObjectName(QStringLiteral("BUpdate"));
  BUpdate->setToolTip(QStringLiteral("Führt ein Update durch. Benötigt dazu ausreichende Rechte."));
  grid->addWidget(LOldVersion, 0, 0);
  grid->addWidget(EOldVersion, 0, 1);
  grid->addWidget(LNewVersion, 1, 0);
  grid->addWidget(ENewVersion, 1, 1);
  grid->addWidget(Memo, 2, 0, 1, 2);
  grid->addWidget(LChecking, 3, 0);
  grid->addWidget(CBUpdate, 3, 1);
  grid->addWidget(ProgressBar, 4, 0, 1, 2);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BUpdate);
  buttons->addWidget(BClose);
  grid->addLayout(buttons, 5, 0, 1, 2);
  resize(480, 360);
  UpdateTimer = new QTimer(this);
  UpdateTimer->setInterval(50);
  UpdateTimer->setSingleShot(true);
  connect(UpdateTimer, &QTimer::timeout, this, [this] {
    UpdateTimer->stop();
    CheckForNewVersion();
  });
  connect(BClose, &QPushButton::clicked, this, &QDialog::close);
  connect(BUpdate, &QPushButton::clicked, this, &TFUpdate::BUpdateClick);
  FDownload = new TFDownload(this);
  ShellConfig::ApplyFonts(this);
}

TFUpdate::~TFUpdate() {
  if (FUpdate == this)
    FUpdate = nullptr;
}

void TFUpdate::SetLanguage() {
  ShellConfig::SetLanguageInForm(this, QStringLiteral("Update"));
  const struct {
    const char *key;
    QString *text;
    const char *def;
  } texts[] = {
      {"LNGUnpackError", &LNGUnpackError, "Fehler beim Entpacken"},
      {"LNGDownloadError", &LNGDownloadError, "Download fehlgeschlagen"},
      {"LNGNoInternetConnection", &LNGNoInternetConnection, "Keine Internetverbindung"},
      {"LNGStartSetup", &LNGStartSetup,
       "Starten Sie Setup.exe über die blinkende Benutzerkontensteuerung auf der Taskleiste."},
      {"LNGNotNewer", &LNGNotNewer,
       "Die angebotene Version %s ist nicht neuer als die installierte; das Update wird nicht eingespielt."},
      {"LNGVersionOf", &LNGVersionOf, "%s vom %s"},
      {"LNGNoArchive", &LNGNoArchive, "%s ist kein ZIP-Archiv."},
      {"LNGBadEntries", &LNGBadEntries, "Das Archiv %s enthält fehlerhafte Einträge."},
      {"LNGSetupMissing", &LNGSetupMissing, "Das Programm %s fehlt; das Update kann nicht eingespielt werden."},
      {"LNGSetupNotStarted", &LNGSetupNotStarted, "%s konnte nicht gestartet werden."},
  };
  for (const auto &t : texts) {
    const QString v = ShellConfig::LanguageText(QLatin1String(t.key));
    *t.text = v.isEmpty() ? QString::fromUtf8(t.def) : v;
  }
  // The download dialog reads its own section, which replaces the list the texts above came from.
  if (FDownload)
    FDownload->SetLanguage();
  if (!EOldVersion->text().isEmpty())
    EOldVersion->setText(VersionLine());
}

void TFUpdate::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  SetLanguage();
  DestDir = WithTrailingDelimiter(QCoreApplication::applicationDirPath());
  UpdateTimer->start();
}

void TFUpdate::SaveSchedule() {
  ShellConfig::WriteIntegerU(QStringLiteral("Program"), QStringLiteral("Update"), CBUpdate->currentIndex());
}

void TFUpdate::closeEvent(QCloseEvent *event) {
  SaveSchedule();
  QDialog::closeEvent(event);
}

void TFUpdate::done(int r) {
  SaveSchedule();
  QDialog::done(r);
}

bool TFUpdate::CheckForNewVersion() {
  WaitCursor wait;
  EOldVersion->setText(VersionLine());
  ENewVersion->clear();
  Memo->clear();
  const QString file = ShellConfig::TempDir() + QStringLiteral("Version.txt");
  bool newer = false;
  QFile::remove(file); // an old file must not pass for this answer
  m_versionText.clear();
  if (DownloadURLToFile(UpdateFolderURL() + QStringLiteral("version.txt"), file)) {
    QFile f(file);
    if (f.size() < (1 << 20) && f.open(QIODevice::ReadOnly))
      m_versionText = QString::fromUtf8(f.readAll());
    const VersionFile version = VersionFile::Parse(m_versionText);
    ENewVersion->setText(version.displayLine);
    Memo->setPlainText(version.lines.join(QLatin1Char('\n')));
    newer = IsNewerVersion(version, QString::fromLatin1(VelmoraVersion), VelmoraBuildDate());
  } else {
    Memo->appendPlainText(LNGNoInternetConnection);
  }
  return newer;
}

void TFUpdate::CheckAutomatically() {
  const int schedule = ShellConfig::ReadIntegerU(QStringLiteral("Program"), QStringLiteral("Update"), 0);
  CBUpdate->setCurrentIndex(std::clamp(schedule, 0, 4));
  const int next = ShellConfig::ReadIntegerU(QStringLiteral("Program"), QStringLiteral("NextUpdate"), -1);
  const QDate today = Today ? Today() : QDate::currentDate();
  if (!UpdateSchedule::IsDue(schedule, next, today))
    return;
  ShellConfig::WriteIntegerU(QStringLiteral("Program"), QStringLiteral("NextUpdate"),
                             DayNumber(UpdateSchedule::NextCheck(schedule, today)));
  if (CheckForNewVersion())
    show();
}

bool TFUpdate::ExtractZipToDir(const QString &archive, const QString &folder) {
  try {
    TArZip zip;
    zip.Open(archive, true);
    // What is no archive, or one with entries the component could not read, is refused before
    // anything of it is unpacked or the program closes for it.
    if (!zip.IsZipFile())
      throw EZipError(ReplaceAll(LNGNoArchive, QStringLiteral("%s"), archive));
    if (zip.HasBadEntries())
      throw EZipError(ReplaceAll(LNGBadEntries, QStringLiteral("%s"), archive));
    zip.ExtractAll(folder);
    zip.Close();
    return true;
  } catch (const std::exception &e) {
    ErrorMsg(QString::fromUtf8(e.what()));
    return false;
  }
}

void TFUpdate::BUpdateClick() {
  WaitCursor wait;
  // Without a version file there is nothing to check a download against: the check found no
  // connection, and so does the download.
  if (m_versionText.isEmpty()) {
    Memo->appendPlainText(LNGDownloadError);
    ErrorMsg(LNGNoInternetConnection);
    return;
  }
  const VersionFile version = VersionFile::Parse(m_versionText);
  if (!IsNewerVersion(version, QString::fromLatin1(VelmoraVersion), VelmoraBuildDate())) {
    const QString problem = ReplaceAll(LNGNotNewer, QStringLiteral("%s"), version.displayLine);
    Memo->appendPlainText(problem);
    ErrorMsg(problem);
    return;
  }
  // A fresh folder of this download's own, which only the user may enter; a folder made for an
  // earlier attempt goes, and nothing else is ever removed.
  RemoveDownloadFolder();
  QByteArray folder = QFile::encodeName(ShellConfig::TempDir() + QStringLiteral("velmora-update-XXXXXX"));
  QDir().mkpath(ShellConfig::TempDir());
  if (!::mkdtemp(folder.data())) {
    Memo->appendPlainText(LNGDownloadError);
    return;
  }
  m_downloadFolder = QFile::decodeName(folder);
  SourceDir = m_downloadFolder + QLatin1Char('/');
  const auto failed = [this](const QString &text) {
    Memo->appendPlainText(text);
    RemoveDownloadFolder();
  };
  const QString archive = SourceDir + QStringLiteral("velmora.zip");
  if (!FDownload->GetInetFile(UpdateFolderURL() + QStringLiteral("velmora.zip"), archive, ProgressBar)) {
    failed(LNGDownloadError);
    return;
  }
  // Nothing downloaded runs before it is known to be the project's own release.
  const QString problem = VerifyArchive(archive, version, UpdatePublicKey());
  if (!problem.isEmpty()) {
    failed(problem);
    ErrorMsg(problem);
    return;
  }
  if (!ExtractZipToDir(archive, m_downloadFolder)) {
    failed(LNGUnpackError);
    return;
  }
  // setup checks the archive again on its own: it gets the version file beside it.
  PlatformFiles::TFileWriter versionFile(SourceDir + QStringLiteral("version.txt"));
  if (!versionFile.Open() || !versionFile.Write(m_versionText.toUtf8()) || !versionFile.Commit()) {
    failed(versionFile.Reason());
    return;
  }
  StartSetup();
  // setup copies from the folder after the program has ended; an unstarted one leaves nothing.
  if (!Stop)
    RemoveDownloadFolder();
}

void TFUpdate::RemoveDownloadFolder() {
  if (!m_downloadFolder.isEmpty())
    QDir(m_downloadFolder).removeRecursively();
  m_downloadFolder.clear();
}

void TFUpdate::StartSetup() {
  // The installed setup does the copy, never the one that came with the download: what runs with
  // administrator rights is what the administrator installed, and it checks the update itself.
  // setup's windows run as the user; setup asks for the password for its helper alone.
  const QString program = DestDir + QStringLiteral("setup");
  if (!QFileInfo(program).isFile()) {
    ErrorMsg(ReplaceAll(LNGSetupMissing, QStringLiteral("%s"), program));
    close();
    return;
  }
  // The arguments pass as a list, each as it is: a folder's quotes and blanks are its own.
  const QStringList params{QStringLiteral("-Update"), DestDir, SourceDir, QString::fromLatin1(VelmoraVersion)};
  QMessageBox info(QMessageBox::Information, windowTitle(), LNGStartSetup, QMessageBox::NoButton, this);
  info.setModal(false);
  info.show();
  QApplication::processEvents();
  const bool started = Launcher().StartDetached(program, params, DestDir);
  info.hide();
  if (!started)
    ErrorMsg(ReplaceAll(LNGSetupNotStarted, QStringLiteral("%s"), program));
  Stop = started;
  close();
}
