#include "util/SourceFile.h"

#include "platform/ByteScans.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/MessageTexts.h"
#include "platform/Win1252.h"
#include "util/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace SourceFile {

namespace {

bool HasUtf8BOM(const QByteArray &b) {
  return b.size() >= 3 && uchar(b[0]) == 0xEF && uchar(b[1]) == 0xBB && uchar(b[2]) == 0xBF;
}
bool HasUtf16LEBOM(const QByteArray &b) { return b.size() >= 2 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE; }
bool HasUtf16BEBOM(const QByteArray &b) { return b.size() >= 2 && uchar(b[0]) == 0xFE && uchar(b[1]) == 0xFF; }

} // namespace

namespace {

// Code units copied as they stand; false for an odd byte count or an unpaired surrogate,
// which could not be written back unchanged.
bool DecodeUtf16(const char *data, qsizetype size, bool bigEndian, QString &out) {
  if (size % 2 != 0)
    return false;
  out.resize(size / 2);
  QChar *dst = out.data();
  for (qsizetype i = 0; i < size / 2; ++i) {
    const uchar a = uchar(data[2 * i]), b = uchar(data[2 * i + 1]);
    dst[i] = QChar(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
  }
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out.at(i);
    if (c.isHighSurrogate()) {
      if (i + 1 >= out.size() || !out.at(i + 1).isLowSurrogate())
        return false;
      ++i;
    } else if (c.isLowSurrogate()) {
      return false;
    }
  }
  return true;
}

} // namespace

QString DetectEncoding(const QByteArray &bytes) {
  const DecodedText d = Decode(bytes);
  if (d.Encoding == QLatin1String("UTF-16"))
    return d.BigEndian ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE");
  return d.Encoding;
}

namespace {
// Everything Decode finds but the line break, into d; its text keeps its room.
void DecodeEncoding(const QByteArray &bytes, DecodedText &d) {
  QString &text = d.Text;
  d.BOM = d.BigEndian = false;
  d.LineBreak.clear();
  if (HasUtf8BOM(bytes) && DecodeUtf8(QByteArrayView(bytes).sliced(3), text)) {
    d.Encoding = QStringLiteral("UTF-8");
    d.BOM = true;
  } else if (!HasUtf8BOM(bytes) && !Scan::IsAscii(bytes.constData(), bytes.size()) && !HasUtf16LEBOM(bytes) &&
             !HasUtf16BEBOM(bytes) &&
             // stops at the first byte that is no UTF-8, before a whole decode is tried
             QByteArrayView(bytes).isValidUtf8() && DecodeUtf8(bytes, text)) {
    d.Encoding = QStringLiteral("UTF-8");
  } else if ((HasUtf16LEBOM(bytes) || HasUtf16BEBOM(bytes)) &&
             DecodeUtf16(bytes.constData() + 2, bytes.size() - 2, HasUtf16BEBOM(bytes), text)) {
    d.Encoding = QStringLiteral("UTF-16");
    d.BOM = true;
    d.BigEndian = HasUtf16BEBOM(bytes);
  } else {
    // Also a file with a UTF-8 byte-order mark that is no valid UTF-8: its bytes, mark
    // included, come back unchanged when it is saved.
    Win1252::Decode(bytes, text);
    d.Encoding = QStringLiteral("ANSI");
  }
}

DecodedText DecodeEncoding(const QByteArray &bytes) {
  DecodedText d;
  DecodeEncoding(bytes, d);
  return d;
}
} // namespace

DecodedText Decode(const QByteArray &bytes) {
  DecodedText d = DecodeEncoding(bytes);
  d.LineBreak = DetectLineBreak(d.Text);
  return d;
}

QString DecodeText(const QByteArray &bytes) { return DecodeEncoding(bytes).Text; }

DecodedText DecodeWithoutLineBreak(const QByteArray &bytes) { return DecodeEncoding(bytes); }

void DecodeWithoutLineBreak(const QByteArray &bytes, DecodedText &d) { DecodeEncoding(bytes, d); }

