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

bool EditorText(const QString &Pathname, QObject *Form, QString &Text) {
  if (!OnGuiThread())
    return false;
  TFFormular *form = qobject_cast<TFFormular *>(Form);
  if (!form && DocumentHost())
    for (TFFormular *f : DocumentHost()->Documents())
      if (f->FormTag == TFFormular::TagEditor && f->Pathname == Pathname) {
        form = f;
        break;
      }
  if (!form || !form->HasText())
    return false;
  Text = form->GetText();
  return true;
}

void InstallForParsers() {
  static TParserTexts texts;
  if (!OpenEditorTexts())
    SetOpenEditorTexts(&texts);
}

} // namespace OpenDocuments
