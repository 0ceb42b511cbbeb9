#pragma once
// setup started with root's rights for a user (pkexec setup, sudo setup): the windows must not run
// as root, so setup hands over to the helper before it makes any window. The helper starts setup
// again as the user, with a socket to itself, and runs the verbs those windows ask for, one
// helper process each, until the windows end. The helper's exit code is then setup's.
#include "platform/UserRights.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

namespace helper {

// Serves program (started with arguments as the invoker, in the environment it was given less
// the elevation's variables) until that process ends, and then nothing more: answers only
// requests the kernel names as that process's, and its exit code when it has ended.
int ServeSetup(const QString &program, const QStringList &arguments, const UserRights::Account &invoker,
               const QList<QByteArray> &environment);

// The window's side: sends the request (the verb's arguments) and hands each output chunk to
// output; idle runs while the answer is awaited. Answers the helper's exit code, or -1 when the
// socket failed.
int RequestThroughBroker(int socket, const QStringList &arguments,
                         const std::function<void(const QByteArray &)> &output, const std::function<void()> &idle = {});

} // namespace helper
