/*
 * Fills the installer's texts from a language file. LanguageValues turns the file's text into
 * "key=value" lines, ReadLanguage copies them into the fields of TSetupTexts through two tables
 * that pair a key with a pointer to a member, and FormatS later puts values into the "%s" places.
 * The table a key stands in decides what a missing translation does: it empties the text or leaves
 * the present one. Keys walks the same tables, so it names just what ReadLanguage looks up.
 */
#include "setup/core/TSetupTexts.h"

#include "platform/IniFile.h"
#include "platform/MessageTexts.h"
#include "platform/StringList.h"

namespace {

using Field = QString TSetupTexts::*;

// One row ties a key to the field it fills. A new text in TSetupTexts needs a row in one of the
// tables, or ReadLanguage never sets it and Keys does not list it.
struct Key {
  const char *key;
  Field field;
};

// The message texts of the installer form: a key the file lacks leaves the text empty.
const Key kFormTexts[] = {
    {"LNGCopyFromTo", &TSetupTexts::LNGCopyFromTo},
    {"LNGCanNotDelete", &TSetupTexts::LNGCanNotDelete},
    {"LNGCreateConfigurationfile", &TSetupTexts::LNGCreateConfigurationfile},
    {"LNGCanNotCreate", &TSetupTexts::LNGCanNotCreate},
    {"LNGSpecifyInstallationfolder", &TSetupTexts::LNGSpecifyInstallationfolder},
    {"LNGInstallationFolderDoesnotExist", &TSetupTexts::LNGInstallationFolderDoesnotExist},
    {"LNGUserFolder", &TSetupTexts::LNGUserFolder},
    {"LNGDesktopLink", &TSetupTexts::LNGDesktopLink},
    {"LNGItemInProgramMenu", &TSetupTexts::LNGItemInProgramMenu},
    {"LNGSaveTo", &TSetupTexts::LNGSaveTo},
    {"LNGCreateAdditionalLnk", &TSetupTexts::LNGCreateAdditionalLnk},
    {"LNGSaveInstallation", &TSetupTexts::LNGSaveInstallation},
    {"LNGDelete", &TSetupTexts::LNGDelete},
    {"LNGConfigurationfile", &TSetupTexts::LNGConfigurationfile},
    {"LNGCreate", &TSetupTexts::LNGCreate},
    {"LNGInstallationProcess", &TSetupTexts::LNGInstallationProcess},
    {"LNGShortcuts", &TSetupTexts::LNGShortcuts},
    {"LNGProgram", &TSetupTexts::LNGProgram},
    {"LNGAskSaveInstallation", &TSetupTexts::LNGAskSaveInstallation},
    {"LNGNoAdministrator", &TSetupTexts::LNGNoAdministrator},
    {"LNGCopyError", &TSetupTexts::LNGCopyError},
};

// setup's other texts keep their default when the file has none.
const Key kOwnTexts[] = {
    {"LNGInstallationHeader", &TSetupTexts::LNGInstallationHeader},
    {"LNGCreateDirectory", &TSetupTexts::LNGCreateDirectory},
    {"LNGDirectoryExists", &TSetupTexts::LNGDirectoryExists},
    {"LNGOldVersion", &TSetupTexts::LNGOldVersion},
    {"LNGSource", &TSetupTexts::LNGSource},
    {"LNGDestination", &TSetupTexts::LNGDestination},
    {"LNGRenameLanguagefile", &TSetupTexts::LNGRenameLanguagefile},
    {"LNGRestoreLanguagefile", &TSetupTexts::LNGRestoreLanguagefile},
    {"LNGCannotCopy", &TSetupTexts::LNGCannotCopy},
    {"LNGCannotCopyTo", &TSetupTexts::LNGCannotCopyTo},
    {"LNGKeyNameValue", &TSetupTexts::LNGKeyNameValue},
    {"LNGPleaseWait", &TSetupTexts::LNGPleaseWait},
    {"LNGUpdaterCaption", &TSetupTexts::LNGUpdaterCaption},
    {"LNGRegistryEntries", &TSetupTexts::LNGRegistryEntries},
    {"LNGRegistryKeyNotOpened", &TSetupTexts::LNGRegistryKeyNotOpened},
    {"LNGRegistryKeyNotCreated", &TSetupTexts::LNGRegistryKeyNotCreated},
    {"LNGPairSkipped", &TSetupTexts::LNGPairSkipped},
    {"LNGNoInteger", &TSetupTexts::LNGNoInteger},
    {"LNGDesktopFilesNotWritten", &TSetupTexts::LNGDesktopFilesNotWritten},
    {"LNGCreatePolicy", &TSetupTexts::LNGCreatePolicy},
    {"LNGPolicyMessage", &TSetupTexts::LNGPolicyMessage},
    {"LNGNoPolicyOutsideRootsPlace", &TSetupTexts::LNGNoPolicyOutsideRootsPlace},
    {"LNGNoInstallationIn", &TSetupTexts::LNGNoInstallationIn},
    {"LNGUpdateTargetIsLink", &TSetupTexts::LNGUpdateTargetIsLink},
    {"LNGUpdateNotVerified", &TSetupTexts::LNGUpdateNotVerified},
    {"LNGUpdateNotNewer", &TSetupTexts::LNGUpdateNotNewer},
    {"LNGNoArchive", &TSetupTexts::LNGNoArchive},
    {"LNGBadEntries", &TSetupTexts::LNGBadEntries},
    {"LNGNoSettingsAsAdministrator", &TSetupTexts::LNGNoSettingsAsAdministrator},
    {"LNGNoLogOutsideInstallation", &TSetupTexts::LNGNoLogOutsideInstallation},
    {"LNGLinkNotWritten", &TSetupTexts::LNGLinkNotWritten},
    {"LNGNoInstallationFound", &TSetupTexts::LNGNoInstallationFound},
    {"LNGAskUninstall", &TSetupTexts::LNGAskUninstall},
    {"LNGNotYours", &TSetupTexts::LNGNotYours},
    {"LNGNotRootsPlace", &TSetupTexts::LNGNotRootsPlace},
    {"LNGNoInstallationToReplace", &TSetupTexts::LNGNoInstallationToReplace},
    {"LNGMediumNotRoots", &TSetupTexts::LNGMediumNotRoots},
    {"LNGStagingNotMade", &TSetupTexts::LNGStagingNotMade},
    {"LNGStagingNotSafe", &TSetupTexts::LNGStagingNotSafe},
    {"LNGNotAnInstalledProgram", &TSetupTexts::LNGNotAnInstalledProgram},
    {"LNGInvalidArgument", &TSetupTexts::LNGInvalidArgument},
    {"LNGNoElevation", &TSetupTexts::LNGNoElevation},
    {"LNGElevationRefused", &TSetupTexts::LNGElevationRefused},
    {"LNGHelperFailed", &TSetupTexts::LNGHelperFailed},
};

} // namespace

