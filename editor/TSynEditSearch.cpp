/*
 * Carries out the search's steps on an editor control and keeps the search objects that the
 * program shares. The search counts lines and columns from 1 and the control from 0, so the
 * adapter's methods convert on the way in and out. SearchOf keeps one adapter for each editor
 * until that editor is destroyed, and then has the regular-expression search forget it too.
 */
#include "editor/TSynEditSearch.h"

#include "config/store/Settings.h"
#include "config/store/TSettingsStore.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditEx.h"
#include "editor/core/TSearchOptions.h"

#include <QHash>
#include <QPointer>
#include <memory>

int TSynEditSearch::LineCount() const { return e_->LinesCount(); }
QString TSynEditSearch::Line(int line) const { return e_->Line(line - 1); }

void TSynEditSearch::GetCaret(int &line, int &column) const {
  line = e_->CaretY();
  column = e_->CaretX();
}

// The end column is the one after the last selected character: "abc" at the start of a line gives
// columns 1 and 4. Without a selection the arguments stay unchanged.
bool TSynEditSearch::GetSelection(int &l1, int &c1, int &l2, int &c2) const {
  if (!e_->hasSelectedText())
    return false;
  e_->getSelection(&l1, &c1, &l2, &c2);
  ++l1, ++c1, ++l2, ++c2;
  return true;
}

// The selection stays on one line, so length must not reach past its end.
void TSynEditSearch::Select(int line, int column, int length) {
  e_->setSelection(line - 1, column - 1, line - 1, column - 1 + length);
  e_->ensureLineVisible(line - 1);
}

void TSynEditSearch::ReplaceSelection(const QString &text) {
  ++Replaced;
  // Line breaks of the replacement become the editor's own.
  QString t = text;
  if (t.contains(u'\r') || t.contains(u'\n')) {
    const QString eol = e_->eolMode() == QsciScintilla::EolWindows ? QStringLiteral("\r\n")
                        : e_->eolMode() == QsciScintilla::EolMac   ? QStringLiteral("\r")
                                                                   : QStringLiteral("\n");
    // CR LF is reduced first, or its CR and LF would count as two breaks: "a\r\nb\rc" becomes
    // "a\nb\nc", and only then gets the editor's breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(QStringLiteral("\n"), eol);
  }
  e_->replaceSelectedText(t);
}

void TSynEditSearch::CollapseSelection(bool toStart) {
  if (!e_->hasSelectedText())
    return;
  int l1, c1, l2, c2;
  e_->getSelection(&l1, &c1, &l2, &c2);
  if (toStart)
    e_->setCursorPosition(l1, c1);
  else
    e_->setCursorPosition(l2, c2);
}

// The match's place is relative to the viewport, so it is mapped to the screen, along with the
// lower edge of its line.
TReplaceAnswer TSynEditSearch::ConfirmReplace(const QString &found, int line, int column) {
  TFConfirmReplace *ask = EditorSearch::ConfirmReplace(e_->window());
  QWidget *view = e_->viewport();
  const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
  const QPoint p = e_->RowColumnToPixels(QPoint(column, line));
  const QPoint screen = view->mapToGlobal(p);
  ask->PrepareShow(area, screen.x(), screen.y(), screen.y() + e_->LineHeight(), found);
  return ask->Ask();
}

void TSynEditSearch::NotFound(bool backwards) {
  if (OnNotFound)
    OnNotFound(backwards);
}

// Groups the replacements made up to EndUpdate into one undo step; each call needs its EndUpdate.
void TSynEditSearch::BeginUpdate() { e_->beginUndoAction(); }
void TSynEditSearch::EndUpdate() { e_->endUndoAction(); }

namespace EditorSearch {
namespace {
std::unique_ptr<TSearchOptions> options;
std::unique_ptr<TRegExSearch> regex;
QPointer<TFConfirmReplace> confirm;
QHash<TSynEditEx *, std::shared_ptr<TSynEditSearch>> searches;
} // namespace

// The settings are read only when the object is created; if there is no store at that moment, the
// defaults stay.
TSearchOptions &Options() {
  if (!options) {
    options = std::make_unique<TSearchOptions>();
    if (const TSettingsStore *store = ProgramSettings().Store())
      options->Load(*store);
  }
  return *options;
}

void SaveOptions() {
  if (TSettingsStore *store = ProgramSettings().Store(); options && store)
    options->SaveWindow(*store);
}

TRegExSearch *RegExSearch(bool create) {
  if (!regex && create)
    regex = std::make_unique<TRegExSearch>();
  return regex.get();
}

// The map owns the adapter. Callers get a borrowed pointer that ends with the editor, so they must
// not delete it.
TSynEditSearch *SearchOf(TSynEditEx *editor) {
  if (!editor)
    return nullptr;
  auto it = searches.find(editor);
  if (it != searches.end())
    return it->get();
  auto s = std::make_shared<TSynEditSearch>(editor);
  searches.insert(editor, s);
  // The editor goes: the search forgets it, so repeating never reaches a freed control.
  QObject::connect(editor, &QObject::destroyed, [editor] {
    // The editor serves only as a key here, as it is already being destroyed. take hands over the
    // map's reference, which keeps the adapter alive until Forget has returned.
    if (auto found = searches.take(editor); found && regex)
      regex->Forget(found.get());
  });
  return s.get();
}

TFConfirmReplace *ConfirmReplace(QWidget *owner) {
  // The guarded pointer turns null when the window is destroyed, so the next call creates another.
  if (!confirm)
    confirm = new TFConfirmReplace(owner);
  return confirm;
}

void SetLanguage() {
  if (confirm)
    confirm->SetLanguage();
}
} // namespace EditorSearch
