/*
 * Lets the user choose what to search for and where, and offers a way to stop the running search.
 * ShowSearchDialog ties the dialog together: Prepare loads the options and adapts them to the
 * editors that are open, the user edits them, and Confirm writes them back in the form the search
 * expects. DirEnable has to follow each change of the chosen place, as it keeps the folder
 * controls in step with it. The abort window does not end a search itself; it sets Aborting in its
 * Engine, which the search reads between files.
 */
#include "editor/TFGrepSearch.h"

#include "config/Configured.h"
#include "document/IDocumentHost.h"
#include "editor/TFEditForm.h"
#include "editor/TFGrepResults.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditEx.h"
#include "editor/core/TSearchOptions.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "util/widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include "editor/core/EditorTag.h"

namespace {
// Asks the host, not the documents' texts: an editor still to be built stays so.
bool anyEditorOpen() {
  for (TFFormular *f : DocumentHost()->Documents())
    if (f->FormTag == TagEditor)
      return true;
  return false;
}

} // namespace

// The controls must exist before fonts and language are applied to the form, and SetLanguage comes
// last because it also fixes the size.
TFGrepSearch::TFGrepSearch(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FGrepSearch"));
  setWindowTitle(QStringLiteral("In Dateien"));
  CreateControls();
  Configured::SetVistaFonts(this);
  SetLanguage();
}

