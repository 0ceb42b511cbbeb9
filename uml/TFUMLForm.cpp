/*
 * Runs the window of a UML diagram: it builds the tool bar, the canvas panel and a hidden tree,
 * and passes clicks, commands and options on to the diagram that MainModul holds. Reading and
 * writing go through MainModul and document_, which work on the same module. After a read the
 * hidden tree is rebuilt from the model's classes, and the structure window is filled from it.
 * MainModul is null during destruction, so most paths into the diagram test for null first.
 * RegisterUMLKind hooks the window into the document registry, whose factory ends in
 * OpenInNewWindow.
 */
#include "uml/TFUMLForm.h"
#include "uml/TUMLDocument.h"
#include "uml/UMLCommandIds.h"

#include "config/FormTranslation.h"
#include "uml/TFClassInsert.h"
#include "parsers/TJavaSettings.h"

#include "document/IDocumentHost.h"
#include "document/IStructureWindow.h"
#include "document/TDocumentKinds.h"

#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "platform/StringList.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFAssoziation.h"
#include "uml/TRtfdDiagram.h"
#include "uml/UMLCommands.h"
#include "uml/UMLConfig.h"
#include "uml/UMLImages.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "uml/core/UMLTag.h"

namespace {

// The pointer to member lets one loop both create an action and store it in the form's own field.
struct Button {
  QAction *TFUMLForm::*field;
  const char *name, *hint;
  int image;
};

// The position in this table is the order on the tool bar. The last number is the icon's index in
// the toolbar image list, not a position, so it may skip values.
const Button Buttons[] = {
    {&TFUMLForm::TBClose, "TBClose", "Schließen", 0},
    {&TFUMLForm::TBClassDefinition, "TBClassDefinition", "Neue Klasse", 1},
    {&TFUMLForm::TBClassOpen, "TBClassOpen", "Klasse öffnen", 2},
    {&TFUMLForm::TBShowConnections, "TBShowConnections", "Verbindungen: ein/aus", 4},
    {&TFUMLForm::TBView, "TBView", "Attribute und Methoden: ein/aus", 6},
    {&TFUMLForm::TBZoomOut, "TBZoomOut", "Verkleinern", 7},
    {&TFUMLForm::TBZoomIn, "TBZoomIn", "Vergrößern", 8},
    {&TFUMLForm::TBComment, "TBComment", "Kommentar", 9},
    {&TFUMLForm::TBNewLayout, "TBNewLayout", "Neu layouten", 10},
    {&TFUMLForm::TBRefresh, "TBRefresh", "Neu zeichnen", 11},
};

} // namespace

// The order matters: the tool bar's actions must exist before SetLanguage walks them, and the
// module must exist before SetFont, which returns at once without a diagram.
TFUMLForm::TFUMLForm(QWidget *AOwner) : TFFormular(AOwner) {
  setObjectName(QStringLiteral("FUMLForm"));
  setWindowTitle(QStringLiteral("UML"));
  FormTag = TagUML;
  UMLConfig::InstallDiagramStyle();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  CreateToolBar();
  layout->addWidget(TBUML);
  PDiagramPanel = new QWidget(this);
  PDiagramPanel->setObjectName(QStringLiteral("PDiagramPanel"));
  PDiagramPanel->installEventFilter(this);
  layout->addWidget(PDiagramPanel, 1);
  TVFileStructure = new QTreeWidget(this);
  TVFileStructure->setObjectName(QStringLiteral("TVFileStructure"));
  TVFileStructure->setIndentation(19);
  TVFileStructure->setHeaderHidden(true);
  // The tree is never laid out or shown here; it only holds the outline that ShowOutline hands to
  // the structure window.
  TVFileStructure->hide();

  MainModul = new TDMUMLModule(PDiagramPanel, this);
  document_ = std::make_unique<TUMLDocument>(MainModul);
  SetShownDocument(document_.get());
  SetFont(UMLConfig::UMLFont());
  // SetFont ends by marking the form modified, so the mark is taken back here; swapped, a new
  // window would start out modified.
  SetModified(false);
  SetLanguage();
  Enter();
}

// MainModul is cleared before the module is deleted, so that a call arriving during the deletion
// finds no diagram through Diagram(). The document lets go of the module too, because document_ is
// destroyed only after this body and would otherwise keep a dangling pointer.
TFUMLForm::~TFUMLForm() {
  TVFileStructure->clear();
  TDMUMLModule *m = MainModul;
  MainModul = nullptr;
  document_->SetModule(nullptr);
  delete m;
}

