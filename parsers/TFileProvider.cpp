#include "parsers/TFileProvider.h"
#include "util/SourceFile.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

static IOpenEditorTexts *gEditorTexts = nullptr;

void SetOpenEditorTexts(IOpenEditorTexts *hook) { gEditorTexts = hook; }
IOpenEditorTexts *OpenEditorTexts() { return gEditorTexts; }

static QString Slashed(const QString &name) {
  QString s = name;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return s;
}

// The file's bytes, refusing files larger than the editor opens.
static QByteArray ReadSource(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
  const qint64 size = f.size();
  if (size > SourceFile::MaxFileSize)
    throw EFileError(QStringLiteral("File \"%1\" is too large (%2 bytes).").arg(path).arg(size));
  QByteArray data = f.read(size + 1);
  if (data.size() > SourceFile::MaxFileSize || f.error() != QFileDevice::NoError)
    throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, f.errorString()));
  return data;
}

namespace {
// Room for the lines of a text with at most breaks line breaks after they are ended by CR LF: a
// lone break grows by one character, a last line without a break gets two, and one zero follows.
char16_t *FitLines(QByteArray &out, qsizetype size, qsizetype breaks) {
  out.resize((size + breaks + 3) * 2);
  return reinterpret_cast<char16_t *>(out.data());
}

// Writes the lines of text, each followed by CR LF whatever break it had, as UTF-16 into out, with
// one zero character. Ch is a UTF-16 code unit or a byte of plain ASCII.
template <class Ch> void AppendLinesCRLF(const Ch *p, qsizetype size, QByteArray &out) {
  qsizetype breaks = 0;
  for (qsizetype i = 0; i < size; ++i)
    breaks += p[i] == '\n' || p[i] == '\r';
  char16_t *dst = FitLines(out, size, breaks);
  qsizetype n = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = char16_t(p[i]);
    if (c > '\r' || (c != '\n' && c != '\r')) {
      dst[n++] = c;
      continue;
    }
    dst[n++] = '\r';
    dst[n++] = '\n';
    if (c == '\r' && i + 1 < size && p[i + 1] == '\n')
      ++i;
  }
  if (size > 0 && p[size - 1] != '\n' && p[size - 1] != '\r') { // the last line without a break
    dst[n++] = '\r';
    dst[n++] = '\n';
  }
  dst[n++] = 0;
  out.resize(n * 2);
}

// What one pass over the bytes finds: whether all are ASCII, whether a carriage return is among
// them, and how many line feeds there are.
struct ByteCensus {
  bool ascii = true;
  bool cr = false;
  qsizetype lf = 0;
};

ByteCensus TakeCensus(const unsigned char *p, qsizetype size) {
  unsigned char bits = 0, cr = 0;
  qsizetype lf = 0;
  for (qsizetype i = 0; i < size; ++i) { // no early exit, so that it runs in bulk
    bits |= p[i];
    cr |= p[i] == '\r';
    lf += p[i] == '\n';
  }
  return {bits < 0x80, cr != 0, lf};
}

// The same for plain ASCII bytes with line feeds only, the common case: the lines are found by
// memchr and widened in bulk.
void AppendAsciiLinesCRLF(const unsigned char *p, qsizetype size, qsizetype breaks, QByteArray &out) {
  char16_t *dst = FitLines(out, size, breaks);
  qsizetype n = 0;
  for (qsizetype i = 0; i < size;) {
    const auto *lf = static_cast<const unsigned char *>(std::memchr(p + i, '\n', size_t(size - i)));
    const qsizetype j = lf ? lf - p : size; // the line feed, or the end
    std::copy(p + i, p + j, dst + n);
    n += j - i;
    dst[n++] = '\r'; // also after a last line without a break
    dst[n++] = '\n';
    i = j + 1;
  }
  dst[n++] = 0;
  out.resize(n * 2);
}
} // namespace

QString TFileProvider::WithCRLF(const QString &text) {
  QByteArray bytes;
  AppendLinesCRLF(text.utf16(), text.size(), bytes);
  return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2 - 1);
}

QByteArray TFileProvider::DecodedStream(const QByteArray &bytes) {
  QByteArray out;
  // Plain ASCII reads alike in every encoding the editor detects; anything else is decoded first.
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
  const ByteCensus census = TakeCensus(p, bytes.size());
  if (census.ascii && !census.cr) {
    AppendAsciiLinesCRLF(p, bytes.size(), census.lf, out);
  } else if (census.ascii) {
    AppendLinesCRLF(p, bytes.size(), out);
  } else {
    const QString text = SourceFile::DecodeText(bytes);
    AppendLinesCRLF(text.utf16(), text.size(), out);
  }
  out.reserve(out.size() + 4); // room for the parser's own terminator
  return out;
}

QByteArray TFileProvider::TextStream(const QString &text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2 + 4); // room for the parser's own terminator as well
  bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  bytes.append(2, '\0');
  return bytes;
}

bool TFileProvider::IsClassFileName(const QString &name) {
  const QString p = Slashed(name);
  return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1).endsWith(QLatin1String(".class"), Qt::CaseInsensitive);
}

TSourceStream TFileProvider::LoadStream(const QString &AName, QObject *Form) {
  if (AName.isEmpty())
    return std::nullopt;
  try {
    TSourceStream result;
    QString text;
    if (IsClassFileName(AName)) {
      QByteArray bytes = ReadSource(AName);
      bytes.append(2, '\0');
      result = std::move(bytes);
    } else if (gEditorTexts && gEditorTexts->EditorText(AName, Form, text)) {
      result = TextStream(text.isEmpty() ? QStringLiteral("null") : text);
    } else if (QFileInfo(AName).isFile()) {
      try {
        result = DecodedStream(ReadSource(AName));
      } catch (const std::exception &e) {
        ImportErrorMsg(QString::fromUtf8(e.what()));
        return std::nullopt;
      }
    } else {
      result = TextStream(QStringLiteral("null"));
    }
    ++LoadedCount;
    WatchFile(AName);
    AddSearchPath(ExtractFilePath(AName));
    return result;
  } catch (const std::exception &e) {
    ImportErrorMsg(QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

void TFileProvider::SaveStream(const QString &AName, const QByteArray &AStream) {
  QFile f(AName);
  if (!f.exists() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFileError(QStringLiteral("Cannot open file \"%1\" for writing").arg(AName));
  if (f.write(AStream) != AStream.size())
    ImportErrorMsg(f.errorString());
}

QString TFileProvider::LocateFile(const QString &AName) {
  const QString name = Slashed(AName);
  QString result;
  const bool relative = !name.isEmpty() && name[0] != QLatin1Char('/') &&
                        !(name.size() > 1 && name[1] == QLatin1Char(':'));
  if (relative) {
    for (int i = 0; i < SearchPath.Count() && result.isEmpty(); ++i) {
      const QString candidate = SearchPath.Strings(i) + name;
      if (QFileInfo(candidate).isFile())
        result = QDir::cleanPath(candidate);
    }
  } else if (!name.isEmpty() && QFileInfo(name).isFile()) {
    result = name;
  }
  if (!result.isEmpty())
    AddSearchPath(ExtractFilePath(result));
  return result;
}
