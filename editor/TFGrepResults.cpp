/*
 * Runs a search or replace in files and fills the tree with the hits. Execute hands the options to
 * a TFolderSearch and wires its callbacks: OpenText and SetOpenText reach the texts of open
 * editors, OnFile passes each result to AddFile, and Aborted processes pending events and reports
 * whether to stop. AddFile keeps the running counts, which Statistic copies into count_ at the
 * end, so that CountText can word them again after a language change. Because events run during a
 * search, editors, the tree and the abort window are held through QPointer and tested before use.
 */
#include "editor/TFGrepResults.h"
#include "platform/MessageTexts.h"

#include "config/Configured.h"
#include "document/IDocumentHost.h"
#include "document/TOpenDocuments.h"
#include "editor/TFEditForm.h"
#include "editor/TFGrepSearch.h"
#include "editor/TGrepResultsModel.h"
#include "editor/TSynEditEx.h"
#include "editor/core/TFolderSearch.h"
#include "editor/core/TSearchOptions.h"
#include "platform/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/StringList.h"
#include "util/Text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTreeView>
#include "editor/core/EditorTag.h"

namespace {

// The open source editors, in the order they were opened. Their texts are read only where a
// file is searched, so an editor still to be built stays so.
QList<TFEditForm *> openEditors() {
  QList<TFEditForm *> out;
  // A form needs both the editor tag and a successful cast; a tagged form of another class is left
  // out.
  for (TFFormular *f : DocumentHost()->Documents())
    if (f->FormTag == TagEditor)
      if (auto *e = qobject_cast<TFEditForm *>(f))
        out << e;
  return out;
}

// Replaces an open editor's text in one edit, keeping its view where it was.
void setEditorText(TFEditForm *f, const QString &text) {
  TSynEditEx *e = f->Editor;
  // The view is read before SetText, since replacing the whole text can move both the caret and
  // the first visible line.
  const int top = e->TopLine(), x = e->CaretX(), y = e->CaretY();
  e->SetText(text, true);
  f->SetModified(true);
  e->SetTopLine(top);
  e->SetCaretXY(x, y);
}

} // namespace

TFGrepResults::TFGrepResults(QTreeView *TreeView, QObject *parent) : QObject(parent), tvResults(TreeView) {
  if (tvResults)
    tvResults->setRootIsDecorated(true);
  SetLanguage();
}

// Gives null once the tree is gone, so callers test the result. A model of another kind is
// replaced, and the new one is a child of the tree, which deletes it.
TGrepResultsModel *TFGrepResults::Results() {
  if (!tvResults)
    return nullptr;
  if (auto *m = qobject_cast<TGrepResultsModel *>(tvResults->model()))
    return m;
  auto *m = new TGrepResultsModel(tvResults);
  tvResults->setModel(m);
  return m;
}

// The German texts are set first and stay wherever no translation is found. A translation must
// keep the order of the placeholders, because CountText fills them from left to right.
void TFGrepResults::SetLanguage() {
  LNGSearch = QStringLiteral("Durchsuche");
  LNGStillSearching = QStringLiteral("Die Suche läuft noch!");
  LNGOccurrences = QStringLiteral("%d Fundstellen in %d von insgesamt %d Dateien");
  LNGOccurrence = QStringLiteral("%d Fundstelle in %d von insgesamt %d Dateien");
  LNGAborted = QStringLiteral("Abgebrochen: %d Fundstellen in %d von %d bisher durchsuchten Dateien");
  LNGAbortedOne = QStringLiteral("Abgebrochen: %d Fundstelle in %d von %d bisher durchsuchten Dateien");
  LNGOccurrencesInOneFile = QStringLiteral("%d Fundstellen in %d von insgesamt %d Datei");
  LNGOccurrenceInOneFile = QStringLiteral("%d Fundstelle in %d von insgesamt %d Datei");
  LNGAbortedInOneFile = QStringLiteral("Abgebrochen: %d Fundstellen in %d von %d bisher durchsuchten Datei");
  LNGAbortedOneInOneFile = QStringLiteral("Abgebrochen: %d Fundstelle in %d von %d bisher durchsuchten Datei");
  LNGLastSearched = QStringLiteral("zuletzt %s");
  if (!Configured::Exists())
    return;
  const StringList &lines = Configured::LanguageSection(QStringLiteral("GrepResults"));
  // Each field is paired with its key, so a new text needs a default above and an entry here. An
  // empty or absent value leaves the default.
  for (auto [field, key] :
       {std::pair{&LNGSearch, "LNGSearch"}, std::pair{&LNGStillSearching, "LNGStillSearching"},
        std::pair{&LNGOccurrences, "LNGOccurrences"}, std::pair{&LNGOccurrence, "LNGOccurrence"},
        std::pair{&LNGAborted, "LNGAborted"}, std::pair{&LNGAbortedOne, "LNGAbortedOne"},
        std::pair{&LNGOccurrencesInOneFile, "LNGOccurrencesInOneFile"},
        std::pair{&LNGOccurrenceInOneFile, "LNGOccurrenceInOneFile"},
        std::pair{&LNGAbortedInOneFile, "LNGAbortedInOneFile"},
        std::pair{&LNGAbortedOneInOneFile, "LNGAbortedOneInOneFile"}, std::pair{&LNGLastSearched, "LNGLastSearched"}}) {
    const QString v = lines.Values(QString::fromLatin1(key));
    if (!v.isEmpty())
      *field = v;
  }
}

