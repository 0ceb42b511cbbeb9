#pragma once
// The UML window: a document of the main window that shows one class diagram, usually stored in
// a ".uml" file. It owns its data module (model and diagram) and holds the tool bar, the panel
// the diagram lives on and the hidden outline that the structure window shows.
#include "document/TFFormular.h"

#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QTreeWidget;
class TDMUMLModule;
class TDiagramIntegrator;
class TRtfdDiagram;
class TUMLDocument;

class TFUMLForm : public TFFormular {
  Q_OBJECT
public:
  explicit TFUMLForm(QWidget *AOwner = nullptr);
  ~TFUMLForm() override;

  TDMUMLModule *MainModul = nullptr;
  QToolBar *TBUML = nullptr;
  QWidget *PDiagramPanel = nullptr;
  QTreeWidget *TVFileStructure = nullptr; // never shown; each node's line is its Qt::UserRole data
  QAction *TBClose = nullptr, *TBClassDefinition = nullptr, *TBClassOpen = nullptr, *TBShowConnections = nullptr,
          *TBView = nullptr, *TBZoomOut = nullptr, *TBZoomIn = nullptr, *TBComment = nullptr, *TBNewLayout = nullptr,
          *TBRefresh = nullptr;

  // Places the window into the main window and registers it; the caller loads the file.
  void Open(const QString &Filename, const QString &State);
  // A new window of the main window with the diagram of the file, or configured as a new
  // diagram of that name when there is no such file.
  static TFUMLForm *OpenInNewWindow(const QString &Filename, const QString &State);

  // ---- the document base's operations ----
  void FormClose(TCloseAction &aAction) override;
  void FormCloseQuery(bool &CanClose) override;
  void Save(bool MitBackup) override;
  void SaveIn(const QString &Dir);
  void Print() override;
  void SetFont(const QFont &aFont) override;
  QFont GetFont() override;
  void SetFontSize(int Delta) override;
  void SetOptions();
  void CopyToClipboard();
  QString GetSaveAsName() override;
  QString getFormType() override { return QStringLiteral("%U%"); }
  void Enter() override;
  void UpdateState() override;
  void SetLanguage() override;
  void CollectClasses(StringList *SL);
  QString getAllPathnames();
  void SetModified(bool aModified) override;
  void ChangeStyle() override;
  // The source files whose classes the diagram shows, which its outline lists.
  QStringList StructureSourceFiles();

  // ---- tool bar and further operations ----
  void SBCloseClick();
  void TBClassDefinitionClick();
  void TBClassOpenClick();
  void TBShowConnectionsClick();
  void TBViewClick();
  void TBZoomInClick() { SetFontSize(1); }
  void TBZoomOutClick() { SetFontSize(-1); }
  void TBCommentClick();
  void TBNewLayoutClick();
  void TBRefreshClick() { Refresh(); }
  void TBDiagramFromOpenWindowsClick();
  void TBClassEditorClick();
  void PDiagramPanelResize();
  void ConfigureWindow();
  // Saves, reads the file back (importing its sources again) and redraws every box.
  void Refresh();
  void CreateTVFileStructure();
  void ShowOutline();
  // False when the class's file was found nowhere.
  bool AddClassToProject(const QString &CName);
  void OnPanelModified();
  void OnSelectionChanged() { UpdateState(); }
  void OnInteractiveModified() { SetModified(true); }
  void SetOnlyModified(bool aModified) { TFFormular::SetModified(aModified); }
  bool hasEditableClass();
  bool hasSelectedControl();
  QString getFileWithMain();
  bool hasClassWithMain() { return !getFileWithMain().isEmpty(); }
  bool hasClass(const QString &aClassname);
  StringList *getFilesAndPackages(bool Selected); // caller frees
  void Hide();
  void Show();

  TDiagramIntegrator *Diagram() const;
  TRtfdDiagram *RtfdDiagram() const;
  // The class diagram the window shows.
  TUMLDocument *Document() const { return document_.get(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The file-age check reads the diagram again as "Neu zeichnen" does, without the save first.
  bool ReloadFromDisk() override;

private:
  std::unique_ptr<TUMLDocument> document_;
  // Writes the file; a window whose file could not be written stays modified.
  bool SaveDiagram();
  void CreateToolBar();
  void ApplyToolbarImages(bool dark);
};

// The class diagram's kind ("%U%", ".uml").
void RegisterUMLKind();
