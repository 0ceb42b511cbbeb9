#include "editor/core/TFolderSearch.h"

#include "util/SourceFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

TFolderSearch::TFolderSearch(const TSearchPattern &pattern, const TGrepParams &params)
    : pattern_(pattern), params_(params) {}

QString TFolderSearch::NormalizedMask(const QString &mask) {
  const QString m = mask.trimmed().toUpper();
  return m.isEmpty() ? QStringLiteral("*.PAS") : m;
}

bool TFolderSearch::MatchesMask(const QString &fileName, const QString &mask) {
  if (mask == QLatin1String("*.*"))
    return true;
  const QString ext = SourceFile::ExtractFileExt(fileName).toUpper();
  return !ext.isEmpty() && mask.contains(ext);
}

void TFolderSearch::Collect(const QString &folder, const QString &mask, bool includeSubdirs,
                            QStringList &files) {
  // readdir keeps the file system's order and tells links apart without a stat per entry.
  const QByteArray native = QFile::encodeName(folder);
  DIR *dir = opendir(native.constData());
  if (!dir)
    return;
  QString base = folder;
  if (!base.endsWith(u'/'))
    base += u'/';
  while (dirent *entry = readdir(dir)) {
    if (Aborted && (++polls_ % 256) == 0 && Aborted())
      aborted_ = true;
    if (aborted_)
      break;
    const char *name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
      continue;
    unsigned char type = entry->d_type;
    const QByteArray full = native + (native.endsWith('/') ? "" : "/") + name;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (lstat(full.constData(), &st) != 0)
        continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : 0;
    }
    const QString fileName = QFile::decodeName(name);
    if (type == DT_DIR) {
      if (includeSubdirs)
        Collect(base + fileName, mask, includeSubdirs, files);
    } else if (type == DT_REG || type == DT_LNK) {
      // A link to a file is searched; a link to a folder is never walked.
      if (type == DT_LNK) {
        struct stat st;
        if (stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode))
          continue;
      }
      if (MatchesMask(fileName, mask))
        files << base + fileName;
    }
  }
  closedir(dir);
}

bool EncodeLike(const QString &text, const QString &encoding, bool bom, bool bigEndian, QByteArray &bytes) {
  if (encoding == QLatin1String("ANSI")) {
    if (!SourceFile::CanEncode(text, encoding))
      return false;
    bytes = SourceFile::Encode(text, encoding);
    return true;
  }
  if (encoding == QLatin1String("UTF-8")) {
    bytes = SourceFile::Encode(text, encoding);
    if (bom)
      bytes.prepend("\xEF\xBB\xBF");
    return true;
  }
  bytes = SourceFile::Encode(text, encoding); // UTF-16 LE with FF FE
  if (bigEndian)
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
      std::swap(bytes[i], bytes[i + 1]);
  return true;
}

TGrepFileResult TFolderSearch::SearchDiskFile(const QString &path) const {
  TGrepFileResult r;
  r.FileName = path;
  try {
    const QByteArray bytes = SourceFile::ReadFileBytes(path);
    const SourceFile::DecodedText d = SourceFile::Decode(bytes);
    QString replaced;
    r.Changed = SearchText(d.Text, pattern_, params_, r.Hits, params_.Replace ? &replaced : nullptr);
    if (r.Changed) {
      QByteArray out;
      if (!EncodeLike(replaced, d.Encoding, d.BOM, d.BigEndian, out))
        throw EFileError(QStringLiteral("Die Ersetzung lässt sich in ") + d.Encoding +
                         QStringLiteral(" nicht speichern."));
      SourceFile::WriteFile(path, out, false);
    }
  } catch (const Exception &e) {
    r.Error = e.Message;
  }
  return r;
}

TGrepFileResult TFolderSearch::SearchFile(const QString &path) const {
  QString text;
  if (OpenText && OpenText(path, text)) {
    TGrepFileResult r;
    r.FileName = path;
    r.OpenText = true;
    QString replaced;
    r.Changed = SearchText(text, pattern_, params_, r.Hits, params_.Replace ? &replaced : nullptr);
    if (r.Changed && SetOpenText)
      SetOpenText(path, replaced);
    return r;
  }
  return SearchDiskFile(path);
}

int TFolderSearch::Run(const QString &folder, const QString &mask, bool includeSubdirs) {
  aborted_ = false;
  if (folder.trimmed().isEmpty() || pattern_.IsEmpty())
    return 0;
  QStringList files;
  Collect(QDir::cleanPath(folder), NormalizedMask(mask), includeSubdirs, files);
  if (aborted_)
    files.clear();

  int threads = Threads > 0 ? Threads : int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  constexpr qsizetype kBatch = 128;
  std::vector<TGrepFileResult> results;
  int count = 0;
  for (qsizetype b = 0; b < files.size() && !aborted_; b += kBatch) {
    const qsizetype n = std::min(kBatch, files.size() - b);
    results.assign(size_t(n), TGrepFileResult());
    // Open editors' texts are read here, on the calling thread; the rest by the workers.
    std::vector<char> open(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i) {
      QString text;
      if (OpenText && OpenText(files[b + i], text)) {
        open[size_t(i)] = 1;
        results[size_t(i)] = SearchFile(files[b + i]);
      }
    }
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
      for (qsizetype i; (i = next.fetch_add(1)) < n;)
        if (!open[size_t(i)])
          results[size_t(i)] = SearchDiskFile(files[b + i]);
    };
    const int t = int(std::min<qsizetype>(threads, n));
    if (t <= 1) {
      work();
    } else {
      std::vector<std::thread> pool;
      for (int k = 1; k < t; ++k)
        pool.emplace_back(work);
      work();
      for (std::thread &th : pool)
        th.join();
    }
    for (const TGrepFileResult &r : results) {
      ++count;
      if (OnFile)
        OnFile(r);
    }
    if (Aborted && Aborted())
      aborted_ = true;
  }
  return count;
}
