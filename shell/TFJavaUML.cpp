// The main window's UML commands: UML windows for ".uml" files, classes added to diagrams, the
// diagram of the open source files, the commands passed to the active UML window and the queue
// of class-editor requests.
#include "shell/TFJava.h"

#include "document/TFFormular.h"
#include "editor/TFEditForm.h"
#include "editor/TFObjectGenerator.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "shell/ShellConfig.h"
#include "shell/TDlgMessage.h"
#include "shell/TFOpenFolderForm.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "uml/TDMUMLModule.h"
#include "uml/TDiagramIntegrator.h"
#include "editor/TSynEditEx.h"
#include "shell/TTabBar.h"
#include "uml/TFClassEditor.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLConfig.h"
#include "uml/TRtfdDiagram.h"
#include "sequence/TFSequenceForm.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolBar>
#include <utility>

namespace {

QString Folder(const QString &path) { return WithTrailingDelimiter(QFileInfo(path).path()); }

bool IsDiagramSource(const QString &path) { return TDMUMLModule::CanImport(path); }

// The file name of the diagram of the open files: their base names joined. Where that passes the
// file system's limit of 255 bytes, less the suffix of the temporary file a save writes first
// ("<name>.XXXXXX"), the leading names that fit and a digest of the whole list, so that another
// list of files still gives another name.
QString DiagramFileName(const QStringList &names) {
  constexpr qsizetype limit = 255 - 7;
  const QString ext = QStringLiteral(".uml");
  const QString joined = names.join(QString());
  if ((joined + ext).toUtf8().size() <= limit)
    return joined + ext;
  const QString digest =
      QLatin1Char('-') + QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
  const qsizetype room = limit - (digest + ext).toUtf8().size();
  QString lead;
  for (const QString &n : names) {
    if ((lead + n).toUtf8().size() > room)
      break;
    lead += n;
  }
  if (lead.isEmpty()) { // a single name too long: as many of its characters as fit
    for (const QChar c : names.first()) {
      if ((lead + c).toUtf8().size() > room)
        break;
      lead += c;
    }
    if (!lead.isEmpty() && lead.back().isHighSurrogate())
      lead.chop(1);
  }
  return lead + digest + ext;
}

void ShowUMLWindow(TFUMLForm *u) {
  if (!u)
    return;
  u->OpenWindow();
  if (QWidget *panel = u->Diagram()->GetPanel())
    u->SetActiveControl(panel);
  u->CreateTVFileStructure();
}

// What "Diagramm aus Ordner" chose last: folder, file type and subfolders, kept in the settings.
struct TFolderDialogChoice {
  QString Folder, Filetype;
  bool WithSubFolders = true;
};

const QString FolderChoiceSection = QStringLiteral("OpenFolderForm");

TFolderDialogChoice LastFolderChoice() {
  TFolderDialogChoice last;
  if (ShellConfig::Exists()) {
    last.Folder = ShellConfig::ReadStringU(FolderChoiceSection, QStringLiteral("Folder"), QString());
    last.Filetype = ShellConfig::ReadStringU(FolderChoiceSection, QStringLiteral("Filetype"), QString());
    last.WithSubFolders = ShellConfig::ReadBoolU(FolderChoiceSection, QStringLiteral("WithSubFolders"), true);
  }
  return last;
}

void KeepFolderChoice(const QString &folder, const QString &filetype, bool subfolders) {
  if (!ShellConfig::Exists())
    return;
  ShellConfig::WriteStringU(FolderChoiceSection, QStringLiteral("Folder"), folder);
  ShellConfig::WriteStringU(FolderChoiceSection, QStringLiteral("Filetype"), filetype);
  ShellConfig::WriteBoolU(FolderChoiceSection, QStringLiteral("WithSubFolders"), subfolders);
}

// The folder of the document's file, when it has one on disk (not a new document's default name).
QString FolderOfFile(const TFFormular *f) {
  if (!f || f->DefaultFilename() || !QFileInfo(f->Pathname).isAbsolute())
    return QString();
  const QString folder = QFileInfo(f->Pathname).absolutePath();
  return QFileInfo(folder).isDir() ? folder : QString();
}

// The folder the folder dialog starts at, when a command names one: the active file's, taken
// before the command makes a diagram window of its own.
QString FolderDialogStart;

// Import commands take every member into the model regardless of the visibility filters.
struct ShowAlwaysOff {
  ShowAlwaysOff() { UMLConfig::SetShowAlways(false); }
  ~ShowAlwaysOff() { UMLConfig::SetShowAlways(true); }
};

} // namespace

