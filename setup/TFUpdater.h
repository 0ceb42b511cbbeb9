#pragma once
// The command-line jobs of setup and their log window: copying an unpacked update over an
// installation, registering file associations and the open command, writing settings values.
#include <QStringList>
#include <QWidget>
#include <memory>

class IniFile;
class QPlainTextEdit;
class QPushButton;
struct TSetupTexts;

class TFUpdater : public QWidget {
  Q_OBJECT
public:
  // texts: the installer form's message texts (the copy lines use them).
  TFUpdater(const QStringList &arguments, const TSetupTexts &texts, QWidget *parent = nullptr);
  ~TFUpdater() override;

  QPlainTextEdit *Memo;
  QWidget *Panel1;
  QPushButton *BOK;
  QPushButton *BRetry;

  QString Source, Dest, Version;
  bool Error = false;
  bool Restart = false;
  bool TargetRefused = false; // the update's target is no installation: nothing copied or started
  bool UseRegistry = true;
  QString MachineIniFile;

  // How long the update copy waits for the program to end, in milliseconds.
  int WaitMilliseconds = 2000;

  void MakeUpdate();
  void Log(const QString &line);
  QStringList LogLines() const;

  // The job's settings store, chosen by "-INI".
  QString ReadString(const QString &key, const QString &name, const QString &def);
  int ReadInteger(const QString &key, const QString &name, int def);
  void WriteString(const QString &key, const QString &name, const QString &value);
  void WriteInteger(const QString &key, const QString &name, int value);

  void FixUpdate();
  void Registriere(const QString &programFile);
  void ChangeRegistry(const QString &programFile, const QString &pairs);
  void ChangeKVRegistration(const QString &command);
  void WriteSettingsValues(const QString &items);
  void UpdateCopy();
  // True when dest is a real folder holding the program (no link on the way in); else logs why not.
  bool IsInstallation(const QString &dest);
  // With root's rights: the update's archive and version file, copied from source into a folder
  // only root may write, checked against the machine's key and the installed version, and
  // unpacked there; source becomes that folder. False (logged, Error set) when refused.
  bool TakeVerifiedUpdate(QString &source);
  // The key update archives must be signed with: the machine's setting, else the program's own.
  QString UpdatePublicKey();
  bool CopyFromTo(const QString &from, const QString &to);

public slots:
  void BOKClick();
  void BRetryClick();

private:
  void ChooseStore();
  void SetExtension(const QString &extension, bool associate);
  void DropVerifiedUpdate();
  QString m_verifiedFolder; // the root-only folder of the checked update, removed after the copy
  QStringList m_arguments;
  const TSetupTexts &m_texts;
  std::unique_ptr<IniFile> m_ini;
};

// The wait window shown while a job runs.
class TFwait : public QWidget {
public:
  explicit TFwait(QWidget *parent = nullptr);
};