// Fills the action fields from the table and then connects them. A button removed from the table
// must lose its connect line as well, since its field would no longer be set here.
void TFUMLForm::CreateToolBar() {
  TBUML = new QToolBar(this);
  TBUML->setObjectName(QStringLiteral("TBUML"));
  TBUML->setIconSize(QSize(16, 16));
  TBUML->setFixedHeight(22 + 4);
  for (const Button &b : Buttons) {
    auto *a = new QAction(QString::fromUtf8(b.hint), this);
    a->setObjectName(QString::fromLatin1(b.name));
    a->setToolTip(QString::fromUtf8(b.hint));
    // The image index travels with the action, so ApplyToolbarImages can choose the icon again for
    // a light or dark style without the table.
    a->setData(b.image);
    TBUML->addAction(a);
    this->*b.field = a;
  }
  // A checkable action flips its own mark on a click; TBShowConnectionsClick then sets the mark
  // from the diagram's real state.
  TBShowConnections->setCheckable(true);
  connect(TBClose, &QAction::triggered, this, &TFUMLForm::SBCloseClick);
  connect(TBClassDefinition, &QAction::triggered, this, &TFUMLForm::TBClassDefinitionClick);
  connect(TBClassOpen, &QAction::triggered, this, &TFUMLForm::TBClassOpenClick);
  connect(TBShowConnections, &QAction::triggered, this, &TFUMLForm::TBShowConnectionsClick);
  connect(TBView, &QAction::triggered, this, &TFUMLForm::TBViewClick);
  connect(TBZoomOut, &QAction::triggered, this, &TFUMLForm::TBZoomOutClick);
  connect(TBZoomIn, &QAction::triggered, this, &TFUMLForm::TBZoomInClick);
  connect(TBComment, &QAction::triggered, this, &TFUMLForm::TBCommentClick);
  connect(TBNewLayout, &QAction::triggered, this, &TFUMLForm::TBNewLayoutClick);
  connect(TBRefresh, &QAction::triggered, this, &TFUMLForm::TBRefreshClick);
  ApplyToolbarImages(false);
}

void TFUMLForm::ApplyToolbarImages(bool dark) {
  for (QAction *a : TBUML->actions())
    a->setIcon(UMLIcon(TUMLImageList::UMLToolbar, a->data().toInt(), dark));
}

TDiagramIntegrator *TFUMLForm::Diagram() const { return MainModul ? MainModul->Diagram() : nullptr; }

// Null both when there is no diagram and when the diagram is of another integrator type, so
// callers need only one test.
TRtfdDiagram *TFUMLForm::RtfdDiagram() const { return dynamic_cast<TRtfdDiagram *>(Diagram()); }

// Binds the window to a file name and a saved state, but reads no diagram; OpenInNewWindow does
// that afterwards. For the name "Interaktiv" only the tag is set: no path, caption, tab or panel
// signals.
void TFUMLForm::Open(const QString &Filename, const QString &State) {
  FormTag = TagUML;
  if (Filename == QLatin1String("Interaktiv"))
    return;
  ToMainPanel();
  Pathname = Filename;
  const QFileInfo fi(Filename);
  // A file directly in the temporary folder is shown by its bare name, any other with its path as
  // given. The delimiter is added because the comparison is made on the whole folder string.
  SetCaption(WithTrailingDelimiter(fi.absolutePath()) == UMLConfig::TempDir() ? fi.fileName() : Filename);
  UpdateState();
  QString state = State;
  setState(state);
  JoinTabs();
  if (kiv::TKivConnectPanel *panel = Diagram() ? Diagram()->GetPanel() : nullptr) {
    // Unique connections keep a second Open on the same form from running each handler twice per
    // signal.
    connect(panel, &kiv::TKivConnectPanel::Modified, this, &TFUMLForm::OnPanelModified, Qt::UniqueConnection);
    connect(panel, &kiv::TKivConnectPanel::SelectionChanged, this, &TFUMLForm::OnSelectionChanged,
            Qt::UniqueConnection);
  }
  Enter();
}

// ---- document base ----

void TFUMLForm::FormClose(TCloseAction &aAction) {
  // With Lockenter set, Enter returns at once, so an activation during closing cannot put this
  // outline back into the structure window just cleared.
  Lockenter = true;
  if (StructureWindow())
    StructureWindow()->Clear();
  TFFormular::FormClose(aAction);
}

