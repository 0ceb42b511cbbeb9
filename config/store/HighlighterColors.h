#pragma once
// The colours of the syntax highlighters as plain data: one attribute per syntax element with a
// background, a foreground (0x00BBGGRR, clNone: no colour of its own) and a font style (1 bold,
// 2 italic, 4 underline, 8 strike-out). The editor's lexers take their colours from here.
#include "platform/Colors.h"

#include <QList>
#include <QString>

class IniFile;

struct THighlighterAttribute {
  QString Name; // the storage name ("Comment", "Reserved word" ...)
  TColor Background = clNone;
  TColor Foreground = clNone;
  int Style = 0;
  bool operator==(const THighlighterAttribute &o) const = default;
};

enum TFontStyleBits { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class THighlighterColors {
public:
  enum TKind { Pascal = 0, HTML = 1 };
  explicit THighlighterColors(TKind kind);

  TKind Kind() const { return kind_; }
  QList<THighlighterAttribute> Attributes;

  THighlighterAttribute *Find(const QString &name); // without case; nullptr when unknown
  const THighlighterAttribute *Find(const QString &name) const;
  // The built-in colours of the kind (every other attribute without colours).
  void SetBuiltIn();
  // Only the attributes that have built-in colours get them again.
  void RestoreBuiltInColors();

  // The attribute names of the kind, in their fixed order.
  static QStringList AttributeNames(TKind kind);

private:
  TKind kind_;
};

// Storage names of the attributes.
namespace HlAttr {
inline constexpr const char *Comment = "Comment";
inline constexpr const char *Identifier = "Identifier";
inline constexpr const char *Number = "Number";
inline constexpr const char *Float = "Float";
inline constexpr const char *Hex = "Hex";
inline constexpr const char *Character = "Character";
inline constexpr const char *Directive = "Directive";
inline constexpr const char *ReservedWord = "Reserved word";
inline constexpr const char *Space = "Space";
inline constexpr const char *String = "String";
inline constexpr const char *Symbol = "Symbol";
inline constexpr const char *Assembler = "Assembler";
// HTML
inline constexpr const char *Escape = "Escape"; // entities such as "&amp;"
inline constexpr const char *Text = "Text";
inline constexpr const char *UnknownWord = "Unknown word";
inline constexpr const char *Value = "Value";
} // namespace HlAttr

// Colour file text: "#RRGGBB" (shorter hex padded with zeros in front) or a decimal integer.
// False leaves *value unchanged.
bool ParseColorValue(const QString &text, TColor *value);
QString ColorFileValue(TColor c); // "#RRGGBB"

// Reads the attributes from sections "<prefix><name>" of the INI; attributes without a section
// stay. Returns the number of attributes that had a non-empty section.
int ReadColorSections(const IniFile &ini, const QString &prefix, QList<THighlighterAttribute> &attrs);
// Writes the attributes into sections "<prefix><name>". Colours as "#RRGGBB", or every value as
// a decimal integer when decimal is set; clNone is always written as 536870911 so that "no
// colour" survives a round trip. The style is decimal.
void WriteColorSections(IniFile &ini, const QString &prefix, const QList<THighlighterAttribute> &attrs,
                        bool decimal = false);
