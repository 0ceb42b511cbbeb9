#include "editor/core/TFileLineHits.h"

#include "platform/ByteScans.h"
#include "platform/Win1252.h"
#include "util/SourceFile.h"

#include <cstring>

namespace FolderSearch {

namespace {

// The line breaks in p[from, to) of a text of n bytes; lineStart becomes the position after the
// last of them, if any.
qsizetype countBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, qsizetype &lineStart) {
  return Scan::CountBreaks(p, n, from, to, &lineStart);
}

// The LFs in p[from, to).
qsizetype countLf(const char *p, qsizetype from, qsizetype to) { return Scan::Census(p, from, to).Lf; }

// The line breaks in p[from, to) as countBreaks counts them, for a stretch without hits:
// mostly LFs alone. high: a byte of 0x80 or above is there.
qsizetype tallyBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, bool &high) {
  const Scan::TCensus census = Scan::Census(p, from, to);
  high = census.High;
  if (!census.Cr)
    return census.Lf;
  qsizetype unused = 0;
  return countBreaks(p, n, from, to, unused);
}

// A line as the editor decodes it, for matching: in a buffer the thread keeps when the line is
// ASCII, which most are.
// ASCII or ANSI bytes as UTF-16 in into, which keeps its room.
QStringView widen(QByteArrayView bytes, QString &into) {
  if (into.capacity() < bytes.size())
    ReserveText(into, bytes.size());
  Win1252::Decode(bytes, into);
  return into;
}

// The bytes of a line or piece as text, in into, which keeps its room.
QStringView decodeLine(QByteArrayView bytes, TEncoding encoding, QString &into) {
  if (encoding != TEncoding::Utf8)
    return widen(bytes, into);
  // UTF-8 has no more UTF-16 units than bytes. A mark at a line's start stays a character.
  if (into.capacity() < bytes.size())
    ReserveText(into, bytes.size());
  SourceFile::DecodeUtf8(bytes, into);
  return into;
}

} // namespace

void THitMaker::Make(int line, QByteArrayView bytes, qsizetype at, TEncoding encoding, TSearchHits &hits) const {
  const qsizetype first = hits.size();
  if (Plain && (!Folds || encoding == TEncoding::Ascii)) {
    qsizetype column = at;
    if (encoding == TEncoding::Utf8) {
      column = 0;
      for (qsizetype i = 0; i < at; ++i) {
        const uchar b = uchar(bytes[i]);
        column += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
      }
    }
    hits.Add(line, int(column) + 1, int(column + NeedleSize) + 1);
  } else {
    // decoded from bytes, so of whole characters
    SearchLine(decodeLine(bytes, encoding, ThreadBuffers().WideLine), line, Pattern, Params.WholeWords, hits, true);
    if (hits.size() == first)
      return;
  }
  hits.SetText(first, bytes, encoding);
}

void TNeedleHits::Piece(const char *p, qsizetype n, bool last) {
  // The first line begins at the file's start, a byte-order mark included (so it waits);
  // once the file is in, the mark is cut off its text when the file is UTF-8.
  qsizetype validFrom = 0;
  if (offset_ == 0) {
    bom_ = QByteArrayView(p, n).startsWith("\xEF\xBB\xBF");
    validFrom = bom_ ? 3 : 0;
  }
  // Most files break their lines with LF alone: then a line is found between two LFs. Looked
  // at once the piece has a hit.
  int crs = -1;
  TCandidates candidates(p, n, needle_);
  qsizetype from = 0, lineStart = 0;
  while (from < n) {
    const qsizetype at = candidates.Next(from);
    if (at < 0)
      break;
    if (crs < 0)
      crs = std::memchr(p, '\r', size_t(n)) != nullptr;
    qsizetype end = at;
    if (crs) {
      line_ += int(countBreaks(p, n, from, at, lineStart));
      while (end < n && p[end] != '\n' && p[end] != '\r')
        ++end;
    } else {
      if (const void *lf = memrchr(p + from, '\n', size_t(at - from))) {
        lineStart = static_cast<const char *>(lf) - p + 1;
        line_ += int(countLf(p, from, lineStart));
      }
      const void *lf = std::memchr(p + at, '\n', size_t(n - at));
      end = lf ? static_cast<const char *>(lf) - p : n;
    }
    const QByteArrayView bytes(p + lineStart, end - lineStart);
    if (SourceFile::IsAscii(bytes)) {
      maker_.Make(line_, bytes, at - lineStart, TEncoding::Ascii, hits_);
    } else {
      waiting_.append({line_, offset_ + lineStart, waitingBytes_.size(), bytes.size(), at - lineStart});
      waitingBytes_.append(bytes);
    }
    // on with the next line
    from = end;
    if (from < n) {
      from += (p[from] == '\r' && from + 1 < n && p[from + 1] == '\n') ? 2 : 1;
      ++line_;
    }
    lineStart = from;
  }
  // The rest of the piece: its lines counted, and what it tells of the encoding, which
  // matters only for the lines that wait (the last piece is checked only then).
  bool high = true, tallied = false;
  if (!last && from < n) {
    line_ += int(tallyBreaks(p, n, from, n, high));
    tallied = from <= validFrom;
  }
  if (valid_ && (!last || !waiting_.isEmpty())) {
    if (!tallied)
      high = !SourceFile::IsAscii(QByteArrayView(p + validFrom, n - validFrom));
    valid_ = !high || QByteArrayView(p + validFrom, n - validFrom).isValidUtf8();
  }
  offset_ += n;
}

