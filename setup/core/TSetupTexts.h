#pragma once
// The installer's texts with their German defaults; a language file's sections "Installation"
// and "Common" replace them. The installer form, the update's windows, setup's log and the helper
// that works with administrator rights all take their words from here.
#include <QString>
#include <QStringList>

class StringList;

struct TSetupTexts {
  QString LNGCopyFromTo = QStringLiteral("Kopiere %s nach %s");
  QString LNGCanNotDelete = QStringLiteral("\"%s\" kann nicht gelöscht werden.");
  QString LNGCreateConfigurationfile = QStringLiteral("Erzeuge Konfigurationsdatei");
  QString LNGCanNotCreate = QStringLiteral("Die Konfigurationsdatei %s konnte nicht erzeugt werden!");
  QString LNGSpecifyInstallationfolder = QStringLiteral("Bitte Installationsordner angeben.");
  QString LNGInstallationFolderDoesnotExist = QStringLiteral("Installationsordner %s existiert nicht.");
  QString LNGUserFolder = QStringLiteral("Bitte Ordner zur Speicherung benutzerspezifischer Dateien angeben.");
  QString LNGDesktopLink = QStringLiteral("Desktop-Verknüpfung");
  QString LNGItemInProgramMenu = QStringLiteral("Eintrag ins Programme-Menü");
  QString LNGSaveTo = QStringLiteral("Speichere darin");
  QString LNGCreateAdditionalLnk = QStringLiteral("Erzeuge zusätzliche Desktop-Verknüpfung für den Velmora im Ordner");
  QString LNGSaveInstallation = QStringLiteral("Speichere Installationsablauf in");
  QString LNGDelete = QStringLiteral("Lösche");
  QString LNGConfigurationfile = QStringLiteral("Konfigurationsdatei");
  QString LNGCreate = QStringLiteral("Erzeuge");
  QString LNGInstallationProcess = QStringLiteral("Installationsverlauf");
  QString LNGShortcuts = QStringLiteral("Tastaturkürzel");
  QString LNGProgram = QStringLiteral("Programm");
  QString LNGAskSaveInstallation = QStringLiteral("Wollen Sie den Deinstallationsverlauf speichern?");
  QString LNGNoAdministrator = QStringLiteral("Keine Administratorrechte. Fortsetzen?");
  QString LNGCopyError = QStringLiteral("Fehler beim Kopieren nach \"%s\"");

  // The job log's own words; the installation log's first line.
  QString LNGInstallationHeader = QStringLiteral("Velmora Installation");
  QString LNGCreateDirectory = QStringLiteral("create directory:");
  QString LNGDirectoryExists = QStringLiteral("directory already exists:");
  QString LNGOldVersion = QStringLiteral("Old Version:");
  QString LNGSource = QStringLiteral("Source     :");
  QString LNGDestination = QStringLiteral("Destination:");
  QString LNGRenameLanguagefile = QStringLiteral("Rename Languagefile:");
  QString LNGRestoreLanguagefile = QStringLiteral("Restore Languagefile:");
  QString LNGCannotCopy = QStringLiteral("Cannot copy");
  QString LNGCannotCopyTo = QStringLiteral("to:");
  QString LNGKeyNameValue = QStringLiteral("Key: %s name: %s Value: %s");
  QString LNGPleaseWait = QStringLiteral("Please wait!");
  QString LNGUpdaterCaption = QStringLiteral("Velmora-Updater");
  QString LNGRegistryEntries = QStringLiteral("Registry-Einträge");
  QString LNGRegistryKeyNotOpened = QStringLiteral("Registrierungsschlüssel %s kann nicht geöffnet werden");
  QString LNGRegistryKeyNotCreated = QStringLiteral("Registrierungsschlüssel %s kann nicht erzeugt werden");
  QString LNGPairSkipped = QStringLiteral("\"%s\" übergangen: keine gültige Dateierweiterung mit Schalter");
  QString LNGNoInteger = QStringLiteral("\"%s\" ist keine ganze Zahl; der Wert wird übergangen.");
  QString LNGDesktopFilesNotWritten =
      QStringLiteral("Die Zuordnungsdateien der Arbeitsumgebung konnten nicht alle geschrieben werden.");
  QString LNGCreatePolicy = QStringLiteral("Erzeuge die Regel der Passwortabfrage");
  // Root writes only its own words into the rule: one of the shipped texts (PolkitPolicy.h).
  // pkexec puts the whole command in place of "$(command_line)".
  QString LNGPolicyMessage = QStringLiteral(
      "Das Setup der Velmora-Installation in %s verlangt das Administratorpasswort für: $(command_line)");
  QString LNGNoPolicyOutsideRootsPlace = QStringLiteral(
      "Keine Regel der Passwortabfrage für %s: außer root können andere einen der Ordner dorthin ändern.");

