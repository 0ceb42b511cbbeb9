#pragma once
// The printout's settings, section "Printer", each with its default; the catalogue rows stand
// beside the struct (PrinterSettings.cpp) and take their defaults from it.
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TPrinterSettings {
  int RandLinks = 20, RandOben = 20, RandRechts = 20, RandUnten = 20; // margins in millimetres
  // Header and footer: left#centre#right, with the file, page and date macros. Empty until the
  // read, which gives a missing key these defaults: a configuration that was never read prints
  // neither.
  static constexpr const char *DefaultKopfzeile = "#%PATH%#";
  static constexpr const char *DefaultFusszeile = "##- %PAGE% -";
  QString Kopfzeile, Fusszeile;
  bool MitZeilennummern = false;
  bool ZeilennummernImRand = true;
  bool PrintColored = true;
  QString SelectedPrinter; // the printer in use; [Printer] "Printer"
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> PrinterSettingRows();
