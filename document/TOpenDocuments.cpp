#include "document/TOpenDocuments.h"

#include "document/IDocumentHost.h"
#include "document/TFFormular.h"
#include "parsers/TFileProvider.h"

#include <QCoreApplication>
#include <QThread>

namespace {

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
  IDocumentHost *host = DocumentHost();
  if (!host || !OnGuiThread())
    return result;
  for (TFFormular *f : host->Documents()) {
    TOpenDocument d;
    d.Pathname = f->Pathname;
    d.Tag = f->FormTag;
    d.Modified = f->Modified();
    d.HasText = f->HasText();
    if (d.HasText) {
      d.Encoding = f->GetEncoding();
      d.Text = f->GetText();
    }
    d.Form = f;
    result.append(d);
  }
  return result;
}

namespace {

// The form whose text stands for Pathname: Form when it is one, else the open editor of the path.
TFFormular *TextForm(const QString &Pathname, QObject *Form) {
  if (!OnGuiThread())
    return nullptr;
  TFFormular *form = qobject_cast<TFFormular *>(Form);
  if (!form && DocumentHost())
    for (TFFormular *f : DocumentHost()->Documents())
      if (f->FormTag == TFFormular::TagEditor && f->Pathname == Pathname) {
        form = f;
        break;
      }
  return form && form->HasText() ? form : nullptr;
}

} // namespace

bool EditorText(const QString &Pathname, QObject *Form, QString &Text) {
  TFFormular *form = TextForm(Pathname, Form);
  if (!form)
    return false;
  Text = form->GetText();
  return true;
}

bool EditorStream(const QString &Pathname, QObject *Form, QByteArray &Stream) {
  TFFormular *form = TextForm(Pathname, Form);
  if (!form)
    return false;
  Stream = form->GetTextStream();
  return true;
}

void InstallForParsers() {
  static TParserTexts texts;
  if (!OpenEditorTexts())
    SetOpenEditorTexts(&texts);
}

} // namespace OpenDocuments