// Builds all controls in code. Each gets a parent in the dialog, which deletes it, so the member
// pointers own nothing.
void TFGrepSearch::CreateControls() {
  auto *layout = new QVBoxLayout(this);
  auto *texts = new QGridLayout;
  LSearch = new QLabel(QStringLiteral("Suchen nach:"), this);
  LSearch->setObjectName(QStringLiteral("LSearch"));
  CBSearchText = NewHistoryComboBox(this, "CBSearchText", 1);
  LReplace = new QLabel(QStringLiteral("Ersetzen durch:"), this);
  LReplace->setObjectName(QStringLiteral("LReplace"));
  CBReplaceText = NewHistoryComboBox(this, "CBReplaceText", 2);
  // a label's "&" is the mnemonic of its field, never a character of its own
  LSearch->setBuddy(CBSearchText);
  LReplace->setBuddy(CBReplaceText);
  texts->addWidget(LSearch, 0, 0);
  texts->addWidget(CBSearchText, 0, 1);
  texts->addWidget(LReplace, 1, 0);
  texts->addWidget(CBReplaceText, 1, 1);
  layout->addLayout(texts);

  auto *middle = new QHBoxLayout;
  GBSearchOptions = new QGroupBox(QStringLiteral(" Optionen "), this);
  GBSearchOptions->setObjectName(QStringLiteral("GBSearchOptions"));
  auto *options = new QVBoxLayout(GBSearchOptions);
  // The box is passed as a reference to the pointer, so the call sets the member itself.
  const auto check = [](QCheckBox *&box, QWidget *parent, const char *name, const QString &caption, int tag) {
    box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("Tag", tag);
  };
  check(CBReplace, GBSearchOptions, "CBReplace", QStringLiteral("Ersetzen"), 3);
  check(CBSearchCaseSensitive, GBSearchOptions, "CBSearchCaseSensitive", QStringLiteral("Groß-/&Kleinschreibung"), 4);
  check(CBSearchWholeWords, GBSearchOptions, "CBSearchWholeWords", QStringLiteral("&nur ganze Wörter"), 5);
  // This box has no caption of its own. The label beside it carries the text, and eventFilter
  // makes a click on the label toggle the box.
  check(CBSearchRegSearch, GBSearchOptions, "CBSearchRegSearch", QString(), 8);
  LSearchRegSearch = new QLabel(QStringLiteral("regulärer Ausdruck"), GBSearchOptions);
  LSearchRegSearch->setObjectName(QStringLiteral("LSearchRegSearch"));
  LSearchRegSearch->setCursor(Qt::PointingHandCursor);
  LSearchRegSearch->installEventFilter(this);
  options->addWidget(CBReplace);
  options->addWidget(CBSearchCaseSensitive);
  options->addWidget(CBSearchWholeWords);
  auto *reg = new QHBoxLayout;
  reg->addWidget(CBSearchRegSearch);
  reg->addWidget(LSearchRegSearch, 1);
  options->addLayout(reg);
  middle->addWidget(GBSearchOptions, 1);

  GBWhere = new QGroupBox(QStringLiteral(" Bedingung "), this);
  GBWhere->setObjectName(QStringLiteral("GBWhere"));
  auto *where = new QVBoxLayout(GBWhere);
  const auto radio = [&](QRadioButton *&b, const char *name, const QString &caption, int tag) {
    b = new QRadioButton(caption, GBWhere);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", tag);
    where->addWidget(b);
    // The slot runs long after this function has returned, so it captures only this and none of
    // the locals. clicked comes from the user and not from setChecked, which is why code that
    // checks a button calls DirEnable itself.
    connect(b, &QRadioButton::clicked, this, [this] { DirEnable(RBDirectories->isChecked()); });
  };
  radio(RBCurrentOnly, "RBCurrentOnly", QStringLiteral("in der aktuellen Datei"), 10);
  radio(RBOpenFiles, "RBOpenFiles", QStringLiteral("in allen &offenen Dateien"), 11);
  radio(RBDirectories, "RBDirectories", QStringLiteral("in &Verzeichnissen"), 12);
  // A default for the fresh dialog; Prepare loads the stored choice over it.
  RBCurrentOnly->setChecked(true);
  middle->addWidget(GBWhere, 1);
  layout->addLayout(middle);

  GBDirectories = new QGroupBox(QStringLiteral(" Optionen für Verzeichnissuche "), this);
  GBDirectories->setObjectName(QStringLiteral("GBDirectories"));
  auto *dirs = new QGridLayout(GBDirectories);
  LDirectory = new QLabel(QStringLiteral("Verzeichnis"), GBDirectories);
  LDirectory->setObjectName(QStringLiteral("LDirectory"));
  CBDirectory = NewHistoryComboBox(GBDirectories, "CBDirectory", 13);
  CBDirectory->installEventFilter(this);
  // a folder of 80 characters shows whole at the dialog's own size
  CBDirectory->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CBDirectory->setMinimumContentsLength(84);
  // A folder taken from the history is shown from its start as a folder put in by the program.
  connect(CBDirectory, &QComboBox::textActivated, this,
          [this](const QString &folder) { ShowFolderPath(CBDirectory, folder); });
  BSelect = new QPushButton(QStringLiteral("Wählen..."), GBDirectories);
  BSelect->setObjectName(QStringLiteral("BSelect"));
  LFilemask = new QLabel(QStringLiteral("Dateitypen"), GBDirectories);
  LFilemask->setObjectName(QStringLiteral("LFilemask"));
  CBFileMask = NewHistoryComboBox(GBDirectories, "CBFileMask", 14);
  check(CBInclude, GBDirectories, "CBInclude", QStringLiteral("&Unterverzeichnisse durchsuchen"), 15);
  LDirectory->setBuddy(CBDirectory);
  LFilemask->setBuddy(CBFileMask);
  dirs->addWidget(LDirectory, 0, 0);
  dirs->addWidget(CBDirectory, 0, 1);
  dirs->addWidget(BSelect, 0, 2);
  dirs->addWidget(LFilemask, 1, 0);
  dirs->addWidget(CBFileMask, 1, 1, 1, 2);
  dirs->addWidget(CBInclude, 2, 1, 1, 2);
  // The folder box takes the room the row has; the button keeps its own width.
  dirs->setColumnStretch(1, 1);
  layout->addWidget(GBDirectories);

  AddOkCancelButtons(this, layout, BOK, BCancel);
  connect(BSelect, &QPushButton::clicked, this, &TFGrepSearch::BSelectClick);
  // DirEnable also governs the replacement box, so a click on "Ersetzen" goes through it with the
  // folder state unchanged.
  connect(CBReplace, &QCheckBox::clicked, this, [this] { DirEnable(RBDirectories->isChecked()); });
}

