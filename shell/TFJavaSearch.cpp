// The main window's search commands: the search and replace dialogs of the active editor, the
// search operation that repeats without a dialog, the not-found notice, search in files with
// its results in the messages window, and the go-to-line and character dialogs.
#include "shell/TFJava.h"

#include "editor/TFEditForm.h"
#include "editor/TFGotoLine.h"
#include "editor/TFGrepResults.h"
#include "editor/TFGrepSearch.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditEx.h"
#include "editor/TSynEditSearch.h"
#include "editor/core/TSearchOptions.h"
#include "platform/Dialogs.h"
#include "shell/TFMessages.h"
#include "util/Text.h"

#include <QComboBox>
#include <QModelIndex>
#include "compare/core/TextDiffTag.h"

namespace {

// A failing expression is shown, never thrown through the event loop.
template <class F> void reportingRegExErrors(F &&f) {
  // Only ERegExError is caught here; any other exception passes on to the caller. After a failing
  // expression the call returns normally, so a caller that must know whether f finished has to set
  // a flag as f's last step.
  try {
    f();
  } catch (const ERegExError &e) {
    ErrorMsg(e.Message);
  }
}

} // namespace

// A widget that is not a TSynEditEx casts to null, and both paths return at once on null. Again
// passes false for replacing, so a repeat after a replace run only searches.
void TFJava::SearchText(QWidget *TextControl, TSearchStep Step) {
  auto *editor = qobject_cast<TSynEditEx *>(TextControl);
  if (Step == TSearchStep::Again)
    DoSearchReplaceText(editor, false);
  else
    ShowSearchReplaceDialog(editor, Step == TSearchStep::Replace);
}

void TFJava::ShowSearchReplaceDialog(TSynEditEx *Editor, bool AReplace) {
  if (!Editor)
    return;
  // A reference to the shared options: what is changed here is what DoSearchReplaceText reads, now
  // and on a later repeat.
  TSearchOptions &o = EditorSearch::Options();
  bool confirmed;
  if (AReplace) {
    if (!FReplace)
      FReplace = new TFReplace(this);
    confirmed = FReplace->ShowReplaceDialog(Editor, o);
  } else {
    if (!FSearch)
      FSearch = new TFSearch(this);
    confirmed = FSearch->ShowSearchDialog(Editor, o);
  }
  if (!confirmed)
    return;
  bool prepared = true;
  if (o.RegEx) {
    // Stays false when PrepareRegSearch throws, so an expression that failed to prepare is
    // reported but not run.
    prepared = false;
    TSynEditSearch *s = EditorSearch::SearchOf(Editor);
    // Set here because DoSearchReplaceText leaves its regular expression branch before it reaches
    // its own assignment of this handler.
    s->OnNotFound = [this, Editor](bool backwards) { NotFound(Editor, backwards); };
    reportingRegExErrors([&] {
      EditorSearch::RegExSearch(true)->PrepareRegSearch(s, o);
      prepared = true;
    });
  }
  if (prepared)
    DoSearchReplaceText(Editor, AReplace);
  // A later repeat goes on from the cursor, whatever start this run used. A cancelled dialog
  // returns earlier and leaves the option as it was.
  o.fFromCursor = true;
}

void TFJava::DoSearchReplaceText(TSynEditEx *Editor, bool AReplace) {
  if (!Editor)
    return;
  TSearchOptions &o = EditorSearch::Options();
  TSynEditSearch *s = EditorSearch::SearchOf(Editor);
  s->Replaced = 0;
  if (o.RegEx) {
    // Repeating goes on in the editor of the last preparation; before one, nothing happens.
    if (TRegExSearch *rx = EditorSearch::RegExSearch(false)) {
      // The prepared search may belong to another editor than the one passed in, so the count is
      // reset and read on its own search object, not on s.
      auto *searched = dynamic_cast<TSynEditSearch *>(rx->Editor());
      if (searched)
        searched->Replaced = 0;
      // An expression error ends inside the wrapper, so replacements counted before it are still
      // reported below.
      reportingRegExErrors([&] { rx->DoRegSearchReplace(AReplace); });
      if (AReplace && searched)
        ReportReplaced(searched->Replaced);
    }
    return;
  }
  s->OnNotFound = [this, Editor](bool backwards) { NotFound(Editor, backwards); };
  PlainSearchReplace(*s, o, AReplace);
  if (AReplace)
    ReportReplaced(s->Replaced);
}

void TFJava::ReportReplaced(int Count) {
  // A replacement run tells how much it changed, also after "Alles ersetzen" without a question.
  if (Count > 0)
    StatusMessage(
        QString(Count == 1 ? LNGReplaced1 : LNGReplaced).replace(QStringLiteral("%d"), QString::number(Count)), 0);
}

