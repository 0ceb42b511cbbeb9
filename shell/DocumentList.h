#pragma once
// The main window's list of open documents, in order of creation, with the active document, and
// its bookkeeping of that list: a tab of the tab bar and an entry of the window menu per document
// in the tabs, numbered by place, and the arrangement of the documents in the panel. It needs no
// menus of its own: the window menu, the tab bar and the panel are given.
#include "document/TTextDocuments.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QMdiArea;
class QMenu;
class QObject;
class TFEditForm;
class TFFormular;
class TTabBar;

class TDocumentList {
public:
  // Owner: the parent of the window menu's entries.
  TDocumentList(TTabBar *Tabs, QMenu *WindowMenu, QMdiArea *Panel, QObject *Owner);

  QList<TFFormular *> TDIFormsList; // in order of creation; not owned
  // The text documents of the open files, which the documents' views share.
  TTextDocuments Texts;
  TFFormular *ActiveTDIChild = nullptr;
  TFEditForm *EditorForm = nullptr;
  // The run-wide document counter; the next document gets DocumentCounter + 1.
  int DocumentCounter = 0;
  TTabBar *myTabBar = nullptr;
  QMenu *WindowMenu = nullptr;
  QMdiArea *MainPanel = nullptr;
  // The window menu's fixed items stand before the document entries.
  static constexpr int FixedWindowItems = 12;
  // The word of the mark of a diagram's text tab ("Als Text"), of the language in use.
  QString LNGTextTab = QStringLiteral("Text");
  // The caption follows the active document; a tab was marked modified.
  std::function<void()> CaptionChanged;
  std::function<void()> TabMarkedModified;
  // True while the window menu arranges the documents: the panel's activations enter none.
  bool Arranging = false;

  // The document joins the list and is active; its number.
  int Add(TFFormular *Form);
  // The document leaves the list, its tab and entry; the selected tab's document is active.
  void Remove(TFFormular *Form);
  // Removes every reference to a document that goes away.
  void Forget(TFFormular *Form);
  // Tab, entry and caption follow the document's place, path and modified mark.
  void Changed(TFFormular *Form);

  // Queries
  TFFormular *GibTDIFenster(const QString &Pathname) const;
  TFFormular *getTabForm(int i) const;
  TFFormular *getSelectedTabForm() const;
  // The source editor the document is, none for the other kinds.
  static TFEditForm *SourceEditor(TFFormular *Form);
  // The selected source editor, or the editor beside the selected class diagram.
  TFEditForm *getActiveEditor() const;
  int TDIEditFormCount() const;
  TFEditForm *TDIEditFormGet(int index) const;

  // Tab bar and window menu
  void AddToWindowMenuAndTabBar(int Nr, std::function<void()> NotifyEvent, TFFormular *Form);
  void AddToTabBar(int Nr, TFFormular *Form);
  // The mark of a text tab of a diagram that is open beside it ("Als Text"), so that two tabs
  // never read the same; empty for every other document. Leaving: a document that is closing and
  // no longer counts.
  QString TextTabMark(const TFFormular *Form, const QString &Pathname, const TFFormular *Leaving = nullptr) const;
  // The text marks of the tabs and window-menu entries of documents of that path, again.
  void RetitleTabs(const QString &Pathname, const TFFormular *Leaving = nullptr);
  // The caption of the k-th document entry of the window menu (k from 1).
  QString WindowEntryCaption(int k, const TFFormular *Form, const QString &Pathname,
                             const TFFormular *Leaving = nullptr) const;
  // The text tabs and entries take the mark of the new word.
  void SetTextTabWord(const QString &Word);
  void DeleteTab(int Nr);
  void DeleteTabAndWindow(int Nr);
  void RenameTabAndWindow(int Nr, const QString &Neu);
  int GibWindowMenueNr(int Nr) const;
  int GibTab(int Nr) const;
  void TabModified(int Nr, bool Modified);
  void SetSelectedTabAndWindow(int Nr);
  void SetSelectedTabAndWindow(const QString &Pathname);
  void myTabBarColorize();
  // The colour of tabs whose document lies in another folder than the active one's.
  static QColor OtherFolderColor();
  // The editors' word for read-only files, "schreibgeschützt" until an editor's language set it.
  static QString WriteProtectedText();

  // Arrangement of the documents of the tabs
  void Maximize();
  void Cascade();
  void Tile(bool horizontal);
  // The bounds (left, top, right, bottom; right and bottom excluded) of n tiled documents.
  static QList<QRect> TileRects(int n, int W, int H, bool horizontal);

private:
  QObject *owner_;
  // Arranges the documents by op, the active one staying active.
  void ArrangeDocuments(const std::function<void()> &op);
};
