#pragma once
// The interactive installer and uninstaller of setup.
#include "setup/TSetupTexts.h"
#include "setup/TShellLink.h"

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
  bool Starting = true;
  bool Fehler = false;
  TShellLink ShellLink;
  TSetupTexts Texts;

  int RegOrIniIndex() const;
  void SetRegOrIniIndex(int index);

  void CreateDirectories(const QString &folder);
  // The reason of a failed copy (also logged; Fehler is set), empty when it was copied.
  QString CopyFileLogged(const QString &source, const QString &destination);
  void CreateConfigFile(const QString &path);
  QString GibAnwendungsdatenOrdner() const;
  static QString GetUsername();
  static QString ReplaceUsername(const QString &text);
  QString UnPortApp(const QString &path) const;

  // Uninstallation
  void DeleteFileLogged(const QString &description, const QString &path);
  void DeleteConfigFiles(const QString &folder);
  void RemoveFiles(const QString &folder, const QString &mask);
  void RemoveDir(const QString &folder);
  void DeleteRegistry();
  // Where the installation lives, found through its shortcuts; empty when none names one.
  QString FindInstallation();

  // Language
  void LiesSprachDatei();
  void SetzeSpracheImFormular(const StringList &values, QWidget *form);
  void FitTexts();
  void LNGLiesUnit(const StringList &values);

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

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void Log(const QString &line);
  void ShowLog();
  QString m_removeAtExit; // the installation folder whose setup goes when setup ends
};
