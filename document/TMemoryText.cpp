/*
 * Holds one text in one of three forms, with lines_ outranking file_ and file_ outranking utf8_,
 * so the readers test them in that order. Asking for the whole text turns kept bytes into UTF-8,
 * and Lines() turns either into lines. Only Take leads back, and both loading paths and KeepFile
 * go through it. Size and piecewise reading leave kept bytes undecoded.
 */
#include "document/TMemoryText.h"

#include "util/SourceFile.h"
#include "util/TLineBuffer.h"

namespace {

// Gathers the pieces a file's reader hands over; the text becomes its store's when all is there.
class TMemoryLoader : public ITextLoader {
public:
  TMemoryLoader(TMemoryText &store, qsizetype expected) : store_(store) { utf8_.reserve(qMax<qsizetype>(0, expected)); }
  bool Add(QByteArrayView utf8) override {
    try {
      utf8_.append(utf8);
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }
  // Until here the store keeps its old text, so an abandoned load changes nothing; the store must
  // outlive the loader.
  void Finish() override { store_.Take(std::move(utf8_)); }

private:
  TMemoryText &store_;
  QByteArray utf8_;
};

} // namespace

TMemoryText::TMemoryText() = default;
TMemoryText::~TMemoryText() = default;

const QByteArray &TMemoryText::Utf8() const {
  if (!file_.isNull()) {
    QByteArray utf8;
    utf8.reserve(fileUtf8Size_);
    SourceFile::DecodeInPieces(file_, tabWidth_, [&utf8](QByteArrayView piece) { utf8.append(piece); });
    utf8_ = std::move(utf8);
    // A null file_ marks the bytes as decoded, so later calls return utf8_ directly.
    file_ = QByteArray();
  }
  return utf8_;
}

bool TMemoryText::KeepFile(const QByteArray &bytes, int tabWidth, qsizetype utf8Size) {
  Take(QByteArray());
  // An empty file must stay non-null, or it would read as no file kept.
  file_ = bytes.isNull() ? QByteArray("") : bytes;
  tabWidth_ = tabWidth;
  fileUtf8Size_ = utf8Size;
  return true;
}

// Destroys the line buffer, so a reference obtained from Lines() dangles afterwards.
void TMemoryText::Take(QByteArray &&utf8) {
  file_ = QByteArray();
  utf8_ = std::move(utf8);
  lines_.reset();
  modified_ = false;
}

QString TMemoryText::Text() const {
  if (lines_)
    return lines_->Text(lineBreak_);
  return QString::fromUtf8(Utf8());
}

QByteArray TMemoryText::TextStream() const {
  if (lines_) {
    const QString text = Text();
    if (text.isEmpty())
      return QByteArray();
    // Two bytes per UTF-16 unit plus a two-byte terminator: "ab" gives 6 bytes.
    QByteArray stream(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
    stream.append(2, '\0');
    return stream;
  }
  // Straight from the UTF-8, without a whole text string beside the stream.
  return SourceFile::ParserStreamOfUtf8(Utf8());
}

bool TMemoryText::IsEmpty() const { return Utf8Size() == 0; }

qsizetype TMemoryText::Utf8Size() const {
  if (lines_)
    return Text().toUtf8().size();
  // For kept bytes this is the size the caller gave KeepFile, not a measured one.
  return file_.isNull() ? utf8_.size() : fileUtf8Size_;
}

void TMemoryText::Utf8Pieces(const std::function<void(QByteArrayView)> &sink) const {
  if (lines_) {
    const QByteArray utf8 = Text().toUtf8();
    if (!utf8.isEmpty())
      sink(utf8);
  } else if (!file_.isNull()) {
    // Decoded on the way: the text never lies whole in memory beside the file's bytes.
    SourceFile::DecodeInPieces(file_, tabWidth_, sink);
  } else if (!utf8_.isEmpty()) {
    sink(utf8_);
  }
}

void TMemoryText::Load(qsizetype expected, const TTextPieces &producer) {
  QByteArray utf8;
  utf8.reserve(qMax<qsizetype>(0, expected));
  producer([&utf8](QByteArrayView piece) { utf8.append(piece); });
  Take(std::move(utf8));
}

std::unique_ptr<ITextLoader> TMemoryText::NewLoader(qsizetype expected) {
  return std::make_unique<TMemoryLoader>(*this, expected);
}

ITextBuffer &TMemoryText::Lines() {
  if (!lines_) {
    const QString text = QString::fromUtf8(Utf8());
    // Taken before splitting, because Text() later joins the lines with this break.
    lineBreak_ = SourceFile::DetectLineBreak(text);
    lines_ = std::make_unique<TLineBuffer>(text);
    lines_->SetModified(modified_);
    // The lines are now the sole copy; edits there would leave this one stale.
    utf8_.clear();
  }
  return *lines_;
}

bool TMemoryText::Modified() const { return modified_ || (lines_ && lines_->Modified()); }

void TMemoryText::SetUnmodified() {
  modified_ = false;
  if (lines_)
    lines_->SetModified(false);
}
