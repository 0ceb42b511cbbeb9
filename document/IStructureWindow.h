#pragma once
// What documents need of the structure tool window: showing a copy of their outline and
// clearing it. The structure window registers itself here when it is created.
//
// Outline trees are QTreeWidgets whose items carry the line to jump to and the index of their
// image in the structure images; a copy (QTreeWidgetItem::clone) keeps both.
#include <Qt>

class QTreeWidget;
class TFFormular;

namespace Outline {
constexpr int LineRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
// Image indexes of the structure images.
constexpr int ImageClass = 1;
constexpr int ImageInterface = 9;
constexpr int ImageAttribute = 2; // + visibility
constexpr int ImageConstructor = 5;
constexpr int ImageOperation = 6; // + visibility
} // namespace Outline

class IStructureWindow {
public:
  virtual ~IStructureWindow() = default;
  // Shows a copy of items for form; the copy is taken under the main window's Lock.
  virtual void init(QTreeWidget *items, TFFormular *form) = 0;
  // Empties the shown tree; the form stays remembered.
  virtual void Clear() = 0;
};

// The structure window, none until it exists; not owned.
IStructureWindow *StructureWindow();
void SetStructureWindow(IStructureWindow *window);
