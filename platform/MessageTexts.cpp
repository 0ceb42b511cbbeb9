#include "platform/MessageTexts.h"

#include "platform/StringList.h"

#include <QHash>
#include <QMutex>

namespace MessageTexts {
namespace {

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
};
constexpr int kCount = int(sizeof(kEntries) / sizeof(kEntries[0]));

// Files are read and parsed on other threads too (the background parse) while the language
// changes.
QMutex mutex;
QHash<QString, QString> &texts() {
  static QHash<QString, QString> t = [] {
    QHash<QString, QString> h;
    for (const Entry &e : kEntries) h.insert(QString::fromLatin1(e.Key), QString::fromUtf8(e.German));
    return h;
  }();
  return t;
}

} // namespace

const Entry *Entries(int *count) {
  if (count) *count = kCount;
  return kEntries;
}

QString Text(const char *key) {
  QMutexLocker lock(&mutex);
  return texts().value(QString::fromLatin1(key));
}

QString FillIn(QString text, const QStringList &arguments) {
  qsizetype at = 0;
  for (const QString &a : arguments) {
    at = text.indexOf(QLatin1String("%s"), at);
    if (at < 0) break;
    text.replace(at, 2, a);
    at += a.size();
  }
  return text;
}

QString Format(const char *key, const QStringList &arguments) { return FillIn(Text(key), arguments); }

void SetFrom(const StringList &common) {
  QMutexLocker lock(&mutex);
  for (const Entry &e : kEntries) {
    const QString value = common.Values(QString::fromLatin1(e.Key));
    texts()[QString::fromLatin1(e.Key)] = value.isEmpty() ? QString::fromUtf8(e.German) : value;
  }
}

} // namespace MessageTexts
