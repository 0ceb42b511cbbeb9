#include "config/store/SettingsCatalogue.h"

#include "util/Paths.h"
#include "util/Text.h"

#include <QFileInfo>

namespace {

using F = TSettingsFields;
using D = TSettingDescriptor;

// A row without a field is read and written by its own functions.
template <class Ptr> decltype(D::Field) field(Ptr f) {
  if (f == nullptr) return std::monostate{};
  return f;
}

} // namespace

namespace SettingRow {
D I(const char *sec, const char *key, int F::*f, int def, unsigned flags) {
  return D{sec, TSectionKind::Fixed, key, TSettingType::I, flags, field(f), "", def};
}
D B(const char *sec, const char *key, bool F::*f, bool def, unsigned flags) {
  return D{sec, TSectionKind::Fixed, key, TSettingType::B, flags, field(f), "", def ? 1 : 0};
}
D P(const char *sec, const char *key, QString F::*f, const char *def, unsigned flags) {
  return D{sec, TSectionKind::Fixed, key, TSettingType::P, flags, field(f), def};
}
} // namespace SettingRow

namespace {

D S(const char *sec, const char *key, QString F::*f, const char *def, unsigned flags) {
  return D{sec, TSectionKind::Fixed, key, TSettingType::S, flags, field(f), def};
}
using SettingRow::B;
using SettingRow::I;
using SettingRow::P;
D Font(const char *sec, QFont F::*f, const char *name) {
  return D{sec, TSectionKind::Fixed, "Name", TSettingType::Font, sfWorkspace, f, name, 12};
}
D Word(TSectionKind kind, const char *key, QString F::*f, QString TConfigTexts::*def, unsigned flags) {
  D d{nullptr, kind, key, TSettingType::S, flags, f};
  d.DefLNG = def;
  return d;
}
D Special(D d, TSettingReader read, TSettingWriter write = nullptr) {
  d.Read = read;
  d.Write = write;
  return d;
}

constexpr unsigned W = sfWritten, SW = sfWorkspace, M = sfMachine, K = sfKeepLanguage;

// ---- rows whose read or write does more than the typed operation

void readLockedPaths(TSettingsModel &m, const D &d) {
  m.LockedPaths = m.ReadBoolM(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), false);
}
void writeLockedPaths(TSettingsModel &m, const D &d) {
  m.WriteBoolM(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.LockedPaths);
}

void readSourcepath(TSettingsModel &m, const D &d) {
  const QString def = m.PortableApplication ? m.EditorFolder + QStringLiteral("Pascal/") : GetDocumentsFolder();
  m.Sourcepath = ExpandUserName(m.PortApp(m.ReadStringU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), def)));
}

void readToolbar(TSettingsModel &m, const D &d) {
  const bool visible = m.ReadBoolU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), true);
  if (m.Hooks.SetToolbarVisible) m.Hooks.SetToolbarVisible(visible);
}

void readFileFilterIndex(TSettingsModel &m, const D &d) {
  const int index = m.ReadIntegerU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), 0);
  if (m.Hooks.SetOpenDialogFilterIndex) m.Hooks.SetOpenDialogFilterIndex(index);
}

void readTempDir(TSettingsModel &m, const D &) { m.ReadTempDir(); }
void writeTempDir(TSettingsModel &m, const D &d) {
  m.WriteStringU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.UnPortApp(m.TempDirWithUsername));
}

void readNothing(TSettingsModel &, const D &) {}
// The update dialog owns the schedule; the key is rewritten so that it exists.
void writeOwnValue(TSettingsModel &m, const D &d) {
  const QString s = QString::fromLatin1(d.Section), k = QString::fromLatin1(d.Key);
  m.WriteIntegerU(s, k, m.ReadIntegerU(s, k, d.DefInt));
}

