#pragma once
// "UML-Klassen-Editor": the modal class editor. It shows the classes and interfaces of one Pascal
// file as a tree with their attributes and methods and writes every change at once into the text
// of the file's source editor window (through TClassSource), then parses the text and rebuilds
// the tree, so the tree always shows what the text holds. One instance, FClassEditor; the main
// window runs it from its class-editor queue.
#include "uml/core/TClassSource.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TFUMLForm;
class TLineOperations;
class TRadioGroup;

// The source editor window as the class editor sees it; the main window fills it in.
struct TClassEditorTarget {
  TLineOperations *Lines = nullptr; // the text, and the model of its last parse
  std::function<void()> Parse;      // parses the text again
  std::function<bool()> ReadOnly;
  std::function<void(int)> GotoLine; // shows the model's line
  std::function<void()> Modified;    // marks the document modified
  TClassEditorTexts Texts;           // indentation and placeholder of the code templates
};

class TFClassEditor : public QDialog {
  Q_OBJECT
public:
  explicit TFClassEditor(QWidget *owner = nullptr);
  ~TFClassEditor() override;

  // Binds the class editor to the editor window's text (and the UML window that asked, or none)
  // and builds the tree; always true.
  bool CreateTreeView(const TClassEditorTarget &Editor, TFUMLForm *UMLForm);
  void SaveWindow();
  void SetLanguage();
  void ChangeStyle();
  void UpdateTreeView();
  // Live apply on or off.
  void EnableEvents(bool on);

  // Node kinds of the tree.
  enum TNodeKind { nkClass = 1, nkInterface, nkAttributes, nkMethods, nkAttribute, nkMethod };
  static TNodeKind KindOf(const QTreeWidgetItem *node);
  int GetClassNumber(const QTreeWidgetItem *node) const;
  QTreeWidgetItem *GetClassInterfaceNode(QTreeWidgetItem *node) const;
  QTreeWidgetItem *GetAttributeNode(QTreeWidgetItem *node) const;
  QTreeWidgetItem *GetMethodNode(QTreeWidgetItem *node) const;
  bool AttributeAlreadyExists(QTreeWidgetItem *node, const QString &name) const;
  bool MethodAlreadyExists(QTreeWidgetItem *node, const QString &nodeText) const;
  // The node at a position of the tree in display order, and the position of a node.
  QTreeWidgetItem *NodeAt(int index) const;
  int IndexOf(QTreeWidgetItem *node) const;
  int NodeCount() const;

  // --- commands ---
  void BClassChangeClick();
  void ActionInterfaceExecute();
  void BAttributeChangeClick();
  void BMethodChangeClick();
  void ActionNewExecute();
  void ActionDeleteExecute();
  void BAttributeDeleteClick();
  void BMethodDeleteClick();
  void MoveNode(QTreeWidgetItem *target, QTreeWidgetItem *dragged);
  void ShowMandatoryFields();

  TClassEditorTarget myEditor;
  TFUMLForm *myUMLForm = nullptr;
  bool IsClass = true;
  bool ComboBoxInvalid = false;
  QString RGMethodAccessValues, RGMethodKindValues;
  QString LNGAttributes, LNGMethods, LNGClass, LNGInterface, LNGParameter, LNGMethodHasSourceCode, LNGDeleteMethod,
      LNGSet, LNGGet, LNGAlreadyExists, LNGFieldValue;

  // Controls, named as the language file addresses them.
  QLabel *LClass = nullptr, *LImplements = nullptr;
  QTreeWidget *TreeView = nullptr;
  QTabWidget *PageControl = nullptr;
  QWidget *TSClass = nullptr, *TSAttributes = nullptr, *TSMethods = nullptr;
  QLineEdit *EClass = nullptr, *EExtends = nullptr, *EImplements = nullptr;
  QCheckBox *CBKlasseAbstract = nullptr;
  QPushButton *BClassApply = nullptr, *BInterface = nullptr, *BClassClose = nullptr;
  TRadioGroup *RGAttributeAccess = nullptr;
  QGroupBox *GBAttributeOptions = nullptr;
  QCheckBox *CBgetMethod = nullptr, *CBsetMethod = nullptr;
  QLineEdit *EAttributeName = nullptr, *EAttributeValue = nullptr;
  QComboBox *CBAttributeType = nullptr;
  QPushButton *BAttributeNew = nullptr, *BAttributeApply = nullptr, *BAttributeDelete = nullptr,
              *BAttributeClose = nullptr;
  TRadioGroup *RGMethodKind = nullptr, *RGMethodAccess = nullptr;
  QComboBox *CBMethodname = nullptr, *CBMethodType = nullptr;
  QGroupBox *GRFormalParameters = nullptr;
  QComboBox *CBParamName = nullptr, *CBParamType = nullptr, *CBParameter = nullptr;
  QToolButton *SBRight = nullptr, *SBLeft = nullptr, *SBUp = nullptr, *SBDelete = nullptr, *SBDown = nullptr;
  QListWidget *LBParams = nullptr;
  QPushButton *BParameterNew = nullptr, *BParamDelete = nullptr;
  QPushButton *BMethodNew = nullptr, *BMethodApply = nullptr, *BMethodDelete = nullptr, *BMethodClose = nullptr;
  QAction *ActionNew = nullptr, *ActionDelete = nullptr, *ActionClose = nullptr, *ActionInterface = nullptr,
          *ActionApply = nullptr;
  QTimer *Timer1 = nullptr;

protected:
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void done(int r) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateControls();
  void CreateActions();
  void CreateTreeAndPages();
  void CreateClassPage();
  void CreateAttributesPage();
  void CreateMethodsPage();
  void CreateParameters();
  void BindButtonsToActions();
  void ConnectClassPage();
  void ConnectAttributesPage();
  void ConnectMethodsPage();
  void ConnectCombos();
  void ConnectParameters();
  void CreateTimer();
  void FitLabels();
  void Init();
  void CollectTypes();
  void AddType(const QString &name);
  void RemoveType(const QString &name);
  void TreeViewChange();
  void SetClassOrInterface(bool isClass);
  void AllAttributesAsParameters(QTreeWidgetItem *node);
  void FillParams(QTreeWidgetItem *node);
  void RGMethodKindChange();
  void EnableMethodType();
  bool ReadOnly() const;
  void Changed();
  void SelectByText(const QString &text, QChar stop, int fallback, QTreeWidgetItem *from = nullptr);
  void SelectIndex(int index);
  void ActionsEnabled();
  void PageChanged(int page);
  bool CleanCombo(QComboBox *combo, bool isType);
  void ParamNameSelected();
  void AddParameter(bool apply);
  void Forget();
  // The selected node, else the folder of the given kind of the class the page shows.
  QTreeWidgetItem *NodeForApply(TNodeKind folder);
  void ShowMissing(std::initializer_list<QWidget *> fields);

  std::unique_ptr<TClassSource> Source;
  bool eventsEnabled_ = false;
  bool building_ = false;
};

extern TFClassEditor *FClassEditor;
