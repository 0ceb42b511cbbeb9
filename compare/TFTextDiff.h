#pragma once
// The text-compare document: two files side by side (or one above the other), their
// differences in colour with filler rows so that matching lines stand on the same row,
// navigation from difference to difference, block copies to the other side, a view of only
// the differing rows, editing and saving of both files.
#include "compare/core/TLinesCopy.h"
#include "document/TFFormular.h"

#include <QColor>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class TDiff;
class TSynEditExDiff;

class TFTextDiff : public TFFormular {
  Q_OBJECT
public:
  explicit TFTextDiff(QWidget *AOwner = nullptr);
  ~TFTextDiff() override;

  TDiff *Diff = nullptr;
  TLinesCopy Lines1, Lines2; // the compare copies: the sides as loaded or last saved
  TSynEditExDiff *CodeEdit1 = nullptr, *CodeEdit2 = nullptr;
  QColor addClr, modClr, delClr, DefaultClr;
  bool NurUnterschiede = false;
  int linesAdd = 0, linesMod = 0, linesDel = 0;
  bool IgnoreCase = false, IgnoreBlanks = false;
  bool FilesCompared = false;
  int Nr = 1; // the side a single chosen file goes to

  QString LNGPercentage, LNGNoDifferences, LNGAdd, LNGMod, LNGDel, LNGCopyBlockLeft, LNGCopyBlockRight,
      LNGCopyBlockDown, LNGCopyBlockUp;
  QString LNGAdd1, LNGMod1, LNGDel1; // the counts of a single line
  QString LNGOpenFile;               // the open dialog's title

  // Starts the window with up to two source editor windows' files.
  void New(TFFormular *F1, TFFormular *F2);
  void ChooseFiles(TFFormular *F1);
  // One file into side Nr, or two into both sides.
  void Open(const QString &Filename);
  void Open(const QString &Filename1, const QString &Filename2);
  void Compare();
  void DisplayDiffs();
  void ZeigeDiffStatus();
  void ZeigeDateinamen();
  void DoSaveBoth();
  void SaveSide(TSynEditExDiff *Side, bool MitBackup);
  // The focused side: side 1 when it has the focus (or had it last), else side 2.
  TSynEditExDiff *GibCodeEdit() const;
  void SetFilesCompared(bool value);
  void SyncScroll(TSynEditExDiff *Sender);
  void SideEntered(TSynEditExDiff *Side);
  QLabel *StatusPanel(int i) const { return i >= 0 && i < 8 ? StatusPanels[i] : nullptr; }
  bool Comparing() const;

  // --- commands ---
  void NextClick();
  void PrevClick();
  void CopyBlockRightClick();
  void CopyBlockLeftClick();
  void TBDiffsOnlyClick();
  void HorzSplitClick();
  void TBSourcecodeClick();
  void TBCompareClick();
  void TBIgnoreCaseClick();
  void TBIgnoreBlanksClick();
  void TBParagraphClick();
  bool Stacked() const { return stacked_; }

  // --- the document-window operations ---
  void FormCloseQuery(bool &CanClose) override;
  void Save(bool MitBackup) override;
  // Into the side the user works in.
  bool TakeChosenFile(const QString &Pathname) {
    Open(Pathname);
    return true;
  }
  void SetFont(const QFont &aFont) override;
  QFont GetFont() override;
  void SetFontSize(int Delta) override;
  void Search();
  void SearchAgain();
  void Replace();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void Undo();
  void Redo();
  void GotoLine(int i) override;
  QString getFormType() override { return QStringLiteral("%D%"); }
  void SetLanguage() override;
  void ChangeStyle() override;
  void UpdateState() override;

  // Controls, named as the language file addresses them.
  QToolBar *ToolBar = nullptr;
  QAction *TBClose = nullptr, *TBView = nullptr, *TBNext = nullptr, *TBPrev = nullptr, *TBSourcecode = nullptr,
          *TBCompare = nullptr, *TBDiffsOnly = nullptr, *TBCopyBlockLeft = nullptr, *TBCopyBlockRight = nullptr,
          *TBIgnoreCase = nullptr, *TBIgnoreBlanks = nullptr, *TBParagraph = nullptr;
  QSplitter *PMain = nullptr;
  QWidget *PLeft = nullptr, *PRight = nullptr;
  QLabel *PCaptionLeft = nullptr, *PCaptionRight = nullptr;
  QStatusBar *StatusBar = nullptr;
  QLabel *StatusPanels[8] = {};
  QMenu *PopUpEditor = nullptr;
  QAction *MIUndo = nullptr, *MIRedo = nullptr, *MICut = nullptr, *MICopy = nullptr, *MIPaste = nullptr,
          *MIClose = nullptr;

protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

private:
  void CreateControls();
  void CreateToolBar();
  void CreatePopupMenu();
  void SizeStatusPanels();
  void FitGutters();
  void ShowIgnoreButtons();
  void ApplyIcons();
  void CopyBlock(TSynEditExDiff *from, TSynEditExDiff *to);
  // Compares the texts as both sides hold them now (unsaved changes included) and shows the
  // result, keeping each side's view, caret and modified mark.
  struct TSideView {
    int top, caretX, caretY;
    bool modified;
  };
  void CompareShownTexts(const TSideView &view1, const TSideView &view2);
  static TSideView ViewOf(const TSynEditExDiff *side);
  bool RunDiff(); // the diff of the compare copies
  void SetSyncScrolling(bool on);
  void ReloadEditorsOfSides();
  void KeepSplitInTheMiddle();
  // The run of rows around row with the same colour: [first, last].
  void ColorRun(TSynEditExDiff *side, int row, int &first, int &last) const;
  QColor RowColor(TSynEditExDiff *side, int row) const;
  // The focused side with the caret's row and its colour; false when it shows no comparison.
  bool CaretRow(TSynEditExDiff *&side, int &row, QColor &color) const;

  int changeOffset_ = 0; // the equal lines before those the engine compared
  bool stacked_ = false;
  bool syncScrolling_ = false;
  bool closeWhenDone_ = false;
  bool namedByCaption_ = false; // its name is its caption "Textvergleich"
  TSynEditExDiff *lastSide_ = nullptr;
};

// The text comparison's kind ("%D%"): no extensions, never opened from a file.
void RegisterTextDiffKind();
