#pragma once
// The tool window "Struktur": a copy of the outline of the active document (classes with their
// attributes and methods, each node holding the line of its element). A click moves the
// source editor to the node's line; in a class diagram it first brings up the class's Pascal
// file. Usually docked at the right of the main window. One instance, FFileStructure.
#include "document/IStructureWindow.h"
#include "shell/TDockableForm.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TFFormular;

class TFFileStructure : public TDockableForm, public IStructureWindow {
  Q_OBJECT
public:
  explicit TFFileStructure(QWidget *parent = nullptr);
  ~TFFileStructure() override;

  QPointer<TFFormular> myForm; // the document whose outline is shown
  bool locked = false;         // the next click in the tree is ignored

  QTreeWidget *TVFileStructure = nullptr;
  QMenu *PMFileStructure = nullptr;
  QAction *MIFont = nullptr, *MIClose = nullptr;

  // Shows a copy of the document's outline, taken under the main window's lock.
  void init(QTreeWidget *items, TFFormular *form) override;
  void Clear() override;
  void LoadWindow();
  void SaveWindow();
  void ShowIt();
  void HideIt();
  void ChangeHideShow();
  void SetFont(const QFont &aFont);
  void ChangeStyle();
  void SetLanguage();
  void TVFileStructureClick(QTreeWidgetItem *node);
  void MIFontClick();

  // The Pascal file of a class node's top-level text among a diagram's files: the first whose
  // base name is the class's short name (qualifiers and type parameters removed); empty when
  // none is.
  static QString ClassFileOf(const QStringList &files, const QString &nodeText);
  // The structure image of an outline node's image index, light or dark.
  static QIcon StructureImage(int index, bool dark);

protected:
  void showEvent(QShowEvent *event) override;
  void FormClose() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void ApplyImages();
  bool dark_ = false;
};

extern TFFileStructure *FFileStructure;
