// Feeds arbitrary bytes through the file provider's decoding, the Pascal scanner and the parser.
// The parser's and the scanner's own failures are expected; anything else is a finding.
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  TObjectModel model;
  TDelphiParser parser;
  // Every used unit resolves to a small unit, so that nested parses run too.
  parser.NeedPackage = [](QString &, const QString &, TSourceStream &stream, bool onlyLookUp) {
    if (!onlyLookUp)
      stream = TFileProvider::TextStream(
          QStringLiteral("unit used; interface type TUsed = class(TObject) x: Integer; end; implementation end."));
  };
  try {
    parser.ParseStreamWithDefines(TFileProvider::DecodedStream(bytes), model.ModelRoot(), &model, nullptr,
                                  QStringLiteral("/fuzz/input.pas"));
  } catch (const EDelphiParserError &) {
  } catch (const EDelphiScannerError &) {
  }
  (void)model.debug();
  return 0;
}
