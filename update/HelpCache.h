#pragma once
// Help pages fetched once and then read locally: pages on a web server and pages packed in
// compiled help files (".chm") are copied into a cache folder of the program's.
#include <QString>
#include <functional>

// The text of one member of a compiled help file, named as "<file>.chm\folder\page.htm"; empty
// when the file, a folder or the page cannot be read. Windows-1252 text up to the first NUL.
QString ReadFileFromCHM(const QString &path);

namespace HelpCache {

// The cache file for a URL (its server path; "/" alone gives "index.html") or for a page inside a
// ".chm" file (the part after ".chm\"); empty when the name would lead outside the cache folder.
QString CachePathFor(const QString &cacheFolder, const QString &name);

using Downloader = std::function<bool(const QString &url, const QString &file)>;

// Whether the document exists, a URL or a ".chm" page after copying it into the cache. The name
// becomes the local file's path unless withoutChange is set.
bool GlobalFileExists(QString &fileName, bool withoutChange, const QString &cacheFolder, const Downloader &download);

} // namespace HelpCache
