#include "editor/TControlText.h"

#include "editor/TSynEditEx.h"

#include <QPointer>

namespace {

// The control's loader: the pieces go into a text of its own on the reading thread, and the
// control takes it whole.
class TControlLoader : public ITextLoader {
public:
  TControlLoader(TSynEditEx *control, qsizetype expected)
      : control_(control), loaded_(control->NewLoadedText(expected)) {}
  bool Add(QByteArrayView utf8) override { return loaded_->Add(utf8); }
  void Finish() override {
    if (control_)
      control_->TakeLoaded(*loaded_);
  }

private:
  QPointer<TSynEditEx> control_;
  std::unique_ptr<TSynEditEx::TLoadedText> loaded_;
};

} // namespace

TControlText::TControlText(TSynEditEx *control) : control_(control), lines_(control) {
  // The control's report after an insertion or a deletion: the line it began on became
  // 1 + linesAdded lines, or 1 - linesAdded lines became one.
  changes_ = QObject::connect(
      control, &QsciScintillaBase::SCN_MODIFIED, control,
      [this](int position, int type, const char *, int, int linesAdded, int, int, int, int, int) {
        if (!LinesChanged || !(type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
          return;
        const int first = int(control_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(position)));
        if (type & QsciScintillaBase::SC_MOD_INSERTTEXT)
          LinesChanged(first, 1, 1 + linesAdded);
        else
          LinesChanged(first, 1 - linesAdded, 1);
      });
}

TControlText::~TControlText() { QObject::disconnect(changes_); }

QString TControlText::Text() const { return control_->Text(); }

QByteArray TControlText::TextStream() const { return control_->TextStream(); }

bool TControlText::IsEmpty() const { return control_->TextLength() == 0; }

qsizetype TControlText::Utf8Size() const { return control_->TextLength(); }

void TControlText::Utf8Pieces(const std::function<void(QByteArrayView)> &sink) const {
  const QByteArrayView utf8 = control_->Utf8Text();
  if (!utf8.isEmpty())
    sink(utf8);
}

void TControlText::Load(qsizetype expected, const TTextPieces &producer) {
  control_->SetTextInPieces(expected, producer);
}

std::unique_ptr<ITextLoader> TControlText::NewLoader(qsizetype expected) {
  return std::make_unique<TControlLoader>(control_, expected);
}

bool TControlText::Modified() const { return control_->Modified(); }

void TControlText::SetUnmodified() { control_->SetModified(false); }
