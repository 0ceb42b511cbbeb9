#pragma once
// A document that records calls as they are reported: a class diagram forwards the methods
// entered and exited and the objects deleted to the sequence diagram linked to it.
#include <QString>
#include <functional>

class ICallRecorder {
public:
  virtual ~ICallRecorder() = default;
  virtual void MethodEntered(const QString &method, const QString &from, const QString &to,
                             const QString &parameter) = 0;
  virtual void MethodExited(const QString &method, const QString &from, const QString &to, const QString &result) = 0;
  virtual void ObjectDelete(const QString &from, const QString &to) = 0;
  // Records for a diagram from now on: the lifeline of the one who makes the first call joins
  // the recording, and Closed is told when the recorder's window closes.
  virtual void StartRecording(const QString &Caller, std::function<void()> Closed) = 0;
};
