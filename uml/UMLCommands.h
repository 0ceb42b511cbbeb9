#pragma once
// The class diagram's commands of the main window's menus (the UML menu, the New menu's class and
// their tool buttons): UML windows for ".uml" files, classes added to diagrams, the diagram of
// the open source files or of a folder, and the queue of class-editor requests. The kind
// registers them by command id; the main window runs them from its menu items.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class TFFormular;
class TFUMLForm;
struct TDocumentKind;

// What these commands need of the source editor's windows, which live beside the class
// diagram's: the program's registration binds them.
struct TSourceEditorBinding {
  // A new source editor named through its Save As, hidden when asked; none when no name was given.
  std::function<TFFormular *(bool Hidden)> NewFile;
  // Writes the skeleton of a class named after its file into a new source editor.
  std::function<void(TFFormular *Editor)> WriteClassSkeleton;
  // The file in a source editor opened behind the active document; none when it did not open.
  std::function<TFFormular *(const QString &Pathname)> OpenHidden;
  // Takes an open source editor out of the tabs and the window menu.
  std::function<void(TFFormular *Editor)> Hide;
  // Shows the class editor on the source editor (and the diagram that asked, or none)
  // modally; false when it did not run. Until it is bound, queued requests wait.
  std::function<bool(TFFormular *Editor, TFUMLForm *UML)> RunClassEditor;
};
TSourceEditorBinding &SourceEditorBinding();

// The class editor's request waiting for the events in the queue: a source file, "New",
// "Edit" or "Refresh", and the diagram that asked, or none.
struct TClassEditRequest {
  QString Pathname;
  QString Status;
  QPointer<TFUMLForm> Diagram;
};
TClassEditRequest &ClassEditRequest();

namespace UMLCommands {

// Fills the kind's menu items and makes its class diagrams of source files.
void Register(TDocumentKind &Kind);

// The diagram of the selected tab, none when another kind is in front.
TFUMLForm *ActiveDiagram();
// A new UML window of the file (new or not) in front.
TFUMLForm *NewDiagram(const QString &Pathname, const QString &State);
// "Neu" of the UML menu: a new diagram with a default name.
void NewDiagramWithDefaultName();
// "Klasse öffnen": the chosen files' classes join the active diagram, else a diagram of their own.
void ClassOpen();
// The classes of a source file join the active diagram, else the diagram beside the file (the
// file's own, or a new one laid out and saved).
void OpenInDiagram(const QString &Pathname);
// Several source files in one new diagram, named as the diagram of the open files is, laid out.
void OpenInNewDiagram(const QStringList &Pathnames);
// "Klasse bearbeiten": the class editor of the source editor in front (From, when it asks for
// its own file), or of the active diagram's selected class.
void ClassEditor(TFFormular *From);
// "Neue Klasse" of the UML menu: a new class file, in front of the active diagram when there is one.
void NewClassInDiagram();
// "Klasse" of the New menu and the tool button: a new class file shown in a diagram.
void NewClassWithDiagram();
// Some source editor holds a file that an importer of the class diagrams reads.
bool HasDiagramSources();
// "Diagramm aus Dateien": the classes of the open source files in a new diagram beside them.
void DiagramFromOpenFiles();
// "Diagramm aus Ordner": the files of one type in a folder, chosen in the folder dialog, make
// the active diagram, or a new one when no diagram is active.
void DiagramFromFolder();
// "Erzeuge Sequenzdiagramm": a sequence diagram beside the active diagram with an "Actor"
// lifeline, linked to the class diagram as the target of recorded calls.
void CreateSequenceDiagram();
// Queues the class editor for a source file; it runs once the events in the queue are done.
void EditClass(const QString &Pathname, const QString &Status, TFUMLForm *UML);
// Runs the queued request now.
void RunQueuedClassEdit();
// The folder of the document's file, when it has one on disk (not a new document's default name).
QString FolderOfDocumentFile(const TFFormular *Form);

} // namespace UMLCommands
