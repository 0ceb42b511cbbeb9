/*
 * Finds the description of an editor command by its number, trying three sources in turn: the
 * language lines handed in, the built-in German table, and the caller's fallback. The first source
 * with a text wins. The function keeps no state, so after a language change the caller simply asks
 * again with the new lines.
 */
#include "config/EditorCommandTexts.h"

namespace {

// The editor control's commands by number, in German; the language files name them
// "LNGEditorCommand" + the number in the section "Configuration".
const struct {
  // The search key, and also the end of the language key: 2300 is looked up as
  // "LNGEditorCommand2300". A changed number therefore loses its translation as well.
  int Command;
  // Holds umlauts, so the bytes have to be UTF-8 and are decoded as such on the way out.
  const char *Text;
} kCommands[] = {
    {2300, "Eine Zeile nach unten"},
    {2301, "Auswahl um eine Zeile nach unten erweitern"},
    {2426, "Rechteckige Auswahl um eine Zeile nach unten erweitern"},
    {2342, "Ansicht eine Zeile nach unten rollen"},
    {2302, "Eine Zeile nach oben"},
    {2303, "Auswahl um eine Zeile nach oben erweitern"},
    {2427, "Rechteckige Auswahl um eine Zeile nach oben erweitern"},
    {2343, "Ansicht eine Zeile nach oben rollen"},
    {2413, "Einen Absatz nach unten"},
    {2414, "Auswahl um einen Absatz nach unten erweitern"},
    {2415, "Einen Absatz nach oben"},
    {2416, "Auswahl um einen Absatz nach oben erweitern"},
    {2304, "Ein Zeichen nach links"},
    {2305, "Auswahl um ein Zeichen nach links erweitern"},
    {2428, "Rechteckige Auswahl um ein Zeichen nach links erweitern"},
    {2306, "Ein Zeichen nach rechts"},
    {2307, "Auswahl um ein Zeichen nach rechts erweitern"},
    {2429, "Rechteckige Auswahl um ein Zeichen nach rechts erweitern"},
    {2308, "Ein Wort nach links"},
    {2309, "Auswahl um ein Wort nach links erweitern"},
    {2310, "Ein Wort nach rechts"},
    {2311, "Auswahl um ein Wort nach rechts erweitern"},
    {2390, "Einen Wortteil nach links"},
    {2391, "Auswahl um einen Wortteil nach links erweitern"},
    {2392, "Einen Wortteil nach rechts"},
    {2393, "Auswahl um einen Wortteil nach rechts erweitern"},
    {2345, "Zum Anfang der Anzeigezeile"},
    {2331, "Zum ersten sichtbaren Zeichen der Zeile"},
    {2332, "Auswahl bis zum ersten sichtbaren Zeichen der Zeile erweitern"},
    {2431, "Rechteckige Auswahl bis zum ersten sichtbaren Zeichen der Zeile erweitern"},
    {2314, "Zum Ende der Zeile"},
    {2315, "Auswahl bis zum Ende der Zeile erweitern"},
    {2432, "Rechteckige Auswahl bis zum Ende der Zeile erweitern"},
    {2347, "Zum Ende der Anzeigezeile"},
    {2316, "Zum Anfang des Textes"},
    {2317, "Auswahl bis zum Anfang des Textes erweitern"},
    {2318, "Zum Ende des Textes"},
    {2319, "Auswahl bis zum Ende des Textes erweitern"},
    {2320, "Eine Seite nach oben"},
    {2321, "Auswahl um eine Seite nach oben erweitern"},
    {2433, "Rechteckige Auswahl um eine Seite nach oben erweitern"},
    {2322, "Eine Seite nach unten"},
    {2323, "Auswahl um eine Seite nach unten erweitern"},
    {2434, "Rechteckige Auswahl um eine Seite nach unten erweitern"},
    {2180, "Zeichen an der Schreibmarke löschen"},
    {2326, "Zeichen vor der Schreibmarke löschen"},
    {2335, "Wort links löschen"},
    {2336, "Wort rechts löschen"},
    {2395, "Zeile links der Schreibmarke löschen"},
    {2396, "Zeile rechts der Schreibmarke löschen"},
    {2338, "Aktuelle Zeile löschen"},
    {2337, "Aktuelle Zeile ausschneiden"},
    {2455, "Aktuelle Zeile kopieren"},
    {2339, "Aktuelle und vorige Zeile tauschen"},
    {2013, "Alles markieren"},
    {2469, "Auswahl verdoppeln"},
    {2340, "Auswahl in Kleinbuchstaben"},
    {2341, "Auswahl in Großbuchstaben"},
    {2177, "Auswahl ausschneiden"},
    {2178, "Auswahl kopieren"},
    {2179, "Einfügen"},
    {2324, "Einfügen/Überschreiben umschalten"},
    {2329, "Neue Zeile einfügen"},
    {2327, "Eine Stufe einrücken"},
    {2328, "Eine Stufe ausrücken"},
    {2325, "Abbrechen"},
    {2176, "Letzten Befehl rückgängig machen"},
    {2011, "Letzten Befehl wiederholen"},
    {2333, "Vergrößern"},
    {2334, "Verkleinern"},
};

} // namespace

QString EditorCommandText(int command, const StringList &texts, const QString &fallback) {
  const QString translated = texts.Values(QStringLiteral("LNGEditorCommand") + QString::number(command));
  // An empty translation counts as a missing one, so a language file cannot blank a description;
  // the German text shows instead.
  if (!translated.isEmpty())
    return translated;
  // A plain search from the top, because the rows are grouped by subject and not sorted by number
  // (2301 is followed by 2426, then 2342). A binary search would miss entries. Should a number
  // stand twice, the first row wins.
  for (const auto &c : kCommands)
    if (c.Command == command)
      return QString::fromUtf8(c.Text);
  // Reached only when neither the language lines nor the table know the command; the fallback goes
  // back unchanged, even when it is empty.
  return fallback;
}
