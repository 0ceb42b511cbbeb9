// Feeds arbitrary bytes through the file provider's decoding, the Java scanner and the parser,
// with every imported or named class answered by a small class of its own. The framework's own
// failures are expected; anything else is a finding.
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaParser.h"
#include "platform/Exception.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  TObjectModel model;
  TJavaParser parser(true, TJavaSettings());
  parser.NeedPackage = [](QString &, const QString &, TSourceStream &stream, bool onlyLookUp) {
    if (!onlyLookUp)
      stream = TFileProvider::TextStream(QStringLiteral("package p; public class Used { int x; void m(int a) {} }"));
  };
  try {
    parser.ParseStream(TFileProvider::DecodedStream(bytes), model.ModelRoot(), &model,
                       QStringLiteral("/fuzz/p/Input.java"), false, false);
  } catch (const Exception &) {
  }
  (void)model.debug();
  return 0;
}
