/*
 * Converts colours between integers, QColor and text. The name table serves both text directions,
 * while negative integers are looked up by their low byte, in the application palette or in a
 * fixed table when no GUI application exists. The way back from QColor yields plain channel
 * values, so a system colour that has passed through QColor no longer follows the palette.
 */
#include "platform/Colors.h"

#include "platform/Exception.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Several rows may share a colour: "clDkGray" is read as clGray, but clGray is written as "clGray"
// because that row comes first. Moving rows can therefore change what gets written.
struct Named {
  TColor color;
  const char *name;
};

// The class library's colour names; the first name of a colour is the one written.
constexpr Named kNames[] = {{clBlack, "clBlack"},
                            {clMaroon, "clMaroon"},
                            {clGreen, "clGreen"},
                            {clOlive, "clOlive"},
                            {clNavy, "clNavy"},
                            {clPurple, "clPurple"},
                            {clTeal, "clTeal"},
                            {clGray, "clGray"},
                            {clSilver, "clSilver"},
                            {clRed, "clRed"},
                            {clLime, "clLime"},
                            {clYellow, "clYellow"},
                            {clBlue, "clBlue"},
                            {clFuchsia, "clFuchsia"},
                            {clAqua, "clAqua"},
                            {clWhite, "clWhite"},
                            {clMoneyGreen, "clMoneyGreen"},
                            {clSkyBlue, "clSkyBlue"},
                            {clCream, "clCream"},
                            {clMedGray, "clMedGray"},
                            {clGray, "clDkGray"},
                            {clSilver, "clLtGray"},
                            {clScrollBar, "clScrollBar"},
                            {clBackground, "clBackground"},
                            {clActiveCaption, "clActiveCaption"},
                            {clInactiveCaption, "clInactiveCaption"},
                            {clMenu, "clMenu"},
                            {clWindow, "clWindow"},
                            {clWindowFrame, "clWindowFrame"},
                            {clMenuText, "clMenuText"},
                            {clWindowText, "clWindowText"},
                            {clCaptionText, "clCaptionText"},
                            {clActiveBorder, "clActiveBorder"},
                            {clInactiveBorder, "clInactiveBorder"},
                            {clAppWorkSpace, "clAppWorkSpace"},
                            {clHighlight, "clHighlight"},
                            {clHighlightText, "clHighlightText"},
                            {clBtnFace, "clBtnFace"},
                            {clBtnShadow, "clBtnShadow"},
                            {clGrayText, "clGrayText"},
                            {clBtnText, "clBtnText"},
                            {clInactiveCaptionText, "clInactiveCaptionText"},
                            {clBtnHighlight, "clBtnHighlight"},
                            {cl3DDkShadow, "cl3DDkShadow"},
                            {cl3DLight, "cl3DLight"},
                            {clInfoText, "clInfoText"},
                            {clInfoBk, "clInfoBk"},
                            {clHotLight, "clHotLight"},
                            {clGradientActiveCaption, "clGradientActiveCaption"},
                            {clGradientInactiveCaption, "clGradientInactiveCaption"},
                            {clMenuHighlight, "clMenuHighlight"},
                            {clMenuBar, "clMenuBar"},
                            {clNone, "clNone"},
                            {clDefault, "clDefault"}};

