// Opening, reloading and saving a structogram window's file, its puzzle variants and a write-protected file.
#include "structogram/TFStructogram.h"

#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "structogram/StructogramConfig.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "util/Paths.h"
#include "util/SourceFile.h"
#include "util/Text.h"
#include "util/widgets/WaitCursor.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <thread>
#include <utility>

namespace {
// A file from this size is read on a thread of its own, while the window's thread goes on
// answering (painting, its timers; no input until the file is read).
constexpr qint64 kReadAsideBytes = 1 << 20;

bool ReadAside(TStructogramDocument &doc, const QString &path) {
  WaitCursor wait;
  bool ok = false;
  QEventLoop loop;
  std::thread reader([&] {
    ok = doc.LoadFromFile(path);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  reader.join();
  return ok;
}
} // namespace

bool TFStructogram::Open(const QString &aPathname, TStructogramDocument *read) {
  CloseEdit(true);
  FreeAllDiagrams();
  Doc.ErrorText.clear();
  bool ok = true;
  if (read) {
    Doc.TakeFrom(*read);
  } else if (QFileInfo(aPathname).size() >= kReadAsideBytes) {
    TStructogramDocument aside;
    aside.Font = Doc.Font;
    aside.FontColor = Doc.FontColor;
    aside.PuzzleMode = Doc.PuzzleMode;
    ok = ReadAside(aside, aPathname);
    Doc.TakeFrom(aside);
  } else {
    ok = Doc.LoadFromFile(aPathname);
  }
  if (!ok) {
    ErrorMsg(Doc.ErrorText.isEmpty() ? aPathname : aPathname + QStringLiteral(": ") + Doc.ErrorText);
    // The window never joined the tabs; it goes without touching the file history.
    IDocumentHost *host = DocumentHost();
    host->ForgetDocument(this);
    if (TFFormular *selected = host->getSelectedTabForm(); selected && selected != this)
      selected->OpenWindow();
    if (Frame())
      Frame()->hide();
    hide();
    (Frame() ? static_cast<QObject *>(Frame()) : this)->deleteLater();
    return false;
  }
  // One picture widget each, the canvas sized once; what is shown is drawn when it is painted.
  for (TStrList *d : std::as_const(Doc.Diagrams))
    NewImage(d);
  UpdateCanvasSize();
  ShowStart();
  SetPuzzleMode(Doc.PuzzleMode);
  setFont(Doc.Font);
  Pathname = aPathname;
  OwnFile = aPathname;
  NoteDiskAge();
  Registered();
  SetModified(false);
  if (!rereading_) {
    Enter();
    setFocus();
  }
  ReadOnly = IsReadOnlyFile(aPathname);
  // The main window's commands are the active document's.
  if (!rereading_ || InFront())
    UpdateState();
  return true;
}

bool TFStructogram::ReloadFromDisk() {
  // Read aside first: a file that cannot be read leaves the window as it is, and the one read
  // is the one shown.
  TStructogramDocument probe;
  if (!probe.LoadFromFile(Pathname)) {
    ErrorMsg(probe.ErrorText.isEmpty() ? Pathname : Pathname + QStringLiteral(": ") + probe.ErrorText);
    return false;
  }
  rereading_ = true;
  const bool read = Open(Pathname, &probe);
  rereading_ = false;
  return read;
}

void TFStructogram::FormCloseQuery(bool &CanClose) {
  CanClose = true;
  if (!Modified() || AlreadySavedAs)
    return;
  CloseEdit(true);
  closing_ = true;
  const bool written = DocumentHost()->DoSave(this, true);
  closing_ = false;
  // A save that failed or was cancelled keeps the window, so nothing is lost.
  if (!written || Modified()) {
    CanClose = false;
    return;
  }
  AlreadySavedAs = true;
}

bool TFStructogram::AskOverwrite(const QString &path) {
  return MessageDlg(StructogramConfig::LNGFileAlreadyExists().replace(QLatin1String("%s"), path),
                    TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel) == mrYes;
}

bool TFStructogram::WriteTo(const QString &path, bool backup) {
  try {
    SourceFile::WriteFile(path, Doc.FileBytes(), backup);
    if (path == Pathname) {
      OwnFile = path;
      NoteDiskAge();
    }
    return true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return false;
  }
}

void TFStructogram::SavePuzzleVariants() {
  const QString base =
      WithTrailingDelimiter(QFileInfo(Pathname).absolutePath()) + QFileInfo(Pathname).completeBaseName();
  IDocumentHost *host = DocumentHost();
  const auto variant = [&](int mode, const QString &word) -> TFStructogram * {
    const QString file = base + word + QStringLiteral(".jsg");
    auto *open = qobject_cast<TFStructogram *>(GibTDIFensterTyp(*host, file, QStringLiteral("%S%")));
    // A file of that name that no window of ours shows may be someone's work.
    if (!open && QFileInfo::exists(file) && !AskOverwrite(file))
      return nullptr;
    Doc.PuzzleMode = mode;
    const bool written = WriteTo(file, false);
    Doc.PuzzleMode = 1;
    if (!written)
      return nullptr;
    if (open) {
      open->Open(file); // the window shows the new variant instead of saving its old one over it
      return open;
    }
    if (host->OpenFile(file))
      host->RearrangeFileHistory(file);
    return qobject_cast<TFStructogram *>(GibTDIFensterTyp(*host, file, QStringLiteral("%S%")));
  };
  variant(2, LNGMedium);
  variant(3, LNGHard);
  if (TFStructogram *veryHard = variant(4, LNGVeryHard)) {
    veryHard->MakeVeryHard();
    veryHard->Save(false);
  }
  const QString easy = base + LNGEasy + QStringLiteral(".jsg");
  const QPointer<TFFormular> showsEasy = GibTDIFensterTyp(*host, easy, QStringLiteral("%S%"));
  if (!showsEasy && QFileInfo::exists(easy) && !AskOverwrite(easy))
    return; // the document keeps its name and stays modified
  Doc.PuzzleMode = 1;
  if (!WriteTo(easy, false))
    return;
  Pathname = easy;
  OwnFile = easy;
  // The file is the document's own now: only a later write by someone else is news.
  NoteDiskAge();
  // Another window of the file shows what was written over it, as the variants' windows do.
  if (showsEasy && showsEasy != this)
    showsEasy->TakeWrittenFile();
  SetCaption(easy);
  NotifyChanged();
  host->RearrangeFileHistory(easy);
  SetModified(false);
  OpenWindow();
}

void TFStructogram::Save(bool MitBackup) {
  CloseEdit(true);
  if (PuzzleMode() == 1 && !QFileInfo(Pathname).completeBaseName().contains(LNGEasy, Qt::CaseInsensitive)) {
    SavePuzzleVariants();
    return;
  }
  if (ReadOnly && Pathname == OwnFile) {
    SaveReadOnly();
    return;
  }
  if (!MayWriteOverFile())
    return;
  if (!WriteTo(Pathname, MitBackup))
    return;
  SetModified(false);
  if (ReadOnly) {
    // Saved under another name: the new file is the window's own and may be written.
    ReadOnly = false;
    UpdateState();
  }
}

// The write-protected file stays as it is: the changes go under another name, or, when the
// window closes, the user may give them up, so that a closing never hangs on this file.
void TFStructogram::SaveReadOnly() {
  IDocumentHost *host = DocumentHost();
  const bool closing = closing_ || host->IsClosing();
  const QString text = QString(closing ? LNGReadOnlyClose : LNGReadOnlySave).replace(QLatin1String("%s"), Pathname);
  const int answer = MessageDlg(text, TMsgDlgType::mtConfirmation, closing ? mbYes | mbNo | mbCancel : mbYes | mbNo);
  if (answer == mrYes) {
    OpenWindow(); // Save As works on the active document
    host->RunCommand(TCommand::SaveAs);
  } else if (answer == mrNo && closing) {
    GiveUpChanges();
  }
}
