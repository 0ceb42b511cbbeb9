#pragma once
// The line diff engine of the text compare: a shortest edit script between two sequences of line
// ids, found by the linear-space O(ND) search (middle snake from both ends, then the two halves),
// given as change records of added, deleted and replaced lines. Among the shortest scripts it
// gives one with few hunks: a changed line among equal ones pairs with the line it replaced.
//
// The comparison runs on the caller's thread and processes pending events while it searches, so
// a window stays responsive; a timer reports an estimated percentage meanwhile.
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

class QTimer;

enum TChangeKind { ckAdd, ckDelete, ckModify };

// All indexes 0-based.
struct TChangeRec {
  TChangeKind Kind = ckAdd;
  // ckAdd: the line of the first sequence before which lines are inserted;
  // ckDelete, ckModify: the first line of the first sequence concerned.
  int x = 0;
  // ckAdd, ckModify: the first line of the second sequence concerned; 0 for ckDelete.
  int y = 0;
  // Number of lines, at least 1; a ckModify replaces Range lines of the first sequence by
  // Range lines of the second.
  int Range = 0;
  bool operator==(const TChangeRec &) const = default;
};

using PIntArray = const qint32 *;
using TProgressEvent = std::function<void(QObject *Sender, int ProgressPercent)>;

class TDiff : public QObject {
  Q_OBJECT
public:
  // The search gives up beyond this many steps.
  static constexpr int MaxIterations = 16777215;

  explicit TDiff(QObject *aOwner = nullptr);
  ~TDiff() override;

  // Compares Arr1[0 .. ArrSize1 - 1] with Arr2[0 .. ArrSize2 - 1]; earlier results are discarded
  // first. False for a missing array, when the search gives up, and when called again while it
  // runs (from an event processed during the search).
  bool Execute(PIntArray Arr1, PIntArray Arr2, int ArrSize1, int ArrSize2);
  // The same on sequences the engine takes over: it searches in their room instead of copies.
  bool Execute(std::vector<qint32> &&Ids1, std::vector<qint32> &&Ids2);
  // A copy of the index-th record; the records come in ascending order of position.
  TChangeRec GetChanges(int index) const;
  int ChangeCount() const { return int(fChangeList.size()); }
  bool Running() const { return fRunning; }

  TProgressEvent OnProgress() const { return fOnProgress; }
  void SetOnProgress(TProgressEvent handler) { fOnProgress = std::move(handler); }
  int ProgressInterval() const { return fProgressInterval; }
  void SetProgressInterval(int ms);

private:
  bool Run(PIntArray Arr1, PIntArray Arr2, int ArrSize1, int ArrSize2, std::vector<qint32> *own1,
           std::vector<qint32> *own2);
  bool CompareRange(int x1, int y1, int x2, int y2);
  void ProcessEvents();
  void ProgressTick();
  void MarkChanges(int x1, int y1, int x2, int y2);

  int MaxD = 0;
  std::vector<TChangeRec> fChangeList;
  // Forward and backward diagonal vectors of the range being searched, for the diagonals its
  // search has reached so far (they grow with the number of edits, not with the lines).
  std::vector<int> diagVecF, diagVecB;
  // The sequences the search runs on: the lines of both inputs (between the equal head and
  // tail) that the other one contains.
  std::vector<qint32> fA, fB;
  // Which lines of fA and fB the edit script adds or deletes.
  std::vector<bool> fChangedA, fChangedB;
  QElapsedTimer fClock, fEventClock;
  qint64 fQpc1 = 0, fQpc2 = 0, fQpc3 = 0;
  int fMaxX = 0, fForwardX = 0, fBackwardX = 0;
  QTimer *fProgressTimer = nullptr;
  int fProgressInterval = 100;
  TProgressEvent fOnProgress;
  bool fRunning = false;
};

// The hash of one line: CRC-32 over the low byte of each UTF-16 code unit, after removing
// blanks and tabs (IgnoreBlanks) and lower-casing by the locale (IgnoreCase). "" hashes to 0.
qint32 HashLine(const QString &s, bool IgnoreCase, bool IgnoreBlanks);

// The lines of a text, split at CR LF, LF or CR; a text ending in a line break has no empty
// last line (as the compare copies are read). The views point into text.
std::vector<QStringView> LineViews(const QString &text);

// One id per distinct line of both lists after the options' normalisation: equal ids exactly
// for equal texts (the hash alone would let lines that differ only in their characters' high
// bytes pass as equal).
struct TLineIds {
  std::vector<qint32> Ids1, Ids2;
};
TLineIds LineIds(const std::vector<QStringView> &lines1, const std::vector<QStringView> &lines2, bool IgnoreCase,
                 bool IgnoreBlanks);
TLineIds LineIds(const QStringList &lines1, const QStringList &lines2, bool IgnoreCase, bool IgnoreBlanks);

// Lines of UTF-8 text, each followed by LF, as the options compare them: each normalised as
// HashLine does, in UTF-8, each followed by LF.
QByteArray NormalizedLines(QByteArrayView lines, bool IgnoreCase, bool IgnoreBlanks);
