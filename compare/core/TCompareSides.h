#pragma once
// The compare window's way from a file's bytes to change records, without the window: each side
// read into a lines copy, the equal lines at both ends cut off, the lines between compared by
// the engine. The window, the benchmark and the fuzz target all take this path.
#include "compare/core/TLinesCopy.h"
#include <QString>

class QByteArray;
class TDiff;

// One side as the compare window shows a file: its lines, its encoding name and its own line
// break (LF when it has none).
struct TCompareSide {
  TLinesCopy Lines;
  QString Encoding, LineBreak;
  bool ByteOrderMark = false; // the file began with one
};

// The side of a file's bytes, with the encoding the editor's loading finds; plain ASCII is
// "ANSI", as the editor reads it.
TCompareSide ReadCompareSide(QByteArray &&bytes);

// Compares the lines of two copies with the options; false when the engine gave up or is busy.
// head: the equal lines before those the engine compared, to be added to the records' x and to
// the y of added and replaced lines.
bool CompareCopies(TDiff &diff, const TLinesCopy &lines1, const TLinesCopy &lines2, bool IgnoreCase, bool IgnoreBlanks,
                   int &head);