void readTemplate(TSettingsModel &m, const D &d) {
  m.Templates[d.DefInt] = m.ReadStringFile(QStringLiteral("Templates"), QString::fromLatin1(d.Key), QString());
  if (d.DefInt == 12 && m.Hooks.MakeControlStructureTemplates) m.Hooks.MakeControlStructureTemplates();
}

void readBrowserKeys(TSettingsModel &m, const D &) {
  if (m.BrowserProgramm.isEmpty()) {
    m.BrowserProgramm = GetExeForExtension(QStringLiteral(".html"));
    m.BrowserTitel = TSettingsModel::BrowserTitleOf(m.BrowserProgramm);
  }
  const QString sec = QStringLiteral("Browser");
  m.BrowserOpenKeys = m.ReadStringU(sec, QStringLiteral("BrowserOpenKeys"), QStringLiteral("XXX"));
  if (m.BrowserOpenKeys == QLatin1String("XXX"))
    m.BrowserOpenKeys = m.ReadStringU(sec, QStringLiteral("AltKeysBrowser"), QString());
}

void readPrinter(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  m.ApplyPrinter();
}
void writePrinter(TSettingsModel &m, const D &d) {
  try {
    m.WriteStringU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.PrinterToStore());
  } catch (...) {
  }
}

void readMethodComment(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  m.MethodComment = SemicolonToCRLF(m.MethodComment);
}

void readActiveLineColor(TSettingsModel &m, const D &d) {
  m.ReadUserColors();
  m.ActiveLineColor = m.NoActiveLineColor ? clNone : m.ReadIntegerU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), d.DefInt);
}

void readLanguage(TSettingsModel &m, const D &) { m.Languagefile = m.getLanguagefile(); }
void writeLanguage(TSettingsModel &m, const D &d) {
  m.WriteStringU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.UnPortApp(m.Languagefile));
}

void readLogfile(TSettingsModel &m, const D &) { m.ReadLogfile(); }
void writeLogfile(TSettingsModel &m, const D &d) {
  m.WriteStringFile(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.LogfileExceptionsWithUsername);
}

void readStructogramFont(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  if (m.StructogramFont.family() == QLatin1String("Arial")) m.StructogramFont.setFamily(QStringLiteral("Segoe UI"));
}

void readFor(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  if (!m.for_.contains(QLatin1Char('['))) m.for_ = m.LNGFor;
}

void readGeneratePascal(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  if (m.GeneratePascalAsProgram == 2) m.GeneratePascalAsProgram = 1;
}

