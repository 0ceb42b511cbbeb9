#pragma once
// The main window's part of the workspace save at exit: the window records of the open
// documents (saving those that still have a default name first) and its own place, handed to
// the configuration, which stores them with the fonts and the source folder.
#include <QList>
#include <QString>

class TFFormular;
class TFJava;

namespace Workspace {

struct Record {
  QString StateAndTag; // the document's state string and window type tag
  QString Path;        // absolute
};
struct Records {
  QList<Record> List;   // in the order of the document list
  int Current = -1;     // the active document's entry
  Record CurrentRecord; // with the document's own path
  bool Cancelled = false;
  TFFormular *KeptBy = nullptr; // the document that was not saved, when cancelled
};

// Builds the records; a source, UML, structogram or sequence document that still has a default
// name and was not saved by its close query is first saved through DoSave (the Save As dialog).
// Cancelled when the user did not save such a document that holds changes: the shutdown stops
// there. An error while a record is built ends the list.
Records BuildWindowRecords(TFJava *java);

// Has the configuration store the workspace; false when the shutdown is to stop, with the
// document that stops it in keptBy.
bool SaveWindow(TFJava *java, TFFormular **keptBy = nullptr);

// Lets the configuration's start-up read reach the tool bar and the open dialog's filter.
void InstallHooks(TFJava *java);

// The filter last chosen in the open dialog ([Program] "FileFilter").
int OpenDialogFilterIndex();
void SetOpenDialogFilterIndex(int index);

} // namespace Workspace
