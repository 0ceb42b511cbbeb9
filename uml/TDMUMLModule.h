#pragma once
// The data module of a UML window: the window's code model and its class diagram, the loading of
// source files through the importers registered for their extensions, the ".uml" file, and the
// diagram as a picture, on the clipboard and on paper.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class ITeskarFeedback;
class QPrinter;
class TDiagramIntegrator;
class TFUMLForm;
class TObjectModel;

class TDMUMLModule : public QObject {
  Q_OBJECT
public:
  // The owner is the UML window; the diagram is built on its diagram panel.
  explicit TDMUMLModule(TFUMLForm *AOwner);
  ~TDMUMLModule() override;

  TObjectModel *Model() const { return FModel.get(); }
  TDiagramIntegrator *Diagram() const { return FDiagram; }

  // Replaces the model's content by the files. The files the key importer does not read are
  // taken out of the list and added one by one afterwards.
  void LoadProject(QStringList &FileNames);
  void LoadProject(const QString &FileName);
  // Adds one file to the model (the first one of an empty model is loaded), then resolves the
  // associations. A file no importer reads is ignored.
  void AddToProject(const QString &FileName);
  void AddToProject(const QStringList &FileNames);
  // Loads the Pascal and Java files of the open source editors.
  void ShowAllOpenedFiles();
  // False when the file could not be written (the error has been shown).
  bool SaveUML(const QString &Pathname);
  bool LoadUML(const QString &Pathname);
  QString getUMLFilename() const;
  void InitShowParameter(int i);
  void SetShowIcons(int i);
  void RefreshDiagram();
  void DoLayout();
  void SelectAssociation();
  void DeleteSelectedControls();
  void UnSelectAllElements();
  void EditSelectedElement();
  bool hasEditableClass();
  // The diagram, or its selected part, as a bitmap on the clipboard.
  void CopyDiagramClipboardActionExecute();
  // Asks for a picture file and saves the diagram as PNG or WMF.
  void SaveDiagramActionExecute();
  // The whole diagram on the default printer, or on the given one.
  void Print();
  void Print(QPrinter &printer);
  void FileOpenActionExecute();
  bool OpenFolderActionExecute();

  ITeskarFeedback *Feedback = nullptr; // none: the importers' messages go nowhere

private:
  TFUMLForm *Owner;
  std::unique_ptr<TObjectModel> FModel;
  TDiagramIntegrator *FDiagram = nullptr;
  int SDFilterIndex = 1;
  QString SDInitialDir;
  bool SDCreated = false;
  QString ODFilter;
};
