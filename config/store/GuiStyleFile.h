#pragma once
// GUI style descriptors: INI files in the program's "styles" folder that name a style, the Qt
// style it builds on, its palette, an optional style sheet beside it, and the two colours that
// tell a dark style (the panel colour and the text colour of inactive tabs). A file without
// [Style] "Name" is no style file.
#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

struct TGuiStyle {
  QString Name;
  QString Base = QStringLiteral("Fusion");
  QString StyleSheet; // the text of the style sheet, empty when none
  QPalette Palette;
  QColor PanelColor;
  QColor InactiveTabTextColor;
  QString File;
};

// False for a file that is no valid style descriptor (or cannot be read).
bool ReadGuiStyleFile(const QString &path, TGuiStyle *style);
// The sheet with every url() that names no regular file within the bound of a setting's file
// emptied (the user is told which); resources (":/...") stay.
QString WithReadableUrls(const QString &sheet);
// The style descriptors of the folder in file-name order; files that are no style are skipped.
QList<TGuiStyle> ReadGuiStyles(const QString &stylesFolder);
// True when the inactive-tab text is at least as bright as the panel (sums of red, green, blue).
bool IsDarkStyle(const TGuiStyle &style);
