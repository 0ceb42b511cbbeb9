#pragma once
// The structogram document: the diagrams of one ".jsg" file side by side on a scroll box, a
// vertical tool bar to pull new elements from, a waste bin, an in-place text editor and a popup
// menu. Normally one diagram is the algorithm; loose diagrams hold pieces dragged out of it.
// There is no undo: every change goes straight into the diagrams and marks the document modified.
#include "document/TFFormular.h"
#include "platform/DiagramPainter.h"
#include "structogram/core/TStructogramDocument.h"

#include <QImage>
#include <QPoint>

class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QPlainTextEdit;
class QPrinter;
class QScrollArea;
class QToolBar;
class TFStructogram;
class TStrElement;
class TStrList;

// The picture of one diagram on the scroll box; it shows the diagram's image and the drop mark.
class TListImage : public QWidget {
  Q_OBJECT
public:
  TListImage(QWidget *parent, TStrList *list);
  TStrList *StrList;
  TRect DropMark{-1, -1, -1, -1}; // line (top = bottom) or frame; Top < 0 when none
  QColor DropMarkColor;
  // Takes the diagram's image size and picture position.
  void Sync();
  // The pixels a drop mark covers.
  static QRect MarkRect(const TRect &mark);

protected:
  void paintEvent(QPaintEvent *event) override;
};

class TFStructogram : public TFFormular {
  Q_OBJECT
public:
  explicit TFStructogram(QWidget *AOwner = nullptr);
  ~TFStructogram() override;

  // The diagrams in the order of their pictures, with the font, the puzzle mode and solution and
  // the element-stream version of the document.
  TStructogramDocument Doc;
  QList<TListImage *> Images;

  QPlainTextEdit *EditMemo = nullptr;
  TStrElement *EditMemoElement = nullptr;
  TStrList *curList = nullptr;
  TStrElement *curElement = nullptr;
  TRect oldShape{-1, -1, -1, -1};
  TListImage *oldCanvas = nullptr;
  int CurInsert = 0;
  bool IsMoving = false;
  int Separating = 0;
  bool IgnoreNextMouseDown = false, IgnoreNextMouseUp = false;
  QPoint MousePos, ScreenMousePos;
  bool ReadOnly = false;
  // The file this window loaded or wrote last; any other file of its name is not its own.
  QString OwnFile;
  bool HasOwnFile() const { return !OwnFile.isEmpty() && OwnFile == Pathname; }
  QString DataType, Variables;

  QScrollArea *ScrollBox = nullptr;
  QWidget *ScrollCanvas = nullptr; // the scroll box's client area; pictures live on it
  QWidget *PanelLeft = nullptr;
  QToolBar *ToolBarPanel = nullptr;
  QLabel *TrashImage = nullptr;
  QAction *TBClose, *TBStatement, *TBIf, *TBSwitch, *TBwhile, *TBDoWhile, *TBFor, *TBSubProgram, *TBBreak, *TBAlgorithm,
      *TBGeneratePascal, *TBZoomOut, *TBZoomIn, *TBPuzzle;
  QMenu *StructoPopupMenu = nullptr;
  QMenu *MIDatatype = nullptr;
  QAction *MIDelete, *MICopy, *MISwitchWithCaseLine, *MIAddCase, *MIDeleteCase, *MIGenerateMethod, *MIGenerateProgram,
      *MIDatatypeItem, *MIBoolean, *MIChar, *MIDouble, *MIFloat, *MIInt, *MIString, *MICopyAsPicture, *MIPuzzle,
      *MIFont, *MIConfiguration;

  QString LNGTryAgain, LNGSolved, LNGStartPuzzleMode, LNGEasy, LNGMedium, LNGHard, LNGVeryHard, LNGNoPictureFormat,
      LNGReplaceEdited, LNGReplace, LNGKeepBoth, LNGReadOnlySave, LNGReadOnlyClose, LNGPictureTooLarge;

  // --- filling the window ---
  void New();
  void FromText(const QString &s);
  // Answers the window that shows the new structogram: this one, or a new one beside it when the
  // user keeps a hand-edited structogram; nil when the user cancelled.
  TFStructogram *RenewFromText(const QString &s);
  // read: the file already read aside, taken over instead of reading it again.
  bool Open(const QString &aPathname, TStructogramDocument *read = nullptr);

  // --- the document base's operations ---
  void FormCloseQuery(bool &CanClose) override;
  void Save(bool MitBackup) override;
  void Print() override;
  void Print(QPrinter &printer);
  // Draws all diagrams at their size on the screen onto a page of the device's resolution, made
  // smaller to fit on the page when they are larger.
  void PrintTo(QPaintDevice &device);
  void SetFont(const QFont &aFont) override;
  QFont GetFont() override;
  void SetFontSize(int Delta) override;
  void SetOptions();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  QString GetSaveAsName() override;
  QString getFormType() override { return QStringLiteral("%S%"); }
  void Enter() override;
  void UpdateState() override;
  void SetLanguage() override;
  void ChangeStyle() override;
  bool MayWriteFileUnasked();

