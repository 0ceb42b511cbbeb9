#include "kivmodel/Model/TCodeParser.h"

QByteArray TCodeParser::CopyToMemory(TSourceStream Stream) {
  QByteArray copy = Stream ? std::move(*Stream) : QByteArray();
  Stream.reset();
  if (copy.size() % 2)
    copy.append('\0');
  copy.append(2, '\0');
  return copy;
}
