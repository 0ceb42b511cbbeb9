// The source editor window's loading and saving: the file goes into the window's document,
// which reads and writes it; the window shows what the file asks of it (plain text for very
// long lines, word wrap, read-only) and takes its name.
#include "editor/TFEditForm.h"

#include "editor/EditorCommands.h"
#include "util/widgets/TDMImages.h"
#include "document/IStructureWindow.h"

#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"
#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "document/TTextDocuments.h"
#include "editor/TFObjectGenerator.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaScanner.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/SourceFile.h"
#include "util/Text.h"

#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include "editor/core/EditorTag.h"

QString TFEditForm::EncodingAsString(const QString &aEncoding) { return SourceFile::EncodingAsString(aEncoding); }

QString TFEditForm::LinebreakAsCtrls(const QString &s) { return SourceFile::LinebreakAsCtrls(s); }

bool TFEditForm::isPascal() const { return IsPascalFile(FileExtension); }

QString TFEditForm::LinebreakAsString() const { return Document->LinebreakAsString(); }

void TFEditForm::SetEncoding(const QString &aEncoding) { Document->SetEncoding(aEncoding); }

void TFEditForm::UpdateEolMode() {
  if (!Editor)
    return;
  const QString &lineBreak = Document->LineBreak;
  if (lineBreak == SourceFile::CRLF)
    Editor->setEolMode(QsciScintilla::EolWindows);
  else if (lineBreak == SourceFile::LF)
    Editor->setEolMode(QsciScintilla::EolUnix);
  else
    Editor->setEolMode(QsciScintilla::EolMac);
}

void TFEditForm::SetReadOnlyCaption() { SetCaption(Pathname + QStringLiteral(" (") + LNGWriteProtected + u')'); }

QString TFEditForm::EncodingOfLoaded(const QString &detected, bool ascii) {
  return TTextDocument::EncodingOfLoaded(detected, ascii);
}

void TFEditForm::TakeFileFacts(const QString &FileName, const SourceFile::TextFacts &facts) {
  // Beyond this the control needs seconds for every layout of such a line: refused, with why.
  if (facts.LongestLine > MaxLineOf(facts))
    throw EFileError(QString(LNGLinesTooLong)
                         .replace(QLatin1String("%s"), FileName)
                         .replace(QLatin1String("%d"), QString::number(MaxLineOf(facts))));
  // The highlighter comes before the text, so the control styles what it shows and not the
  // whole file at once. Lines longer than the control lays out quickly get no styling and no
  // word wrap: the file opens as plain text, and the status bar says why.
  PlainForLongLines = facts.LongestLine > LongLineOf(facts);
  SetHighlighter();
}

