// Opens a sequence diagram in the window (reading, lay-out, the lifeline controls), renders all
// of it into images in strips, and compares that with `mscgen -T png` of the same diagram:
// 10 lifelines with 2,000 and 10,000 nested call/return pairs. Prints the times and ratios; also
// the pairing of calls and returns once per layout against searching later messages for every
// call's return, which grows with the square of the messages.
//   bench_sequence
#include "bench/Best.h"
#include "bench/Processes.h"
#include "sequence/TFSequenceForm.h"
#include "sequence/TSequencePanel.h"
#include "sequence/core/TSequenceDiagram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {
using bench::Best;

constexpr int Lifelines = 10;

// Calls down the chain of lifelines and the returns back up, round after round.
struct TPair {
  int from, to;
};
QList<TPair> Chain(int pairs) {
  QList<TPair> calls;
  while (calls.size() < 2 * pairs) {
    const int depth = std::min<int>(Lifelines - 1, pairs - int(calls.size()) / 2);
    for (int i = 0; i < depth; ++i)
      calls.append({i, i + 1});
    for (int i = depth; i > 0; --i)
      calls.append({i, -(i - 1) - 1}); // negative: a return to -to - 1
  }
  return calls;
}

QByteArray Jsd(int pairs) {
  QByteArray out("\xEF\xBB\xBF[Participants]\r\n# Object | x-position\r\n");
  for (int i = 0; i < Lifelines; ++i)
    out += "L" + QByteArray::number(i) + " | " + QByteArray::number(20 + 150 * i) + "\r\n";
  out += "\r\n[Messages]\r\n";
  for (const TPair &p : Chain(pairs))
    out += p.to >= 0 ? "L" + QByteArray::number(p.from) + " -> L" + QByteArray::number(p.to) + " | call" +
                           QByteArray::number(p.to) + "()\r\n"
                     : "L" + QByteArray::number(p.from) + " --> L" + QByteArray::number(-p.to - 1) + " | r\r\n";
  out += "\r\n[Diagram]\r\nTop=30\r\nFontName=DejaVu Sans\r\nFontSize=12\r\n";
  return out;
}

QByteArray Msc(int pairs) {
  QByteArray out("msc {\n");
  for (int i = 0; i < Lifelines; ++i)
    out += (i ? ", L" : "  L") + QByteArray::number(i);
  out += ";\n";
  for (const TPair &p : Chain(pairs))
    out += p.to >= 0
               ? "  L" + QByteArray::number(p.from) + " => L" + QByteArray::number(p.to) + " [label=\"call" +
                     QByteArray::number(p.to) + "()\"];\n"
               : "  L" + QByteArray::number(p.from) + " >> L" + QByteArray::number(-p.to - 1) + " [label=\"r\"];\n";
  return out + "}\n";
}

void Write(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

// Opens the file in a window and renders the whole diagram in strips of 4096 pixels.
qint64 OpenLayOutRender(const QString &path) {
  TFSequenceForm w;
  w.resize(1000, 700);
  if (!w.Open(path))
    return -1;
  int width = 0, height = 0;
  w.SequencePanel->GetDiagramSize(width, height);
  qint64 ink = 0;
  constexpr int Strip = 4096;
  QImage image(width, Strip, QImage::Format_RGB32);
  for (int top = 0; top < height; top += Strip) {
    image.fill(Qt::white);
    QPainter p(&image);
    w.SequencePanel->PaintTo(p, QRect(0, top, width, Strip));
    p.end();
    ink += image.pixel(width / 2, Strip / 2);
  }
  w.SetModified(false);
  return ink + height;
}

bool Mscgen(const QString &in, const QString &out) {
  const bench::TRun run =
      bench::RunProcess(QStringLiteral("mscgen"), {QStringLiteral("-T"), QStringLiteral("png"), QStringLiteral("-i"),
                                                   in, QStringLiteral("-o"), out});
  return run.Ok && run.Status == 0;
}

// The return of every call by searching the later messages, as a paint of each lifeline would.
int SearchReturns(const sequence::TSequenceDiagram &d) {
  int found = 0;
  for (int i = 0; i < d.MessageCount(); ++i) {
    const sequence::TMessage *p = d.Message(i);
    for (int j = i + 1; j < d.MessageCount(); ++j) {
      const sequence::TMessage *q = d.Message(j);
      if (q->ArrowStyle == sequence::TArrowStyle::casReturn && q->From == p->To && q->To == p->From) {
        ++found;
        break;
      }
    }
  }
  return found;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const bool haveMscgen = !QStandardPaths::findExecutable(QStringLiteral("mscgen")).isEmpty();
  if (!haveMscgen)
    std::fprintf(stderr, "bench_sequence: mscgen not found (Debian package mscgen); only Velmora's times\n");
  std::printf("%-8s %12s %12s %8s %14s %14s %8s\n", "pairs", "velmora s", "mscgen s", "ratio", "pair once s",
              "search s", "ratio");
  for (int pairs : {2000, 10000}) {
    const QString jsd = dir.filePath(QStringLiteral("d%1.jsd").arg(pairs));
    const QString msc = dir.filePath(QStringLiteral("d%1.msc").arg(pairs));
    const QString png = dir.filePath(QStringLiteral("d%1.png").arg(pairs));
    Write(jsd, Jsd(pairs));
    Write(msc, Msc(pairs));
    qint64 check = 0;
    const double ours = Best([&] { check += OpenLayOutRender(jsd); });
    if (check < 0) {
      std::fprintf(stderr, "bench_sequence: the window could not open %s\n", qPrintable(jsd));
      return 1;
    }
    double peer = -1;
    if (haveMscgen) {
      bool ok = true;
      peer = Best([&] { ok = Mscgen(msc, png) && ok; });
      if (!ok)
        peer = -1;
    }
    // the pairing alone: once per layout against the search for each call
    auto measure = sequence::CreateFontMeasure();
    sequence::TSequenceDiagram d(*measure);
    d.ReadFile(jsd);
    const double once = Best([&] { d.CalculateDiagram(); });
    int found = 0;
    const double search = Best([&] { found = SearchReturns(d); });
    std::printf("%-8d %12.3f %12s %8s %14.4f %14.4f %8.1f\n", pairs, ours,
                peer < 0 ? "-" : qPrintable(QString::number(peer, 'f', 3)),
                peer < 0 ? "-" : qPrintable(QString::number(peer / ours, 'f', 2)), once, search, search / once);
    (void)found;
  }
  std::printf("ratio > 1: Velmora is faster than the peer; %s\n", bench::Load().c_str());
  return 0;
}
