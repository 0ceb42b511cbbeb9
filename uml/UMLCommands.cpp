#include "uml/UMLCommands.h"

#include "uml/UMLCommandIds.h"
#include "util/widgets/TDMImages.h"

#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"
#include "document/ICallRecorder.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "uml/TDMUMLModule.h"
#include "uml/TDiagramIntegrator.h"
#include "uml/TDlgMessage.h"
#include "uml/TFUMLForm.h"
#include "uml/TRtfdDiagram.h"
#include "uml/UMLConfig.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QTimer>
#include "editor/core/EditorTag.h"
#include "sequence/core/SequenceTag.h"
#include "uml/core/UMLTag.h"

namespace {

QString Folder(const QString &path) { return WithTrailingDelimiter(QFileInfo(path).path()); }

bool IsDiagramSource(const QString &path) { return TDMUMLModule::CanImport(path); }

// The main window's texts these commands show, from its section of the language file.
QString MainWindowText(const char *key, const QString &german) {
  return UMLConfig::LanguageText(QStringLiteral("Korvane"), QString::fromLatin1(key), german);
}

// The folder source files are chosen from, kept in the settings ("Sourcepath").
QString SourceFolder() { return ProgramSettings().Fields().SourceFolder(); }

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
      QLatin1Char('-') +
      QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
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

// Import commands take every member into the model regardless of the visibility filters.
struct ShowAlwaysOff {
  ShowAlwaysOff() { UMLConfig::SetShowAlways(false); }
  ~ShowAlwaysOff() { UMLConfig::SetShowAlways(true); }
};

// Drawing of the main window pauses while it lives.
struct DrawingPaused {
  QWidget *w;
  explicit DrawingPaused(QWidget *window) : w(window) { LockFormUpdate(w); }
  ~DrawingPaused() { UnlockFormUpdate(w); }
  DrawingPaused(const DrawingPaused &) = delete;
  DrawingPaused &operator=(const DrawingPaused &) = delete;
};

// The diagram uml with the sources added: the file's own window when it exists, else a new
// diagram laid out and saved.
TFUMLForm *OpenOrMakeDiagram(const QString &uml, const QStringList &Pathnames) {
  IDocumentHost *host = DocumentHost();
  TFUMLForm *u = nullptr;
  if (QFileInfo(uml).isFile()) {
    host->OpenFile(uml);
    u = qobject_cast<TFUMLForm *>(GibTDIFensterTyp(*host, uml, QStringLiteral("%U%")));
    if (u)
      u->MainModul->AddToProject(Pathnames);
  } else {
    u = UMLCommands::NewDiagram(uml, QString());
    u->ConfigureWindow();
    u->MainModul->AddToProject(Pathnames);
    // Importing lays the boxes out before the connections exist; with them the layers follow
    // the inheritance, and the first saved file already holds both.
    u->MainModul->DoLayout();
    host->DoSave(u, false);
    host->RearrangeFileHistory(uml);
  }
  return u;
}

bool ActiveDiagramHasEditableClass() {
  TFUMLForm *u = UMLCommands::ActiveDiagram();
  return u && u->hasEditableClass();
}

// The command of an item that works on the active diagram alone.
TKindCommand OnActiveDiagram(TCommand id, void (*op)(TFUMLForm *), TMenuEntry entry) {
  TKindCommand c;
  c.Id = id;
  c.Entry = std::move(entry);
  c.Run = [op](TFFormular *) {
    if (TFUMLForm *u = UMLCommands::ActiveDiagram())
      op(u);
  };
  c.Enabled = [] { return GetActiveFormTag() == TagUML; };
  return c;
}

TKindCommand Command(TCommand id, std::function<void(TFFormular *)> run, std::function<bool()> enabled,
                     TMenuEntry entry, TToolButtonEntry button = {}) {
  TKindCommand c;
  c.Id = id;
  c.Entry = std::move(entry);
  c.Button = std::move(button);
  c.Run = std::move(run);
  c.Enabled = std::move(enabled);
  return c;
}

QPointer<QTimer> &ClassEditTimer() {
  static QPointer<QTimer> timer;
  return timer;
}

} // namespace

