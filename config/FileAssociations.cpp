/*
 * Builds the texts and the argument list that setup needs to register file types, and starts it.
 * PairsText and OpenCommandArgument prepare single values; CallUpdater takes the finished values,
 * has UpdaterArguments put them in order and launches the program. Nothing is registered here.
 */
#include "config/FileAssociations.h"

#include "config/TJavaCommands.h"
#include "platform/Launcher.h"
#include "util/Paths.h"
#include "util/Text.h"

#include <QFileInfo>

namespace FileAssociations {

QStringList BoxExtensions() {
  return {QStringLiteral(".uml"), QStringLiteral(".html"), QStringLiteral(".txt"),
          QStringLiteral(".jsp"), QStringLiteral(".php"),  QStringLiteral(".css"),
          QStringLiteral(".inc"), QStringLiteral(".jsg"),  QStringLiteral(".jsd")};
}

// What setup accepts as an extension: letters, digits and "_+-" only, so that nothing in the
// text can pass for another argument or a path.
static bool IsPlainExtension(const QString &ext) {
  // Counted without the point: "html" has 4 characters and passes, "c" has 1 and is dropped.
  if (ext.size() < 2 || ext.size() > 5)
    return false;
  for (QChar c : ext)
    if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('-')))
      return false;
  return true;
}

QString PairsText(const QList<QPair<QString, bool>> &boxes, const QString &additionalAssociations) {
  QString pairs;
  for (const auto &box : boxes)
    pairs +=
        box.first + QLatin1Char(' ') + (box.second ? QStringLiteral("-1") : QStringLiteral("0")) + QLatin1Char(' ');
  // The added ";" only yields one more empty piece, which the length check drops.
  for (QString piece : (additionalAssociations + QLatin1Char(';')).split(QLatin1Char(';'))) {
    // Without a point the index is -1 and mid(0) keeps the whole piece, so "pas" and "*.pas" both
    // give ".pas -1 ". From "*.a.b" comes "a.b", which is refused for its inner point.
    const qsizetype point = piece.indexOf(QLatin1Char('.'));
    piece = piece.mid(point + 1);
    if (IsPlainExtension(piece))
      pairs += QLatin1Char('.') + piece + QStringLiteral(" -1 ");
  }
  return pairs;
}

// Inner quotes are replaced first; the other way round, the enclosing quotes would be replaced
// too.
QString OpenCommandArgument(const QString &command) { return QuoteIfSpaces(QuoteHTML(command)); }

QStringList UpdaterArguments(const QString &target, const QString &source1, const QString &source2,
                             const QString &machineIni) {
  // An empty source2 is sent as "-xxx", so there are four arguments before "-INI" in either case.
  QStringList args{QStringLiteral("-Update"), QuoteIfSpaces(target), QuoteIfSpaces(source1),
                   QuoteIfSpaces(source2.isEmpty() ? QStringLiteral("-xxx") : source2)};
  if (!machineIni.isEmpty())
    args << QStringLiteral("-INI") << QuoteIfSpaces(machineIni);
  return args;
}

bool CallUpdater(const QString &programFolder, const QString &target, const QString &source1, const QString &source2,
                 const QString &machineIni) {
  const QString setup = WithTrailingDelimiter(programFolder) + QStringLiteral("setup");
  if (!QFileInfo(setup).isFile()) {
    ErrorMsg(QStringLiteral("Datei \"%1\" nicht gefunden.").arg(setup));
    return false;
  }
  // setup's windows run as the user; setup asks for the password for its helper alone.
  if (!Launcher().StartDetached(setup, UpdaterArguments(target, source1, source2, machineIni), programFolder)) {
    ErrorMsg(QStringLiteral("%1 konnte nicht gestartet werden.").arg(setup));
    return false;
  }
  // True says only that setup was started, not that it has finished its work.
  return true;
}

} // namespace FileAssociations
