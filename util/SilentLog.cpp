/*
 * Forwards failure and text records to one process-wide log, held in an atomic pointer.
 */
#include "util/SilentLog.h"

#include "platform/Exception.h"

#include <atomic>

namespace {
std::atomic<ISilentLog *> g_log{nullptr};
}

void SetSilentLog(ISilentLog *log) { g_log.store(log); }
ISilentLog *GetSilentLog() { return g_log.load(); }

void LogExceptionSilent(const std::exception &e, const QString &place) {
  // Message goes on as it is; only what() of other exceptions is decoded, as UTF-8.
  if (auto *ex = dynamic_cast<const Exception *>(&e))
    LogExceptionSilent(ex->Message, place);
  else
    LogExceptionSilent(QString::fromUtf8(e.what()), place);
}

void LogExceptionSilent(const QString &message, const QString &place) {
  // Loaded once, so test and call use the same pointer even if SetSilentLog runs in between.
  if (ISilentLog *log = g_log.load())
    log->LogExceptionSilent(message, place);
}

void LogSilent(const QString &text) {
  if (ISilentLog *log = g_log.load())
    log->LogSilent(text);
}
