#pragma once
// How setup's windows run the helper: directly where the user's own rights do, else with root's
// rights, through pkexec (or through the helper that setup was handed over to, when setup was
// started with root's rights for a user). The helper's log lines reach the window as they come.
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

struct TSetupTexts;

namespace HelperClient {

struct Result {
  int code = -1;      // the helper's exit code (HelperProtocol.h); -1 when it did not run
  QStringList errors; // its failures, for boxes
  QMap<QString, QString> values;
  QString why; // why it did not run, or why root's rights were not given
  bool Ran() const { return code >= 0 && code < 126; }
};

// The helper beside this setup; tests name another.
QString Program();
void SetProgram(const QString &path);

// True when changing what lies at target (or would, in the nearest existing folder above it)
// takes root's rights this process lacks.
bool NeedsRoot(const QString &target);
// True when the machine's registry takes root's rights this process lacks.
bool MachineNeedsRoot();
// True when setup was started with root's rights for this user and the helper it was handed
// over to serves its windows: root's work is then done without asking for a password.
bool Served();
// Runs when a program of setup's windows starts, before its main and before any thread or window
// exists (and again harmlessly when main calls it): takes the socket of the helper that serves
// these windows out of the environment, and keeps it and every other descriptor this process has
// out of the programs it starts. A served process is made non-dumpable, so that no other process
// of the user can trace it or take its descriptors.
void TakeBrokerSocket();

// Runs the helper with the arguments (a verb and its options), with root's rights when asRoot;
// each log line goes to onLine as it comes.
Result Run(const QStringList &arguments, bool asRoot, const TSetupTexts &texts,
           const std::function<void(const QString &)> &onLine);

} // namespace HelperClient
