#pragma once
// The drawing surface of a sequence window: it holds a lifeline control for every participant,
// draws the messages under them, and lets the user select lifelines and messages (click,
// Ctrl-click, rubber band), drag lifelines, open the message dialog and the popup menus and
// delete messages with the Delete key. It knows nothing of files; it tells the window through
// its events.
#include <QList>
#include <QWidget>
#include <functional>

class QMenu;
class QPainter;
class QScrollArea;
class TLifeLine;
namespace sequence {
class TSequenceDiagram;
struct TMessage;
struct TParticipant;
enum class TArrowStyle;
} // namespace sequence

class TSequencePanel : public QWidget {
  Q_OBJECT
public:
  TSequencePanel(QScrollArea *scrollBox, sequence::TSequenceDiagram *diagram);
  ~TSequencePanel() override;

  sequence::TSequenceDiagram *Diagram;
  QScrollArea *ScrollBox;
  QMenu *PopupMenuConnection = nullptr;
  QMenu *PopupMenuLifeLineAndSequencePanel = nullptr;
  // Where the last popup was asked for (canvas coordinates).
  QPoint PopupPos;
  // Indexes 3 and 4 of the message popup: hidden for a self message.
  QList<QAction *> CreateAndCloseItems;

  // --- events ---
  std::function<void()> OnClick;    // a click on the background
  std::function<void()> OnModified; // IsModified changed
  std::function<void()> OnShowAll;  // before every full repaint: the window lays out
  std::function<void()> OnSelectionChanged;
  std::function<void()> OnActivate; // a press in a window that is not the active document
  std::function<void(sequence::TMessage *)> OnBackgroundDblClicked; // the message whose text was hit, or none
  std::function<void(TLifeLine *, QPoint)> OnLifeLineDblClick;      // canvas coordinates
  std::function<void(TLifeLine *)> OnLifeLineSequencePanel;         // before a popup; none: the background

  // --- lifelines ---
  const QList<TLifeLine *> &ManagedObjects() const { return managed_; }
  TLifeLine *LifeLineOf(const sequence::TParticipant *p) const;
  TLifeLine *LifeLineAt(QPoint p) const;
  // Controls for the diagram's participants: new ones made, gone ones freed, all placed.
  void SyncLifeLines();
  void ClearManagedObjects();
  TLifeLine *GetFirstSelected() const;
  QList<TLifeLine *> GetSelectedControls() const;
  int CountSelectedControls() const;
  // Selected lifelines go, with every message that starts or ends at one of them.
  void DeleteSelectedControls();

  // --- messages ---
  sequence::TMessage *MessageAt(QPoint p) const;
  // The canvas point the message dialog opens beside for a message: the left end of its line.
  QPoint MessageAnchor(const sequence::TMessage &m) const;
  sequence::TMessage *getConnectionOfClickedTextRect(QPoint p) const;
  sequence::TMessage *GetSelectedConnection() const;
  bool HasSelectedConnection() const { return GetSelectedConnection() != nullptr; }
  sequence::TMessage *ConnectObjects(TLifeLine *source, TLifeLine *target, sequence::TArrowStyle kind,
                                     const QString &text, int index = -1);
  void DeleteSelectedConnection();
  // The message popup's commands 0 to 7: the five kinds, the dialog, turn, delete.
  void DoConnection(int item);
  // The message dialog for the selected message, or for a new one between selected lifelines.
  void SelectConnection();
  void SelectClickedConnection(QPoint p);
  // A new message from the dialog, inserted at the height y.
  void ConnectBoxesAt(TLifeLine *source, TLifeLine *target, int y);

  // --- the whole ---
  void ClearSelection(bool repaint);
  // Deselects everything; true when something was selected.
  bool SelectionChangedOnClear();
  // Lays out (through OnShowAll) and repaints, unless locked.
  void ShowAll();
  bool isLocked() const;
  void setLocked(bool locked);
  bool IsModified() const { return modified_; }
  void SetIsModified(bool modified);
  // The drawn extent: right and bottom edges of the lifelines plus 10, at least 300 x 150.
  void GetDiagramSize(int &width, int &height) const;
  void RecalcSize();
  // Paints messages and lifelines of the area into a painter placed at the area's corner.
  void PaintTo(QPainter &painter, const QRect &area);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void PaintMessages(QPainter &painter, const QRect &clip);
  void ScrollIntoView(const QRect &area, int dx, int dy);
  void SetModified() { SetIsModified(true); }

  QList<TLifeLine *> managed_;
  bool modified_ = false;
  bool moving_ = false;
  bool movedSideways_ = false; // a drag moved lifelines left or right
  bool rectSelecting_ = false;
  bool pressOnBackground_ = false;
  QPoint memMousePos_;
  QRect selectRect_;
};
