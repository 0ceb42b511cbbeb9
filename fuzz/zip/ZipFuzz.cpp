// Feeds arbitrary bytes to the archive reader as an archive in memory: parse, list, look up,
// test every entry by inflating it, extract all into a temporary folder, then rewrite, repair
// and remove, as the component allows. Entries of any size go through: the component refuses
// data shared between entries and bounds what one extraction writes. The component's own
// failures (Exception) are expected; anything else is a finding.
#include "zip/TArZip.h"
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  TArZip zip;
  try {
    zip.Open(&buffer);
    if (!zip.IsZipFile())
      return 0;
    (void)zip.HasBadEntries();
    (void)zip.Comment();
    const StringList &names = zip.FileNames();
    TArZipEntries &entries = zip.Entries();
    for (int i = 0; i < entries.Count(); ++i) {
      TArZipEntriesEntry *e = entries[i];
      (void)zip.IndexOf(names[i]);
      (void)e->LocalEntrySize();
      (void)e->Test();
      (void)e->GetCompressedData();
    }
    static QTemporaryDir folder;
    zip.setMaxExtractedSize(qint64(64) << 20);
    zip.setOverwriteAction(oaOverwriteAll);
    try {
      zip.ExtractAll(folder.path());
    } catch (const Exception &) {
    }
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    QBuffer repaired;
    repaired.open(QIODevice::ReadWrite);
    zip.FixZip(&repaired);
    if (entries.Count() > 0) {
      zip.Rename(0, QStringLiteral("renamed/entry.txt"));
      zip.Remove(0);
    }
  } catch (const Exception &) {
  }
  return 0;
}