void TFJava::ConnectUMLCommands() {
  connect(MINewUML, &QAction::triggered, this, &TFJava::MINewUMLClick);
  connect(MIClassOpen, &QAction::triggered, this, &TFJava::MIClassOpenClick);
  connect(MIClassEditor, &QAction::triggered, this, &TFJava::MIClassEditorClick);
  connect(MINewUMLClass, &QAction::triggered, this, &TFJava::MINewClassClick);
  connect(MINewClass, &QAction::triggered, this, &TFJava::SBClassClick);
  connect(TBClass, &QAction::triggered, this, &TFJava::SBClassClick);
  ClassEditorRunner = [this](TFEditForm *editor, TFUMLForm *uml) {
    if (!FClassEditor)
      FClassEditor = new TFClassEditor(this);
    TClassEditorTarget target;
    target.Lines = editor;
    target.Parse = [editor] { editor->ParseSourceCode(true); };
    target.ReadOnly = [editor] { return editor->Document->ReadOnly || editor->Document->Loading(); };
    target.GotoLine = [editor](int line) { editor->GotoLine(line); };
    target.Modified = [editor] { editor->SetModified(true); };
    if (FObjectGenerator) {
      target.Texts.Einrueck = FObjectGenerator->Einrueck;
      target.Texts.Einrueck2 = FObjectGenerator->Einrueck2;
      target.Texts.LNGTODO = FObjectGenerator->LNGTODO;
    }
    if (!editor->Parser)
      editor->ParseSourceCode(true);
    FClassEditor->CreateTreeView(target, uml);
    // The whole session is one step of the editor's undo.
    if (editor->Editor)
      editor->Editor->beginUndoAction();
    FClassEditor->exec();
    if (editor->Editor)
      editor->Editor->endUndoAction();
    return true;
  };
  connect(MIDiagramFromOpenFiles, &QAction::triggered, this, &TFJava::MIDiagramFromOpenFilesClick);
  connect(MIDiagramFromFolder, &QAction::triggered, this, &TFJava::MIDiagramFromFolderClick);
  connect(MIUMLCreateSequencediagram, &QAction::triggered, this, &TFJava::MIUMLCreateSequencediagramClick);
  connect(TBDiagramFromOpenFiles, &QAction::triggered, this, &TFJava::MIDiagramFromOpenFilesClick);
  const auto toUML = [this](void (*op)(TFUMLForm *)) {
    return [this, op] {
      if (TFUMLForm *u = getActiveUML())
        op(u);
    };
  };
  // The folder dialog starts at the active file's folder, else at the one chosen last, else at
  // the source path, with the file type and subfolder choice of the last time.
  SetFolderChooser([this](const QStringList &types, TFolderChoice &choice) {
    TFOpenFolderForm form(this);
    FOpenFolderForm = &form;
    form.CBFiletype->addItems(types);
    const TFolderDialogChoice last = LastFolderChoice();
    form.CBFiletype->setCurrentIndex(std::max(0, form.CBFiletype->findText(last.Filetype)));
    form.CBWithSubFolder->setChecked(last.WithSubFolders);
    QString start = std::exchange(FolderDialogStart, QString());
    if (start.isEmpty())
      start = FolderOfFile(getActiveForm());
    if (start.isEmpty() && QFileInfo(last.Folder).isDir())
      start = last.Folder;
    if (start.isEmpty())
      start = ShellConfig::Sourcepath();
    form.SetFolder(start);
    const bool ok = form.exec() == QDialog::Accepted;
    FOpenFolderForm = nullptr;
    if (!ok)
      return false;
    choice.Folder = form.ChosenFolder();
    choice.Extensions = FileTypeExtensions(form.CBFiletype->currentText());
    choice.WithSubFolders = form.CBWithSubFolder->isChecked();
    if (!choice.Folder.isEmpty())
      KeepFolderChoice(choice.Folder, form.CBFiletype->currentText(), choice.WithSubFolders);
    return true;
  });
  connect(MINewComment, &QAction::triggered, this, toUML([](TFUMLForm *u) { u->TBCommentClick(); }));
  connect(MINewLayout, &QAction::triggered, this, toUML([](TFUMLForm *u) { u->MainModul->DoLayout(); }));
  connect(MIRefresh, &QAction::triggered, this, toUML([](TFUMLForm *u) { u->TBRefreshClick(); }));
  connect(MISaveAsPicture, &QAction::triggered, this,
          toUML([](TFUMLForm *u) { u->MainModul->SaveDiagramActionExecute(); }));
}

