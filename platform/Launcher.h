#pragma once
// Starting programs and documents: programs with their arguments apart (never through a shell),
// documents and URLs through the desktop's handler. Replaceable in tests.
#include <QString>
#include <QStringList>

class ILauncher {
public:
  virtual ~ILauncher() = default;
  // Starts the program detached in the folder; false when it could not be started.
  virtual bool StartDetached(const QString &program, const QStringList &arguments, const QString &workingDir) = 0;
  // Starts the program with administrator rights: directly when the target folder is writable,
  // else through pkexec.
  virtual bool StartElevated(const QString &program, const QStringList &arguments, const QString &workingDir) = 0;
  // Opens a file, folder or URL with the desktop's handler ("open").
  virtual bool OpenDocument(const QString &pathOrUrl) = 0;
  // Starts a program in a new terminal window (a console program).
  virtual bool StartInTerminal(const QString &program, const QStringList &arguments, const QString &workingDir) = 0;
};

ILauncher &Launcher();
void SetLauncher(ILauncher *launcher); // not owned; nullptr restores the system launcher

// Records every request and starts nothing; for tests.
class RecordingLauncher : public ILauncher {
public:
  struct Call {
    QString kind; // "detached", "elevated", "document", "terminal"
    QString program;
    QStringList arguments;
    QString workingDir;
  };
  QList<Call> calls;
  bool result = true;
  bool StartDetached(const QString &p, const QStringList &a, const QString &w) override {
    calls.append({QStringLiteral("detached"), p, a, w});
    return result;
  }
  bool StartElevated(const QString &p, const QStringList &a, const QString &w) override {
    calls.append({QStringLiteral("elevated"), p, a, w});
    return result;
  }
  bool OpenDocument(const QString &p) override {
    calls.append({QStringLiteral("document"), p, {}, {}});
    return result;
  }
  bool StartInTerminal(const QString &p, const QStringList &a, const QString &w) override {
    calls.append({QStringLiteral("terminal"), p, a, w});
    return result;
  }
};
