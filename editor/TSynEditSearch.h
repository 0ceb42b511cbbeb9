#pragma once
// The editor control as the step-wise search sees it, and the single instances that the
// dialogs, the main window and search in files share: the search options, the regular-
// expression search and the replace question.
#include "editor/core/TTextSearch.h"

#include <functional>

class TFConfirmReplace;
class TSearchOptions;
class TSynEditEx;
class QWidget;

class TSynEditSearch : public ISearchEditor {
public:
  explicit TSynEditSearch(TSynEditEx *editor) : e_(editor) {}
  TSynEditEx *Editor() const { return e_; }
  // Runs when nothing (more) is found; the main window's not-found notice.
  std::function<void(bool backwards)> OnNotFound;
  // The replacements made since it was last cleared.
  int Replaced = 0;

  int LineCount() const override;
  QString Line(int line) const override;
  void GetCaret(int &line, int &column) const override;
  bool GetSelection(int &line1, int &column1, int &line2, int &column2) const override;
  void Select(int line, int column, int length) override;
  void ReplaceSelection(const QString &text) override;
  void CollapseSelection(bool toStart) override;
  // The question window next to the match, placed for the editor's area on the screen.
  TReplaceAnswer ConfirmReplace(const QString &found, int line, int column) override;
  void NotFound(bool backwards) override;
  void BeginUpdate() override;
  void EndUpdate() override;

private:
  TSynEditEx *e_;
};

namespace EditorSearch {
// The one set of search options; read from the settings on first use.
TSearchOptions &Options();
// Writes them to the settings (at shutdown).
void SaveOptions();
// The one regular-expression search, created on first use; none before.
TRegExSearch *RegExSearch(bool create);
// The search that belongs to an editor: remembered for repeating a regular-expression search.
TSynEditSearch *SearchOf(TSynEditEx *editor);
// The replace question, created on first use with the owner given then.
TFConfirmReplace *ConfirmReplace(QWidget *owner);
// Language change of what has been created.
void SetLanguage();
} // namespace EditorSearch
