// Compares two files line by line with the compare window's engine, read as that window reads
// them, and prints the counts of lines in the change records:
//   diffdump FILE1 FILE2      one line "added A deleted D modified M"
//   diffdump -e FILE1 FILE2   the change records, one a line: kind, x, y and range
//   -i ignores letter case, -b ignores blanks and tabs.
#include "compare/core/TDiff.h"
#include "compare/core/TCompareSides.h"
#include "util/SourceFile.h"
#include "platform/Exception.h"
#include <QStringList>
#include <cstdio>

namespace {

const char *KindName(TChangeKind kind) {
  switch (kind) {
  case ckAdd:
    return "ckAdd";
  case ckDelete:
    return "ckDelete";
  case ckModify:
    return "ckModify";
  }
  return "?";
}

int Usage() {
  std::fprintf(stderr, "usage: diffdump [-e] [-i] [-b] FILE1 FILE2\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  // No application object: nothing here needs one, and making it reads the locale's files.
  bool records = false, ignoreCase = false, ignoreBlanks = false;
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("-e"))
      records = true;
    else if (arg == QLatin1String("-i"))
      ignoreCase = true;
    else if (arg == QLatin1String("-b"))
      ignoreBlanks = true;
    else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
      return Usage();
    else
      files << arg;
  }
  if (files.size() != 2)
    return Usage();

  // Read and compared as the compare window does: each file into its lines copy, the equal head
  // and tail cut off, the lines between searched.
  TDiff diff;
  int head = 0;
  try {
    const TCompareSide side1 = ReadCompareSide(SourceFile::ReadFileBytes(files[0]));
    const TCompareSide side2 = ReadCompareSide(SourceFile::ReadFileBytes(files[1]));
    if (!CompareCopies(diff, side1.Lines, side2.Lines, ignoreCase, ignoreBlanks, head)) {
      std::fprintf(stderr, "diffdump: the comparison gave up\n");
      return 2;
    }
  } catch (const Exception &e) {
    std::fprintf(stderr, "diffdump: %s\n", qPrintable(e.Message));
    return 2;
  }
  qint64 added = 0, deleted = 0, modified = 0;
  for (int i = 0; i < diff.ChangeCount(); ++i) {
    TChangeRec rec = diff.GetChanges(i);
    rec.x += head;
    rec.y += rec.Kind == ckDelete ? 0 : head;
    if (records)
      std::printf("%s %d %d %d\n", KindName(rec.Kind), rec.x, rec.y, rec.Range);
    (rec.Kind == ckAdd ? added : rec.Kind == ckDelete ? deleted : modified) += rec.Range;
  }
  if (!records)
    std::printf("added %lld deleted %lld modified %lld\n", added, deleted, modified);
  return 0;
}
