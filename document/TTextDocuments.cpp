/*
 * Keeps a list of weak references to text documents, so the list alone never keeps one alive; the
 * shared pointers given out by Hold and Make do. Took moves a document that takes a file to the
 * end, and lookups walk backwards, so the latest taker of a path is found first.
 */
#include "document/TTextDocuments.h"

#include "document/TTextDocument.h"
#include "util/Paths.h"

#include <algorithm>

TTextDocuments::TTextDocuments() = default;

TTextDocuments::~TTextDocuments() = default;

void TTextDocuments::Forget() const {
  documents_.erase(std::remove_if(documents_.begin(), documents_.end(),
                                  [](const std::weak_ptr<TTextDocument> &d) { return d.expired(); }),
                   documents_.end());
}

void TTextDocuments::Took(TTextDocument *document) {
  // The document that took a file last is the one of that path: it moves to the end.
  Forget();
  const auto at = std::find_if(documents_.begin(), documents_.end(), [document](const std::weak_ptr<TTextDocument> &d) {
    return d.lock().get() == document;
  });
  // The event reaches every registry, so a document not listed here is ignored; one already last
  // needs no move.
  if (at == documents_.end() || at + 1 == documents_.end())
    return;
  std::weak_ptr<TTextDocument> taken = *at;
  documents_.erase(at);
  documents_.push_back(std::move(taken));
}

TTextDocuments::THold TTextDocuments::Make() {
  // Listening from the first document on: a registry may be made before the program's objects.
  if (!listening_) {
    listening_ = true;
    // With events_ as context the connection ends with the registry, so the captured this is not
    // called afterwards.
    QObject::connect(&TTextDocument::Events(), &TTextDocumentEvents::FileTaken, &events_,
                     [this](TTextDocument *document) { Took(document); });
  }
  Forget();
  THold document = std::make_shared<TTextDocument>();
  documents_.push_back(document);
  return document;
}

TTextDocuments::THold TTextDocuments::Hold(const QString &path, bool *made) {
  if (made)
    *made = false;
  if (!path.isEmpty() && Find(path)) {
    const QString key = DocumentPath(path);
    for (auto d = documents_.rbegin(); d != documents_.rend(); ++d)
      if (THold document = d->lock(); document && DocumentPath(document->Pathname) == key) {
        // Sent before the new holder gets the document, so edits put in by directly connected
        // views are already in its text.
        emit document->Joining();
        return document;
      }
  }
  if (made)
    *made = true;
  return Make();
}

TTextDocument *TTextDocuments::Find(const QString &path) const {
  if (path.isEmpty())
    return nullptr;
  Forget();
  const QString key = DocumentPath(path);
  for (auto d = documents_.rbegin(); d != documents_.rend(); ++d)
    if (THold document = d->lock(); document && DocumentPath(document->Pathname) == key)
      return document.get();
  return nullptr;
}

int TTextDocuments::Views(const TTextDocument *document) const {
  // The lock adds one owner of its own, which is subtracted: with two views use_count is 3 and the
  // result 2.
  for (const std::weak_ptr<TTextDocument> &d : documents_)
    if (const THold held = d.lock(); held && held.get() == document)
      return int(held.use_count()) - 1;
  return 0;
}

QList<TTextDocument *> TTextDocuments::Documents() const {
  Forget();
  QList<TTextDocument *> all;
  for (const std::weak_ptr<TTextDocument> &d : documents_)
    if (const THold held = d.lock())
      all.append(held.get());
  return all;
}
