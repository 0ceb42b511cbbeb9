#include "parsers/TFileProvider.h"
#include "editor/core/SourceFile.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "platform/Exception.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

static IOpenEditorTexts *gEditorTexts = nullptr;

void SetOpenEditorTexts(IOpenEditorTexts *hook) { gEditorTexts = hook; }
IOpenEditorTexts *OpenEditorTexts() { return gEditorTexts; }

static QString Slashed(const QString &name) {
  QString s = name;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return s;
}

static QString FolderOf(const QString &path) {
  const QString p = Slashed(path);
  return p.left(p.lastIndexOf(QLatin1Char('/')) + 1);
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
// Writes the lines of text, each followed by CR LF, as UTF-16 into out, with one zero character.
// Writes the lines of text, each followed by CR LF, as UTF-16 into out, with one zero character.
// Returns the bits of all characters or-ed together, so that a caller can tell plain ASCII.
template <class Ch> unsigned AppendLinesCRLF(const Ch *p, qsizetype size, QByteArray &out) {
  qsizetype cap = size + size / 16 + 8; // room for every remaining character is kept below
  out.resize(cap * 2);
  auto *dst = reinterpret_cast<char16_t *>(out.data());
  qsizetype n = 0;
  unsigned bits = 0;
  bool open = false; // a line has begun that no break has ended
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = char16_t(p[i]);
    bits |= c;
    if (c != '\r' && c != '\n') {
      dst[n++] = c;
      open = true;
      continue;
    }
    if (n + 3 + (size - i) > cap) { // a lone break grows by one character
      cap = n + 3 + (size - i) + size / 16 + 8;
      out.resize(cap * 2);
      dst = reinterpret_cast<char16_t *>(out.data());
    }
    dst[n++] = '\r';
    dst[n++] = '\n';
    if (c == '\r' && i + 1 < size && char16_t(p[i + 1]) == '\n')
      ++i;
    open = false;
  }
  if (n + 3 > cap) {
    cap = n + 3;
    out.resize(cap * 2);
    dst = reinterpret_cast<char16_t *>(out.data());
  }
  if (open) {
    dst[n++] = '\r';
    dst[n++] = '\n';
  }
  dst[n++] = 0;
  out.resize(n * 2);
  return bits;
}

// The same for bytes, with the lines found by memchr and widened in bulk; false when a byte is
// not ASCII.
bool AppendAsciiLinesCRLF(const unsigned char *p, qsizetype size, QByteArray &out) {
  qsizetype cap = size + size / 16 + 8;
  out.resize(cap * 2);
  auto *dst = reinterpret_cast<char16_t *>(out.data());
  qsizetype n = 0, i = 0;
  unsigned bits = 0;
  while (i < size) {
    const auto *lf = static_cast<const unsigned char *>(std::memchr(p + i, '\n', size_t(size - i)));
    const qsizetype j = lf ? lf - p : size;            // the line feed, or the end
    qsizetype e = j > i && p[j - 1] == '\r' ? j - 1 : j; // the line without its break
    if (std::memchr(p + i, '\r', size_t(e - i)))
      break; // a lone carriage return: the general loop handles the rest
    if (n + (e - i) + 3 + (size - j) > cap) {
      cap = n + (e - i) + 3 + (size - j) + size / 16 + 8;
      out.resize(cap * 2);
      dst = reinterpret_cast<char16_t *>(out.data());
    }
    for (qsizetype k = i; k < e; ++k) {
      dst[n++] = p[k];
      bits |= p[k];
    }
    if (bits & 0x80)
      return false; // not ASCII: the caller decodes the whole file
    if (j < size || e < j) {
      dst[n++] = '\r';
      dst[n++] = '\n';
    } else if (e > i) {
      dst[n++] = '\r'; // the last line without a break gets one
      dst[n++] = '\n';
    }
    i = j + 1;
  }
  if (i < size) { // fall back for what remains after a lone carriage return
    QByteArray rest;
    bits |= AppendLinesCRLF(p + i, size - i, rest);
    out.resize(n * 2);
    out.append(rest);
    return !(bits & 0x80);
  }
  if (n + 1 > cap)
    out.resize((n + 1) * 2);
  reinterpret_cast<char16_t *>(out.data())[n++] = 0;
  out.resize(n * 2);
  return !(bits & 0x80);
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
  if (!AppendAsciiLinesCRLF(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), out)) {
    const QString text = SourceFile::Decode(bytes).Text;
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
    AddSearchPath(FolderOf(AName));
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
    AddSearchPath(FolderOf(result));
  return result;
}
