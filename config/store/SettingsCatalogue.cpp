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
D S(const char *sec, const char *key, QString F::*f, const char *def, unsigned flags) {
  return D{sec, TSectionKind::Fixed, key, TSettingType::S, flags, field(f), def};
}
D InLanguageSection(TSectionKind kind, const char *key, int F::*f, int def, unsigned flags) {
  return D{nullptr, kind, key, TSettingType::I, flags, f, "", def};
}
D InLanguageSection(TSectionKind kind, const char *key, bool F::*f, bool def, unsigned flags) {
  return D{nullptr, kind, key, TSettingType::B, flags, f, "", def ? 1 : 0};
}
D Word(TSectionKind kind, const char *key, QString F::*f, QString TConfigTexts::*def, unsigned flags) {
  D d{nullptr, kind, key, TSettingType::S, flags, f};
  d.DefLNG = def;
  return d;
}
D Special(D d, TSettingReader read, TSettingWriter write) {
  d.Read = read;
  d.Write = write;
  return d;
}
void ReadNothing(TSettingsModel &, const D &) {}
} // namespace SettingRow

namespace {

using SettingRow::B;
using SettingRow::I;
using SettingRow::P;
using SettingRow::ReadNothing;
using SettingRow::S;
using SettingRow::Special;
D Font(const char *sec, QFont F::*f, const char *name) {
  return D{sec, TSectionKind::Fixed, "Name", TSettingType::Font, sfWorkspace, f, name, 12};
}

constexpr unsigned W = sfWritten, SW = sfWorkspace, M = sfMachine;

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

// The update dialog owns the schedule; the key is rewritten so that it exists.
void writeOwnValue(TSettingsModel &m, const D &d) {
  const QString s = QString::fromLatin1(d.Section), k = QString::fromLatin1(d.Key);
  m.WriteIntegerU(s, k, m.ReadIntegerU(s, k, d.DefInt));
}

void readTemplate(TSettingsModel &m, const D &d) {
  m.Templates[d.DefInt] = m.ReadStringFile(QStringLiteral("Templates"), QString::fromLatin1(d.Key), QString());
  if (d.DefInt == 12 && m.Hooks.MakeControlStructureTemplates) m.Hooks.MakeControlStructureTemplates();
}

void readMethodComment(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  m.MethodComment = SemicolonToCRLF(m.MethodComment);
}

void readLogfile(TSettingsModel &m, const D &) { m.ReadLogfile(); }
void writeLogfile(TSettingsModel &m, const D &d) {
  m.WriteStringFile(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.LogfileExceptionsWithUsername);
}

void readStructogramFont(TSettingsModel &m, const D &d) {
  ReadSetting(m, d);
  if (m.StructogramFont.family() == QLatin1String("Arial")) m.StructogramFont.setFamily(QStringLiteral("Segoe UI"));
}

QList<D> makeCatalogue() {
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
      Special(I("Program", "Update", nullptr, 0, W), ReadNothing, writeOwnValue),
      // fonts
      Font("Font", &F::EditFont, "Consolas"),
      Font("UML", &F::UMLFont, "Segoe UI"),
      Special(Font("Structogram", &F::StructogramFont, "Segoe UI"), readStructogramFont),
      Font("SequenceDiagram", &F::SequenceFont, "Segoe UI"),
      // [Code]
      B("Code", "TooltipWithKey", &F::TooltipWithKey, true, W),
  };
  c += BrowserSettingRows();
  c += PrinterSettingRows();
  c += QList<D>{
      // [Comment]
      S("Comment", "Author", &F::JavaAutor, "", 0),
      Special(S("Comment", "Method", &F::MethodComment, "", 0), readMethodComment),
  };
  c += ColorSettingRows();
  c += OptionSettingRows();
  c += QList<D>{
      // [Associations]
      S("Associations", "Additional", &F::AdditionalAssociations, "", W),
      // [Logfiles]
      Special(P("Logfiles", "LogfileExceptions", nullptr, "", W), readLogfile, writeLogfile),
      // [Panel]
      I("Panel", "RightDockPanelWidth", &F::RightDockPanelWidth, 150, W),
      I("Panel", "BottomDockPanelHeight", &F::BottomDockPanelHeight, 150, W),
  };
  c += StructogramSettingRows();
  c += SequenceDiagramSettingRows();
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

QString BuiltInWord(QString F::*field) {
  static const TConfigTexts texts;
  for (const D &row : SettingsCatalogue())
    if (const auto *f = std::get_if<QString F::*>(&row.Field); f && *f == field && row.DefLNG) return texts.*(row.DefLNG);
  return QString();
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
