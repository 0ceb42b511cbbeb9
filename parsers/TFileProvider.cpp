#include "parsers/TFileProvider.h"
#include "editor/core/SourceFile.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "platform/Exception.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <numeric>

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

QByteArray TFileProvider::TextStream(const QString &text) {
  QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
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
      QByteArray bytes = SourceFile::ReadFileBytes(AName);
      bytes.append(2, '\0');
      result = std::move(bytes);
    } else if (gEditorTexts && gEditorTexts->EditorText(AName, Form, text)) {
      result = TextStream(text.isEmpty() ? QStringLiteral("null") : text);
    } else if (QFileInfo(AName).isFile()) {
      try {
        const QStringList lines = SourceFile::SplitLines(SourceFile::LoadText(AName));
        QString all;
        all.reserve(std::accumulate(lines.begin(), lines.end(), qsizetype(0),
                                    [](qsizetype n, const QString &l) { return n + l.size() + 2; }));
        for (const QString &line : lines)
          all += line + SourceFile::CRLF;
        result = TextStream(all);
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
