// A text read on another thread into the editor control: the control's loader takes the pieces
// there, line ends and all, so that the GUI thread only puts the finished text in place.
#include "editor/TSynEditEx.h"

#include <Qsci/qscilexer.h>

#include <cstddef>

// The control's loader, as the control hands it out: a text of its own that is filled without a
// view and then becomes a text the control can show. Declared as the control declares it, at the
// same place and with the same name, so that it is the one type: in an unnamed namespace the
// compiler would know every class that could derive from it, find none that overrides, and turn
// each call into the call of a pure function; under another name the object behind it, which is
// the control's, would not be of the type it is called through.
class ILoader {
public:
  virtual int Release() = 0;
  virtual int AddData(const char *data, std::ptrdiff_t length) = 0;
  virtual void *ConvertToDocument() = 0;

protected:
  ~ILoader() = default;
};

namespace {
ILoader *AsLoader(void *p) { return static_cast<ILoader *>(p); }
} // namespace

TSynEditEx::TLoadedText::~TLoadedText() {
  if (loader_)
    AsLoader(loader_)->Release();
}

bool TSynEditEx::TLoadedText::Add(QByteArrayView utf8) {
  return loader_ && AsLoader(loader_)->AddData(utf8.data(), std::ptrdiff_t(utf8.size())) == SC_STATUS_OK;
}

std::unique_ptr<TSynEditEx::TLoadedText> TSynEditEx::NewLoadedText(qsizetype expected) {
  void *loader = reinterpret_cast<void *>(
      SendScintilla(SCI_CREATELOADER, static_cast<unsigned long>(qMax<qsizetype>(expected, 0))));
  return std::unique_ptr<TLoadedText>(new TLoadedText(loader));
}

void TSynEditEx::TakeLoaded(TLoadedText &loaded) {
  if (!loaded.loader_)
    return;
  void *text = AsLoader(loaded.loader_)->ConvertToDocument();
  loaded.loader_ = nullptr;
  // What the control keeps with its text, not with itself: taken over to the new one.
  const long codePage = SendScintilla(SCI_GETCODEPAGE), eol = SendScintilla(SCI_GETEOLMODE),
             tab = SendScintilla(SCI_GETTABWIDTH), indent = SendScintilla(SCI_GETINDENT),
             useTabs = SendScintilla(SCI_GETUSETABS), tabIndents = SendScintilla(SCI_GETTABINDENTS),
             backUnindents = SendScintilla(SCI_GETBACKSPACEUNINDENTS), ro = SendScintilla(SCI_GETREADONLY);
  EndCatchUp(false); // the new text is styled from its start
  if (!firstText_) {
    // The control's own first text stays alive until the control goes, which gives it back.
    firstText_ = reinterpret_cast<void *>(SendScintilla(SCI_GETDOCPOINTER));
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, firstText_);
  }
  SendScintilla(SCI_SETDOCPOINTER, 0UL, text);
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, text); // the control holds it alone now
  SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(codePage));
  SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(eol));
  SendScintilla(SCI_SETTABWIDTH, static_cast<unsigned long>(tab));
  SendScintilla(SCI_SETINDENT, static_cast<unsigned long>(indent));
  SendScintilla(SCI_SETUSETABS, static_cast<unsigned long>(useTabs));
  SendScintilla(SCI_SETTABINDENTS, static_cast<unsigned long>(tabIndents));
  SendScintilla(SCI_SETBACKSPACEUNINDENTS, static_cast<unsigned long>(backUnindents));
  // The buffer's gap moves to the start, where the first key goes, as after any load.
  if (SendScintilla(SCI_GETLENGTH) > (1L << 20)) {
    SendScintilla(SCI_INSERTTEXT, 0UL, " ");
    SendScintilla(SCI_DELETERANGE, 0L, 1L);
  }
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETSAVEPOINT);
  SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(ro));
  // The highlighter's language, words and properties belong to the text too. Given to the new
  // text directly: attaching the highlighter again would style all of it at once.
  if (QsciLexer *highlighter = lexer()) {
    if (highlighter->lexer())
      SendScintilla(SCI_SETLEXERLANGUAGE, 0UL, highlighter->lexer());
    else
      SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(highlighter->lexerId()));
    for (int set = 0; set < 9; ++set) { // the control's nine word sets
      const char *words = highlighter->keywords(set + 1);
      SendScintilla(SCI_SETKEYWORDS, static_cast<unsigned long>(set), words ? words : "");
    }
    if (const char *chars = highlighter->wordCharacters())
      SendScintilla(SCI_SETWORDCHARS, 0UL, chars);
    highlighter->refreshProperties();
  }
  if (codeFolding_)
    SetCodeFolding(true); // folding is a property of the text as well
  NoteWholeText();
  SendScintilla(SCI_GOTOPOS, 0);
  SetModified(false);
  ReportStatus(scAll);
}
