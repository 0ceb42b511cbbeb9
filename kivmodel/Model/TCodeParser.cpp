#include "kivmodel/Model/TCodeParser.h"

QByteArray TCodeParser::CopyToMemory(TSourceStream Stream) {
  QByteArray copy = Stream ? std::move(*Stream) : QByteArray();
  Stream.reset();
  if (copy.size() % 2)
    copy.append('\0');
  // A stream that ends in a zero character already is kept as it is: it may still share its
  // bytes with the provider, and adding one would copy them.
  const qsizetype n = copy.size();
  if (n < 2 || copy.at(n - 1) != 0 || copy.at(n - 2) != 0)
    copy.append(2, '\0');
  return copy;
}