QList<D> makeCatalogue() {
  using T = TConfigTexts;
  const auto SW_ = TSectionKind::StructogramWords, SQ = TSectionKind::SequenceWords;
  QList<D> c = {
      // [Pascal] first: the locked paths decide how file paths are read
      B("Pascal", "BlockedInternet", &F::BlockedInternet, false, M | W),
      Special(B("Pascal", "LockedPaths", nullptr, false, M | W), readLockedPaths, writeLockedPaths),
      B("Pascal", "LockedStructogram", &F::LockedStructogram, false, M | W),
      // [Program]
      Special(S("Program", "Sourcepath", nullptr, "", SW), readSourcepath),
      Special(B("Program", "Toolbar", nullptr, true, SW), readToolbar),
      Special(I("Program", "FileFilter", nullptr, 0, SW), readFileFilterIndex),
      B("Program", "WindowStateMaximized", &F::WindowStateMaximized, true, SW),
      Special(S("Program", "TempDir", nullptr, "", W), readTempDir, writeTempDir),
      Special(I("Program", "Update", nullptr, 0, W), readNothing, writeOwnValue),
      // fonts
      Font("Font", &F::EditFont, "Consolas"),
      Font("UML", &F::UMLFont, "Segoe UI"),
      Special(Font("Structogram", &F::StructogramFont, "Segoe UI"), readStructogramFont),
      Font("SequenceDiagram", &F::SequenceFont, "Segoe UI"),
      // [Code]
      B("Code", "TooltipWithKey", &F::TooltipWithKey, true, W),
      // [Browser]
      Special(S("Browser", "BrowserOpenKeys", nullptr, "XXX", 0), readBrowserKeys),
      Special(S("Browser", "AltKeysBrowser", nullptr, "", 0), readNothing),
      // [Printer]
      I("Printer", "Left", &F::RandLinks, 20, W),
      I("Printer", "Top", &F::RandOben, 20, W),
      I("Printer", "Right", &F::RandRechts, 20, W),
      I("Printer", "Bottom", &F::RandUnten, 20, W),
      S("Printer", "Header", &F::Kopfzeile, "#%PATH%#", W),
      S("Printer", "Footer", &F::Fusszeile, "##- %PAGE% -", W),
      B("Printer", "Linenumbers", &F::MitZeilennummern, false, W),
      B("Printer", "LinenumbersInMargin", &F::ZeilennummernImRand, true, W),
      B("Printer", "PrintColored", &F::PrintColored, true, W),
      Special(S("Printer", "Printer", &F::SelectedPrinter, "", W), readPrinter, writePrinter),
      // [Comment]
      S("Comment", "Author", &F::JavaAutor, "", 0),
      Special(S("Comment", "Method", &F::MethodComment, "", 0), readMethodComment),
      // [Colors]
      S("Colors", "GUIStyle", &F::GUIStyle, "Windows", W),
      S("Colors", "EditorStyle", &F::EditorStyle, "Default", W),
      B("Colors", "NoActiveLineColor", &F::NoActiveLineColor, true, W),
      Special(I("Colors", "ActiveLineColor", &F::ActiveLineColor, 255, W), readActiveLineColor),
      B("Colors", "NoSyntaxHighlighting", &F::NoSyntaxHighlighting, false, W),
      // [Options]
      B("Options", "BAKFiles", &F::BAKDateienAnlegen, true, W),
      B("Options", "LoadFiles", &F::DateienLaden, true, W),
      B("Options", "AcceptDefaultname", &F::AcceptDefaultname, false, W),
      B("Options", "CheckAge", &F::CheckAge, true, W),
      S("Options", "FileFilter", &F::FileFilter, "", W),
      I("Options", "Fontsize", &F::Schriftgroesse, 9, 0),
      I("Options", "MaxFileHistory", &F::MaxFileHistory, 10, W),
      Special(S("Options", "Language", nullptr, "", W), readLanguage, writeLanguage),
      // [Associations]
      S("Associations", "Additional", &F::AdditionalAssociations, "", W),
      // [Logfiles]
      Special(P("Logfiles", "LogfileExceptions", nullptr, "", W), readLogfile, writeLogfile),
      // [Panel]
      I("Panel", "RightDockPanelWidth", &F::RightDockPanelWidth, 150, W),
      I("Panel", "BottomDockPanelHeight", &F::BottomDockPanelHeight, 150, W),
      // structogram words: the section follows the language file
      Word(SW_, "Algorithm", &F::Algorithm, &T::LNGAlgorithm, W | K),
      Word(SW_, "Input", &F::Input, &T::LNGInput, W | K),
      Word(SW_, "Output", &F::Output, &T::LNGOutput, W | K),
      Word(SW_, "While", &F::While, &T::LNGWhile, W | K),
      Word(SW_, "Repeat", &F::Repeat, &T::LNGRepeat, W | K),
      Special(Word(SW_, "For", &F::for_, &T::LNGFor, W | K), readFor),
      Word(SW_, "Yes", &F::Yes, &T::LNGYes, W | K),
      Word(SW_, "No", &F::No, &T::LNGNo, W | K),
      Word(SW_, "Other", &F::Other, &T::LNGOther, W | K),
      // [Structogram]
      Special(I("Structogram", "GeneratePascalAsProgram", &F::GeneratePascalAsProgram, 1, W | K), readGeneratePascal),
      S("Structogram", "Datatype", &F::StructoDatatype, "double", W | K),
      B("Structogram", "SwitchWithCaseLine", &F::SwitchWithCaseLine, false, W | K),
      I("Structogram", "CaseCount", &F::CaseCount, 4, W | K),
      I("Structogram", "ShadowWidth", &F::StructogramShadowWidth, 3, W),
      I("Structogram", "ShadowIntensity", &F::StructogramShadowIntensity, 8, W),
      // sequence-diagram words and options
      Word(SQ, "Object", &F::SDObject, &T::LNGSDObject, W),
      Word(SQ, "New", &F::SDNew, &T::LNGSDNew, W),
      Word(SQ, "Close", &F::SDClose, &T::LNGSDClose, W),
      D{nullptr, SQ, "Fillingcolor", TSettingType::I, W, &F::SDFillingcolor, "", 65535},
      D{nullptr, SQ, "NoFilling", TSettingType::B, W, &F::SDNoFilling, "", 0},
      D{nullptr, SQ, "ShowMainCall", TSettingType::B, W, &F::SDShowMainCall, "", 0},
      D{nullptr, SQ, "ShowParameter", TSettingType::B, W, &F::SDShowParameter, "", 1},
      D{nullptr, SQ, "ShowReturn", TSettingType::B, W, &F::SDShowReturn, "", 1},
  };
  // [Templates]: file names, read only, numbered 1 to 12
  const char *templates[] = {"Program", "Frame", "Dialog", "Applet", "JFrame", "JDialog", "JApplet",
                             "Application", "Controlstructures", "Class", "Mindstorms", "TestClass"};
  // [UML] after [Associations]
  int uml = 0;
  while (QLatin1String(c.at(uml).Section ? c.at(uml).Section : "") != QLatin1String("Associations")) ++uml;
  const QList<D> umlRows = UMLSettingRows();
  for (int i = 0; i < umlRows.size(); ++i)
    c.insert(uml + 1 + i, umlRows[i]);
  int at = 0;
  while (QLatin1String(c.at(at).Section ? c.at(at).Section : "") != QLatin1String("Code")) ++at;
  // [Editor] after the fonts, then [Templates], before [Code]
  const QList<D> editorRows = EditorSettingRows();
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
  case TSectionKind::StructogramWords: return m.GetStructogramSection();
  case TSectionKind::SequenceWords: return m.GetSequencediagramSection();
  default: return QString::fromLatin1(Section);
  }
}

