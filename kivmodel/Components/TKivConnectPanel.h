#pragma once
// The drawing surface of one class diagram: it manages the boxes (its child widgets), owns the
// connections between them, keeps the selection, numbers parallel connections, paints the
// connections and selection markers under the boxes and answers the view's questions about size,
// selection and connections.
#include "kivmodel/Components/ConnectionGeometry.h"
#include "platform/Colors.h"
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <vector>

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

  explicit TKivConnectPanel(QWidget *AOwner = nullptr);
  ~TKivConnectPanel() override;

  QWidget *UMLForm = nullptr;
  IConnectPanelView *View = nullptr;
  IAssociationDialog *AssociationDialog = nullptr;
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
  // Parallel connections are numbered once, before they are next drawn or measured.
  void EditParallelConnections();
  void NumberParallelConnections();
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
  void SetBackBitmap(const QPixmap *Value) { FBackBitmap = Value; update(); }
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
  // Paints background, connections and markers (the boxes paint themselves on top).
  void PaintDiagram(TDiagramPainter &painter, const QRect &area);

signals:
  void ContentChanged();
  void Modified();
  void SelectionChanged();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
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
  bool FParallelDirty = false;
};

} // namespace kiv
