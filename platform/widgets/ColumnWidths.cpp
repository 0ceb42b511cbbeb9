#include "platform/widgets/ColumnWidths.h"

#include <QHeaderView>
#include <QTreeView>

void FitColumnsToContents(QTreeView *view) {
  QHeaderView *header = view->header();
  header->setStretchLastSection(false);
  int others = 0;
  for (int c = 1; c < header->count(); ++c) {
    if (header->isSectionHidden(c))
      continue;
    view->resizeColumnToContents(c);
    others += header->sectionSize(c);
  }
  view->resizeColumnToContents(0);
  const int room = view->viewport()->width() - others;
  if (header->sectionSize(0) < room)
    header->resizeSection(0, room);
}