void TFEditForm::Open(const QString &FileName, const QString &Zustand) {
  openFailed_ = false;
  bool shared = false;
  try {
    FileExtension = SourceFile::ExtractFileExt(FileName).toLower();
    // A comparison of the file holds its document: the window shows that one. Its unsaved edits
    // stay as they are; without any the file is read again as the editor reads it.
    shared = ShareOpenDocument(FileName);
    const bool edited = shared && Document->Modified();
    const QFileInfo file(FileName);
    if (!edited && file.isFile() && file.size() > BackgroundLoadSize && file.size() <= SourceFile::MaxFileSize) {
      // Read off the GUI thread into the view's control: also a window opened behind the others
      // gets its view now, so that no big file is read while the program waits.
      MakeDeferredView();
      OpenInBackground(FileName, Zustand);
      return;
    }
    if (edited)
      TakeFileFacts(FileName, Document->Facts);
    else
      Document->Load(FileName, [&](const SourceFile::TextFacts &facts) { TakeFileFacts(FileName, facts); });
    const SourceFile::TextFacts &facts = Document->Facts;
    Pathname = FileName;
    if (ViewDeferred()) {
      // A window behind the others shows its document when it is first shown. Files that tell
      // the user something at once (long lines, binary data) and Java files, whose window kind
      // is read from the text now, get their view at once.
      if (facts.LongestLine <= LongLineOf(facts) && !facts.Nul && !isJava()) {
        SetCaption(FileName);
        deferredState_ = Zustand;
        showWhenMade_ = true;
        // Parsed when the model is asked for or the window comes to the front.
        if (isPascal()) {
          setNeedsParsing(true);
          parseLater_ = true;
        }
        JoinTabs();
        return;
      }
      MakeDeferredView();
    }
    ShowDocument(Zustand);
  } catch (const Exception &e) {
    if (shared) {
      // The document stays the comparison's, as it was; the window holds none.
      ShowTextDocument(DocumentHost()->TextDocuments().Make());
      Pathname = QString();
    }
    openFailed_ = Pathname.isEmpty();
    LogExceptionSilent(e, QStringLiteral("TFEditForm.Open: ") + FileName);
    MessageDlg(e.Message, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
  }
}

void TFEditForm::OpenInBackground(const QString &FileName, const QString &Zustand) {
  Pathname = FileName;
  PlainForLongLines = false;
  SetHighlighter();
  // Nothing is typed into a text that is still coming.
  Editor->setReadOnly(true);
  New(FileName);
  connect(
      Document.get(), &TTextDocument::Loaded, this, [this, Zustand] { BackgroundLoadEnded(Zustand); },
      Qt::SingleShotConnection);
  Document->LoadInBackground(FileName,
                             [this, FileName](const SourceFile::TextFacts &facts) { TakeFileFacts(FileName, facts); });
  EditorStatusChange(scAll);
  DocumentHost()->StatusMessage(FileName + u' ' + LNGLoading, 0);
}

void TFEditForm::BackgroundLoadEnded(const QString &Zustand) {
  Editor->setReadOnly(false);
  if (!Document->LoadError.isEmpty()) {
    LogExceptionSilent(Document->LoadError, QStringLiteral("TFEditForm.Open: ") + Pathname);
    // the line said the file was coming: now it says why it does not
    DocumentHost()->StatusMessage(Document->LoadError, 2);
    MessageDlg(Document->LoadError, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
    // No window without its file stays behind.
    Close();
    return;
  }
  DocumentHost()->StatusMessage(QString(), 0);
  FrameType = 0; // the window kind of a Java file is read from its text, here now
  // The text came while the user or the start's records chose what stands in front: a window
  // behind the others shows its text there and is entered only when it is brought forward.
  const bool lock = Lockenter;
  Lockenter = lock || !InFront();
  try {
    ShowDocument(Zustand);
  } catch (...) {
    Lockenter = lock;
    throw;
  }
  Lockenter = lock;
}

void TFEditForm::ShowDocument(const QString &Zustand) {
  const SourceFile::TextFacts &facts = Document->Facts;
  const bool longLines = facts.LongestLine > LongLineOf(facts), binary = facts.Nul;
  UpdateEolMode();
  bool tooBigToWrap = false;
  if (!longLines && facts.LongestExpanded > TSynEditEx::WrapLength) {
    // The control wraps the whole text in the background and again after each change of its
    // width: beyond a size that costs more than a user can bear, the file opens unwrapped.
    tooBigToWrap = Editor->TextLength() > MaxWrapSize;
    if (!tooBigToWrap && !Editor->WordWrap())
      SBWordWrapClick();
  }
  New(Pathname);
  if (longLines)
    DocumentHost()->StatusMessage(facts.LongestLine > LongLine ? LNGLongLines : LNGLongLinesNonAscii, 0);
  else if (tooBigToWrap)
    DocumentHost()->StatusMessage(LNGTooBigToWrap, 0);
  if (Document->ReadOnly) {
    Editor->setReadOnly(true);
    SetReadOnlyCaption();
  }
  if (binary)
    MessageDlg(QString(LNGBinaryFile).replace(QLatin1String("%s"), Pathname), TMsgDlgType::mtWarning, mbOK,
               TMsgDlgBtn(0), this);
  SizeStatusBar();
  if (EditorSettings().GUICodeFolding && getFrameTypFromModel() > 1)
    Editor->CollapseFoldRange(1);
  if (isPascal()) {
    setNeedsParsing(true);
    parseLater_ = true;
    ParseWhenInFront();
  } else if (isJava())
    setNeedsParsing(true); // parsed in the background at the next idle time
  QString state = Zustand;
  setState(state);
  EditorStatusChange(scAll);
  // A document changed while it had no view (a file gone meanwhile) shows its mark.
  if (GetModified())
    NotifyChanged();
}

void TFEditForm::MakeView() {
  QMdiArea *panel = DocumentHost()->DocumentPanel();
  QMdiSubWindow *front = panel ? panel->activeSubWindow() : nullptr;
  // Made for whoever reached for it: the document in front stays there, and this one is
  // entered only when it is brought to the front.
  const bool lock = Lockenter;
  Lockenter = true;
  SetUp();
  if (showWhenMade_) {
    showWhenMade_ = false;
    try {
      ShowDocument(deferredState_);
    } catch (const Exception &e) {
      LogExceptionSilent(e, QStringLiteral("TFEditForm.Open: ") + Pathname);
    }
  }
  deferredState_.clear();
  Lockenter = lock;
  if (front && panel && front != Frame())
    panel->setActiveSubWindow(front);
}

void TFEditForm::Save(bool MitBackup) {
  if (Document->ReadOnly || Document->Loading())
    return;
  // A change made outside that the user kept off the window ("Nein" to reading it in) is not
  // written over without a question.
  if (!MayWriteOverFile())
    return;
  const TTextDocument::TSaveResult result = Document->Save(MitBackup, this);
  Saved(result, Pathname);
}

bool TFEditForm::Saved(TTextDocument::TSaveResult result, const QString &path) {
  IDocumentHost *host = DocumentHost();
  if (result != TTextDocument::TSaveResult::Written) {
    // The document stays modified.
    if (result == TTextDocument::TSaveResult::Declined)
      host->StatusMessage(path + u' ' + LNGNotSaved, 0);
    return false;
  }
  TFFormular::SetModified(false);
  host->StatusMessage(Pathname + u' ' + LNGSaved, 0);
  EditorStatusChange(scModified);
  return true;
}

void TFEditForm::SaveAs(const QString &Filename) {
  if (Document->Loading())
    return;
  // The window takes the new name only once the file is written: a failed write keeps its old
  // name, path, tab and modified mark. The old file is never touched.
  const TTextDocument::TSaveResult result = Document->SaveAs(Filename, this);
  if (result != TTextDocument::TSaveResult::Written) {
    Saved(result, TTextDocument::InSourceFolder(Filename));
    return;
  }
  const QString path = Document->Pathname;
  Pathname = path;
  NotifyChanged();
  if (Editor)
    Editor->setReadOnly(false);
  Saved(result, path);
  try {
    SetCaption(path);
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFEditForm.Caption: ") + path);
  }
  const QString before = FileExtension;
  FileExtension = SourceFile::ExtractFileExt(path).toLower();
  SetHighlighter();
  SetToolButtons();
  if (FileExtension != before) {
    // The outline is the new kind's: none for a kind without one, the old kind's neither in
    // the structure window nor in the tree it is shown from again; a Pascal text is parsed anew.
    if (TVFileStructure)
      TVFileStructure->clear();
    if (InFront() && StructureWindow())
      StructureWindow()->Clear();
    parseLater_ = isPascal();
    if (isPascal() || isJava())
      setNeedsParsing(true);
    ParseWhenInFront();
  }
}

void TFEditForm::SaveIn(const QString &Dir) { SaveAs(Dir + QFileInfo(Pathname).fileName()); }

bool TFEditForm::ReloadFromDisk() {
  if (!Editor) {
    Document->Reload();
    return true;
  }
  const int x = Editor->CaretX(), y = Editor->CaretY(), top = Editor->TopLine();
  if (Document->Reload()) {
    Editor->SetTopLine(top);
    Editor->SetCaretXY(x, y);
  }
  // Taken also after a failure: the question comes back only with a further change.
  return true;
}

TReloadHooks TFEditForm::ReloadHooks() {
  return Document->ReloadHooks(this, [this] { return ReloadFromDisk(); });
}

int TFEditForm::getFrameTypFromModel() {
  if (FrameType != 0 || (FileExtension != QLatin1String(".java") && FileExtension != QLatin1String(".~ava")))
    return FrameType;
  // The kind of window class the file's class extends, by its short name.
  TJavaScanner scanner;
  scanner.Init(TFileProvider::TextStream(TFileProvider::WithCRLF(Document->Text())));
  QString extends = scanner.getExtends();
  extends = extends.left(extends.indexOf(u'<') < 0 ? extends.size() : extends.indexOf(u'<'));
  extends = extends.mid(extends.lastIndexOf(u'.') + 1);
  static const std::pair<const char *, int> kinds[] = {
      {"Application", 8}, {"JApplet", 7}, {"JDialog", 6}, {"JFrame", 5}, {"Applet", 4}, {"Dialog", 3}, {"Frame", 2}};
  FrameType = 1;
  for (const auto &[name, kind] : kinds)
    if (extends == QLatin1String(name))
      FrameType = kind;
  return FrameType;
}

namespace {
// Frees an editor whose file could not be opened, with its frame in the document panel, so that
// no empty window without a tab stays behind; the selected tab's document comes back to the front.
void FreeHalfOpened(TFEditForm *e) {
  TFFormular *f = e;
  if (QMdiSubWindow *frame = f->Frame())
    delete frame; // takes the form with it
  else
    delete f;
  if (TFFormular *selected = DocumentHost()->getSelectedTabForm())
    selected->OpenWindow();
}
} // namespace

TFEditForm *TFEditForm::OpenInNewWindow(const QString &Pathname, const QString &State) {
  IDocumentHost *host = DocumentHost();
  TFEditForm *e = nullptr;
  try {
    e = new TFEditForm(host->MainWindow());
    e->Open(Pathname, State);
  } catch (const Exception &ex) {
    if (e)
      FreeHalfOpened(e);
    ErrorMsg(ex.Message);
    return nullptr;
  }
  if (e->OpenFailed()) {
    FreeHalfOpened(e); // the editor has shown the error
    return nullptr;
  }
  return e;
}

void RegisterEditorKind() {
  TDocumentKind kind;
  kind.Tag = TagEditor;
  kind.FormType = QStringLiteral("%E%");
  kind.OpensOtherFiles = true;
  kind.RestatesOpenWindow = true;
  kind.Factory = [](const QString &path, const QString &state) -> TFFormular * {
    return TFEditForm::OpenInNewWindow(path, state);
  };
  kind.CodeTemplate = [](const QString &name, int number) {
    return FObjectGenerator ? FObjectGenerator->GetTemplate(name, number) : QString();
  };
  // The main window's Edit items that work on the lines of the source editor in front: enabled
  // while its view is in front and no tool window has the keyboard.
  const auto inFront = [] { return qobject_cast<TFEditForm *>(DocumentHost()->getSelectedTabForm()); };
  const auto enabled = [] {
    const auto *e = qobject_cast<TFEditForm *>(DocumentHost()->ActiveDocument());
    return GetActiveFormTag() == TagEditor && e && e->Editor;
  };
  const auto lines = [&](TCommand id, void (TFEditForm::*run)(), TMenuEntry entry) {
    return TKindCommand{id,
                        [inFront, run](TFFormular *from) {
                          auto *e = from ? qobject_cast<TFEditForm *>(from) : inFront();
                          if (e)
                            (e->*run)();
                        },
                        enabled, std::move(entry)};
  };
  const QString edit = QStringLiteral("MIEdit");
  kind.Commands = {
      lines(EditorCommand::Unindent, &TFEditForm::Unindent,
            {edit, QStringLiteral("MIUnindent"), QStringLiteral("Ausr&ücken"), QStringLiteral("Strg+Umsch+U"),
             TImage::Unindent}),
      lines(EditorCommand::Indent, &TFEditForm::Indent,
            {edit, QStringLiteral("MIIndent"), QStringLiteral("Ei&nrücken"), QStringLiteral("Strg+Umsch+I"),
             TImage::Indent}),
      lines(EditorCommand::StructuredIndent, &TFEditForm::SBStructureIndentClick,
            {edit, QStringLiteral("MIStructuredIndent"), QStringLiteral("Strukturiert einrü&cken"),
             QStringLiteral("Strg+Alt+I"), std::nullopt, true}),
      lines(EditorCommand::CommentOnOff, &TFEditForm::SBCommentClick,
            {edit, QStringLiteral("MICommentOnOff"), QStringLiteral("Ein-/Auskommen&tieren"), QStringLiteral("Strg+K"),
             TImage::Comment}),
  };
  // The special copies of the selection; the editor in front enables them itself (UpdateState).
  const auto copy = [&](TCommand id, const char *format, const char *name, const QString &caption,
                        const QString &shortcut = QString()) {
    TKindCommand c{id,
                   [inFront, format](TFFormular *from) {
                     auto *e = from ? qobject_cast<TFEditForm *>(from) : inFront();
                     if (e)
                       e->CopySpecial(QString::fromLatin1(format));
                   },
                   nullptr,
                   {QStringLiteral("MICopy"), QString::fromLatin1(name), caption, shortcut}};
    c.EnabledByDocument = true;
    return c;
  };
  kind.Commands += {
      copy(EditorCommand::CopyRTF, "RTF", "MICopyRTF", QStringLiteral("&RTF"), QStringLiteral("Strg+Alt+C")),
      copy(EditorCommand::CopyRtfNumbered, "RTFNumbered", "MICopyRtfNumbered", QStringLiteral("RTF n&ummeriert")),
      copy(EditorCommand::CopyHTML, "HTML", "MICopyHTML", QStringLiteral("&HTML")),
      copy(EditorCommand::CopyHTMLAsText, "HTMLAsText", "MICopyHTMLAsText", QStringLiteral("HTML als &Text")),
      copy(EditorCommand::CopyNumbered, "Numbered", "MICopyNumbered", QStringLiteral("Nu&mmeriert")),
  };
  // The Edit menu's commands on the editor in front.
  kind.ViewCommands = {
      ViewCommandOf(TCommand::Undo, &TFEditForm::Undo),
      ViewCommandOf(TCommand::Redo, &TFEditForm::Redo),
      ViewCommandOf(TCommand::Cut, &TFEditForm::CutToClipboard),
      ViewCommandOf(TCommand::CopyNormal, &TFEditForm::CopyToClipboard),
      ViewCommandOf(TCommand::Paste, &TFEditForm::PasteFromClipboard),
      ViewCommandOf(TCommand::Search, &TFEditForm::Search),
      ViewCommandOf(TCommand::SearchAgain, &TFEditForm::SearchAgain),
      ViewCommandOf(TCommand::Replace, &TFEditForm::Replace),
      ViewCommandOf<TFEditForm>(TCommand::Export, &TFEditForm::Export, [](TFEditForm &e) { return e.CanExport(); }),
  };
  kind.GotoStructureLine = [](TFFormular &f, int line) {
    if (auto *e = qobject_cast<TFEditForm *>(&f))
      e->GotoStructureLine(line);
  };
  // The Java classes of the text, for the class editor's lists.
  kind.CollectClasses = [](TFFormular &f, StringList &names) {
    if (auto *e = qobject_cast<TFEditForm *>(&f))
      e->CollectClasses(&names);
  };
  kind.MayWriteFileUnasked = [](TFFormular &f) {
    auto *e = qobject_cast<TFEditForm *>(&f);
    return !e || e->MayWriteFileUnasked();
  };
  kind.SetOptions = [](TFFormular &f) {
    if (auto *e = qobject_cast<TFEditForm *>(&f))
      e->SetOptions();
  };
  DocumentKinds().Register(kind);
}
