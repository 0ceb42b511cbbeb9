#pragma once
// Parses the text of one Java source editor into that editor's code model on a thread of its
// own, so typing is not held up. The editor owns the thread: it aborts it on a key press and
// waits for it before it starts another one or closes.
#include "parsers/IParseTarget.h"
#include "parsers/TJavaSettings.h"
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TObjectModel;
class TJavaParser;

class TParseThread : public QThread {
  Q_OBJECT
public:
  // Starts at once. OnTerminate runs on the creating thread after the parse ended.
  TParseThread(IParseTarget *aForm, bool aAbortable, std::function<void()> OnTerminate = {});
  ~TParseThread() override;

  bool Abort() const { return FAbort.load(std::memory_order_relaxed); }
  void SetAbort(bool Value);
  // 1 created, 2 running, 3 done; the editor's owner sets 0 once it took the result over.
  int State() const { return FState.load(); }
  void SetState(int Value) { FState.store(Value); }
  bool Alive() const {
    const int s = FState.load();
    return s == 1 || s == 2;
  }
  // Returns when the parse has ended. The end is also signalled through a mutex of our own, so
  // that what the thread wrote is ordered before the caller's next reads for a race detector too
  // (it cannot see into QThread's own locks).
  void WaitFor();

  // After the thread ended: the parser of the parse (the window's parser from now on), the
  // message of an exception that ended it, or empty.
  std::unique_ptr<TJavaParser> TakeParser();
  QString ErrorText() const { return FError; }

protected:
  void run() override;

private:
  IParseTarget *Form;
  const bool abortable;
  std::atomic<bool> FAbort{false};
  std::atomic<int> FState{1};
  // Copies taken when the thread is made, on the GUI thread.
  const QString FPathname;
  const QString FText;
  const bool FNeedsParsing;
  const TJavaSettings FSettings;
  std::unique_ptr<TJavaParser> FParser;
  QString FError;
  std::mutex FDoneLock;
  std::condition_variable FDoneSignal;
  bool FDone = false;
};