// A modified diagram is saved without a question of its own here. AlreadySavedAs is set whatever
// the result, so after a failed save the next attempt to close skips the saving and goes through.
void TFUMLForm::FormCloseQuery(bool &CanClose) {
  if (Modified() && !AlreadySavedAs) {
    const bool written = DocumentHost()->DoSave(this, true);
    AlreadySavedAs = true;
    // The diagram could not be written and the error box said so: it stays open once.
    if (!written && Modified()) {
      CanClose = false;
      return;
    }
  }
  CanClose = true;
}

void TFUMLForm::Save(bool) { SaveDiagram(); }

// True only if the file was really written. MayWriteOverFile is asked first, and a refusal ends
// the method before the document is touched; the modified mark then stays as it was.
bool TFUMLForm::SaveDiagram() {
  if (!MayWriteOverFile() || document_->Save(false, this) != TDocument::TSaveResult::Written)
    return false;
  SetModified(false);
  return true;
}

// Keeps the file name and changes the folder: "/a/x.uml" saved in "/b" becomes "/b/x.uml".
// Pathname is changed before the save so that the form already names the new place while it is
// written.
void TFUMLForm::SaveIn(const QString &Dir) {
  Pathname = WithTrailingDelimiter(Dir) + QFileInfo(Pathname).fileName();
  Save(false);
  NotifyChanged();
  SetCaption(Pathname);
}

void TFUMLForm::Print() {
  if (MainModul)
    MainModul->Print();
}

void TFUMLForm::SetFont(const QFont &aFont) {
  if (!MainModul || !Diagram())
    return;
  Diagram()->SetFont(aFont);
  MainModul->RefreshDiagram();
  SetModified(true);
}

QFont TFUMLForm::GetFont() { return Diagram() ? Diagram()->GetFont() : UMLConfig::UMLFont(); }

void TFUMLForm::SetFontSize(int Delta) {
  QFont f = GetFont();
  // The size never falls below 6 points: 7 with a Delta of -2 would give 5 and is raised to 6.
  f.setPointSize(std::max(6, f.pointSize() + Delta));
  SetFont(f);
}

void TFUMLForm::SetOptions() {
  // The configuration was confirmed, maybe in another window: the diagram reads its classes
  // again with the new options behind the active window. An unmodified diagram is read again
  // from its file, without a save, and stays unmodified; a modified one is redrawn as
  // "Neu zeichnen" does and stays modified.
  QWidget *panel = Diagram() ? Diagram()->GetPanel() : nullptr;
  // Enter and SetModified give the panel the focus only if its policy is not NoFocus, so this
  // setting keeps the active window in front while the diagram is redrawn.
  const Qt::FocusPolicy focus = panel ? panel->focusPolicy() : Qt::NoFocus;
  if (panel)
    panel->setFocusPolicy(Qt::NoFocus);
  // The destructor puts the policy back on every way out, an exception from Refresh included.
  // ReloadFromDisk saves and restores the policy too, but finds NoFocus already set, so the real
  // value returns only here.
  struct Restore {
    QWidget *panel;
    Qt::FocusPolicy focus;
    ~Restore() {
      if (panel)
        panel->setFocusPolicy(focus);
    }
  } restore{panel, focus};
  // The tests run from left to right: only an unmodified diagram with an existing file is
  // reloaded, and a failed reload falls back to Refresh.
  if (Modified() || !QFileInfo(Pathname).isFile() || !ReloadFromDisk())
    Refresh();
}

void TFUMLForm::CopyToClipboard() {
  if (MainModul)
    MainModul->CopyDiagramClipboardActionExecute();
}

// Suggests the name of the source file that holds the main program with the extension .uml, such
// as Main.uml for Main.java; without one, the module proposes a name.
QString TFUMLForm::GetSaveAsName() {
  const QString main = getFileWithMain();
  if (!main.isEmpty())
    return ChangeFileExt(main, QStringLiteral(".uml"));
  return MainModul ? MainModul->getUMLFilename() : QString();
}

// The outline is shown even while the window is invisible; only the focus depends on visibility.
void TFUMLForm::Enter() {
  if (Lockenter)
    return;
  TFFormular::Enter();
  ShowOutline();
  if (isVisible() && Diagram() && Diagram()->GetPanel())
    if (QWidget *panel = Diagram()->GetPanel(); panel->isVisible() && panel->focusPolicy() != Qt::NoFocus)
      panel->setFocus();
  UpdateState();
}

