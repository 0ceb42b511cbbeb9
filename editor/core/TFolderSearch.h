#pragma once
// Search (and replace) in a folder tree without widgets. The walk (TFolderWalk) lists each
// folder, sorted, and descends into sub-folders where it meets them (parts of the tree on
// threads of their own); symbolic links are passed over, to folders and to files alike (as
// grep -r does). While the walk goes on, a few worker threads
// search the files it has found, a file at a time, and the results come back in the order of
// their paths, on the calling thread.
//
// Replacing writes only files that changed, in their own encoding, byte-order mark, line breaks
// and tabs, through a sibling file renamed over the original. A file is written on the calling
// thread when its result is handed over, so an abort leaves on disk what the results show.
//
// Where every match holds a piece of ASCII text, or one of a few such pieces (TSearchNeedle, the
// prefilter), a file is read piece by piece (TFileReading) and only its lines with one of them
// are decoded and searched (TFileLineHits).
#include "editor/core/TTextSearch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct TSearchNeedle;

struct TGrepFileResult {
  QString FileName;
  TSearchHits Hits;
  bool Changed = false;             // a replacement was made (and written, unless Error says otherwise)
  bool OpenText = false;            // the text came from an open editor
  QString Error;                    // the file could not be read or written
  bool Unnamed = false;             // the name is no UTF-8: FileName shows it, and no path opens the file
  std::optional<QByteArray> Output; // the replaced file's bytes, written when the result is taken
};

class TFolderSearch {
public:
  TFolderSearch(const TSearchPattern &pattern, const TGrepParams &params);

  // The mask as the walk compares it: trimmed, upper case, the Pascal masks when empty.
  static QString NormalizedMask(const QString &mask);
  // A file is taken when its extension, with the point and in upper case, occurs in the mask,
  // or the mask is "*.*". Files without an extension only with "*.*".
  static bool MatchesMask(const QString &fileName, const QString &normalizedMask);

  // The text of an open editor of the path; false when none is open. Called on this thread.
  std::function<bool(const QString &path, QString &text)> OpenText;
  // The changed text of an open editor (not saved). Called on this thread.
  std::function<void(const QString &path, const QString &text)> SetOpenText;
  // Asked between files and during the walk, on the calling thread; true stops the search.
  std::function<bool()> Aborted;
  // Every file searched, with or without hits, in the walk's order; it may take the hits.
  std::function<void(TGrepFileResult &result)> OnFile;

  // Searches the folder; an empty folder searches nothing. Returns the number of files searched.
  int Run(const QString &folder, const QString &mask, bool includeSubdirs);
  // Searches one file, or the open editor's text of it.
  TGrepFileResult SearchFile(const QString &path) const;

  // The worker threads; 1 searches on the calling thread alone.
  int Threads = 0; // 0: as many as the process may use processors, at most 8
  // The bytes read at a time: a file is searched piece by piece where the search allows, so a
  // thread's buffer stays this small (it grows for a longer line).
  qsizetype ReadSize = 64 * 1024;

private:
  struct TRun;
  // A file by its path as the file system names it (a NUL follows the bytes).
  TGrepFileResult SearchDiskFile(QByteArrayView native, const TSearchPattern &pattern) const;
  static void WriteOutput(TGrepFileResult &r);
  TSearchPattern pattern_;
  TGrepParams params_;
  // The pattern's required ASCII texts are looked for in the file's bytes first, so files
  // without any are never decoded; ASCII bytes stand for themselves in every encoding but UTF-16.
  std::shared_ptr<const TSearchNeedle> needle_;
  bool bytesPlain_ = false, streams_ = false;
  std::atomic<bool> aborted_{false};
};

// The bytes of a changed text in the file's own encoding (with its byte-order mark and byte
// order); false when the text holds a character the encoding cannot hold.
bool EncodeLike(const QString &text, const QString &encoding, bool bom, bool bigEndian, QByteArray &bytes);
