/*
 * Joins the rows of the separate areas into one ordered table and moves values between the
 * settings store and the model's fields as each row describes. The row makers fill the
 * descriptors, makeCatalogue puts them in reading order, and ReadSetting and WriteSetting choose
 * the typed operation by the kind of member pointer a row holds. Word rows also compare the stored
 * text with the words of the language files, which are read once per folder and then kept. The
 * table is built at its first use and stays constant afterwards.
 */
#include "config/store/SettingsCatalogue.h"

#include "config/store/LanguageFiles.h"
#include "platform/StringList.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace {

using F = TSettingsFields;
using D = TSettingDescriptor;

// A row without a field is read and written by its own functions.
template <class Ptr> decltype(D::Field) field(Ptr f) {
  // A null member pointer becomes the empty alternative, for which the visitors in ReadSetting and
  // WriteSetting have no branch. Kept as a pointer, it would be dereferenced there.
  if (f == nullptr)
    return std::monostate{};
  return f;
}

// The words the language files of a folder give the configuration's texts, by key in lower
// case, read once per folder.
QHash<QString, QStringList> WordsIn(const QString &folder) {
  static QMutex mutex;
  static QHash<QString, QHash<QString, QStringList>> byFolder;
  // The lock also covers the reading of the files, so two threads cannot fill the same folder
  // twice. The result is returned by value and stays usable after the unlock.
  QMutexLocker lock(&mutex);
  auto it = byFolder.find(folder);
  if (it == byFolder.end()) {
    QHash<QString, QStringList> words;
    // Sorting by name gives the words the same order on each system. A folder that is missing or
    // has no such files is remembered with an empty table, and files changed after the first read
    // are not seen again.
    for (const QFileInfo &file :
         QDir(folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
      StringList lines;
      ReadLanguageSection(file.filePath(), QStringLiteral("Configuration"), lines);
      ReadLanguageSection(file.filePath(), QStringLiteral("Common"), lines);
      for (int i = 0; i < lines.Count(); ++i) {
        const QString value = lines.ValueFromIndex(i);
        // The key is in lower case to match the lookup in LanguageWords. An entry arises even for
        // names that do not begin with "LNG"; its list then simply stays empty.
        QStringList &known = words[lines.Names(i).toLower()];
        if (lines.Names(i).startsWith(QLatin1String("LNG"), Qt::CaseInsensitive) && !value.isEmpty() &&
            !known.contains(value))
          known << value;
      }
    }
    it = byFolder.insert(folder, words);
  }
  return *it;
}

// The words each language gives a text of the configuration: the built-in German one and those of
// the language files beside the one in use and in the program's folder.
bool IsWordOfALanguage(const TSettingsModel &m, QString TConfigTexts::*text, const QString &word) {
  return LanguageWords(m, text).contains(word);
}

} // namespace

QStringList LanguageWords(const TSettingsModel &m, QString TConfigTexts::*text) {
  return LanguageWords(m.EditorFolder, m.Languagefile, text);
}

QStringList LanguageWords(const QString &editorFolder, const QString &languagefile, QString TConfigTexts::*text) {
  static const TConfigTexts german;
  QStringList out{german.*text};
  const QString key = TConfigTexts::KeyOf(text).toLower();
  // The string itself is the cache key of WordsIn, so both folders are written with a trailing
  // "/". If the language file lies in the program's own languages folder, the same words come up
  // twice and the test below drops the repeats.
  QStringList folders{editorFolder + QStringLiteral("languages/")};
  if (!languagefile.isEmpty())
    folders << QFileInfo(languagefile).absolutePath() + QLatin1Char('/');
  for (const QString &folder : std::as_const(folders))
    for (const QString &word : WordsIn(folder).value(key))
      if (!out.contains(word))
        out << word;
  return out;
}