void TFGrepResults::ShowStatus(const QString &text) {
  if (OnStatus)
    OnStatus(text);
}

// Empties the tree and the hit counts only. FileCount, lastFile_ and errors_ are reset by Execute,
// and count_ stays, so the last count can still be shown.
void TFGrepResults::DeleteSearchResults() {
  if (TGrepResultsModel *m = Results())
    m->Clear();
  hits_ = filesWithHits_ = 0;
  unnamed_.clear();
}

// Takes over the result of one searched file. Files without hits or with an error still raise
// FileCount, but only files with hits get a node.
void TFGrepResults::AddFile(TGrepFileResult &r) {
  ++FileCount;
  lastFile_ = r.FileName;
  if (!r.Error.isEmpty())
    errors_ << r.Error + u'\n' + MessageTexts::Format("LNGSearchedFileNotOpened", {r.FileName});
  TGrepResultsModel *m = Results();
  if (r.Hits.isEmpty() || !m)
    return;
  if (r.Unnamed)
    unnamed_.insert(r.FileName);
  // The size has to be read before the hit list is moved into the model below.
  hits_ += int(r.Hits.size());
  ++filesWithHits_;
  m->AddFile(r.FileName, std::move(r.Hits));
  // The file just added is the model's last row, hence its count less one.
  tvResults->expand(m->index(m->FileCount() - 1, 0));
}

void TFGrepResults::Execute(TFEditForm *Current, const TSearchOptions &o) {
  // Events processed during a search can lead back here, so a second call is turned away before it
  // touches the state of the first.
  if (Searching) {
    MessageDlg(LNGStillSearching, TMsgDlgType::mtInformation, mbOK);
    return;
  }
  // Puts the state back on every way out, including an exception from an invalid expression. It
  // must come after the cursor and Searching are set, because its destructor undoes both.
  struct Reset {
    TFGrepResults *r;
    ~Reset() {
      r->Searching = false;
      QApplication::restoreOverrideCursor();
      if (r->SearchAbort)
        r->SearchAbort->hide();
      if (r->tvResults)
        r->tvResults->setUpdatesEnabled(true);
    }
  };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Searching = true;
  Reset reset{this};
  FileCount = 0;
  lastFile_.clear();
  errors_.clear();
  DeleteSearchResults();
  Aborting = false;

  TGrepParams params;
  params.Replace = o.Replace;
  params.WholeWords = o.WholeWords;
  params.ReplaceText = o.ReplaceText;
  // Built after the reset guard: if the expression is refused here, the old results are already
  // gone but cursor and flags are restored.
  TFolderSearch search(TSearchPattern(o.SearchText, o.RegEx, o.CaseSensitive), params);

  // Events are processed during the search: an editor may close meanwhile.
  QHash<QString, QPointer<TFEditForm>> byPath;
  QList<QPointer<TFEditForm>> editors;
  for (TFEditForm *e : openEditors()) {
    editors << e;
    // With two editors of one path the later one replaces the earlier in the hash, while the list
    // keeps both.
    byPath.insert(e->Pathname, e);
  }
  // The current editor wins over another editor of the same path.
  if (Current)
    byPath.insert(Current->Pathname, Current);
  // Returns false when no live editor holds the path; a closed editor leaves a null pointer in the
  // hash.
  search.OpenText = [&](const QString &path, QString &text) {
    TFEditForm *e = byPath.value(path).data();
    // The text as it stands now: the user may have typed while earlier files were searched.
    return e && OpenDocuments::EditorText(path, e, text);
  };
  search.SetOpenText = [&](const QString &path, const QString &text) {
    if (TFEditForm *e = byPath.value(path).data())
      setEditorText(e, text);
  };
  QElapsedTimer shown;
  shown.start();
  search.OnFile = [&](TGrepFileResult &r) {
    AddFile(r);
    // The status line is renewed at most about every 100 ms, so many small files do not spend
    // their time on it.
    if (shown.elapsed() > 100) {
      ShowStatus(LNGSearch + QStringLiteral(": ") + r.FileName);
      shown.restart();
    }
  };
  // The tree draws the hits found so far while events are processed, and not between.
  search.Aborted = [this] {
    // Painting is switched on just for processEvents and off again afterwards. The pointer is
    // tested twice because the events may destroy the tree.
    if (tvResults)
      tvResults->setUpdatesEnabled(true);
    QCoreApplication::processEvents();
    if (tvResults)
      tvResults->setUpdatesEnabled(false);
    if (DocumentHost()->IsClosing())
      Aborting = true;
    return Aborting;
  };
  if (tvResults)
    tvResults->setUpdatesEnabled(false);

  // 1 searches the current editor, 2 the open editors, and everything else the folder.
  switch (o.GrepAction) {
  case 1:
    if (Current && byPath.value(Current->Pathname)) {
      ShowStatus(LNGSearch + QStringLiteral(": ") + Current->Pathname);
      TGrepFileResult r = search.SearchFile(Current->Pathname);
      AddFile(r);
    }
    break;
  case 2:
    if (SearchAbort)
      SearchAbort->ShowWith(o.SearchText);
    // Lets the abort window appear and takes a click on it before the first file is searched.
    QCoreApplication::processEvents();
    for (const QPointer<TFEditForm> &e : editors) {
      if (Aborting)
        break;
      // The editor was closed while events were processed for an earlier one.
      if (!e)
        continue;
      // Two editors of one path: each is searched in its turn.
      byPath.insert(e->Pathname, e);
      ShowStatus(LNGSearch + QStringLiteral(": ") + e->Pathname);
      TGrepFileResult r = search.SearchFile(e->Pathname);
      AddFile(r);
      // Called for its effect, processing events and updating Aborting; the loop tests the flag at
      // its next turn.
      search.Aborted();
    }
    break;
  default:
    if (SearchAbort)
      SearchAbort->ShowWith(o.SearchText);
    QCoreApplication::processEvents();
    if (!Aborting) // stopped already while the abort window came up
      search.Run(o.Directory, o.Filemask, o.IncludeSubdirs);
    break;
  }
  // The boxes that tell the outcome come above the documents, not under the abort window.
  if (SearchAbort)
    SearchAbort->hide();
  if (tvResults)
    tvResults->setUpdatesEnabled(true);
  Statistic(o.SearchText);
  // At most 20 messages are shown: with 25 errors the box holds the first 20 and a closing "...".
  if (!errors_.isEmpty())
    ErrorMsg(errors_.mid(0, 20).join(QStringLiteral("\n\n")) +
             (errors_.size() > 20 ? QStringLiteral("\n...") : QString()));
}

