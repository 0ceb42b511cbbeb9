#pragma once
// A text document's text in the editor control of the view that shows it: the control keeps it,
// with its undo history, and the line operations change it as typing does.
#include "document/ITextStore.h"
#include "editor/TSynEditBuffer.h"

#include <QMetaObject>

class TSynEditEx;

class TControlText : public ITextStore {
public:
  explicit TControlText(TSynEditEx *control);
  ~TControlText() override;

  QString Text() const override;
  QByteArray TextStream() const override;
  bool IsEmpty() const override;
  qsizetype Utf8Size() const override;
  void Utf8Pieces(const std::function<void(QByteArrayView)> &sink) const override;
  void Load(qsizetype expected, const TTextPieces &producer) override;
  std::unique_ptr<ITextLoader> NewLoader(qsizetype expected) override;
  ITextBuffer &Lines() override { return lines_; }
  bool ReportsChanges() const override { return true; }
  bool Modified() const override;
  void SetUnmodified() override;

private:
  TSynEditEx *control_;
  TSynEditBuffer lines_;
  QMetaObject::Connection changes_;
};
