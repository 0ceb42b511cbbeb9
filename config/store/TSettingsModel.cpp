/*
 * Moves the settings between the store and the model's fields by walking the settings catalogue,
 * where a row may bring its own read or write function and otherwise uses the general one. After a
 * read it derives folders and section names and calls the hooks that pass the new values on.
 * Highlighter colours take a separate path, through registry sections or through colour files
 * beside the user's INI, layered as built-in, default file and user values. Languagefile,
 * EditorStyle, UseRegistry and UserIniPath steer many of the methods, so they must be set before
 * the methods that depend on them run. Errors are mostly logged or shown on the spot, so that one
 * bad value does not stop the rest.
 */
#include "config/store/TSettingsModel.h"

#include "config/store/LanguageFiles.h"
#include "config/store/SettingsCatalogue.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/UserNotices.h"
#include "platform/MessageTexts.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// ---------------------------------------------------------------- configuration texts

namespace {

// Ties a key of the language file to the field it fills, by pointer to member, so that one loop
// can serve all the texts.
struct TextRow {
  const char *Key;
  QString TConfigTexts::*Field;
  const char *Default;
};

using T = TConfigTexts;
// SetDefaults, KeyOf and ApplyFrom all run over this table; a new text needs its row here, or it
// gets neither a default nor a translation. Placeholders such as %s and %d belong to the text and
// have to survive translation.
const TextRow kTexts[] = {
    {"LNGMacroFile", &T::LNGMacroFile, "%DATEI%"},
    {"LNGMacroPath", &T::LNGMacroPath, "%PFAD%"},
    {"LNGMacroDate", &T::LNGMacroDate, "%DATUM%"},
    {"LNGMacroTime", &T::LNGMacroTime, "%ZEIT%"},
    {"LNGMacroPageCount", &T::LNGMacroPageCount, "%SEITENZAHL%"},
    {"LNGMacroPageNum", &T::LNGMacroPageNum, "%SEITE%"},
    {"LNGMacroName", &T::LNGMacroName, "%NAME%"},
    {"LNGMacroAuthor", &T::LNGMacroAuthor, "%AUTOR%"},
    {"LNGBrackets", &T::LNGBrackets, "Klammern"},
    {"LNGPreprocessor", &T::LNGPreprocessor, "Direktive"},
    {"LNGIdentifier", &T::LNGIdentifier, "Bezeichner"},
    {"LNGAttribute", &T::LNGAttribute, "Attribut"},
    {"LNGComment", &T::LNGComment, "Kommentar"},
    {"LNGSpace", &T::LNGSpace, "Leerraum"},
    {"LNGReservedWord", &T::LNGReservedWord, "Reserviertes Wort"},
    {"LNGTag", &T::LNGTag, "Tag"},
    {"LNGString", &T::LNGString, "String"},
    {"LNGSymbol", &T::LNGSymbol, "Symbol"},
    {"LNGNumber", &T::LNGNumber, "Zahl"},
    {"LNGEscape", &T::LNGEscape, "Escapezeichen"},
    {"LNGText", &T::LNGText, "Text"},
    {"LNGUnknownWord", &T::LNGUnknownWord, "Unbekannter Tag"},
    {"LNGValue", &T::LNGValue, "Wert"},
    {"LNGFileNotFound", &T::LNGFileNotFound, "Datei \"%s\" nicht gefunden."},
    {"LNGErrorCreateConfiguration", &T::LNGErrorCreateConfiguration, "Die Konfiguration konnte nicht erzeugt werden."},
    {"LNGFile", &T::LNGFile, "Datei"},
    {"LNGFileAlreadyExists", &T::LNGFileAlreadyExists, "%s existiert schon. Überschreiben?"},
    {"LNGFileAlreadyOpen", &T::LNGFileAlreadyOpen, "%s schon geöffnet!"},
    {"LNGDoesNotExist", &T::LNGDoesNotExist, "existiert nicht!"},
    {"LNGAll", &T::LNGAll, "Alle"},
    {"LNGEncoding", &T::LNGEncoding, "Kodierung"},
    {"LNGAllFiles", &T::LNGAllFiles, "Alle Dateien"},
    {"LNGStructogram", &T::LNGStructogram, "Struktogramm"},
    {"LNGSequenceDiagram", &T::LNGSequenceDiagram, "Sequenzdiagramm"},
    {"LNGInvalidFileFormat", &T::LNGInvalidFileFormat, "Ungültiges Dateiformat!"},
    {"LNGTooManyDiagrams", &T::LNGTooManyDiagrams, "Die Datei enthält mehr als %d Diagramme und wird nicht geöffnet."},
    {"LNGTooDeep", &T::LNGTooDeep,
     "Die Strukturen sind tiefer als %d Ebenen geschachtelt. Ein Struktogramm nimmt höchstens %d Ebenen auf."},
    {"LNGUnknownWords", &T::LNGUnknownWords,
     "Diese Wörter des Struktogramms sind in keiner Sprache bekannt: %s. Es wird kein Pascal erzeugt."},
    {"LNGNothingToTranslate", &T::LNGNothingToTranslate, "Nichts zu übersetzen!"},
    {"LNGDifferentNumberOfLines", &T::LNGDifferentNumberOfLines, "%s und %s haben unterschiedliche Anzahl von Zeilen!"},
    {"LNGSectionNotSynchron", &T::LNGSectionNotSynchron, "  <== ABSCHNITT NICHT SYNCHRON ZUR DATEI %s"},
    {"LNGNew", &T::LNGNew, "Neu"},
    {"LNGAlgorithm", &T::LNGAlgorithm, "Algorithmus"},
    {"LNGInput", &T::LNGInput, "Eingabe:"},
    {"LNGOutput", &T::LNGOutput, "Ausgabe:"},
    {"LNGWhile", &T::LNGWhile, "wiederhole solange"},
    {"LNGRepeat", &T::LNGRepeat, "wiederhole bis"},
    {"LNGFor", &T::LNGFor, "wiederhole für [i]=[1] bis [n]"},
    {"LNGYes", &T::LNGYes, "ja"},
    {"LNGNo", &T::LNGNo, "nein"},
    {"LNGOther", &T::LNGOther, "sonst"},
    {"LNGSDObject", &T::LNGSDObject, "Objekt"},
    {"LNGSDNew", &T::LNGSDNew, "neu"},
    {"LNGSDClose", &T::LNGSDClose, "schliessen"},
};

const QString kColors = QStringLiteral("Colors");
const QString kBrackets = QStringLiteral("Colors\\Brackets");
const QString kDefaultStyle = QStringLiteral("Default");

// Lets callers append a name directly: "/tmp" and "/tmp/" both give "/tmp/". An empty folder would
// become the root "/", so callers pass a real path.
QString withSlash(const QString &folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A folder that already exists keeps its permissions, since it may be shared with others. Of a
// newly made path, just the last folder is restricted to the owner; parents created on the way get
// the usual rights.
void makePrivateFolder(const QString &folder) {
  if (QFileInfo::exists(folder))
    return;
  if (QDir().mkpath(folder))
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The colour files lie in the folder of the user's INI: "/cfg/user.ini" with kind 0 gives
// "/cfg/VelPascalCol.ini". Each kind other than 0 means HTML.
QString colorFileName(const QString &userIni, int kind) {
  return QFileInfo(userIni).path() +
         (kind == 0 ? QStringLiteral("/VelPascalCol.ini") : QStringLiteral("/VelHTMLCol.ini"));
}

// The folder is joined without a separator, so editorFolder must end with "/".
QString defaultColorFile(const QString &editorFolder, int kind) {
  return editorFolder + (kind == 0 ? QStringLiteral("styles/DefaultColorsPascal.ini")
                                   : QStringLiteral("styles/DefaultColorsHTML.ini"));
}

} // namespace

void TConfigTexts::SetDefaults() {
  for (const TextRow &r : kTexts)
    this->*(r.Field) = QString::fromUtf8(r.Default);
}

// Maps a field back to its key by comparing member pointers; a field without a row gives an empty
// string.
QString TConfigTexts::KeyOf(QString TConfigTexts::*text) {
  for (const TextRow &r : kTexts)
    if (r.Field == text)
      return QString::fromLatin1(r.Key);
  return QString();
}

// Missing and empty values leave the field alone, so a partly translated file is completed by
// whatever was there before. Call SetDefaults first when the language changes.
void TConfigTexts::ApplyFrom(const StringList &lines) {
  for (const TextRow &r : kTexts) {
    const QString v = lines.Values(QString::fromLatin1(r.Key));
    if (!v.isEmpty())
      this->*(r.Field) = v;
  }
}

// ---------------------------------------------------------------- life cycle

TSettingsModel::TSettingsModel() {
  ImportCache.setSorted(true);
  ImportCache.setCaseSensitive(true);
  ImportCache.setDuplicates(TDuplicates::dupIgnore);
  // The bracket colours need values from the start, because ReadUserColors passes the current ones
  // as defaults for its reading.
  SetDefaultStructureColor();
}

TSettingsModel::~TSettingsModel() = default;

// The read comes first, so that what a first start writes is the complete set of values, defaults
// included.
void TSettingsModel::InitSettings() {
  RegistryToModel();
  if (FirstStartAfterInstallation)
    WriteFirstStartSettings();
}

// Can run again later to refresh the model from the store. Each row is guarded on its own, and the
// hooks follow once all rows are through.
void TSettingsModel::RegistryToModel() {
  for (const TSettingDescriptor &d : SettingsCatalogue()) {
    // Fonts are taken from the store in the first pass only; a later read keeps those now in the
    // model.
    if (d.Type == TSettingType::Font && fontsRead_)
      continue;
    try {
      if (d.Read)
        d.Read(*this, d);
      else
        ReadSetting(*this, d);
    } catch (const std::exception &e) {
      // one unreadable setting keeps its default and never stops the read
      LogExceptionSilent(e, QStringLiteral("TFKonfiguration.RegistryToModel [%1] %2")
                                .arg(d.SectionName(*this), QString::fromLatin1(d.Key)));
    }
  }
  // Set even when a font row failed, so a failed font is not tried again in a later pass.
  fontsRead_ = true;
  // EditorFolder is joined directly and therefore ends with "/". The cache path itself gets no
  // trailing slash: "/opt/vel/" becomes "/opt/vel/App/Cache" in portable mode.
  JavaCache = PortableApplication ? EditorFolder + QStringLiteral("App/Cache")
                                  : withSlash(GetAppDataFolder()) + QStringLiteral("Velmora/Cache");
  QDir().mkpath(JavaCache);
  StructogramS = GetStructogramSection();
  SequencediagramS = GetSequencediagramSection();
  // Each hook may be unset and is tested before the call.
  if (Hooks.HandOptionsToDocuments) {
    try {
      Hooks.HandOptionsToDocuments();
    } catch (...) {
      // the remaining documents keep their old options
    }
  }
  if (Hooks.SetLanguageGlobal)
    Hooks.SetLanguageGlobal();
  if (Hooks.KeyboardShortcuts)
    Hooks.KeyboardShortcuts();
  // The filter is composed from FileFilter and the language texts as they stand now, which is why
  // this comes after the rows; a later change of either needs a new call.
  if (Hooks.SetOpenDialogFilter)
    Hooks.SetOpenDialogFilter(GetFileFilters());
}

// Puts the catalogue rows and the colours into one batch. It does not save the INI files itself;
// its two callers finish with SaveInis or EndFirstStart.
void TSettingsModel::WriteAllSettings() {
  BeginUserBatch();
  WriteSettings();
  SaveUserColors();
  EndUserBatch();
}

// A failed save is shown to the user and not passed on, so the caller cannot tell it from a
// successful one.
void TSettingsModel::ModelToRegistry() {
  WriteAllSettings();
  try {
    SaveInis();
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
}

// Differs from ModelToRegistry in its last step: EndFirstStart takes the place of SaveInis.
void TSettingsModel::WriteFirstStartSettings() {
  WriteAllSettings();
  try {
    EndFirstStart();
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
}

void TSettingsModel::WriteSettings() {
  for (const TSettingDescriptor &d : SettingsCatalogue()) {
    if (!(d.Flags & sfWritten))
      continue;
    // After a change of the language file these rows are left out, so the values still held in the
    // fields are not stored.
    if ((d.Flags & sfKeepLanguage) && LanguagefileChanged)
      continue;
    try {
      if (d.Write)
        d.Write(*this, d);
      else
        WriteSetting(*this, d);
    } catch (const std::exception &e) {
      // The failed row is logged with its section and key, and the loop goes on to the next one.
      LogExceptionSilent(e, QStringLiteral("TFKonfiguration.ModelToRegistry [%1] %2")
                                .arg(d.SectionName(*this), QString::fromLatin1(d.Key)));
    }
  }
}

// Keeps two forms of the folder: TempDirWithUsername with the placeholder still in it, and TempDir
// expanded, absolute and ending with "/". The fallbacks below replace TempDir when the wanted
// folder cannot be used.
void TSettingsModel::ReadTempDir() {
  const QString def = PortableApplication ? EditorFolder + QStringLiteral("App/Temp") : PrivateTempFolder();
  TempDirWithUsername = withSlash(PortApp(ReadStringU(QStringLiteral("Program"), QStringLiteral("TempDir"), def)));
  TempDir = withSlash(QFileInfo(ExpandUserName(TempDirWithUsername)).absoluteFilePath());
  makePrivateFolder(TempDir);
  // Checked after the attempt to create it, which also catches a plain file standing at that path.
  // The user is told, and the private folder is used instead.
  if (!QFileInfo(TempDir).isDir()) {
    ErrorMsg(MessageTexts::Format("LNGFolderCannotBeCreated", {TempDir}));
    TempDir = PrivateTempFolder();
  }
  // A shared folder such as /tmp gets the program's files only in a private folder of its own.
  TempDir = ProgramTempFolder(TempDir);
  if (PortableApplication) {
    try {
      // A trial file shows whether the portable folder accepts writing, as it may lie on a
      // read-only medium. An exception here leads to the second choice below.
      IniFile test(TempDir + QStringLiteral("test.ini"));
      test.WriteString(QStringLiteral("test"), QStringLiteral("test"), QStringLiteral("test"));
      test.UpdateFile();
    } catch (const std::exception &) {
      TempDirWithUsername =
          withSlash(PortApp(ReadStringU(QStringLiteral("Program"), QStringLiteral("TempDir"), PrivateTempFolder())));
      TempDir = TempDirWithUsername;
    }
  }
}

// Replaces the user name in a path below the home folder. With home "/home/user1", user "user1"
// and path "/home/user1/x", the first 6 characters "/home/" are kept, the placeholder follows,
// then "/x": "/home/%USERNAME%/x". If the home folder's last part is not the user name, the path
// comes back unchanged.
QString WithUsernamePlaceholder(const QString &path, const QString &homeFolder, const QString &userName) {
  QString home = homeFolder;
  // Without this, fileName() of "/home/user1/" would be empty and the comparison would fail. A
  // lone "/" is kept.
  while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
    home.chop(1);
  if (userName.isEmpty() || QFileInfo(home).fileName() != userName)
    return path;
  // The added "/" keeps a neighbour apart: "/home/user12/x" does not count as below "/home/user1".
  if (path != home && !path.startsWith(home + QLatin1Char('/')))
    return path;
  return home.left(home.size() - userName.size()) + QStringLiteral("%USERNAME%") + path.mid(home.size());
}

// As with the temporary folder, the form with the placeholder is kept beside the expanded path
// that is really used.
void TSettingsModel::ReadLogfile() {
  const QString def = PortableApplication
                          ? EditorFolder + QStringLiteral("App/Log/VelLogfileExceptions.txt")
                          : WithUsernamePlaceholder(withSlash(GetAppDataFolder()) +
                                                        QStringLiteral("Velmora/Log/VelLogfileExceptions.txt"),
                                                    QDir::homePath(), GetWindowsUserName());
  LogfileExceptionsWithUsername = ReadStringFile(QStringLiteral("Logfiles"), QStringLiteral("LogfileExceptions"), def);
  LogfileExceptions = ExpandUserName(LogfileExceptionsWithUsername);
  const QFileInfo log(LogfileExceptions);
  // exists() follows a link, so a link to nothing is a symlink that does not exist. Creating the
  // file is skipped then, because it would make a file wherever the link points.
  if (!log.isSymLink() || log.exists())
    CreateEmptyFile(LogfileExceptions);
  // Asks with a new QFileInfo, since the one above may have cached the state before the file was
  // created. The notice below appears if something other than a regular file is there; a path that
  // is simply missing gives none.
  LogfileExceptionsOK = QFileInfo(LogfileExceptions).isFile();
  // a FIFO would hang every record, a device swallow it, a link to nothing lead anywhere
  if (!LogfileExceptionsOK && (log.exists() || log.isSymLink()))
    UserNotices::Notice("LNGLogfileNotAFile", {LogfileExceptions});
}

// ---------------------------------------------------------------- language lists

void TSettingsModel::ReadLNGCommon() {
  // LNGCommon is the stock that GibSprache appends to each section, so it has to be read again
  // whenever the language file changes.
  LNGCommon.Clear();
  Languagefile = getLanguagefile();
  ReadLanguageSection(Languagefile, QStringLiteral("Common"), LNGCommon);
}

// The order matters: the common lines first, because GibSprache adds them, then the defaults, so
// that no word of the previous language stays where the new file has a gap.
void TSettingsModel::ReadLanguageTexts() {
  ReadLNGCommon();
  MessageTexts::SetFrom(LNGCommon);
  TConfigTexts::SetDefaults();
  ApplyFrom(GibSprache(QStringLiteral("Configuration")));
}

// Returns a reference to the shared LNGSprache, which the next call clears and fills anew; copy
// what is needed longer. The section's own lines stand before the common ones.
StringList &TSettingsModel::GibSprache(const QString &section) {
  LNGSprache.Clear();
  Languagefile = getLanguagefile();
  ReadLanguageSection(Languagefile, section, LNGSprache);
  LNGSprache.AddStrings(LNGCommon);
  return LNGSprache;
}

// Reads the language file on each call and overwrites LNGSprache, so a reference obtained from
// GibSprache earlier shows the new section afterwards.
QString TSettingsModel::GetFromSection(const QString &section, const QString &name) {
  return GibSprache(section).Values(name);
}

bool TSettingsModel::isGerman() const { return IsGermanLanguageFile(Languagefile); }

// ---------------------------------------------------------------- catalogue helpers

QString TSettingsModel::getEncoding() const { return DefaultEncodingName(); }

// Builds pairs of label and masks, all separated by "|", with the masks of a pair separated by
// ";". The user's FileFilter extends the first pair: "*.inc" makes it end with "*.txt;*.inc". It
// must not contain "|", which would shift all the pairs after it.
QString TSettingsModel::GetFileFilters() const {
  const QString pascal = QLatin1String(PascalFileMasks);
  QString s = QStringLiteral("Velmora|") + pascal + QStringLiteral(";*.uml;*.jsg;*.html;*.htm;*.jsp;*.jsd;*.txt");
  if (!FileFilter.isEmpty())
    s += QLatin1Char(';') + FileFilter;
  s += QStringLiteral("|Pascal (") + pascal + QStringLiteral(")|") + pascal + QStringLiteral("|UML (*.uml)|*.uml");
  s += QLatin1Char('|') + LNGStructogram + QStringLiteral(" (*.jsg)|*.jsg");
  s += QLatin1Char('|') + LNGSequenceDiagram + QStringLiteral(" (*.jsd)|*.jsd");
  s += QStringLiteral("|HTML (*.html)|*.html;*.htm");
  s += QStringLiteral("|XML (*.xml)|*.xml|") + LNGText + QStringLiteral(" (*.txt)|*.txt");
  s += QStringLiteral("|JSP (*.jsp)|*.jsp");
  s += QLatin1Char('|') + LNGAllFiles + QStringLiteral(" (*.*)|*.*");
  return s;
}

// Gives each language its own section, so that changed words of one do not overwrite those of
// another: "/lang/english.ini" leads to "Structogram.english". Without a language file the plain
// name is used.
QString TSettingsModel::GetStructogramSection() const {
  const QString base = QFileInfo(Languagefile).completeBaseName();
  return Languagefile.isEmpty() ? QStringLiteral("Structogram") : QStringLiteral("Structogram.") + base;
}

QString TSettingsModel::GetSequencediagramSection() const {
  const QString base = QFileInfo(Languagefile).completeBaseName();
  return Languagefile.isEmpty() ? QStringLiteral("Sequencediagram") : QStringLiteral("Sequencediagram.") + base;
}

// The first match wins, and folder names count too. Firefox is tested before Mozilla because a
// path like "/opt/mozilla/firefox" contains both words.
QString TSettingsModel::BrowserTitleOf(const QString &programPath) {
  const QString p = programPath.toUpper();
  if (p.contains(QLatin1String("NETSCAPE")))
    return QStringLiteral("Netscape");
  if (p.contains(QLatin1String("IEXPLORE")))
    return QStringLiteral("Internet Explorer");
  if (p.contains(QLatin1String("OPERA")))
    return QStringLiteral("Opera");
  if (p.contains(QLatin1String("FIREFOX")))
    return QStringLiteral("Mozilla Firefox");
  if (p.contains(QLatin1String("MOZILLA")))
    return QStringLiteral("Mozilla");
  return QStringLiteral("unknown");
}

// ---------------------------------------------------------------- editor colours

QString TSettingsModel::getRegPath() const {
  // The style "Default" has no level of its own; its colours lie directly below "Colors".
  QString path = QStringLiteral("\\Software\\Velmora\\Colors");
  if (EditorStyle != kDefaultStyle)
    path += QLatin1Char('\\') + EditorStyle;
  return path;
}

namespace {

// The store section of an attribute in registry mode: below "Colors" [\style] \Pascal|\HTML.
QString registrySection(const QString &regPath, int kind, const QString &attr) {
  // Cuts the fixed start off by its length without comparing it, so regPath has to begin with it.
  // Style "Dark", kind 0 and attribute "Comment" give "Colors\Dark\Pascal\Comment".
  QString section = regPath.mid(QStringLiteral("\\Software\\Velmora\\").size());
  return section + (kind == 0 ? QStringLiteral("\\Pascal\\") : QStringLiteral("\\HTML\\")) + attr;
}

// Section names in the colour files begin with this prefix; ReadEditorStyleNames recovers the
// style from the part before the first backslash.
QString stylePrefix(const QString &style) { return style == kDefaultStyle ? QString() : style + QLatin1Char('\\'); }

} // namespace

void TSettingsModel::SetDefaultStructureColor() {
  AttrKlammern.Name = QStringLiteral("Brackets");
  AttrKlammern.Foreground = 0x0000FF;
  AttrKlammern.Background = 0xE0E0E0;
  AttrKlammern.Style = 0;
}

// Floats, hex numbers and characters take over the look of Number. PascalColors must contain
// Number, while a missing target is skipped.
void TSettingsModel::CopyNumberAttribute() {
  const THighlighterAttribute *n = PascalColors.Find(QString::fromLatin1(HlAttr::Number));
  for (const char *name : {HlAttr::Float, HlAttr::Hex, HlAttr::Character})
    if (THighlighterAttribute *a = PascalColors.Find(QString::fromLatin1(name))) {
      a->Foreground = n->Foreground;
      a->Background = n->Background;
      a->Style = n->Style;
    }
}

// Kind 0 is Pascal, 1 HTML and 2 the brackets, which have fixed values and no file. For the other
// two the built-in colours come first and the default file goes over them, so a missing file still
// leaves a full set.
void TSettingsModel::LoadDefaultColors(int kind) {
  if (kind == 2) {
    SetDefaultStructureColor();
    return;
  }
  THighlighterColors &colors = kind == 0 ? PascalColors : HTMLColors;
  colors.SetBuiltIn();
  try {
    const QString file = defaultColorFile(EditorFolder, kind);
    if (QFileInfo(file).isFile()) {
      IniFile ini(file);
      ReadColorSections(ini, stylePrefix(EditorStyle), colors.Attributes);
    }
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFKonfiguration.LoadDefaultColors"));
  }
  // Has to follow the file, so that a Number colour set there reaches the related attributes as
  // well.
  if (kind == 0)
    CopyNumberAttribute();
}

void TSettingsModel::LoadUserColors(int kind) {
  // The defaults first, the stored values over them: a key missing in the store keeps its
  // default colour instead of losing the user's other colours.
  LoadDefaultColors(kind);
  THighlighterColors &colors = kind == 0 ? PascalColors : HTMLColors;
  // In registry mode each attribute has a section of its own, and the current value serves as the
  // default. With neither registry nor user INI, the default colours stay.
  if (UseRegistry) {
    for (THighlighterAttribute &a : colors.Attributes) {
      const QString sec = registrySection(getRegPath(), kind, a.Name);
      a.Background = ReadIntegerU(sec, QStringLiteral("Background"), a.Background);
      a.Foreground = ReadIntegerU(sec, QStringLiteral("Foreground"), a.Foreground);
      a.Style = ReadIntegerU(sec, QStringLiteral("Style"), a.Style);
    }
  } else if (!UserIniPath.isEmpty()) {
    try {
      IniFile ini(colorFileName(UserIniPath, kind));
      ReadColorSections(ini, stylePrefix(EditorStyle), colors.Attributes);
    } catch (const std::exception &e) {
      LogExceptionSilent(e, QStringLiteral("TFKonfiguration.LoadUserColors"));
    }
  }
}

// The bracket colours come from the main store and do not depend on the style. ReplaceClNone runs
// before ColorsChanged, so that EditorTextColor is already current when the change is announced.
void TSettingsModel::ReadUserColors() {
  LoadUserColors(0);
  LoadUserColors(1);
  AttrKlammern.Background = ReadIntegerU(kBrackets, QStringLiteral("Background"), AttrKlammern.Background);
  AttrKlammern.Foreground = ReadIntegerU(kBrackets, QStringLiteral("Foreground"), AttrKlammern.Foreground);
  AttrKlammern.Style = ReadIntegerU(kBrackets, QStringLiteral("Style"), AttrKlammern.Style);
  ReplaceClNone();
  ColorsChanged();
}

// Sets the substitute colour but leaves clNone in the attributes. ShownForeground inserts it on
// request, so the text can follow a change between light and dark and clNone is what gets saved.
void TSettingsModel::ReplaceClNone() { EditorTextColor = isDark() ? DarkTextColor() : clBlack; }

TColor TSettingsModel::ShownForeground(int kind, const THighlighterAttribute &a) const {
  if (a.Foreground != clNone)
    return a.Foreground;
  using namespace HlAttr;
  // These attributes are drawn as ordinary text and need a visible colour; for others clNone is
  // returned as it is.
  static const QStringList pascal = {Comment, Identifier, Number, ReservedWord, Space, String, Symbol};
  static const QStringList html = {Comment, Escape, Identifier, Text, ReservedWord, UnknownWord, Space, Value, Symbol};
  return (kind == 0 ? pascal : html).contains(a.Name, Qt::CaseInsensitive) ? EditorTextColor : clNone;
}

namespace {

void writeColorsToRegistry(TSettingsStore &store, const QString &regPath, int kind, const THighlighterColors &colors) {
  for (const THighlighterAttribute &a : colors.Attributes) {
    const QString sec = registrySection(regPath, kind, a.Name);
    store.WriteIntegerU(sec, QStringLiteral("Background"), a.Background);
    store.WriteIntegerU(sec, QStringLiteral("Foreground"), a.Foreground);
    store.WriteIntegerU(sec, QStringLiteral("Style"), a.Style);
  }
}

// The permissions have to be set before UpdateFile, which creates the file. An exception from it
// goes to the caller.
void writeColorFile(const QString &file, const QString &prefix, const THighlighterColors &colors, bool decimal) {
  IniFile ini(file);
  WriteColorSections(ini, prefix, colors.Attributes, decimal);
  ini.SetNewFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); // beside the user's INI, like it
  ini.UpdateFile();
}

} // namespace

// The brackets go to the main store in either mode, matching ReadUserColors. The first Exception
// ends the saving and is shown to the user.
void TSettingsModel::SaveUserColors() {
  try {
    if (UseRegistry) {
      writeColorsToRegistry(*this, getRegPath(), 0, PascalColors);
      writeColorsToRegistry(*this, getRegPath(), 1, HTMLColors);
    } else if (!UserIniPath.isEmpty()) {
      writeColorFile(colorFileName(UserIniPath, 0), stylePrefix(EditorStyle), PascalColors, false);
      writeColorFile(colorFileName(UserIniPath, 1), stylePrefix(EditorStyle), HTMLColors, false);
    }
    WriteIntegerU(kBrackets, QStringLiteral("Background"), AttrKlammern.Background);
    WriteIntegerU(kBrackets, QStringLiteral("Foreground"), AttrKlammern.Foreground);
    WriteIntegerU(kBrackets, QStringLiteral("Style"), AttrKlammern.Style);
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
}

// Ignores EditorStyle by writing without a style level, and passes decimal as true, unlike
// SaveUserColors. Exceptions are left to the caller.
void TSettingsModel::WriteFirstStartColors() {
  // the colours of the moment become the style "Default"
  if (UseRegistry) {
    writeColorsToRegistry(*this, QStringLiteral("\\Software\\Velmora\\Colors"), 0, PascalColors);
    writeColorsToRegistry(*this, QStringLiteral("\\Software\\Velmora\\Colors"), 1, HTMLColors);
  } else if (!UserIniPath.isEmpty()) {
    writeColorFile(colorFileName(UserIniPath, 0), QString(), PascalColors, true);
    writeColorFile(colorFileName(UserIniPath, 1), QString(), HTMLColors, true);
  }
}

// Collects the style names from the section names of the Pascal default file; the HTML file is not
// consulted.
QStringList TSettingsModel::ReadEditorStyleNames() const {
  StringList names;
  names.setSorted(true);
  try {
    const QString file = defaultColorFile(EditorFolder, 0);
    if (QFileInfo(file).isFile()) {
      IniFile ini(file);
      StringList sections;
      ini.ReadSections(sections);
      for (const QString &s : sections) {
        // For "Dark\Comment" i is 4 and the name is "Dark". Without a backslash i is -1, and the
        // section is skipped.
        const qsizetype i = s.indexOf(QLatin1Char('\\'));
        // sections without a style name belong to "Default"
        if (i > 0 && s.left(i).compare(kDefaultStyle, Qt::CaseInsensitive) != 0)
          names.Add(s.left(i));
      }
    }
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFKonfiguration.ReadEditorStyleNames"));
  }
  QStringList result = names.toQStringList();
  // Added after the sorting, so it stands first whatever the other names are, and the list is not
  // empty even if the file is missing or unreadable.
  result.prepend(kDefaultStyle);
  return result;
}
