#pragma once
// The drawing surface of one class diagram: it manages the boxes (its child widgets), owns the
// connections between them, keeps the selection, numbers parallel connections, paints the
// connections and selection markers under the boxes and answers the view's questions about size,
// selection and connections.
#include "kivmodel/Components/ConnectionGeometry.h"
#include "kivmodel/Components/LabelPlacement.h"
#include "platform/Colors.h"
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAbstractScrollArea;
class QMenu;

namespace kiv {

class TConnection;
class TConnectionAttributes;
class TRtfdBox;

// What the canvas asks of the class-diagram view that owns it.
class IConnectPanelView {
public:
  virtual ~IConnectPanelView() = default;
  // Opens the class of a box for editing.
  virtual void ClassEditSelectedDiagramElements(QWidget *box) = 0;
  // Deletes the selected boxes with what the view keeps of them (the Delete key).
  virtual void DeleteSelectedControls() = 0;
};

// The association dialog as the canvas uses it.
class IAssociationDialog {
public:
  virtual ~IAssociationDialog() = default;
  virtual void init(bool isNew, TConnection *connection, int selectedBoxes) = 0;
  // mrOk: apply; mrYes: turn; mrNo: delete; anything else: cancel.
  virtual int ShowModal() = 0;
  // A new record with the dialog's attributes; the caller frees it.
  virtual TConnectionAttributes *getConnectionAttributes() = 0;
};

// The program's one association dialog, which every canvas without a dialog of its own uses;
// none until the dialog exists.
IAssociationDialog *SharedAssociationDialog();
void SetSharedAssociationDialog(IAssociationDialog *dialog);

class TManagedObject {
public:
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value);
  QWidget *Control = nullptr;
  // The box's bounds, widened by the marker size while selected.
  TRect SelectedBoundsRect() const;

private:
  bool FSelected = false;
};

class TKivConnectPanel : public QWidget {
  Q_OBJECT
public:
  static constexpr int MarkerSize = 8;
  // The room a new layout leaves between the boxes of a row and between its layers.
  static constexpr int LayoutGapX = 20, LayoutGapY = 40;

  explicit TKivConnectPanel(QWidget *AOwner = nullptr);
  ~TKivConnectPanel() override;

  QWidget *UMLForm = nullptr;
  IConnectPanelView *View = nullptr;
  IAssociationDialog *AssociationDialog = nullptr;
  // The canvas's own dialog, else the shared one.
  IAssociationDialog *Dialog() const { return AssociationDialog ? AssociationDialog : SharedAssociationDialog(); }
  QMenu *PopupMenuConnection = nullptr, *PopupMenuAlign = nullptr, *PopupMenuWindow = nullptr;
  TColor BGColor = clWhite, FGColor = clBlack;

  // ---- managed boxes ----
  void ClearManagedObjects();
  QWidget *AddManagedObject(QWidget *AObject);
  TManagedObject *FindManagedControl(const QWidget *AControl) const;
  QWidget *GetFirstManaged() const;
  QList<QWidget *> GetManagedObjects() const;
  QWidget *GetFirstSelected() const;
  QList<QWidget *> GetSelectedControls() const;
  int CountSelectedControls() const;
  bool HasSelectedControls() const { return CountSelectedControls() > 0; }
  void DeleteSelectedControls();
  void CloseEdit();
  void EditBox(QWidget *Control);

  // ---- selection ----
  void ClearSelection(bool WithShowAll);
  bool SelectionChangedOnClear();
  void SelectInRect(TRect R);

  // ---- connections ----
  void ConnectObjects(QWidget *Src, QWidget *Dst, const TConnectionAttributes &Attributes);
  void ConnectObjects(QWidget *Src, QWidget *Dst, TkivConnectionArrowStyle Arrow);
  int HaveConnection(const QWidget *Src, const QWidget *Dest) const;
  int HaveConnection(const QWidget *Src, const QWidget *Dest, TkivConnectionArrowStyle Arrow) const;
  int CountConnections(const QWidget *Src, const QWidget *Dest) const;
  TConnection *getRecursivConnection(const QWidget *Src) const;
  TConnection *getConnection(int i) const;
  int ConnectionCount() const { return int(FConnections.size()); }
  QList<TConnection *> GetConnections() const;
  void SetConnection(int i, const TConnectionAttributes &Attributes);
  void SetConnection(int i, TkivConnectionArrowStyle Arrow);
  void SetSelectedConnection(const TConnectionAttributes &Attributes);
  bool HasSelectedConnection() const { return GetSelectedConnection() != nullptr; }
  TConnection *GetSelectedConnection() const;
  // The first connection, in list order, that a canvas point hits; -1 / nullptr for none.
  int GetClickedConnectionNr(QPoint canvasPoint);
  int GetClickedConnectionNr(); // at the mouse cursor
  TConnection *GetClickedConnection();
  bool IsConnectionClicked() { return GetClickedConnectionNr() != -1; }
  void TurnConnection(int i);
  void DeleteConnection(int i);
  void DeleteSelectedConnection();
  void DeleteConnections();
  void DeleteNotEditedConnections();
  void DeleteObjectConnections();
  void setRecursiv(QPoint screenPoint, int pos);
  int getRecursivXEnlarge(const QWidget *Control);
  int getRecursivYEnlarge(const QWidget *Control);
  int getRecursivXDecrease(const QWidget *Control);
  int getRecursivYDecrease(const QWidget *Control);
  void SelectAssociation();
  void ConnectBoxes(QWidget *Src, QWidget *Dest);
  void DoConnection(int Item);
  void DoAlign(int Item);
  // A box that grew from its former bounds moves the boxes it now comes closer to than a new
  // layout's gaps, and which stood that far from it before, down (those below it) or to the
  // right, to those gaps; the boxes they then come close to follow in turn. True when a box moved.
  bool PushAside(QWidget *grown, const QRect &before);
  // Parallel connections are numbered once, before they are next drawn or measured.
  void EditParallelConnections();
  void NumberParallelConnections();
  // Lines that would meet one box at nearly one place, with a head or diamond there, have their
  // ends spread along that side of the box, so that no two figures lie on each other. Done
  // before the connections are drawn or hit, from the boxes' current places.
  void SpreadConnectionEnds();
  void SetConnections(int Value);
  int ShowConnections() const { return FShowConnections; }

