// The control makes a QTextLayout of each piece of text it measures. This program defines that
// constructor itself, so the control's calls come here (a definition in the program comes before
// the library's); it counts and hands on to Qt's own.
#include "tests/editor/TextMeasures.h"

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

namespace {

std::atomic<std::int64_t> characters{0};

using Constructor = void (*)(QTextLayout *, const QString &, const QFont &, const QPaintDevice *);

Constructor QtConstructor() {
  static const Constructor qt = [] {
    void *f = dlsym(RTLD_NEXT, "_ZN11QTextLayoutC1ERK7QStringRK5QFontPK12QPaintDevice");
    if (!f)
      std::abort(); // no layout could be made at all
    return reinterpret_cast<Constructor>(f);
  }();
  return qt;
}

} // namespace

QTextLayout::QTextLayout(const QString &text, const QFont &font, const QPaintDevice *paintdevice) {
  characters += text.size();
  QtConstructor()(this, text, font, paintdevice);
}

namespace TextMeasures {

std::int64_t Characters() { return characters; }

} // namespace TextMeasures
