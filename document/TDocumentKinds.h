#pragma once
// The kinds of documents the program opens: their form tag, the form type that window records
// carry ("%E%"), the file extensions they open and the factory that opens a file in a new
// window, and the main window's menu items the kind fills. Opening, the window records, the file
// history and the menus look kinds up here instead of knowing them.
#include "document/TCommand.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class StringList;
class TFFormular;
enum class TImage; // util/widgets/TDMImages.h

// Opens the file with a window state (may be empty) in a new window; none when it failed.
using TDocumentFactory = std::function<TFFormular *(const QString &Pathname, const QString &State)>;
// The text of the kind's code template Number (1 the program template) with its macros filled
// in for Name; empty when the template is not configured.
using TCodeTemplate = std::function<QString(const QString &Name, int Number)>;
// Makes or renews a document of the kind from a source file and, where the kind takes one, a
// piece of its text, and brings it to the front; false when none is shown.
using TDocumentConverter = std::function<bool(const QString &SourcePath, const QString &Text)>;

// The menu item of a kind's command in the main window's menus: the menu it stands in (one of
// the main window's, "MIEdit", "MICopy", "MINew", or one the kind adds, TKindMenu), the item's
// object name, which the language files translate it by, its German text and its shortcut in
// the program's key names ("Strg+K"). The items of a menu stand in the order of the kinds and
// of their commands, where the main window keeps the kinds' place in that menu.
struct TMenuEntry {
  QString Menu;
  QString Name;
  QString Caption;
  QString Shortcut = {};
  std::optional<TImage> Image = {};
  bool Hidden = false;
};

// A tool button of the main window's tool bar that runs the command: the button it follows,
// its object name, its hint (also its text) and its image.
struct TToolButtonEntry {
  QString After;
  QString Name;
  QString Hint;
  std::optional<TImage> Image = {};
};

// A command a kind declares (its id in the kind's folder) and puts into the main window's menus:
// the main window makes the item (and the button) and runs what the kind gives it.
struct TKindCommand {
  TCommand Id;
  // What the item does. From: the document that asks for it on its own file (a tool button of
  // its window), none for the main window's item.
  std::function<void(TFFormular *From)> Run;
  // Whether the item is enabled, asked whenever the main window's menus follow the active
  // document; none leaves the item as the documents set it.
  std::function<bool()> Enabled;
  TMenuEntry Entry = {};
  TToolButtonEntry Button = {};
  // The document in front enables the item itself (in its UpdateState); every other document
  // leaves it disabled.
  bool EnabledByDocument = false;
};

// A command of the main window's own menus that the document in front answers as its kind says
// (the Edit menu's undo, clipboard and search items): the main window's item runs the command of
// the front document's kind on that document, and does nothing where its kind registers none.
struct TViewCommand {
  TCommand Id;
  std::function<void(TFFormular &View)> Run;
  // Whether the item is enabled while the document is in front, asked as the main window's
  // menus follow it; none: always. The undo, redo and clipboard items are the exception: the
  // document in front sets them itself (UpdateState), as its history and selection change.
  std::function<bool(TFFormular &View)> Enabled = nullptr;
};

// The view command that runs View's member Run on the kind's own windows.
template <class View>
TViewCommand ViewCommandOf(TCommand Id, void (View::*Run)(), std::function<bool(View &)> Enabled = nullptr) {
  TViewCommand c{Id, [Run](TFFormular &f) {
                   if (View *v = qobject_cast<View *>(&f))
                     (v->*Run)();
                 }};
  if (Enabled)
    c.Enabled = [Enabled](TFFormular &f) {
      View *v = qobject_cast<View *>(&f);
      return v && Enabled(*v);
    };
  return c;
}

// A menu a kind adds to the main window's menu bar, after the Edit menu: its object name and
// German text.
struct TKindMenu {
  QString Name;
  QString Caption;
};

struct TDocumentKind {
  int Tag = 0;            // the form tag its documents carry (TFFormular::FormTag), declared in its folder
  QString FormType;       // "%E%"
  QStringList Extensions; // ".pas", compared without regard to case
  TDocumentFactory Factory;
  // The kind of every file no other kind claims (the source editor).
  bool OpensOtherFiles = false;
  // Its documents are folders, not files (the explorer).
  bool OpensFolders = false;
  // A window record of a document that is open already applies its state again (the editor's
  // caret and run parameters); other kinds only come to the front.
  bool RestatesOpenWindow = false;
  // The structogram of a piece of code, the sequence diagram beside a file; none for most kinds.
  TDocumentConverter FromSource = nullptr;
  // The code templates it writes new files from (the source editor's); none for most kinds.
  TCodeTemplate CodeTemplate = nullptr;
  // The commands it puts into the main window's menus, and the menus it adds.
  QList<TKindCommand> Commands = {};
  QList<TKindMenu> Menus = {};
  // The main window's commands its documents answer while in front.
  QList<TViewCommand> ViewCommands = {};
  // The main window's Save writes its documents (a folder is none), its Save As offers them
  // under another name (a comparison and a folder are not).
  bool Saves = true;
  bool SavesAs = true;