TSourceEditorBinding &SourceEditorBinding() {
  static TSourceEditorBinding binding;
  return binding;
}

TClassEditRequest &ClassEditRequest() {
  static TClassEditRequest request;
  return request;
}

namespace UMLCommands {

void Register(TDocumentKind &Kind) {
  // Runs every command with the main window's menus held; they follow once at its end.
  const auto held = [](void (*op)()) {
    return [op](TFFormular *) {
      THeldMenuUpdates menus;
      op();
    };
  };
  const auto item = [](const char *name, const QString &caption, std::optional<TImage> image = std::nullopt) {
    return TMenuEntry{QStringLiteral("MIUML"), QString::fromLatin1(name), caption, QString(), image};
  };
  Kind.Menus = {{QStringLiteral("MIUML"), QStringLiteral("&UML")}};
  Kind.Commands = {
      Command(UMLCommand::NewUML, held(NewDiagramWithDefaultName), nullptr, item("MINewUML", QStringLiteral("&Neu"))),
      Command(UMLCommand::NewUMLClass, held(NewClassInDiagram), nullptr,
              item("MINewUMLClass", QStringLiteral("Neue &Klasse"))),
      Command(UMLCommand::ClassOpen, held(ClassOpen), nullptr, item("MIClassOpen", QStringLiteral("Klasse ö&ffnen"))),
      Command(
          UMLCommand::ClassEditor,
          [](TFFormular *from) {
            THeldMenuUpdates menus;
            ClassEditor(from);
          },
          [] {
            IDocumentHost *host = DocumentHost();
            const TFFormular *f = host->getSelectedTabForm();
            const int t = GetActiveFormTag(*host);
            return (t == TagEditor && f && f->FormTag == TagEditor && IsPascalFile(f->Pathname)) ||
                   (t == TagUML && ActiveDiagramHasEditableClass());
          },
          item("MIClassEditor", QStringLiteral("Klasse &bearbeiten"))),
      OnActiveDiagram(
          UMLCommand::NewComment, [](TFUMLForm *u) { u->TBCommentClick(); },
          item("MINewComment", QStringLiteral("Neuer K&ommentar"))),
      OnActiveDiagram(
          UMLCommand::NewLayout, [](TFUMLForm *u) { u->MainModul->DoLayout(); },
          item("MINewLayout", QStringLiteral("Neu &layouten"))),
      OnActiveDiagram(
          UMLCommand::Refresh, [](TFUMLForm *u) { u->TBRefreshClick(); },
          item("MIRefresh", QStringLiteral("&Aktualisieren"))),
      Command(UMLCommand::DiagramFromOpenFiles, [](TFFormular *) { DiagramFromOpenFiles(); }, HasDiagramSources,
              item("MIDiagramFromOpenFiles", QStringLiteral("&Diagramm aus Dateien")),
              {QStringLiteral("TBFont"), QStringLiteral("TBDiagramFromOpenFiles"),
               QStringLiteral("Diagramm aus geöffneten Dateien"), TImage::DiagramFromOpenFiles}),
      Command(UMLCommand::DiagramFromFolder, held(DiagramFromFolder), nullptr,
              item("MIDiagramFromFolder", QStringLiteral("Diagramm aus O&rdner..."))),
      Command(
          UMLCommand::CreateSequencediagram, [](TFFormular *) { CreateSequenceDiagram(); },
          [] { return GetActiveFormTag() == TagUML; },
          item("MIUMLCreateSequencediagram", QStringLiteral("&Erzeuge Sequenzdiagramm"))),
      OnActiveDiagram(
          UMLCommand::SaveAsPicture, [](TFUMLForm *u) { u->MainModul->SaveDiagramActionExecute(); },
          item("MISaveAsPicture", QStringLiteral("Als Bild &speichern..."))),
      // The New menu's class, with its tool button after the new Pascal file's.
      Command(UMLCommand::NewClass, held(NewClassWithDiagram), nullptr,
              {QStringLiteral("MINew"), QStringLiteral("MINewClass"), QStringLiteral("&Klasse")},
              {QStringLiteral("TBNew"), QStringLiteral("TBClass"), QStringLiteral("Neue Klasse"), TImage::Class}),
  };
  // The class diagram of a source file: a new one laid out and saved beside it, or the active
  // diagram it joins.
  Kind.FromSource = [](const QString &source, const QString &) {
    if (!IsDiagramSource(source))
      return false;
    OpenInDiagram(source);
    return true;
  };
}

TFUMLForm *ActiveDiagram() {
  TFFormular *f = DocumentHost()->getSelectedTabForm();
  return f && f->FormTag == TagUML ? qobject_cast<TFUMLForm *>(f) : nullptr;
}

TFUMLForm *NewDiagram(const QString &Pathname, const QString &State) {
  THeldMenuUpdates menus;
  auto *f = new TFUMLForm(DocumentHost()->MainWindow());
  f->Open(Pathname, State);
  f->OpenWindow();
  return f;
}

void NewDiagramWithDefaultName() {
  NewDiagram(DocumentHost()->getFilename(QStringLiteral(".uml")), QString())->ConfigureWindow();
}

void ClassOpen() {
  IDocumentHost *host = DocumentHost();
  FileDialogRequest r;
  r.title = MainWindowText("LNGOpenFile", QStringLiteral("Öffne Datei"));
  if (TFFormular *f = host->getSelectedTabForm())
    r.initialDir = QFileInfo(f->Pathname).path();
  if (r.initialDir.isEmpty() || !QFileInfo(r.initialDir).isDir())
    r.initialDir = SourceFolder();
  r.filter = TDMUMLModule::ImportFilter();
  r.filterIndex = 1;
  r.multiSelect = true;
  r.parent = host->MainWindow();
  const FileDialogResult res = Dialogs().OpenFile(r);
  if (!res.accepted || res.files.isEmpty())
    return;
  // Drawing pauses only while the files are read: during the dialog the window must repaint
  // where the menu was.
  DrawingPaused drawing(host->MainWindow());
  QStringList sources;
  for (const QString &file : res.files)
    if (IsDiagramSource(file))
      sources << file;
  if (sources.size() > 1 && !ActiveDiagram()) {
    OpenInNewDiagram(sources);
  } else if (TFUMLForm *u = sources.size() > 1 ? ActiveDiagram() : nullptr) {
    // The classes of all the files join the diagram as one block.
    ShowAlwaysOff importing;
    u->MainModul->UnSelectAllElements();
    u->MainModul->AddToProject(sources);
    u->SetModified(true);
    ShowUMLWindow(u);
  } else {
    for (const QString &file : res.files)
      OpenInDiagram(file);
  }
  ProgramSettings().Fields().Sourcepath = Folder(res.files.first());
}

void OpenInDiagram(const QString &Pathname) {
  if (!IsDiagramSource(Pathname))
    return;
  ShowAlwaysOff importing;
  TFUMLForm *u = ActiveDiagram();
  if (u) {
    u->MainModul->UnSelectAllElements();
    u->MainModul->AddToProject(Pathname);
    u->SetModified(true);
  } else {
    u = OpenOrMakeDiagram(ChangeFileExt(Pathname, QStringLiteral(".uml")), {Pathname});
  }
  ShowUMLWindow(u);
}

void OpenInNewDiagram(const QStringList &Pathnames) {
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

void ClassEditor(TFFormular *From) {
  TFFormular *f = From ? From : DocumentHost()->getSelectedTabForm();
  if (f && f->FormTag == TagEditor) {
    if (IsPascalFile(f->Pathname))
      EditClass(f->Pathname, QStringLiteral("Edit"), nullptr);
  } else if (TFUMLForm *u = ActiveDiagram()) {
    ClassEditRequest().Diagram = u;
    u->TBClassEditorClick();
  }
}

void NewClassInDiagram() {
  IDocumentHost *host = DocumentHost();
  TFUMLForm *u = ActiveDiagram();
  ClassEditRequest().Diagram = u;
  if (u)
    u->MainModul->UnSelectAllElements();
  const TSourceEditorBinding &editors = SourceEditorBinding();
  // The diagram stays in front of the new file's editor. Drawing pauses only once the file
  // dialog is closed: the window repaints where the menu and the dialog were.
  TFFormular *e = editors.NewFile ? editors.NewFile(u != nullptr) : nullptr;
  if (!e)
    return;
  if (u)
    LockFormUpdate(host->MainWindow());
  if (editors.WriteClassSkeleton)
    editors.WriteClassSkeleton(e);
  EditClass(e->Pathname, QStringLiteral("New"), u);
  if (u)
    UnlockFormUpdate(host->MainWindow());
}

void NewClassWithDiagram() {
  IDocumentHost *host = DocumentHost();
  TFUMLForm *active = ActiveDiagram();
  const TSourceEditorBinding &editors = SourceEditorBinding();
  TFFormular *e = editors.NewFile ? editors.NewFile(true) : nullptr;
  if (!e)
    return;
  const QString path = e->Pathname;
  DrawingPaused drawing(host->MainWindow());
  TFUMLForm *u = active;
  if (u) {
    u->MainModul->UnSelectAllElements();
  } else {
    const QFileInfo fi(path);
    u = NewDiagram(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".uml"), QString());
    u->ConfigureWindow();
  }
  if (editors.WriteClassSkeleton)
    editors.WriteClassSkeleton(e);
  EditClass(path, QStringLiteral("New"), u);
}

bool HasDiagramSources() {
  for (TFFormular *f : DocumentHost()->Documents())
    if (f->FormTag == TagEditor && IsDiagramSource(f->Pathname))
      return true;
  return false;
}

void DiagramFromOpenFiles() {
  if (!HasDiagramSources())
    return;
  THeldMenuUpdates menus;
  IDocumentHost *host = DocumentHost();
  QString folder;
  StringList names; // sorted, each once
  names.setSorted(true);
  for (TFFormular *f : host->Documents()) {
    if (f->FormTag != TagEditor || !IsDiagramSource(f->Pathname))
      continue;
    if (folder.isEmpty())
      folder = Folder(f->Pathname);
    names.Add(QFileInfo(f->Pathname).completeBaseName());
  }
  const QString path = folder + DiagramFileName(names.toQStringList());
  if (QFileInfo::exists(path)) {
    TDlgMessage question(host->MainWindow());
    question.setMessage(path);
    const int answer = question.ShowModal();
    if (answer == mrNo)
      host->OpenFile(path);
    if (answer != mrYes)
      return;
  }
  // The diagram is written anew: the document open with its file comes to the front and closes.
  for (TFFormular *f : host->Documents())
    if (f->Pathname == path) {
      f->OpenWindow();
      if (TFFormular *front = host->getSelectedTabForm())
        front->Close();
      break;
    }
  QApplication::processEvents();
  // The files are read twice, for the new diagram and again when it is redrawn from its file.
  TImportMessagesOnce messages;
  TFUMLForm *u = NewDiagram(path, QString());
  {
    ShowAlwaysOff importing;
    u->MainModul->ShowAllOpenedFiles();
    u->Diagram()->SetShowParameter(4);
  }
  // Unsaved, the new diagram is modified; so a save that fails leaves it marked.
  u->SetModified(true);
  const bool saved = u->DefaultFilename() || host->DoSave(u, false);
  // Redrawing saves again; a save that failed has been reported once already.
  if (saved)
    u->Refresh();
  u->Diagram()->ResolveAssociations();
  u->MainModul->DoLayout();
  u->CreateTVFileStructure();
}

QString FolderOfDocumentFile(const TFFormular *Form) {
  if (!Form || Form->DefaultFilename() || !QFileInfo(Form->Pathname).isAbsolute())
    return QString();
  const QString folder = QFileInfo(Form->Pathname).absolutePath();
  return QFileInfo(folder).isDir() ? folder : QString();
}

void DiagramFromFolder() {
  TFUMLForm *u = ActiveDiagram();
  const bool fresh = !u;
  // The folder dialog starts at the active file's folder, taken before the command makes a
  // diagram window of its own.
  const QString start = FolderOfDocumentFile(DocumentHost()->getSelectedTabForm());
  if (fresh) {
    u = NewDiagram(DocumentHost()->getFilename(QStringLiteral(".uml")), QString());
    u->ConfigureWindow();
  }
  // Into a diagram that shows something the folder's classes are laid out beside the boxes
  // already placed, which stay where the user put them; only an empty one is laid out whole.
  const kiv::TKivConnectPanel *panel = u->Diagram()->GetPanel();
  const bool empty = !panel || panel->GetManagedObjects().isEmpty();
  bool loaded;
  {
    ShowAlwaysOff importing;
    loaded = u->MainModul->OpenFolderActionExecute(start);
  }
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

void EditClass(const QString &Pathname, const QString &Status, TFUMLForm *UML) {
  TClassEditRequest &r = ClassEditRequest();
  r.Pathname = Pathname;
  r.Status = Status;
  r.Diagram = UML;
  QApplication::processEvents();
  QPointer<QTimer> &timer = ClassEditTimer();
  if (!timer) {
    QObject *owner = DocumentHost()->MainWindow();
    timer = new QTimer(owner ? owner : QCoreApplication::instance());
    timer->setInterval(50);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, RunQueuedClassEdit);
  }
  timer->start();
}

void RunQueuedClassEdit() {
  if (QTimer *timer = ClassEditTimer())
    timer->stop();
  const TSourceEditorBinding &editors = SourceEditorBinding();
  // Without the class editor the request stays queued.
  if (!editors.RunClassEditor)
    return;
  IDocumentHost *host = DocumentHost();
  TClassEditRequest &r = ClassEditRequest();
  TFUMLForm *uml = r.Diagram && host->Documents().contains(r.Diagram.data()) ? r.Diagram.data() : nullptr;
  TFFormular *editor = GibTDIFensterTyp(*host, r.Pathname, QStringLiteral("%E%"));
  if (!editor && QFileInfo(r.Pathname).isFile())
    editor = editors.OpenHidden ? editors.OpenHidden(r.Pathname) : nullptr;
  else if (editor && r.Status == QLatin1String("New") && uml && editors.Hide)
    editors.Hide(editor);
  if (editor) {
    if (uml) {
      QApplication::processEvents();
      uml->Diagram()->Lock(true);
    }
    editors.RunClassEditor(editor, uml);
    if (r.Status == QLatin1String("Edit") && editor->isVisible())
      editor->FocusText();
    if (editor->Modified())
      editor->Save(false);
    if (uml) {
      uml->MainModul->AddToProject(r.Pathname);
      uml->SetModified(true);
      if (r.Status == QLatin1String("Refresh"))
        uml->TBRefreshClick();
      uml->CreateTVFileStructure();
      uml->Diagram()->Lock(false);
    }
  } else {
    ErrorMsg(MainWindowText("LNGClassNotFound", QStringLiteral("Klasse %s nicht gefunden!"))
                 .replace(QStringLiteral("%s"), QFileInfo(r.Pathname).completeBaseName()));
  }
  r.Pathname.clear();
  if (uml) {
    uml->OpenWindow();
    if (QWidget *panel = uml->Diagram()->GetPanel())
      uml->SetActiveControl(panel);
  }
}

void CreateSequenceDiagram() {
  TFUMLForm *uml = ActiveDiagram();
  if (!uml)
    return;
  IDocumentHost *host = DocumentHost();
  TFFormular *s = nullptr;
  if (DocumentKinds().FromSource(TagSequence, uml->Pathname, QString()))
    s = GibTDIFensterTyp(*host, ChangeFileExt(uml->Pathname, QStringLiteral(".jsd")), QStringLiteral("%Q%"));
  auto *recorder = dynamic_cast<ICallRecorder *>(s);
  if (!recorder) {
    uml->OpenWindow();
    return;
  }
  const QPointer<TFUMLForm> form(uml);
  recorder->StartRecording(QStringLiteral("Actor"), [form] {
    if (TRtfdDiagram *diagram = form ? form->RtfdDiagram() : nullptr)
      diagram->CloseNotify();
  });
  if (TRtfdDiagram *d = uml->RtfdDiagram())
    d->SequenceForm = s;
  // The new lifeline is an edit of its own: saving writes it, closing asks for it. The user
  // goes on in the sequence diagram.
  s->SetModified(true);
  s->OpenWindow();
}

} // namespace UMLCommands
