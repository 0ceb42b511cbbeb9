/*
 * Builds the catalogue rows of the printout's settings and gives the printer row a reader and a
 * writer of its own. Numbers and switches take their defaults from a default-constructed
 * TPrinterSettings, while header and footer use its constants, because those two members start
 * empty. The two functions are reached through the row's Read and Write pointers.
 */
#include "config/store/PrinterSettings.h"

#include "config/store/SettingsCatalogue.h"

namespace {
// The stored printer is selected as soon as it is read.
void readPrinter(TSettingsModel &m, const TSettingDescriptor &d) {
  ReadSetting(m, d);
  m.ApplyPrinter();
}
// A failing printer query must not stop the rest of the write.
void writePrinter(TSettingsModel &m, const TSettingDescriptor &d) {
  try {
    // PrinterToStore runs before WriteStringU is entered, so when it throws, nothing is written
    // and the stored printer stays as it was.
    m.WriteStringU(QString::fromLatin1(d.Section), QString::fromLatin1(d.Key), m.PrinterToStore());
  } catch (...) {
  }
}
} // namespace

QList<TSettingDescriptor> PrinterSettingRows() {
  using F = TSettingsFields;
  using namespace SettingRow;
  constexpr unsigned W = sfWritten;
  const TPrinterSettings d;
  return {
      I("Printer", "Left", &F::RandLinks, d.RandLinks, W),
      I("Printer", "Top", &F::RandOben, d.RandOben, W),
      I("Printer", "Right", &F::RandRechts, d.RandRechts, W),
      I("Printer", "Bottom", &F::RandUnten, d.RandUnten, W),
      S("Printer", "Header", &F::Kopfzeile, TPrinterSettings::DefaultKopfzeile, W),
      S("Printer", "Footer", &F::Fusszeile, TPrinterSettings::DefaultFusszeile, W),
      B("Printer", "Linenumbers", &F::MitZeilennummern, d.MitZeilennummern, W),
      B("Printer", "LinenumbersInMargin", &F::ZeilennummernImRand, d.ZeilennummernImRand, W),
      B("Printer", "PrintColored", &F::PrintColored, d.PrintColored, W),
      Special(S("Printer", "Printer", &F::SelectedPrinter, "", W), readPrinter, writePrinter), // none chosen
  };
}
