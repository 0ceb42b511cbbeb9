#pragma once
// The data module of a UML window: the window's code model and its class diagram, the loading of
// source files through the importers registered for their extensions, the ".uml" file, and the
// diagram as a picture, on the clipboard and on paper.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ITeskarFeedback;
class QPrinter;
class TDiagramIntegrator;
class QWidget;
class TObjectModel;

// What the folder dialog answers: the folder, the extensions (".pas", ".pp") and whether
// subfolders count.
struct TFolderChoice {
  QString Folder;
  QStringList Extensions;
  bool WithSubFolders = true;
};
// The folder dialog, shown with its file types (Choice.Folder holds the folder it starts at when
// the command names one): first every extension of the first importer at
// once ("*.pas;*.pp;*.lpr;*.dpr"), then each extension of every importer ("*.pas", "*.java");
// false when cancelled. The main window installs its own; without one the platform's folder
// chooser stands in.
using TFolderChooser = std::function<bool(const QStringList &FileTypes, TFolderChoice &Choice)>;
void SetFolderChooser(TFolderChooser chooser);
// The extensions of a file type of that list: "*.pas;*.pp" gives ".pas" and ".pp".
QStringList FileTypeExtensions(const QString &FileType);

class TDMUMLModule : public QObject {
  Q_OBJECT
public:
  // The diagram is built on Panel; AOwner (the UML window, or none) is the dialogs' parent, and
  // a picture saved is named after its document.
  TDMUMLModule(QWidget *Panel, QWidget *AOwner);
  ~TDMUMLModule() override;

  TObjectModel *Model() const { return FModel.get(); }
  TDiagramIntegrator *Diagram() const { return FDiagram; }

  // Replaces the model's content by the files. The files the key importer does not read are
  // taken out of the list and added one by one afterwards.
  void LoadProject(QStringList &FileNames);
  void LoadProject(const QString &FileName);
  // Adds one file to the model (the first one of an empty model is loaded), then resolves the
  // associations and lays out the boxes it added beside the others. A file no importer reads is
  // ignored. Several files: their boxes are laid out together.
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
  // The open dialog's filter of every kind of file an importer reads: all of them, then each.
  static QString ImportFilter();
  // An importer reads the file (by its extension).
  static bool CanImport(const QString &FileName);
  // The files of one type in a folder (and its subfolders, when chosen) join the diagram (an
  // empty one is built from them); false when the folder dialog was cancelled.
  bool OpenFolderActionExecute(const QString &StartFolder = QString());

  ITeskarFeedback *Feedback = nullptr; // none: the importers' messages go nowhere

private:
  // Imports one more file into the model, as it stands; false when no importer reads it.
  bool AddFileToModel(const QString &FileName);
  // AddToProject without the layout of what was added, nor the placeholders merged.
  void AddOneToProject(const QString &FileName);
  // The types named before the files that declare them were read go to their classes.
  void MergePlaceholders();
  QWidget *Owner;
  std::unique_ptr<TObjectModel> FModel;
  TDiagramIntegrator *FDiagram = nullptr;
  int SDFilterIndex = 1;
  QString SDInitialDir;
  bool SDCreated = false;
  QString ODFilter;
};