QString DetectLineBreak(const QString &text) {
  qsizetype crlf = 0, lf = 0, cr = 0;
  const QChar *p = text.constData();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] == u'\r') {
      if (i + 1 < n && p[i + 1] == u'\n') {
        ++crlf;
        ++i;
      } else {
        ++cr;
      }
    } else if (p[i] == u'\n') {
      ++lf;
    }
  }
  return LineBreakOf(crlf, lf, cr);
}

QString LineBreakOf(qsizetype crlf, qsizetype lf, qsizetype cr) {
  if (crlf == 0 && lf == 0 && cr == 0)
    return LF;
  if (crlf >= lf && crlf >= cr)
    return CRLF;
  return lf >= cr ? LF : CR;
}

namespace {

// The pieces handed to the sink: about a megabyte each.
constexpr qsizetype PieceSize = qsizetype(1) << 20;

// Tab expansion, line lengths and line breaks over the decoded characters, as they come; the
// UTF-8 of the result goes to the sink in pieces.
class TPieceWriter {
public:
  TPieceWriter(int tabWidth, const std::function<void(QByteArrayView)> &sink, TextFacts &facts)
      : width_(tabWidth), sink_(sink), facts_(facts) {
    out_.reserve(PieceSize + 64);
  }
  // A character that is no tab and no line break, units its UTF-16 length, utf8 its bytes.
  void Char(const char *utf8, int bytes, int units) {
    if (sink_)
      out_.append(utf8, bytes);
    facts_.Utf8Size += bytes;
    column_ += units;
    raw_ += units;
    if (out_.size() >= PieceSize)
      Flush();
  }
  // A run of plain ASCII characters: no tab, no line break, no NUL; added whole, not one at a
  // time, in pieces of at most PieceSize.
  void Plain(const char *p, qsizetype n) {
    facts_.Utf8Size += n;
    column_ += n;
    raw_ += n;
    if (!sink_)
      return;
    while (n > 0) {
      const qsizetype take = qMin(n, qMax<qsizetype>(PieceSize - out_.size(), 1));
      out_.append(p, take);
      p += take;
      n -= take;
      if (out_.size() >= PieceSize)
        Flush();
    }
  }
  void Tab() {
    if (width_ < 1) {
      if (sink_)
        out_.append('\t');
      ++facts_.Utf8Size;
      ++column_;
    } else {
      const qsizetype n = width_ - column_ % width_;
      if (sink_)
        out_.append(n, ' ');
      facts_.Utf8Size += n;
      column_ += n;
    }
    ++raw_;
    if (out_.size() >= PieceSize)
      Flush();
  }
  // CR or LF; next is the character after it (0 at the end).
  void Break(char c, bool nextIsLf) {
    if (sink_)
      out_.append(c);
    ++facts_.Utf8Size;
    EndLine();
    if (c == '\r') {
      if (nextIsLf)
        pendingCrLf_ = true;
      else
        ++cr_;
    } else if (pendingCrLf_) {
      pendingCrLf_ = false;
      ++crlf_;
    } else {
      ++lf_;
    }
    if (out_.size() >= PieceSize)
      Flush();
  }
  void Finish() {
    EndLine();
    Flush();
    facts_.LineBreak = LineBreakOf(crlf_, lf_, cr_);
  }
  void Flush() {
    if (out_.isEmpty() || !sink_)
      return;
    sink_(QByteArrayView(out_));
    out_.resize(0);
  }

private:
  void EndLine() {
    facts_.LongestLine = qMax(facts_.LongestLine, raw_);
    facts_.LongestExpanded = qMax(facts_.LongestExpanded, column_);
    raw_ = column_ = 0;
  }
  int width_;
  const std::function<void(QByteArrayView)> &sink_;
  TextFacts &facts_;
  QByteArray out_;
  qsizetype column_ = 0, raw_ = 0;
  qsizetype crlf_ = 0, lf_ = 0, cr_ = 0;
  bool pendingCrLf_ = false;
};

// How many plain ASCII characters stand at p: none a tab, a line break, a NUL or beyond ASCII.
qsizetype PlainRun(const char *p, qsizetype n) {
  qsizetype i = 0;
  while (i < n) {
    const uchar b = uchar(p[i]);
    if (b >= 0x80 || b == '\t' || b == '\r' || b == '\n' || b == 0)
      break;
    ++i;
  }
  return i;
}

// Valid UTF-8 as it stands: its characters counted in UTF-16 units.
void PiecesOfUtf8(const char *p, qsizetype n, TPieceWriter &w, TextFacts &facts) {
  for (qsizetype i = 0; i < n;) {
    if (const qsizetype run = PlainRun(p + i, n - i); run > 0) {
      w.Plain(p + i, run);
      i += run;
      continue;
    }
    const uchar b = uchar(p[i]);
    if (b == '\t') {
      w.Tab();
      ++i;
    } else if (b == '\r' || b == '\n') {
      w.Break(char(b), i + 1 < n && p[i + 1] == '\n');
      ++i;
    } else if (b < 0x80) {
      facts.Nul |= b == 0;
      w.Char(p + i, 1, 1);
      ++i;
    } else {
      const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      facts.Ascii = false;
      w.Char(p + i, int(qMin<qsizetype>(len, n - i)), len == 4 ? 2 : 1);
      i += len;
    }
  }
}

// Every byte a Windows-1252 character.
void PiecesOfAnsi(const char *p, qsizetype n, TPieceWriter &w, TextFacts &facts) {
  // Each byte's UTF-8, made once.
  struct TUtf8Table {
    char bytes[256][3];
    int lengths[256];
  };
  static const TUtf8Table utf8 = [] {
    TUtf8Table t;
    for (int b = 0; b < 256; ++b) {
      const QByteArray u = QString(Win1252::ToUnicode(uchar(b))).toUtf8();
      t.lengths[b] = int(u.size());
      std::memcpy(t.bytes[b], u.constData(), size_t(u.size()));
    }
    return t;
  }();
  const auto &table = utf8.bytes;
  const auto &lengths = utf8.lengths;
  for (qsizetype i = 0; i < n; ++i) {
    if (const qsizetype run = PlainRun(p + i, n - i); run > 0) {
      w.Plain(p + i, run);
      i += run - 1;
      continue;
    }
    const uchar b = uchar(p[i]);
    if (b == '\t')
      w.Tab();
    else if (b == '\r' || b == '\n')
      w.Break(char(b), i + 1 < n && p[i + 1] == '\n');
    else {
      facts.Nul |= b == 0;
      facts.Ascii &= b < 0x80;
      w.Char(table[b], lengths[b], 1);
    }
  }
}

// UTF-16 code units, already checked to pair their surrogates.
void PiecesOfUtf16(const char *p, qsizetype n, bool bigEndian, TPieceWriter &w, TextFacts &facts) {
  const auto unit = [&](qsizetype k) {
    const uchar a = uchar(p[2 * k]), b = uchar(p[2 * k + 1]);
    return char16_t(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  const qsizetype units = n / 2;
  for (qsizetype k = 0; k < units; ++k) {
    const char16_t u = unit(k);
    if (u == u'\t')
      w.Tab();
    else if (u == u'\r' || u == u'\n')
      w.Break(char(u), k + 1 < units && unit(k + 1) == u'\n');
    else {
      facts.Nul |= u == 0;
      facts.Ascii &= u < 0x80;
      char buf[4];
      if (QChar::isHighSurrogate(u) && k + 1 < units) {
        const char32_t c = QChar::surrogateToUcs4(u, unit(k + 1));
        buf[0] = char(0xF0 | (c >> 18));
        buf[1] = char(0x80 | ((c >> 12) & 0x3F));
        buf[2] = char(0x80 | ((c >> 6) & 0x3F));
        buf[3] = char(0x80 | (c & 0x3F));
        w.Char(buf, 4, 2);
        ++k;
      } else if (u < 0x80) {
        buf[0] = char(u);
        w.Char(buf, 1, 1);
      } else if (u < 0x800) {
        buf[0] = char(0xC0 | (u >> 6));
        buf[1] = char(0x80 | (u & 0x3F));
        w.Char(buf, 2, 1);
      } else {
        buf[0] = char(0xE0 | (u >> 12));
        buf[1] = char(0x80 | ((u >> 6) & 0x3F));
        buf[2] = char(0x80 | (u & 0x3F));
        w.Char(buf, 3, 1);
      }
    }
  }
}

// UTF-16 that DecodeUtf16 takes: an even byte count and every surrogate paired.
bool IsCleanUtf16(const char *p, qsizetype n, bool bigEndian) {
  if (n % 2 != 0)
    return false;
  const qsizetype units = n / 2;
  for (qsizetype k = 0; k < units; ++k) {
    const uchar a = uchar(p[2 * k]), b = uchar(p[2 * k + 1]);
    const char16_t u = char16_t(bigEndian ? (a << 8) | b : (b << 8) | a);
    if (QChar::isHighSurrogate(u)) {
      if (k + 1 >= units)
        return false;
      const uchar c = uchar(p[2 * k + 2]), d = uchar(p[2 * k + 3]);
      if (!QChar::isLowSurrogate(char16_t(bigEndian ? (c << 8) | d : (d << 8) | c)))
        return false;
      ++k;
    } else if (QChar::isLowSurrogate(u)) {
      return false;
    }
  }
  return true;
}

} // namespace

TextFacts DecodeInPieces(const QByteArray &bytes, int tabWidth, const std::function<void(QByteArrayView)> &sink) {
  TextFacts facts;
  TPieceWriter w(tabWidth, sink, facts);
  const char *p = bytes.constData();
  const qsizetype n = bytes.size();
  // The same choice as Decode's.
  const bool bom8 = HasUtf8BOM(bytes), bom16le = HasUtf16LEBOM(bytes), bom16be = HasUtf16BEBOM(bytes);
  if (bom8 && QByteArrayView(p + 3, n - 3).isValidUtf8()) {
    facts.Encoding = QStringLiteral("UTF-8");
    facts.BOM = true;
    PiecesOfUtf8(p + 3, n - 3, w, facts);
  } else if (!bom8 && !Scan::IsAscii(p, n) && !bom16le && !bom16be && QByteArrayView(bytes).isValidUtf8()) {
    facts.Encoding = QStringLiteral("UTF-8");
    PiecesOfUtf8(p, n, w, facts);
  } else if ((bom16le || bom16be) && IsCleanUtf16(p + 2, n - 2, bom16be)) {
    facts.Encoding = QStringLiteral("UTF-16");
    facts.BOM = true;
    PiecesOfUtf16(p + 2, n - 2, bom16be, w, facts);
  } else {
    facts.Encoding = QStringLiteral("ANSI");
    PiecesOfAnsi(p, n, w, facts);
  }
  w.Finish();
  return facts;
}

bool IsAscii(QByteArrayView bytes) { return Scan::IsAscii(bytes.data(), bytes.size()); }

QString ConvertLineBreaks(const QString &text, const QString &lineBreak) {
  QString out;
  out.reserve(text.size() + text.size() / 16);
  const QChar *p = text.constData();
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] != u'\r' && p[i] != u'\n')
      continue;
    out.append(QStringView(p + start, i - start));
    out.append(lineBreak);
    if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  out.append(QStringView(p + start, n - start));
  return out;
}

