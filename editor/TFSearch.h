#pragma once
// The search and replace dialogs of one editor, "Suchen" and "Ersetzen", and the question
// before a replacement, "Ersetzen bestätigen". The options travel between the dialogs and the
// search options by the controls' "Tag" property, so one pair of routines serves every dialog.
#include "editor/core/TTextSearch.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TRadioGroup;
class TSearchOptions;
class TSynEditEx;

class QBoxLayout;

// An editable combo box of a history (no completion, no insertion on Enter) with its Tag.
QComboBox *NewHistoryComboBox(QWidget *parent, const char *name, int tag = 0);
// "OK" (default, accepts) and "Abbrechen" (rejects), right-aligned at the end of layout.
void AddOkCancelButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel);

// Sets every control with a Tag from its option; controls of other tags are left alone.
void LoadToForm(const TSearchOptions &options, QWidget *form);
// Reads every tagged control back into its option, then settles the confirm rule.
void SaveFromForm(TSearchOptions &options, QWidget *form);
// A folder box shows its path shortened with "..." to its width and keeps the whole path, which
// FolderPathOf reads back; AddFolderToHistory puts the whole path at the top of the history.
void ShowFolderPath(QComboBox *box, const QString &path);
QString FolderPathOf(QComboBox *box);
void AddFolderToHistory(QComboBox *box);

class TFSearch : public QDialog {
  Q_OBJECT
public:
  explicit TFSearch(QWidget *parent = nullptr);

  QLabel *LSearch = nullptr, *LSearchRegSearch = nullptr;
  QComboBox *CBSearchText = nullptr;
  TRadioGroup *RGSearchDirection = nullptr;
  QGroupBox *GBSearchOptions = nullptr;
  QCheckBox *CBSearchCaseSensitive = nullptr, *CBSearchWholeWords = nullptr, *CBSearchFromCursor = nullptr,
            *CBSearchSelectionOnly = nullptr, *CBSearchRegSearch = nullptr;
  QPushButton *BOK = nullptr, *BCancel = nullptr;
  // The replace dialog's own controls.
  QLabel *LReplace = nullptr;
  QComboBox *CBReplaceText = nullptr;

  // Fills the dialog for the editor, shows it modally and, when it is confirmed, moves the
  // texts to the top of their histories and stores the controls into the options. False when
  // it was cancelled: then neither the options nor the editor changed.
  bool ShowSearchDialog(TSynEditEx *Editor, TSearchOptions &Options);
  // The steps before and after the modal show, apart for the tests.
  void Prepare(TSynEditEx *Editor, const TSearchOptions &Options);
  void Confirm(TSearchOptions &Options);
  // Translates the dialog and sizes it to its texts.
  void SetLanguage();

protected:
  TFSearch(QWidget *parent, bool withReplace);
  // The dialog's sections of the language file.
  virtual void Translate();
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateControls(bool withReplace);
};

class TFReplace : public TFSearch {
  Q_OBJECT
public:
  explicit TFReplace(QWidget *parent = nullptr);
  bool ShowReplaceDialog(TSynEditEx *Editor, TSearchOptions &Options) { return ShowSearchDialog(Editor, Options); }

protected:
  void Translate() override;
};

class TFConfirmReplace : public QDialog {
  Q_OBJECT
public:
  explicit TFConfirmReplace(QWidget *parent = nullptr);

  QLabel *IImage = nullptr, *LConfirmation = nullptr;
  QPushButton *BYes = nullptr, *BNo = nullptr, *BCancel = nullptr, *BReplaceAll = nullptr;
  QString LNGReplaceText;

  // The question for the found text, and the window next to the match: centred over the
  // editor's rectangle when it is as wide, else at X (kept inside); above the line when the
  // line lies in the lower third, else below it. Screen coordinates.
  void PrepareShow(const QRect &AEditorRect, int X, int Y1, int Y2, const QString &AReplaceText);
  // Shows it modally; the buttons' answers.
  TReplaceAnswer Ask();
  void SetLanguage();

private:
  TReplaceAnswer answer_ = TReplaceAnswer::Cancel;
};
