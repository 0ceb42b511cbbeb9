// The main window's new documents with their default names, saving one or all documents, the
// Save As dialogs of the four savable kinds with their checks, and the export of source text.
#include "shell/DocumentSaving.h"

#include "shell/TFJava.h"

#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"
#include "document/TTextDocument.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "platform/Dialogs.h"
#include "shell/ShellConfig.h"
#include "shell/TExtDialogs.h"
#include "shell/TTabBar.h"
#include "structogram/TFStructogram.h"
#include "util/Paths.h"
#include "util/SourceFile.h"
#include "util/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace {

QString WithoutExtension(const QString &path) {
  const int slash = int(path.lastIndexOf(u'/'));
  const int dot = int(path.lastIndexOf(u'.'));
  return dot > slash ? path.left(dot) : path;
}

// Only "Yes" of the overwrite question goes on.
bool MayOverwrite(const QString &path) {
  return MessageDlg(ShellConfig::LNGFileAlreadyExists().replace(QLatin1String("%s"), path), TMsgDlgType::mtConfirmation,
                    mbYes | mbNo | mbCancel) == mrYes;
}

// A document writes over an existing file only when it loaded or saved that file itself, or
// when the user agrees.
bool MayWriteOwnFile(TFFormular *f) { return DocumentKinds().MayWriteFileUnasked(*f) || MayOverwrite(f->Pathname); }

} // namespace

// --- new documents ---

QString TDocumentSaving::getFilename(const QString &Extension) {
  const QString folder = WithTrailingDelimiter(TFFormular::NewDocumentFolder());
  for (int n = 1;; ++n) {
    const QString name = folder + ShellConfig::LNGFile() + QString::number(n) + Extension;
    bool open = false;
    for (TFFormular *f : J.TDIFormsList)
      open = open || f->Pathname.compare(name, Qt::CaseInsensitive) == 0;
    // A file on disk keeps its name: a new document must never write over it.
    if (!open && !QFileInfo::exists(name))
      return name;
  }
}

void TDocumentSaving::MINewClick(int tag) {
  MenuUpdateLock menus(&J);
  const QString ext = tag == 2 ? QStringLiteral(".txt") : tag == 3 ? QStringLiteral(".html") : QStringLiteral(".pas");
  (new TFEditForm(&J))->New(getFilename(ext));
}

bool TDocumentSaving::NamedNewDiagram(TFFormular *Created, TFFormular *Previous) {
  const QPointer<TFFormular> previous(Previous);
  const QPointer<TFFormular> created(Created);
  SaveAsOfKind(Created);
  if (created && !created->Pathname.isEmpty())
    return true;
  if (created) {
    if (QMdiSubWindow *frame = created->Frame())
      delete frame;
    else
      delete created.data();
  }
  // The tab bar chose a neighbour when the new tab went; the one in front before comes back.
  if (previous && J.TDIFormsList.contains(previous)) {
    if (const int tab = J.GibTab(previous->Number); tab >= 0)
      J.myTabBar->setCurrentIndex(tab);
    previous->OpenWindow();
  } else if (TFFormular *selected = J.getSelectedTabForm()) {
    selected->OpenWindow();
  }
  return false;
}

void TDocumentSaving::SBStructogramClick() {
  MenuUpdateLock menus(&J);
  TFFormular *previous = J.getActiveForm();
  auto *s = new TFStructogram(&J);
  if (!NamedNewDiagram(s, previous))
    return;
  s->New();
  s->Save(false);
}

TFEditForm *TDocumentSaving::NeuesFenster(bool Hidden) {
  TFEditForm *e = new TFEditForm(&J);
  if (!e)
    return nullptr;
  TFFormular *f = e;
  if (Hidden)
    e->Hide();
  EditorSaveAs(f, Hidden);
  if (f->Pathname.isEmpty()) {
    delete f;
    return nullptr;
  }
  e->New(f->Pathname);
  return e;
}

void TDocumentSaving::FixiereFenster(bool WithHidden) {
  FixierteFenster.clear();
  if (WithHidden) {
    FixierteFenster = J.TDIFormsList;
    return;
  }
  for (int i = 0; i < J.myTabBar->count(); ++i)
    if (TFFormular *f = J.getTabForm(i))
      FixierteFenster.append(f);
}

// --- saving ---

