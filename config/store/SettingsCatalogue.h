#pragma once
// The settings catalogue: one row per program-wide setting with its section, key, type,
// default, destination, whether the full write stores it, and the field that holds it. The
// start-up read, the full write and the first-start write all walk this one table.
#include "config/store/TSettingsModel.h"

#include <variant>

enum class TSettingType { S, I, B, P, Font };

enum TSettingFlag : unsigned {
  sfMachine = 1u << 0,      // machine-wide (M)
  sfWritten = 1u << 1,      // written by ModelToRegistry (W)
  sfWorkspace = 1u << 2,    // written by the workspace save at exit (SW)
  sfKeepLanguage = 1u << 3, // written only when the language file was not changed
};

enum class TSectionKind { Fixed, StructogramWords, SequenceWords };

struct TSettingDescriptor;
using TSettingReader = void (*)(TSettingsModel &, const TSettingDescriptor &);
using TSettingWriter = void (*)(TSettingsModel &, const TSettingDescriptor &);

struct TSettingDescriptor {
  const char *Section; // for Fixed sections
  TSectionKind SectionKind;
  const char *Key;
  TSettingType Type;
  unsigned Flags;
  std::variant<std::monostate, QString TSettingsFields::*, int TSettingsFields::*, bool TSettingsFields::*,
               QFont TSettingsFields::*>
      Field;
  const char *DefText = "";                // default of S and P (UTF-8), and the font name
  int DefInt = 0;                          // default of I and B, and the font size
  QString TConfigTexts::*DefLNG = nullptr; // a configuration text as default
  TSettingReader Read = nullptr;           // in place of the plain typed read
  TSettingWriter Write = nullptr;          // in place of the plain typed write

  QString SectionName(const TSettingsModel &m) const;
  bool Machine() const { return Flags & sfMachine; }
};

// The row makers of integers and Booleans, for the areas whose rows stand beside their structs.
namespace SettingRow {
TSettingDescriptor I(const char *section, const char *key, int TSettingsFields::*field, int def, unsigned flags);
TSettingDescriptor B(const char *section, const char *key, bool TSettingsFields::*field, bool def, unsigned flags);
// A path; stored portable.
TSettingDescriptor P(const char *section, const char *key, QString TSettingsFields::*field, const char *def,
                     unsigned flags);
TSettingDescriptor S(const char *section, const char *key, QString TSettingsFields::*field, const char *def,
                     unsigned flags);
// An integer or Boolean of a section whose name follows the language file.
TSettingDescriptor InLanguageSection(TSectionKind kind, const char *key, int TSettingsFields::*field, int def,
                                     unsigned flags);
TSettingDescriptor InLanguageSection(TSectionKind kind, const char *key, bool TSettingsFields::*field, bool def,
                                     unsigned flags);
// A word of such a section, with a configuration text as its default.
TSettingDescriptor Word(TSectionKind kind, const char *key, QString TSettingsFields::*field, QString TConfigTexts::*def,
                        unsigned flags);
// The row, read and written by its own functions.
TSettingDescriptor Special(TSettingDescriptor row, TSettingReader read, TSettingWriter write = nullptr);
// The reader of a row that another row reads.
void ReadNothing(TSettingsModel &, const TSettingDescriptor &);
// The reader of a word row: a word left empty, or one that a language gives (German or a
// language file's), is the word of the language in use; only a word the user typed stays.
void ReadWord(TSettingsModel &m, const TSettingDescriptor &d);
} // namespace SettingRow

// The built-in word of a word row's field: its language text before a language file is read;
// empty for a field without such a row.
QString BuiltInWord(QString TSettingsFields::*field);

// Every word a language gives a configuration text: the built-in German one first, then those of
// the language files in the program's folder and beside the one in use, each once.
QStringList LanguageWords(const TSettingsModel &m, QString TConfigTexts::*text);
// The same for the program folder (with its trailing "/") and the language file in use.
QStringList LanguageWords(const QString &editorFolder, const QString &languagefile, QString TConfigTexts::*text);

// The rows in the order of the read.
const QList<TSettingDescriptor> &SettingsCatalogue();

// The plain typed read and write of a row.
void ReadSetting(TSettingsModel &m, const TSettingDescriptor &d);
void WriteSetting(TSettingsModel &m, const TSettingDescriptor &d);
