// Splits arbitrary bytes at the first NUL into two files' contents, reads them as the compare
// window reads files and compares them with each option on the window's path (lines copies,
// equal head and tail cut, the engine owning the ids). The change records must cover both
// copies exactly, lines outside them equal under the options; the number of changed lines must
// be that of the whole-text entry (all lines get ids, the engine searches copies) and, where the
// texts are small, that of a plain longest-common-subsequence table. Anything else is a finding.
#include "compare/core/TCompareSides.h"
#include "compare/core/TDiff.h"
#include "util/SourceFile.h"
#include <QByteArrayView>
#include <QCoreApplication>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<QByteArrayView> Lines(const QByteArray &linesWithLf) {
  std::vector<QByteArrayView> out;
  for (qsizetype start = 0; start < linesWithLf.size();) {
    const qsizetype lf = linesWithLf.indexOf('\n', start);
    out.push_back(QByteArrayView(linesWithLf).sliced(start, lf - start));
    start = lf + 1;
  }
  return out;
}

// Added + deleted + 2 x replaced lines of the records.
qint64 Changed(const TDiff &diff) {
  qint64 n = 0;
  for (int i = 0; i < diff.ChangeCount(); ++i) {
    const TChangeRec r = diff.GetChanges(i);
    n += r.Kind == ckModify ? 2 * qint64(r.Range) : r.Range;
  }
  return n;
}

// Changed lines of a shortest edit script, from the longest common subsequence.
qint64 ChangedByTable(const std::vector<QByteArrayView> &a, const std::vector<QByteArrayView> &b) {
  std::vector<int> row(b.size() + 1, 0), next(b.size() + 1, 0);
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;)
      next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
    std::swap(row, next);
  }
  return qint64(a.size() + b.size()) - 2 * qint64(row[0]);
}

qint64 ChangedOnWholeTexts(const QString &a, const QString &b, bool ignoreCase, bool ignoreBlanks) {
  const TLineIds ids = LineIds(LineViews(a), LineViews(b), ignoreCase, ignoreBlanks);
  static const qint32 none = 0;
  auto arr = [](const std::vector<qint32> &v) { return v.empty() ? &none : v.data(); };
  TDiff diff;
  if (!diff.Execute(arr(ids.Ids1), arr(ids.Ids2), int(ids.Ids1.size()), int(ids.Ids2.size())))
    std::abort();
  return Changed(diff);
}

void Compare(const TLinesCopy &copy1, const TLinesCopy &copy2, const QString &text1, const QString &text2,
             bool ignoreCase, bool ignoreBlanks) {
  TDiff diff;
  int head = -1;
  if (!CompareCopies(diff, copy1, copy2, ignoreCase, ignoreBlanks, head) || head < 0)
    std::abort();
  // The lines as the options compare them.
  const QByteArray norm1 =
      ignoreCase || ignoreBlanks ? NormalizedLines(copy1.Bytes(), ignoreCase, ignoreBlanks) : copy1.Bytes();
  const QByteArray norm2 =
      ignoreCase || ignoreBlanks ? NormalizedLines(copy2.Bytes(), ignoreCase, ignoreBlanks) : copy2.Bytes();
  const std::vector<QByteArrayView> a = Lines(norm1), b = Lines(norm2);
  if (qint64(a.size()) != copy1.Count() || qint64(b.size()) != copy2.Count())
    std::abort();
  // Walking the records in the copies' lines: equal runs between them must match, and both
  // sides must end together.
  qint64 x = 0, y = 0;
  for (int i = 0; i < diff.ChangeCount(); ++i) {
    TChangeRec r = diff.GetChanges(i);
    r.x += head;
    // A deletion names no line of the second text; it starts where the equal run ends.
    const qint64 ry = r.Kind == ckDelete ? y + (r.x - x) : r.y + head;
    if (r.x < x || ry < y || r.x - x != ry - y || r.Range <= 0)
      std::abort();
    for (; x < r.x; ++x, ++y)
      if (a[size_t(x)] != b[size_t(y)])
        std::abort();
    if (r.Kind != ckAdd)
      x += r.Range;
    if (r.Kind != ckDelete)
      y += r.Range;
    if (x > qint64(a.size()) || y > qint64(b.size()))
      std::abort();
  }
  if (qint64(a.size()) - x != qint64(b.size()) - y)
    std::abort();
  for (; x < qint64(a.size()); ++x, ++y)
    if (a[size_t(x)] != b[size_t(y)])
      std::abort();
  // As short as the edit script of every line's ids, and as a plain table's where that is cheap.
  const qint64 changed = Changed(diff);
  if (changed != ChangedOnWholeTexts(text1, text2, ignoreCase, ignoreBlanks))
    std::abort();
  if (a.size() * b.size() <= 40000 && changed != ChangedByTable(a, b))
    std::abort();
}

} // namespace

// The engine's progress timer and its event processing want an application, as in the window.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const qsizetype cut = bytes.indexOf('\0');
  QByteArray left = cut < 0 ? bytes : bytes.left(cut);
  QByteArray right = cut < 0 ? QByteArray() : bytes.mid(cut + 1);
  const QString text1 = SourceFile::Decode(left).Text, text2 = SourceFile::Decode(right).Text;
  const TCompareSide side1 = ReadCompareSide(std::move(left)), side2 = ReadCompareSide(std::move(right));
  for (int options = 0; options < 4; ++options)
    Compare(side1.Lines, side2.Lines, text1, text2, options & 1, options & 2);
  return 0;
}
