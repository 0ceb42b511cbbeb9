#pragma once
#include <QString>

class TObjectModel;

// What the thread needs of its editor window. Text, path and the need-parsing flag are taken
// on the creating (GUI) thread; Model() is filled on the parse thread, so the window leaves its
// model alone while the thread is alive; SetNeedsParsing is called on the parse thread.
class IParseTarget {
public:
  virtual ~IParseTarget() = default;
  virtual QString ParsePathname() const = 0;
  virtual QString ParseText() const = 0;
  virtual bool NeedsParsing() const = 0;
  virtual void SetNeedsParsing(bool Value) = 0; // must be safe from another thread
  virtual TObjectModel *ParseModel() = 0;
};
