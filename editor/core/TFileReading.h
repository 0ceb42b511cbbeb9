#pragma once
// How a search in folders reads its files: by their paths as the file system names them, piece
// by piece into a buffer each thread keeps from file to file, or whole into the same buffer.
#include "util/SourceFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace FolderSearch {

// A buffer that keeps its size from file to file. It holds a piece of a file at a time (a whole
// file when it fits), so it stays small: fresh pages for every large file would cost a fault
// each, and threads that fault wait on each other in the kernel.
struct TReadBuffer {
  QByteArray Data;
  size_t Size = 0;
  char *Reserve(size_t n);
  // Room for n bytes that keeps the first kept bytes.
  char *Grow(size_t n, size_t kept);
};

// The room a thread keeps for its files: the read buffer, a file's text decoded, a line and a
// piece of ASCII widened for matching.
struct TThreadBuffers {
  TReadBuffer Read;
  SourceFile::DecodedText Decoded;
  QString WideLine, WidePiece;
};
TThreadBuffers &ThreadBuffers();
// The calling thread keeps no buffers once its search is over.
void ReleaseThreadBuffers();

// Room for n characters in text, kept from file to file.
void ReserveText(QString &text, qsizetype n);

// An open regular file, read by pieces; closed with the object. The path: a NUL follows its
// bytes. By its whole path: opening files relative to their folder saves little, and threads
// that take the files of a folder in turn would each open it.
class TOpenFile {
public:
  explicit TOpenFile(QByteArrayView path);
  ~TOpenFile();
  TOpenFile(const TOpenFile &) = delete;
  TOpenFile &operator=(const TOpenFile &) = delete;
  // False when the file cannot be read this way (the caller then reads it the usual way,
  // which names the error).
  bool Ok() const { return ok_; }
  qint64 Size() const { return size_; }
  bool AtEnd() const { return atEnd_; }
  // Up to n bytes into data; false on an error. Once the stated size is in, the end counts as
  // met: a file that grew meanwhile shows it by the bytes beyond, which are read too.
  bool Read(char *data, qsizetype n, qsizetype &got);

private:
  int fd_;
  bool ok_ = false, atEnd_ = false;
  qint64 size_ = 0, read_ = 0;
};

// What takes a file's lines piece by piece: each piece ends after a line break, or at the
// file's end (last).
class TPieceTaker {
public:
  virtual ~TPieceTaker() = default;
  virtual void Piece(const char *p, qsizetype n, bool last) = 0;
};

// The rest of a file, after the bytes in hand at the start of the thread's buffer, to lines
// piece by piece, each up to its last line break; a line longer than the buffer makes it grow.
// False when a read fails, which leaves the file to the usual reading, which names the error.
bool ReadInPieces(TOpenFile &file, char *data, qsizetype have, TPieceTaker &lines);
// The whole of a file, from where its reading stands, after the bytes already in hand, in the
// thread's buffer: it grows to the file, so the next files need no fresh memory.
bool ReadRest(TOpenFile &file, qsizetype have, QByteArray &bytes);

} // namespace FolderSearch
