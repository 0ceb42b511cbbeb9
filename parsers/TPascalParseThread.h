#pragma once
// Parses a copy of a Pascal editor's text on a thread of its own into a model of its own. The
// editor's model stays as it was until the parse is through and the editor takes the new one
// over on its own thread, so the window goes on answering keys and reading its model meanwhile.
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TObjectModel;
class TDelphiParser;

class TPascalParseThread : public QThread {
  Q_OBJECT
public:
  // Starts at once. OnTerminate runs on the creating thread after the parse ended, unless the
  // thread object is gone by then.
  TPascalParseThread(const QString &Pathname, const QString &Text, std::function<void()> OnTerminate = {});
  ~TPascalParseThread() override; // aborts the parse and waits for its end

  // The parse stops at its next declaration; what it read is not handed over.
  void SetAbort() { FAbort.store(true, std::memory_order_relaxed); }
  bool Alive() const { return !FDone.load(std::memory_order_acquire); }
  // Returns when the parse has ended; what the thread wrote is then the caller's to read.
  void WaitFor();

  // After the end, when the parse was not aborted: the model and parser of the text, the message
  // of an error that stopped the parse (the model keeps what was read before it), or empty.
  std::unique_ptr<TObjectModel> TakeModel();
  std::unique_ptr<TDelphiParser> TakeParser();
  bool Aborted() const { return FAborted; }
  QString ErrorText() const { return FError; }

protected:
  void run() override;

private:
  const QString FPathname;
  const QString FText;
  std::atomic<bool> FAbort{false};
  std::atomic<bool> FDone{false};
  std::unique_ptr<TObjectModel> FModel;
  std::unique_ptr<TDelphiParser> FParser;
  bool FAborted = false;
  QString FError;
  std::mutex FDoneLock;
  std::condition_variable FDoneSignal;
};
