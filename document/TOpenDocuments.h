#pragma once
// The open documents as a service: path, kind, modified mark, encoding and a snapshot of the
// text of every open document, for the parsers, search, compare and the Java parser. Texts are
// read on the GUI thread only, where the document windows live.
#include <QList>
#include <QString>

class QObject;
class TFFormular;
class TTextDocument;

struct TOpenDocument {
  QString Pathname;
  int Tag = 0; // the kind's form tag
  bool Modified = false;
  bool HasText = false;
  QString Encoding;                  // "ANSI", "UTF-8" or "UTF-16"; empty for documents without text
  QString Text;                      // the text as it stands in the window
  TFFormular *Form = nullptr;        // valid while the document is open; none for a text document
                                     // without a window
  TTextDocument *Document = nullptr; // the text document, for the source editors and those
                                     // without a window
};

namespace OpenDocuments {
// Every document of the host in the order they were opened, then the text documents without a
// window in the order they were made; none off the GUI thread.
QList<TOpenDocument> All();
// The text of Form (a document window or a text document) when it is given, else of the open
// source editor or text document of path; false when there is none or when asked from another
// thread than the GUI thread.
bool EditorText(const QString &Pathname, QObject *Form, QString &Text);
// The same text as the parsers' source stream (empty for an empty text).
bool EditorStream(const QString &Pathname, QObject *Form, QByteArray &Stream);
// Lets the parsers read open editors' texts before the files on disk.
void InstallForParsers();
} // namespace OpenDocuments
