// Opens Pascal files of 1, 4 and 16 MB, made of real Free Pascal units that hold tabs, in a source
// editor window (offscreen, shown, until its first paint) and sets the same text into a bare
// editor control with one SetText; prints both times, the editor's ratio to SetText, how the
// time grows with the size, and for comparison the time of reading and decoding the file alone.
//   bench_open [fpc source folder]   (default /usr/share/fpcsrc/3.2.2)
#include "bench/Best.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "util/SourceFile.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
using bench::Best;

// Units that hold tabs, in a fixed order, joined until the text reaches the size.
QByteArray MakeText(const QStringList &units, qint64 size) {
  QByteArray out;
  out.reserve(size + (1 << 20));
  for (int i = 0; out.size() < size; i = (i + 1) % units.size()) {
    QFile f(units[i]);
    if (f.open(QIODevice::ReadOnly))
      out += f.readAll() + "\n";
  }
  out.truncate(size);
  return out;
}

void Settle() {
  for (int i = 0; i < 2; ++i)
    QApplication::processEvents();
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const QString fpc = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/fpcsrc/3.2.2");
  QStringList units;
  for (QDirIterator it(fpc, {QStringLiteral("*.pas"), QStringLiteral("*.pp")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    QFile f(path);
    if (f.size() < 200000 && f.open(QIODevice::ReadOnly) && f.readAll().contains('\t'))
      units << path;
  }
  std::sort(units.begin(), units.end());
  if (units.isEmpty()) {
    std::fprintf(stderr, "no Free Pascal units with tabs below %s\n", qPrintable(fpc));
    return 1;
  }
  QTemporaryDir dir;
  std::printf("source editor opening a Pascal file with tabs (%lld units of %s), against one SetText\n",
              static_cast<long long>(units.size()), qPrintable(fpc));
  std::printf("  %5s %8s %10s %10s %7s %12s %10s\n", "MB", "tabs", "Open s", "SetText s", "ratio", "Open s/MB",
              "read s");
  for (const int mb : {1, 4, 16}) {
    const QByteArray bytes = MakeText(units, qint64(mb) << 20);
    const QString path = dir.filePath(QStringLiteral("Big%1.pas").arg(mb));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
      return 1;
    out.close();
    const double open = Best([&] {
      auto form = std::make_unique<TFEditForm>();
      form->resize(900, 700);
      form->show();
      form->Open(path, QString());
      Settle();
    });
    // The control alone with the text as it ends up in the editor.
    const QString text = SourceFile::ExpandTextTabs(SourceFile::LoadFile(path).Text, TFEditForm::DefaultTabWidth);
    const double set = Best([&] {
      auto editor = std::make_unique<TSynEditEx>();
      editor->resize(900, 700);
      editor->show();
      editor->SetText(text);
      Settle();
    });
    const double read = Best([&] { (void)SourceFile::LoadFile(path); });
    std::printf("  %5d %8lld %10.3f %10.3f %6.2fx %12.3f %10.3f\n", mb, static_cast<long long>(bytes.count('\t')), open,
                set, open / set, open / mb, read);
    std::fflush(stdout);
  }
  return 0;
}
