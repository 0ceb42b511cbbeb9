#pragma once
// The frame the class diagram lives in on the UML window's diagram panel: the scroll box that
// carries the canvas and the four popup menus (class, connection, align, window). Its menu
// handlers turn each command into a call on the class-diagram view.
#include "kivmodel/Components/TRtfdBox.h"

#include <QPoint>
#include <QScrollArea>
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class StringList;
class TDiagramIntegrator;
class TModelListener;
class TObjectModel;
class TRtfdDiagram;

// The scroll box; it tells when one of its own scroll bars moved.
class TScrollBoxWithNotify : public QScrollArea {
  Q_OBJECT
public:
  explicit TScrollBoxWithNotify(QWidget *AOwner);
signals:
  void OnResize();
  // The view itself took another size.
  void ViewResized();

protected:
  void resizeEvent(QResizeEvent *event) override;
};

class TAFrameDiagram : public QWidget, public kiv::IBoxFrame {
  Q_OBJECT
public:
  TAFrameDiagram(QWidget *AOwner, TObjectModel *aModel);
  ~TAFrameDiagram() override;

  TDiagramIntegrator *Diagram = nullptr; // not owned
  TObjectModel *Model = nullptr;         // not owned
  TScrollBoxWithNotify *ScrollBox = nullptr;
  QString LNGDeleteClass = QStringLiteral("Lösche Klasse");
  QString LNGClassname = QStringLiteral("Klassenname:");
  QString LNGClassNotFound = QStringLiteral("Klasse %s nicht gefunden!");
  QString LNGDeleteInterface = QStringLiteral("Lösche Interface");

  QMenu *PopMenuClass_ = nullptr, *PopMenuConnection = nullptr, *PopupMenuAlign = nullptr, *PopupMenuWindow = nullptr;
  // Class menu
  QAction *MIClassPopupClassEdit, *MIClassPopupInterfaceEdit, *MIClassPopupOpenSource, *MIClassPopupSelectAssociation,
      *MIClassPopupNewComment, *N1, *MIClassPopupDelete, *MIClassPopupCopyAsPicture;
  QMenu *MIClassPopupConnect, *MIClassPopupOpenClass, *MIClassPopupDisplay, *MIClassPopupParameter,
      *MIClassPopupVisibility;
  QAction *MIClassPopupDisplayN[5], *MIClassPopupParameterDisplayN[5], *MIClassPopupVisibilityNone,
      *MIClassPopupVisibilityText, *MIClassPopupVisibilityIcon;
  // Connection menu
  QAction *MIConnectionAssoziation, *MIConnectionAssoziationArrow, *MIConnectionAssoziationBidirectional,
      *MIConnectionAggregation, *MIConnectionAggregationArrow, *MIConnectionComposition, *MIConnectionCompositionArrow,
      *MIConnectionInheritance, *MIConnectionImplements, *MIConnectionInstanceOf, *MIConnectionUpperRight,
      *MIConnectionUpperLeft, *MIConnectionLowerLeft, *MIConnectionLowerright, *MIConnectionMultiplicity,
      *MIConnectionTurn, *MIConnectionDelete;
  QMenu *MIConnectionRecursiv;
  // Align menu
  QAction *MIPopupLeft, *MIPopupCentered, *MIPopupRight, *MIPopupTop, *MIPopupMiddle, *MIPopupBottom;
  // Window menu
  QAction *MIWindowPopupNewClass, *MIWindowPopupOpenClass, *MIWindowPopupClassInsert, *MIWindowPopupNewComment,
      *MIWindowPopupNewLayout, *MIWindowPopupRefresh, *MIWindowPopupCreateSequencediagram, *MIWindowsPopupConfiguration;
  QMenu *MIWindowPopupDisplay, *MIWindowPopupParameter, *MIWindowPopupVisibility;
  QAction *MIWindowPopupDisplayN[5], *MIWindowPopupParameterDisplayN[5], *MIWindowPopupVisibilityNone,
      *MIWindowPopupVisibilityText, *MIWindowPopupVisibilityIcon;

  // Where the class and connection menus were last popped up, in screen coordinates.
  QPoint ClassMenuPoint, ConnectionMenuPoint;

  // Where the canvas opens a menu (the press point), else the cursor.
  QPoint CanvasPopupPoint() const;
  bool OpenedByCanvas() const;
  // The box under the class menu's popup point; nullptr for none.
  QWidget *getPopMenuClass() const;
  // Replaces the captions whose keys the list holds with a value; then the display submenus
  // take the texts of the configuration dialog.
  void SetLanguage(const StringList &Language);
  void OnUpdateToolbar() {}

  // The images of the current style.
  void ChangeStyle(bool dark);

  // ---- box frame ----
  QMenu *PopMenuClass() override { return PopMenuClass_; }
  QFont DiagramFont() override;
  TModelEntity *ShownPackage() override;
  QSize FrameClientSize() override { return size(); }

  // ---- menu handlers ----
  void PopMenuClassPopup();
  void PopMenuConnectionPopup();
  void MIClassPopupClassEditClick();
  void MIClassPopupOpenSourceClick();
  void MIClassPopupSelectAssociationClick();
  void MIClassPopupNewCommentClick();
  void MIClassPopupDisplayClick(int Tag);
  void MIClassPopupParameterDisplayClick(int Tag);
  void MIClassPopupVisibilityClick(int Tag);
  void MIClassPopupDeleteClick();
  void MIClassPopupCopyAsPictureClick();
  void MIClassPopupShowInheritedClick();
  void MIClassPopupHideInheritedClick();
  void MIConnectionClick(int Tag);
  void MISetRecursiv(int Tag);
  void MIPopupAlignClick(int Tag);
  void MIWindowPopupNewClassClick();
  void MIWindowPopupOpenClassClick();
  void MIWindowPopupNewCommentClick();
  void MIWindowPopupNewLayoutClick();
  void MIWindowPopupRefreshClick();
  void MIWindowPopupClassInsertClick();
  void MIWindowPopupDisplayClick(int Tag);
  void MIWindowPopupParameterDisplayClick(int Tag);
  void MIWindowPopupVisibilityClick(int Tag);
  void MIWindowsPopupConfigurationClick();

protected:
  TRtfdDiagram *Rtfd() const;

private:
  void CreateMenus();
  std::unique_ptr<TModelListener> BeforeModel, AfterModel;
};

// The frame the class diagram uses: the separator of the class menu goes at the first popup.
class TAFrameRtfdDiagram : public TAFrameDiagram {
  Q_OBJECT
public:
  TAFrameRtfdDiagram(QWidget *aOwner, TDiagramIntegrator *aDiagram);
};

// The tag of a menu item (the class library's Tag property).
int Tag(const QAction *a);