void TSetupTexts::ReadLanguage(const StringList &values) {
  // Assigned without a test, so the German default does not survive: without a line for
  // "LNGDelete", "Lösche" gives way to an empty text.
  for (const Key &k : kFormTexts)
    this->*k.field = values.Values(QLatin1String(k.key));
  // Empty counts as absent, so a line "LNGSource=" changes nothing. What stays is the field's
  // present value: on an object that has already read a language, that language's text remains,
  // not the German default.
  for (const Key &k : kOwnTexts)
    if (const QString text = values.Values(QLatin1String(k.key)); !text.isEmpty())
      this->*k.field = text;
}

// The form's texts come first, then setup's own, both in table order; the list is built anew on
// each call.
QStringList TSetupTexts::Keys() {
  QStringList keys;
  for (const Key &k : kFormTexts)
    keys << QLatin1String(k.key);
  for (const Key &k : kOwnTexts)
    keys << QLatin1String(k.key);
  return keys;
}

void LanguageValues(const QString &iniText, StringList &values, StringList *common) {
  IniFile ini(QString{});
  ini.SetText(iniText);
  // A list apart from values, because the lines of "Common" are needed twice: added after those of
  // "Installation" and, if the caller asks, handed out alone.
  StringList own;
  ini.ReadSectionValues(QStringLiteral("Installation"), values);
  ini.ReadSectionValues(QStringLiteral("Common"), own);
  values.AddStrings(own);
  if (common)
    *common = own;
}

QString FormatS(const QString &pattern, const QString &a, const QString &b) {
  // Both arguments are passed on even when b was left out; a pattern with one "%s", such as
  // LNGNoArchive, has a single place to fill and takes a.
  return MessageTexts::FillIn(pattern, {a, b});
}

QString FormatS(const QString &pattern, const QString &a, const QString &b, const QString &c) {
  return MessageTexts::FillIn(pattern, {a, b, c});
}
