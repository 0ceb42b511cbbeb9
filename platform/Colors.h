#pragma once
// The class library's colours: 0x00BBGGRR integers in settings and files; clNone and clDefault
// as special values; negative values are system colours mapped to palette roles.
#include <QColor>
#include <QString>

using TColor = int;

constexpr TColor clNone = 0x1FFFFFFF; // 536870911
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080, clNavy = 0x800000,
                 clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                 clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                 clWhite = 0xFFFFFF, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                 clMedGray = 0xA4A0A0;
// System colours (0x80000000 | COLOR_xxx)
constexpr TColor clScrollBar = int(0x80000000), clBackground = int(0x80000001), clActiveCaption = int(0x80000002),
                 clInactiveCaption = int(0x80000003), clMenu = int(0x80000004), clWindow = int(0x80000005),
                 clWindowFrame = int(0x80000006), clMenuText = int(0x80000007), clWindowText = int(0x80000008),
                 clCaptionText = int(0x80000009), clActiveBorder = int(0x8000000A), clInactiveBorder = int(0x8000000B),
                 clAppWorkSpace = int(0x8000000C), clHighlight = int(0x8000000D), clHighlightText = int(0x8000000E),
                 clBtnFace = int(0x8000000F), clBtnShadow = int(0x80000010), clGrayText = int(0x80000011),
                 clBtnText = int(0x80000012), clInactiveCaptionText = int(0x80000013), clBtnHighlight = int(0x80000014),
                 cl3DDkShadow = int(0x80000015), cl3DLight = int(0x80000016), clInfoText = int(0x80000017),
                 clInfoBk = int(0x80000018), clHotLight = int(0x8000001A), clGradientActiveCaption = int(0x8000001B),
                 clGradientInactiveCaption = int(0x8000001C), clMenuHighlight = int(0x8000001D),
                 clMenuBar = int(0x8000001E);

// A system colour is resolved against the application palette (without a GUI application: the
// classic system colours); clNone and clDefault give an invalid QColor.
QColor TColorToQColor(TColor c);
TColor QColorToTColor(const QColor &c);
// "clRed", "clBtnFace" ... or "$00BBGGRR"; StringToColor accepts names (without case), "$hex",
// "0x" hex and decimal. Text that is no colour raises EConvertError, or, when ok is given,
// clears *ok and gives clNone.
QString ColorToString(TColor c);
TColor StringToColor(const QString &s, bool *ok = nullptr);
bool IsSystemColor(TColor c);