namespace SettingRow {
D I(const char *sec, const char *key, int F::*f, int def, unsigned flags) {
  return D{sec, TSectionKind::Fixed, key, TSettingType::I, flags, field(f), "", def};
}
D B(const char *sec, const char *key, bool F::*f, bool def, unsigned flags) {
  // The Boolean travels in DefInt as 1 or 0, and ReadSetting turns it back with "!= 0".
  return D{sec, TSectionKind::Fixed, key, TSettingType::B, flags, field(f), "", def ? 1 : 0};
}
D P(const char *sec, const char *key, QString F::*f, const char *def, unsigned flags) {
  return D{sec, TSectionKind::Fixed, key, TSettingType::P, flags, field(f), def};
}
D S(const char *sec, const char *key, QString F::*f, const char *def, unsigned flags) {
  return D{sec, TSectionKind::Fixed, key, TSettingType::S, flags, field(f), def};
}
D InLanguageSection(TSectionKind kind, const char *key, int F::*f, int def, unsigned flags) {
  // Section stays null here, so the name has to come from SectionName; code that looks at Section
  // directly must allow for null.
  return D{nullptr, kind, key, TSettingType::I, flags, f, "", def};
}
D InLanguageSection(TSectionKind kind, const char *key, bool F::*f, bool def, unsigned flags) {
  return D{nullptr, kind, key, TSettingType::B, flags, f, "", def ? 1 : 0};
}
D Word(TSectionKind kind, const char *key, QString F::*f, QString TConfigTexts::*def, unsigned flags) {
  D d{nullptr, kind, key, TSettingType::S, flags, f};
  // defaultText prefers DefLNG to DefText, so a missing key yields the text of the language in use
  // at the time of the read.
  d.DefLNG = def;
  d.Read = ReadWord;
  return d;
}
D Special(D d, TSettingReader read, TSettingWriter write) {
  // A writer left out is stored as null, which leaves the row with the plain typed write.
  d.Read = read;
  d.Write = write;
  return d;
}
void ReadNothing(TSettingsModel &, const D &) {}

void ReadWord(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  // The row must hold a string field, otherwise std::get throws, and DefLNG must be set, as it is
  // by Word.
  QString &word = m.*std::get<QString F::*>(d.Field);
  const QString &language = m.*(d.DefLNG);
  // Suppose the German text is "Ja" and the language in use says "Yes": a stored "Ja" becomes
  // "Yes", while a typed "Yep" stays. Comparing with the current language first spares the search
  // through the other languages when nothing would change.
  if (word.isEmpty() || (word != language && IsWordOfALanguage(m, d.DefLNG, word)))
    word = language;
}
} // namespace SettingRow

namespace {

using SettingRow::P;

// ---- rows whose read or write does more than the typed operation

void readTemplate(TSettingsModel &m, const D &d) {
  // DefInt is the template's number in these rows, not a default. The hook waits for number 12,
  // the last one inserted, so it runs once and finds the whole array filled.
  m.Templates[d.DefInt] = m.ReadStringFile(QStringLiteral("Templates"), QString::fromLatin1(d.Key), QString());
  if (d.DefInt == 12 && m.Hooks.MakeControlStructureTemplates)
    m.Hooks.MakeControlStructureTemplates();
}

QList<D> makeCatalogue() {
  // [Pascal] first: the locked paths decide how file paths are read
  QList<D> c = PascalSettingRows();
  c += ProgramSectionSettingRows();
  c += FontSettingRows();
  c += CodeSettingRows();
  c += BrowserSettingRows();
  c += PrinterSettingRows();
  c += CommentSettingRows();
  c += ColorSettingRows();
  c += OptionSettingRows();
  c += AssociationSettingRows();
  c += LogfileSettingRows();
  c += PanelSettingRows();
  c += StructogramSettingRows();
  c += SequenceDiagramSettingRows();
  // [Templates]: file names, read only, numbered 1 to 12
  const char *templates[] = {
      "Program",           "Frame", "Dialog",     "Applet",   "JFrame", "JDialog", "JApplet", "Application",
      "Controlstructures", "Class", "Mindstorms", "TestClass"};
  // [UML] after [Associations]
  int uml = 0;
  // Rows of language-dependent sections have a null Section and are compared as empty text. The
  // loop has no end test: AssociationSettingRows must deliver a row of this section, and likewise
  // CodeSettingRows for the search below.
  while (QLatin1String(c.at(uml).Section ? c.at(uml).Section : "") != QLatin1String("Associations"))
    ++uml;
  const QList<D> umlRows = UMLSettingRows();
  // Counting i upwards keeps the rows in their own order: the first lands at uml + 1, the second
  // at uml + 2.
  for (int i = 0; i < umlRows.size(); ++i)
    c.insert(uml + 1 + i, umlRows[i]);
  int at = 0;
  while (QLatin1String(c.at(at).Section ? c.at(at).Section : "") != QLatin1String("Code"))
    ++at;
  // [Editor] after the fonts, then [Templates], before [Code]
  const QList<D> editorRows = EditorSettingRows();
  // Each insertion pushes the first [Code] row one place on, and at follows it. With [Code] at 30
  // and five editor rows, these take 30 to 34 and at ends at 35; the templates then take 35 to 46
  // and [Code] starts at 47.
  for (const D &row : editorRows)
    c.insert(at++, row);
  for (int i = 0; i < 12; ++i) {
    D d = P("Templates", templates[i], nullptr, "", 0);
    d.DefInt = i + 1;
    d.Read = readTemplate;
    c.insert(at + i, d);
  }
  return c;
}

QString key(const D &d) { return QString::fromLatin1(d.Key); }

QString defaultText(const TSettingsModel &m, const D &d) {
  return d.DefLNG ? m.*(d.DefLNG) : QString::fromUtf8(d.DefText);
}

} // namespace

