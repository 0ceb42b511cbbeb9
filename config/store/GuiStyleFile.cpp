/*
 * Reads GUI styles from descriptor files in ini form: a name, a base, some colours, a palette and
 * an optional style sheet. ReadGuiStyles tries each file of a folder and keeps those that
 * ReadGuiStyleFile accepts. A style sheet passes through WithReadableUrls before it is stored, so
 * url() entries that fail the file check are blanked before Qt sees them. IsDarkStyle judges a
 * finished style by its colours.
 */
#include "config/store/GuiStyleFile.h"

#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "util/SilentLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct RoleName {
  const char *Name;
  QPalette::ColorRole Role;
};

// The names are the keys looked up in the "Palette" section, so changing one makes existing style
// files lose that colour.
const RoleName kRoles[] = {
    {"Window", QPalette::Window},
    {"WindowText", QPalette::WindowText},
    {"Base", QPalette::Base},
    {"AlternateBase", QPalette::AlternateBase},
    {"Text", QPalette::Text},
    {"Button", QPalette::Button},
    {"ButtonText", QPalette::ButtonText},
    {"BrightText", QPalette::BrightText},
    {"Highlight", QPalette::Highlight},
    {"HighlightedText", QPalette::HighlightedText},
    {"ToolTipBase", QPalette::ToolTipBase},
    {"ToolTipText", QPalette::ToolTipText},
    {"Link", QPalette::Link},
    {"LinkVisited", QPalette::LinkVisited},
    {"PlaceholderText", QPalette::PlaceholderText},
    {"Light", QPalette::Light},
    {"Midlight", QPalette::Midlight},
    {"Mid", QPalette::Mid},
    {"Dark", QPalette::Dark},
    {"Shadow", QPalette::Shadow},
};

// Upper bound in bytes for a style sheet, 1 MiB.
constexpr qint64 kMaxStyleSheet = 1024 * 1024;

} // namespace

bool ReadGuiStyleFile(const QString &path, TGuiStyle *style) {
  try {
    QByteArray bytes;
    if (!PlatformFiles::ReadSettingFile(path, bytes))
      return false;
    IniFile ini{QString()};
    ini.SetBytes(bytes);
    const QString name = ini.ReadString(QStringLiteral("Style"), QStringLiteral("Name"), QString()).trimmed();
    if (name.isEmpty())
      return false;
    // Filled as a local and copied to the caller at the end, so a failed read leaves *style
    // untouched.
    TGuiStyle s;
    s.Name = name;
    s.File = path;
    s.Base = ini.ReadString(QStringLiteral("Style"), QStringLiteral("Base"), s.Base);
    s.PanelColor = QColor(ini.ReadString(QStringLiteral("Style"), QStringLiteral("PanelColor"), QString()));
    s.InactiveTabTextColor =
        QColor(ini.ReadString(QStringLiteral("Style"), QStringLiteral("InactiveTabTextColor"), QString()));
    for (const RoleName &r : kRoles) {
      const QColor c(ini.ReadString(QStringLiteral("Palette"), QString::fromLatin1(r.Name), QString()));
      // A missing or unreadable colour is invalid and leaves the palette's own colour in place.
      if (c.isValid())
        s.Palette.setColor(QPalette::All, r.Role, c);
    }
    // disabled text is the text colour dimmed toward the window colour
    const QColor text = s.Palette.color(QPalette::Text), window = s.Palette.color(QPalette::Window);
    // The midpoint per channel: text 0 on window 240 gives 120.
    const QColor dim((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                     (text.blue() + window.blue()) / 2);
    // Must follow the loop above, which sets its colours for all groups and would overwrite the
    // disabled ones.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      s.Palette.setColor(QPalette::Disabled, role, dim);
    const QString sheet = ini.ReadString(QStringLiteral("Style"), QStringLiteral("StyleSheet"), QString()).trimmed();
    // Folders in the entry are dropped, so "../other/a.qss" is looked up as a.qss next to the
    // descriptor. If it can't be read, the style still loads, without that sheet.
    if (!sheet.isEmpty()) {
      // only a file beside the descriptor
      if (QByteArray bytes; PlatformFiles::ReadSettingFile(QFileInfo(path).dir().filePath(QFileInfo(sheet).fileName()),
                                                           bytes, kMaxStyleSheet))
        s.StyleSheet = WithReadableUrls(QString::fromUtf8(bytes));
    }
    *style = s;
    return true;
  } catch (const std::exception &e) {
    // An exception ends in the log and a false result, so one bad file doesn't stop ReadGuiStyles.
    LogExceptionSilent(e, QStringLiteral("ReadGuiStyleFile ") + path);
    return false;
  }
}

QString WithReadableUrls(const QString &sheet) {
  // Qt opens what a url() names whenever it paints, with a blocking open and no bound: a FIFO
  // there would hang every paint, a device fill the memory.
  static const QRegularExpression url(QStringLiteral(R"(url\(\s*(["']?)([^"')]*)\1\s*\))"),
                                      QRegularExpression::CaseInsensitiveOption);
  // out holds the finished text up to from. Entries that are kept aren't copied at once; they go
  // along with the next piece or the tail.
  QString out;
  qsizetype from = 0;
  for (auto it = url.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString file = m.captured(2).trimmed();
    const bool resource = file.startsWith(QLatin1Char(':')) || file.startsWith(QLatin1String("qrc:"));
    // Empty names and Qt resources need no file check. A relative name is resolved against the
    // current directory, not the style's folder.
    if (file.isEmpty() || resource || PlatformFiles::CheckSettingFile(QFileInfo(file).absoluteFilePath()))
      continue;
    out += sheet.mid(from, m.capturedStart() - from);
    out += QStringLiteral("url(\"\")");
    from = m.capturedEnd();
  }
  // A replacement always moves from past 0, so 0 means nothing changed and the sheet is returned
  // as it came.
  return from == 0 ? sheet : out + sheet.mid(from);
}

QList<TGuiStyle> ReadGuiStyles(const QString &stylesFolder) {
  QList<TGuiStyle> styles;
  const QDir dir(stylesFolder);
  // FIFOs and devices, too, so that the user learns why a style is missing
  for (const QString &name : dir.entryList(QDir::Files | QDir::System, QDir::Name)) {
    TGuiStyle s;
    if (ReadGuiStyleFile(dir.filePath(name), &s))
      styles.append(s);
  }
  return styles;
}

bool IsDarkStyle(const TGuiStyle &style) {
  auto sum = [](const QColor &c) { return c.red() + c.green() + c.blue(); };
  // Light text on a darker panel means dark: text 200, 200, 200 sums to 600 against 120 for a
  // panel of 40, 40, 40. Equal sums count as dark.
  return sum(style.InactiveTabTextColor) >= sum(style.PanelColor);
}