QStringList SplitAtLineBreaks(const QString &text) { return ConvertLineBreaks(text, LF).split(u'\n'); }

QStringList SplitLines(const QString &text) {
  QStringList lines = SplitAtLineBreaks(text);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

bool CanEncode(const QString &text, const QString &encoding) {
  return encoding != QLatin1String("ANSI") || Win1252::CanEncode(text);
}

QByteArray Encode(const QString &text, const QString &encoding, bool *lossless) {
  if (lossless)
    *lossless = true;
  if (encoding == QLatin1String("ANSI"))
    return Win1252::Encode(text, lossless);
  if (encoding == QLatin1String("UTF-8"))
    return text.toUtf8();
  QByteArray out;
  out.resize(2 + text.size() * 2);
  char *dst = out.data();
  dst[0] = char(0xFF);
  dst[1] = char(0xFE);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    dst[2 + 2 * i] = char(u & 0xFF);
    dst[3 + 2 * i] = char(u >> 8);
  }
  return out;
}

QByteArray EncodeMarked(const QString &text, const QString &encoding, bool mark) {
  QByteArray bytes = Encode(text, encoding);
  if (mark && encoding == QLatin1String("UTF-8"))
    bytes.prepend("\xEF\xBB\xBF");
  return bytes;
}

QString EncodingName(const QString &encoding, bool mark) {
  return mark && encoding == QLatin1String("UTF-8") ? QStringLiteral("UTF-8 BOM") : encoding;
}

