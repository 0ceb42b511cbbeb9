#pragma once
// The class diagram of a UML window: a box for every class, interface and object of the window's
// code model, connections derived from inheritance, implementation and attribute types, the
// boxes' display settings, the automatic layout, comment boxes, the popup menus' dynamic parts
// and the ".uml" file.
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Model/IObjectModelListener.h"
#include "platform/StringList.h"
#include "uml/TDiagramIntegrator.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <memory>
#include <utility>

class QAction;
class QMenu;
class TAFrameDiagram;
class TFUMLForm;
class TModelListener;
class TUnitPackage;

namespace kiv {
class TRtfdBox;
}

class TRtfdDiagram : public TDiagramIntegrator, public IModelEntityListener, public kiv::IConnectPanelView {
public:
  // aParent is the UML window's diagram panel; its parent must be the UML window.
  TRtfdDiagram(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback);
  ~TRtfdDiagram() override;

  // The most comment boxes reading a diagram file creates.
  static constexpr int MaxCommentBoxes = 500;

  // ---- the view's operations ----
  void InitFromModel() override;
  void NotifyCurrentEntity() override;
  void SetVisibilityFilter(int Value) override;
  void SetPackage(TAbstractPackage *Value) override;
  void SetConnections(int Value) override;
  void SetShowView(int Value) override;
  void SetShowParameter(int Value) override;
  void SetSortOrder(int Value) override;
  void SetShowIcons(int Value) override;
  void GetDiagramSize(int &W, int &H) override;
  TRect GetSelectedRect() override;
  void PaintTo(QPainter &painter, int X, int Y, bool SelectedOnly) override;
  void PaintPartTo(QPainter &painter, const QRect &Part) override;
  void DoLayout() override;
  void LayOutAdded() override;
  StringList *GetClickAreas() override;
  void ScreenCenterEntity(TModelEntity *E) override;
  void DeleteSelectedControls() override;
  void ClassEditSelectedDiagramElements() override;
  void ClassEditSelectedDiagramElements(QWidget *C) override;
  void UnSelectAllElements() override;
  bool StoreDiagram(const QString &filename) override;
  bool FetchDiagram(const QString &filename) override;
  void RefreshDiagram() override;
  // The bounds of every box by its name, and the pushing aside by the boxes that have grown
  // since those bounds were taken.
  QHash<QString, QRect> BoxBounds() const;
  bool PushAsideGrown(const QHash<QString, QRect> &before);
  void ClearDiagram() override;
  void RecalcPanelSize() override;
  void SelectAssociation() override;
  void SetLanguage(const StringList &Sprache) override;
  kiv::TKivConnectPanel *GetPanel() override { return Panel; }
  void ResolveAssociations() override;
  void RefreshBoxesOf(const QList<TModelEntity *> &Entities) override;
  bool hasEditableClass() override;
  bool hasSelectedControl() override;
  bool hasSelectedConnection() override;
  QString getSourcePath() override;
  void SetFont(const QFont &aFont) override;
  QFont GetFont() override;
  void AddCommentBox() override;
  void Lock(bool b) override;
  void ChangeStyle() override;

  // ---- queries of the window and the main window ----
  StringList *getFilesFromList(const QList<QWidget *> &L);            // caller frees
  StringList *getFilesAndPackagesFromList(const QList<QWidget *> &L); // caller frees
  StringList *getFilesAndPackages(bool Selected);                     // caller frees
  QString getAllPathnames();
  QString getFileWithMain();
  bool hasClass(const QString &aClassname) const { return BoxNames.IndexOf(aClassname) >= 0; }
  kiv::TRtfdBox *FindBox(const QString &name) const;
  // A class renamed in its source: its entity takes the new name, so that the file's next
  // import finds it again, and its box keeps place, settings and connections. Of two classes
  // of that name, the one of the file (when given) is meant.
  void RenameClass(const QString &OldName, const QString &NewName, const QString &file = QString());

  // The class of the box last handed to the class editor, once: the editor opens on it.
  QString TakeClassToEdit() { return std::exchange(ClassToEdit, QString()); }