  // --- diagrams ---
  TStrAlgorithm *getAlgorithm() const;
  TStrList *getList() const;
  TListImage *ImageOf(const TStrList *list) const;
  // A picture of all diagrams; null when it would be larger than a picture may be.
  QImage getBitmap() const;
  // The scroll box's part that holds every diagram with its shadow.
  QRect PicturesRect() const;
  // The diagrams in an area of the scroll box as the window shows them; null when the area is
  // larger than a picture may be.
  QImage PictureOf(const QRect &area) const;
  // The same drawn anew at scale pixels per pixel of the screen.
  QImage PictureOf(const QRect &area, double scale) const;
  // Draws the diagrams in an area of the scroll box as lines and texts on a painter whose origin
  // is the area's top left corner: for metafiles and sharp pictures.
  void DrawPictures(QPainter &p, const QRect &area) const;
  static bool FitsInPicture(QSize size);
  // Scrolls so that the algorithm's start (its top left corner, with the title) is in view, or
  // else the first diagram's; again after the window has got its size, until the user scrolls.
  void ShowStart();
  // To PNG, BMP or WMF, with its own dialog.
  void Export();
  int PuzzleMode() const { return Doc.PuzzleMode; }
  void SetPuzzleMode(int mode);
  void MakeVeryHard();

  // --- mouse handling of the pictures and the tool bar (positions in the picture) ---
  void ImageMouseDown(TListImage *image, Qt::MouseButton button, QPoint pos, QPoint screen);
  void ImageDblClick(TListImage *image);
  void ImageMouseMove(TListImage *image, Qt::MouseButtons buttons, QPoint pos, QPoint screen);
  void ImageMouseUp(TListImage *image, QPoint pos, QPoint screen);
  // A press on an element button of the tool bar (tag: the element kind); pos in the tool bar.
  void StrElementMouseDown(int tag, Qt::MouseButton button, QPoint pos, QPoint screen);

  // --- in-place editing ---
  void DoEdit(TStrElement *E, const QString &typed);
  void CloseEdit(bool takeOver);
  bool Editing() const;

  // --- popup menu and tool bar commands ---
  void StructoPopupMenuPopup();
  void MIDeleteClick();
  void MICopyClick();
  void MISwitchWithCaseLineClick();
  void MIAddCaseClick();
  void MIDeleteCaseClick();
  void MIGenerateMethodClick();
  void MIGenerateProgramClick();
  void MISetDatatype(QAction *item);
  void MICopyDiagramClipboard();
  void MIPuzzleClick();
  void MIFontClick();
  void MIConfigurationClick();
  void BBPuzzleClick();
  void BBGeneratePascalClick();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  // The file-age check reads the file again; a file the reader refuses leaves the diagrams.
  bool ReloadFromDisk() override;

private:
  // The drag controller: the press that a drag started with keeps all later moves and the
  // release, also when the drag goes on with a picture that was made during it. Shift is where
  // the drag's point stands from the real mouse, since the program does not move the cursor.
  TListImage *dragReceiver_ = nullptr;
  QPoint dragShift_;
  bool buttonHeld_ = false;
  // A left click into an element, not moved away from it: its release opens the element's text
  // for typing, the caret where the click was.
  TStrElement *clicked_ = nullptr;
  bool closing_ = false;   // in its own close query
  bool rereading_ = false; // Open reads the file of a window that stays where it is

  bool startPending_ = false, applyingStart_ = false;
  QString generated_; // the content as the last generation made it

  QString Content() const; // the structure of every diagram
  // The diagrams hold something the text would not give again.
  bool HandEdited(const QString &s) const;
  QString FreeNameBeside() const; // "name (2).jsg" and on, neither on disk nor open

  void ApplyStart();
  // A picture that could not be made is reported with its size and the bounds.
  bool PictureShown(const QImage &picture, const QRect &area);
  void CreateControls();
  void CreatePopupMenu();
  void ApplyImages(bool dark);
  TListImage *AddDiagram(TStrList *list);
  TListImage *NewImage(TStrList *list); // its picture widget, without sizing the canvas
  void RepaintAll(bool layout);         // every diagram, the canvas sized once
  void FreeDiagram(TListImage *image);
  void FreeAllDiagrams();
  void BringToFront(TListImage *image);
  void Repaint(TStrList *list, bool layout);
  void UpdateCanvasSize();
  void ApplyColors(TStrList *list) const;
  void ShowDropPoint(TListImage *target, TStrList *dragged, int x, int y);
  void DrawDropMark();
  void EraseDropMark();
  bool DropAt(TListImage *image, TStrList *dragged, QPoint canvasPoint, bool showOnly);
  void DropListAt(TStrList *T, TStrList *D, TStrElement *E);
  void CutOut(TListImage *image, TStrElement *elem, int dx, int dy, QPoint screen);
  void EditMemoChange();
  void setLeftBorderForEditMemo();
  void StartAlgorithm(const QString &title);
  void Build(const QString &s, bool backup);
  void Registered();
  bool WriteTo(const QString &path, bool backup);
  bool AskOverwrite(const QString &path);
  void SavePuzzleVariants();
  void SaveReadOnly();
  void RouteMouse(QWidget *receiver, QMouseEvent *event);
  // Drops what a press left: its drag, its cut-out state and the drop mark.
  void ForgetPress();
};

// Registers the structogram as the document kind of ".jsg" and ".nsd" files.
void RegisterStructogramKind();
