/*
 * Picks the language file, reads its sections and derives from it the language of Qt's texts and
 * the interface locale. The built-in texts are German, so a German or absent file leads to "de".
 * For a file that exists only its name counts, in any case, not its folder or contents.
 */
#include "config/store/LanguageFiles.h"

#include "config/store/TSettingsStore.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "util/SilentLog.h"

#include <QFileInfo>

QString DefaultLanguageFileFor(QLocale::Language language, const QString &editorFolder) {
  QString name;
  switch (language) {
  // The "C"/POSIX locale names no language: the built-in German texts stand.
  case QLocale::C:
  case QLocale::AnyLanguage:
  case QLocale::German:
    return QString();
  case QLocale::Spanish:
    name = QStringLiteral("spanish.ini");
    break;
  case QLocale::Portuguese:
    name = QStringLiteral("pt-br.ini");
    break;
  case QLocale::Dutch:
    name = QStringLiteral("dutch.ini");
    break;
  default:
    name = QStringLiteral("english.ini");
    break;
  }
  // editorFolder must end with "/", since nothing is put between it and the folder name.
  return editorFolder + QStringLiteral("languages/") + name;
}

QString GetDefaultLanguageFile(const QString &editorFolder) {
  return DefaultLanguageFileFor(QLocale::system().language(), editorFolder);
}

QString GetLanguageFile(const QStringList &arguments, const QString &editorFolder) {
  TSettingsStore store;
  store.OpenForStartupRead(arguments, editorFolder);
  return store.getLanguagefile();
}

QString QtTranslationsLanguage(const QString &languageFile) {
  // A file that does not exist gives German even when it is named "dutch.ini".
  if (!QFileInfo(languageFile).isFile() || IsGermanLanguageFile(languageFile))
    return QStringLiteral("de");
  const QString name = QFileInfo(languageFile).fileName().toLower();
  if (name == QLatin1String("spanish.ini"))
    return QStringLiteral("es");
  if (name == QLatin1String("pt-br.ini"))
    return QStringLiteral("pt_BR");
  if (name == QLatin1String("dutch.ini"))
    return QStringLiteral("nl");
  return QString();
}

QLocale InterfaceLocale(const QString &languageFile) {
  const QString qt = QtTranslationsLanguage(languageFile);
  // An empty result means English: an existing "pt-br.ini" gives pt_BR, but an existing
  // "english.ini" or "french.ini" gives the English locale.
  return qt.isEmpty() ? QLocale(QLocale::English) : QLocale(qt);
}

bool IsGermanLanguageFile(const QString &languageFile) {
  const QString name = QFileInfo(languageFile).fileName().toUpper();
  return name.isEmpty() || name == QLatin1String("DEUTSCH.INI") || name == QLatin1String("GERMAN.INI");
}

void ReadLanguageSection(const QString &languageFile, const QString &section, StringList &lines) {
  if (languageFile.isEmpty())
    return;
  QByteArray bytes;
  if (!PlatformFiles::ReadSettingFile(languageFile, bytes))
    return;
  // The INI object gets no path, only the bytes already read through ReadSettingFile.
  IniFile ini{QString()};
  ini.SetBytes(bytes);
  // Collected apart and then appended, so that entries already in lines stay.
  StringList values;
  ini.ReadSectionValues(section, values);
  lines.AddStrings(values);
}
