/*
 * Runs setup's interactive form, which collects the choices, does the user's part of the work
 * itself and hands the rest to HelperClient with a list of arguments. Installing makes the user's
 * folder and shortcuts first and then runs the helper; uninstalling runs the helper first and then
 * removes what the user has. Both write to the log window Memo and leave in Memo->Installation
 * what closing it does. NachDir is shared state and must be set before UnPortApp is called. The
 * language file is read at the first paint or by choice and refills the controls by object name.
 */
#include "setup/TFSetup.h"

#include "config/store/SystemTexts.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/MessageTexts.h"
#include "platform/Registry.h"
#include "platform/SafeFiles.h"
#include "platform/StringList.h"
#include "platform/FileAccess.h"
#include "setup/DesktopAssociations.h"
#include "setup/HelperClient.h"
#include "setup/SetupUtils.h"
#include "setup/TFMemo.h"
#include "setup/core/HelperProtocol.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStorageInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace vsetup;

namespace {
const QString kProgram = QStringLiteral("Velmora");
const QString kSetup = QStringLiteral("setup");
const QString kLink = QStringLiteral("Velmora.desktop");
const QString kMachineIni = QStringLiteral("VelMachine.ini");

QString Slash(const QString &s) { return IncludeTrailingDelimiter(s); }

// Climbs from a path to the nearest folder that exists, because the file system of a folder still
// to be made can be asked of its parent alone. With nothing but /opt present, /opt/Velmora/Data
// gives /opt. The climb ends where a path is its own parent, as "/" is.
QString ExistingAncestor(QString path) {
  while (!path.isEmpty() && !QFileInfo::exists(path)) {
    const QString up = QFileInfo(path).path();
    if (up == path)
      break;
    path = up;
  }
  return path;
}

// The form's places are those of a small 8-point font; larger fonts stretch them alike.
double gScaleX = 1, gScaleY = 1;
// Rounds to the nearest pixel. With an average character width of 8 the scale is 8 / 5.0 = 1.6,
// and SX(504) gives 806.
int SX(int v) { return int(std::lround(v * gScaleX)); }
int SY(int v) { return int(std::lround(v * gScaleY)); }

// Without a width the widget takes its own preferred size; with a width but no height, the height
// comes from the size hint, so an edit field suits its font. Both scales must be set before the
// first call.
template <class T> T *Place(T *w, int left, int top, int width = -1, int height = -1) {
  w->move(SX(left), SY(top));
  if (width > 0)
    w->resize(SX(width), height > 0 ? SY(height) : w->sizeHint().height());
  else
    w->adjustSize();
  return w;
}

} // namespace

