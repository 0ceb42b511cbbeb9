#pragma once
// Line ids of two whole texts for the line diff, made with little memory: the lines both texts
// begin and end with are cut off first, line by line as they stand, and only the lines between
// get an id (4 bytes a line, plus a table entry per distinct line). Texts of UTF-16 code units
// or of the bytes of one ASCII-compatible encoding that both files share.
#include <QByteArrayView>
#include <QStringView>

class QString;
#include <vector>

struct TTrimmedLineIds {
  int Lines1 = 0, Lines2 = 0;     // lines of each text
  int Head = 0, Tail = 0;         // equal lines at the start and at the end of both
  std::vector<qint32> Ids1, Ids2; // the lines between: equal ids exactly for equal lines
};

TTrimmedLineIds TrimmedLineIds(QByteArrayView text1, QByteArrayView text2);
TTrimmedLineIds TrimmedLineIds(QStringView text1, QStringView text2);

// The line ids of two files as the compare window reads them (no letter case or blank options):
// from their bytes when both are of one ASCII-compatible encoding (or plain ASCII), else from
// their decoded texts. Raises EFileError.
TTrimmedLineIds FileLineIds(const QString &path1, const QString &path2);
