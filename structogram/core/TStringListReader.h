#pragma once
// Reads the text form of a structogram line by line: indentation, element text, the box suffix
// "|L T R B X Y" (with an optional
// seventh number of flags), and "key: value" header lines.
#include "structogram/core/TStrElement.h"
#include <QPoint>
#include <QString>
#include <QStringList>

class TStringListReader {
public:
  explicit TStringListReader(QStringList lines);

  QStringList SL;
  int nr = 0; // the current line; the first ReadLine reads the second line
  int kind = kStatement;
  int IndentAsInt = 0;
  QString Text;
  TRect aRect;
  QPoint Point;
  int Flags = 0; // a seventh number of the suffix, 0 when there is none
  QString key, val;

  // The file's first line is not the text form's mark.
  bool hasOldFormat() const;
  int nextLineIndent() const;
  bool hasNextLine() const { return nr + 1 < SL.size(); }
  // Raises EConvertError when a number of the box suffix is no integer.
  void ReadLine();
  void LineBack() { --nr; }
  static int getKind(const QString &word);
};
