#pragma once
// The interactive installer and uninstaller of setup.
#include "setup/core/TSetupTexts.h"
#include "setup/core/TShellLink.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class StringList;
class TFMemo;

class TFSetup : public QWidget {
  Q_OBJECT
public:
  explicit TFSetup(QWidget *parent = nullptr);
  ~TFSetup() override;

  QLabel *LFolder;
  QLineEdit *EFolder;
  QToolButton *SBOrdner;
  QGroupBox *RGRegOrIni;
  QRadioButton *RGRegOrIniItems[2];
  QCheckBox *CBStartmenu;
  QCheckBox *CBDesktopSymbol;
  QCheckBox *CBPortableApplication;
  QLabel *LHint1;
  QLabel *LHint2;
  QLineEdit *EUserfolder;
  QToolButton *SBUserIni;
  QPushButton *BInstall;
  QPushButton *BDeinstall;
  QPushButton *BLanguage;
  QPushButton *BClose;

  TFMemo *Memo = nullptr; // the log window, FMemo

  QString Dir;
  QString StartmenueProgrammeVerzeichnis;
  QString DesktopVerzeichnis;
  QString NachDir;
  QString Sprachdatei;
  // The language file the texts were last read from (the helper reads the same); empty: none.
  QString ReadLanguageFile;
  bool Starting = true;
  bool Fehler = false;
  TShellLink ShellLink;
  TSetupTexts Texts;

  int RegOrIniIndex() const;
  void SetRegOrIniIndex(int index);

  void CreateDirectories(const QString &folder);
  QString GibAnwendungsdatenOrdner() const;
  static QString GetUsername();
  static QString ReplaceUsername(const QString &text);
  QString UnPortApp(const QString &path) const;

  // Uninstallation
  void DeleteFileLogged(const QString &description, const QString &path);
  // The user's configuration files that the machine INI of the installation names.
  QStringList UserConfigFiles(const QString &folder);
  // The user's own keys and desktop association files.
  void DeleteRegistry();
  // The installation to remove: one that setup made, with trailing "/"; empty when none is found.
  QString FindInstallation();

  // Language
  void LiesSprachDatei();
  void SetzeSpracheImFormular(const StringList &values, QWidget *form);
  void FitTexts();
  void LNGLiesUnit(const StringList &values);
  // A window of the command-line jobs that takes the language's control texts, too.
  void AddJobForm(QWidget *form);

  // The folder setup was started from (the installation source), with trailing "/".
  QString SourceFolder;

public slots:
  void RGRegOrIniClick();
  void CBPortableApplicationClick();
  void SBOrdnerClick();
  void BInstallClick();
  void BDeinstallClick();
  void BLanguageClick();
  void BCloseClick();

signals:
  void LanguageRead();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void Log(const QString &line);
  void ShowLog();
  void ShowErrors(const QStringList &errors);
  QList<QWidget *> m_jobForms;
};
