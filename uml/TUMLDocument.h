#pragma once
// The class diagram as a document: its ".uml" file, written from and read into a data module's
// model and diagram, with the document base's path, modified mark and disk age. A UML window is
// a view of one; without a window the module's diagram lives on any panel it was given.
#include "document/base/TDocument.h"

class TDMUMLModule;

class TUMLDocument : public TDocument {
  Q_OBJECT
public:
  // The module is not owned; it outlives the document or is set again before it goes.
  explicit TUMLDocument(TDMUMLModule *module, QObject *parent = nullptr);

  TDMUMLModule *Module() const { return module_; }
  void SetModule(TDMUMLModule *module) { module_ = module; }

  // Reads the diagram of the file and the sources it names; a file the reader refuses (it
  // said why) raises EFileError and leaves the diagram as it was.
  void Load(const QString &path) override;
  // Writes the diagram to Pathname; a file that could not be written (the error was shown)
  // leaves the document modified.
  TSaveResult Save(bool withBackup, QObject *parent = nullptr) override;
  // Reads Pathname again and redraws the diagram.
  bool Reload() override;

private:
  TDMUMLModule *module_;
};
