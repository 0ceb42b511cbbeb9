/*
 * Passes each notice to the sink if one is set, and otherwise queues it until SetSink or Take
 * empties the queue. One mutex guards the shared state, but texts are made and the sink is called
 * after it is released.
 */
#include "platform/UserNotices.h"

#include "platform/MessageTexts.h"

#include <QList>
#include <QMutex>

#include <utility>

namespace UserNotices {

namespace {

struct Entry {
  // Arguments count in the comparison, so the same message about two files is two notices.
  QByteArray key;
  QStringList arguments;
  bool operator==(const Entry &o) const { return key == o.key && arguments == o.arguments; }
  QString text() const { return MessageTexts::Format(key.constData(), arguments); }
};

struct State {
  QMutex mutex;
  std::function<void(const QString &)> sink;
  QList<Entry> waiting;
  Entry last; // the notice the sink had last
};

State &state() {
  static State s;
  return s;
}

} // namespace

void Notice(const char *key, const QStringList &arguments) {
  State &s = state();
  const Entry e{QByteArray(key), arguments};
  std::function<void(const QString &)> sink;
  {
    QMutexLocker lock(&s.mutex);
    // Only the latest delivery is remembered: A, B, A reaches the sink three times, A, A once.
    if (s.last == e || s.waiting.contains(e))
      return;
    if (!s.sink) {
      s.waiting.append(e);
      return;
    }
    s.last = e;
    // Calling a copy outside the lock lets the sink itself call Notice without a deadlock.
    sink = s.sink;
  }
  sink(e.text());
}

void SetSink(std::function<void(const QString &)> sink) {
  State &s = state();
  QList<Entry> waiting;
  std::function<void(const QString &)> to;
  {
    QMutexLocker lock(&s.mutex);
    s.sink = std::move(sink);
    if (!s.sink)
      return;
    waiting = std::exchange(s.waiting, {});
    if (!waiting.isEmpty())
      s.last = waiting.last();
    to = s.sink;
  }
  for (const Entry &e : std::as_const(waiting))
    to(e.text());
}

QStringList Take() {
  State &s = state();
  QList<Entry> waiting;
  {
    QMutexLocker lock(&s.mutex);
    waiting = std::exchange(s.waiting, {});
    // Taken notices count as given, so repeating the last one stays silent.
    if (!waiting.isEmpty())
      s.last = waiting.last();
  }
  QStringList texts;
  for (const Entry &e : std::as_const(waiting))
    texts << e.text();
  return texts;
}

void Reset() {
  State &s = state();
  QMutexLocker lock(&s.mutex);
  s.waiting.clear();
  s.last = Entry();
}

} // namespace UserNotices