void TFUMLForm::UpdateState() {
  TFFormular::UpdateState();
  IDocumentHost *host = DocumentHost();
  host->SetCommandEnabled(TCommand::Copy, true);
  host->SetCommandEnabled(TCommand::CopyNormal, true);
  host->SetCommandEnabled(TCommand::Paste, false);
  host->SetCommandEnabled(TCommand::Cut, false);
  // This is the state at the moment of the call; the command changes again only with the next
  // UpdateState.
  host->SetCommandEnabled(UMLCommand::ClassEditor, hasEditableClass());
}

void TFUMLForm::SetLanguage() {
  UMLConfig::SetLanguageInForm(QStringLiteral("UML-Window"), this);
  // This refers to the section read last, so the loop must be done with it before the popup's
  // section is read below.
  const StringList &texts = UMLConfig::LanguageTexts();
  // The current tool tip serves as fallback, and an action whose hint comes out empty keeps both
  // its texts.
  for (QAction *a : TBUML->actions())
    if (const QString hint = LanguageText(a, "toolTip", texts.Values(a->objectName()), a->toolTip()); !hint.isEmpty()) {
      a->setToolTip(hint);
      a->setText(LanguageText(a, "text", hint, a->text()));
    }
  UMLConfig::SetLanguageInForm(QStringLiteral("UML-Popup"), this);
  // A copy: the configuration's text list is the section it read last, and the frame reads
  // another one while it takes these texts.
  const StringList popup = UMLConfig::LanguageTexts();
  if (Diagram())
    Diagram()->SetLanguage(popup);
}

// Adds to the list without clearing it, so names from several documents can be gathered in one.
// Classifiers that are neither class nor interface are left out.
void TFUMLForm::CollectClasses(StringList *SL) {
  if (!MainModul || !SL)
    return;
  auto all = MainModul->Model()->ModelRoot()->GetAllClassifiers();
  while (all->HasNext()) {
    TModelEntity *c = all->Next();
    if (dynamic_cast<TClass *>(c) || dynamic_cast<TInterface *>(c))
      SL->Add(CutAtBracketOrEllipsis(c->Name()));
  }
}

QString TFUMLForm::getAllPathnames() { return RtfdDiagram() ? RtfdDiagram()->getAllPathnames() : QString(); }

// Also moves the active control to the canvas, but only if the panel is visible and accepts the
// focus; code that must not disturb the focus sets NoFocus first.
void TFUMLForm::SetModified(bool aModified) {
  TFFormular::SetModified(aModified);
  if (Diagram() && Diagram()->GetPanel())
    if (QWidget *panel = Diagram()->GetPanel(); panel->isVisible() && panel->focusPolicy() != Qt::NoFocus)
      SetActiveControl(panel);
}

QStringList TFUMLForm::StructureSourceFiles() {
  if (MainModul && MainModul->Model())
    return MainModul->Model()->ModelRoot()->Files.toQStringList();
  return QStringList();
}

void TFUMLForm::ChangeStyle() {
  ApplyToolbarImages(UMLConfig::IsDark());
  if (FAssoziation)
    FAssoziation->ChangeStyle();
  if (Diagram())
    Diagram()->ChangeStyle();
}

// ---- tool bar ----

void TFUMLForm::SBCloseClick() { Close(); }

void TFUMLForm::TBClassDefinitionClick() {
  DocumentHost()->TriggerCommand(UMLCommand::NewUMLClass);
  SetModified(true);
}

void TFUMLForm::TBClassOpenClick() {
  DocumentHost()->TriggerCommand(UMLCommand::ClassOpen);
  SetModified(true);
}

void TFUMLForm::TBShowConnectionsClick() {
  if (TDiagramIntegrator *d = Diagram()) {
    // Switches between two states: 0 becomes 1 and 1 becomes 0. A stored 2 would become (2 + 1) %
    // 2 = 1.
    d->SetConnections((d->ShowConnections() + 1) % 2);
    TBShowConnections->setChecked(d->ShowConnections() != 0);
    SetModified(true);
  }
}

void TFUMLForm::TBViewClick() {
  if (TDiagramIntegrator *d = Diagram()) {
    d->SetShowView((d->ShowView() + 1) % 2);
    SetModified(true);
  }
}

