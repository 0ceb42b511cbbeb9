#include "parsers/ParserTexts.h"

#include "platform/StringList.h"

#include <QHash>
#include <QMutex>

namespace ParserTexts {
namespace {

const struct {
  const char *Key, *German;
} kTexts[] = {
    {"LNGParseInterface", "%s: Unerwartetes Symbol im Interface-Teil: %s, danach: %s"},
    {"LNGParseImplementation", "%s: Unerwartetes Symbol im Implementation-Teil: %s, danach: %s"},
    {"LNGParseBlock", "%s: Unerwartetes Symbol im Programmblock: %s, danach: %s, Umgebung: %s"},
    {"LNGBlocksNestTooDeep", "%s: Programmblöcke zu tief verschachtelt"},
    {"LNGTypesNestTooDeep", "%s: Typen zu tief verschachtelt"},
    {"LNGUnitsNestTooDeep", "%s: benutzte Units zu tief verschachtelt"},
    {"LNGBadAttribute", "%s: Ungültiges Attribut: %s"},
    {"LNGInvalidTypecast", "Ungültige Typumwandlung"},
};

// Parses may run off the GUI thread while the language changes.
QMutex mutex;
QHash<QString, QString> &texts() {
  static QHash<QString, QString> t = [] {
    QHash<QString, QString> h;
    for (const auto &e : kTexts) h.insert(QString::fromLatin1(e.Key), QString::fromUtf8(e.German));
    return h;
  }();
  return t;
}

} // namespace

QString Text(const char *key, const QStringList &arguments) {
  QString text;
  {
    QMutexLocker lock(&mutex);
    text = texts().value(QString::fromLatin1(key));
  }
  qsizetype at = 0;
  for (const QString &a : arguments) {
    at = text.indexOf(QLatin1String("%s"), at);
    if (at < 0)
      break;
    text.replace(at, 2, a);
    at += a.size();
  }
  return text;
}

void SetFrom(const StringList &common) {
  QMutexLocker lock(&mutex);
  for (const auto &e : kTexts) {
    const QString value = common.Values(QString::fromLatin1(e.Key));
    texts()[QString::fromLatin1(e.Key)] = value.isEmpty() ? QString::fromUtf8(e.German) : value;
  }
}

} // namespace ParserTexts