TFUMLForm *TFJava::getActiveUML() {
  TFFormular *f = getActiveForm();
  return f && f->FormTag == TFFormular::TagUML ? dynamic_cast<TFUMLForm *>(f) : nullptr;
}

bool TFJava::ActiveUMLHasEditableClass() {
  TFUMLForm *u = getActiveUML();
  return u && u->hasEditableClass();
}

TFUMLForm *TFJava::MacheNeuesUMLFenster(const QString &Dateiname, const QString &Zustand) {
  MenuUpdateLock menus(this);
  auto *f = new TFUMLForm(this);
  f->Open(Dateiname, Zustand);
  f->OpenWindow();
  return f;
}

TFUMLForm *TFJava::OpenUMLWindow(const QString &Filename, const QString &State) {
  if (TFFormular *open = GibTDIFenster(Filename)) {
    open->OpenWindow();
    return dynamic_cast<TFUMLForm *>(open);
  }
  MenuUpdateLock menus(this);
  return TFUMLForm::OpenInNewWindow(Filename, State);
}

void TFJava::MINewUMLClick() {
  MenuUpdateLock menus(this);
  MacheNeuesUMLFenster(getFilename(QStringLiteral(".uml")), QString())->ConfigureWindow();
}

void TFJava::MIClassOpenClick() {
  MenuUpdateLock menus(this);
  FileDialogRequest r;
  r.title = LNGOpenFile;
  if (TFFormular *f = getActiveForm())
    r.initialDir = QFileInfo(f->Pathname).path();
  if (r.initialDir.isEmpty() || !QFileInfo(r.initialDir).isDir())
    r.initialDir = ShellConfig::Sourcepath();
  r.filter = TDMUMLModule::ImportFilter();
  r.filterIndex = 1;
  r.multiSelect = true;
  r.parent = this;
  const FileDialogResult res = Dialogs().OpenFile(r);
  if (!res.accepted || res.files.isEmpty())
    return;
  // Drawing pauses only while the files are read: during the dialog the window must repaint
  // where the menu was.
  struct Drawing {
    QWidget *w;
    ~Drawing() { UnlockFormUpdate(w); }
  } drawing{this};
  LockFormUpdate(this);
  QStringList sources;
  for (const QString &file : res.files)
    if (IsDiagramSource(file))
      sources << file;
  if (sources.size() > 1 && !getActiveUML()) {
    DoOpenInNewUMLWindow(sources);
  } else if (TFUMLForm *u = sources.size() > 1 ? getActiveUML() : nullptr) {
    // The classes of all the files join the diagram as one block.
    ShowAlwaysOff importing;
    u->MainModul->UnSelectAllElements();
    u->MainModul->AddToProject(sources);
    u->SetModified(true);
    ShowUMLWindow(u);
  } else {
    for (const QString &file : res.files)
      DoOpenInUMLWindow(file);
  }
  ShellConfig::SetSourcepath(Folder(res.files.first()));
}

void TFJava::DoOpenInUMLWindow(const QString &Pathname) {
  if (!IsDiagramSource(Pathname))
    return;
  ShowAlwaysOff importing;
  TFUMLForm *u = getActiveUML();
  if (u) {
    u->MainModul->UnSelectAllElements();
    u->MainModul->AddToProject(Pathname);
    u->SetModified(true);
  } else {
    u = OpenOrMakeDiagram(ChangeFileExt(Pathname, QStringLiteral(".uml")), {Pathname});
  }
  ShowUMLWindow(u);
}

// The diagram uml with the sources added: the file's own window when it exists, else a new
// diagram laid out and saved.
TFUMLForm *TFJava::OpenOrMakeDiagram(const QString &uml, const QStringList &Pathnames) {
  TFUMLForm *u = nullptr;
  if (QFileInfo(uml).isFile()) {
    Open(uml);
    u = dynamic_cast<TFUMLForm *>(GibTDIFensterTyp(uml, QStringLiteral("%U%")));
    if (u)
      u->MainModul->AddToProject(Pathnames);
  } else {
    u = MacheNeuesUMLFenster(uml, QString());
    u->ConfigureWindow();
    u->MainModul->AddToProject(Pathnames);
    // Importing lays the boxes out before the connections exist; with them the layers follow
    // the inheritance, and the first saved file already holds both.
    u->MainModul->DoLayout();
    DoSave(u, false);
    RearrangeFileHistory(uml);
  }
  return u;
}