// The group matters as much as the role: inactive captions and grey text differ from their active
// counterparts by taking the Inactive or Disabled group.
struct Role {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// The palette role that plays the part of each system colour, by its index.
Role systemRole(int index) {
  using P = QPalette;
  // The index is the low byte of the colour, so 0x8000000F (clBtnFace) arrives as 0x0F and gives
  // the Button role.
  switch (index) {
  case 0x00:
    return {P::Active, P::Button}; // scroll bar
  case 0x01:
    return {P::Active, P::Window}; // desktop
  case 0x02:
    return {P::Active, P::Highlight}; // active caption
  case 0x03:
    return {P::Inactive, P::Mid}; // inactive caption
  case 0x04:
    return {P::Active, P::Window}; // menu
  case 0x05:
    return {P::Active, P::Base}; // window
  case 0x06:
    return {P::Active, P::Shadow}; // window frame
  case 0x07:
    return {P::Active, P::WindowText}; // menu text
  case 0x08:
    return {P::Active, P::Text}; // window text
  case 0x09:
    return {P::Active, P::HighlightedText}; // caption text
  case 0x0A:
    return {P::Active, P::Window}; // active border
  case 0x0B:
    return {P::Inactive, P::Window}; // inactive border
  case 0x0C:
    return {P::Active, P::Mid}; // application work space
  case 0x0D:
    return {P::Active, P::Highlight};
  case 0x0E:
    return {P::Active, P::HighlightedText};
  case 0x0F:
    return {P::Active, P::Button}; // button face
  case 0x10:
    return {P::Active, P::Dark}; // button shadow
  case 0x11:
    return {P::Disabled, P::Text}; // grey text
  case 0x12:
    return {P::Active, P::ButtonText};
  case 0x13:
    return {P::Inactive, P::WindowText}; // inactive caption text
  case 0x14:
    return {P::Active, P::Light}; // button highlight
  case 0x15:
    return {P::Active, P::Shadow}; // 3D dark shadow
  case 0x16:
    return {P::Active, P::Midlight}; // 3D light
  case 0x17:
    return {P::Active, P::ToolTipText};
  case 0x18:
    return {P::Active, P::ToolTipBase};
  case 0x1A:
    return {P::Active, P::Link}; // hot light
  case 0x1B:
    return {P::Active, P::Highlight}; // gradient of the active caption
  case 0x1C:
    return {P::Inactive, P::Mid}; // gradient of the inactive caption
  case 0x1D:
    return {P::Active, P::Highlight}; // menu highlight
  case 0x1E:
    return {P::Active, P::Window}; // menu bar
  // Catches 0x19, which has no named colour, and indexes above 0x1E, so an unknown system colour
  // still gets a colour from the palette.
  default:
    return {P::Active, P::Window};
  }
}

// Without a GUI application there is no palette: the classic system colours stand in (RGB).
constexpr unsigned kFallback[0x1F] = {0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                                      0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
                                      0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                                      0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

} // namespace

// The top bit marks a system colour and makes the int negative. clNone and clDefault lie below
// that bit, so they do not count as system colours.
bool IsSystemColor(TColor c) { return c < 0; }

// The two special values must be sorted out first: they are positive, so the channel split at the
// end would turn clNone into white and clDefault into black.
QColor TColorToQColor(TColor c) {
  if (c == clNone || c == clDefault)
    return QColor();
  if (IsSystemColor(c)) {
    const int index = c & 0xFF;
    // The cast also gives null when there is no application object at all. The fallback values are
    // 0xRRGGBB, the reverse of TColor's byte order, hence QRgb; an index past the table gives
    // black.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
      return QColor(QRgb(index < 0x1F ? kFallback[index] : 0));
    const Role r = systemRole(index);
    return QGuiApplication::palette().color(r.group, r.role);
  }
  // Red sits in the lowest byte: clSkyBlue, 0xF0CAA6, gives red 0xA6, green 0xCA and blue 0xF0.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// An invalid colour becomes clNone, so clDefault does not survive a trip through QColor. Alpha is
// dropped.
TColor QColorToTColor(const QColor &c) {
  if (!c.isValid())
    return clNone;
  const QColor rgb = c.toRgb();
  return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

QString ColorToString(TColor c) {
  for (const Named &n : kNames)
    if (n.color == c)
      return QLatin1String(n.name);
  // The unsigned cast keeps the text at eight digits for negative values too: 0x123456 gives
  // "$00123456", and the unnamed system colour 0x80000019 gives "$80000019".
  return QStringLiteral("$%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Names are tried before numbers. The result can be clNone both for the text "clNone" and for bad
// text; *ok tells them apart.
TColor StringToColor(const QString &s, bool *ok) {
  const QString t = s.trimmed();
  for (const Named &n : kNames)
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
      if (ok)
        *ok = true;
      return n.color;
    }
  // hex remembers which spelling was used, as the same number is held to a different range in
  // each. The 64-bit v leaves room to see values beyond 32 bits instead of wrapping them.
  bool good = false, hex = true;
  qint64 v = 0;
  if (t.startsWith(QLatin1Char('$'))) {
    v = t.mid(1).toLongLong(&good, 16);
  } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    v = t.mid(2).toLongLong(&good, 16);
  } else {
    hex = false;
    v = t.toLongLong(&good, 10);
  }
  // Hexadecimal spells the 32 bits (system colours have the top bit set); decimal is signed.
  if (good)
    good = hex ? v >= 0 && v <= 0xFFFFFFFFll : v >= INT_MIN && v <= INT_MAX;
  if (ok)
    *ok = good;
  // The exception is only for callers who passed no ok, and it quotes the text as given, before
  // trimming.
  if (!good) {
    if (!ok)
      throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(s));
    return clNone;
  }
  // Going through 32 unsigned bits brings the top bit back as a sign: "$8000000F" parses as
  // 2147483663 and becomes -2147483633, which is clBtnFace. The decimal text "-2147483633" gives
  // the same colour.
  return TColor(qint32(quint32(v)));
}