void TNeedleHits::Take(TSearchHits &hits) {
  if (waiting_.isEmpty()) {
    hits = std::move(hits_);
    return;
  }
  TSearchHits waited;
  for (const TWaiting &w : std::as_const(waiting_)) {
    QByteArrayView bytes = QByteArrayView(waitingBytes_).sliced(w.From, w.Size);
    qsizetype at = w.At;
    if (w.Start == 0 && bom_ && valid_) { // the mark is no part of a UTF-8 text
      bytes = bytes.sliced(3);
      at -= 3;
    }
    maker_.Make(w.Line, bytes, at, valid_ ? TEncoding::Utf8 : TEncoding::Ansi, waited);
  }
  hits = TSearchHits::Merged(hits_, waited);
}

void TPieceHits::Piece(const char *p, qsizetype n, bool last) {
  qsizetype validFrom = 0;
  if (offset_ == 0) {
    bom_ = QByteArrayView(p, n).startsWith("\xEF\xBB\xBF");
    validFrom = bom_ ? 3 : 0;
  }
  if (SourceFile::IsAscii(QByteArrayView(p, n))) {
    const QStringView text = widen(QByteArrayView(p, n), ThreadBuffers().WidePiece);
    line_ = SearchLines(text, line_, pattern_, params_.WholeWords, hits_, true,
                        [&](qsizetype first, qsizetype start, qsizetype length) {
                          hits_.SetText(first, QByteArrayView(p + start, length), TEncoding::Ascii);
                        });
  } else {
    // The last piece waits where it stands: the buffer keeps it until the hits are taken.
    waiting_.append({line_, offset_, last ? -1 : waitingBytes_.size(), n});
    if (last) {
      lastPiece_ = QByteArrayView(p, n);
    } else {
      waitingBytes_.append(p, n);
      qsizetype unused = 0;
      line_ += int(countBreaks(p, n, 0, n, unused));
    }
    valid_ = valid_ && QByteArrayView(p + validFrom, n - validFrom).isValidUtf8();
  }
  offset_ += n;
}

void TPieceHits::Take(TSearchHits &hits) {
  if (waiting_.isEmpty()) {
    hits = std::move(hits_);
    return;
  }
  const TEncoding encoding = valid_ ? TEncoding::Utf8 : TEncoding::Ansi;
  TSearchHits waited;
  for (const TWaiting &w : std::as_const(waiting_)) {
    QByteArrayView bytes = w.From < 0 ? lastPiece_ : QByteArrayView(waitingBytes_).sliced(w.From, w.Size);
    if (w.Start == 0 && bom_ && valid_) // the mark is no part of a UTF-8 text
      bytes = bytes.sliced(3);
    const QStringView text = decodeLine(bytes, encoding, ThreadBuffers().WidePiece);
    // Where a line of the text stands in the bytes: ANSI has a byte a character, UTF-8 is
    // followed from hit to hit.
    qsizetype unit = 0, byte = 0;
    SearchLines(text, w.Line, pattern_, params_.WholeWords, waited, true,
                [&](qsizetype first, qsizetype start, qsizetype length) {
                  if (encoding == TEncoding::Ansi) {
                    waited.SetText(first, bytes.sliced(start, length), encoding);
                    return;
                  }
                  byte = utf8Offset(text, unit, byte, start);
                  unit = start + length;
                  const qsizetype end = utf8Offset(text, start, byte, unit);
                  waited.SetText(first, bytes.sliced(byte, end - byte), encoding);
                  byte = end;
                });
  }
  hits = TSearchHits::Merged(hits_, waited);
}

qsizetype TPieceHits::utf8Offset(QStringView text, qsizetype unit, qsizetype byte, qsizetype to) {
  const char16_t *d = text.utf16();
  for (; unit < to; ++unit) {
    const char16_t c = d[unit];
    if (c < 0x80) {
      ++byte;
    } else if (c < 0x800) {
      byte += 2;
    } else if (QChar::isHighSurrogate(c) && unit + 1 < to) {
      byte += 4;
      ++unit;
    } else {
      byte += 3;
    }
  }
  return byte;
}

} // namespace FolderSearch