void TFJava::DoOpenInNewUMLWindow(const QStringList &Pathnames) {
  if (Pathnames.isEmpty())
    return;
  StringList names; // sorted, each once
  names.setSorted(true);
  for (const QString &p : Pathnames)
    names.Add(QFileInfo(p).completeBaseName());
  const QString uml = Folder(Pathnames.first()) + DiagramFileName(names.toQStringList());
  ShowAlwaysOff importing;
  ShowUMLWindow(OpenOrMakeDiagram(uml, Pathnames));
}

void TFJava::MIClassEditorClick() {
  MenuUpdateLock menus(this);
  TFFormular *f = getActiveForm();
  if (TFEditForm *e = f && f->FormTag == TFFormular::TagEditor ? qobject_cast<TFEditForm *>(f) : nullptr) {
    if (e->isPascal())
      PrepareClassEdit(f->Pathname, QStringLiteral("Edit"), nullptr);
  } else if (TFUMLForm *u = getActiveUML()) {
    UMLBearbeiten = u;
    u->TBClassEditorClick();
  }
}

void TFJava::MINewClassClick() {
  MenuUpdateLock menus(this);
  TFUMLForm *u = getActiveUML();
  UMLBearbeiten = u;
  if (u)
    u->MainModul->UnSelectAllElements();
  // The diagram stays in front of the new file's editor. Drawing pauses only once the file
  // dialog is closed: the window repaints where the menu and the dialog were.
  if (TFEditForm *e = NeuesFenster(u != nullptr)) {
    if (u)
      LockFormUpdate(this);
    if (FObjectGenerator)
      FObjectGenerator->SBNewClass(e);
    PrepareClassEdit(e->Pathname, QStringLiteral("New"), u);
    if (u)
      UnlockFormUpdate(this);
  }
}

void TFJava::SBClassClick() {
  MenuUpdateLock menus(this);
  TFUMLForm *active = myTabBar && myTabBar->count() > 0 ? getActiveUML() : nullptr;
  TFEditForm *e = NeuesFenster(true);
  if (!e)
    return;
  const QString path = e->Pathname;
  struct Drawing {
    QWidget *w;
    ~Drawing() { UnlockFormUpdate(w); }
  } drawing{this};
  LockFormUpdate(this);
  TFUMLForm *u = active;
  if (u) {
    u->MainModul->UnSelectAllElements();
  } else {
    const QFileInfo fi(path);
    u = MacheNeuesUMLFenster(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".uml"), QString());
    u->ConfigureWindow();
  }
  if (FObjectGenerator)
    FObjectGenerator->SBNewClass(e);
  PrepareClassEdit(path, QStringLiteral("New"), u);
}

void TFJava::SaveClassEditor() {
  if (FClassEditor)
    FClassEditor->SaveWindow();
}

void TFJava::ClassEditorLanguage() {
  if (FClassEditor)
    FClassEditor->SetLanguage();
}

void TFJava::ClassEditorStyle() {
  if (FClassEditor)
    FClassEditor->ChangeStyle();
}

bool TFJava::hasDiagramSources() {
  for (TFFormular *f : TDIFormsList)
    if (f->FormTag == TFFormular::TagEditor && qobject_cast<TFEditForm *>(f) && IsDiagramSource(f->Pathname))
      return true;
  return false;
}

void TFJava::MIDiagramFromOpenFilesClick() {
  if (!hasDiagramSources())
    return;
  MenuUpdateLock menus(this);
  QString folder;
  StringList names; // sorted, each once
  names.setSorted(true);
  for (int i = 0; i < TDIEditFormCount(); ++i) {
    const QString p = TDIEditFormGet(i)->Pathname;
    if (!IsDiagramSource(p))
      continue;
    if (folder.isEmpty())
      folder = Folder(p);
    names.Add(QFileInfo(p).completeBaseName());
  }
  const QString path = folder + DiagramFileName(names.toQStringList());
  if (QFileInfo::exists(path)) {
    TDlgMessage question(this);
    question.setMessage(path);
    const int answer = question.ShowModal();
    if (answer == mrNo)
      Open(path);
    if (answer != mrYes)
      return;
  }
  Schliesse(path);
  QApplication::processEvents();
  // The files are read twice, for the new diagram and again when it is redrawn from its file.
  TImportMessagesOnce messages;
  TFUMLForm *u = MacheNeuesUMLFenster(path, QString());
  {
    ShowAlwaysOff importing;
    u->MainModul->ShowAllOpenedFiles();
    u->Diagram()->SetShowParameter(4);
  }
  // Unsaved, the new diagram is modified; so a save that fails leaves it marked.
  u->SetModified(true);
  const bool saved = u->DefaultFilename() || DoSave(u, false);
  // Redrawing saves again; a save that failed has been reported once already.
  if (saved)
    u->Refresh();
  u->Diagram()->ResolveAssociations();
  u->MainModul->DoLayout();
  u->CreateTVFileStructure();
}

