#pragma once
// The text documents of the open files, one per file, with the views that hold each: the source
// editor of the file, the sides of comparisons of it. A view asks for the document of its path
// and shares the one that is open; the first view of a file gets a new one, which it loads. The
// document lives while a view holds it and goes with the last view that lets it go, so a file
// opened again after that is read from disk again. The document list of the main window keeps
// them (IDocumentHost::TextDocuments); paths are compared as DocumentPath spells them.
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TTextDocument;

class TTextDocuments {
public:
  TTextDocuments();
  ~TTextDocuments();
  TTextDocuments(const TTextDocuments &) = delete;
  TTextDocuments &operator=(const TTextDocuments &) = delete;

  // A view's hold on its document: the document stays while one is kept.
  using THold = std::shared_ptr<TTextDocument>;

  // The document of path for one more view: the open one, else a new, empty one that the view
  // loads (made is then true). An empty path always gives a new one.
  THold Hold(const QString &path, bool *made = nullptr);
  // A new document for a view of its own (a new file, a file a view does not share), listed
  // under its path once it has one.
  THold Make();
  // The open document of path, none when no view holds one. Of two documents of one path (a
  // document saved under the name of a file another one shows) the one that took it last.
  TTextDocument *Find(const QString &path) const;
  // How many views hold the document; 0 for one that is not listed here.
  int Views(const TTextDocument *document) const;
  // The documents held, in the order they were made.
  QList<TTextDocument *> Documents() const;

private:
  void Forget() const; // drops the entries of documents gone
  void Took(TTextDocument *document);
  mutable std::vector<std::weak_ptr<TTextDocument>> documents_;
  QObject events_; // the context of the connection to the documents' events
  bool listening_ = false;
};
