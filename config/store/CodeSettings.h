#pragma once
// The code completion's settings, section "Code", each with its default; the catalogue rows stand
// beside the struct (CodeSettings.cpp) and take their defaults from it.
#include <QList>

struct TSettingDescriptor;

struct TCodeSettings {
  bool TooltipWithKey = true;
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> CodeSettingRows();
