#pragma once
// The web browser the program starts, section "Browser"; the catalogue rows stand beside the
// struct (BrowserSettings.cpp).
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TBrowserSettings {
  QString BrowserOpenKeys; // none
  QString BrowserProgramm; // found at the first read of a run, never stored
  QString BrowserTitel;
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> BrowserSettingRows();
