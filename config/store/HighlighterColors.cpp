/*
 * Builds, searches, loads and stores the attribute list of a highlighter. Construction goes
 * through SetBuiltIn, which makes one attribute for each name from AttributeNames and then lays
 * the table of its kind over them. ReadColorSections changes only the values an INI supplies, and
 * WriteColorSections writes the list under section names formed the same way, so a round trip
 * needs the same prefix on both sides.
 */
#include "config/store/HighlighterColors.h"

#include "platform/IniFile.h"

namespace {

// Red goes into the low byte: rgb(0, 0, 128) is 0x800000, a dark blue, not 0x000080.
constexpr TColor rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

struct BuiltIn {
  const char *Name;
  TColor Foreground;
  int Style;
};

const BuiltIn kPascalBuiltIn[] = {
    {HlAttr::Comment, rgb(0, 0, 128), fsItalic},
    {HlAttr::Number, rgb(0, 0, 255), 0},
    {HlAttr::String, rgb(0, 0, 255), 0},
    {HlAttr::ReservedWord, clNone, fsBold},
};

const BuiltIn kHTMLBuiltIn[] = {
    {HlAttr::Escape, rgb(0, 128, 0), 0},
    {HlAttr::Comment, rgb(0, 128, 128), 0},
    {HlAttr::ReservedWord, rgb(128, 0, 128), 0},
};

// A table name without a matching attribute is skipped. The background is cleared too, although
// the tables hold only a foreground.
template <size_t N> void apply(THighlighterColors &c, const BuiltIn (&table)[N], bool withStyle) {
  for (const BuiltIn &b : table)
    if (THighlighterAttribute *a = c.Find(QString::fromLatin1(b.Name))) {
      a->Foreground = b.Foreground;
      a->Background = clNone;
      if (withStyle)
        a->Style = b.Style;
    }
}

} // namespace

QStringList THighlighterColors::AttributeNames(TKind kind) {
  using namespace HlAttr;
  QStringList names;
  if (kind == Pascal) {
    for (const char *n : {Assembler, Character, Comment, Directive, Float, Hex, Identifier, ReservedWord, Number, Space,
                          String, Symbol})
      names << QString::fromLatin1(n);
  } else {
    for (const char *n : {Comment, Escape, Identifier, ReservedWord, Space, Symbol, Text, UnknownWord, Value})
      names << QString::fromLatin1(n);
  }
  return names;
}

THighlighterColors::THighlighterColors(TKind kind) : kind_(kind) { SetBuiltIn(); }

THighlighterAttribute *THighlighterColors::Find(const QString &name) {
  for (THighlighterAttribute &a : Attributes)
    if (a.Name.compare(name, Qt::CaseInsensitive) == 0)
      return &a;
  return nullptr;
}

const THighlighterAttribute *THighlighterColors::Find(const QString &name) const {
  return const_cast<THighlighterColors *>(this)->Find(name);
}

void THighlighterColors::SetBuiltIn() {
  Attributes.clear();
  for (const QString &n : AttributeNames(kind_))
    Attributes.append(THighlighterAttribute{n});
  if (kind_ == Pascal)
    apply(*this, kPascalBuiltIn, true);
  else
    apply(*this, kHTMLBuiltIn, true);
}

// Attributes outside the table keep their colours, and those in it keep their font style.
void THighlighterColors::RestoreBuiltInColors() {
  if (kind_ == Pascal)
    apply(*this, kPascalBuiltIn, false);
  else
    apply(*this, kHTMLBuiltIn, false);
}

bool ParseColorValue(const QString &text, TColor *value) {
  const QString t = text.trimmed();
  bool ok = false;
  if (t.startsWith(QLatin1Char('#'))) {
    const QString hex = t.mid(1);
    if (hex.isEmpty() || hex.size() > 6)
      return false;
    // Red and blue change places below: "#FF8000" parses to 0xFF8000 and is stored as 0x0080FF,
    // while the short "#FF" means 0x0000FF, pure blue, and is stored as 0xFF0000.
    const uint v = hex.toUInt(&ok, 16);
    if (!ok)
      return false;
    *value = TColor(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
    return true;
  }
  // A decimal is taken as the stored value without a swap, so 255 is red.
  const int v = t.toInt(&ok);
  if (ok)
    *value = v;
  return ok;
}

QString ColorFileValue(TColor c) {
  const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return QStringLiteral("#%1%2%3")
      .arg(r, 2, 16, QLatin1Char('0'))
      .arg(g, 2, 16, QLatin1Char('0'))
      .arg(b, 2, 16, QLatin1Char('0'))
      .toUpper();
}

int ReadColorSections(const IniFile &ini, const QString &prefix, QList<THighlighterAttribute> &attrs) {
  int found = 0;
  const QString bg = QStringLiteral("Background"), fg = QStringLiteral("Foreground"), st = QStringLiteral("Style");
  for (THighlighterAttribute &a : attrs) {
    const QString section = prefix + a.Name;
    // One of the three values is enough for the attribute to count as found.
    if (!ini.ValueExists(section, bg) && !ini.ValueExists(section, fg) && !ini.ValueExists(section, st))
      continue;
    ++found;
    // A missing or malformed colour makes ParseColorValue fail, so the attribute keeps the one it
    // had.
    ParseColorValue(ini.ReadString(section, bg, QString()), &a.Background);
    ParseColorValue(ini.ReadString(section, fg, QString()), &a.Foreground);
    a.Style = ini.ReadInteger(section, st, a.Style);
  }
  return found;
}

void WriteColorSections(IniFile &ini, const QString &prefix, const QList<THighlighterAttribute> &attrs, bool decimal) {
  // ColorFileValue keeps only the low 24 bits, so clNone (536870911, 0x1FFFFFFF) would become
  // "#FFFFFF" and read back as white; it and negative values are written as plain numbers instead.
  auto colour = [decimal](TColor c) {
    return decimal || c == clNone || c < 0 ? QString::number(c) : ColorFileValue(c);
  };
  for (const THighlighterAttribute &a : attrs) {
    const QString section = prefix + a.Name;
    ini.WriteString(section, QStringLiteral("Background"), colour(a.Background));
    ini.WriteString(section, QStringLiteral("Foreground"), colour(a.Foreground));
    ini.WriteInteger(section, QStringLiteral("Style"), a.Style);
  }
}