bool TDocumentSaving::SaveAsOfKind(TFFormular *Formular) {
  if (Formular->TextDocument()) {
    EditorSaveAs(Formular, false);
    return true;
  }
  const TDocumentKind::TFileType type = DocumentKinds().SaveAsType(*Formular);
  if (type.Filter.isEmpty())
    return false;
  DiagramSaveAs(Formular, type);
  return true;
}

bool TDocumentSaving::DoSave(TFFormular *Formular, bool WithBackup) {
  if (!Formular)
    return true;
  if (Formular->DefaultFilename()) {
    const QPointer<TFFormular> f(Formular);
    // Closing a changed new document asks, as for any changed file: "Nein" gives its text up,
    // "Abbrechen" keeps it open (and the program with it).
    if (Formular->Modified() && Formular->ClosingDown()) {
      const QString question = QString(J.LNGNewNotSaved).replace(QLatin1String("%s"), Formular->Pathname) + u' ' +
                               TFFormular::LNGCloseLosesEdits;
      const int answer = MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, mbYes, &J);
      if (answer == mrNo) {
        Formular->GiveUpChanges();
        return true;
      }
      if (answer != mrYes) {
        KeptOpenByUser = true;
        return false;
      }
    }
    writeFailed_ = cancelled_ = false;
    // A cancelled or refused Save As leaves the changes under the default name: not saved.
    if (SaveAsOfKind(Formular)) {
      const bool saved = !writeFailed_ && (!f || !(f->DefaultFilename() && f->Modified()));
      // At the program's end the Save As is the last offer: cancelling its dialog does not stop
      // the end. A name it could not write or a refused name keeps the document.
      if (!saved && cancelled_ && f && J.IsClosing()) {
        f->GiveUpChanges();
        return true;
      }
      return saved;
    }
  }
  if (!MayWriteOwnFile(Formular))
    return true;
  const QPointer<TFFormular> f(Formular);
  f->Save(WithBackup);
  const bool written = !f || !f->Modified();
  if (f && written)
    J.FollowSavedFile(f);
  return written;
}

void TDocumentSaving::MISaveClick() { DoSave(J.getActiveForm(), ShellConfig::BAKFiles()); }

void TDocumentSaving::MISaveAllClick() {
  FixiereFenster(true);
  const QList<TFFormular *> docs = FixierteFenster;
  for (TFFormular *f : docs)
    if (J.TDIFormsList.contains(f))
      DoSave(f, ShellConfig::BAKFiles());
  J.Menus.MISave->setEnabled(false);
  J.Menus.TBSave->setEnabled(false);
}

void TDocumentSaving::MISaveAsClick() {
  MenuUpdateLock menus(&J);
  if (TFFormular *f = J.getActiveForm())
    SaveAsOfKind(f);
}

