#pragma once
// The text of a document that no view shows: the file's bytes as read until the text is first
// asked for, then as UTF-8, or as lines once the line operations change it.
#include "document/ITextStore.h"

class TLineBuffer;

class TMemoryText : public ITextStore {
public:
  TMemoryText();
  ~TMemoryText() override;

  QString Text() const override;
  QByteArray TextStream() const override;
  bool IsEmpty() const override;
  qsizetype Utf8Size() const override;
  void Utf8Pieces(const std::function<void(QByteArrayView)> &sink) const override;
  void Load(qsizetype expected, const TTextPieces &producer) override;
  std::unique_ptr<ITextLoader> NewLoader(qsizetype expected) override;
  bool KeepFile(const QByteArray &bytes, int tabWidth, qsizetype utf8Size) override;
  ITextBuffer &Lines() override;
  bool Modified() const override;
  void SetUnmodified() override;

  // Puts a loaded text in place of the present one.
  void Take(QByteArray &&utf8);

private:
  // The UTF-8 text, decoded from the file's bytes when first asked for.
  const QByteArray &Utf8() const;
  mutable QByteArray utf8_;
  mutable QByteArray file_; // the file's bytes while not yet decoded
  int tabWidth_ = 0;
  qsizetype fileUtf8Size_ = 0;
  // The lines once asked for; from then on they hold the text, joined by the text's own break.
  std::unique_ptr<TLineBuffer> lines_;
  QString lineBreak_;
  bool modified_ = false;
};
