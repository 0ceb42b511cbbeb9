/*
 * Hands out message texts by key, with the German wording built in and another language laid over
 * it while the program runs. The constant table fills a hash on first use; SetFrom() replaces the
 * texts in the hash from a list, and Text() and Format() read them, Format() with the "%s" places
 * filled in. One mutex guards the hash, so a text is read either before or after a change of
 * language, not during it. The table itself does not change and serves as the fallback for texts a
 * list leaves empty.
 */
#include "platform/MessageTexts.h"

#include "platform/StringList.h"

#include <QHash>
#include <QMutex>

namespace MessageTexts {
namespace {

// Keys have to be unique, since a second equal one would overwrite the first in the hash. The
// German texts are decoded as UTF-8, so this source has to stay UTF-8. The "%s" places carry no
// numbers: a translation has to name its arguments in the same order as the German text. In
// LNGBytesWritten the bytes written come first and the total second, and a translation that turns
// them round would show the wrong numbers.
const Entry kEntries[] = {
    // why a file could not be read or written
    {"LNGFolderDoesNotExist", "Der Ordner %s existiert nicht"},
    {"LNGIsNoFolder", "%s ist kein Ordner"},
    {"LNGFolderInTheWay", "An dieser Stelle steht ein Ordner"},
    {"LNGNoWriteRightsInFolder", "Keine Schreibrechte im Ordner %s"},
    {"LNGNoAccessRights", "Keine Zugriffsrechte"},
    {"LNGReadError", "Lesefehler"},
    {"LNGWriteError", "Schreibfehler"},
    {"LNGWriteErrorDiskFull", "Schreibfehler, vielleicht ist der Datenträger voll"},
    {"LNGFileDoesNotOpen", "Die Datei lässt sich nicht öffnen"},
    {"LNGUnknownError", "Unbekannter Fehler"},
    {"LNGNoFileName", "Kein Dateiname angegeben"},
    {"LNGFileIsWriteProtected", "Die Datei ist schreibgeschützt"},
    {"LNGBytesWritten", "Es wurden nur %s von %s Bytes geschrieben"},
    // file errors
    {"LNGFileDoesNotExist", "Die Datei \"%s\" existiert nicht."},
    {"LNGNotAFile", "\"%s\" ist keine Datei."},
    {"LNGStyleNotFound", "Der Stil \"%s\" ist nicht im Ordner \"%s\"; es gilt der Stil des Systems."},
    {"LNGLogfileNotAFile", "Das Protokoll \"%s\" ist keine gewöhnliche Datei; es wird nicht geschrieben."},
    {"LNGSettingFileNotRead", "Eine Einstellung nennt eine Datei, die nicht gelesen wird: %s"},
    {"LNGHiveLinesDropped",
     "In der Einstellungsdatei \"%s\" ließen sich %s Zeilen nicht lesen (die erste ist Zeile %s); nur sie wurden "
     "verworfen, alle anderen Einstellungen bleiben. Die Datei, wie sie war, liegt in \"%s\"."},
    {"LNGHiveNotMovedAside",
     "Die Einstellungsdatei \"%s\" lässt sich nicht lesen und nicht beiseitelegen; sie wird nicht überschrieben."},
    {"LNGNameNotUTF8", "Der Name der Datei \"%s\" ist kein gültiges UTF-8: unter ihm lässt sie sich nicht öffnen. "
                       "Benennen Sie die Datei um."},
    {"LNGFileTooLargeBytes", "Die Datei \"%s\" ist zu groß (%s Bytes)."},
    {"LNGFileTooLarge", "Die Datei \"%s\" ist zu groß."},
    {"LNGFileCannotBeOpened", "Die Datei \"%s\" kann nicht geöffnet werden: %s"},
    {"LNGFileCannotBeRead", "Die Datei \"%s\" kann nicht gelesen werden: %s"},
    {"LNGFileWriteProtected", "Die Datei \"%s\" ist schreibgeschützt."},
    {"LNGFileCannotBeCreated", "Die Datei \"%s\" kann nicht angelegt werden: %s"},
    {"LNGFileCannotBeWritten", "Die Datei \"%s\" kann nicht geschrieben werden: %s"},
    {"LNGFolderCannotBeCreated", "Der Ordner \"%s\" kann nicht angelegt werden."},
    {"LNGSourceWriteProtected", "Datei %s ist schreibgeschützt."},
    {"LNGSourceCannotBeWritten", "Datei %s kann nicht geschrieben werden: %s"},
    {"LNGFileCannotBeReplaced", "Die Datei kann nicht ersetzt werden (%s)"},
    // search and replace in files
    {"LNGReplacementNotSaved", "Die Ersetzung lässt sich in %s nicht speichern."},
    {"LNGSearchedFileNotOpened", "Datei %s kann nicht geöffnet werden."},
    // paths walked without following a user's link (setup)
    {"LNGInvalidPath", "%s ist kein gültiger Pfad"},
    {"LNGFolderCannotBeMade", "Der Ordner %s kann nicht angelegt werden (%s)"},
    {"LNGIsSymbolicLink", "%s ist eine symbolische Verknüpfung"},
    {"LNGFolderOfAnotherUser", "Der Ordner gehört dem Benutzer %s; mit Administratorrechten wird dort nichts geändert"},
    {"LNGFoldersNestTooDeep", "Zu tief geschachtelte Ordner"},
    {"LNGCannotBeRemoved", "%s kann nicht entfernt werden"},
    {"LNGCannotBeRenamed", "%s kann nicht umbenannt werden"},
    // downloads and the update's checks
    {"LNGDownloadTooLarge", "Der Download von %s ist größer als %s MB."},
    {"LNGDownloadBrokeOff", "Der Download von %s brach ab: %s"},
    {"LNGDownloadIncomplete", "Der Download von %s brach ab: %s von %s Bytes empfangen."},
    {"LNGUpdateUnsigned", "Die Versionsdatei trägt keine Prüfsumme und keine Signatur des Updates."},
    {"LNGUpdateArchiveUnreadable", "Das Update-Archiv kann nicht gelesen werden: %s"},
    {"LNGUpdateChecksumWrong", "Die Prüfsumme des Update-Archivs stimmt nicht."},
    {"LNGUpdateKeyInvalid", "Der Schlüssel zur Prüfung des Updates ist ungültig."},
    {"LNGUpdateSignatureInvalid", "Die Signatur des Update-Archivs ist ungültig."},
    // the diagram files
    {"LNGNoValidInteger", "'%s' ist kein gültiger ganzzahliger Wert"},
    {"LNGInvalidValueFor", "Ungültiger Wert für %s: %s"},
    {"LNGTooManyLifeLines", "Mehr als %s Lebenslinien"},
    {"LNGTooManyMessages", "Mehr als %s Nachrichten"},
    // the Pascal parser
    {"LNGParseInterface", "%s: Unerwartetes Symbol im Interface-Teil: %s, danach: %s"},
    {"LNGParseImplementation", "%s: Unerwartetes Symbol im Implementation-Teil: %s, danach: %s"},
    {"LNGParseBlock", "%s: Unerwartetes Symbol im Programmblock: %s, danach: %s, Umgebung: %s"},
    {"LNGBlocksNestTooDeep", "%s: Programmblöcke zu tief verschachtelt"},
    {"LNGTypesNestTooDeep", "%s: Typen zu tief verschachtelt"},
    {"LNGUnitsNestTooDeep", "%s: benutzte Units zu tief verschachtelt"},
    {"LNGBadAttribute", "%s: Ungültiges Attribut: %s"},
    {"LNGInvalidTypecast", "Ungültige Typumwandlung"},
    {"LNGParseStopped", "%s: Das Lesen endete vor dem Ende der Unit bei: %s"},
    {"LNGParseRanToEnd", "%s: Die Deklaration ab Zeile %s ist bis zum Ende des Textes nicht abgeschlossen"},
    {"LNGParameterListOpen", "%s: Die Parameterliste ist nicht geschlossen vor: %s"},
    {"LNGParseStoppedAt", "Datei %s, Zeile %s, bei: %s"},
    {"LNGEndOfText", "Ende des Textes"},
    {"LNGJavaNestsTooDeep", "Zu tief verschachtelt: mehr als %s Ebenen"},
    // the archive component
    {"LNGZipCannotProcess", "Die Datei \"%s\" kann nicht verarbeitet werden: %s"},
    {"LNGZipFileNotFound", "Datei \"%s\" nicht gefunden!"},
    {"LNGZipIsAFolder", "Ist ein Ordner"},
    {"LNGZipCannotOpen", "Die Datei \"%s\" kann nicht geöffnet werden. %s"},
    {"LNGZipZip64", "ZIP64-Archive werden nicht unterstützt"},
    {"LNGZipEncrypted", "Die Datei ist verschlüsselt"},
    {"LNGZipUnknownMethod", "Unbekannte Kompressionsmethode %s"},
    {"LNGZipNoLocalHeader", "Der lokale Kopf fehlt"},
    {"LNGZipBeyondEnd", "Die Daten reichen über das Ende des Archivs hinaus"},
    {"LNGZipOverlap", "Die Daten überlappen die eines anderen Eintrags oder das zentrale Verzeichnis"},
    {"LNGZipDataShort", "Die Daten sind kürzer als ihre Größe"},
    {"LNGZipDataLong", "Die Daten sind länger als ihre Größe"},
    {"LNGZipInflateStart", "Das Entpacken konnte nicht beginnen"},
    {"LNGZipInflateFailed", "das Entpacken ist fehlgeschlagen"},
    {"LNGZipDataError", "Datenfehler (%s)"},
    {"LNGZipInflateBlockType", "ungültiger Blocktyp"},
    {"LNGZipInflateStoredLengths", "ungültige Längen eines ungepackten Blocks"},
    {"LNGZipInflateTooManySymbols", "zu viele Längen- oder Abstandssymbole"},
    {"LNGZipInflateCodeLengths", "ungültige Codelängen"},
    {"LNGZipInflateBitLengthRepeat", "ungültige Wiederholung einer Bitlänge"},
    {"LNGZipInflateNoEndOfBlock", "ungültiger Code: das Blockende fehlt"},
    {"LNGZipInflateLiteralLengths", "ungültige Literal- und Längencodes"},
    {"LNGZipInflateDistances", "ungültige Abstandscodes"},
    {"LNGZipInflateLiteralCode", "ungültiger Literal- oder Längencode"},
    {"LNGZipInflateDistanceCode", "ungültiger Abstandscode"},
    {"LNGZipInflateTooFarBack", "der Abstand reicht zu weit zurück"},
    {"LNGZipCrcError", "CRC-Fehler"},
    {"LNGZipTooLarge", "Das Entpacken würde %s MB schreiben, mehr als die erlaubten %s MB"},
    {"LNGZipCannotCreateFolder", "Der Ordner \"%s\" kann nicht angelegt werden. %s"},
    {"LNGZipCannotCreateFile", "Die Datei \"%s\" kann nicht angelegt werden. %s"},
    {"LNGZipNeedsZip64", "Das Archiv bräuchte ZIP64-Einträge, die nicht unterstützt werden"},
    {"LNGZipNotOpen", "Kein Archiv ist geöffnet"},
    {"LNGZipNameNeeded", "Ein Eintrag des Archivs braucht einen Namen"},
    {"LNGZipNameTooLong", "Der Name ist zu lang"},
    {"LNGZipReadError", "Lesefehler im Datenstrom"},
    {"LNGZipWriteError", "Schreibfehler im Datenstrom"},
    {"LNGZipSameName", "Eine Datei gleichen Namens ist schon im Archiv"},
    {"LNGZipNameNotStored", "Der Name kann nicht gespeichert werden"},
    {"LNGZipNamesCount", "Names und NewNames müssen gleich viele Einträge haben"},
    {"LNGZipIndex", "Listenindex außerhalb des gültigen Bereichs (%s)"},
    {"LNGZipCompressFailed", "Das Packen schlug fehl"},
    {"LNGZipCompressStart", "Das Packen konnte nicht beginnen"},
    {"LNGZipBadEntries", "Das Archiv ist beschädigt oder abgeschnitten: nicht jeder Eintrag ist vollständig zu lesen"},
    {"LNGZipNameHasNul", "der Name enthält ein NUL-Zeichen"},
    {"LNGZipNameAbsolute", "der Name ist absolut"},
    {"LNGZipNameDrive", "der Name beginnt mit einem Laufwerk"},
    {"LNGZipNameLeaves", "der Name führt aus dem Zielordner hinaus"},
    {"LNGZipNameEmpty", "der Name ist leer"},
    {"LNGZipNameTooLongForFs", "der Name ist für das Dateisystem zu lang"},
    {"LNGZipWayIsLink", "ein Ordner auf dem Weg ist eine symbolische Verknüpfung"},
    {"LNGZipWayIsFile", "ein Ordner auf dem Weg ist eine Datei"},
    {"LNGZipSamePath", "ein Eintrag davor geht an denselben Pfad"},
    {"LNGZipNoArchive", "Die Datei \"%s\" ist kein ZIP-Archiv"},
};
constexpr int kCount = int(sizeof(kEntries) / sizeof(kEntries[0]));

// Files are read and parsed on other threads too (the background parse) while the language
// changes.
QMutex mutex;
// The caller has to hold mutex for as long as it uses the reference: the hash behind it is shared,
// and an insertion can move its contents. Text() and SetFrom() do so.
QHash<QString, QString> &texts() {
  // Built on the first call from the German texts, so Text() has an answer even when SetFrom() was
  // not called before.
  static QHash<QString, QString> t = [] {
    QHash<QString, QString> h;
    for (const Entry &e : kEntries)
      h.insert(QString::fromLatin1(e.Key), QString::fromUtf8(e.German));
    return h;
  }();
  return t;
}

} // namespace

// Gives the built-in German table, whatever language is set. No lock is taken, since the table is
// constant; the pointer holds as long as the program runs and is not to be freed. count may be
// null.
const Entry *Entries(int *count) {
  if (count)
    *count = kCount;
  return kEntries;
}

// An unknown key gives an empty string and no error, so a misspelt key shows up as a missing
// message.
QString Text(const char *key) {
  QMutexLocker lock(&mutex);
  // The copy is made before the lock goes, so the caller's string is its own and keeps its
  // language after a later SetFrom().
  return texts().value(QString::fromLatin1(key));
}

// Puts the arguments in place of the "%s" marks from left to right. "%s von %s" with "3" and "10":
// the first mark is found at 0 and gives "3 von %s" with at as 1, the next is found at 6 and gives
// "3 von 10". Marks without an argument stay in the text as they are.
QString FillIn(QString text, const QStringList &arguments) {
  qsizetype at = 0;
  for (const QString &a : arguments) {
    at = text.indexOf(QLatin1String("%s"), at);
    // Arguments beyond the last mark are dropped. This has to come before replace(), which needs a
    // real position and not -1.
    if (at < 0)
      break;
    text.replace(at, 2, a);
    // The search goes on behind the inserted text. A file name such as "a%sb" would otherwise take
    // the next argument into itself, and the mark meant for it would stay open.
    at += a.size();
  }
  return text;
}

// The lock is held in Text() only; the filling works on the copy. An unknown key gives an empty
// string here too, without the arguments.
QString Format(const char *key, const QStringList &arguments) { return FillIn(Text(key), arguments); }

// One lock spans the whole loop, so no reader meets a table half changed. QMutex is not recursive:
// calling Text() or Format() from in here would block for good.
void SetFrom(const StringList &common) {
  QMutexLocker lock(&mutex);
  // Walks the built-in keys and not the list, so other names in the list are passed over and each
  // known key gets a new text.
  for (const Entry &e : kEntries) {
    const QString value = common.Values(QString::fromLatin1(e.Key));
    // An empty text falls back to German and not to the language set before: going from a full
    // list to one with an empty entry shows that message in German.
    texts()[QString::fromLatin1(e.Key)] = value.isEmpty() ? QString::fromUtf8(e.German) : value;
  }
}

} // namespace MessageTexts