  // --- what the main window and the other kinds ask of a document where only some kinds
  // answer; none gives the answer of a kind that has nothing of it ---
  // The file type the main window's Save As offers ("UML (*.uml)|*.uml|", put before "All")
  // and the extension a name typed without one takes. A text document (TextDocument) is
  // offered every text type and its encodings instead; none: the user cannot save the
  // document under another name.
  struct TFileType {
    QString Filter;
    QString Extension;
  };
  std::function<TFileType()> SaveAsType = nullptr;
  // The source files whose classes the document's outline in the structure window shows (a
  // class diagram's, maybe none); none: the outline is of the document's own text.
  std::function<QStringList(TFFormular &View)> StructureSourceFiles = nullptr;
  // A click on an outline item of the document's own text: Line (1-based) comes into view with
  // the caret; none shows no lines.
  std::function<void(TFFormular &View, int Line)> GotoStructureLine = nullptr;
  // Adds the names of the classes the document knows to Names, for the class editor's lists.
  std::function<void(TFFormular &View, StringList &Names)> CollectClasses = nullptr;
  // Whether a save may write the document's file without asking first: the document read or
  // wrote that file itself, or there is none; none: always. A new document's name may have
  // been taken on disk meanwhile.
  std::function<bool(TFFormular &View)> MayWriteFileUnasked = nullptr;
  // Another view of the same path (its text in the source editor) has just written the file:
  // a document that shows what the file says reads it again; none keeps what it shows.
  std::function<void(TFFormular &View)> FileSavedByOtherView = nullptr;
  // A file the user chose in the main window's Open while the document is in front: true when
  // the document shows it itself (a comparison, in its side); none leaves it to the main window.
  std::function<bool(TFFormular &View, const QString &Pathname)> TakeChosenFile = nullptr;
  // The configuration was confirmed: the document's window takes the settings it shows by;
  // none has none of its own.
  std::function<void(TFFormular &View)> SetOptions = nullptr;
};

class TDocumentKinds {
public:
  // Adds a kind; a kind with the same tag is replaced.
  void Register(const TDocumentKind &Kind);
  void Clear();
  const TDocumentKind *ByTag(int Tag) const;
  const TDocumentKind *ByFormType(const QString &FormType) const;
  // The kind that opens files of the extension (".PAS" or "pas"), none when no kind claims it.
  const TDocumentKind *ByExtension(const QString &Extension) const;
  // The kind for a file: by its extension, else the kind that opens other files.
  const TDocumentKind *ForFile(const QString &Pathname) const;
  // The kind that opens every file no other kind claims (the source editor's), whose documents
  // are the texts of their files; none when it is not registered.
  const TDocumentKind *ForOtherFiles() const;
  const QList<TDocumentKind> &All() const { return kinds_; }
  // A document of the kind made from a source file (see TDocumentConverter); false when the
  // kind is not there or makes none.
  bool FromSource(int Tag, const QString &SourcePath, const QString &Text) const;
  // The kind's code template (see TCodeTemplate); empty when the kind is not there or has none.
  QString CodeTemplate(int Tag, const QString &Name, int Number) const;
  // The kind's command that fills the menu item, none when no kind fills it.
  const TKindCommand *Command(TCommand Id) const;
  // Runs the command of the kind that fills it; false when none does.
  bool RunCommand(TCommand Id, TFFormular *From = nullptr) const;
  // The command the kind of View answers for the main window's item, none when it answers none.
  const TViewCommand *ViewCommand(const TFFormular &View, TCommand Id) const;
  // Runs it on View; false when View's kind answers none.
  bool RunViewCommand(TFFormular &View, TCommand Id) const;
  // Whether the item is enabled with View in front: its kind answers the command, and the
  // command's enabling holds.
  bool ViewCommandEnabled(TFFormular &View, TCommand Id) const;
  // The kind of View, none when its tag has no kind.
  const TDocumentKind *KindOf(const TFFormular &View) const;
  // What View's kind answers (see TDocumentKind), or what a kind without the answer gives.
  TDocumentKind::TFileType SaveAsType(const TFFormular &View) const;
  std::optional<QStringList> StructureSourceFiles(TFFormular &View) const;
  void GotoStructureLine(TFFormular &View, int Line) const;
  bool MayWriteFileUnasked(TFFormular &View) const;
  void FileSavedByOtherView(TFFormular &View) const;
  bool TakeChosenFile(TFFormular &View, const QString &Pathname) const;

private:
  QList<TDocumentKind> kinds_;
};

// The program's kinds; each document library registers its own at start.
TDocumentKinds &DocumentKinds();
