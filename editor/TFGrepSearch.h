#pragma once
// The dialog of search in files, "In Dateien": search text, replacement, options, where to
// search and, for folders, folder, file types and sub-folders; and the small window with one
// button that stops a running search.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TFEditForm;
class TFGrepResults;
class TSearchOptions;

class TFGrepSearch : public QDialog {
  Q_OBJECT
public:
  explicit TFGrepSearch(QWidget *parent = nullptr);

  QLabel *LSearch = nullptr, *LReplace = nullptr, *LSearchRegSearch = nullptr, *LDirectory = nullptr,
         *LFilemask = nullptr;
  QComboBox *CBSearchText = nullptr, *CBReplaceText = nullptr, *CBDirectory = nullptr, *CBFileMask = nullptr;
  QGroupBox *GBSearchOptions = nullptr, *GBWhere = nullptr, *GBDirectories = nullptr;
  QCheckBox *CBReplace = nullptr, *CBSearchCaseSensitive = nullptr, *CBSearchWholeWords = nullptr,
            *CBSearchRegSearch = nullptr, *CBInclude = nullptr;
  QRadioButton *RBCurrentOnly = nullptr, *RBOpenFiles = nullptr, *RBDirectories = nullptr;
  QPushButton *BSelect = nullptr, *BOK = nullptr, *BCancel = nullptr;

  // Fills the dialog for the active source editor (or none): its folder, its search proposal
  // and which places can be chosen. Apart from the modal show, for the tests.
  void Prepare(TFEditForm *EditForm, const TSearchOptions &Options);
  // Stores the confirmed dialog; false when there is nothing to search (an empty folder).
  bool Confirm(TSearchOptions &Options);
  // Prepare, show modally, Confirm; true when the search should run.
  bool ShowSearchDialog(TFEditForm *EditForm, TSearchOptions &Options);
  void DirEnable(bool New);
  void BSelectClick();
  void SetLanguage();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateControls();
  QPointer<TFEditForm> editForm_;
};

class TFSearchAbort : public QWidget {
  Q_OBJECT
public:
  explicit TFSearchAbort(QWidget *parent = nullptr);
  QPushButton *BSearchAbort = nullptr;
  QString LNGAbortSearch;
  QPointer<TFGrepResults> Engine;

  // Shown without blocking the search, as wide as its caption for the search text needs; it
  // takes the keyboard, and the other windows take no input while it shows.
  void ShowWith(const QString &s);
  void BSearchAbortClick();
  void SetLanguage();

protected:
  // Enter and Escape stop the search, as the button does.
  void keyPressEvent(QKeyEvent *event) override;
};
