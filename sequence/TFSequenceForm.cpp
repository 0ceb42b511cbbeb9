/*
 * Shows and edits a sequence diagram as a document window: tool bar, popup menus and canvas
 * callbacks change the diagram object, after which the canvas is laid out again through ShowAll.
 * The diagram is the owner of the data, the canvas holds a control for a lifeline, and the
 * modified mark is carried from the document to the canvas by ShowMark. Reading and writing go
 * through ReadDiagram, SaveDiagram and Reread, which keep a refused file from replacing what is
 * shown. Name and message text are edited in two fields lying on the canvas, which must be ended
 * before the objects they point at go away. The last part registers the kind with the program and
 * opens a diagram next to a source file.
 */
#include "sequence/TFSequenceForm.h"

#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "sequence/SequenceConfig.h"
#include "sequence/SequenceImages.h"
#include "sequence/TFConnectForm.h"
#include "sequence/TLifeLine.h"
#include "sequence/TSequencePanel.h"
#include "sequence/core/TCallRecording.h"
#include "sequence/core/TSequenceDiagram.h"
#include "util/SourceFile.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include "editor/core/EditorTag.h"
#include "sequence/core/SequenceTag.h"

using namespace sequence;

namespace {

// One tool bar entry. The member pointer lets CreateToolBar store the new action in the form's own
// field, so the loop needs no case for a single button.
struct Button {
  QAction *TFSequenceForm::*field;
  const char *name, *hint;
  int image;
};

// The last number is the picture index that SequenceToolbarIcon understands. The order here is the
// order on the tool bar.
const Button Buttons[] = {
    {&TFSequenceForm::TBClose, "TBClose", "Schließen", 0},
    {&TFSequenceForm::TBLifeLine, "TBLifeLine", "Neue Lebenslinie", 1},
    {&TFSequenceForm::TBActor, "TBActor", "Neuer Akteur", 2},
    {&TFSequenceForm::TBZoomOut, "TBZoomOut", "Verkleinern", 4},
    {&TFSequenceForm::TBZoomIn, "TBZoomIn", "Vergrößern", 5},
    {&TFSequenceForm::TBNewLayout, "TBNewLayout", "Neues Layout", 6},
    {&TFSequenceForm::TBRefresh, "TBRefresh", "Aktualisieren", 7},
};

// The position in this table is the tag passed to DoConnection and also the index for
// SequenceMessageIcon; WireCanvas picks entries 3 and 4 by position, so new entries cannot be put
// in between.
const char *const MessageItemNames[][2] = {{"MISynchron", "Synchron"},       {"MIAsynchron", "Asynchron"},
                                           {"MIReturn", "Rückgabe"},         {"MINew", "Erzeugen"},
                                           {"MIClose", "Schließen"},         {"MIMessage", "Nachricht"},
                                           {"MIConnectionTurn", "Umdrehen"}, {"MIConnectionDelete", "Löschen"}};

// Read-only means the file's mode has no write bit.
bool WriteProtected(const QString &path) {
  const QFileInfo fi(path);
  // A path without a file does not count as protected, so a diagram that was not saved yet can be
  // written.
  return fi.exists() &&
         !(fi.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// Cuts at the first carriage return or line feed: a name of "a", line break, "b" gives "a". Text
// without a break comes back whole.
QString FirstLine(const QString &text) {
  const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  return at < 0 ? text : text.left(at);
}

} // namespace

// Builds the window in a fixed order: the font measure before the diagram that uses it, the tool
// bar before the menus because their pictures are set together, and the canvas before WireCanvas
// and the two edit fields that are its children.
TFSequenceForm::TFSequenceForm(QWidget *AOwner) : TFFormular(AOwner) {
  setObjectName(QStringLiteral("FSequenceForm"));
  setWindowTitle(QStringLiteral("Sequenzdiagramm"));
  FormTag = TagSequence;
  measure_ = CreateFontMeasure();
  diagram_ = std::make_unique<TSequenceDiagram>(*measure_);
  SetShownDocument(diagram_.get());
  // A mark set or cleared on the document alone (its own load or save) reaches the canvas too.
  connect(diagram_.get(), &TDocument::ModifiedChanged, this, [this] { ShowMark(); });
  recording_ = std::make_unique<TCallRecording>(*diagram_);
  // The public pointers are plain views of the objects owned by the unique pointers and must not
  // be deleted through them.
  Diagram = diagram_.get();
  Recording = recording_.get();

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  CreateToolBar();
  layout->addWidget(PToolbar);
  SequenceScrollbox = new QScrollArea(this);
  SequenceScrollbox->setObjectName(QStringLiteral("SequenceScrollbox"));
  // The canvas is not stretched by the scroll area; the event filter on the viewport calls ShowAll
  // when the view changes size.
  SequenceScrollbox->setWidgetResizable(false);
  SequenceScrollbox->viewport()->installEventFilter(this);
  layout->addWidget(SequenceScrollbox, 1);
  SequencePanel = new TSequencePanel(SequenceScrollbox, Diagram);
  SequencePanel->resize(800, 600);
  SequenceScrollbox->setWidget(SequencePanel);
  CreatePopupMenus();
  WireCanvas();

  // As a child of the canvas the field takes canvas coordinates, scrolls along with the diagram
  // and is deleted together with the canvas.
  EditMemo = new QPlainTextEdit(SequencePanel);
  EditMemo->setObjectName(QStringLiteral("EditMemo"));
  EditMemo->setGeometry(136, 156, 99, 37);
  EditMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  EditMemo->setFrameShape(QFrame::NoFrame);
  EditMemo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #A6CAF0; }"));
  EditMemo->document()->setDocumentMargin(4);
  EditMemo->hide();
  connect(EditMemo, &QPlainTextEdit::textChanged, this, [this] {
    // Filling the field before it is shown must not resize it, so changes count from the moment it
    // is visible with a lifeline set.
    if (!EditMemoElement || !EditMemo->isVisible())
      return;
    int w = 0, h = 0;
    // The diagram's names break lines with carriage return and line feed, while the text field
    // uses line feeds alone, so the text is converted before it is measured.
    Diagram->TextSize(EditMemo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")), 0, w, h);
    // The field grows with the text but does not shrink: at 99 wide, a text of 80 keeps 99 because
    // 80 + 12 is less, and one of 120 makes it 132.
    EditMemo->resize(std::max(EditMemo->width(), w + 12), std::max(EditMemo->height(), h + 8));
    // While typing, the field may have scrolled before it grew; the first line is brought back
    // into view.
    EditMemo->verticalScrollBar()->setValue(0);
  });
  EMessage = new QLineEdit(SequencePanel);
  EMessage->setObjectName(QStringLiteral("EMessage"));
  EMessage->hide();
  connect(EMessage, &QLineEdit::returnPressed, this, [this] { EndInlineEdit(true); });

  SetLanguage();
  // This marks the new window as modified, because SetFont does so. ShowAsOpened clears the mark
  // once the window is ready.
  SetFont(SequenceConfig::SequenceFont());
}

TFSequenceForm::~TFSequenceForm() {
  // The controls go before the diagram they show.
  delete SequencePanel;
  // ShowMark and the event filter test this pointer, so a call that arrives while the rest of the
  // window is taken down finds null and not a deleted canvas.
  SequencePanel = nullptr;
}

void TFSequenceForm::CreateToolBar() {
  PToolbar = new QWidget(this);
  PToolbar->setObjectName(QStringLiteral("PToolbar"));
  PToolbar->setFixedHeight(25);
  auto *l = new QVBoxLayout(PToolbar);
  l->setContentsMargins(0, 0, 0, 0);
  TBSequence = new QToolBar(PToolbar);
  TBSequence->setObjectName(QStringLiteral("TBSequence"));
  TBSequence->setIconSize(QSize(16, 16));
  l->addWidget(TBSequence);
  for (const Button &b : Buttons) {
    auto *a = new QAction(QString::fromUtf8(b.hint), this);
    a->setObjectName(QString::fromLatin1(b.name));
    // The picture index travels with the action, so ApplyImages can redraw the icons for another
    // style without this table.
    a->setData(b.image);
    TBSequence->addAction(a);
    this->*b.field = a;
  }
  connect(TBClose, &QAction::triggered, this, [this] { Close(); });
  connect(TBLifeLine, &QAction::triggered, this, &TFSequenceForm::TBLifeLineClick);
  connect(TBActor, &QAction::triggered, this, &TFSequenceForm::TBActorClick);
  connect(TBZoomOut, &QAction::triggered, this, [this] {
    SetFontSize(-1);
    SetModified(true);
  });
  connect(TBZoomIn, &QAction::triggered, this, [this] {
    SetFontSize(+1);
    SetModified(true);
  });
  connect(TBNewLayout, &QAction::triggered, this, &TFSequenceForm::TBNewLayoutClick);
  connect(TBRefresh, &QAction::triggered, this, &TFSequenceForm::MIPopupRefreshClick);
}

void TFSequenceForm::CreatePopupMenus() {
  PopupMenuConnection = new QMenu(this);
  PopupMenuConnection->setObjectName(QStringLiteral("PopupMenuConnection"));
  // The tag is captured by value and stored in the action as well: the first drives the command,
  // the second the icon.
  for (int tag = 0; tag < 8; ++tag) {
    QAction *a = PopupMenuConnection->addAction(QString::fromUtf8(MessageItemNames[tag][1]));
    a->setObjectName(QString::fromLatin1(MessageItemNames[tag][0]));
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag] { SequencePanel->DoConnection(tag); });
    MessageItems.append(a);
  }
  // The height of the click is kept here, since the canvas position belongs to the moment the menu
  // opens.
  connect(PopupMenuConnection, &QMenu::aboutToShow, this, [this] { PopupAtYPos = SequencePanel->PopupPos.y(); });

  PopupMenuLifeLineAndSequencePanel = new QMenu(this);
  QMenu *m = PopupMenuLifeLineAndSequencePanel;
  m->setObjectName(QStringLiteral("PopupMenuLifeLineAndSequencePanel"));
  auto item = [&](QAction *&field, const char *name, const char *caption, int image) {
    field = m->addAction(QString::fromUtf8(caption));
    field->setObjectName(QString::fromLatin1(name));
    field->setData(image);
  };
  item(MIPopupNewLifeLine, "MIPopupNewLifeLine", "Neue Lebenslinie", 1);
  item(MIPopupNewActor, "MIPopupNewActor", "Neuer Akteur", 2);
  item(MIPopupCreateObject, "MIPopupCreateObject", "Erzeuge Lebenslinie", 3);
  MIPopupConnectWith = m->addMenu(QStringLiteral("Verbinde mit"));
  MIPopupConnectWith->setObjectName(QStringLiteral("MIPopupConnectWith"));
  MIPopupConnectWith->menuAction()->setObjectName(QStringLiteral("MIPopupConnectWith"));
  // A submenu has no entry made by the helper above, so its action gets the picture index by hand.
  MIPopupConnectWith->menuAction()->setData(16);
  item(MIPopupDeleteLifeLine, "MIPopupDeleteLifeLine", "Lösche Lebenslinie", 8);
  m->addSeparator();
  item(MIPopupNewLayout, "MIPopupNewLayout", "Neues Layout", 6);
  item(MIPopupRefresh, "MIPopupRefresh", "Aktualisieren", 7);
  item(MIPopupAsText, "MIPopupAsText", "Als Text", 9);
  item(MIPopupConfiguration, "MIPopupConfiguration", "Konfiguration", 10);
  connect(MIPopupNewLifeLine, &QAction::triggered, this, &TFSequenceForm::TBLifeLineClick);
  connect(MIPopupNewActor, &QAction::triggered, this, &TFSequenceForm::TBActorClick);
  connect(MIPopupCreateObject, &QAction::triggered, this, &TFSequenceForm::MIPopupCreateObjectClick);
  connect(MIPopupDeleteLifeLine, &QAction::triggered, this, &TFSequenceForm::MIPopupDeleteLifeLineClick);
  connect(MIPopupNewLayout, &QAction::triggered, this, &TFSequenceForm::TBNewLayoutClick);
  connect(MIPopupRefresh, &QAction::triggered, this, &TFSequenceForm::MIPopupRefreshClick);
  connect(MIPopupAsText, &QAction::triggered, this, &TFSequenceForm::MIPopupAsTextClick);
  connect(MIPopupConfiguration, &QAction::triggered, this, [] { SequenceConfig::ShowConfiguration(); });
  connect(m, &QMenu::aboutToShow, this, &TFSequenceForm::PopupMenuLifeLineAndSequencePanelPopup);
  // This also reaches the tool bar's actions, which is why CreateToolBar has to run before this
  // method.
  ApplyImages(false);
}

void TFSequenceForm::ApplyImages(bool dark) {
  for (QAction *a : TBSequence->actions())
    a->setIcon(SequenceToolbarIcon(a->data().toInt(), dark));
  // A separator carries no data, which would read as 0 and give it the picture for closing.
  for (QAction *a : PopupMenuLifeLineAndSequencePanel->actions())
    if (!a->isSeparator())
      a->setIcon(SequenceToolbarIcon(a->data().toInt(), dark));
  for (QAction *a : MessageItems)
    a->setIcon(SequenceMessageIcon(a->data().toInt(), dark));
}

void TFSequenceForm::WireCanvas() {
  TSequencePanel *p = SequencePanel;
  p->PopupMenuConnection = PopupMenuConnection;
  p->PopupMenuLifeLineAndSequencePanel = PopupMenuLifeLineAndSequencePanel;
  // The canvas receives the entries for creating and closing, so it can treat these two apart from
  // the rest of the message menu.
  p->CreateAndCloseItems = {MessageItems[3], MessageItems[4]};
  // A click on the canvas finishes an open text field and takes over what was typed.
  p->OnClick = [this] {
    UpdateState();
    EndInlineEdit(true);
  };
  p->OnModified = [this] { SetModified(true); };
  p->OnShowAll = [this] { CalculateDiagram(); };
  // The window is entered when it is neither in front nor a sequence window is the active form;
  // otherwise the click changes nothing about the active document.
  p->OnActivate = [this] {
    if (!InFront() && GetActiveFormTag() != TagSequence)
      Enter();
  };
  p->OnBackgroundDblClicked = [this](TMessage *m) {
    if (m)
      EditMessage(m);
  };
  p->OnLifeLineDblClick = [this](TLifeLine *l, QPoint pos) { LifeLineDblClick(l, pos); };
  // Remembers where and on which lifeline the menu was called. A null lifeline stands for the
  // empty canvas and hides the entries that need one.
  p->OnLifeLineSequencePanel = [this](TLifeLine *l) {
    PopupAtYPos = SequencePanel->PopupPos.y();
    PopupAtLifeLine = l;
  };
}

bool TFSequenceForm::eventFilter(QObject *watched, QEvent *event) {
  // The scroll box's resize sizes the canvas to the view again.
  if (SequenceScrollbox && watched == SequenceScrollbox->viewport() && event->type() == QEvent::Resize &&
      SequencePanel && !Diagram->Locked)
    SequencePanel->ShowAll();
  // The event is passed on, not swallowed, so the scroll area still handles its own resize.
  return TFFormular::eventFilter(watched, event);
}

// --- documents ---

void TFSequenceForm::New() {
  // Without a main window there is nobody to name it: it stays unnamed.
  if (Pathname.isEmpty())
    Pathname = DocumentHost()->getFilename(QStringLiteral(".jsd"));
  ShowAsOpened();
}

// Brings the window up under its path, for new and for opened diagrams alike. The mark is cleared
// here because setting the font during construction or reading has set it.
void TFSequenceForm::ShowAsOpened() {
  ToMainPanel();
  SetCaption(Pathname);
  JoinTabs();
  SetModified(false);
  Enter();
  SequencePanel->setFocus();
}

namespace {
// A message about a file that could not be read names the file.
QString ReadError(const QString &path, const QString &message) {
  // Messages that already name the path are left alone, so it does not appear twice in the box.
  return message.contains(path) ? message : path + QStringLiteral(": ") + message;
}
} // namespace

// Reads a file into the diagram with the canvas locked and reports success. A read error is shown
// here, so callers just act on the result; the lock is lifted on both paths.
bool TFSequenceForm::ReadDiagram(const QString &path) {
  SequencePanel->setLocked(true);
  bool ok = true;
  try {
    // The reader takes its error text from this static, so it is set before the read that may
    // raise it.
    TSequenceDiagram::LNGInvalidFileFormat = SequenceConfig::InvalidFileFormat();
    Diagram->ReadFile(path);
  } catch (const Exception &e) {
    ErrorMsg(ReadError(path, e.Message));
    ok = false;
  }
  SequencePanel->setLocked(false);
  // The font comes from the file that was just read; after a failure the window keeps its own.
  if (ok)
    SetFont(Diagram->Font());
  return ok;
}

bool TFSequenceForm::Open(const QString &aPathname) {
  if (!ReadDiagram(aPathname)) {
    // Nothing of a file that could not be read is ever written back.
    SetModified(false);
    // FormCloseQuery saves a modified window unless this flag is set, so the following Close
    // cannot write to the refused file.
    AlreadySavedAs = true;
    Close();
    return false;
  }
  Pathname = aPathname;
  // The file's age is noted after reading, as the reference for the later check whether it changed
  // on disk.
  NoteDiskAge();
  ShowAsOpened();
  // Protection is found out last and then passed to the commands through UpdateState.
  ReadOnly = WriteProtected(aPathname);
  UpdateState();
  return true;
}

void TFSequenceForm::Save(bool MitBackup) { SaveDiagram(MitBackup); }

// Returns true when the file holds the diagram as shown. False covers a write-protected file, a
// declined overwrite and a failed write, and in the last two the modified mark stays.
bool TFSequenceForm::SaveDiagram(bool MitBackup) {
  if (ReadOnly) {
    // Nothing is written to a write-protected file; its closing goes on without the changes.
    if (ClosingDown())
      GiveUpChanges();
    return false;
  }
  // Asked before the write, so a refusal leaves file, mark and diagram untouched.
  if (!MayWriteOverFile())
    return false;
  try {
    Diagram->WriteFile(Pathname, MitBackup);
    // Without noting the new age, the window's own write would look like a change from outside at
    // the next check.
    NoteDiskAge();
    // The file's text in a source editor (its "(Text)" tab) shows what this window wrote: an
    // own save is no change from outside. An editor with changes of its own keeps them and is
    // asked by its file-age check.
    if (TFFormular *text = GibTDIFensterTyp(Pathname, QStringLiteral("%E%")); text && !text->Modified())
      text->TakeWrittenFile();
  } catch (const Exception &e) {
    // The old file stays and so does the modified mark.
    ErrorMsg(e.Message);
    return false;
  }
  // Reached after a write without an error, so the mark cannot vanish while edits are still
  // unsaved.
  SetModified(false);
  return true;
}

// Replaces the shown diagram by the file's content, saving first if asked. The bytes are read once
// and tried on a throwaway diagram; if that fails, the window keeps what it shows, and if it
// works, the same bytes go into the real one, so a file changed in between cannot slip past the
// trial.
bool TFSequenceForm::Reread(bool save) {
  // Open fields are closed without applying, because the lifelines and messages they point at are
  // about to be cleared.
  EndInlineEdit(false);
  // A write that failed or was declined keeps the edit; a write-protected file is simply read
  // again, since nothing of it could be saved there anyway.
  if (save && !ReadOnly && !SaveDiagram(true))
    return false;
  // From here on the ways out have to lift the lock again, the early return in the first handler
  // included.
  SequencePanel->setLocked(true);
  // A file the reader refuses leaves the diagram as the window shows it, modified mark and all,
  // so that closing never writes a part of it back over the file.
  QByteArray bytes;
  try {
    bytes = SourceFile::ReadFileBytes(Pathname);
    TSequenceDiagram::LNGInvalidFileFormat = SequenceConfig::InvalidFileFormat();
    // The trial diagram uses the same font measure and is gone at the end of the block.
    sequence::TSequenceDiagram probe(*measure_);
    probe.Read(bytes);
  } catch (const Exception &e) {
    SequencePanel->setLocked(false);
    ErrorMsg(ReadError(Pathname, e.Message));
    return false;
  }
  // The controls go before the participants they point to; in the other order they would briefly
  // hold dangling pointers.
  SequencePanel->ClearManagedObjects();
  Diagram->Clear();
  bool ok = true;
  try {
    Diagram->Read(bytes);
    NoteDiskAge();
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    ok = false;
  }
  SequencePanel->setLocked(false);
  if (ok)
    SetFont(Diagram->Font());
  // Laid out anew even after a failure, so the canvas matches whatever the diagram now contains.
  CalculateDiagram();
  SequencePanel->ShowAll();
  update();
  // The mark is set here on purpose of this path alone; ReloadFromDisk clears it again after a
  // success.
  SetModified(true);
  return ok;
}

// Takes over the file's state without saving. As window and file then agree, the mark is cleared;
// after a refused file it stays as it was.
bool TFSequenceForm::ReloadFromDisk() {
  if (!Reread(false))
    return false;
  SetModified(false);
  return true;
}

// Does not save first, since that would overwrite the text the editor has just written.
void TFSequenceForm::RefreshFromEditor() { Reread(false); }

// Saves first, so edits made in the window are in the file that is read back.
void TFSequenceForm::MIPopupRefreshClick() { Reread(true); }

void TFSequenceForm::MIPopupAsTextClick() {
  // The editor opens the file by its path, so edits made here show in the text once this save has
  // gone through.
  Save(true);
  DocumentHost()->OpenDocument(TagEditor, Pathname, QString());
}

// Adds a lifeline from its text form and returns its control. If the diagram gives no participant
// the result is null and the canvas is left alone.
TLifeLine *TFSequenceForm::AddLifeline(const QString &line) {
  TParticipant *p = Diagram->AddLifeline(line);
  if (!p)
    return nullptr;
  SequencePanel->ShowAll();
  return SequencePanel->LifeLineOf(p);
}

TMessage *TFSequenceForm::AddConnection(const QString &line) {
  TMessage *m = Diagram->AddConnection(line);
  SequencePanel->ShowAll();
  return m;
}

// Hands the visible size to the diagram and has it compute its layout. The canvas calls this
// through OnShowAll; while the diagram is locked nothing is computed, so half-read data is not
// laid out.
void TFSequenceForm::CalculateDiagram() {
  if (Diagram->Locked)
    return;
  const QSize view = SequenceScrollbox->viewport()->size();
  Diagram->ViewWidth = view.width();
  Diagram->ViewHeight = view.height();
  Diagram->CalculateDiagram();
}

// --- commands ---

void TFSequenceForm::TBLifeLineClick() {
  AddLifeline(Diagram->NewObjectName());
  SetModified(true);
}

void TFSequenceForm::TBActorClick() {
  AddLifeline(Diagram->NewActorName());
  SetModified(true);
}

void TFSequenceForm::TBNewLayoutClick() {
  SequencePanel->setLocked(true);
  Diagram->SortLifeLines();
  // The font steps run SetFont and CalculateXPositions after the sorting, and SetFont sets the
  // modified mark, so no separate call is needed here.
  SetFontSize(-1);
  SetFontSize(+1);
  SequencePanel->setLocked(false);
}

// The first selected lifeline is the creator and may be missing, in which case null is passed. The
// height is the one kept when the menu opened. An empty diagram is left as it is.
void TFSequenceForm::MIPopupCreateObjectClick() {
  if (Diagram->LifeLines().empty())
    return;
  TLifeLine *creator = SequencePanel->GetFirstSelected();
  Diagram->CreateObject(creator ? creator->P : nullptr, PopupAtYPos);
  SetModified(true);
  CalculateDiagram();
  SequencePanel->ShowAll();
}

void TFSequenceForm::MIPopupDeleteLifeLineClick() {
  // The name field may belong to a lifeline that is deleted next, so it is closed without
  // applying.
  EndInlineEdit(false);
  SequencePanel->DeleteSelectedControls();
  SetModified(true);
}

// Prepares the menu each time it opens: the list of partners is cleared and built again from the
// present lifelines, and the entries that need a lifeline are hidden on the empty canvas.
void TFSequenceForm::PopupMenuLifeLineAndSequencePanelPopup() {
  MIPopupConnectWith->clear();
  const bool onLifeLine = PopupAtLifeLine != nullptr;
  MIPopupConnectWith->menuAction()->setVisible(onLifeLine);
  MIPopupDeleteLifeLine->setVisible(onLifeLine);
  MIPopupCreateObject->setVisible(onLifeLine);
  if (!onLifeLine)
    return;
  const bool dark = SequenceConfig::IsDark();
  const auto &lifelines = Diagram->LifeLines();
  for (int i = 0; i < int(lifelines.size()); ++i) {
    QAction *a =
        MIPopupConnectWith->addAction(SequenceToolbarIcon(16, dark), FirstLine(lifelines[size_t(i)]->Participant));
    // The number is the lifeline's place in the diagram at the moment the menu opens;
    // ConnectLifeLines checks it against the list again.
    a->setData(i);
    connect(a, &QAction::triggered, this, [this, i] { ConnectLifeLines(i); });
  }
}

void TFSequenceForm::ConnectLifeLines(int tag) {
  // The source is fetched before the target is marked as selected, since afterwards the target
  // could be the first one found.
  TLifeLine *source = SequencePanel->GetFirstSelected();
  if (!source || tag < 0 || tag >= int(Diagram->LifeLines().size()))
    return;
  TLifeLine *target = SequencePanel->LifeLineOf(Diagram->LifeLines()[size_t(tag)]);
  // Source and target may be the same lifeline, because the menu lists the one it was opened on
  // too; that gives a self message.
  target->P->Selected = true;
  SequencePanel->ConnectBoxesAt(source, target, PopupAtYPos);
}

// --- in-place editing ---

void TFSequenceForm::LifeLineDblClick(TLifeLine *lifeline, QPoint canvasPos) {
  if (canvasPos.y() - lifeline->P->Top > lifeline->P->HeadHeight) {
    if (TMessage *m = SequencePanel->getConnectionOfClickedTextRect(canvasPos))
      EditMessage(m);
  } else {
    EditLifeLineName(lifeline);
  }
}

void TFSequenceForm::EditLifeLineName(TLifeLine *lifeline) {
  if (ReadOnly)
    return;
  // Set before the field is shown, because both the resizing handler and EndInlineEdit go by it.
  EditMemoElement = lifeline;
  const TParticipant *p = lifeline->P;
  EditMemo->setFont(Diagram->Font());
  EditMemo->setGeometry(p->Left + 2, p->Top + 2, p->Width, p->HeadHeight);
  // The counterpart of the conversion in EndInlineEdit: line feeds alone in the field, carriage
  // return and line feed in the diagram.
  EditMemo->setPlainText(QString(p->Participant).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  EditMemo->show();
  EditMemo->raise();
  EditMemo->setFocus();
  EditMemo->ensureCursorVisible();
}

void TFSequenceForm::EditMessage(TMessage *message) {
  if (ReadOnly)
    return;
  EditConnection = message;
  EMessage->setText(message->Message);
  EMessage->setFont(Diagram->Font());
  const QRect r = message->TextRect;
  // The text rectangle was left by the last drawing of the message. The 100 extra pixels give room
  // to type: a message without text has a rectangle 100 wide, so its field becomes 200 wide.
  EMessage->setGeometry(r.left() - 1, r.top() + 1, r.width() + 100,
                        std::max(r.height(), EMessage->sizeHint().height()));
  EMessage->show();
  EMessage->raise();
  EMessage->setFocus();
  // Puts the cursor behind the text without selecting it, so typing adds to the message instead of
  // replacing it.
  EMessage->end(false);
}

// Ends whichever field is open, taking over the text if asked, and forgets both targets. Calling
// it with no field open changes nothing in the diagram, so callers need not check first.
void TFSequenceForm::EndInlineEdit(bool apply) {
  if (EditMemo->isVisible()) {
    // The lifeline may have gone since the field opened. The pointer is looked up among the
    // present controls before it is followed.
    if (apply && EditMemoElement && SequencePanel->ManagedObjects().contains(EditMemoElement)) {
      const QString name = EditMemo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
      Diagram->RenameParticipant(EditMemoElement->P, name);
      SetModified(true);
      SequencePanel->ShowAll();
    }
    EditMemo->hide();
  }
  EditMemoElement = nullptr;
  if (EMessage->isVisible()) {
    // The same check for a message: one no longer in the diagram is not written to.
    if (apply && EditConnection && Diagram->IndexOf(EditConnection) >= 0) {
      EditConnection->Message = EMessage->text();
      SetModified(true);
      SequencePanel->ShowAll();
    }
    EMessage->hide();
  }
  EditConnection = nullptr;
}

// --- the document base ---

void TFSequenceForm::FormClose(TCloseAction &aAction) { TFFormular::FormClose(aAction); }

void TFSequenceForm::FormCloseQuery(bool &CanClose) {
  // Typed text is applied first, so it is part of what gets saved.
  EndInlineEdit(true);
  if (Modified() && !AlreadySavedAs) {
    const bool written = DocumentHost()->DoSave(this, true);
    // Set whatever the outcome, so that a second attempt to close skips the save and the user is
    // not held in the window by a file that cannot be written.
    AlreadySavedAs = true;
    // The diagram could not be written and the error box said so: it stays open once.
    if ((!written || Modified()) && !ReadOnly) {
      CanClose = false;
      return;
    }
  }
  // The recording side hears of the closing here, after the veto above, so a window that stays
  // open is not reported as closed.
  if (OnCloseNotify)
    OnCloseNotify(this);
  CanClose = true;
}

// Paints the whole diagram, not just the visible part, onto a white image in its own pixel size.
// Printing and copying share it.
QImage TFSequenceForm::DiagramImage() {
  int w = 0, h = 0;
  SequencePanel->GetDiagramSize(w, h);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  SequencePanel->PaintTo(p, QRect(0, 0, w, h));
  return image;
}

void TFSequenceForm::Print() {
  // Without a printer the call does nothing.
  if (QPrinter *printer = ::Printer())
    Print(*printer);
}

void TFSequenceForm::Print(QPrinter &printer) {
  const QImage image = DiagramImage();
  QPainter painter;
  // A printer that cannot start a page leaves the painter inactive, so nothing may be drawn.
  if (!painter.begin(&printer))
    return;
  // Screen pixels stretched to the printer's resolution.
  const int res = printer.resolution();
  // The fallback of 96 keeps the division below from meeting a zero.
  const int screen = logicalDpiX() > 0 ? logicalDpiX() : 96;
  // At 600 dots per inch against a screen of 96, an image of 800 x 600 becomes 800 * 600 / 96 =
  // 5000 by 3750 dots. Multiplying before dividing keeps the integer result exact.
  painter.drawImage(QRect(0, 0, image.width() * res / screen, image.height() * res / screen), image);
  painter.end();
}

void TFSequenceForm::CopyToClipboard() {
  SequencePanel->setLocked(true);
  const QImage image = DiagramImage();
  SequencePanel->setLocked(false);
  QGuiApplication::clipboard()->setImage(image);
}

// Gives the font to the diagram and the message field, sets the modified mark and stores the font
// as the one for new windows. Opening a file runs through here too, so its font also becomes that
// default.
void TFSequenceForm::SetFont(const QFont &aFont) {
  Diagram->SetFont(aFont);
  EMessage->setFont(aFont);
  SetModified(true);
  SequenceConfig::SetSequenceFont(aFont);
  SequencePanel->ShowAll();
}

QFont TFSequenceForm::GetFont() { return Diagram->Font(); }

void TFSequenceForm::SetFontSize(int Delta) {
  QFont f = Diagram->Font();
  // The size stops at 6 going down: 12 becomes 11, but 6 stays 6.
  f.setPointSize(std::max(6, f.pointSize() + Delta));
  SetFont(f);
  // The horizontal positions depend on the font, so they are computed again before the canvas is
  // shown.
  Diagram->CalculateXPositions();
  SequencePanel->ShowAll();
}

void TFSequenceForm::UpdateState() {
  TFFormular::UpdateState();
  IDocumentHost *host = DocumentHost();
  host->SetCommandEnabled(TCommand::CopyNormal, true);
  host->SetCommandEnabled(TCommand::Copy, true);
  // Pasting into a diagram is not offered, while copying the picture is possible at any time.
  host->SetCommandEnabled(TCommand::Paste, false);
}

void TFSequenceForm::SetLanguage() {
  SequenceConfig::SetLanguageInForm(QStringLiteral("UML-Window"), this);
  SequenceConfig::SetLanguageInForm(QStringLiteral("Sequencediagram"), this);
  // The dialog is shared by the program's sequence windows, so the close text of the window that
  // ran this last applies.
  ConnectForm()->LNGClose = Diagram->Settings.SDClose();
}

// Sets the mark through the base class first, since ShowMark copies the document's state and not
// the argument.
void TFSequenceForm::SetModified(bool aModified) {
  TFFormular::SetModified(aModified);
  ShowMark();
}

void TFSequenceForm::ShowMark() {
  if (!SequencePanel)
    return;
  // The canvas's flag follows the document's mark without calling the document back. Stale, it
  // would swallow the next edit's report: the canvas tells only a change of its flag.
  auto handler = std::move(SequencePanel->OnModified);
  // A moved-from function is left in an unspecified state, so it is emptied by hand; otherwise
  // setting the flag could call SetModified again from within itself.
  SequencePanel->OnModified = nullptr;
  SequencePanel->SetIsModified(Diagram->Modified());
  SequencePanel->OnModified = std::move(handler);
}

// The icons are drawn anew for the style, then the shared dialog and the canvas follow.
void TFSequenceForm::ChangeStyle() {
  const bool dark = SequenceConfig::IsDark();
  ApplyImages(dark);
  ConnectForm()->ChangeStyle();
  SequencePanel->ShowAll();
}

// --- call recording ---

void TFSequenceForm::AfterRecording() {
  SetModified(true);
  SequencePanel->ShowAll();
}

void TFSequenceForm::MethodEntered(const QString &method, const QString &from, const QString &to,
                                   const QString &parameter) {
  if (Recording->ReportMethodEntered(method, from, to, parameter))
    AfterRecording();
}

void TFSequenceForm::MethodExited(const QString &method, const QString &from, const QString &to,
                                  const QString &result) {
  if (Recording->ReportMethodExited(method, from, to, result))
    AfterRecording();
}

void TFSequenceForm::ObjectDelete(const QString &from, const QString &to) {
  if (Recording->ReportObjectDelete(from, to))
    AfterRecording();
}

// Puts the caller in as a lifeline and keeps the callback for the closing of the window, where
// FormCloseQuery runs it. An empty callback is accepted.
void TFSequenceForm::StartRecording(const QString &Caller, std::function<void()> Closed) {
  AddLifeline(Caller);
  OnCloseNotify = [Closed = std::move(Closed)](TFSequenceForm *) {
    if (Closed)
      Closed();
  };
}

void TFSequenceForm::changeParameter(const QStringList &pairs) {
  Recording->changeParameter(pairs);
  SequencePanel->ShowAll();
}

void TFSequenceForm::changeLifeLineName(const QString &internalName, const QString &shownName) {
  Recording->changeLifeLineName(internalName, shownName);
  SequencePanel->ShowAll();
}

// --- the document kind ---

void RegisterSequenceKind() {
  TDocumentKind kind;
  kind.Tag = TagSequence;
  kind.FormType = QStringLiteral("%Q%");
  kind.Extensions = {QStringLiteral(".jsd")};
  kind.Factory = [](const QString &path, const QString &state) -> TFFormular * {
    auto *f = new TFSequenceForm(DocumentHost()->MainWindow());
    // Open has already shown the error and closed the window, so the factory just reports that
    // there is none.
    if (!f->Open(path))
      return nullptr;
    QString s = state;
    f->setState(s);
    return f;
  };
  // Success means that a window is there, whether found or newly made; declining to overwrite
  // counts as false.
  kind.FromSource = [](const QString &source, const QString &) {
    TFSequenceForm *s = SequenceDiagramBeside(source);
    if (s)
      s->OpenWindow();
    return s != nullptr;
  };
  // A copy takes the diagram's picture.
  kind.ViewCommands = {ViewCommandOf(TCommand::CopyNormal, &TFSequenceForm::CopyToClipboard)};
  // Kept as a function, so the name is fetched in the language in force when the list is built.
  kind.SaveAsType = [] {
    return TDocumentKind::TFileType{SequenceConfig::SequenceDiagramName() + QStringLiteral(" (*.jsd)|*.jsd|"),
                                    QStringLiteral(".jsd")};
  };
  // Edited as text in the source editor, the diagram shows what was just written.
  kind.FileSavedByOtherView = [](TFFormular &f) {
    if (auto *s = qobject_cast<TFSequenceForm *>(&f))
      s->FileSavedByOtherView();
  };
  // Registered once the entry is complete, with its callbacks in place.
  DocumentKinds().Register(kind);
}

// Finds or makes the diagram belonging to a source file. An open window wins; otherwise an
// existing file has to be confirmed, and an answer other than yes gives null. After a yes the old
// file is not read: the new window starts with an empty diagram under that path.
TFSequenceForm *SequenceDiagramBeside(const QString &Pathname) {
  const QFileInfo fi(Pathname);
  // Just the last suffix is replaced: "dir/A.b.java" leads to "dir/A.b.jsd".
  const QString path = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".jsd");
  IDocumentHost *host = DocumentHost();
  if (auto *s = qobject_cast<TFSequenceForm *>(GibTDIFensterTyp(*host, path, QStringLiteral("%Q%"))))
    return s;
  if (QFileInfo::exists(path) && MessageDlg(SequenceConfig::FileAlreadyExists().replace(QLatin1String("%s"), path),
                                            TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return nullptr;
  auto *s = new TFSequenceForm(host->MainWindow());
  // Set before New, which asks the host for a file name when the path is empty.
  s->Pathname = path;
  s->New();
  return s;
}
