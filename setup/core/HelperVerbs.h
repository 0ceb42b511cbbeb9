#pragma once
// The helper's verbs: each takes its checked arguments and answers an exit code of
// HelperProtocol.h.
#include "setup/core/HelperJob.h"

namespace helper {

int Install(Job &job, const Arguments &args);
int Update(Job &job, const Arguments &args);
int Uninstall(Job &job, const Arguments &args);
int Associate(Job &job, const Arguments &args);
int OpenCommand(Job &job, const Arguments &args);

// The names each verb takes: options with a value, then flags.
QStringList ValueNames(const QString &verb);
QStringList FlagNames(const QString &verb);

// Runs the verb of the arguments (the program's own arguments after its name).
int RunVerb(const QStringList &arguments, const std::optional<UserRights::Account> &invoker);

// The helper's own folder, with trailing "/": where its installation is.
QString OwnFolder();

} // namespace helper
