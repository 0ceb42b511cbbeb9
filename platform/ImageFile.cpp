// Images written through the one writer. Apart from the other file routines, so programs that
// never write an image do not need the GUI library.
#include "platform/FileAccess.h"

#include "platform/Exception.h"

#include <QImageWriter>

namespace PlatformFiles {

void SaveImage(const QImage &image, const QString &path, const char *format) {
  TFileWriter f(path);
  if (!f.Open())
    throw EFileError(path + QStringLiteral(": ") + f.Reason());
  QImageWriter writer(f.Device(), format);
  if (!writer.write(image))
    throw EFileError(path + QStringLiteral(": ") + writer.errorString());
  if (!f.Commit())
    throw EFileError(path + QStringLiteral(": ") + f.Reason());
}

} // namespace PlatformFiles
