#pragma once
// The base of the parsers that fill a model from a source stream.
#include "kivmodel/Model/TCodeProvider.h"
#include <functional>

class TAbstractPackage;
class TObjectModel;
class TParseThread;

// Asked by a parser for the source of a type or unit that the model does not hold: the handler
// sets AStream (or leaves it empty) and may replace AName by the path it found.
using TNeedPackageEvent =
    std::function<void(QString &AName, const QString &Packagename, TSourceStream &AStream, bool OnlyLookUp)>;

class TCodeParser {
public:
  virtual ~TCodeParser() = default;
  // AStream is taken over; AModel is the package to fill (the model root); inner: started by
  // another parse for a needed type; withoutNeedSource: ask for no further sources.
  virtual void ParseStream(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM, const QString &filename,
                           bool inner, bool withoutNeedSource) = 0;

  // The whole stream ending in a zero character (two zero bytes) on an even boundary, added
  // when it has none, so that it reads as zero-terminated UTF-16 text.
  static QByteArray CopyToMemory(TSourceStream Stream);

  TNeedPackageEvent NeedPackage;
  TAbstractPackage *FModel = nullptr;
  TParseThread *Thread = nullptr; // the background parse whose abort flag the parser polls
};