void Utf8Pieces(const QString &text, const std::function<void(QByteArrayView)> &sink) {
  constexpr qsizetype piece = qsizetype(1) << 20;
  for (qsizetype at = 0; at < text.size();) {
    qsizetype n = qMin(piece, text.size() - at);
    if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate())
      --n;
    sink(QStringView(text).mid(at, n).toUtf8());
    at += n;
  }
}

QChar *DecodeUtf8(QByteArrayView bytes, QChar *into, bool *valid) {
  // Stateless: a sequence cut off at the end counts as an error rather than waiting for more.
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
  QChar *end = decoder.appendToBuffer(into, bytes);
  if (valid)
    *valid = !decoder.hasError();
  return end;
}

bool DecodeUtf8(QByteArrayView bytes, QString &text) {
  text.resize(bytes.size());
  bool valid = true;
  const QChar *end = DecodeUtf8(bytes, text.data(), &valid);
  text.truncate(end - text.constData());
  return valid;
}

QString DecodeUtf8(QByteArrayView bytes) {
  // Qt's own decoding drops a leading mark, the same in every other way.
  if (!bytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(bytes);
  QString text;
  DecodeUtf8(bytes, text);
  return text;
}

QByteArray ParserStreamOfUtf8(QByteArrayView utf8) {
  if (utf8.isEmpty())
    return QByteArray();
  // UTF-8 never takes fewer code units in UTF-16; the room of the terminator too.
  QByteArray stream;
  stream.reserve((utf8.size() + 2) * 2);
  stream.resize(utf8.size() * 2);
  QChar *end = DecodeUtf8(utf8, reinterpret_cast<QChar *>(stream.data()));
  stream.resize((end - reinterpret_cast<QChar *>(stream.data())) * 2);
  stream.append(2, '\0');
  return stream;
}

QString EncodingAsString(const QString &encoding) {
  const QString s = encoding.toUpper();
  if (s.contains(QLatin1String("ANSI")))
    return QStringLiteral("ANSI");
  if (s.contains(QLatin1String("ASCII")))
    return QStringLiteral("ASCII");
  if (s.contains(QLatin1String("UTF-8")))
    return QStringLiteral("UTF-8");
  if (s.contains(QLatin1String("UTF-16")) || s.contains(QLatin1String("UNICODE")))
    return QStringLiteral("UTF-16");
  if (s.contains(QLatin1String("CP1252")))
    return QStringLiteral("ANSI");
  return s;
}

QString LinebreakAsString(const QString &lineBreak) {
  if (lineBreak == CRLF)
    return QStringLiteral("Dos");
  if (lineBreak == LF)
    return QStringLiteral("Unix");
  return QStringLiteral("Mac");
}

QString LinebreakAsCtrls(const QString &name) {
  if (name == QLatin1String("Dos"))
    return CRLF;
  if (name == QLatin1String("Unix"))
    return LF;
  return CR;
}

QString ExtractFileExt(const QString &path) { return ::ExtractFileExt(path); }

QString BackupName(const QString &path) {
  const QString ext = SourceFile::ExtractFileExt(path);
  const QString stem = path.left(path.size() - ext.size());
  if (ext.size() < 2)
    return stem + QStringLiteral(".~");
  return stem + u'.' + u'~' + ext.mid(2);
}

bool MakesBackup(const QString &path) {
  return SourceFile::ExtractFileExt(path).compare(QLatin1String(".xml"), Qt::CaseInsensitive) != 0;
}

QByteArray ReadFileBytes(const QString &path) { return PlatformFiles::ReadBounded(path, MaxFileSize); }

DecodedText LoadFile(const QString &path) { return Decode(ReadFileBytes(path)); }

QString LoadText(const QString &path) { return LoadFile(path).Text; }

namespace {

// The file a link names, through every link of a chain; the path itself when it is no link.
// A chain that goes round, or that is absurdly long, is refused.
QString LinkTarget(const QString &path) {
  QString at = path;
  for (int hops = 0; hops < 40; ++hops) {
    const QFileInfo info(at);
    if (!info.isSymLink())
      return at;
    at = info.symLinkTarget();
  }
  throw EFileError(
      MessageTexts::Format("LNGSourceCannotBeWritten", {path, QString::fromLocal8Bit(std::strerror(ELOOP))}));
}

} // namespace

void WriteFile(const QString &path, const QByteArray &bytes, bool withBackup) {
  // Through a link the file it names is written and the link stays; the backup keeps the name
  // the user opened and is a copy of that file's old content.
  const QString target = LinkTarget(path);
  const bool throughLink = target != path;
  if (QFileInfo::exists(target) && !PlatformFiles::IsWritableTarget(target))
    throw EFileError(MessageTexts::Format("LNGSourceWriteProtected", {path}));
  PlatformFiles::TFileWriter out(target);
  if (!out.Open() || !out.Write(bytes))
    throw EFileError(MessageTexts::Format("LNGSourceCannotBeWritten", {path, out.Reason()}));
  // The backup is made only once every byte of the new content is safe in the sibling. The old
  // backup is replaced in one step, never deleted first, and the file keeps its name meanwhile:
  // a program ended at any moment leaves a backup and a whole file.
  QString backup;
  bool moved = false;
  const auto makeBackup = [&] {
    if (!withBackup || !MakesBackup(path))
      return;
    backup = BackupName(path);
    if (!QFileInfo::exists(target)) {
      backup.clear();
    } else if (throughLink) {
      PlatformFiles::CopyAtomic(target, backup); // a failed copy leaves the old backup
    } else {
      const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(backup);
      // a second name for the old file, which then takes the backup's name over the old backup
      const QByteArray second = to + ".new";
      ::unlink(second.constData());
      if (::link(from.constData(), second.constData()) == 0) {
        if (::rename(second.constData(), to.constData()) != 0)
          ::unlink(second.constData());
      } else {
        moved = ::rename(from.constData(), to.constData()) == 0; // no links here: the file moves
      }
    }
  };
  if (!out.Commit(makeBackup)) {
    // Put the previous version back where the user expects it.
    if (moved && !QFileInfo::exists(path))
      QFile::rename(backup, path);
    throw EFileError(MessageTexts::Format("LNGSourceCannotBeWritten", {path, out.Reason()}));
  }
}

QString ExpandTabs(const QString &line, int width) {
  if (width < 1)
    width = 1;
  QString out;
  out.reserve(line.size() + 8);
  for (const QChar c : line) {
    if (c == u'\t')
      out.append(QString(width - out.size() % width, u' '));
    else
      out.append(c);
  }
  return out;
}

QString ExpandTextTabs(const QString &text, int width) {
  if (width < 1)
    width = 1;
  if (!text.contains(u'\t'))
    return text;
  QString out;
  out.reserve(text.size() + text.size() / 8);
  const QChar *p = text.constData();
  const qsizetype n = text.size();
  // Text without tabs is copied in runs; outLineStart is where the current line begins in out.
  qsizetype runStart = 0, outLineStart = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = p[i];
    if (c == u'\n' || c == u'\r') {
      outLineStart = out.size() + (i + 1 - runStart);
    } else if (c == u'\t') {
      out.append(QStringView(p + runStart, i - runStart));
      out.resize(out.size() + width - (out.size() - outLineStart) % width, u' ');
      runStart = i + 1;
    }
  }
  out.append(QStringView(p + runStart, n - runStart));
  return out;
}

bool ContainsTab(const QString &text) { return text.contains(u'\t'); }

bool HasLineLongerThan(const QString &text, qsizetype length) {
  qsizetype column = 0;
  for (const QChar c : text) {
    if (c == u'\n' || c == u'\r')
      column = 0;
    else if (++column > length)
      return true;
  }
  return false;
}

} // namespace SourceFile
