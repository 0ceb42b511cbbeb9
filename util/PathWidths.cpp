// Paths and addresses shortened to a width in a font. Apart from the other path routines, so
// programs that measure no text do not need the GUI library.
#include "util/Paths.h"

#include <QFontMetrics>

namespace {

const QChar kSlash = QLatin1Char('/');

// The folder part up to and including the last "/", and the name after it.
QString FolderPartOf(const QString &path) { return path.left(path.lastIndexOf(kSlash) + 1); }
QString FileNameOf(const QString &path) { return path.mid(path.lastIndexOf(kSlash) + 1); }

int TextWidth(const QFontMetrics &metrics, const QString &text) { return metrics.horizontalAdvance(text); }

} // namespace

QString FitPathToWidth(const QString &path, const QFontMetrics &metrics, int width) {
  QString result = path;
  QString folder = FolderPartOf(path);
  const QString name = FileNameOf(path);
  while (!folder.isEmpty()) {
    if (TextWidth(metrics, result) <= width)
      break;
    if (folder == QLatin1String("/.../"))
      folder = QStringLiteral(".../");
    else
      ShortenPathStep(folder);
    result = folder + name;
  }
  return result;
}

QString FitURLToWidth(const QString &text, const QFontMetrics &metrics, int width) {
  if (!IsURL(text))
    return FitPathToWidth(text, metrics, width);
  if (TextWidth(metrics, text) <= width)
    return text;
  const QString prefix = QStringLiteral("http://...");
  const QString rest = text.mid(7);
  const qsizetype slash = rest.indexOf(kSlash);
  QString host = slash < 0 ? rest : rest.left(slash);
  QString tail = slash < 0 ? QString() : rest.mid(slash);
  while (!host.isEmpty()) {
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    host = dot < 0 ? QString() : host.mid(dot + 1);
    const QString candidate = prefix + host + tail;
    if (TextWidth(metrics, candidate) < width)
      return candidate;
  }
  for (;;) {
    const qsizetype cut = tail.indexOf(kSlash);
    if (cut >= 0)
      tail = tail.mid(cut + 1);
    const QString candidate = prefix + tail;
    if (TextWidth(metrics, candidate) < width)
      return candidate;
    if (cut < 0)
      return QStringLiteral("http://.../") + tail;
  }
}
