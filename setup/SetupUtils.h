#pragma once
// The installer's routines that need the desktop: starting programs, the user's folders, the
// user's name and language. The path and file routines live in setup/core.
#include "setup/core/SetupFiles.h"
#include "setup/core/SetupPaths.h"

#include <QString>
#include <QStringList>

namespace vsetup {

// Window states handed to ExecuteFile.
enum { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

// Starts the program (or opens the document) with its own arguments in the folder; answers a
// code above 32 on success, 2 when the file is missing and 5 when it could not be started.
int ExecuteFile(const QString &fileName, const QStringList &params, const QString &defaultDir, int showCmd);
// The language file for the user's language beside the running setup (DefaultLanguageFileIn).
QString GetDefaultLanguageFile(const QString &language);
QString GetDefaultLanguageFile(); // for the system locale's language

// The shell folders the installer asks for, by their Windows numbers.
enum TSpecialFolder {
  CSIDL_STARTMENU = 11,
  CSIDL_DESKTOPDIRECTORY = 16,
  CSIDL_COMMON_STARTMENU = 22,
  CSIDL_COMMON_DESKTOPDIRECTORY = 25,
  CSIDL_APPDATA = 26,
  CSIDL_PROGRAM_FILES = 38
};
// The folder's path without creating it, no trailing "/"; empty when this system has none.
QString GetSpecialFolder(int csidl);

// True where setup's windows act with the administrator's rights: run by root, or served by the
// helper of a setup that root started for this user.
bool WithAdministratorRights();

// The folder of the running setup, with trailing "/".
QString SetupFolder();
// setup started with root's rights for a user (pkexec, sudo): no window may run as root, so
// before Qt makes any, setup hands over to the helper beside it (argv[0] is this program), which
// starts it again as the user and keeps root's rights for its own verbs. Answers only on failure.
int HandOverToHelper(int argc, char *argv[]);
// setup started with root's rights for no one it knows (su keeping the caller's environment):
// its windows then run as root and keep to root's own places. Only what reaches the display
// (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY) and names the language (LANG, LANGUAGE, LC_*) stays of
// the environment; HOME, PATH and XDG_RUNTIME_DIR are root's own, so that nothing the caller can
// change is read or written with root's rights.
void KeepRootToItsOwnPlaces();
// The name of the user who runs setup.
QString GetUsername();

} // namespace vsetup
