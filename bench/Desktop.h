#pragma once
// Programs with windows measured from outside, as a user meets them: an X display of the
// benchmark's own (Xvfb) with a window manager on it (openbox), and a watch on a process from
// its start until it is idle, by its processor time and memory in /proc.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <functional>
#include <vector>

#include <unistd.h>

namespace bench {

inline double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// User and system time of a process in seconds, from /proc (-1 when it is gone).
inline double CpuOf(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray s = f.readAll();
  const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13)
    return -1;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// VmRSS and VmHWM of a process in MB.
inline void MemoryOf(qint64 pid, double &rss, double &peak) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  rss = peak = 0;
  if (!f.open(QIODevice::ReadOnly))
    return;
  for (const QByteArray &line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() >= 2 && parts[0] == "VmRSS:")
      rss = parts[1].toDouble() / 1024;
    if (parts.size() >= 2 && parts[0] == "VmHWM:")
      peak = parts[1].toDouble() / 1024;
  }
}

// The proportional set size of a process in MB (each shared page divided among the processes that
// map it), -1 where the system does not tell it.
inline double PssOf(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  if (!f.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() >= 2 && parts[0] == "Pss:")
      return parts[1].toDouble() / 1024;
  }
  return -1;
}

// A process watched from its start until it is idle (a second of less than 20 ms processor
// time) or the limit has passed; visible() is asked on the way until it answers true.
struct TWatch {
  double Visible = -1, Idle = -1, Cpu = 0, Rss = 0, Peak = 0, Pss = -1;
};

inline TWatch Watch(qint64 pid, double start, double limit, const std::function<bool()> &visible) {
  TWatch w;
  struct Sample {
    double at, cpu;
  };
  std::vector<Sample> samples;
  while (NowSeconds() - start < limit) {
    const double cpu = CpuOf(pid);
    if (cpu < 0)
      break;
    const double now = NowSeconds();
    samples.push_back({now, cpu});
    if (w.Visible < 0 && visible && visible())
      w.Visible = NowSeconds() - start;
    // The first sample a second or more back whose processor time is within 20 ms of now.
    if (w.Visible >= 0 || !visible) {
      for (const Sample &s : samples)
        if (now - s.at >= 1.0 && cpu - s.cpu < 0.02) {
          w.Idle = s.at - start;
          break;
        } else if (now - s.at < 1.0)
          break;
      if (w.Idle >= 0) {
        // The first of the quiet samples: the idle time is when the last work ended.
        for (const Sample &s : samples)
          if (s.cpu >= cpu - 0.005) {
            w.Idle = s.at - start;
            break;
          }
        break;
      }
    }
    QThread::msleep(20);
  }
  w.Cpu = CpuOf(pid);
  MemoryOf(pid, w.Rss, w.Peak);
  w.Pss = PssOf(pid);
  return w;
}

// A display of the benchmark: Xvfb on a free number with openbox managing its windows, as a
// desktop has one (a program without a window manager sizes and draws its windows otherwise);
// gone with the benchmark.
struct TDisplay {
  QProcess Server, Manager;
  QString Name;
  bool Start() {
    for (int n = 91; n < 130; ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        continue;
      Name = QStringLiteral(":%1").arg(n);
      Server.start(QStringLiteral("Xvfb"),
                   {Name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!Server.waitForStarted(5000))
        return false;
      for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
        QThread::msleep(50);
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("DISPLAY"), Name);
      Manager.setProcessEnvironment(env);
      Manager.setStandardOutputFile(QProcess::nullDevice());
      Manager.setStandardErrorFile(QProcess::nullDevice());
      Manager.start(QStringLiteral("openbox"), {});
      if (!Manager.waitForStarted(5000))
        return false;
      QThread::msleep(500);
      return true;
    }
    return false;
  }
  ~TDisplay() {
    for (QProcess *p : {&Manager, &Server}) {
      p->terminate();
      p->waitForFinished(3000);
    }
  }
};

// The options of the benchmarks that watch programs: [folder] [--rounds N] [--limit SECONDS]
// [--rows a,b,...], each left at the given default when absent.
struct TOptions {
  QString Folder;
  int Rounds = 3;
  double Limit = 40;
  QStringList Rows;
};

inline TOptions ParseOptions(int argc, char **argv, TOptions options) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray a = argv[i];
    if (a == "--rounds" && i + 1 < argc)
      options.Rounds = QByteArray(argv[++i]).toInt();
    else if (a == "--limit" && i + 1 < argc)
      options.Limit = QByteArray(argv[++i]).toDouble();
    else if (a == "--rows" && i + 1 < argc)
      options.Rows = QString::fromLatin1(argv[++i]).split(u',');
    else
      options.Folder = QString::fromLocal8Bit(a);
  }
  return options;
}

// A tool's standard output, run on the display.
inline QByteArray RunOn(const QString &display, const QString &program, const QStringList &args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  p.setProcessEnvironment(env);
  p.start(program, args);
  p.waitForFinished(5000);
  return p.readAllStandardOutput();
}

} // namespace bench
