// Checks the structogram core from outside:
//   nsddump FILE.pas            the structogram of every routine and of the main block, one a line
//   nsddump -p FILE.jsg         the Pascal console program generated from a structogram file
//   nsddump -w FILE.pas OUT.jsg the structogram of a program (its main block, with what stands
//                               before it kept), or of a unit's first routine, written as a file
// A file that cannot be read prints the error text and exits with 2.
#include "util/SourceFile.h"
#include "parsers/TDelphiScanner.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStructogramDocument.h"
#include "structogram/core/TStructogramSettings.h"
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace {
bool Is(const QString &s, const char *w) { return s == QLatin1String(w); }
bool IsRoutineWord(const QString &l) {
  return Is(l, "procedure") || Is(l, "function") || Is(l, "constructor") || Is(l, "destructor");
}

struct TPiece {
  QString text;
  bool routine;
};

// Passes a body from its "begin" (or "asm") to its matching "end"; answers where that ends.
qsizetype PassBody(TDelphiScanner &s) {
  int depth = 0;
  while (!s.Token.isEmpty()) {
    const QString &l = s.lToken;
    if (Is(l, "begin") || Is(l, "try") || Is(l, "case") || Is(l, "asm")) {
      ++depth;
    } else if (Is(l, "end") && --depth <= 0) {
      const qsizetype end = s.TokenEnd;
      s.GetNextToken();
      return end;
    }
    s.GetNextToken();
  }
  return s.ScanStr.size();
}

// From a routine word to the end of its body; -1 for a routine without body here.
qsizetype PassRoutine(TDelphiScanner &s, int depth = 0) {
  s.GetNextToken();
  while (!s.Token.isEmpty() && !Is(s.lToken, "begin") && !Is(s.lToken, "asm")) {
    if ((Is(s.lToken, "forward") || Is(s.lToken, "external")) && Is(s.LastToken, ";")) // directives, not names
      return -1;
    if (IsRoutineWord(s.lToken) && depth < 100)
      PassRoutine(s, depth + 1);
    else
      s.GetNextToken();
  }
  return PassBody(s);
}

// The routines with bodies and the main block of a Pascal file, in the order they stand.
QList<TPiece> PiecesOf(const QString &source) {
  QList<TPiece> pieces;
  TDelphiScanner s;
  s.Init(source);
  s.GetNextToken();
  while (!s.Token.isEmpty()) {
    const QString l = s.lToken;
    const bool afterEquals = Is(s.LastToken, "=") || Is(s.LastToken, ":");
    if (Is(l, "interface") && !afterEquals) { // a unit's interface holds headings only
      while (!s.Token.isEmpty() && !Is(s.lToken, "implementation"))
        s.GetNextToken();
    } else if (afterEquals && (Is(l, "class") || Is(l, "record") || Is(l, "object") || Is(l, "interface"))) {
      const QString next = s.NextToken.toLower();
      s.GetNextToken();
      if (Is(l, "class") && (Is(next, ";") || Is(next, "of")))
        continue;
      int depth = 1;
      while (!s.Token.isEmpty() && depth > 0) {
        if (Is(s.lToken, "record") || ((Is(s.lToken, "class") || Is(s.lToken, "object")) && Is(s.LastToken, "=")))
          ++depth;
        else if (Is(s.lToken, "end"))
          --depth;
        s.GetNextToken();
      }
    } else if (!afterEquals && (IsRoutineWord(l) || (Is(l, "class") && IsRoutineWord(s.NextToken.toLower())))) {
      const qsizetype start = s.TokenStart;
      if (Is(l, "class"))
        s.GetNextToken();
      const qsizetype end = PassRoutine(s);
      if (end >= 0)
        pieces.append({source.mid(start, end - start), true});
    } else if (Is(l, "begin")) {
      const qsizetype start = s.TokenStart;
      const qsizetype end = PassBody(s);
      pieces.append({source.mid(start, end - start), false});
    } else {
      s.GetNextToken();
    }
  }
  return pieces;
}

// The text is a program: its first word is "program", or it has a main block and is no unit or
// library.
bool IsProgram(const QString &source, const QList<TPiece> &pieces) {
  TDelphiScanner s;
  s.Init(source);
  s.GetNextToken();
  if (Is(s.lToken, "program"))
    return true;
  if (Is(s.lToken, "unit") || Is(s.lToken, "library"))
    return false;
  for (const TPiece &p : pieces)
    if (!p.routine)
      return true;
  return false;
}

void Generate(const TPiece &piece, TStrList *diagram) {
  diagram->text = StructogramSettings().Algorithm() + QLatin1Char(' ');
  TGenerateStructogram generator;
  generator.GenerateStructogram(piece.text, diagram);
}

int Fail(const QString &message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  return 2;
}

int Usage() {
  std::fprintf(stderr, "usage: nsddump FILE.pas | nsddump -p FILE.jsg | nsddump -w FILE.pas OUT.jsg\n");
  return 1;
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen"); // text measuring needs fonts, not a screen
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  try {
    if (args.size() == 1 && !args[0].startsWith(QLatin1Char('-'))) {
      const QString source = SourceFile::LoadText(args[0]);
      for (const TPiece &piece : PiecesOf(source)) {
        TStrAlgorithm a(0, QFont());
        Generate(piece, &a);
        std::printf("%s\n", a.asString().toUtf8().constData());
      }
      return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("-p")) {
      TStructogramDocument doc;
      if (!doc.LoadFromFile(args[1]))
        return Fail(doc.ErrorText);
      const TStrAlgorithm *a = doc.Algorithm();
      if (!a)
        return 0;
      StoredStructogramSettings().GeneratePascalAsProgram = 1;
      TGeneratePascal generator;
      const QStringList program = generator.PascalProgram(*a, args[1]);
      for (const QString &m : generator.Messages)
        std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
      if (!generator.Unknown.isEmpty())
        return Fail(QString(StructogramSettings().LNGUnknownWords)
                        .replace(QLatin1String("%s"), generator.Unknown.join(QStringLiteral(", "))));
      std::printf("%s", TGeneratePascal::FileText(program).toUtf8().constData());
      return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("-w")) {
      const QString source = SourceFile::LoadText(args[1]);
      const QList<TPiece> pieces = PiecesOf(source);
      TStructogramDocument doc;
      TStrAlgorithm *a = doc.AddAlgorithm();
      a->text = StructogramSettings().Algorithm() + QLatin1Char(' ');
      if (!pieces.isEmpty()) {
        const TPiece *first = &pieces.first();
        for (const TPiece &p : pieces)
          if (p.routine) {
            first = &p;
            break;
          }
        // A program: the whole of it, so that its declarations and routines are kept.
        const TPiece whole{source, false};
        if (IsProgram(source, pieces))
          first = &whole;
        Generate(*first, a);
      }
      a->ResizeAll();
      if (!doc.SaveToFile(args[2]))
        return Fail(doc.ErrorText);
      return 0;
    }
  } catch (const Exception &e) {
    return Fail(e.Message);
  }
  return Usage();
}
