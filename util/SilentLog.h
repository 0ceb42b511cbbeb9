#pragma once
// The headless cores report caught failures through this interface; the exception log of the
// shell implements it, so nothing below the GUI reaches up to a window. Without a log installed,
// records are dropped silently.
#include <QString>
#include <exception>

class ISilentLog {
public:
  virtual ~ISilentLog() = default;
  // A caught exception: its message and the caller's description of the place.
  virtual void LogExceptionSilent(const QString &message, const QString &place) = 0;
  // A free text record.
  virtual void LogSilent(const QString &text) = 0;
};

// Installs the log that receives the records (nullptr removes it). Not owned.
void SetSilentLog(ISilentLog *log);
ISilentLog *GetSilentLog();

// Convenience forms used all over the program.
void LogExceptionSilent(const std::exception &e, const QString &place);
void LogExceptionSilent(const QString &message, const QString &place);
void LogSilent(const QString &text);
