#pragma once
// The exception log: caught exceptions are appended to the log file named by the configuration
// ([Logfiles] "LogfileExceptions") when that file was usable at start. Also a window (never shown
// by the program) that can mail the log with a dump of all settings.
#include "util/SilentLog.h"

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;

class TFExceptionStack : public QWidget, public ISilentLog {
  Q_OBJECT
public:
  // Installs itself as the program's silent log.
  explicit TFExceptionStack(QWidget *parent = nullptr);
  ~TFExceptionStack() override;

  void LogExceptionSilent(const QString &message, const QString &place) override;
  void LogSilent(const QString &text) override;
  void LogException(const QString &message);
  void SetLanguage();

  // The header line of a record: date and time, the computer name and the version.
  static QString HeaderLine();

  QPlainTextEdit *ExceptionMemo;
  QPushButton *BSend;
  // The dump of all settings that the report mail carries after the log.
  std::function<QString()> SettingsDump;

public slots:
  void BSendClick();

private:
  void append(const QStringList &lines);
};

extern TFExceptionStack *FExceptionStack;

// The report address of BSendClick.
extern const char *const ExceptionReportAddress;
