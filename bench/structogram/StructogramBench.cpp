// Lays out structograms two ways in one run: measuring each nested list once and moving it into
// place, and laying every alternative's and selection's lists out a second time at their places.
// Prints medians and the ratio; the second order doubles with every level of nesting, so it is
// left out once one run takes longer than the time limit.
// Then shows the start of ever wider diagrams in a view of 1600 x 1000 pixels: drawing only that
// part against drawing the whole picture and showing its part (the same pixels, checked).
//   bench_structogram [--limit SECONDS]
#include "bench/Best.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QString ElseIfChain(int depth) {
  QString s;
  for (int i = 0; i < depth; ++i)
    s += QStringLiteral("if n = %1 then x := %1 else ").arg(i);
  return s + QStringLiteral("x := -1;");
}

// 500 statements: plain ones with loops, alternatives and selections among them.
QString LargeDiagram() {
  QString s;
  int statements = 0;
  for (int i = 0; statements < 500; ++i) {
    switch (i % 5) {
    case 0:
      s += QStringLiteral("a%1 := b + %1; c := a%1 * 2; ").arg(i);
      statements += 2;
      break;
    case 1:
      s += QStringLiteral("while i < %1 do begin i := i + 1; s := s + i end; ").arg(i);
      statements += 2;
      break;
    case 2:
      s += QStringLiteral("if i > %1 then writeln(i) else begin y := %1; z := y end; ").arg(i);
      statements += 3;
      break;
    case 3:
      s += QStringLiteral("case k of 1: p := %1; 2: q := %1; else r := 0 end; ").arg(i);
      statements += 3;
      break;
    default:
      s += QStringLiteral("repeat j := j - 1; if j = %1 then k := 0 until j < 0; ").arg(i);
      statements += 2;
      break;
    }
  }
  return s;
}

// Median of the runs, in microseconds; negative when a run went over the limit.
double Time(const QString &source, bool measureOnce, double limitSeconds) {
  TStrAlgorithm a(0, QFont(QStringLiteral("DejaVu Sans"), 12));
  a.text = QStringLiteral("Algorithmus ");
  TGenerateStructogram g;
  g.GenerateStructogram(source, &a);
  a.MeasureOnce = measureOnce;
  std::vector<double> times;
  QElapsedTimer total;
  total.start();
  for (int run = 0; run < 7; ++run) {
    QElapsedTimer t;
    t.start();
    a.ResizeAll();
    const double us = t.nsecsElapsed() / 1000.0;
    times.push_back(us);
    if (us > limitSeconds * 1e6)
      return -us;
    if (total.elapsed() > limitSeconds * 1000 && run >= 2)
      break;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Alternatives nested depth deep, each innermost branch a selection with a loop in one case: the
// diagram doubles its width with every level.
QString WideNesting(int depth) {
  if (depth == 0)
    return QStringLiteral("case k of 1: s := s + 1; 2, 3: while i < n do i := i + 1; 4: s := s - 1; else s := 0; end;");
  const QString inner = WideNesting(depth - 1);
  return QStringLiteral("if a > b + %1 then begin %2 end else begin %2 end;").arg(depth).arg(inner);
}

void PaintRow(int depth) {
  TStrAlgorithm a(0, QFont(QStringLiteral("DejaVu Sans"), 12));
  a.text = QStringLiteral("Algorithmus Wide");
  TGenerateStructogram g;
  g.GenerateStructogram(WideNesting(depth), &a);
  a.ResizeAll();
  const QSize size = a.PictureSize();
  const QRect view = QRect(0, 0, 1600, 1000).intersected(QRect(QPoint(0, 0), size));
  QImage shown(view.size(), QImage::Format_RGB32), part, whole;
  const auto ours = [&] {
    part = QImage(view.size(), QImage::Format_RGB32);
    QPainter p(&part);
    a.PaintPart(p, view);
  };
  const auto peer = [&] {
    whole = QImage(size, QImage::Format_RGB32);
    {
      QPainter p(&whole);
      a.PaintPart(p, QRect(QPoint(0, 0), size));
    }
    QPainter p(&shown);
    p.drawImage(QPoint(0, 0), whole, view);
  };
  const bench::TPair pair = bench::Alternate(ours, peer, 5);
  if (part != shown)
    std::printf("depth %d: the part differs from the whole picture's part\n", depth);
  const QByteArray row = QStringLiteral("structogram view of %1 x %2 px").arg(size.width()).arg(size.height()).toUtf8();
  bench::RatioLine(row.constData(), "whole picture", pair);
}

void Row(const char *name, const QString &source, double limit, bool &naiveOn) {
  const double once = Time(source, true, limit);
  std::printf("%-24s %12.1f", name, once);
  if (!naiveOn) {
    std::printf(" %14s %10s\n", "-", "-");
    return;
  }
  const double twice = Time(source, false, limit);
  if (twice < 0) {
    naiveOn = false;
    std::printf(" %13.0f+ %10s\n", -twice, "-");
    return;
  }
  std::printf(" %14.1f %9.1fx\n", twice, twice / once);
}
} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  double limit = 5;
  const QStringList args = app.arguments();
  const qsizetype l = args.indexOf(QStringLiteral("--limit"));
  if (l > 0 && l + 1 < args.size())
    limit = args[l + 1].toDouble();
  std::printf("structogram layout, median microseconds per ResizeAll\n");
  std::printf("%-24s %12s %14s %10s\n", "diagram", "measure once", "lay out twice", "ratio");
  bool naiveOn = true;
  for (int depth = 5; depth <= 25; depth += 5) {
    const QByteArray name = QStringLiteral("else-if chain %1").arg(depth).toUtf8();
    Row(name.constData(), ElseIfChain(depth), limit, naiveOn);
  }
  bool on = true;
  Row("500 statements", LargeDiagram(), limit, on);
  // linear in depth: the cost per level of the longest chain against the shortest
  const double d5 = Time(ElseIfChain(5), true, limit), d25 = Time(ElseIfChain(25), true, limit);
  std::printf("measure once, cost per level: depth 5 %.2f us, depth 25 %.2f us\n", d5 / 5, d25 / 25);
  for (int depth = 2; depth <= 8; depth += 2)
    PaintRow(depth);
  return 0;
}