void TFUMLForm::TBCommentClick() {
  if (TDiagramIntegrator *d = Diagram())
    d->AddCommentBox();
}

void TFUMLForm::TBNewLayoutClick() {
  if (MainModul)
    MainModul->DoLayout();
  SetModified(true);
}

void TFUMLForm::TBDiagramFromOpenWindowsClick() {
  if (MainModul)
    MainModul->ShowAllOpenedFiles();
  SetModified(true);
}

void TFUMLForm::TBClassEditorClick() {
  // The request must name this diagram before the editing starts, since EditSelectedElement gets
  // no argument that would tell it.
  ClassEditRequest().Diagram = this;
  if (MainModul)
    MainModul->EditSelectedElement();
  SetModified(true);
}

void TFUMLForm::PDiagramPanelResize() {
  if (MainModul && Diagram())
    Diagram()->RecalcPanelSize();
}

// The event is only observed: it still goes to the base class, whose answer decides whether the
// panel handles it.
bool TFUMLForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == PDiagramPanel && event->type() == QEvent::Resize)
    PDiagramPanelResize();
  return TFFormular::eventFilter(watched, event);
}

// Applies the configured view options to a diagram that was not read from a file. OpenInNewWindow
// skips this after a successful read, so the options do not replace what was loaded.
void TFUMLForm::ConfigureWindow() {
  TDiagramIntegrator *d = Diagram();
  if (!d)
    return;
  const TUMLSettings &s = UMLSettings();
  d->SetShowIcons(s.DiShowIcons);
  d->SetVisibilityFilter(0);
  d->SetShowParameter(s.DiShowParameter);
  d->SetSortOrder(s.DiSortOrder);
}

// Writes the diagram, reads it back and redraws it. If the save fails, the reading is skipped and
// the diagram in memory is only redrawn. The form ends up modified in both cases, although a
// successful SaveDiagram has just cleared the mark.
void TFUMLForm::Refresh() {
  const bool locked = LockWindow(this);
  try {
    // A box that grows as its class is read again (after the class editor, say) moves the
    // boxes it would cover.
    const QHash<QString, QRect> before = RtfdDiagram() ? RtfdDiagram()->BoxBounds() : QHash<QString, QRect>();
    // What could not be written is not read back over the diagram.
    const bool saved = SaveDiagram();
    if (MainModul) {
      if (saved)
        MainModul->LoadUML(Pathname);
      MainModul->RefreshDiagram();
    }
    // Compares with the bounds taken before the reading, so this must follow RefreshDiagram, when
    // the boxes have their new sizes.
    if (RtfdDiagram())
      RtfdDiagram()->PushAsideGrown(before);
    // The outline shows what was read again, as the diagram does.
    CreateTVFileStructure();
    SetModified(true);
  } catch (...) {
    // Only a lock taken by this call is released; one held by a caller stays in place.
    if (locked)
      UnlockWindow();
    throw;
  }
  if (locked)
    UnlockWindow();
}

// Reads the file again without saving first, so changes not yet written would be lost; SetOptions
// calls it only for an unmodified diagram. Returns false if there is no diagram or the reader
// refuses the file.
bool TFUMLForm::ReloadFromDisk() {
  if (!MainModul || !Diagram())
    return false;
  // The reading hands the canvas the focus at every step; a window read in behind another
  // stays behind it.
  QWidget *panel = Diagram()->GetPanel();
  const Qt::FocusPolicy focus = panel->focusPolicy();
  panel->setFocusPolicy(Qt::NoFocus);
  const bool locked = LockWindow(this);
  bool read = false;
  try {
    // A file the reader refuses leaves the diagram as it is; the reader said why.
    read = MainModul->LoadUML(Pathname);
    if (read) {
      MainModul->RefreshDiagram();
      CreateTVFileStructure();
      // The panel's own mark is cleared before the form's, because OnPanelModified copies the
      // panel's mark to the form and could otherwise bring the old one back.
      Diagram()->GetPanel()->SetIsModified(false);
      SetModified(false);
    }
  } catch (...) {
    panel->setFocusPolicy(focus);
    if (locked)
      UnlockWindow();
    throw;
  }
  panel->setFocusPolicy(focus);
  if (locked)
    UnlockWindow();
  return read;
}