void TFGrepSearch::SetLanguage() {
  Configured::SetLanguageInForm(QStringLiteral("SearchCommon"), this);
  Configured::SetLanguageInForm(QStringLiteral("SearchInFiles"), this);
  // the size follows the texts, which are longer in most languages than in German
  FitFixedSize(this, QSize(438, 364));
}

bool TFGrepSearch::eventFilter(QObject *watched, QEvent *event) {
  // The label is no button, so the release of any mouse button on it toggles the box.
  if (watched == LSearchRegSearch && event->type() == QEvent::MouseButtonRelease)
    CBSearchRegSearch->toggle();
  // The folder box is shortened to the width it has once laid out.
  if (watched == CBDirectory && event->type() == QEvent::Resize)
    ShowFolderPath(CBDirectory, FolderPathOf(CBDirectory));
  // The events are only watched, not consumed: label and folder box still get them.
  return QDialog::eventFilter(watched, event);
}

// New governs the four folder controls only. The replacement box follows CBReplace whatever place
// is chosen.
void TFGrepSearch::DirEnable(bool New) {
  // Disabled boxes take the button-face colour through the palette's disabled group.
  CBDirectory->setEnabled(New);
  CBFileMask->setEnabled(New);
  CBInclude->setEnabled(New);
  BSelect->setEnabled(New);
  CBReplaceText->setEnabled(CBReplace->isChecked());
}

// The stored options are loaded first, then overridden by what the active editor and the open
// documents allow.
void TFGrepSearch::Prepare(TFEditForm *EditForm, const TSearchOptions &Options) {
  // Kept for BSelectClick, which takes its start folder from this editor; the guarded pointer
  // turns null if the editor goes away.
  editForm_ = EditForm;
  LoadToForm(Options, this);
  if (EditForm) {
    // The folder of the last folder search stays; the active file's only fills an empty box.
    if (FolderPathOf(CBDirectory).trimmed().isEmpty())
      ShowFolderPath(CBDirectory, QFileInfo(EditForm->Pathname).absolutePath());
    // A regular expression is left as it was stored; otherwise the editor is asked for the text to
    // search, given the one now in the box.
    if (!Options.RegEx)
      CBSearchText->setCurrentText(EditForm->Editor->GetSearchText(CBSearchText->currentText()));
  }
  RBCurrentOnly->setEnabled(EditForm != nullptr);
  RBOpenFiles->setEnabled(anyEditorOpen());
  // The two tests form a chain and their order matters. With no editor at all, "current file"
  // falls to "open files", which is disabled too and falls on to the folders.
  if (RBCurrentOnly->isChecked() && !RBCurrentOnly->isEnabled())
    RBOpenFiles->setChecked(true);
  if (RBOpenFiles->isChecked() && !RBOpenFiles->isEnabled())
    RBDirectories->setChecked(true);
  // Needed after the chain, since setChecked does not emit the clicked signal that would otherwise
  // call it.
  DirEnable(RBDirectories->isChecked());
  CBSearchText->setFocus(Qt::OtherFocusReason);
  // With the whole text selected, typing replaces the proposal at once.
  CBSearchText->lineEdit()->selectAll();
}

// The options are written before they are checked, so Options can have changed even when the
// result is false.
bool TFGrepSearch::Confirm(TSearchOptions &Options) {
  for (QComboBox *box : {CBSearchText, CBReplaceText, CBFileMask})
    ComboBoxAddToHistory(box);
  AddFolderToHistory(CBDirectory);
  SaveFromForm(Options, this);
  // 3 stands for the folder search; the other places leave folder and file mask as saved.
  if (Options.GrepAction == 3) {
    Options.Filemask = Options.Filemask.trimmed();
    // An empty folder would become the root and search (or rewrite) the whole file system.
    if (Options.Directory.trimmed().isEmpty())
      return false;
    // cleanPath drops a trailing slash and resolves "..", then one slash is put back:
    // "/src/a/../b/" becomes "/src/b" and then "/src/b/". The root stays "/", because it already
    // ends with a slash.
    Options.Directory = QDir::cleanPath(Options.Directory);
    if (!Options.Directory.endsWith(u'/'))
      Options.Directory += u'/';
  }
  return !Options.SearchText.isEmpty();
}