  // ---- commands ----
  void SourceEditSelectedDiagramElements(QWidget *C);
  void SourceEditSelectedDiagramElements();
  void AddCommentBoxTo(QWidget *aControl);
  QString getCommentBoxName() const;
  // The top left corner of a free place of that size in the visible part of the canvas; for a
  // box being placed (not counted itself), below all boxes when none is free there.
  QPoint FreeSpot(QSize size, const QWidget *placed = nullptr) const;
  void PopMenuClassPopup();
  void PopMenuConnectionPopup();
  void ConnectBoxes(QAction *item);
  void DoConnection(int tag);
  void DoAlign(int tag);
  void SetRecursiv(QPoint screenPoint, int pos);
  void DoShowParameter(QWidget *aControl, int Mode);
  void DoShowVisibility(QWidget *aControl, int Mode);
  void DoShowVisibilityFilter(QWidget *aControl, int Mode);
  void ShowInheritedMethodsFromSystemClasses(QWidget *C, bool ShowOrHide);
  void OpenClassWithDialog();
  // "Klasse einfügen": a class named by the user, looked up like the ones "Öffne Klasse" offers,
  // joins the diagram; an error box when it is found nowhere.
  void InsertClassWithDialog();
  void NewClass();
  void OpenClassOrInterface(QAction *item);
  void OpenClass(QWidget *C);
  void CloseNotify() { SequenceForm = nullptr; }
  // Reports of a running program, each a message of the linked sequence diagram; nothing
  // without one.
  void ShowMethodEntered(const QString &aMethodname, const QString &From, const QString &_To, const QString &Parameter);
  void ShowMethodExited(const QString &aMethodname, const QString &From, const QString &_To, const QString &Result);
  void ShowObjectDeleted(const QString &From, const QString &_To);

  // ---- listeners: the unit package the diagram shows ----
  bool Supports(TListenerIdentity id) const override;
  void Change(TModelEntity *) override {}
  void AddChild(TModelEntity *Sender, TModelEntity *NewChild) override;
  void Remove(TModelEntity *) override {}
  void EntityChange(TModelEntity *) override {}

  // Key: the entity's name as the model holds it (a comment box's name); object: the box.
  StringList BoxNames;
  // The window that shows the diagram; none for a class diagram without a window.
  TFUMLForm *UMLForm = nullptr;
  kiv::TKivConnectPanel *Panel = nullptr;
  TAFrameDiagram *Frame = nullptr;
  QPointer<QObject> SequenceForm; // the linked sequence window, or none

  // Shown once after a read that met malformed connection data; "%s" is the file.
  QString LNGInvalidConnections;

private:
  kiv::TRtfdBox *AddBoxForEntity(TModelEntity *E);
  // The box of that name, also when the model renamed the box's class meanwhile.
  kiv::TRtfdBox *FindCurrentBox(const QString &name);
  void RekeyRenamedBoxes();
  kiv::TRtfdBox *CreateBox(TModelEntity *E, int kind);
  void AddClassifierBoxes(TUnitPackage *U);
  // The boxes a display setting acts on: the selected ones, else all.
  QList<kiv::TRtfdBox *> TargetBoxes(bool allAlways = false) const;
  template <class F> void ApplyToBoxes(bool allAlways, F change);
  // A display setting on the selected boxes, else all: each that differs takes the value.
  template <class Get, class Set> void SetOnBoxes(int Value, Get get, Set set, bool skipObjects = false);
  void ModelBeforeChange();
  void ModelAfterChange();
  void ResolveClass(kiv::TRtfdBox *S);
  void BothWays(kiv::TRtfdBox *S, kiv::TRtfdBox *D);
  kiv::TRtfdBox *FindBoxInPackage(const QString &name, const QString &package) const;
  // The box an attribute's type stands for: a generic type's argument, an array's element type,
  // else the type itself. kind: what the type is (a generic, an array or a plain type).
  enum class TTypeKind { Generic, Array, Plain };
  kiv::TRtfdBox *TypeBox(const QString &typeName, const QString &package, TTypeKind &kind) const;
  void UnmarkLostRelations();
  // The ".pas" sources of the class and interface boxes among L, outside the class cache.
  QList<std::pair<QString, kiv::TRtfdBox *>> SourceFilesOf(const QList<QWidget *> &L) const;
  QString BoxSectionName(TModelEntity *E, bool withPackage) const;
  void Connect(QWidget *Src, QWidget *Dst, kiv::TkivConnectionArrowStyle Arrow);
  void ScrollPositions(int &vertical, int &horizontal) const;
  void SetScrollPositions(int vertical, int horizontal);
  void ShowBoxes();

  QString ClassToEdit;
  // The boxes added one by one (a file added to the diagram) since the last layout.
  QList<QPointer<kiv::TRtfdBox>> Added;
  std::unique_ptr<TModelListener> BeforeModel, AfterModel;
  kiv::IAssociationDialog *AssociationDialog = nullptr;
};
