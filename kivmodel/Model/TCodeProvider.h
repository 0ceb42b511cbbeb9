#pragma once
// Where the text of a file comes from. A provider keeps a search path of folders in which files
// referred to by name are looked for, and remembers every name it was asked to load.
#include "platform/StringList.h"
#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class ITeskarFeedback;
class QObject;

// A source as providers hand it on: UTF-16 text followed by one zero character (class files:
// their bytes and two zero bytes). No value: nothing could be read.
using TSourceStream = std::optional<QByteArray>;

enum TCodeChangeType { cctAdd, cctRemove, cctChange };
using TCodeChangeEvent = std::function<void(TCodeChangeType, const QString &Namn)>;

class TCodeProvider {
public:
  explicit TCodeProvider(ITeskarFeedback *aFeedback = nullptr);
  virtual ~TCodeProvider();
  TCodeProvider(const TCodeProvider &) = delete;
  TCodeProvider &operator=(const TCodeProvider &) = delete;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  void WatchFile(const QString &name);
  void AddSearchPath(const QString &APath);

  // Form: the editor window whose text is wanted, or nullptr.
  virtual TSourceStream LoadStream(const QString &AName, QObject *Form = nullptr) = 0;
  virtual void SaveStream(const QString &AName, const QByteArray &AStream) = 0;
  virtual QString LocateFile(const QString &AName) = 0;
  virtual void StartWatching() = 0;
  virtual void StopWatching() = 0;

  TCodeChangeEvent OnCodeChange; // never fired by the providers of this program
  StringList SearchPath;         // folders, each ending in a separator, no folder twice
  StringList FWatched;           // every name LoadStream was asked for, duplicates kept
  ITeskarFeedback *Feedback;
  int LoadedCount = 0;

private:
  bool FActive = false;
  // The folders of SearchPath, so that adding one asks no list of every folder.
  QSet<QString> FInSearchPath;
};
