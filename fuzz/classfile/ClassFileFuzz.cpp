// Feeds arbitrary bytes to the class-file reader and to the class-file parser that turns them
// into a classifier of the model. The reader's refusal of a damaged file is expected; anything
// else is a finding.
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TClassFile.h"
#include "parsers/TJavaClassParser.h"
#include "platform/Exception.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  try {
    const TClassFile file(bytes);
    (void)file.header;
  } catch (const Exception &) {
  }
  TObjectModel model;
  TJavaClassParser parser(true, TJavaSettings());
  // Super classes and interfaces are looked for once more as the same bytes.
  int depth = 0;
  parser.NeedPackage = [&](QString &, const QString &, TSourceStream &stream, bool onlyLookUp) {
    if (!onlyLookUp && depth++ < 2)
      stream = bytes;
  };
  try {
    parser.ParseStream(bytes, model.ModelRoot(), &model, QStringLiteral("/fuzz/p/Input.class"), false, false);
  } catch (const Exception &) {
  }
  (void)model.debug();
  return 0;
}