  // What setup refuses, and why.
  QString LNGNoInstallationIn =
      QStringLiteral("%s enthält keine Installation von Velmora; das Update wird dort nicht eingespielt.");
  QString LNGUpdateTargetIsLink =
      QStringLiteral("%s ist eine symbolische Verknüpfung; das Update wird nicht dorthin kopiert.");
  QString LNGUpdateNotVerified = QStringLiteral("Das Update wird nicht eingespielt: %s");
  QString LNGUpdateNotNewer = QStringLiteral("die angebotene Version %s ist nicht neuer als die installierte.");
  QString LNGNoArchive = QStringLiteral("%s ist kein ZIP-Archiv.");
  QString LNGBadEntries = QStringLiteral("das Archiv %s enthält fehlerhafte Einträge.");
  QString LNGNoSettingsAsAdministrator = QStringLiteral(
      "Die Einstellungen für alle Benutzer kann setup hier nicht schreiben; der Wert bleibt, wie er ist.");
  QString LNGNoLogOutsideInstallation =
      QStringLiteral("%s wird nicht geschrieben: der Ordner enthält keine Installation von Velmora.");
  QString LNGLinkNotWritten = QStringLiteral("Die Verknüpfung %s konnte nicht geschrieben werden: %s");
  QString LNGNoInstallationFound =
      QStringLiteral("Keine Installation gefunden: weder der Ordner dieses Setups noch der einer Verknüpfung "
                     "noch der Installationsordner enthält eine Installation von Velmora.");
  QString LNGAskUninstall = QStringLiteral("Die Installation in %s wird entfernt. Fortsetzen?");
  QString LNGNotYours = QStringLiteral("%s gehört einem anderen Benutzer; setup ändert dort nichts.");
  QString LNGNotRootsPlace = QStringLiteral("Außer root können andere einen der Ordner zu %s ändern; setup installiert "
                                            "dort nichts mit Administratorrechten.");
  QString LNGNoInstallationToReplace =
      QStringLiteral("%s gehört root und enthält keine Installation von Velmora; setup installiert dort nichts.");
  QString LNGMediumNotRoots = QStringLiteral(
      "Das Installationsmedium %s können außer root andere ändern; setup installiert daraus nicht über die "
      "Installation in %s.");
  QString LNGStagingNotMade = QStringLiteral("Der Arbeitsordner in %s konnte nicht angelegt werden: %s");
  QString LNGStagingNotSafe = QStringLiteral("der Ordner fehlt, oder andere können darin Namen ersetzen");
  QString LNGNotAnInstalledProgram =
      QStringLiteral("%s ist kein Programm einer Installation des Administrators; die Einträge für alle Benutzer "
                     "werden nicht geschrieben.");
  QString LNGInvalidArgument = QStringLiteral("Ungültiges Argument: %s");
  QString LNGNoElevation =
      QStringLiteral("Dafür sind Administratorrechte nötig, doch pkexec ist nicht installiert; nichts wurde geändert.");
  QString LNGElevationRefused = QStringLiteral("Die Administratorrechte wurden nicht erteilt; nichts wurde geändert.");
  QString LNGHelperFailed = QStringLiteral("%s konnte nicht ausgeführt werden: %s");

  // Takes the texts of the language's values ("key=value" lines of "Installation", then
  // "Common"): the message texts of the installer form become empty when their key is missing,
  // every other text keeps its German default then.
  void ReadLanguage(const StringList &values);
  // The keys of every text above in a language file.
  static QStringList Keys();
};

// The sections "Installation" and "Common" of a language file's text, in that order, as
// "key=value" lines; common alone gets those of "Common" (the file access texts).
void LanguageValues(const QString &iniText, StringList &values, StringList *common = nullptr);

// "%s" placeholders filled in order.
QString FormatS(const QString &pattern, const QString &a, const QString &b = QString());
QString FormatS(const QString &pattern, const QString &a, const QString &b, const QString &c);
