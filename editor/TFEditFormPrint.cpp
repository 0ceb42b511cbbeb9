// Printing of the source editor window: the print engine set up from the configuration, the
// font-size question, the print dialog and the printer that is remembered.
#include "editor/TFEditForm.h"

#include "config/Configured.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/TSettingsModel.h"
#include "config/store/WindowState.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "editor/TSynEditPrint.h"
#include "editor/core/PrintMacros.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "util/widgets/Controls.h"

#include <QFileInfo>
#include <QApplication>
#include <QFontDatabase>
#include <QPrintDialog>
#include <QPrinter>

// Yields null when the system has no default printer. PrintAll treats null and an empty function
// alike: it falls back to the shared printer and shows the dialog.
std::function<QPrinter *()> TFEditForm::DefaultPrinter = [] { return HasDefaultPrinter() ? Printer() : nullptr; };

// PrintAll calls the dialog through this replaceable function; an empty one counts as a cancelled
// dialog. False means cancelled, and choice is then left as the caller filled it.
std::function<bool(QPrinter *, int, bool, TFEditForm::TPrintChoice &)> TFEditForm::PrintDialog =
    [](QPrinter *printer, int pageCount, bool selectionOffered, TFEditForm::TPrintChoice &choice) {
      QPrintDialog dlg(printer, QApplication::activeWindow());
      // The page range can only be picked within 1 to pageCount, and the dialog opens with that
      // full span, so the pages must have been counted before.
      dlg.setMinMax(1, pageCount);
      dlg.setFromTo(1, pageCount);
      dlg.setOption(QAbstractPrintDialog::PrintSelection, selectionOffered);
      dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
      if (dlg.exec() != QDialog::Accepted)
        return false;
      // Any answer other than a selection or a page range prints the whole document.
      switch (dlg.printRange()) {
      case QAbstractPrintDialog::Selection:
        choice.Range = TPrintChoice::Selection;
        break;
      case QAbstractPrintDialog::PageRange:
        choice.Range = TPrintChoice::Pages;
        break;
      default:
        choice.Range = TPrintChoice::All;
        break;
      }
      // Taken over for every kind of range, but PrintAll reads them only when the choice is Pages.
      choice.From = dlg.fromPage();
      choice.To = dlg.toPage();
      return true;
    };

// Without a default printer the print dialog comes: it offers the printers there are and a PDF
// file, which a fresh desktop without any printer still has.
void TFEditForm::Print() { PrintAll(false); }

// Fills the print engine, which is created on first use and then kept. Since it is reused, every
// value here is set again on each call, so changed settings and a new path take effect at the next
// print.
void TFEditForm::PreparePrint() {
  if (!SynEditPrint)
    SynEditPrint = std::make_unique<TSynEditPrint>();
  TSynEditPrint &p = *SynEditPrint;
  QFont headerFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  headerFont.setPointSize(10 - 2);
  p.Title = QFileInfo(Pathname).fileName(); // the document name of the job, and the title of a PDF
  p.Highlighter = Editor->Highlighter();
  p.Highlight = p.Highlighter != nullptr;
  // Colour starts off on each run; PrintAll turns it on from the settings only after the dialog,
  // so a print without the dialog stays uncoloured.
  p.Colors = false;
  const TSettingsFields &cfg = ProgramSettings().Fields();
  p.LineNumbers = cfg.MitZeilennummern;
  p.LineNumbersInMargin = cfg.ZeilennummernImRand;
  p.MarginLeft = cfg.RandLinks;
  p.MarginTop = cfg.RandOben;
  p.MarginRight = cfg.RandRechts;
  p.MarginBottom = cfg.RandUnten;
  // Without a loaded configuration the macro names keep their defaults.
  PrintMacros::TMacroNames names;
  if (Configured::Exists()) {
    const TConfigTexts &t = Configured::Texts();
    names = {t.LNGMacroFile, t.LNGMacroPath, t.LNGMacroDate, t.LNGMacroTime, t.LNGMacroPageCount, t.LNGMacroPageNum};
  }
  const auto build = [&](const QString &text) {
    const PrintMacros::THeaderFooterParts parts = PrintMacros::Split(PrintMacros::Expand(text, names, Pathname));
    QList<TSynEditPrint::THeaderFooterItem> items;
    const std::pair<const QString &, Qt::Alignment> placed[] = {
        {parts.Left, Qt::AlignLeft}, {parts.Center, Qt::AlignHCenter}, {parts.Right, Qt::AlignRight}};
    for (const auto &[part, alignment] : placed)
      if (!part.isEmpty())
        items.append({part, headerFont, alignment, 1});
    return items;
  };
  p.Header = build(cfg.Kopfzeile);
  p.Footer = build(cfg.Fusszeile);
  p.SynEdit = Editor;
}

void TFEditForm::PrintAll(bool AllPages) {
  QPrinter *printer = DefaultPrinter ? DefaultPrinter() : nullptr;
  // Must be decided before the fallback below: afterwards printer is set in either case, and a
  // missing default printer could no longer lead to the dialog.
  const bool atOnce = AllPages && printer;
  if (!printer)
    printer = ::Printer();
  const int size = Editor->EditorFont().pointSize();
  // Sizes up to 12 points print without a question; at 14 the user is asked with "14" in the text,
  // and any answer but Yes ends the print.
  if (size > 12) {
    const QString question = QString(LNGFontSize).replace(QLatin1String("%3d"), QString::number(size));
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes, this) != mrYes)
      return;
  }
  try {
    PreparePrint();
    // The engine may still hold the choice of an earlier run, so it is reset before the pages are
    // counted; the count covers the whole text.
    SynEditPrint->SelectedOnly = false;
    const int pages = SynEditPrint->PageCount(printer);
    if (atOnce) {
      if (!SynEditPrint->Print(printer))
        throw Exception(QString(LNGPrinterNotStarted).replace(QLatin1String("%s"), printer->printerName()));
      return;
    }
    TPrintChoice choice;
    choice.To = pages;
    if (!PrintDialog || !PrintDialog(printer, pages, Editor->hasSelectedText(), choice))
      return;
    SynEditPrint->Colors = ProgramSettings().Fields().PrintColored;
    SynEditPrint->SelectedOnly = choice.Range == TPrintChoice::Selection;
    bool printed = false;
    // Only a page range passes page numbers. A selection goes through the plain call, limited by
    // SelectedOnly.
    if (choice.Range == TPrintChoice::Pages)
      printed = SynEditPrint->Print(printer, choice.From, choice.To);
    else
      printed = SynEditPrint->Print(printer);
    if (!printed)
      throw Exception(QString(LNGPrinterNotStarted).replace(QLatin1String("%s"), printer->printerName()));
    // Reached only after a successful print, so a cancelled or failed job leaves the remembered
    // printer as it was.
    if (SettingsAreStored()) {
      ProgramSettings().Fields().SelectedPrinter = printer->printerName();
      WindowState::WriteString(QStringLiteral("Printer"), QStringLiteral("Printer"), printer->printerName());
    }
  } catch (const Exception &e) {
    // A printer that did not start, thrown above, ends here as a message to the user.
    ErrorMsg(e.Message);
  }
}
