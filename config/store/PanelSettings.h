#pragma once
// The main window's docked panels, section "Panel", each with its default; the catalogue rows
// stand beside the struct (PanelSettings.cpp) and take their defaults from it.
#include <QList>

struct TSettingDescriptor;

struct TPanelSettings {
  int RightDockPanelWidth = 150;
  int BottomDockPanelHeight = 150;
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> PanelSettingRows();
