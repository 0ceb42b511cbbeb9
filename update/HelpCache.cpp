/*
 * Finds a help page on the local disk, filling a cache folder when the page lies on a web server
 * or inside a compiled help file. GlobalFileExists takes the caller's name, CachePathFor turns it
 * into a path below that folder, and the caller's downloader or ReadFileFromCHM supplies the
 * content. A web page is requested again even if a copy exists, while a packed page is extracted
 * only when its cache file is absent.
 */
#include "update/HelpCache.h"

#include "platform/FileAccess.h"
#include "platform/Win1252.h"
#include "util/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <chm_lib.h>

namespace {
constexpr LONGUINT64 kMaxMemberSize = 64ull * 1024 * 1024;

struct ChmCloser {
  void operator()(chmFile *h) const { chm_close(h); }
};
} // namespace

QString ReadFileFromCHM(const QString &path) {
  // The first ".chm" splits the name: "/h/v.chm\a\b.htm" gives the file "/h/v.chm" and the member
  // "a\b.htm", which is looked up as "/a/b.htm".
  const qsizetype ext = path.indexOf(QLatin1String(".CHM"), 0, Qt::CaseInsensitive);
  if (ext < 0)
    return QString();
  const QString helpFile = path.left(ext + 4);
  const QString member = path.mid(ext + 5); // one separator skipped
  // Members are named with "\" between folders; other separators name nothing.
  if (member.isEmpty() || member.contains(QLatin1Char('/')) || member.contains(QLatin1Char(':')))
    return QString();
  std::unique_ptr<chmFile, ChmCloser> h(chm_open(QFile::encodeName(helpFile).constData()));
  if (!h)
    return QString();
  const QByteArray objectPath = "/" + member.toUtf8().replace('\\', '/');
  chmUnitInfo ui;
  if (chm_resolve_object(h.get(), objectPath.constData(), &ui) != CHM_RESOLVE_SUCCESS)
    return QString();
  // The length comes from the help file itself, so it is bounded before that much memory is
  // allocated.
  if (ui.length > kMaxMemberSize)
    return QString();
  QByteArray bytes(qsizetype(ui.length), '\0');
  LONGUINT64 got = 0;
  // One call may deliver less than was asked for, so reading resumes at got; an error or no
  // progress gives up the whole page.
  while (got < ui.length) {
    const LONGINT64 n = chm_retrieve_object(h.get(), &ui, reinterpret_cast<unsigned char *>(bytes.data()) + got, got,
                                            LONGINT64(ui.length - got));
    if (n <= 0)
      return QString();
    got += LONGUINT64(n);
  }
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0)
    bytes.truncate(nul);
  return Win1252::Decode(bytes);
}

namespace HelpCache {

QString CachePathFor(const QString &cacheFolder, const QString &name) {
  QString relative;
  if (IsURL(name)) {
    const QUrl url(StripQueryAndAnchor(ToForwardSlashes(name)));
    // Decoding comes before the split, so an encoded slash or dot is also seen by the check of the
    // parts.
    relative = url.path(QUrl::FullyDecoded);
    if (relative.isEmpty() || relative == QLatin1String("/"))
      relative = QStringLiteral("/index.html");
  } else {
    const qsizetype at = name.indexOf(QLatin1String(".chm\\"));
    if (at < 0)
      return QString();
    relative = QLatin1Char('/') + ToForwardSlashes(name.mid(at + 5));
  }
  // Nothing may lead out of the cache folder.
  const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.isEmpty())
    return QString();
  for (const QString &p : parts)
    if (p == QLatin1String("..") || p == QLatin1String("."))
      return QString();
  return QDir::cleanPath(cacheFolder) + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

bool GlobalFileExists(QString &fileName, bool withoutChange, const QString &cacheFolder, const Downloader &download) {
  if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
    return true;
  if (fileName.isEmpty())
    return false;
  const QString given = fileName;
  QString local = given;
  if (IsURL(given)) {
    local = CachePathFor(cacheFolder, given);
    if (!local.isEmpty()) {
      QDir().mkpath(QFileInfo(local).path());
      if (download)
        download(StripQueryAndAnchor(ToForwardSlashes(given)), local);
    }
  } else if (given.contains(QLatin1String(".chm\\")) && IsCHM(given)) {
    local = CachePathFor(cacheFolder, given);
    if (!local.isEmpty() && !QFileInfo::exists(local)) {
      const QString text = ReadFileFromCHM(given);
      // An empty text leaves no cache file, so a later call tries the extraction again.
      if (!text.isEmpty()) {
        QDir().mkpath(QFileInfo(local).path());
        PlatformFiles::TFileWriter f(local);
        if (f.Open() && f.Write(Win1252::Encode(text)))
          f.Commit();
      }
    }
  }
  // The file on disk decides, whatever the downloader returned.
  const bool exists = !local.isEmpty() && QFileInfo(local).isFile();
  // The name changes even when the result is false, and becomes empty when CachePathFor refused
  // it.
  fileName = withoutChange ? given : local;
  return exists;
}

} // namespace HelpCache
