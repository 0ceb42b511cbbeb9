#pragma once
// Reading and writing source files with their encoding and line break, the "~" backups and
// tab expansion. No widgets: the editor window, the parsers' file provider and the class
// editor share these.
//
// Encodings are named as the editor shows them: "ANSI" (Windows-1252), "UTF-8", "UTF-16".
// A file is taken as UTF-8 only when all of it decodes cleanly, and as UTF-16 only when it has
// a byte-order mark and decodes cleanly; everything else is ANSI, which maps every byte to a
// character and back, so no file is damaged by being opened and saved.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

namespace SourceFile {

inline const QString CRLF = QStringLiteral("\r\n");
inline const QString LF = QStringLiteral("\n");
inline const QString CR = QStringLiteral("\r");

// Files larger than this are refused: the editor cannot work with them anyway.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

struct DecodedText {
  QString Text;           // line breaks as they were in the file
  QString Encoding;       // "ANSI", "UTF-8" or "UTF-16"
  QString LineBreak;      // the file's own line break (CRLF, LF or CR); LF when it has none
  bool BOM = false;       // the file began with a byte-order mark
  bool BigEndian = false; // UTF-16 big-endian
};

// The encoding of the bytes: "UTF-8", "UTF-16LE", "UTF-16BE" or "ANSI".
QString DetectEncoding(const QByteArray &bytes);
DecodedText Decode(const QByteArray &bytes);
// Decode's text alone, without the search for the line break.
QString DecodeText(const QByteArray &bytes);
// Decode without the search for the line break (LineBreak stays empty).
DecodedText DecodeWithoutLineBreak(const QByteArray &bytes);
// The same into d, whose text keeps its room from one call to the next: many files decoded
// one after the other need no fresh memory each.
void DecodeWithoutLineBreak(const QByteArray &bytes, DecodedText &d);

// The line break used most often in the text (CR LF, LF or CR; CR LF wins a tie, then LF);
// LF when the text has no line break at all.
QString DetectLineBreak(const QString &text);
// The same choice from counts of each kind of break.
QString LineBreakOf(qsizetype crlf, qsizetype lf, qsizetype cr);
// No byte of 0x80 or above.
bool IsAscii(QByteArrayView bytes);
// Every CR LF, LF and CR of the text replaced by lineBreak; nothing is added at the end.
QString ConvertLineBreaks(const QString &text, const QString &lineBreak);
// The text's lines, split at CR LF, LF or CR; a text ending in a line break has no empty
// last line.
QStringList SplitLines(const QString &text);
// The parts of the text between its line breaks (CR LF, LF or CR): one more part than breaks,
// so a text ending in a line break ends with an empty part.
QStringList SplitAtLineBreaks(const QString &text);

// What DecodeInPieces finds out about the text on its way.
struct TextFacts {
  QString Encoding;              // as Decode gives it
  QString LineBreak;             // as Decode gives it
  bool BOM = false;              // as Decode gives it: the text followed a byte-order mark
  bool Ascii = true;             // no character of U+0080 or above
  bool Nul = false;              // a NUL character
  qsizetype LongestLine = 0;     // the longest line of the decoded text, in UTF-16 code units
  qsizetype LongestExpanded = 0; // the same after the tab expansion
  qsizetype Utf8Size = 0;        // the bytes of the text in UTF-8, as handed to a sink
};
// The text Decode gives, its tabs expanded as ExpandTextTabs does (width 0: kept), as UTF-8 in
// pieces of about a megabyte handed to sink one after the other: the same text, never whole as
// a string beside the bytes. UTF-8 and ANSI files are turned over byte by byte. Without a sink
// only the facts are found.
TextFacts DecodeInPieces(const QByteArray &bytes, int tabWidth, const std::function<void(QByteArrayView)> &sink);

// The text as UTF-8 in pieces of about a megabyte, so that a large text never lies a second time
// whole in memory; a piece never ends between the two halves of a surrogate pair.
void Utf8Pieces(const QString &text, const std::function<void(QByteArrayView)> &sink);
// UTF-8 as the editor shows a file: a byte-order mark at the start stays a character (U+FEFF),
// and a malformed sequence, or one cut off at the end, becomes U+FFFD and makes *valid false.
// into has room for bytes.size() code units, which UTF-8 never exceeds in UTF-16; returns the
// end of what was written.
QChar *DecodeUtf8(QByteArrayView bytes, QChar *into, bool *valid = nullptr);
// The same into text, which keeps its room where that is enough; false for malformed bytes.
bool DecodeUtf8(QByteArrayView bytes, QString &text);
QString DecodeUtf8(QByteArrayView bytes);
// A UTF-8 text as the parsers read it: UTF-16 with one terminating zero character; empty for an
// empty text.
QByteArray ParserStreamOfUtf8(QByteArrayView utf8);

// True when the text can be written with the encoding without losing a character
// (only "ANSI" can fail).
bool CanEncode(const QString &text, const QString &encoding);
// The bytes of the text in the encoding: "ANSI" Windows-1252, "UTF-8" without byte-order mark,
// anything else UTF-16 little-endian with FF FE. *lossless is cleared when a character had to
// be replaced.
QByteArray Encode(const QString &text, const QString &encoding, bool *lossless = nullptr);
// Encode's bytes with the UTF-8 byte-order mark in front when mark is set and the encoding is
// "UTF-8" (UTF-16 always has its mark, ANSI never).
QByteArray EncodeMarked(const QString &text, const QString &encoding, bool mark);
// The encoding as the status bar and the save dialog name it: "UTF-8 BOM" for UTF-8 written with
// its mark, else the encoding itself.
QString EncodingName(const QString &encoding, bool mark);

// The editor's encoding name for any encoding text ("utf-8", "Unicode", "CP1252"...).
QString EncodingAsString(const QString &encoding);
// "Dos" for CR LF, "Unix" for LF, "Mac" for anything else, and back.
QString LinebreakAsString(const QString &lineBreak);
QString LinebreakAsCtrls(const QString &name);

// The extension of the file-name part, with its point ("" when there is none).
QString ExtractFileExt(const QString &path);
// Unit1.pas -> Unit1.~as, Main.java -> Main.~ava, a.h -> a.~, Makefile -> Makefile.~
QString BackupName(const QString &path);
// ".xml" files (any case) are never backed up.
bool MakesBackup(const QString &path);

// The whole file, refusing files over MaxFileSize; raises EFileError.
QByteArray ReadFileBytes(const QString &path);
DecodedText LoadFile(const QString &path);
// The file's text with the editor's encoding detection, for readers that only want the text.
QString LoadText(const QString &path);

// Writes the bytes through a sibling temporary file renamed over the target. With backup (and
// unless MakesBackup says no) an older backup is deleted and the previous file becomes the
// backup, after the new content has been written out in full; a failed write leaves the old
// file in place. Through a link the file it names is written and the link stays; its backup is
// then a copy of that file's old content under the link's backup name. Raises EFileError.
void WriteFile(const QString &path, const QByteArray &bytes, bool withBackup);

// A line with its tabs widened by spaces to the next tab stop (every width columns).
QString ExpandTabs(const QString &line, int width);
// The same for every line of a text, in one pass: the columns start again after each line
// break (CR LF, LF or CR), which stay as they are.
QString ExpandTextTabs(const QString &text, int width);
bool ContainsTab(const QString &text);
// Whether a line of the text (between its line breaks) is longer than length characters.
bool HasLineLongerThan(const QString &text, qsizetype length);

} // namespace SourceFile