void TDocumentSaving::EditorSaveAs(TFFormular *Formular, bool Hidden) {
  TTextDocument *doc = Formular ? Formular->TextDocument() : nullptr;
  if (!doc || Formular->AlreadySavedAs)
    return;
  if (!Hidden)
    J.WechsleZumFenster(Formular->Number);
  TExtSaveDialog dlg(&J, doc->EncodingChoice(), ShellConfig::LNGEncoding() + u':');
  dlg.Title = J.LNGSaveAs;
  // Every Pascal extension, the document's own first: a name typed without one keeps it.
  const QString own = SourceFile::ExtractFileExt(Formular->Pathname).toLower();
  QStringList pascal = QString::fromLatin1(PascalFileMasks).split(u';');
  if (pascal.removeOne(QStringLiteral("*") + own))
    pascal.prepend(QStringLiteral("*") + own);
  const QString masks = pascal.join(u';');
  dlg.Filter = QStringLiteral("Pascal (") + masks + QStringLiteral(")|") + masks +
               QStringLiteral("|HTML (*.html)|*.html;*.htm|Text (*.txt)|*.txt|") + ShellConfig::LNGAll() +
               QStringLiteral(" (*.*)|*.*");
  const QString defaultExt = own.size() > 1 ? own : QStringLiteral(".pas");
  dlg.DefaultExt = defaultExt.mid(1);
  const QString proposed = Formular->GetSaveAsName();
  dlg.FileName = proposed;
  // A kind with no entry of its own (Java) is offered among all files, whose entry adds the
  // document's extension to a name typed without one, not the first entry's ".pas".
  const int fitting = FilterIndexOf(dlg.Filter, proposed);
  dlg.FilterIndex = fitting > 0 || own.size() <= 1 ? qMax(1, fitting) : int(dlg.Filter.count(u'|') + 1) / 2;
  dlg.InitialDir = TFFormular::DialogStartFolder(proposed);
  if (!dlg.Execute()) {
    cancelled_ = true;
    return;
  }
  QFileInfo chosen(dlg.FileName);
  QString name = chosen.path() + u'/' + chosen.fileName().remove(u' ');
  name = AddDefaultExtension(name, dlg.Filter, defaultExt, dlg.FilterIndex);
  if (name.compare(proposed, Qt::CaseInsensitive) == 0)
    name = proposed;
  TFFormular *other = J.GibTDIFensterTyp(name, QStringLiteral("%E%"));
  if (other && other != Formular && !other->DocVisible()) {
    other->Close();
    other = nullptr;
  }
  // The whole file name counts: a name that is only an extension (".pas") is refused too.
  const QString fileName = QFileInfo(name).fileName();
  const QString base = QFileInfo(name).completeBaseName();
  const QString jfm = WithoutExtension(name) + QStringLiteral(".jfm");
  if (!fileName.isEmpty() && (IsDigit(fileName[0]) || IsWordBreakChar(fileName[0]))) {
    ErrorMsg(J.LNGInvalidClassname + QStringLiteral(": ") + base);
  } else if (other && other != Formular) {
    MessageDlg(ShellConfig::LNGFileAlreadyOpen().replace(QLatin1String("%s"), name), TMsgDlgType::mtInformation, mbOK);
  } else if (IsReadOnlyFile(name)) {
    ErrorMsg(name + u' ' + J.WriteProtectedText());
  } else if (IsReadOnlyFile(jfm)) {
    ErrorMsg(jfm + u' ' + J.WriteProtectedText());
  } else {
    // Also the document's own name asks when the file on disk is not the one it loaded.
    const bool foreign = name != Formular->Pathname || !Formular->WatchedFile().Age().isValid();
    if (QFileInfo::exists(name) && foreign && !MayOverwrite(name))
      return;
    const QString encoding = doc->EncodingChoice();
    if (!dlg.Codierung.isEmpty())
      doc->SetEncoding(dlg.Codierung);
    if (auto *e = qobject_cast<TFEditForm *>(Formular))
      e->SaveAs(name);
    // The editor takes the name only once the file is written; it has shown why it was not.
    if (Formular->Pathname != name) {
      doc->SetEncoding(encoding);
      writeFailed_ = true;
      return;
    }
    ShellConfig::SetSourcepath(FolderOf(name));
    J.RearrangeFileHistory(name);
  }
}

void TDocumentSaving::DiagramSaveAs(TFFormular *Form, const TDocumentKind::TFileType &Type) {
  if (!Form)
    return;
  TExtSaveDialog dlg(&J);
  dlg.Title = J.LNGSaveAs;
  dlg.Filter = Type.Filter + ShellConfig::LNGAll() + QStringLiteral(" (*.*)|*.*");
  const QString proposed = Form->GetSaveAsName();
  dlg.FileName = proposed;
  dlg.FilterIndex = 1;
  dlg.InitialDir = TFFormular::DialogStartFolder(proposed);
  if (!dlg.Execute()) {
    cancelled_ = true;
    return;
  }
  const QString name = AddDefaultExtension(dlg.FileName, dlg.Filter, Type.Extension, dlg.FilterIndex);
  if (J.GibTDIFensterTyp(name, Form->getFormType())) {
    MessageDlg(ShellConfig::LNGFileAlreadyOpen().replace(QLatin1String("%s"), name), TMsgDlgType::mtInformation, mbOK);
    return;
  }
  if (QFileInfo::exists(name) && !MayOverwrite(name))
    return;
  ShellConfig::SetSourcepath(FolderOf(name));
  // A name that could not be written is not taken: the document stays with its own file. The
  // mark tells a failed write also of a diagram that had no changes.
  const QString old = Form->Pathname;
  const bool wasModified = Form->Modified();
  Form->Pathname = name;
  Form->SetModified(true);
  Form->Save(true);
  if (Form->Modified()) {
    writeFailed_ = true;
    Form->Pathname = old;
    Form->SetModified(wasModified);
    return;
  }
  J.RenameTabAndWindow(Form->Number, name);
  J.RearrangeFileHistory(name);
  Form->SetCaption(name);
  J.UpdateCaption();
}

// --- export ---

void TDocumentSaving::MIExportClick() {
  MenuUpdateLock menus(&J);
  if (TFFormular *f = J.getActiveForm())
    DocumentKinds().RunViewCommand(*f, TCommand::Export);
}
