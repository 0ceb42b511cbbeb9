#pragma once
// Long Pascal routines whose structograms are far larger than a picture: one wide, of
// alternatives nested eight deep whose innermost branches hold selections and loops, and one
// tall, of a long run of statements and loops.
#include <QString>
#include <QStringList>
#include <functional>

// About 2,000 lines; its structogram is well over 65,535 pixels wide.
inline QString WideProcedure(int depth = 8) {
  QStringList out{QStringLiteral("procedure TForm1.Wide(a, b: Integer);"), QStringLiteral("var i, k, n, s: Integer;"),
                  QStringLiteral("begin")};
  int leaf = 0;
  const std::function<void(int, const QString &)> nest = [&](int d, const QString &in) {
    if (d == 0) {
      const QString n = QString::number(leaf++);
      out << in + QStringLiteral("case k of") << in + QStringLiteral("  1: s := s + ") + n + u';'
          << in + QStringLiteral("  2, 3: while i < n do i := i + ") + n + u';'
          << in + QStringLiteral("  4: s := s - ") + n + u';' << in + QStringLiteral("else s := 0;")
          << in + QStringLiteral("end;");
      return;
    }
    out << in + QStringLiteral("if a > b + %1 then begin").arg(d);
    nest(d - 1, in + QStringLiteral("  "));
    out << in + QStringLiteral("end else begin");
    nest(d - 1, in + QStringLiteral("  "));
    out << in + QStringLiteral("end;");
  };
  out << QStringLiteral("  s := 0;");
  nest(depth, QStringLiteral("  "));
  out << QStringLiteral("end;");
  return out.join(QStringLiteral("\r\n"));
}

// About 1,900 lines; its structogram is over 32,767 pixels high.
inline QString TallProcedure(int blocks = 380) {
  QStringList out{QStringLiteral("procedure Tall;"), QStringLiteral("begin")};
  for (int i = 0; i < blocks; ++i)
    out << QStringLiteral("  s := s + %1;").arg(i) << QStringLiteral("  while s > %1 do begin").arg(i)
        << QStringLiteral("    s := s div 2;") << QStringLiteral("  end;") << QStringLiteral("  writeln(s);");
  out << QStringLiteral("end;");
  return out.join(QStringLiteral("\r\n"));
}