// Rebuilds the outline from the model: a node for each class of the diagram's files, with its
// attributes and then its operations below. Nested classes are placed by the separators in their
// names, which relies on the model listing an outer class before its inner ones.
void TFUMLForm::CreateTVFileStructure() {
  TVFileStructure->setUpdatesEnabled(false);
  TVFileStructure->clear();
  if (MainModul) {
    const StringList &files = MainModul->Model()->ModelRoot()->Files;
    QTreeWidgetItem *previous = nullptr;
    int previousDepth = 0;
    auto all = MainModul->Model()->ModelRoot()->GetAllClassifiers();
    while (all->HasNext()) {
      auto *c = static_cast<TClassifier *>(all->Next());
      // Classes from files outside the diagram and array types such as "int[]" get no node.
      if (files.IndexOf(c->Pathname) < 0 || c->Name().endsWith(QLatin1String("[]")))
        continue;
      // A placeholder for a class named before its file was read is none of the file's classes.
      if (!c->IsVisible() && !c->SourceRead && !c->Importname.isEmpty())
        continue;
      QString name = c->GetShortName();
      // The depth is the number of separators: "A$B$C" has depth 2 and is shown as "C". Without a
      // separator both searches give -1, so mid(0) keeps the whole name.
      const int depth = CountChar(QLatin1Char('$'), name) + CountChar(QLatin1Char('.'), name);
      name = name.mid(std::max(name.lastIndexOf(QLatin1Char('$')), name.lastIndexOf(QLatin1Char('.'))) + 1);
      QTreeWidgetItem *parent = nullptr;
      // Finds the parent from the node made last. After A, A$B and A$B$C, the class A$D has depth
      // 1 while previousDepth is 2: the climb goes from C to B and from B to A, where d reaches 0,
      // so D lands below A. If the climb runs out of parents, the node goes to the top level.
      if (depth > 0 && previous) {
        if (depth > previousDepth) {
          parent = previous;
        } else {
          parent = previous;
          int d = previousDepth;
          while (parent && d > depth - 1) {
            parent = parent->parent();
            --d;
          }
        }
      }
      auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TVFileStructure);
      node->setText(0, name);
      node->setData(0, Outline::LineRole, c->LineS());
      node->setData(0, Outline::ImageRole, dynamic_cast<TClass *>(c) ? Outline::ImageClass : Outline::ImageInterface);
      node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      auto attributes = c->GetAttributes();
      while (attributes->HasNext()) {
        auto *a = static_cast<TAttribute *>(attributes->Next());
        auto *item = new QTreeWidgetItem(node, {a->toShortString()});
        item->setData(0, Outline::LineRole, a->LineS());
        // The visibility is added to the first attribute image, so the images must lie in the
        // order of the visibility values; a visibility of 2 takes the third one. Operations work
        // the same way, while constructors have one image for all visibilities.
        item->setData(0, Outline::ImageRole, Outline::ImageAttribute + int(a->Visibility()));
      }
      auto operations = c->GetOperations();
      while (operations->HasNext()) {
        auto *o = static_cast<TOperation *>(operations->Next());
        auto *item = new QTreeWidgetItem(node, {o->toShortString()});
        // An operation leads to the start of its implementation, whereas classes and attributes
        // use LineS.
        item->setData(0, Outline::LineRole, o->ImplementationStartLine());
        item->setData(0, Outline::ImageRole,
                      o->OperationType() == otConstructor ? Outline::ImageConstructor
                                                          : Outline::ImageOperation + int(o->Visibility()));
      }
      previous = node;
      previousDepth = depth;
    }
  }
  TVFileStructure->setUpdatesEnabled(true);
  // The structure window shows the outline of the active document only.
  if (InFront())
    ShowOutline();
}

// The structure window shows a copy of the diagram's classes with their members, an empty one
// too, so no outline of another document stays in it.
void TFUMLForm::ShowOutline() {
  if (StructureWindow())
    StructureWindow()->init(TVFileStructure, this);
}

// Looks among the diagram's files, the class cache and the JDK first, and only then in the class
// path. True means that a file was found and handed to the module, not that the module accepted
// it.
bool TFUMLForm::AddClassToProject(const QString &CName) {
  if (!MainModul || !MainModul->Model())
    return false;
  QString path = FClassInsert()->OpenOrExtractClass(MainModul->Model()->ModelRoot()->Files, CName);
  if (path.isEmpty()) {
    // The class path of the diagram's file: the simple name in the package folder.
    const qsizetype dot = CName.lastIndexOf(u'.');
    // "java.util.List" has its last dot at 9 and gives "List" in the package "java.util". Without
    // a dot the position is -1, so the whole name is searched with an empty package.
    path = TJavaSettings::Current().SearchClassInClasspath(CName.mid(dot + 1), Pathname,
                                                           dot < 0 ? QString() : CName.left(dot));
  }
  if (path.isEmpty())
    return false;
  // The setting is shared by the program, so it is off only while the class is being added.
  UMLConfig::SetShowAlways(false);
  MainModul->AddToProject(path);
  UMLConfig::SetShowAlways(true);
  return true;
}

