#pragma once
// The command-line jobs of setup and their log window: copying a downloaded update over an
// installation, registering file associations and the open command, writing settings values.
// The window runs with the user's rights; what needs root's goes to the helper (HelperClient).
#include <QStringList>
#include <QWidget>
#include <memory>

class IniFile;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct TSetupTexts;
namespace HelperClient {
struct Result;
}

class TFUpdater : public QWidget {
  Q_OBJECT
public:
  // texts: the installer form's texts (the log lines use them).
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
  QString LanguageFile; // the language file setup reads, handed to the helper

  // How long the update copy waits for the program to end, in milliseconds.
  int WaitMilliseconds = 2000;

  void MakeUpdate();
  void Log(const QString &line);
  QStringList LogLines() const;
  // The caption in setup's language.
  void ApplyTexts();

  // The job's settings store, chosen by "-INI".
  QString ReadString(const QString &key, const QString &name, const QString &def);
  int ReadInteger(const QString &key, const QString &name, int def);
  void WriteString(const QString &key, const QString &name, const QString &value);
  void WriteInteger(const QString &key, const QString &name, int value);

  void ChangeRegistry(const QString &programFile, const QString &pairs);
  void ChangeKVRegistration(const QString &command);
  void WriteSettingsValues(const QString &items);
  void UpdateCopy();

public slots:
  void BOKClick();
  void BRetryClick();

private:
  void ChooseStore();
  void FixUpdateInIni();
  // Runs the helper's verb, with root's rights when asRoot; its lines go to the log, its
  // failures into boxes, the schedule values it moved to the user's settings.
  int RunHelper(QStringList arguments, bool asRoot);
  void RemoveDownloadFolder();
  QStringList m_arguments;
  const TSetupTexts &m_texts;
  std::unique_ptr<IniFile> m_ini;
};

// The wait window shown while a job runs.
class TFwait : public QWidget {
public:
  explicit TFwait(QWidget *parent = nullptr);
  QLabel *Label1;
};