TFSetup::TFSetup(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FSetup"));
  setWindowTitle(QStringLiteral("Setup für Velmora"));
  const QFontMetrics fm(font());
  // The lower bound of 1.0 keeps a font smaller than the design's from shrinking the form. A font
  // 18 pixels high gives 18 / 13.0 = 1.38, and the form's 236 become 327.
  gScaleX = std::max(1.0, fm.averageCharWidth() / 5.0);
  gScaleY = std::max(1.0, fm.height() / 13.0);
  setFixedSize(SX(504), SY(236));
  LFolder = Place(new QLabel(QStringLiteral("Installationsordner - lokal oder im Netz"), this), 16, 16);
  LFolder->setObjectName(QStringLiteral("LFolder"));
  EFolder = Place(new QLineEdit(this), 32, 40, 321);
  EFolder->setObjectName(QStringLiteral("EFolder"));
  SBOrdner = Place(new QToolButton(this), 368, 40, 23, 23);
  SBOrdner->setObjectName(QStringLiteral("SBOrdner"));
  SBOrdner->setText(QStringLiteral("..."));
  RGRegOrIni = Place(new QGroupBox(QStringLiteral(" Konfigurationseinstellungen "), this), 16, 72, 169, 73);
  RGRegOrIni->setObjectName(QStringLiteral("RGRegOrIni"));
  auto *rg = new QVBoxLayout(RGRegOrIni);
  RGRegOrIniItems[0] = new QRadioButton(QStringLiteral("in Registry speichern"), RGRegOrIni);
  RGRegOrIniItems[1] = new QRadioButton(QStringLiteral("in INI-Dateien speichern"), RGRegOrIni);
  for (QRadioButton *b : RGRegOrIniItems) {
    rg->addWidget(b);
    // The slot hangs on clicked, which setChecked does not emit. Code that changes the choice must
    // therefore enable or disable the dependent fields itself, as CBPortableApplicationClick does.
    connect(b, &QRadioButton::clicked, this, &TFSetup::RGRegOrIniClick);
  }
  RGRegOrIniItems[0]->setChecked(true);
  CBStartmenu = Place(new QCheckBox(QStringLiteral("Eintrag in das Startmenü erzeugen"), this), 200, 80);
  CBStartmenu->setObjectName(QStringLiteral("CBStartmenu"));
  CBStartmenu->setChecked(true);
  CBDesktopSymbol = Place(new QCheckBox(QStringLiteral("Desktop-Symbol erzeugen"), this), 200, 104);
  CBDesktopSymbol->setObjectName(QStringLiteral("CBDesktopSymbol"));
  CBDesktopSymbol->setChecked(true);
  CBPortableApplication = Place(new QCheckBox(QStringLiteral("Portable Anwendung / USB-Stick"), this), 200, 128);
  CBPortableApplication->setObjectName(QStringLiteral("CBPortableApplication"));
  LHint1 =
      Place(new QLabel(QStringLiteral("Ordner zur Speicherung benutzerspezifischer Einstellungen"), this), 16, 160);
  LHint1->setObjectName(QStringLiteral("LHint1"));
  LHint2 = Place(new QLabel(QStringLiteral("Permanentes Schreibrecht für Benutzer, %Username% im Pfad möglich"), this),
                 16, 176);
  LHint2->setObjectName(QStringLiteral("LHint2"));
  EUserfolder = Place(new QLineEdit(this), 32, 200, 321);
  EUserfolder->setObjectName(QStringLiteral("EUserfolder"));
  // Matches the registry choice preset above; the field opens when INI files are chosen.
  EUserfolder->setEnabled(false);
  SBUserIni = Place(new QToolButton(this), 368, 200, 23, 23);
  SBUserIni->setObjectName(QStringLiteral("SBUserIni"));
  SBUserIni->setText(QStringLiteral("..."));
  SBUserIni->setEnabled(false);
  BInstall = Place(new QPushButton(QStringLiteral("Installieren"), this), 416, 32, 75, 25);
  BInstall->setObjectName(QStringLiteral("BInstall"));
  BDeinstall = Place(new QPushButton(QStringLiteral("Deinstallieren"), this), 416, 76, 75, 25);
  BDeinstall->setObjectName(QStringLiteral("BDeinstall"));
  BLanguage = Place(new QPushButton(QStringLiteral("Language"), this), 416, 120, 75, 25);
  BLanguage->setObjectName(QStringLiteral("BLanguage"));
  BClose = Place(new QPushButton(QStringLiteral("Beenden"), this), 416, 164, 75, 25);
  BClose->setObjectName(QStringLiteral("BClose"));
  // A button whose text needs more than the designed 75 units grows to its size hint, with its
  // left edge kept.
  for (QPushButton *b : {BInstall, BDeinstall, BLanguage, BClose})
    if (b->sizeHint().width() > b->width())
      b->resize(b->sizeHint().width(), b->height());

  connect(CBPortableApplication, &QCheckBox::clicked, this, &TFSetup::CBPortableApplicationClick);
  connect(SBOrdner, &QToolButton::clicked, this, &TFSetup::SBOrdnerClick);
  connect(SBUserIni, &QToolButton::clicked, this, &TFSetup::SBOrdnerClick);
  connect(BInstall, &QPushButton::clicked, this, &TFSetup::BInstallClick);
  connect(BDeinstall, &QPushButton::clicked, this, &TFSetup::BDeinstallClick);
  connect(BLanguage, &QPushButton::clicked, this, &TFSetup::BLanguageClick);
  connect(BClose, &QPushButton::clicked, this, &TFSetup::BCloseClick);

  // Owned by the form, but a window of its own because of its dialog flag. It stays hidden until
  // ShowLog.
  Memo = new TFMemo(this);
  Memo->hide();

  SourceFolder = SetupFolder();
  // The folder shared by all users comes first, the user's own is the fallback when there is none.
  // The desktop folder is found the same way.
  QString startMenu = GetSpecialFolder(CSIDL_COMMON_STARTMENU);
  if (startMenu.isEmpty())
    startMenu = GetSpecialFolder(CSIDL_STARTMENU);
  // The desktop's menu folder holds its entries directly.
  StartmenueProgrammeVerzeichnis = Slash(startMenu);
  QString desktop = GetSpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  if (desktop.isEmpty())
    desktop = GetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
  DesktopVerzeichnis = Slash(desktop);
  Dir = Slash(GetSpecialFolder(CSIDL_PROGRAM_FILES)) + kProgram + QLatin1Char('/');
  // A setup folder that begins with two backslashes, as a network path does, is itself the
  // proposed target.
  if (SetupFolder().startsWith(QLatin1String("\\\\")))
    Dir = SetupFolder();
  EFolder->setText(Dir);
  EUserfolder->setText(GibAnwendungsdatenOrdner());
  // Without a primary screen the window system chooses the place.
  if (const QScreen *s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

TFSetup::~TFSetup() = default;

// 0 stands for the registry, 1 for INI files.
int TFSetup::RegOrIniIndex() const { return RGRegOrIniItems[1]->isChecked() ? 1 : 0; }

// An index other than 1 selects the registry.
void TFSetup::SetRegOrIniIndex(int index) { RGRegOrIniItems[index == 1 ? 1 : 0]->setChecked(true); }

void TFSetup::Log(const QString &line) { Memo->GibAus(line); }

void TFSetup::ShowLog() {
  Memo->show();
  Memo->raise();
}

// Proposes the folder for the user's settings from the present state of the portable box, so
// callers change the box first. In the other case the user's name is replaced by a placeholder,
// which ReplaceUsername turns back: for the user anna, /home/anna/.config/Velmora/ becomes
// /home/%Username%/.config/Velmora/.
QString TFSetup::GibAnwendungsdatenOrdner() const {
  if (CBPortableApplication->isChecked())
    return EFolder->text() + QStringLiteral("Data/");
  QString folder = GetSpecialFolder(CSIDL_APPDATA) + QStringLiteral("/Velmora/");
  // The user's name only as a whole path component, so other folders keep their names.
  const QString user = GetUsername();
  if (!user.isEmpty()) {
    QStringList parts = folder.split(QLatin1Char('/'));
    // The first component equal to the name is replaced, a later one stays. A folder such as
    // /home/annabel does not match anna.
    const qsizetype at = parts.indexOf(user);
    if (at >= 0) {
      parts[at] = QStringLiteral("%Username%");
      folder = parts.join(QLatin1Char('/'));
    }
  }
  return folder;
}

QString TFSetup::GetUsername() { return vsetup::GetUsername(); }

// Replaces the first path component that is the placeholder, in upper or lower case. A placeholder
// inside a longer component, as in %Username%-old, stays as it is.
QString TFSetup::ReplaceUsername(const QString &text) {
  QStringList parts = text.split(QLatin1Char('/'));
  for (QString &p : parts)
    if (p.compare(QLatin1String("%USERNAME%"), Qt::CaseInsensitive) == 0) {
      p = GetUsername();
      break;
    }
  return parts.join(QLatin1Char('/'));
}

// Turns a path into one relative to NachDir, so that a portable installation still finds it when
// its medium is mounted elsewhere. The path comes back unchanged when the installation is not
// portable, when either path is not absolute, or when the two lie on different file systems. The
// result has no trailing slash.
QString TFSetup::UnPortApp(const QString &path) const {
  if (!CBPortableApplication->isChecked() || path.isEmpty())
    return path;
  // The "drive" of a portable installation is the file system it lives on.
  const QString a = QDir::cleanPath(NachDir), b = QDir::cleanPath(path);
  if (!a.startsWith(QLatin1Char('/')) || !b.startsWith(QLatin1Char('/')))
    return path;
  // Target folders may not exist yet, so the nearest existing ancestor of each is asked for its
  // file system.
  if (QStorageInfo(ExistingAncestor(a)).rootPath() != QStorageInfo(ExistingAncestor(b)).rootPath())
    return path;
  const QStringList pa = a.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  const QStringList pb = b.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  qsizetype k = 0;
  // Counts the leading components both paths share; each one left in NachDir becomes "../" and
  // each one left in the path is appended. From /media/stick/Velmora, the path
  // /media/stick/Velmora/Data shares three and gives "Data", while /media/stick/docs shares two
  // and gives "../docs".
  while (k < pa.size() && k < pb.size() && pa[k] == pb[k])
    ++k;
  QString result;
  for (qsizetype i = k; i < pa.size(); ++i)
    result += QStringLiteral("../");
  for (qsizetype i = k; i < pb.size(); ++i)
    result += pb[i] + QLatin1Char('/');
  // Each part was added with a slash behind it, so the last one goes. When both paths are equal
  // the result is empty and there is nothing to cut.
  if (result.endsWith(QLatin1Char('/')))
    result.chop(1);
  return result;
}

// A portable installation keeps its settings in INI files, so choosing the registry takes the
// portable mark away. The user's folder can be edited with INI files alone.
void TFSetup::RGRegOrIniClick() {
  const bool ini = RegOrIniIndex() == 1;
  if (!ini)
    CBPortableApplication->setChecked(false);
  EUserfolder->setEnabled(ini);
  SBUserIni->setEnabled(ini);
}

void TFSetup::CBPortableApplicationClick() {
  if (CBPortableApplication->isChecked()) {
    // Portable implies INI files with a fixed Data folder below the target, so the choice is set
    // here and the folder fields are locked.
    SetRegOrIniIndex(1);
    EUserfolder->setEnabled(false);
    SBUserIni->setEnabled(false);
  } else {
    // The INI choice is still set from before, so this call opens the folder fields again.
    RGRegOrIniClick();
  }
  // Comes last in both cases, because the proposal depends on the state of the box.
  EUserfolder->setText(GibAnwendungsdatenOrdner());
}

// Serves both folder buttons and tells them apart by the sender, so it must run as a slot of one
// of them. Cancelling the dialog changes nothing.
void TFSetup::SBOrdnerClick() {
  const bool user = sender() == SBUserIni;
  const QString start = user ? ReplaceUsername(EUserfolder->text()) : Dir;
  const QString chosen = Dialogs().SelectFolder(QString(), start, this);
  if (chosen.isEmpty())
    return;
  Dir = Slash(chosen);
  if (!user) {
    // The program gets a folder of its own: choosing /opt gives /opt/Velmora/, while /opt/Velmora
    // is not extended a second time.
    if (!Dir.contains(kProgram))
      Dir += kProgram + QLatin1Char('/');
    EFolder->setText(Dir);
    // The portable Data folder follows the target folder.
    if (CBPortableApplication->isChecked())
      EUserfolder->setText(Dir + QStringLiteral("Data/"));
  } else {
    EUserfolder->setText(Dir);
  }
}

// A failure is logged and not reported to the caller, which has to check for the folder
// afterwards, as BInstallClick does.
void TFSetup::CreateDirectories(const QString &folder) {
  if (IsFolder(folder)) {
    Log(Texts.LNGDirectoryExists + QLatin1Char(' ') + folder);
  } else {
    Log(Texts.LNGCreateDirectory + QLatin1Char(' ') + folder);
    QString why;
    if (!MakeFolders(folder, &why))
      Log(why);
  }
}

// The helper's failures are the installer's error boxes.
void TFSetup::ShowErrors(const QStringList &errors) {
  for (const QString &e : errors)
    MessageDlg(e, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
}

// Installs in three stages: checks that may still return with nothing installed, the user's folder
// and shortcuts made in this process, then the helper for the program itself. A failed shortcut
// does not stop the installation, but it sets Fehler, and then closing the log does not start the
// program. A portable installation skips the question about administrator rights.
void TFSetup::BInstallClick() {
  if (!CBPortableApplication->isChecked() && !WithAdministratorRights() &&
      MessageDlg(Texts.LNGNoAdministrator, TMsgDlgType::mtWarning, mbYes | mbNo, TMsgDlgBtn(0), this) != mrYes)
    return;
  const QString S = Slash(SourceFolder);
  if (EFolder->text().trimmed().isEmpty()) {
    MessageDlg(Texts.LNGSpecifyInstallationfolder, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
    return;
  }
  // A relative entry counts from the current directory. The absolute form with its trailing slash
  // is needed below, where names are appended directly and UnPortApp compares paths.
  NachDir = Slash(QDir::cleanPath(QDir::current().absoluteFilePath(EFolder->text().trimmed())));
  const bool portable = CBPortableApplication->isChecked();
  const bool ini = portable || RegOrIniIndex() == 1;
  // The folder for the user's own files is the user's: made here, with the user's rights.
  QString U;
  if (ini) {
    // U is the real folder of this user, with the placeholder replaced, because it is about to be
    // created.
    U = portable ? NachDir + QStringLiteral("Data/") : ReplaceUsername(Slash(EUserfolder->text()));
    if (!portable) {
      CreateDirectories(U);
      // CreateDirectories only logs a failure, so the result is checked here, before shortcuts are
      // written or the helper runs.
      if (!IsFolder(U)) {
        MessageDlg(Texts.LNGUserFolder, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
        return;
      }
    }
  }
  ShowLog();
  // Each installation counts its own errors: one that failed before can be tried again.
  Fehler = false;

  // The user's shortcuts, in the user's folders; taken back when nothing is installed.
  ShellLink.ProgramFile = NachDir + kProgram;
  // Remembers the shortcuts that were really written, so that a failed installation removes these
  // and no others.
  QStringList written;
  const auto writeLink = [&](const QString &linkFile) {
    ShellLink.LinkFile = linkFile;
    ShellLink.WorkingDirectory.clear();
    if (ShellLink.Write()) {
      written << linkFile;
    } else {
      Log(FormatS(Texts.LNGLinkNotWritten, linkFile, ShellLink.Reason));
      Fehler = true;
    }
  };
  if (CBDesktopSymbol->isChecked()) {
    MakeFolders(DesktopVerzeichnis);
    Log(Texts.LNGCreate + QLatin1Char(' ') + Texts.LNGDesktopLink + QLatin1Char(' ') + DesktopVerzeichnis + kLink);
    writeLink(DesktopVerzeichnis + kLink);
  }
  if (CBStartmenu->isChecked()) {
    MakeFolders(StartmenueProgrammeVerzeichnis);
    Log(Texts.LNGCreate + QLatin1Char(' ') + Texts.LNGItemInProgramMenu + QLatin1Char(' ') +
        StartmenueProgrammeVerzeichnis + kLink);
    writeLink(StartmenueProgrammeVerzeichnis + kLink);
  }

  // The language file is the installation's own copy once it is installed.
  QString language = Sprachdatei;
  // A language file from the medium's languages folder is named by its future place. With the
  // medium at /media/cd/ and the target /opt/Velmora/, /media/cd/languages/english.ini becomes
  // /opt/Velmora/languages/english.ini. A file from elsewhere keeps its path.
  if (!language.isEmpty() && ExtractFilePath(language) == S + QStringLiteral("languages/"))
    language = NachDir + QStringLiteral("languages/") + ExtractFileName(language);
  // Unlike U, this value keeps the placeholder for the user's name. UserConfigFiles replaces it
  // when it reads the folder back from the machine INI.
  const QString home = portable ? U : Slash(EUserfolder->text());
  // Built after the shortcuts, so that the log text passed with --head already holds their lines.
  // UnPortApp makes the language file and home folder relative in a portable installation and
  // leaves them alone otherwise.
  QStringList args{QString::fromLatin1(helper::kInstall),
                   QStringLiteral("--medium"),
                   S,
                   QStringLiteral("--target"),
                   NachDir,
                   QStringLiteral("--language-value"),
                   UnPortApp(language),
                   QStringLiteral("--head"),
                   Memo->MInstallation->toPlainText()};
  if (ini)
    args << QStringLiteral("--ini") << QStringLiteral("--home") << UnPortApp(home);
  if (portable)
    args << QStringLiteral("--portable");
  // The helper gets the file the texts were really read from, at its present place, not the future
  // path worked out above.
  if (!ReadLanguageFile.isEmpty())
    args << QStringLiteral("--language") << ReadLanguageFile;
  const HelperClient::Result r =
      HelperClient::Run(args, HelperClient::NeedsRoot(NachDir), Texts, [this](const QString &line) { Log(line); });
  // In these cases there is no installed program the shortcuts could start, so they are removed
  // and the method ends with Fehler set.
  if (!r.Ran() || r.code == helper::kRefused || r.code == helper::kNoFolder || r.code == helper::kProgramNotCopied) {
    for (const QString &link : written)
      DeleteFile(link);
    if (!r.why.isEmpty())
      MessageDlg(r.why, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
    ShowErrors(r.errors);
    // Empties the log completely, header included, unlike TFMemo::Clear.
    if (r.code == helper::kProgramNotCopied)
      Memo->MInstallation->clear();
    Fehler = true;
    return;
  }
  ShowErrors(r.errors);
  // From here on the program is in place. Another result still counts as an error, but the
  // shortcuts stay.
  if (r.code != helper::kDone)
    Fehler = true;
  Sprachdatei = language;
  if (ini)
    EUserfolder->setText(home);
  Memo->ProgramFolder = NachDir;
  // Fehler also covers shortcuts that could not be written, so the program starts on closing after
  // a run without errors alone.
  if (!Fehler)
    Memo->Installation = 0;
}

// Collects candidate folders in order of preference and returns the first that is an installation.
QString TFSetup::FindInstallation() {
  // Only an installation that setup made counts: the folder this setup runs from when it is one
  // (never an installation medium), else the one a shortcut of the user's names, else the
  // proposed installation folder. Which one is removed, the uninstaller asks before.
  QStringList candidates{Slash(SourceFolder)};
  for (const QString &link : {DesktopVerzeichnis + kLink, StartmenueProgrammeVerzeichnis + kLink}) {
    ShellLink.LinkFile = link;
    ShellLink.Read();
    if (const QString folder = ExtractFilePath(ShellLink.ProgramFile); !folder.isEmpty())
      candidates << folder;
  }
  candidates << Slash(EFolder->text());
  // Relative candidates are passed over. The cleaned path with one trailing slash matters to
  // BDeinstallClick, which appends the program's name and compares the result with the shortcuts'
  // targets.
  for (const QString &c : candidates)
    if (c.startsWith(QLatin1Char('/')) && IsInstalled(c, Texts))
      return Slash(QDir::cleanPath(c));
  return QString();
}

// A missing file is passed over without a log line, so callers may hand in paths that need not
// exist. Folders are left alone.
void TFSetup::DeleteFileLogged(const QString &description, const QString &path) {
  if (!Exists(path) || IsFolder(path))
    return;
  Log(Texts.LNGDelete + QLatin1Char(' ') + (description.isEmpty() ? QString() : description + QLatin1Char(' ')) + path);
  // A link is removed itself; what it points at stays.
  if (!DeleteFile(path))
    Log(FormatS(Texts.LNGCanNotDelete, path));
}

// Reads the user's folder from the machine INI and returns three file paths in it, whether or not
// the files exist. Without a machine INI the list is empty.
QStringList TFSetup::UserConfigFiles(const QString &folder) {
  // The machine INI is found without regard to the case of its name.
  QString machine;
  for (const QString &name : Files(folder))
    if (name.compare(kMachineIni, Qt::CaseInsensitive) == 0)
      machine = Slash(folder) + name;
  if (machine.isEmpty())
    return {};
  QString U;
  try {
    // The default stands for a missing entry and is treated as a folder name like any other. It
    // ends up as a subfolder <nix> of the installation, where DeleteFileLogged normally finds
    // nothing to delete.
    U = IniFile(machine).ReadString(QStringLiteral("User"), QStringLiteral("HomeDir"), QStringLiteral("<nix>"));
  } catch (const std::exception &) {
    U = QStringLiteral("<nix>");
  }
  U = Slash(ReplaceUsername(U));
  // A relative entry counts from the installation folder, the reverse of UnPortApp: "Data" in
  // /media/stick/Velmora/ gives /media/stick/Velmora/Data/.
  if (QFileInfo(U).isRelative())
    U = Slash(QDir(Slash(folder)).absoluteFilePath(U));
  QStringList files;
  for (const char *name : {"VelUser.ini", "VelPascalCol.ini", "VelHTMLCol.ini"})
    files << U + QLatin1String(name);
  return files;
}

void TFSetup::DeleteRegistry() {
  // The user's own keys and desktop files; the machine's go with the installation.
  for (const char *key : {"\\Software\\Velmora", "\\Software\\Classes\\Velmora"}) {
    // Each key has its own try block, so a failure with one does not keep the other or the desktop
    // files from being removed. Failures are not logged.
    try {
      Registry reg(RootKey::HKEY_CURRENT_USER);
      reg.DeleteKey(QLatin1String(key));
    } catch (const std::exception &) {
    }
  }
  try {
    DesktopAssociations::RemoveAll();
  } catch (const std::exception &) {
  }
}

// Finds the installation, asks, lets the helper remove it and then clears away what belongs to the
// user. The order matters: the machine INI names the user's files and must be read while it is
// still there.
void TFSetup::BDeinstallClick() {
  if (!CBPortableApplication->isChecked() && !WithAdministratorRights() &&
      MessageDlg(Texts.LNGNoAdministrator, TMsgDlgType::mtWarning, mbYes | mbNo, TMsgDlgBtn(0), this) != mrYes)
    return;
  const QString F = FindInstallation();
  if (F.isEmpty()) {
    MessageDlg(Texts.LNGNoInstallationFound, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
    return;
  }
  if (MessageDlg(FormatS(Texts.LNGAskUninstall, F), TMsgDlgType::mtConfirmation, mbYes | mbNo, TMsgDlgBtn(0), this) !=
      mrYes)
    return;
  NachDir = F;
  // The user's configuration files named by the installation's machine INI, read before the
  // helper removes it.
  const QStringList userFiles = UserConfigFiles(F);
  // Closing the log now reports an uninstallation instead of starting a program. The value goes
  // back to 2 below if the helper did not run or refused.
  Memo->Installation = 1;
  ShowLog();
  QStringList args{QString::fromLatin1(helper::kUninstall), QStringLiteral("--target"), F};
  if (!ReadLanguageFile.isEmpty())
    args << QStringLiteral("--language") << ReadLanguageFile;
  const HelperClient::Result r =
      HelperClient::Run(args, HelperClient::NeedsRoot(F), Texts, [this](const QString &line) { Log(line); });
  if (!r.why.isEmpty())
    MessageDlg(r.why, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
  ShowErrors(r.errors);
  // Other failures do not end the method: the user's shortcuts, files and keys are removed even
  // after an incomplete uninstallation.
  if (!r.Ran() || r.code == helper::kRefused) {
    Memo->Installation = 2;
    return;
  }
  // What the user has of it goes with the user's rights: the shortcuts that name its program,
  // the configuration files, the user's keys.
  for (const auto &[description, link] :
       {std::pair{Texts.LNGDesktopLink, DesktopVerzeichnis + kLink},
        std::pair{Texts.LNGItemInProgramMenu, StartmenueProgrammeVerzeichnis + kLink}}) {
    ShellLink.LinkFile = link;
    ShellLink.Read();
    // A shortcut to another installation stays. With F as /opt/Velmora/, the one to be deleted
    // must name /opt/Velmora/Velmora.
    if (ShellLink.ProgramFile == F + kProgram)
      DeleteFileLogged(description, link);
  }
  for (const QString &file : userFiles)
    DeleteFileLogged(Texts.LNGConfigurationfile, file);
  DeleteRegistry();
}

void TFSetup::BLanguageClick() {
  FileDialogRequest r;
  r.initialDir = SetupFolder() + QStringLiteral("languages");
  r.fileName = QStringLiteral("*.ini");
  r.filter = QStringLiteral("*.ini|*.ini|*.*|*.*");
  r.parent = this;
  const FileDialogResult res = Dialogs().OpenFile(r);
  if (!res.accepted || res.files.isEmpty())
    return;
  // Replaced after the dialog was accepted, so cancelling keeps the present language.
  Sprachdatei = res.files.first();
  LiesSprachDatei();
}

void TFSetup::BCloseClick() { close(); }

// The first paint loads the default language, once the form and its windows are built.
void TFSetup::paintEvent(QPaintEvent *event) {
  QWidget::paintEvent(event);
  if (!Starting)
    return;
  // Cleared before the language is read, because the new texts cause further paint events that
  // must not start the loading again.
  Starting = false;
  Sprachdatei = GetDefaultLanguageFile();
  if (QFileInfo(Sprachdatei).isFile())
    LiesSprachDatei();
  else
    Sprachdatei.clear();
}

// Reads Sprachdatei and passes its values to this form, the log window, the job windows and Texts.
// A missing file leaves everything as it is. An exception ends up as a line in the log, and texts
// set before it stay set.
void TFSetup::LiesSprachDatei() {
  if (Sprachdatei.isEmpty() || !QFileInfo(Sprachdatei).isFile())
    return;
  // The override cursor is a stack in Qt, so each call needs its restore. The catch block lets a
  // failed reading get there, too.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The message boxes' titles and buttons and Qt's file dialog follow the language, too.
    SystemTexts::SwitchLanguage(Sprachdatei);
    StringList values, common;
    LanguageValues(QString::fromUtf8(PlatformFiles::ReadBounded(Sprachdatei)), values, &common);
    MessageTexts::SetFrom(common); // why a file could not be copied, in the log's language
    SetzeSpracheImFormular(values, this);
    SetzeSpracheImFormular(values, Memo);
    LNGLiesUnit(values);
    // A log that holds no more than its first line takes the new one.
    const bool untouched = Memo->MInstallation->toPlainText() == Memo->Header + QLatin1Char('\n');
    // The header changes after the comparison, which needs the old one to recognise an untouched
    // log, and after LNGLiesUnit, which supplies the new one.
    Memo->Header = Texts.LNGInstallationHeader;
    if (untouched)
      Memo->Clear();
    // The job windows take their controls' texts; their captions are their own.
    for (QWidget *form : m_jobForms) {
      // SetzeSpracheImFormular would give the form the main window's caption, so its own is kept
      // aside and put back.
      const QString caption = form->windowTitle();
      SetzeSpracheImFormular(values, form);
      form->setWindowTitle(caption);
    }
    // Set late, so a file that fails while being read does not become the one the helper is told
    // to use.
    ReadLanguageFile = Sprachdatei;
    emit LanguageRead();
    // Measures the controls and therefore runs after they have their new texts.
    FitTexts();
  } catch (const std::exception &e) {
    Log(QString::fromUtf8(e.what()));
  }
  QApplication::restoreOverrideCursor();
}

void TFSetup::AddJobForm(QWidget *form) { m_jobForms << form; }

// Looks up each named child by its object name, with ".Hint" for a tool tip and ".Items" for a
// list. An empty value leaves the present text, so an incomplete language file does not blank a
// control. Renaming an object breaks its translation.
void TFSetup::SetzeSpracheImFormular(const StringList &values, QWidget *form) {
  const auto value = [&values](const QString &key) { return values.Values(key); };
  const QString caption = value(QStringLiteral("Caption"));
  if (!caption.isEmpty())
    form->setWindowTitle(caption);
  for (QWidget *w : form->findChildren<QWidget *>()) {
    const QString n = w->objectName();
    // Children without a name have no key. The two radio buttons of RGRegOrIni are among them and
    // get their texts through the group box below.
    if (n.isEmpty())
      continue;
    const QString text = value(n), hint = value(n + QStringLiteral(".Hint")),
                  items = value(n + QStringLiteral(".Items"));
    if (auto *b = qobject_cast<QPushButton *>(w)) {
      if (!hint.isEmpty())
        b->setToolTip(hint);
      if (!text.isEmpty())
        b->setText(text);
    } else if (auto *t = qobject_cast<QToolButton *>(w)) {
      // The text becomes the tool tip, since the button itself keeps showing "...".
      if (!text.isEmpty())
        t->setToolTip(text);
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
      // The content of an edit field is the user's entry, so only its tool tip is translated.
      if (!hint.isEmpty())
        e->setToolTip(hint);
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
      if (!hint.isEmpty())
        c->setToolTip(hint);
      if (!text.isEmpty())
        c->setText(text);
    } else if (auto *cb = qobject_cast<QComboBox *>(w)) {
      if (!hint.isEmpty())
        cb->setToolTip(hint);
      if (!items.isEmpty()) {
        StringList l;
        l.setCommaText(items);
        // Clearing the box loses the selection, so the index is kept and set again. The translated
        // items must stand in the same order as the old ones.
        const int index = cb->currentIndex();
        cb->clear();
        for (int i = 0; i < l.Count(); ++i)
          cb->addItem(l[i]);
        cb->setCurrentIndex(index);
      }
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
      if (!text.isEmpty())
        g->setTitle(text);
      if (g == RGRegOrIni && !items.isEmpty()) {
        StringList l;
        // The value is expected without its outer quotes: One","Two becomes "One","Two" and splits
        // into two texts, which may contain spaces. Surplus texts are ignored.
        l.setCommaText(QLatin1Char('"') + items + QLatin1Char('"'));
        for (int i = 0; i < 2 && i < l.Count(); ++i)
          RGRegOrIniItems[i]->setText(l[i]);
      }
    } else if (auto *r = qobject_cast<QRadioButton *>(w)) {
      if (!text.isEmpty())
        r->setText(text);
    } else if (auto *lb = qobject_cast<QLabel *>(w)) {
      if (!text.isEmpty())
        lb->setText(text);
    } else if (auto *lw = qobject_cast<QListWidget *>(w)) {
      if (!text.isEmpty()) {
        StringList l;
        l.setCommaText(text);
        lw->clear();
        for (int i = 0; i < l.Count(); ++i)
          lw->addItem(l[i]);
      }
    }
  }
}

// The form is laid out for the German texts; another language's may be longer. Each text takes
// its own width, the check boxes stand clear of the settings group, and the buttons' column and
// the window's right edge move as far to the right as the widest text needs.
void TFSetup::FitTexts() {
  // Each of these is a direct child placed by hand, with no layout that would resize it when its
  // text changes.
  for (QWidget *w : {static_cast<QWidget *>(LFolder), static_cast<QWidget *>(LHint1), static_cast<QWidget *>(LHint2),
                     static_cast<QWidget *>(CBStartmenu), static_cast<QWidget *>(CBDesktopSymbol),
                     static_cast<QWidget *>(CBPortableApplication)})
    w->adjustSize();
  // The group box can grow but never gets narrower again.
  RGRegOrIni->resize(std::max(RGRegOrIni->width(), RGRegOrIni->sizeHint().width()), RGRegOrIni->height());
  // At scale 1 the group's right edge is 16 + 169 - 1 = 184, and 184 + 15 = 199 leaves the boxes
  // at 200. Widened to 200 units its edge is at 215 and the boxes move to 230.
  const int boxes = std::max(SX(200), RGRegOrIni->geometry().right() + SX(15));
  for (QCheckBox *c : {CBStartmenu, CBDesktopSymbol, CBPortableApplication})
    c->move(boxes, c->y());
  int right = 0;
  // Direct children alone share the form's coordinates. The push buttons are left out because they
  // are what moves, and Memo because it is a window of its own.
  for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (!qobject_cast<QPushButton *>(w) && w != Memo)
      right = std::max(right, w->geometry().right());
  // Measured from the designed place 416, not from the present one, so repeated language changes
  // do not add up. At scale 1 a right edge of 390 gives no shift; one of 420 gives 420 + 25 - 416
  // = 29, which puts the buttons at 445 and makes the window 533 wide.
  const int shift = std::max(0, right + SX(25) - SX(416));
  for (QPushButton *b : {BInstall, BDeinstall, BLanguage, BClose})
    b->move(SX(416) + shift, b->y());
  setFixedSize(SX(504) + shift, height());
}

void TFSetup::LNGLiesUnit(const StringList &values) { Texts.ReadLanguage(values); }