// Takes over the panel's mark in both directions, so a panel reporting itself unmodified clears
// the form's mark too.
void TFUMLForm::OnPanelModified() {
  if (Diagram() && Diagram()->GetPanel())
    SetModified(Diagram()->GetPanel()->IsModified());
}

bool TFUMLForm::hasEditableClass() { return MainModul && MainModul->hasEditableClass(); }

// A selected connection counts as well as a selected box.
bool TFUMLForm::hasSelectedControl() {
  TDiagramIntegrator *d = Diagram();
  return MainModul && d && (d->hasSelectedControl() || d->hasSelectedConnection());
}

QString TFUMLForm::getFileWithMain() { return RtfdDiagram() ? RtfdDiagram()->getFileWithMain() : QString(); }

bool TFUMLForm::hasClass(const QString &aClassname) { return RtfdDiagram() && RtfdDiagram()->hasClass(aClassname); }

// Without a diagram the caller gets a new empty list instead of null.
StringList *TFUMLForm::getFilesAndPackages(bool Selected) {
  return RtfdDiagram() ? RtfdDiagram()->getFilesAndPackages(Selected) : new StringList;
}

void TFUMLForm::Hide() { HideDoc(); }

void TFUMLForm::Show() { ShowDoc(); }

// Creates the window and shows it before the file is read. Returns null if the file cannot be
// read, so callers, the factory of the document kind among them, must expect that.
TFUMLForm *TFUMLForm::OpenInNewWindow(const QString &Filename, const QString &State) {
  auto *f = new TFUMLForm(DocumentHost()->MainWindow());
  f->Open(Filename, State);
  f->OpenWindow();
  if (QFileInfo(Filename).isFile()) {
    if (!f->MainModul->LoadUML(Filename)) {
      // Nothing of a file that could not be read is ever written back.
      f->SetModified(false);
      // FormCloseQuery skips the saving when this is set, so the Close below cannot write the
      // empty diagram over the unreadable file.
      f->AlreadySavedAs = true;
      f->Close();
      return nullptr;
    }
    f->NoteDiskAge();
    f->CreateTVFileStructure();
  } else {
    f->ConfigureWindow();
  }
  // The mark is set last, because loading or ConfigureWindow may have changed the diagram's
  // options.
  f->TBShowConnections->setChecked(f->Diagram()->ShowConnections() != 0);
  return f;
}

void RegisterUMLKind() {
  TDocumentKind kind;
  kind.Tag = TagUML;
  kind.FormType = QStringLiteral("%U%");
  kind.Extensions = {QStringLiteral(".uml")};
  kind.Factory = [](const QString &path, const QString &state) -> TFFormular * {
    return TFUMLForm::OpenInNewWindow(path, state);
  };
  UMLCommands::Register(kind);
  // A copy takes the diagram's picture.
  kind.ViewCommands = {ViewCommandOf(TCommand::CopyNormal, &TFUMLForm::CopyToClipboard)};
  kind.SaveAsType = [] {
    return TDocumentKind::TFileType{QStringLiteral("UML (*.uml)|*.uml|"), QStringLiteral(".uml")};
  };
  // The outline shows the classes of the diagram's source files.
  kind.StructureSourceFiles = [](TFFormular &f) {
    auto *u = qobject_cast<TFUMLForm *>(&f);
    return u ? u->StructureSourceFiles() : QStringList();
  };
  kind.CollectClasses = [](TFFormular &f, StringList &names) {
    if (auto *u = qobject_cast<TFUMLForm *>(&f))
      u->CollectClasses(&names);
  };
  kind.SetOptions = [](TFFormular &f) {
    if (auto *u = qobject_cast<TFUMLForm *>(&f))
      u->SetOptions();
  };
  // The kind is registered here only after all its callbacks are filled in. Each callback casts
  // the form first, and a form of another type yields an empty result or no action.
  DocumentKinds().Register(kind);
}