void TFJava::MIDiagramFromFolderClick() {
  MenuUpdateLock menus(this);
  TFUMLForm *u = getActiveUML();
  const bool fresh = !u;
  FolderDialogStart = FolderOfFile(getActiveForm());
  if (fresh) {
    u = MacheNeuesUMLFenster(getFilename(QStringLiteral(".uml")), QString());
    u->ConfigureWindow();
  }
  // Into a diagram that shows something the folder's classes are laid out beside the boxes
  // already placed, which stay where the user put them; only an empty one is laid out whole.
  const kiv::TKivConnectPanel *panel = u->Diagram()->GetPanel();
  const bool empty = !panel || panel->GetManagedObjects().isEmpty();
  bool loaded;
  {
    ShowAlwaysOff importing;
    loaded = u->MainModul->OpenFolderActionExecute();
  }
  FolderDialogStart.clear();
  if (!loaded) {
    if (fresh)
      u->Close();
    return;
  }
  u->SetModified(true);
  u->Diagram()->ResolveAssociations();
  if (empty)
    u->MainModul->DoLayout();
  u->CreateTVFileStructure();
}

void TFJava::PrepareClassEdit(const QString &Pathname, const QString &Status, TFUMLForm *UML) {
  KlasseBearbeiten = Pathname;
  KlasseBearbeitenStatus = Status;
  UMLBearbeiten = UML;
  QApplication::processEvents();
  connect(JavaTimer, &QTimer::timeout, this, &TFJava::JavaTimerTimer, Qt::UniqueConnection);
  JavaTimer->start();
}

void TFJava::JavaTimerTimer() {
  JavaTimer->stop();
  // Without the class editor the request stays queued; the class editor starts the timer again.
  if (!ClassEditorRunner)
    return;
  TFUMLForm *uml = TDIFormsList.contains(UMLBearbeiten) ? UMLBearbeiten : nullptr;
  TFEditForm *editor = qobject_cast<TFEditForm *>(GibTDIFensterTyp(KlasseBearbeiten, QStringLiteral("%E%")));
  if (!editor && QFileInfo(KlasseBearbeiten).isFile())
    editor = OpenEditForm(KlasseBearbeiten, true);
  else if (editor && KlasseBearbeitenStatus == QLatin1String("New") && uml)
    editor->Hide();
  if (editor) {
    if (uml) {
      QApplication::processEvents();
      uml->Diagram()->Lock(true);
    }
    ClassEditorRunner(editor, uml);
    TFFormular *form = editor;
    if (KlasseBearbeitenStatus == QLatin1String("Edit") && form->isVisible() && editor->Editor)
      editor->Editor->setFocus(Qt::OtherFocusReason);
    if (form->Modified())
      form->Save(false);
    if (uml) {
      uml->MainModul->AddToProject(KlasseBearbeiten);
      uml->SetModified(true);
      if (KlasseBearbeitenStatus == QLatin1String("Refresh"))
        uml->TBRefreshClick();
      uml->CreateTVFileStructure();
      uml->Diagram()->Lock(false);
    }
  } else {
    ErrorMsg(QString(LNGClassNotFound).replace(QStringLiteral("%s"), QFileInfo(KlasseBearbeiten).completeBaseName()));
  }
  KlasseBearbeiten.clear();
  if (uml) {
    uml->OpenWindow();
    if (QWidget *panel = uml->Diagram()->GetPanel())
      uml->SetActiveControl(panel);
  }
}

void TFJava::MIUMLCreateSequencediagramClick() {
  TFUMLForm *uml = getActiveUML();
  if (!uml)
    return;
  TFSequenceForm *s = SequenceDiagramBeside(uml->Pathname);
  if (!s) {
    uml->OpenWindow();
    return;
  }
  s->AddLifeline(QStringLiteral("Actor"));
  if (TRtfdDiagram *d = uml->RtfdDiagram()) {
    d->SequenceForm = s;
    const QPointer<TFUMLForm> form(uml);
    s->OnCloseNotify = [form](TFSequenceForm *) {
      if (TRtfdDiagram *diagram = form ? form->RtfdDiagram() : nullptr)
        diagram->CloseNotify();
    };
  }
  // The new lifeline is an edit of its own: saving writes it, closing asks for it. The user
  // goes on in the sequence diagram.
  s->SetModified(true);
  s->OpenWindow();
}
