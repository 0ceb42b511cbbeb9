/*
 * Builds and tears down the configuration object and carries its language and printer steps. The
 * constructor makes the object reachable, sets built-in fonts and opens the stores; Init, called
 * later, sets the language texts before it reads the settings into the fields. The printer is
 * settled late: ApplyPrinter only sets a flag, and the print system is asked when the name is
 * needed.
 */
#include "config/TFKonfiguration.h"
#include "parsers/TJavaSettings.h"
#include "platform/MessageTexts.h"

#include "config/FormTranslation.h"
#include "config/TFKonfigurationDialog.h"

#include <QCoreApplication>
#include <QPrinterInfo>

TFKonfiguration *FKonfiguration = nullptr;

TFKonfiguration::TFKonfiguration(QWidget *parent, const QStringList &arguments, const QString &editorFolder)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FKonfiguration"));
  setWindowTitle(QStringLiteral("Konfiguration"));
  FKonfiguration = this;
  SetProgramSettings(this);
  createHighlighters();
  EditFont = QFont(QString::fromUtf8(DefaultEditFontName()), DefaultFontSize);
  UMLFont = QFont(QString::fromLatin1(DefaultDiagramFontName), DefaultFontSize);
  StructogramFont = UMLFont;
  SequenceFont = UMLFont;
  SetDefaultStructureColor();
  OpenMachineStore(arguments, editorFolder);
  OpenUserStore();
  // The Java parsers read a copy of these, taken on the thread that starts them.
  TJavaSettings::SetSource([this] {
    TJavaSettings s;
    s.ShowAlways = ShowAlways;
    s.ShowPublicOnly = ShowPublicOnly;
    s.Indent = Indent;
    s.JavaClasspathUser = JavaClasspathUser;
    s.JavaCache = JavaCache;
    s.FixImports = FixImports;
    return s;
  });
  ReadLNGCommon();
  Hooks.KeyboardShortcuts = [this] { KeyboardShortcuts(); };
  SetVistaFonts(this);
}

TFKonfiguration::~TFKonfiguration() {
  // The source captured this object, so it is withdrawn before anything is taken down.
  TJavaSettings::SetSource(nullptr);
  delete dlg_;
  dlg_ = nullptr;
  destroyHighlighters();
  // Cleared only if it still points here, so a newer instance keeps its place.
  if (FKonfiguration == this)
    FKonfiguration = nullptr;
  if (IsProgramSettings(this))
    SetProgramSettings(nullptr);
}

void TFKonfiguration::Init() {
  ReadLNGCommon();
  SetLanguage();
  RegistryToModel();
  if (FirstStartAfterInstallation) {
    // the defaults pass through the dialog's controls once, so the store holds every setting
    ModelToView();
    ViewToModel();
    WriteFirstStartSettings();
  }
  ReadGUIStyleNames();
}

void TFKonfiguration::SetLanguageInForm(const QString &section, QWidget *form) {
  const StringList &lines = GibSprache(section);
  TranslateForm(form, lines);
}

void TFKonfiguration::SetLanguage() {
  MessageTexts::SetFrom(LNGCommon);
  SetLanguageInForm(QStringLiteral("Configuration"), this);
  TConfigTexts::SetDefaults();
  // Relies on LNGSprache still holding the "Configuration" section read above; no other section
  // may be read in between.
  ApplyFrom(LNGSprache);
  RetranslateDialog();
}

void TFKonfiguration::ApplyPrinter() { printerToApply_ = true; }

QString TFKonfiguration::AppliedPrinter() const {
  // Until ApplyPrinter has been called, the stored name is returned unchecked.
  if (!printerToApply_)
    return SelectedPrinter;
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (printers.isEmpty())
    return SelectedPrinter;
  for (const QPrinterInfo &p : printers)
    if (!SelectedPrinter.isEmpty() && p.printerName() == SelectedPrinter)
      return SelectedPrinter;
  // Reached when the stored name is empty or matches no present printer: the system's default
  // takes its place.
  return QPrinterInfo::defaultPrinterName();
}

QString TFKonfiguration::PrinterToStore() const {
  // Without a default printer an empty name is stored, whatever SelectedPrinter holds.
  return QPrinterInfo::defaultPrinter().isNull() ? QString() : AppliedPrinter();
}