const QList<TSettingDescriptor> &SettingsCatalogue() {
  static const QList<TSettingDescriptor> c = makeCatalogue();
  return c;
}

void ReadSetting(TSettingsModel &m, const D &d) {
  const QString sec = d.SectionName(m);
  std::visit(
      [&](auto f) {
        using Ptr = decltype(f);
        if constexpr (std::is_same_v<Ptr, QString F::*>) {
          m.*f = d.Type == TSettingType::P ? m.ReadStringFile(sec, key(d), defaultText(m, d))
                                           : m.ReadString(d.Machine() ? dMachine : dUser, sec, key(d), defaultText(m, d));
        } else if constexpr (std::is_same_v<Ptr, int F::*>) {
          m.*f = m.ReadIntegerU(sec, key(d), d.DefInt);
        } else if constexpr (std::is_same_v<Ptr, bool F::*>) {
          m.*f = m.ReadBool(d.Machine(), sec, key(d), d.DefInt != 0);
        } else if constexpr (std::is_same_v<Ptr, QFont F::*>) {
          QFont font(m.ReadStringU(sec, QStringLiteral("Name"), QString::fromUtf8(d.DefText)));
          const int size = m.ReadIntegerU(sec, QStringLiteral("Size"), d.DefInt);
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
          if (d.Type == TSettingType::P) m.WriteStringFile(sec, key(d), m.*f);
          else m.WriteString(d.Machine() ? dMachine : dUser, sec, key(d), m.*f);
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
