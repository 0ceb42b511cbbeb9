/*
 * Keeps one table of current texts, filled from the German built-ins on first use, and overwrites
 * single texts from a language file. Qt reaches the same table through a translator that looks the
 * text up at each request, so a replaced text needs no new installation. The message dialogs have
 * their own copy, which loading and switching update alongside the table. Qt's own catalogue has
 * to be installed before this translator, because Qt asks the translator installed last first.
 */
#include "config/store/SystemTexts.h"

#include "config/store/LanguageFiles.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <iterator>
#include <vector>

namespace SystemTexts {
namespace {

const Entry kKeyNames[] = {
    {"SmkcBkSp", "Rück"},  {"SmkcTab", "Tab"},      {"SmkcEsc", "Esc"},     {"SmkcEnter", "Eingabe"},
    {"SmkcSpace", "Leer"}, {"SmkcPgUp", "BildAuf"}, {"SmkcPgDn", "BildAb"}, {"SmkcEnd", "Ende"},
    {"SmkcHome", "Pos1"},  {"SmkcLeft", "Links"},   {"SmkcUp", "Auf"},      {"SmkcRight", "Rechts"},
    {"SmkcDown", "Ab"},    {"SmkcIns", "Einfg"},    {"SmkcDel", "Entf"},    {"SmkcShift", "Umsch+"},
    {"SmkcCtrl", "Strg+"}, {"SmkcAlt", "Alt+"},
};
// colour-selection boxes
const Entry kColorNames[] = {
    {"SColorBoxCustomCaption", "Individuell..."},
    {"Black", "Schwarz"},
    {"Maroon", "Braun"},
    {"Green", "Grün"},
    {"Olive", "Olivgrün"},
    {"Navy", "Dunkelblau"},
    {"Purple", "Purpur"},
    {"Teal", "Grünblau"},
    {"Gray", "Grau"},
    {"Silver", "Silber"},
    {"Red", "Rot"},
    {"Lime", "Limone"},
    {"Yellow", "Gelb"},
    {"Blue", "Blau"},
    {"Fuchsia", "Fuchsie"},
    {"Aqua", "Aquamarin"},
    {"White", "Weiß"},
    {"MoneyGreen", "Dollargrün"},
    {"SkyBlue", "Himmelblau"},
    {"Cream", "Creme"},
    {"MedGray", "Mittelgrau"},
};
// The key names, the message dialogs' buttons and titles (the dialog service's list), the colours.
const std::vector<Entry> &entries() {
  // Built once and not changed afterwards, so the pointer handed out by Entries stays valid. The
  // order is fixed: key names from index 0, then the dialog texts from index 18, then the colours.
  static const std::vector<Entry> all = [] {
    std::vector<Entry> e(std::begin(kKeyNames), std::end(kKeyNames));
    int count = 0;
    const TDialogTextDefault *dialogs = DialogTextDefaults(&count);
    for (int i = 0; i < count; ++i)
      e.push_back({dialogs[i].Key, dialogs[i].German});
    e.insert(e.end(), std::begin(kColorNames), std::end(kColorNames));
    return e;
  }();
  return all;
}

// Keys folded to lower case; the class library's texts live for the whole run.
QHash<QString, QString> &texts() {
  // The folding has to match the toLower in Text, SetResourceString and ResetToBuiltIn; a key
  // inserted with capitals would not be found by them.
  static QHash<QString, QString> t = [] {
    QHash<QString, QString> h;
    for (const Entry &e : entries())
      h.insert(QString::fromLatin1(e.Key).toLower(), QString::fromUtf8(e.BuiltIn));
    return h;
  }();
  return t;
}

// Qt's source texts and the keys that replace them.
struct QtText {
  const char *Context;
  const char *Source;
  const char *Key;
};
// Context and Source must equal Qt's own strings exactly, including case and "&", since translate
// compares them with qstrcmp. "Return" and "Enter" share one key and therefore look the same in a
// menu.
const QtText kQtTexts[] = {
    {"QShortcut", "Ctrl", "SmkcCtrl"},
    {"QShortcut", "Shift", "SmkcShift"},
    {"QShortcut", "Alt", "SmkcAlt"},
    {"QShortcut", "Backspace", "SmkcBkSp"},
    {"QShortcut", "Tab", "SmkcTab"},
    {"QShortcut", "Esc", "SmkcEsc"},
    {"QShortcut", "Return", "SmkcEnter"},
    {"QShortcut", "Enter", "SmkcEnter"},
    {"QShortcut", "Space", "SmkcSpace"},
    {"QShortcut", "PgUp", "SmkcPgUp"},
    {"QShortcut", "PgDown", "SmkcPgDn"},
    {"QShortcut", "End", "SmkcEnd"},
    {"QShortcut", "Home", "SmkcHome"},
    {"QShortcut", "Left", "SmkcLeft"},
    {"QShortcut", "Up", "SmkcUp"},
    {"QShortcut", "Right", "SmkcRight"},
    {"QShortcut", "Down", "SmkcDown"},
    {"QShortcut", "Ins", "SmkcIns"},
    {"QShortcut", "Del", "SmkcDel"},
    {"QPlatformTheme", "OK", "SOKButton"},
    {"QPlatformTheme", "Cancel", "SCancelButton"},
    {"QPlatformTheme", "&Yes", "SYesButton"},
    {"QPlatformTheme", "&No", "SNoButton"},
    {"QPlatformTheme", "Help", "SHelpButton"},
    {"QPlatformTheme", "Close", "SCloseButton"},
    {"QPlatformTheme", "Ignore", "SIgnoreButton"},
    {"QPlatformTheme", "Retry", "SRetryButton"},
    {"QPlatformTheme", "Abort", "SAbortButton"},
    {"QPlatformTheme", "Yes to &All", "SMsgDlgYesToAll"},
    {"QPlatformTheme", "N&o to All", "SMsgDlgNoToAll"},
};

class ClassLibraryTranslator : public QTranslator {
public:
  // A QTranslator without a loaded catalogue counts as empty, and Qt sends no LanguageChange event
  // when an empty one is installed.
  bool isEmpty() const override { return false; }
  QString translate(const char *context, const char *source, const char *, int) const override {
    if (!context || !source)
      return QString();
    for (const QtText &t : kQtTexts) {
      if (qstrcmp(t.Context, context) != 0 || qstrcmp(t.Source, source) != 0)
        continue;
      // A key missing from the table gives a null text, which makes Qt go on to the next
      // translator, just as the null after the loop does. For "Ctrl" the text "Strg+" is cut to
      // "Strg" below; a text that is just "+" stays whole.
      QString text = Text(QString::fromLatin1(t.Key));
      // our modifier names carry their "+", Qt adds its own
      if (text.size() > 1 && text.endsWith(QLatin1Char('+')) && qstrcmp(context, "QShortcut") == 0)
        text.chop(1);
      return text;
    }
    return QString();
  }
};

} // namespace

namespace {
ClassLibraryTranslator &translator() {
  static ClassLibraryTranslator t;
  return t;
}
} // namespace

// May be called again at any time, since the removal prevents a second entry in Qt's list. Without
// an application object it does nothing.
void InstallClassLibraryTranslator() {
  if (!QCoreApplication::instance())
    return;
  // taken out and put back, so it stands before a catalogue of Qt's installed since
  QCoreApplication::removeTranslator(&translator());
  QCoreApplication::installTranslator(&translator());
}

void RemoveClassLibraryTranslator() {
  if (QCoreApplication::instance())
    QCoreApplication::removeTranslator(&translator());
}

const Entry *Entries(int *count) {
  if (count)
    *count = int(entries().size());
  return entries().data();
}

QString Text(const QString &key) { return texts().value(key.toLower()); }

// Unknown keys are ignored rather than added, so the table keeps exactly the keys of entries().
void SetResourceString(const QString &key, const QString &text) {
  if (text.isEmpty())
    return;
  auto it = texts().find(key.toLower());
  if (it != texts().end())
    *it = text;
}

// Leaves the dialog service's copy as it is; SwitchLanguage resets that one itself.
void ResetToBuiltIn() {
  for (const Entry &e : entries())
    texts()[QString::fromLatin1(e.Key).toLower()] = QString::fromUtf8(e.BuiltIn);
}

// A text the file lacks keeps its current value, which may stem from a file loaded earlier. That
// is why SwitchLanguage resets before it calls this.
QString LoadFromLanguageFile(const QString &languageFile) {
  if (languageFile.isEmpty())
    return QString();
  StringList lines;
  ReadLanguageSection(languageFile, QStringLiteral("System"), lines);
  for (const Entry &e : entries()) {
    const QString key = QString::fromLatin1(e.Key), value = lines.Values(key);
    SetResourceString(key, value);
    // the dialog service keeps its own copy of the button and title texts
    SetDialogText(key, value);
  }
  return languageFile;
}

// The one static translator is taken off before it is loaded again, so an empty language or a
// failed load leaves no catalogue of the previous language installed.
bool InstallQtTranslations(const QString &language) {
  static QTranslator qt;
  if (!QCoreApplication::instance())
    return false;
  QCoreApplication::removeTranslator(&qt);
  if (language.isEmpty())
    return false;
  if (!qt.load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // installed before the class library's texts, which therefore win where both have a text
  return QCoreApplication::installTranslator(&qt);
}

// With an empty file name the two resets do all the work on the texts, and the load returns at
// once. They have to come first, or words of the old language would remain wherever the new file
// has gaps.
QString SwitchLanguage(const QString &languageFile) {
  ResetToBuiltIn();
  for (const Entry &e : entries())
    SetDialogText(QString::fromLatin1(e.Key), QString::fromUtf8(e.BuiltIn));
  LoadFromLanguageFile(languageFile);
  InstallQtTranslations(QtTranslationsLanguage(languageFile));
  InstallClassLibraryTranslator();
  return languageFile;
}

// Needs no reset, because the table starts with the built-in texts. The application object must
// exist by now, otherwise the texts are loaded but neither translator is installed.
QString InitClassLibraryTexts(const QStringList &arguments, const QString &editorFolder) {
  const QString file = LoadFromLanguageFile(GetLanguageFile(arguments, editorFolder));
  InstallQtTranslations(QtTranslationsLanguage(file));
  InstallClassLibraryTranslator();
  return file;
}

} // namespace SystemTexts
