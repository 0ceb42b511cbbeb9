#pragma once
// The installer's message texts with their German defaults; a language file replaces them.
#include <QString>

struct TSetupTexts {
  QString LNGCopyFromTo = QStringLiteral("Kopiere %s nach %s");
  QString LNGCanNotDelete = QStringLiteral("\"%s\" kann nicht gelöscht werden.");
  QString LNGCreateConfigurationfile = QStringLiteral("Erzeuge Konfigurationsdatei");
  QString LNGCanNotCreate = QStringLiteral("Die Konfigurationsdatei %s konnte nicht erzeugt werden!");
  QString LNGSpecifyInstallationfolder = QStringLiteral("Bitte Installationsordner angeben.");
  QString LNGInstallationFolderDoesnotExist = QStringLiteral("Installationsordner %s existiert nicht.");
  QString LNGUserFolder =
      QStringLiteral("Bitte Ordner zur Speicherung benutzerspezifischer Dateien angeben.");
  QString LNGDesktopLink = QStringLiteral("Desktop-Verknüpfung");
  QString LNGItemInProgramMenu = QStringLiteral("Eintrag ins Programme-Menü");
  QString LNGSaveTo = QStringLiteral("Speichere darin");
  QString LNGCreateAdditionalLnk =
      QStringLiteral("Erzeuge zusätzliche Desktop-Verknüpfung für den Velmora im Ordner");
  QString LNGSaveInstallation = QStringLiteral("Speichere Installationsablauf in");
  QString LNGDelete = QStringLiteral("Lösche");
  QString LNGConfigurationfile = QStringLiteral("Konfigurationsdatei");
  QString LNGCreate = QStringLiteral("Erzeuge");
  QString LNGInstallationProcess = QStringLiteral("Installationsverlauf");
  QString LNGShortcuts = QStringLiteral("Tastaturkürzel");
  QString LNGProgram = QStringLiteral("Programm");
  QString LNGAskSaveInstallation = QStringLiteral("Wollen Sie den Deinstallationsverlauf speichern?");
  QString LNGNoAdministrator = QStringLiteral("Keine Administorrechte. Fortsetzen?");
  QString LNGCopyError = QStringLiteral("Fehler beim Kopieren nach \"%s\"");
  // Texts of this platform's own: the registry entries the uninstaller removes, and its refusal
  // when it finds no installation.
  QString LNGRegistryEntries = QStringLiteral("Registry-Einträge");
  // The update copy's refusals of a target that is no installation of the program.
  QString LNGNoInstallationIn =
      QStringLiteral("%s enthält keine Installation von Velmora; das Update wird dort nicht eingespielt.");
  QString LNGUpdateTargetIsLink =
      QStringLiteral("%s ist eine symbolische Verknüpfung; das Update wird nicht dorthin kopiert.");
  // With administrator rights: what setup refuses to do for the user who started it.
  QString LNGUpdateNotVerified = QStringLiteral("Das Update wird nicht eingespielt: %s");
  QString LNGUpdateNotNewer = QStringLiteral("die angebotene Version %s ist nicht neuer als die installierte.");
  QString LNGIniNotProgramsOwn =
      QStringLiteral("%s ist nicht die Konfigurationsdatei im Ordner des Programms; die Einstellungen gehen in die Registry.");
  QString LNGNoSettingsAsAdministrator =
      QStringLiteral("Mit Administratorrechten schreibt setup keine Einstellungswerte; der Wert bleibt, wie er ist.");
  QString LNGNoLogOutsideInstallation =
      QStringLiteral("%s wird nicht geschrieben: der Ordner enthält keine Installation von Velmora.");
  QString LNGLinkNotWritten = QStringLiteral("Die Verknüpfung %s konnte nicht geschrieben werden: %s");
  QString LNGNoInstallationFound =
      QStringLiteral("Keine Installation gefunden: weder eine Desktop-Verknüpfung noch ein "
                     "Eintrag im Programme-Menü nennt das Programm.");
};

// "%s" placeholders filled in order.
QString FormatS(const QString &pattern, const QString &a, const QString &b = QString());
