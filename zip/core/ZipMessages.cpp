/*
 * Gives the reading of an archive its German wordings. One constant table pairs keys with texts;
 * KeyOf turns a fault or refusal code into a key, InflateReasonKey does the same for zlib's
 * English messages, and Text looks a key up and fills in its arguments. Reason chains them for a
 * fault, from code to key to finished sentence. Nothing here keeps changeable state, so the calls
 * need no order.
 */
#include "zip/core/ZipMessages.h"
#include <cstring>

namespace ZipCore {

namespace {
// The functions below name these keys as plain strings, so a key respelled only here still
// compiles, but Text then finds no row and returns an empty text. Arguments go into the "%s"
// places from left to right: LNGZipTooLarge wants the size to be written first, then the limit.
const Message kMessages[] = {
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
} // namespace

// Hands out the static table itself, so the pointer stays good for the whole run. No null row
// closes the table: a caller that walks it needs count.
const Message *Messages(int *count) {
  if (count)
    *count = int(sizeof kMessages / sizeof kMessages[0]);
  return kMessages;
}

// The search runs on after a hit, so of two rows with the same key the later one would win.
std::string Text(const char *key, std::initializer_list<std::string> arguments) {
  std::string text;
  for (const Message &m : kMessages)
    if (std::strcmp(m.Key, key) == 0)
      text = m.German;
  size_t at = 0;
  for (const std::string &a : arguments) {
    at = text.find("%s", at);
    // Arguments beyond the last place are dropped; places beyond the last argument keep their
    // "%s".
    if (at == std::string::npos)
      break;
    text.replace(at, 2, a);
    // Go on behind the inserted text. In LNGZipCannotProcess the first place is at 11; the
    // argument "a%s" moves at to 14, so the second argument goes to the wording's own next place.
    at += a.size();
  }
  return text;
}

// The wordings of UnknownMethod and DataError hold a "%s" that Reason fills; with Text on the bare
// key it would show. The switch has no default, so compilers that warn of unhandled enum values
// can point out a new Fault without a case.
const char *KeyOf(Fault fault) {
  switch (fault) {
  case Fault::None:
    return "";
  case Fault::Encrypted:
    return "LNGZipEncrypted";
  case Fault::UnknownMethod:
    return "LNGZipUnknownMethod";
  case Fault::NoLocalHeader:
    return "LNGZipNoLocalHeader";
  case Fault::BeyondEnd:
    return "LNGZipBeyondEnd";
  case Fault::Overlap:
    return "LNGZipOverlap";
  case Fault::DataShort:
    return "LNGZipDataShort";
  case Fault::DataLong:
    return "LNGZipDataLong";
  case Fault::InflateStart:
    return "LNGZipInflateStart";
  case Fault::DataError:
    return "LNGZipDataError";
  case Fault::CrcError:
    return "LNGZipCrcError";
  }
  return "";
}

// No wording reached from here has a place for an argument, so Text on the key alone gives the
// full reason.
const char *KeyOf(Refusal refusal) {
  switch (refusal) {
  case Refusal::None:
    return "";
  case Refusal::NameHasNul:
    return "LNGZipNameHasNul";
  case Refusal::NameAbsolute:
    return "LNGZipNameAbsolute";
  case Refusal::NameDrive:
    return "LNGZipNameDrive";
  case Refusal::NameLeaves:
    return "LNGZipNameLeaves";
  case Refusal::NameEmpty:
    return "LNGZipNameEmpty";
  case Refusal::NameTooLongForFs:
    return "LNGZipNameTooLongForFs";
  case Refusal::WayIsLink:
    return "LNGZipWayIsLink";
  case Refusal::WayIsFile:
    return "LNGZipWayIsFile";
  case Refusal::SamePath:
    return "LNGZipSamePath";
  }
  return "";
}

const char *InflateReasonKey(const char *zlibMessage) {
  // Extract leaves the reason empty when inflate fails without setting a message, so this case
  // gets a general wording rather than empty brackets.
  if (!zlibMessage || !*zlibMessage)
    return "LNGZipInflateFailed";
  // Compared byte for byte with what zlib's inflate reports, so the left column has to keep zlib's
  // exact English spelling.
  static const struct {
    const char *zlib, *key;
  } reasons[] = {
      {"invalid block type", "LNGZipInflateBlockType"},
      {"invalid stored block lengths", "LNGZipInflateStoredLengths"},
      {"too many length or distance symbols", "LNGZipInflateTooManySymbols"},
      {"invalid code lengths set", "LNGZipInflateCodeLengths"},
      {"invalid bit length repeat", "LNGZipInflateBitLengthRepeat"},
      {"invalid code -- missing end-of-block", "LNGZipInflateNoEndOfBlock"},
      {"invalid literal/lengths set", "LNGZipInflateLiteralLengths"},
      {"invalid distances set", "LNGZipInflateDistances"},
      {"invalid literal/length code", "LNGZipInflateLiteralCode"},
      {"invalid distance code", "LNGZipInflateDistanceCode"},
      {"invalid distance too far back", "LNGZipInflateTooFarBack"},
  };
  for (const auto &r : reasons)
    if (std::strcmp(zlibMessage, r.zlib) == 0)
      return r.key;
  // Null, unlike the general key above, tells the caller that there is a message worth showing as
  // it stands.
  return nullptr;
}

std::string Reason(Fault fault, const std::string &zlibReason, uint16_t method) {
  // Method 9 gives "Unbekannte Kompressionsmethode 9". The other two parameters play no part in
  // each other's case: method counts only here, zlibReason only for DataError.
  if (fault == Fault::UnknownMethod)
    return Text("LNGZipUnknownMethod", {std::to_string(method)});
  if (fault != Fault::DataError)
    return Text(KeyOf(fault));
  const char *key = InflateReasonKey(zlibReason.c_str());
  // "invalid block type" becomes "Datenfehler (ungültiger Blocktyp)"; a message without a key
  // stands in the brackets untranslated.
  return Text("LNGZipDataError", {key ? Text(key) : zlibReason});
}

} // namespace ZipCore
