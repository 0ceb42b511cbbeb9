// Deeply nested and very long input for the Java and the Pascal reader, which the other targets'
// length limit never reaches: the input is a recipe, not the text. Its first byte picks the
// reader (even: Java, odd: Pascal), the next two the repeat count n (little-endian); the rest is
// split at NUL bytes into head, opening, middle, closing and tail, and the text read is
// head + opening × n + middle + closing × n + tail, at most 1 MB. "class A { List<" × 50,000
// makes a type argument nested 50,000 deep from a seed of 30 bytes. The readers' own failures
// (a depth bound's message among them) are expected; a crash, a hang or a memory error is a finding.
#include "fuzz/FuzzSeeds.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaParser.h"
#include "platform/Exception.h"
#include <QList>
#include <cstddef>
#include <cstdint>

namespace {

constexpr qsizetype kMaxText = 1 << 20;

QByteArray Expand(const QByteArray &recipe, int count) {
  QList<QByteArray> parts = recipe.split('\0');
  while (parts.size() < 5)
    parts.append(QByteArray());
  const QByteArray &head = parts[0], &open = parts[1], &middle = parts[2], &close = parts[3];
  QByteArray tail = parts.mid(4).join('\0');
  const qsizetype perLevel = open.size() + close.size();
  if (perLevel > 0)
    count = int(std::min<qsizetype>(count, (kMaxText - head.size() - middle.size() - tail.size()) / perLevel));
  QByteArray text;
  text.reserve(head.size() + perLevel * std::max(count, 0) + middle.size() + tail.size());
  text += head;
  for (int i = 0; i < count; ++i)
    text += open;
  text += middle;
  for (int i = 0; i < count; ++i)
    text += close;
  text += tail;
  return text;
}

QByteArray Recipe(bool pascal, int count, std::initializer_list<const char *> parts) {
  QByteArray recipe;
  recipe += char(pascal ? 1 : 0);
  recipe += char(count & 0xFF);
  recipe += char(count >> 8);
  bool first = true;
  for (const char *p : parts) {
    if (!first)
      recipe += '\0';
    recipe += p;
    first = false;
  }
  return recipe;
}

void WriteSeeds() {
  const struct {
    const char *name;
    QByteArray recipe;
  } seeds[] = {
      {"java-type-arguments", Recipe(false, 50000, {"class A { ", "List<", "X", ">", " f; }"})},
      {"java-map-parameter", Recipe(false, 20000, {"class A { void m(", "Map<K, ", "V", ">", " p) {} }"})},
      {"java-wildcards", Recipe(false, 20000, {"class A { ", "List<? extends ", "T", ">", " g() { return null; } }"})},
      {"java-import", Recipe(false, 10000, {"import a.", "B<", "C", ">", ";\nclass A {}"})},
      {"java-blocks", Recipe(false, 30000, {"class A { void m() ", "{ ", "x();", "} ", "}"})},
      {"java-classes", Recipe(false, 5000, {"", "class C { ", "int x;", "} ", ""})},
      {"java-expressions", Recipe(false, 30000, {"class A { int x = ", "(", "1", ")", "; }"})},
      {"java-arrays", Recipe(false, 30000, {"class A { int[] x = ", "{", "1", "}", "; }"})},
      {"pascal-classes",
       Recipe(true, 5000, {"unit U; interface type ", "T = class type ", "", "end; ", "implementation end."})},
      {"pascal-blocks", Recipe(true, 30000, {"program P; begin ", "begin ", "x;", " end;", " end."})},
      {"pascal-parentheses",
       Recipe(true, 30000, {"unit U; interface const C = ", "(", "1", ")", "; implementation end."})},
      {"pascal-records",
       Recipe(true, 5000, {"unit U; interface type R = ", "record a: ", "Integer;", " end;", " implementation end."})},
      {"pascal-generics",
       Recipe(true, 20000,
              {"unit U; interface type A = class procedure F", "<T: ", "X", ">", "(a: T); end; implementation end."})},
      {"pascal-attributes",
       Recipe(true, 20000,
              {"unit U; interface type A = class procedure F(", "[R(", "1", ")]", "a: T); end; implementation end."})},
      {"pascal-routines", Recipe(true, 5000, {"program P; ", "procedure Q; ", "", "begin end; ", "begin end."})},
  };
  for (const auto &s : seeds)
    FuzzSeeds::Write(QString::fromLatin1(s.name), s.recipe);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSeeds::WriteIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3)
    return 0;
  const bool pascal = data[0] & 1;
  const int count = data[1] | (data[2] << 8);
  const QByteArray text =
      Expand(QByteArray(reinterpret_cast<const char *>(data) + 3, static_cast<qsizetype>(size - 3)), count);
  TObjectModel model;
  try {
    if (pascal) {
      TDelphiParser parser;
      parser.NeedPackage = [](QString &, const QString &, TSourceStream &stream, bool onlyLookUp) {
        if (!onlyLookUp)
          stream = TFileProvider::TextStream(
              QStringLiteral("unit used; interface type TUsed = class end; implementation end."));
      };
      parser.ParseStreamWithDefines(TFileProvider::DecodedStream(text), model.ModelRoot(), &model, nullptr,
                                    QStringLiteral("/fuzz/input.pas"));
    } else {
      TJavaParser parser(true, TJavaSettings());
      parser.NeedPackage = [](QString &, const QString &, TSourceStream &stream, bool onlyLookUp) {
        if (!onlyLookUp)
          stream = TFileProvider::TextStream(QStringLiteral("package p; public class Used { int x; }"));
      };
      parser.ParseStream(TFileProvider::DecodedStream(text), model.ModelRoot(), &model,
                         QStringLiteral("/fuzz/p/Input.java"), false, false);
    }
  } catch (const EDelphiParserError &) {
  } catch (const EDelphiScannerError &) {
  } catch (const Exception &) {
    if (pascal)
      throw; // the Pascal reader raises its own two kinds only
  }
  (void)model.debug();
  return 0;
}
