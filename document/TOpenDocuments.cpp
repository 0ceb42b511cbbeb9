#include "document/TOpenDocuments.h"

#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"
#include "document/TTextDocument.h"
#include "parsers/TFileProvider.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// A text document without a window, and the window whose text stands for a file, are of the kind
// that opens every file no other kind claims (the source editor's); 0 when it is not registered.
int TextKindTag() {
  const TDocumentKind *kind = DocumentKinds().ForOtherFiles();
  return kind ? kind->Tag : 0;
}

bool OnGuiThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

class TParserTexts : public IOpenEditorTexts {
public:
  bool EditorText(const QString &path, QObject *Form, QString &text) override {
    return OpenDocuments::EditorText(path, Form, text);
  }
  bool EditorStream(const QString &path, QObject *Form, QByteArray &stream) override {
    return OpenDocuments::EditorStream(path, Form, stream);
  }
};

} // namespace

namespace OpenDocuments {

QList<TOpenDocument> All() {
  QList<TOpenDocument> result;
  if (!OnGuiThread())
    return result;
  for (TFFormular *f : DocumentHost()->Documents()) {
    TOpenDocument d;
    d.Pathname = f->Pathname;
    d.Tag = f->FormTag;
    d.Modified = f->Modified();
    if (TTextDocument *text = f->TextDocument()) {
      d.HasText = true;
      d.Encoding = text->Encoding;
      d.Text = text->Text();
    }
    d.Form = f;
    d.Document = f->TextDocument();
    result.append(d);
  }
  for (TTextDocument *t : TTextDocument::All()) {
    if (t->Window)
      continue;
    TOpenDocument d;
    d.Pathname = t->Pathname;
    d.Tag = TextKindTag();
    d.Modified = t->Modified();
    d.HasText = true;
    d.Encoding = t->Encoding;
    d.Text = t->Text();
    d.Document = t;
    result.append(d);
  }
  return result;
}

namespace {

// The form whose text stands for Pathname: Form when it is one, else the open editor of the path.
TFFormular *TextForm(const QString &Pathname, QObject *Form) {
  TFFormular *form = qobject_cast<TFFormular *>(Form);
  const int text = TextKindTag();
  if (!form && text != 0)
    for (TFFormular *f : DocumentHost()->Documents())
      if (f->FormTag == text && f->Pathname == Pathname) {
        form = f;
        break;
      }
  return form && form->TextDocument() ? form : nullptr;
}

// Else the text document without a window: Form when it is one, else the one of the path.
TTextDocument *WindowlessDocument(const QString &Pathname, QObject *Form) {
  if (auto *document = qobject_cast<TTextDocument *>(Form))
    return document;
  for (TTextDocument *t : TTextDocument::All())
    if (!t->Window && t->Pathname == Pathname)
      return t;
  return nullptr;
}

} // namespace

bool EditorText(const QString &Pathname, QObject *Form, QString &Text) {
  if (!OnGuiThread())
    return false;
  if (TFFormular *form = TextForm(Pathname, Form)) {
    Text = form->TextDocument()->Text();
    return true;
  }
  if (TTextDocument *document = WindowlessDocument(Pathname, Form)) {
    Text = document->Text();
    return true;
  }
  return false;
}

bool EditorStream(const QString &Pathname, QObject *Form, QByteArray &Stream) {
  if (!OnGuiThread())
    return false;
  if (TFFormular *form = TextForm(Pathname, Form)) {
    Stream = form->TextDocument()->TextStream();
    return true;
  }
  if (TTextDocument *document = WindowlessDocument(Pathname, Form)) {
    Stream = document->TextStream();
    return true;
  }
  return false;
}

void InstallForParsers() {
  static TParserTexts texts;
  if (!OpenEditorTexts())
    SetOpenEditorTexts(&texts);
}

} // namespace OpenDocuments
