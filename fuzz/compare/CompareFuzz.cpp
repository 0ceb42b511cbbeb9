// Splits arbitrary bytes at the first NUL into two texts, decodes them as the compare window
// reads files, and runs the line compare on them with each option; the change records must
// cover both texts exactly. Anything else is a finding.
#include "compare/core/TDiff.h"
#include "util/SourceFile.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Compare(const QString &a, const QString &b, bool ignoreCase, bool ignoreBlanks) {
  const TLineIds ids = LineIds(LineViews(a), LineViews(b), ignoreCase, ignoreBlanks);
  static const qint32 none = 0;
  auto arr = [](const std::vector<qint32> &v) { return v.empty() ? &none : v.data(); };
  TDiff diff;
  if (!diff.Execute(arr(ids.Ids1), arr(ids.Ids2), int(ids.Ids1.size()), int(ids.Ids2.size())))
    std::abort();
  // Walking the records: equal runs between them must match, and both sides must end together.
  qint64 x = 0, y = 0;
  for (int i = 0; i < diff.ChangeCount(); ++i) {
    const TChangeRec r = diff.GetChanges(i);
    // A deletion names no line of the second text; it starts where the equal run ends.
    const qint64 ry = r.Kind == ckDelete ? y + (r.x - x) : r.y;
    if (r.x < x || ry < y || r.x - x != ry - y || r.Range <= 0)
      std::abort();
    for (; x < r.x; ++x, ++y)
      if (ids.Ids1[size_t(x)] != ids.Ids2[size_t(y)])
        std::abort();
    if (r.Kind != ckAdd)
      x += r.Range;
    if (r.Kind != ckDelete)
      y += r.Range;
    if (x > qint64(ids.Ids1.size()) || y > qint64(ids.Ids2.size()))
      std::abort();
  }
  if (qint64(ids.Ids1.size()) - x != qint64(ids.Ids2.size()) - y)
    std::abort();
  for (; x < qint64(ids.Ids1.size()); ++x, ++y)
    if (ids.Ids1[size_t(x)] != ids.Ids2[size_t(y)])
      std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const qsizetype cut = bytes.indexOf('\0');
  const QByteArray left = cut < 0 ? bytes : bytes.left(cut);
  const QByteArray right = cut < 0 ? QByteArray() : bytes.mid(cut + 1);
  const QString a = SourceFile::Decode(left).Text, b = SourceFile::Decode(right).Text;
  for (int options = 0; options < 4; ++options)
    Compare(a, b, options & 1, options & 2);
  return 0;
}