void TFGrepResults::Statistic(const QString &searchText) {
  if (TGrepResultsModel *m = Results())
    m->ShowCounts();
  if (hits_ == 0 && OnNotFound)
    OnNotFound(searchText);
  // A copy of the counts, so that ShowCountAgain does not depend on the running fields.
  count_ = {hits_, filesWithHits_, FileCount, Aborting, lastFile_};
  countShown_ = CountText();
  ShowStatus(countShown_);
}

void TFGrepResults::ShowCountAgain() {
  countShown_ = CountText();
  ShowStatus(countShown_);
}

QString TFGrepResults::CountText() const {
  // one hit and one file take the singular
  const QString *const texts[2][2][2] = {
      {{&LNGOccurrences, &LNGOccurrencesInOneFile}, {&LNGOccurrence, &LNGOccurrenceInOneFile}},
      {{&LNGAborted, &LNGAbortedInOneFile}, {&LNGAbortedOne, &LNGAbortedOneInOneFile}}};
  // The indexes are stopped, one hit, one file searched. A finished search with 1 hit in 1 of 5
  // files takes [0][1][0], "1 Fundstelle in 1 von insgesamt 5 Dateien".
  QString s = *texts[count_.aborted ? 1 : 0][count_.hits == 1 ? 1 : 0][count_.total == 1 ? 1 : 0];
  for (int n : {count_.hits, count_.files, count_.total}) {
    // Each turn fills the first placeholder still left; a text with fewer than three ends the loop
    // early.
    const qsizetype at = s.indexOf(QStringLiteral("%d"));
    if (at < 0)
      break;
    s.replace(at, 2, QString::number(n));
  }
  // How far a stopped search got: the last file it searched.
  if (count_.aborted && !count_.lastFile.isEmpty()) {
    QString last = LNGLastSearched;
    const qsizetype at = last.indexOf(QStringLiteral("%s"));
    if (at >= 0)
      last.replace(at, 2, count_.lastFile);
    s += QStringLiteral(", ") + last;
  }
  return s;
}

void TFGrepResults::OpenSource(const QModelIndex &Node) {
  if (!Node.isValid() || !OnOpenFile)
    return;
  // A hit's parent is its file node; a node without a parent is the file node itself.
  const QModelIndex fileNode = Node.parent().isValid() ? Node.parent() : Node;
  if (const QString path = fileNode.data(TGrepResultsModel::FileRole).toString(); unnamed_.contains(path)) {
    MessageDlg(FileNames::Refusal(path), TMsgDlgType::mtError, mbOK);
    return;
  }
  if (const QModelIndex file = Node.parent(); file.isValid()) {
    const QString path = file.data(TGrepResultsModel::FileRole).toString();
    const int line = Node.data(TGrepResultsModel::LineRole).toInt();
    const int s = Node.data(TGrepResultsModel::SPosRole).toInt(), e = Node.data(TGrepResultsModel::EPosRole).toInt();
    OnOpenFile(path, s, line);
    if (auto *f = qobject_cast<TFEditForm *>(GibTDIFensterTyp(path, QStringLiteral("%E%"))))
      f->Editor->setSelection(line - 1, s - 1, line - 1, e - 1);
    return;
  }
  OnOpenFile(Node.data(TGrepResultsModel::FileRole).toString(), 1, 1);
}
