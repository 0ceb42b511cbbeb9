#pragma once
// The columns of a file list's details view as wide as what they show, the first (the names)
// also taking the room the others leave. Only the rows in view and a few hundred more are
// measured, so a folder of many files costs no more than a small one.
class QTreeView;

// Measures the columns; returns the width the names need.
int FitColumnsToContents(QTreeView *view);
// The names at least namesWidth wide and taking the room the other columns leave, measuring
// nothing: what a resize of the view needs.
void SpreadNameColumn(QTreeView *view, int namesWidth);