QString TSettingDescriptor::SectionName(const TSettingsModel &m) const {
  switch (SectionKind) {
  case TSectionKind::StructogramWords:
    return m.GetStructogramSection();
  case TSectionKind::SequenceWords:
    return m.GetSequencediagramSection();
  default:
    return QString::fromLatin1(Section);
  }
}

const QList<TSettingDescriptor> &SettingsCatalogue() {
  static const QList<TSettingDescriptor> c = makeCatalogue();
  return c;
}

QString BuiltInWord(QString F::*field) {
  // A default-constructed TConfigTexts holds the built-in words, untouched by whatever language
  // file the model has loaded.
  static const TConfigTexts texts;
  for (const D &row : SettingsCatalogue())
    if (const auto *f = std::get_if<QString F::*>(&row.Field); f && *f == field && row.DefLNG)
      return texts.*(row.DefLNG);
  return QString();
}

// The row's Read pointer is not consulted here, which lets readers such as ReadWord call this
// function for the plain part without calling themselves.
void ReadSetting(TSettingsModel &m, const D &d) {
  const QString sec = d.SectionName(m);
  std::visit(
      [&](auto f) {
        using Ptr = decltype(f);
        if constexpr (std::is_same_v<Ptr, QString F::*>) {
          m.*f = d.Type == TSettingType::P
                     ? m.ReadStringFile(sec, key(d), defaultText(m, d))
                     : m.ReadString(d.Machine() ? dMachine : dUser, sec, key(d), defaultText(m, d));
        } else if constexpr (std::is_same_v<Ptr, int F::*>) {
          // Unlike strings and Booleans, integers pay no regard to the machine flag, neither here
          // nor in WriteSetting.
          m.*f = m.ReadIntegerU(sec, key(d), d.DefInt);
        } else if constexpr (std::is_same_v<Ptr, bool F::*>) {
          m.*f = m.ReadBool(d.Machine(), sec, key(d), d.DefInt != 0);
        } else if constexpr (std::is_same_v<Ptr, QFont F::*>) {
          // A font occupies two keys of its section, "Name" and "Size"; the row's own Key plays no
          // part.
          QFont font(m.ReadStringU(sec, QStringLiteral("Name"), QString::fromUtf8(d.DefText)));
          const int size = m.ReadIntegerU(sec, QStringLiteral("Size"), d.DefInt);
          // Sizes below 5 become 4, so a stored 0 or -3 never reaches QFont, which accepts only
          // point sizes above zero; 5 and more stay as they are.
          font.setPointSize(size < 5 ? 4 : size);
          m.*f = font;
        }
      },
      d.Field);
}

void WriteSetting(TSettingsModel &m, const D &d) {
  const QString sec = d.SectionName(m);
  std::visit(
      [&](auto f) {
        using Ptr = decltype(f);
        if constexpr (std::is_same_v<Ptr, QString F::*>) {
          if (d.Type == TSettingType::P)
            m.WriteStringFile(sec, key(d), m.*f);
          else
            m.WriteString(d.Machine() ? dMachine : dUser, sec, key(d), m.*f);
        } else if constexpr (std::is_same_v<Ptr, int F::*>) {
          m.WriteIntegerU(sec, key(d), m.*f);
        } else if constexpr (std::is_same_v<Ptr, bool F::*>) {
          m.WriteBool(d.Machine(), sec, key(d), m.*f);
        } else if constexpr (std::is_same_v<Ptr, QFont F::*>) {
          m.WriteStringU(sec, QStringLiteral("Name"), (m.*f).family());
          m.WriteIntegerU(sec, QStringLiteral("Size"), (m.*f).pointSize());
        }
      },
      d.Field);
}
