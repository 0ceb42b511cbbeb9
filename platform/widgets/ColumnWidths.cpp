/*
 * Fits the visible columns to their contents, then lets column 0 take whatever viewport width the
 * others leave.
 */
#include "platform/widgets/ColumnWidths.h"

#include <QHeaderView>
#include <QTreeView>

int FitColumnsToContents(QTreeView *view) {
  QHeaderView *header = view->header();
  header->setStretchLastSection(false);
  for (int c = 1; c < header->count(); ++c)
    if (!header->isSectionHidden(c))
      view->resizeColumnToContents(c);
  view->resizeColumnToContents(0);
  const int names = header->sectionSize(0);
  SpreadNameColumn(view, names);
  return names;
}

void SpreadNameColumn(QTreeView *view, int namesWidth) {
  QHeaderView *header = view->header();
  int others = 0;
  for (int c = 1; c < header->count(); ++c)
    if (!header->isSectionHidden(c))
      others += header->sectionSize(c);
  // With a viewport of 800, others of 300 and namesWidth 200, column 0 gets 500; in a narrow view
  // it stays at namesWidth.
  const int width = std::max(namesWidth, view->viewport()->width() - others);
  if (header->sectionSize(0) != width)
    header->resizeSection(0, width);
}