void TFJava::NotFound(TSynEditEx *Editor, bool Backwards) {
  // The selection is collapsed before the notice opens, through a temporary search object on the
  // same editor.
  if (Editor)
    TSynEditSearch(Editor).CollapseSelection(Backwards);
  MessageDlg(QString(LNGSearchTextNotFound).replace(QStringLiteral("%s"), EditorSearch::Options().SearchText),
             TMsgDlgType::mtInformation, mbOK, TMsgDlgBtn(0), this);
}

void TFJava::MISearchInFilesClick() {
  // The dialog, the abort window and the results object are created together, so this one test
  // stands for all three.
  if (!FGrepSearch) {
    FGrepSearch = new TFGrepSearch(this);
    FSearchAbort = new TFSearchAbort(this);
    FGrepResults = new TFGrepResults(FMessages ? FMessages->TVSearch : nullptr, this);
    FGrepResults->SearchAbort = FSearchAbort;
    FSearchAbort->Engine = FGrepResults;
    FGrepResults->OnStatus = [](const QString &text) {
      if (FMessages)
        FMessages->StatusMessage(text, 0);
    };
    FGrepResults->OnNotFound = [this](const QString &text) {
      MessageDlg(QString(LNGSearchTextNotFound).replace(QStringLiteral("%s"), text), TMsgDlgType::mtInformation, mbOK,
                 TMsgDlgBtn(0), this);
    };
    FGrepResults->OnOpenFile = [this](const QString &path, int column, int line) {
      ChangeWindowWithPositioning(path, column, line, false);
    };
    if (FMessages)
      FMessages->OpenResult = [this](const QModelIndex &node) {
        if (FGrepResults)
          FGrepResults->OpenSource(node);
      };
  }
  // The results keep a pointer to the tree they fill; it is renewed before each search in case the
  // messages window now has another one.
  if (FMessages && FGrepResults->tvResults != FMessages->TVSearch)
    FGrepResults->tvResults = FMessages->TVSearch;
  // May be null: the search in files also runs without an active editor.
  TFEditForm *active = getActiveEditor();
  TSearchOptions &o = EditorSearch::Options();
  if (!FGrepSearch->ShowSearchDialog(active, o))
    return;
  if (FMessages) {
    FMessages->ShowIt();
    FMessages->SetMinHeight(200);
  }
  reportingRegExErrors([&] { FGrepResults->Execute(active, o); });
}

void TFJava::MIGotoLineClick() {
  TFFormular *f = getActiveForm();
  if (!f || !(getActiveEditor() || GetActiveFormTag() == TagTextDiff))
    return;
  if (!FGotoLine)
    FGotoLine = new TFGotoLine(this);
  // A line of 0 or below is ignored even when the dialog was accepted.
  if (FGotoLine->exec() == QDialog::Accepted && FGotoLine->Line > 0)
    f->GotoLine(FGotoLine->Line);
}

void TFJava::MIUnicodeClick() {
  TFEditForm *e = getActiveEditor();
  if (!e)
    return;
  if (!FUnicode)
    FUnicode = new TFUnicode(this);
  // The dialog object is reused, so the entry of the last time is cleared first.
  FUnicode->CBUnicode->setCurrentText(QString());
  if (FUnicode->exec() == QDialog::Accepted)
    e->PutText(QString(FUnicode->UnicodeChar) + u'|');
}

void TFJava::SetSearchLanguage() {
  if (FSearch)
    FSearch->SetLanguage();
  if (FReplace)
    FReplace->SetLanguage();
  EditorSearch::SetLanguage();
  if (FGrepSearch)
    FGrepSearch->SetLanguage();
  if (FSearchAbort)
    FSearchAbort->SetLanguage();
  // The messages line keeps no result in the language before: the count of the search in files
  // is said again in the new one, any other passing message goes.
  const QString line = FMessages ? FMessages->StatusText() : QString();
  // Compared before SetLanguage changes the results' texts. The test for an empty line keeps an
  // empty count from matching an empty line.
  const bool countShown = FGrepResults && !line.isEmpty() && line == FGrepResults->CountShown();
  if (FGrepResults)
    FGrepResults->SetLanguage();
  // countShown is true only when FGrepResults exists, so no further null test is needed. Otherwise
  // a line is cleared only at status 0; one with another status stays.
  if (countShown)
    FGrepResults->ShowCountAgain();
  else if (FMessages && !line.isEmpty() && FMessages->Status() == 0)
    FMessages->StatusMessage(QString(), 0);
  if (FGotoLine)
    FGotoLine->SetLanguage();
}
