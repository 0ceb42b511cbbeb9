/*
 * Owns an object model and the diagram that shows it, and brings source files into both. A file's
 * extension picks an importer from the registry; it reads the file into the model, placeholders
 * are merged, and then the diagram resolves associations and lays out the new boxes. That order
 * matters, because the later steps work on what the earlier ones left in the model. The importers
 * must be registered before the registry is asked. Other methods draw the diagram for clipboard,
 * picture file and printer, or pass calls straight on to it.
 */
#include "uml/TDMUMLModule.h"

#include "document/IDocumentHost.h"
#include "document/TFFormular.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/PlaceholderMerge.h"
#include "parsers/TFileProvider.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "uml/TDiagramIntegrator.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLConfig.h"
#include "platform/StringList.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/widgets/Controls.h"
#include "util/widgets/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include "editor/core/EditorTag.h"

namespace {

// Gives the last suffix with its dot in lower case: "Unit.Test.PAS" becomes ".pas". A name without
// a suffix gives an empty string, not a lone dot.
QString LowerExt(const QString &path) {
  const QString suffix = QFileInfo(path).suffix();
  return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

// The importer's list holds name=value pairs with the extension, dot included, as the name. The
// list returned belongs to the caller, hence the unique_ptr. A class without the function, or with
// a null list, reads nothing.
bool Lists(const TIntegratorClass &c, const QString &ext) {
  if (!c.GetFileExtensions)
    return false;
  std::unique_ptr<StringList> exts(c.GetFileExtensions());
  return exts && exts->IndexOfName(ext) >= 0;
}

// The first (or last) importer class, in registration order, that reads the extension.
std::optional<TIntegratorClass> ImporterFor(const QString &ext, bool last) {
  // With last set, the loop runs to the end and each match replaces the one before. LoadProject
  // asks for the first match, AddFileToModel for the last.
  std::optional<TIntegratorClass> found;
  for (const TIntegratorClass &c : IntegratorRegistry().Get(QStringLiteral("TImportIntegrator")))
    if (Lists(c, ext)) {
      found = c;
      if (!last)
        break;
    }
  return found;
}

} // namespace

// The diagram gets a plain pointer to the model, so the model is created first and has to outlive
// it.
TDMUMLModule::TDMUMLModule(QWidget *Panel, QWidget *AOwner) : QObject(AOwner), Owner(AOwner) {
  RegisterImporters();
  FModel = std::make_unique<TObjectModel>();
  FDiagram = TDiagramIntegrator::CreateDiagram(FModel.get(), Panel, Feedback);
  FDiagram->Module = this;
}

// The field is cleared before the delete, so calls that come back in the meantime, such as
// getUMLFilename, find null. The model goes last because the diagram points to it.
TDMUMLModule::~TDMUMLModule() {
  TDiagramIntegrator *d = FDiagram;
  FDiagram = nullptr;
  delete d;
  FModel.reset();
}

// Changes the caller's list: files that the chosen importer does not read are taken out and added
// one by one afterwards.
void TDMUMLModule::LoadProject(QStringList &FileNames) {
  WaitCursor cursor;
  if (FileNames.isEmpty())
    return;
  QString key = LowerExt(FileNames.first());
  // One Pascal file anywhere in the list makes the Pascal extension decide, even if the first file
  // is of another type.
  for (const QString &f : std::as_const(FileNames))
    if (IsPascalFile(f))
      key = QStringLiteral(".pas");
  QStringList others;
  if (const auto cls = ImporterFor(key, false)) {
    std::unique_ptr<TImportIntegrator> importer(cls->Create(FModel.get(), new TFileProvider(Feedback)));
    // After takeAt the next file moves to index i, so i advances only when a file stays. In
    // "a.pas", "b.txt", "c.pas" the middle one goes and "c.pas" is then checked at index 1.
    for (int i = 0; i < FileNames.size();)
      if (!Lists(*cls, LowerExt(FileNames[i])))
        others.append(FileNames.takeAt(i));
      else
        ++i;
    // The diagram hears of the import once its placeholders are merged, and draws what they meant.
    FModel->Lock();
    // The model has to be unlocked on both ways out, or it would stay locked after a failed
    // import.
    try {
      importer->BuildModelFrom(FileNames);
      Placeholders::Merge(*FModel);
    } catch (...) {
      FModel->Unlock();
      throw;
    }
    FModel->Unlock();
  }
  for (const QString &f : std::as_const(others))
    AddOneToProject(f);
  // Merging and layout run once more for the files added singly, after the last of them.
  if (!others.isEmpty()) {
    MergePlaceholders();
    FDiagram->LayOutAdded();
  }
}

// Merge returns the classifiers it changed; their boxes are drawn again because they may still
// show the state before the merge. The list is copied since the diagram expects the base type.
void TDMUMLModule::MergePlaceholders() {
  const QList<TClassifier *> changed = Placeholders::Merge(*FModel);
  FDiagram->RefreshBoxesOf(QList<TModelEntity *>(changed.cbegin(), changed.cend()));
}

// The other overload needs a list it may change, so the single name is wrapped in a local one.
void TDMUMLModule::LoadProject(const QString &FileName) {
  QStringList list{FileName};
  LoadProject(list);
}

void TDMUMLModule::AddToProject(const QString &FileName) {
  AddOneToProject(FileName);
  MergePlaceholders();
  FDiagram->LayOutAdded();
}

// An empty model takes the file through LoadProject, a filled one through AddFileToModel. The
// layout is left to the callers, so that several files can be placed together.
void TDMUMLModule::AddOneToProject(const QString &FileName) {
  if (FModel->ModelRoot()->Files.Count() == 0) {
    try {
      LoadProject(FileName);
      FDiagram->ResolveAssociations();
      return;
    } catch (const std::exception &e) {
      // After logging, the method goes on below and tries the file again with AddFileToModel. An
      // exception from that second try reaches the caller.
      LogExceptionSilent(e, QStringLiteral("TDMUMLModule.AddToProject "));
    }
  }
  if (AddFileToModel(FileName)) {
    MergePlaceholders();
    FDiagram->ResolveAssociations();
  }
}

// The result tells whether an importer was found for the extension, not whether the file held
// classes. Merging and drawing are left to the caller.
bool TDMUMLModule::AddFileToModel(const QString &FileName) {
  const auto cls = ImporterFor(LowerExt(FileName), true);
  if (!cls)
    return false;
  std::unique_ptr<TImportIntegrator> importer(cls->Create(FModel.get(), new TFileProvider(Feedback)));
  importer->AddFileToModel(FileName);
  return true;
}

void TDMUMLModule::AddToProject(const QStringList &FileNames) {
  for (const QString &f : FileNames)
    AddOneToProject(f);
  MergePlaceholders();
  FDiagram->LayOutAdded(); // the classes of all the files, as one block
}

// Takes in editor documents with an importable path. With none open the list is empty and
// LoadProject returns at once.
void TDMUMLModule::ShowAllOpenedFiles() {
  QStringList files;
  for (TFFormular *f : DocumentHost()->Documents())
    if (f->FormTag == TagEditor && CanImport(f->Pathname))
      files.append(f->Pathname);
  LoadProject(files);
}

bool TDMUMLModule::SaveUML(const QString &Pathname) { return FDiagram->StoreDiagram(Pathname); }

bool TDMUMLModule::LoadUML(const QString &Pathname) { return FDiagram->FetchDiagram(Pathname); }

// An empty name stands for no diagram or no package, so it can be asked while the module is being
// taken down.
QString TDMUMLModule::getUMLFilename() const {
  return FDiagram && FDiagram->Package() ? FDiagram->Package()->GetConfigFile() : QString();
}

// This and the calls below need an existing diagram; they do not test the pointer.
void TDMUMLModule::InitShowParameter(int i) { FDiagram->InitShowParameter(i); }
void TDMUMLModule::SetShowIcons(int i) { FDiagram->SetShowIcons(i); }
void TDMUMLModule::RefreshDiagram() { FDiagram->RefreshDiagram(); }
void TDMUMLModule::DoLayout() { FDiagram->DoLayout(); }
void TDMUMLModule::SelectAssociation() { FDiagram->SelectAssociation(); }
void TDMUMLModule::DeleteSelectedControls() { FDiagram->DeleteSelectedControls(); }
void TDMUMLModule::UnSelectAllElements() { FDiagram->UnSelectAllElements(); }
void TDMUMLModule::EditSelectedElement() { FDiagram->ClassEditSelectedDiagramElements(); }

// An exception is logged and counts as "no editable class", so callers have no error to handle.
bool TDMUMLModule::hasEditableClass() {
  if (!FDiagram)
    return false;
  try {
    return FDiagram->hasEditableClass();
  } catch (const std::exception &e) {
    LogExceptionSilent(e, FDiagram ? QStringLiteral("TDMUMLModule.hasEditableClass Diagram assigned")
                                   : QStringLiteral("TDMUMLModule.hasEditableClass Diagram = nil"));
  }
  return false;
}

void TDMUMLModule::CopyDiagramClipboardActionExecute() {
  const TRect sel = FDiagram->GetSelectedRect();
  int w = 0, h = 0;
  FDiagram->GetDiagramSize(w, h);
  // At least one pixel each way, because an image of size zero is null and cannot be painted on.
  QImage whole(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
  whole.fill(Qt::white);
  {
    // The inner block ends the painter before the finished image is read.
    QPainter p(&whole);
    FDiagram->PaintTo(p, 0, 0, true);
  }
  // An empty selection rectangle means that the whole diagram is copied.
  if (sel.Right > sel.Left) {
    // The extra pixels give a white margin. With Left 10 and Right 50 the part is 42 wide and the
    // picture is drawn at -9, so column 10 lands at 1 and column 50 at 41, the last one.
    QImage part(sel.Right - sel.Left + 2, sel.Bottom - sel.Top + 2, QImage::Format_RGB32);
    part.fill(Qt::white);
    QPainter p(&part);
    p.drawImage(1 - sel.Left, 1 - sel.Top, whole);
    // The painter is ended before the image it paints on is handed to the clipboard.
    p.end();
    QApplication::clipboard()->setImage(part);
  } else {
    QApplication::clipboard()->setImage(whole);
  }
}

void TDMUMLModule::SaveDiagramActionExecute() {
  // The first save starts in the folder of the model's configuration file, later ones in the
  // folder last used.
  if (!SDCreated) {
    SDInitialDir = QFileInfo(FModel->ModelRoot()->GetConfigFile()).path();
    SDCreated = true;
  }
  FileDialogRequest req;
  req.title = TFFormular::LNGExportTo;
  req.initialDir = SDInitialDir;
  // The picture is named after the diagram; the chosen format adds its extension.
  if (const auto *form = qobject_cast<const TFFormular *>(Owner))
    req.fileName = QFileInfo(form->Pathname).completeBaseName();
  // the formats by their names, "all files" in the interface's language
  req.filter =
      QStringLiteral("PNG (*.png)|*.png|WMF (*.wmf)|*.wmf|") + UMLConfig::AllFiles() + QStringLiteral(" (*.*)|*.*");
  // The index counts from 1: PNG, WMF, all files. The last accepted choice is offered again.
  req.filterIndex = SDFilterIndex;
  req.overwritePrompt = true;
  req.parent = Owner;
  const FileDialogResult r = Dialogs().SaveFile(req);
  if (!r.accepted || r.files.isEmpty())
    return;
  SDFilterIndex = r.filterIndex;
  QString name = r.files.first();
  SDInitialDir = QFileInfo(name).path();
  // A name typed without an extension gets one from the chosen filter; "all files" leads to .wmf,
  // like the second entry.
  if (QFileInfo(name).suffix().isEmpty())
    name += r.filterIndex == 1 ? QStringLiteral(".png") : QStringLiteral(".wmf");
  WaitCursor busy; // a big diagram takes a while to draw and to pack
  FDiagram->SaveAsPicture(name);
}

// Does nothing when there is no printer.
void TDMUMLModule::Print() {
  if (QPrinter *printer = ::Printer())
    Print(*printer);
}

void TDMUMLModule::Print(QPrinter &printer) {
  int w = 0, h = 0;
  FDiagram->GetDiagramSize(w, h);
  QImage image(std::max(1, w - 1), std::max(1, h - 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    FDiagram->PaintTo(p, 0, 0, false);
  }
  QPainter painter;
  // If the printer cannot be started, nothing is printed and no message is shown here.
  if (!painter.begin(&printer))
    return;
  // Pixels of the screen (96 per inch) stretched to the printer's resolution.
  const int res = printer.resolution();
  // Keeps the size in inches: 960 pixels are 10 inches on screen and become 6000 dots at 600 per
  // inch. The multiplication comes first so that the integer division loses less than one dot.
  painter.drawImage(QRect(0, 0, image.width() * res / 96, image.height() * res / 96), image);
  painter.end();
}

// Builds a filter of caption|pattern pairs. An entry named ".pas" with the text "Pascal" gives
// "Pascal (*.pas)|*.pas".
QString TDMUMLModule::ImportFilter() {
  RegisterImporters();
  QStringList entries, patterns;
  for (const TIntegratorClass &c : IntegratorRegistry().Get(QStringLiteral("TImportIntegrator"))) {
    std::unique_ptr<StringList> exts(c.GetFileExtensions ? c.GetFileExtensions() : nullptr);
    for (int i = 0; exts && i < exts->Count(); ++i) {
      const QString ext = exts->Names(i), desc = exts->ValueFromIndex(i);
      entries << desc + QStringLiteral(" (*") + ext + QStringLiteral(")|*") + ext;
      patterns << QLatin1Char('*') + ext;
    }
  }
  const QString list = patterns.join(QLatin1Char(';'));
  // The entry with all patterns, joined by semicolons, comes first and is therefore the first
  // choice in the dialog.
  return QStringLiteral("All types (") + list + QStringLiteral(")|") + list + QLatin1Char('|') +
         entries.join(QLatin1Char('|'));
}

bool TDMUMLModule::CanImport(const QString &FileName) {
  RegisterImporters();
  return IntegratorRegistry().ImporterFor(FileName) != nullptr;
}

// The filter is built at the first use and kept for later calls.
void TDMUMLModule::FileOpenActionExecute() {
  if (ODFilter.isEmpty())
    ODFilter = ImportFilter();
  FileDialogRequest req;
  req.filter = ODFilter;
  req.multiSelect = true;
  req.parent = Owner;
  // Not const, because LoadProject takes files out of the list it gets.
  FileDialogResult r = Dialogs().OpenFile(req);
  if (r.accepted && !r.files.isEmpty())
    LoadProject(r.files);
}

namespace {
// A static inside a function is created at the first call, so a chooser can be set no matter in
// which order other static objects are created.
TFolderChooser &FolderChooser() {
  static TFolderChooser chooser;
  return chooser;
}
} // namespace

// Passing an empty function brings back the platform's folder dialog.
void SetFolderChooser(TFolderChooser chooser) { FolderChooser() = std::move(chooser); }

// Turns a pattern list into lower-case extensions: "*.pas; *.PP" gives ".pas" and ".pp". Parts
// that do not start with "*." or have nothing after it are skipped.
QStringList FileTypeExtensions(const QString &FileType) {
  QStringList exts;
  for (const QString &part : FileType.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString e = part.trimmed();
    if (e.startsWith(QLatin1String("*.")) && e.size() > 2)
      exts << e.mid(1).toLower();
  }
  return exts;
}

// False means that no folder was chosen. A folder without matching files still gives true, after a
// message.
bool TDMUMLModule::OpenFolderActionExecute(const QString &StartFolder) {
  RegisterImporters();
  // The first importer's extensions at once, then every extension each importer reads: a folder
  // of Free Pascal units holds ".pp" files beside ".pas" ones, which the Pascal importer reads alike.
  QStringList types;
  for (const TIntegratorClass &c : IntegratorRegistry().Get(QStringLiteral("TImportIntegrator"))) {
    std::unique_ptr<StringList> exts(c.GetFileExtensions ? c.GetFileExtensions() : nullptr);
    QStringList own;
    for (int i = 0; exts && i < exts->Count(); ++i)
      own << QLatin1Char('*') + exts->Names(i);
    // Applies while the list is still empty, so at most one joined entry such as "*.pas;*.pp" is
    // made, and it stands first.
    if (types.isEmpty() && own.size() > 1)
      types << own.join(QLatin1Char(';'));
    for (const QString &t : std::as_const(own))
      if (!types.contains(t))
        types << t;
  }
  TFolderChoice choice;
  choice.Folder = StartFolder;
  // The chooser gets the types and a choice already holding StartFolder, which it can change;
  // false from it cancels.
  if (FolderChooser()) {
    if (!FolderChooser()(types, choice))
      return false;
  } else {
    // The platform's folder chooser: the first type, with subfolders.
    choice.Folder = Dialogs().SelectFolder(QStringLiteral("Öffne Ordner"), QString(), Owner);
    // value(0) gives an empty string when no types are known, which leads to no extensions and so
    // to no files.
    choice.Extensions = FileTypeExtensions(types.value(0));
  }
  if (choice.Folder.isEmpty())
    return false;
  // Put into lower case because LowerExt gives that form and contains compares exactly.
  QStringList exts;
  for (const QString &e : std::as_const(choice.Extensions))
    exts << e.toLower();
  QStringList files;
  QDirIterator it(choice.Folder, QDir::Files | QDir::NoDotAndDotDot,
                  choice.WithSubFolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (it.hasNext()) {
    const QString f = it.next();
    if (const QString ext = LowerExt(f); !ext.isEmpty() && exts.contains(ext))
      files.append(f);
  }
  if (files.isEmpty()) {
    ShowMessage(UMLConfig::LanguageText(QStringLiteral("UML-Popup"), QStringLiteral("LNGNoFilesFound"),
                                        QStringLiteral("Keine Dateien gefunden.")));
    return true;
  }
  // The folder's classes join what the diagram shows: only a diagram without any box is built
  // afresh from them; boxes, comments and connections already there stay where they are.
  const kiv::TKivConnectPanel *panel = FDiagram->GetPanel();
  // Both tests are needed: a diagram can hold boxes, such as comments, while its model has no
  // files yet.
  if (FModel->ModelRoot()->Files.Count() == 0 && (!panel || panel->GetManagedObjects().isEmpty())) {
    LoadProject(files);
  } else {
    WaitCursor cursor;
    // Placeholders are merged once after the last file, so a class may refer to one from a file
    // read later.
    for (const QString &f : std::as_const(files))
      AddFileToModel(f);
    MergePlaceholders();
  }
  // Comes after the merge, when references point to the real classes, and before the layout, which
  // places the new boxes.
  FDiagram->ResolveAssociations();
  FDiagram->LayOutAdded();
  return true;
}
