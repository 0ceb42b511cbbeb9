#pragma once
// What setup's windows and the helper that does setup's work with administrator rights say to
// each other. The helper is a program of its own ("setup-helper" beside setup), started through
// pkexec, or directly where the user's own rights do. Its arguments are a verb and "--name value"
// pairs; it answers with lines on its output and its exit code.
#include <QString>

namespace helper {

inline constexpr const char *kProgramName = "setup-helper";

// The verbs.
inline constexpr const char *kInstall = "install";          // a medium into an installation folder
inline constexpr const char *kUpdate = "update";            // a checked release over an installation
inline constexpr const char *kUninstall = "uninstall";      // an installation that setup made
inline constexpr const char *kAssociate = "associate";      // the file class and extensions for all users
inline constexpr const char *kOpenCommand = "open-command"; // the file class's open command for all users
// setup started with root's rights for a user: its windows run as that user, and the helper
// takes the requests of those windows (see HelperBroker.h).
inline constexpr const char *kServeSetup = "serve-setup";

// Each output line starts with its kind and a blank.
inline constexpr char kLogLine = 'L';   // a line of the job's log
inline constexpr char kErrorLine = 'E'; // a failure the window shows in a box
inline constexpr char kValueLine = 'V'; // "name=value" handed back to the window

// Exit codes.
enum ExitCode {
  kDone = 0,
  kDoneWithErrors = 1,    // some copies failed; the log says which
  kRefused = 2,           // an argument or the target was refused; nothing was changed
  kProgramNotCopied = 3,  // the installation ended before anything but its folders was made
  kNoFolder = 4,          // the installation folder could not be made
  kElevationRefused = 126 // pkexec: the password was not given (127: not authorised)
};

// Environment variable of setup's windows when the helper serves them (its socket's number).
inline constexpr const char *kBrokerVariable = "VELMORA_SETUP_BROKER";

// The broker's frames: a request is a count and the arguments, each a length and its bytes; an
// answer is a run of output frames ('O', length, bytes) ended by the exit frame ('X', code).
inline constexpr char kOutputFrame = 'O';
inline constexpr char kExitFrame = 'X';

} // namespace helper