  // ---- diagram ----
  void RecalcSize();
  void GetDiagramSize(int &W, int &H);
  TRect GetSelectedRect();
  TRect getClipRect() const;
  bool SelectedOnly() const { return FSelectedOnly; }
  void SetSelectedOnly(bool Value);
  bool IsModified() const { return FIsModified; }
  void SetIsModified(bool Value);
  bool IsMoving() const { return FIsMoving; }
  void SetIsMoving(bool Value) { FIsMoving = Value; }
  const QPixmap *BackBitmap() const { return FBackBitmap; }
  void SetBackBitmap(const QPixmap *Value) {
    FBackBitmap = Value;
    update();
  }
  void SetShowObjectDiagram(bool b);
  void SetFocus();

  // ---- painting ----
  // Draws each comment box's text onto a painter that received the canvas as a picture.
  void TextTo(TDiagramPainter &painter);
  void ShowAll();
  void ShowAllIntersecting(const TRect &R);
  void RedrawCuttedConnections();
  void DrawMarkers(const TRect &r, bool show);
  void ClearMarkerAndConnections(QWidget *aControl);
  void ChangeStyle();
  // The shape of every connection in list order (an empty one where it is not shown), with the
  // texts of all of them placed together, off every box and off each other, inside the picture
  // of the diagram (GetDiagramSize).
  QVector<TConnectionShape> PlacedShapes() const;
  // Paints background, connections and markers (the boxes paint themselves on top).
  void PaintDiagram(TDiagramPainter &painter, const QRect &area);

  // ---- mouse and keyboard, in canvas coordinates (the boxes' events arrive here too) ----
  static constexpr int DragThreshold = 5;
  static constexpr int GrowthMargin = 50;
  void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint P, QPoint Global);
  void MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, QPoint P, QPoint Global);
  void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint P, QPoint Global);
  void DblClick(QPoint P);
  bool IsRectSelecting() const { return FIsRectSelecting; }
  TRect SelectRect() const { return FSelectRect; }
  // The screen point a popup menu of the canvas was last opened at, while it opens.
  QPoint PopupPoint;
  // Moves the mouse cursor to a screen point; false where the display does not let a program
  // move it.
  static std::function<bool(QPoint)> MoveCursor;
  // The scroll box that carries the canvas, or none.
  QAbstractScrollArea *ScrollBox() const;
  // The part of the canvas the scroll box shows, in canvas coordinates.
  QRect VisiblePart() const;

signals:
  void ContentChanged();
  void Modified();
  void SelectionChanged();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  // The boxes' mouse events go through the canvas, so a press on a box and on the empty
  // canvas run the same code.
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // One drag step of the selected boxes by (dx, dy).
  void DragSelected(int dx, int dy, QPoint P, QPoint Global);
  // Scrolls the scroll box after the dirty rectangle of a drag step; true when it scrolled.
  bool AutoScroll(const QRect &dirty, int dx, int dy);
  // The direct child of the canvas under a canvas point (a memo stands for its comment box).
  QWidget *ControlAt(QPoint P) const;
  void Popup(QMenu *menu, QPoint Global);
  void UpdateRubberBand(const TRect &r);

  bool BoxVisible(const QWidget *w) const;
  bool ConnectionShown(const TConnection *c) const;

  QPoint FMemMousePos;
  TRect FSelectRect;
  const QPixmap *FBackBitmap = nullptr;
  QList<TManagedObject *> TempHidden;
  std::vector<std::unique_ptr<TManagedObject>> FManagedObjects;
  QHash<const QWidget *, TManagedObject *> FManagedIndex; // the entry of each managed control
  std::vector<std::unique_ptr<TConnection>> FConnections;
  bool FIsModified = false;
  bool FIsMoving = false;
  bool FIsRectSelecting = false;
  bool FSelectedOnly = false;
  bool FResized = false;
  int FShowConnections = 0;
  bool MouseDownOK = true;
  bool FMenuAtPress = false;
  bool FParallelDirty = false;
  mutable TLabelPlacer FLabels;
};

} // namespace kiv