// Cancelling returns before Confirm, so neither the histories nor Options change.
bool TFGrepSearch::ShowSearchDialog(TFEditForm *EditForm, TSearchOptions &Options) {
  Prepare(EditForm, Options);
  if (exec() != QDialog::Accepted)
    return false;
  return Confirm(Options);
}

void TFGrepSearch::BSelectClick() {
  QString start = FolderPathOf(CBDirectory);
  // An empty or vanished folder gives way to that of the active file, or to an empty start when
  // there is no editor.
  if (start.isEmpty() || !QFileInfo(start).isDir())
    start = editForm_ ? QFileInfo(editForm_->Pathname).absolutePath() : QString();
  const QString chosen = Dialogs().SelectFolder(LDirectory->text(), start, this);
  // An empty answer means no folder was chosen, and the dialog keeps its settings. A chosen folder
  // also switches the search to folders, even if another place was selected.
  if (!chosen.isEmpty()) {
    ShowFolderPath(CBDirectory, chosen);
    RBDirectories->setEnabled(true);
    RBDirectories->setChecked(true);
    DirEnable(true);
  }
  // The folder selection took the focus, so the dialog claims it back and puts it on the folder
  // box.
  activateWindow();
  CBDirectory->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- TFSearchAbort

TFSearchAbort::TFSearchAbort(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FSearchAbort"));
  // While a search runs the keyboard and the mouse are this window's: the documents it reads
  // and rewrites take no input meanwhile.
  setWindowModality(Qt::ApplicationModal);
  BSearchAbort = new QPushButton(this);
  BSearchAbort->setObjectName(QStringLiteral("BSearchAbort"));
  BSearchAbort->setText(QStringLiteral("Suche abbrechen"));
  connect(BSearchAbort, &QPushButton::clicked, this, &TFSearchAbort::BSearchAbortClick);
  resize(152, 42);
  SetLanguage();
}

// LNGAbortSearch must keep its "%s", the place where ShowWith puts the search text.
void TFSearchAbort::SetLanguage() {
  LNGAbortSearch = QStringLiteral("Suche nach \"%s\" abbrechen");
  if (!Configured::Exists())
    return;
  Configured::SetLanguageInForm(QStringLiteral("SearchAbort"), this);
  const QString v = Configured::LanguageSection(QStringLiteral("JDK-Help")).Values(QStringLiteral("LNGAbortSearch"));
  if (!v.isEmpty())
    LNGAbortSearch = v;
}

void TFSearchAbort::ShowWith(const QString &s) {
  // replace changes the string it is called on, so a copy is taken and the template keeps its "%s"
  // for the next search.
  const QString caption = QString(LNGAbortSearch).replace(QStringLiteral("%s"), s);
  BSearchAbort->setText(caption);
  const int w = BSearchAbort->fontMetrics().horizontalAdvance(caption);
  // The 32 extra pixels are 8 of margin on each side and 16 of room inside the button. A caption
  // of 200 gives a window of 232 and a button of 216 from x = 8 to 224.
  resize(w + 32, 42);
  BSearchAbort->setGeometry(8, 8, w + 16, 26);
  // Centred over the owner, which needs the final size and so comes after resize. Without an owner
  // the position is left alone.
  if (QWidget *owner = parentWidget())
    move(owner->mapToGlobal(owner->rect().center()) - rect().center());
  // show returns at once, so the caller goes on searching; clicks arrive when the search processes
  // events.
  show();
  raise();
  activateWindow();
  BSearchAbort->setFocus(Qt::OtherFocusReason);
}

// Keys that the focused button does not handle itself come up to this window.
void TFSearchAbort::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
    BSearchAbortClick();
    event->accept();
    return;
  default:
    QWidget::keyPressEvent(event);
  }
}

// Only raises the flag. The window stays until Execute hides it, and without an Engine the click
// does nothing.
void TFSearchAbort::BSearchAbortClick() {
  if (Engine)
    Engine->Aborting = true;
}
