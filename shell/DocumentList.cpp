// The document list with its tabs, window-menu entries and the arrangement of the documents.
#include "shell/DocumentList.h"

#include "document/TFFormular.h"
#include "editor/TFEditForm.h"
#include "shell/TTabBar.h"
#include "util/Assert.h"
#include "util/Paths.h"
#include "util/widgets/Controls.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include "editor/core/EditorTag.h"
#include "uml/core/UMLTag.h"

// Keeps four views of the open documents in step: the creation-ordered list, the tabs, the
// window-menu entries and the active document. The document's number ties them together: Add hands
// it out, and GibTab and GibWindowMenueNr turn it back into a position. Changed then creates,
// renames or removes tab and entry to match the document's state. Since a diagram and its text may
// be open under one path, captions are recomputed whenever a tab comes, goes or is renamed. The
// arranging methods share one wrapper that restores the active document afterwards.
TDocumentList::TDocumentList(TTabBar *Tabs, QMenu *WindowMenu, QMdiArea *Panel, QObject *Owner)
    : myTabBar(Tabs), WindowMenu(WindowMenu), MainPanel(Panel), owner_(Owner) {}

// The comparison is exact, including case. When a diagram and its text share the path, the one
// created first is returned.
TFFormular *TDocumentList::GibTDIFenster(const QString &Pathname) const {
  for (TFFormular *f : TDIFormsList)
    if (f->Pathname == Pathname)
      return f;
  return nullptr;
}

TFFormular *TDocumentList::getTabForm(int i) const {
  TTabObject *o = myTabBar ? myTabBar->Data(i) : nullptr;
  return o ? o->Form : nullptr;
}

TFFormular *TDocumentList::getSelectedTabForm() const {
  // An empty tab bar has the current index -1, so the lookup relies on Data giving null for that
  // index.
  return myTabBar ? getTabForm(myTabBar->currentIndex()) : nullptr;
}

TFEditForm *TDocumentList::SourceEditor(TFFormular *Form) { return qobject_cast<TFEditForm *>(Form); }

TFEditForm *TDocumentList::getActiveEditor() const {
  TFFormular *f = getSelectedTabForm();
  if (!f)
    return nullptr;
  if (f->FormTag == TagEditor)
    return SourceEditor(f);
  if (f->FormTag == TagUML && f->Partner)
    return SourceEditor(f->Partner);
  return nullptr;
}

int TDocumentList::TDIEditFormCount() const {
  int n = 0;
  for (TFFormular *f : TDIFormsList)
    if (f->FormTag == TagEditor)
      ++n;
  return n;
}

// The index counts source editors only: in a list of editor, diagram, editor, index 1 is the third
// document. An index past the last editor gives null.
TFEditForm *TDocumentList::TDIEditFormGet(int index) const {
  int n = 0;
  for (TFFormular *f : TDIFormsList)
    if (f->FormTag == TagEditor) {
      if (n == index)
        return SourceEditor(f);
      ++n;
    }
  return nullptr;
}

int TDocumentList::Add(TFFormular *Form) {
  // Each document joins the list once, when it is made: a second entry would outlive its close.
  VEL_ASSERT(!TDIFormsList.contains(Form), return Form->Number);
  TDIFormsList.append(Form);
  ActiveTDIChild = Form;
  // Nothing in this class lowers the counter, so the number of a closed document does not come
  // back and a late lookup by it cannot hit a newer one. The first document gets 1.
  return ++DocumentCounter;
}

void TDocumentList::Remove(TFFormular *Form) {
  if (GibTab(Form->Number) >= 0 || GibWindowMenueNr(Form->Number) >= 0)
    DeleteTabAndWindow(Form->Number);
  TDIFormsList.removeAll(Form);
  if (EditorForm == Form)
    EditorForm = nullptr;
  // Set without asking whether the leaving document was the active one, unlike in Forget. The tab
  // has to be gone by now, or the selection could still name the leaving document.
  ActiveTDIChild = getSelectedTabForm();
}

void TDocumentList::Forget(TFFormular *Form) {
  if (GibTab(Form->Number) >= 0 || GibWindowMenueNr(Form->Number) >= 0)
    DeleteTabAndWindow(Form->Number);
  TDIFormsList.removeAll(Form);
  if (ActiveTDIChild == Form)
    ActiveTDIChild = getSelectedTabForm();
  if (EditorForm && EditorForm == Form)
    EditorForm = nullptr;
}

// --- tab bar and window menu ---

void TDocumentList::Changed(TFFormular *Form) {
  if (!Form || !myTabBar)
    return;
  const int Nr = Form->Number;
  // A document can stay open without being in the tabs; it then loses tab and entry but remains in
  // the list.
  if (!Form->InTabs()) {
    if (GibTab(Nr) >= 0 || GibWindowMenueNr(Nr) >= 0)
      DeleteTabAndWindow(Nr);
    return;
  }
  int i = GibTab(Nr);
  if (i < 0) {
    // The menu entry may outlive the document, so its action holds a guarded pointer that becomes
    // null when the document is destroyed.
    QPointer<TFFormular> form(Form);
    AddToWindowMenuAndTabBar(
        Nr,
        [form] {
          if (form)
            form->OpenWindow();
        },
        Form);
    i = GibTab(Nr);
  } else if (myTabBar->Data(i)->path != Form->Pathname) {
    RenameTabAndWindow(Nr, Form->Pathname);
  }
  // The tab is touched only when its mark differs, so repeated calls do not report the same
  // modification again through TabMarkedModified.
  if (i >= 0 && myTabBar->TabIsModified(i) != Form->GetModified())
    TabModified(Nr, Form->GetModified());
}

void TDocumentList::AddToWindowMenuAndTabBar(int Nr, std::function<void()> NotifyEvent, TFFormular *Form) {
  if (!Form || GibTab(Nr) >= 0)
    return; // one entry and one tab per document
  // The new entry's number comes from the tab count before its own tab is added: with two tabs
  // open it is 3. AddToTabBar must therefore run after this line.
  auto *item = new QAction(WindowEntryCaption(myTabBar->count() + 1, Form, Form->Pathname), owner_);
  item->setData(Nr);
  item->setCheckable(true);
  item->setChecked(true);
  QObject::connect(item, &QAction::triggered, owner_, [NotifyEvent] {
    if (NotifyEvent)
      NotifyEvent();
  });
  WindowMenu->addAction(item);
  AddToTabBar(Nr, Form);
  myTabBarColorize();
  if (CaptionChanged)
    CaptionChanged();
}

void TDocumentList::AddToTabBar(int Nr, TFFormular *Form) {
  QString caption = TabCaptionOf(Form->Pathname);
  if (IsReadOnlyFile(Form->Pathname))
    caption += QStringLiteral(" (") + WriteProtectedText() + u')';
  // The text mark goes last, behind the read-only note, because RetitleTabs and SetTextTabWord
  // recognise it only at the end of a caption.
  myTabBar->AddTab(caption + TextTabMark(Form, Form->Pathname), new TTabObject(Form->Pathname, Nr, Form));
  // A diagram opened after its text changes the older tab too: the text tab needs its mark only
  // from now on.
  RetitleTabs(Form->Pathname);
}

// Only a source editor gets a mark, and only while a document of another kind with the same path
// is in the list. With the word "Text" the result is " (Text)", including the leading blank.
QString TDocumentList::TextTabMark(const TFFormular *Form, const QString &Pathname, const TFFormular *Leaving) const {
  if (Form->FormTag == TagEditor)
    for (const TFFormular *f : TDIFormsList)
      if (f != Form && f != Leaving && f->FormTag != TagEditor && f->Pathname == Pathname)
        return QStringLiteral(" (") + LNGTextTab + u')';
  return QString();
}

void TDocumentList::RetitleTabs(const QString &Pathname, const TFFormular *Leaving) {
  if (!myTabBar)
    return;
  const QString mark = QStringLiteral(" (") + LNGTextTab + u')';
  for (int i = 0; i < myTabBar->count(); ++i)
    if (TTabObject *o = myTabBar->Data(i); o && o->Form && o->Form != Leaving && o->path == Pathname) {
      // The old mark is cut off before the current one is added, so repeated calls do not pile up
      // marks, and a mark no longer needed disappears.
      QString caption = myTabBar->tabText(i);
      if (caption.endsWith(mark))
        caption.chop(mark.size());
      caption += TextTabMark(o->Form, o->path, Leaving);
      if (caption != myTabBar->tabText(i))
        myTabBar->setTabText(i, caption);
      // The window menu tells the two apart as the tabs do.
      if (const int pos = GibWindowMenueNr(o->Nr); pos >= 0)
        WindowMenu->actions()[pos]->setText(WindowEntryCaption(pos - FixedWindowItems + 1, o->Form, o->path, Leaving));
    }
}

QString TDocumentList::WindowEntryCaption(int k, const TFFormular *Form, const QString &Pathname,
                                          const TFFormular *Leaving) const {
  // The ampersand makes the first digit the menu mnemonic. Entry 3 for /a/b.pas reads "&3
  // /a/b.pas"; DeleteTabAndWindow relies on the first blank standing right after the number.
  return QStringLiteral("&") + QString::number(k) + u' ' + Pathname + TextTabMark(Form, Pathname, Leaving);
}

void TDocumentList::SetTextTabWord(const QString &Word) {
  // The old mark must be built before the word is replaced, since it is what finds the captions to
  // change. " (Text)" is then exchanged for the new mark, and the rest of the caption stays.
  const QString oldTextMark = QStringLiteral(" (") + LNGTextTab + u')';
  LNGTextTab = Word;
  const QString textMark = QStringLiteral(" (") + LNGTextTab + u')';
  if (!myTabBar || textMark == oldTextMark)
    return;
  for (int i = 0; i < myTabBar->count(); ++i)
    if (const QString caption = myTabBar->tabText(i); caption.endsWith(oldTextMark))
      myTabBar->setTabText(i, caption.chopped(oldTextMark.size()) + textMark);
  const QList<QAction *> entries = WindowMenu->actions();
  // Starts behind the fixed items, so that a menu command that happens to end in the same words is
  // left alone.
  for (int k = FixedWindowItems; k < entries.size(); ++k)
    if (const QString caption = entries[k]->text(); caption.endsWith(oldTextMark))
      entries[k]->setText(caption.chopped(oldTextMark.size()) + textMark);
}

QString TDocumentList::WriteProtectedText() {
  if (!TFEditForm::LNGWriteProtected.isEmpty())
    return TFEditForm::LNGWriteProtected;
  return QStringLiteral("schreibgeschützt");
}

void TDocumentList::DeleteTab(int Nr) {
  const int i = GibTab(Nr);
  if (i < 0)
    return;
  const QString path = myTabBar->Data(i)->path;
  // The closing document is still in TDIFormsList here, as Remove and Forget take it out only
  // afterwards. It is passed on as leaving, or the text tab beside a closing diagram would keep
  // its mark.
  const TFFormular *leaving = myTabBar->Data(i)->Form;
  myTabBar->DeleteTab(i);
  RetitleTabs(path, leaving);
}

void TDocumentList::DeleteTabAndWindow(int Nr) {
  const int pos = GibWindowMenueNr(Nr);
  if (pos >= 0) {
    const QList<QAction *> items = WindowMenu->actions();
    // The entries behind the removed one move up by one number. With 12 fixed items, the entry at
    // position 14 was number 3 and becomes 14 - 12 = 2. Only the part before the first blank is
    // replaced, so path and mark survive.
    for (int k = pos + 1; k < items.size(); ++k) {
      const QString old = items[k]->text();
      const int blank = old.indexOf(u' ');
      items[k]->setText(QStringLiteral("&") + QString::number(k - FixedWindowItems) +
                        (blank >= 0 ? old.mid(blank) : QString()));
    }
    QAction *gone = items[pos];
    WindowMenu->removeAction(gone);
    // Deleted later rather than at once, because the closing may have been started from this very
    // action's signal.
    gone->deleteLater();
  }
  DeleteTab(Nr);
  myTabBarColorize();
}

// The document's own Pathname must already be the new one: the marks are worked out from the
// documents' paths, not from the tab's copy.
void TDocumentList::RenameTabAndWindow(int Nr, const QString &Neu) {
  const int pos = GibWindowMenueNr(Nr);
  const int i = GibTab(Nr);
  if (pos >= 0)
    WindowMenu->actions()[pos]->setText(
        i >= 0 && myTabBar->Data(i)->Form
            ? WindowEntryCaption(pos - FixedWindowItems + 1, myTabBar->Data(i)->Form, Neu)
            : QStringLiteral("&") + QString::number(pos - FixedWindowItems + 1) + u' ' + Neu);
  if (i >= 0) {
    TTabObject *o = myTabBar->Data(i);
    const QString old = o->path;
    // Stored before the retitling, which finds its tabs by this path.
    o->path = Neu;
    myTabBar->setTabText(i, TabCaptionOf(Neu) + (o->Form ? TextTabMark(o->Form, Neu) : QString()));
    // Both paths need it: a text left under the old name may lose its mark, and one already open
    // under the new name may gain it.
    RetitleTabs(old);
    RetitleTabs(Neu);
  }
  myTabBar->update();
  // Another folder changes which tabs stand out.
  myTabBarColorize();
  if (CaptionChanged)
    CaptionChanged();
}

// Returns the position in the whole menu, fixed items included, or -1. The validity of the data is
// asked because an action without data would otherwise read as number 0.
int TDocumentList::GibWindowMenueNr(int Nr) const {
  if (!WindowMenu)
    return -1;
  const QList<QAction *> items = WindowMenu->actions();
  for (int k = 9; k < items.size(); ++k)
    if (!items[k]->isSeparator() && items[k]->data().isValid() && items[k]->data().toInt() == Nr)
      return k;
  return -1;
}

int TDocumentList::GibTab(int Nr) const {
  if (!myTabBar)
    return -1;
  for (int i = 0; i < myTabBar->count(); ++i)
    if (TTabObject *o = myTabBar->Data(i); o && o->Nr == Nr)
      return i;
  return -1;
}

void TDocumentList::TabModified(int Nr, bool Modified) {
  const int i = GibTab(Nr);
  if (i < 0)
    return;
  myTabBar->SetTabModified(i, Modified);
  // Reported only when the mark is set; clearing it after a save stays silent.
  if (Modified && TabMarkedModified)
    TabMarkedModified();
}

void TDocumentList::SetSelectedTabAndWindow(int Nr) {
  const int i = GibTab(Nr);
  if (i >= 0 && myTabBar->currentIndex() != i) {
    // Without the blocker the tab bar would announce the change as if the user had chosen the tab.
    QSignalBlocker block(myTabBar);
    myTabBar->setCurrentIndex(i);
  }
  const QList<QAction *> items = WindowMenu->actions();
  // Exactly the entry with this number stays checked. This also undoes the toggling that a click
  // on a checkable entry has already done.
  for (int k = FixedWindowItems; k < items.size(); ++k)
    items[k]->setChecked(items[k]->data().toInt() == Nr);
  myTabBarColorize();
}

void TDocumentList::SetSelectedTabAndWindow(const QString &Pathname) {
  // When several tabs share the path, the leftmost one is selected.
  for (int i = 0; i < myTabBar->count(); ++i)
    if (TTabObject *o = myTabBar->Data(i); o && o->Form && o->Form->Pathname == Pathname) {
      SetSelectedTabAndWindow(o->Nr);
      return;
    }
}

QColor TDocumentList::OtherFolderColor() { return QColor(0xFF, 0xFF, 0xCF); } // $00CFFFFF

void TDocumentList::myTabBarColorize() {
  if (!myTabBar)
    return;
  TFFormular *reference = getSelectedTabForm();
  // With no tab selected, the second document in creation order sets the folder to compare with;
  // hence the test for at least two.
  if (!reference && TDIFormsList.size() >= 2)
    reference = TDIFormsList[1];
  if (!reference)
    return;
  const QPalette p = QApplication::palette();
  const QColor base = p.color(QPalette::Base);
  // Documents with these tags take no part in the folder comparison. Such a tab keeps the base
  // colour, and if the reference itself is one, no tab is marked as lying elsewhere.
  const auto plain = [](TFFormular *f) { return f && (f->FormTag >= 4 && f->FormTag <= 6); };
  const QString refFolder = FolderOf(reference->Pathname);
  for (int i = 0; i < myTabBar->count(); ++i) {
    TTabObject *o = myTabBar->Data(i);
    const bool other = o && FolderOf(o->path) != refFolder && !plain(reference) && !plain(o->Form);
    myTabBar->SetTabColor(i, other ? OtherFolderColor() : base);
  }
  // Comes after the loop because it overwrites the colour the loop gave to the selected tab.
  if (myTabBar->currentIndex() >= 0)
    myTabBar->SetTabColor(myTabBar->currentIndex(), p.color(QPalette::Highlight).lighter(160));
}

void TDocumentList::ArrangeDocuments(const std::function<void()> &op) {
  // Each frame that is shown again activates itself in the panel; none of them is entered, and
  // the document that was active comes to the front again at the end.
  const QPointer<TFFormular> active = getSelectedTabForm();
  Arranging = true;
  try {
    op();
  } catch (...) {
    // The flag must fall on this path too; left set, later activations in the panel would go on
    // entering no document.
    Arranging = false;
    throw;
  }
  Arranging = false;
  if (active && TDIFormsList.contains(active)) {
    if (active->Frame())
      MainPanel->setActiveSubWindow(active->Frame());
    // Activating the frame may already have been enough; the document is entered again only if
    // list or tab bar names another one.
    if (ActiveTDIChild != active || getSelectedTabForm() != active)
      active->OpenWindow();
  }
}

void TDocumentList::Maximize() {
  ArrangeDocuments([this] {
    for (int i = 0; i < myTabBar->count(); ++i)
      if (TFFormular *f = getTabForm(i)) {
        f->SetSizeableBorder(false);
        f->SetWindowState(TDocWindowState::wsMaximized);
      }
  });
}

void TDocumentList::Cascade() {
  ArrangeDocuments([this] {
    const int W = MainPanel->viewport()->width(), H = MainPanel->viewport()->height();
    int step = 30;
    for (int i = 0; i < myTabBar->count(); ++i) {
      TFFormular *f = getTabForm(i);
      if (!f)
        continue;
      // The window state is restored before the border is measured and the bounds are set; a
      // maximised frame would give the wrong size.
      f->SetWindowState(TDocWindowState::wsNormal);
      f->SetSizeableBorder(true);
      if (i == 0 && f->Frame()) {
        // The step is the height of the first document's title bar.
        QApplication::processEvents(); // the new border is laid out
        const QRect outer = f->Frame()->geometry();
        const QRect inner = f->geometry();
        // What the frame adds in width is split over its two sides, and one side is taken off the
        // extra height to leave the title bar. A frame of 640 x 480 around 620 x 430 gives a
        // border of 10 and a step of 50 - 10 = 40.
        const int border = qMax((outer.width() - inner.width()) / 2, 8);
        step = qMax(outer.height() - inner.height() - border, 30);
      }
      // Document i moves i steps right and down. In a panel of 1200 x 900 with step 30, the third
      // document stands at 60, 60 and measures 900 x 600.
      f->SetBounds(i * step, i * step, W * 3 / 4, H * 2 / 3);
    }
  });
}

QList<QRect> TDocumentList::TileRects(int n, int W, int H, bool horizontal) {
  // Rectangles as left, top, right, bottom, the right and bottom edge excluded.
  const auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr - 1, b - 1)); };
  // Integer division drops the remainder, so the last column and row run to W and H instead of a
  // multiple. A width of 100 in three columns gives 33, 33 and 34, with no gap at the edge.
  const int w2 = W / 2, w3 = W / 3, h2 = H / 2, h3 = H / 3;
  // More than nine documents get the layout for nine; zero or less gives an empty list. The
  // direction matters only for two and three documents.
  switch (qBound(0, n, 9)) {
  case 1:
    return {r(0, 0, W, H)};
  case 2:
    if (horizontal)
      return {r(0, 0, W, h2), r(0, h2, W, H)};
    return {r(0, 0, w2, H), r(w2, 0, W, H)};
  case 3:
    if (horizontal)
      return {r(0, 0, W, h3), r(0, h3, W, 2 * h3), r(0, 2 * h3, W, H)};
    return {r(0, 0, w3, H), r(w3, 0, 2 * w3, H), r(2 * w3, 0, W, H)};
  case 4:
    return {r(0, 0, w2, h2), r(w2, 0, W, h2), r(0, h2, w2, H), r(w2, h2, W, H)};
  case 5:
    return {r(0, 0, w2, h2), r(0, h2, w2, H), r(w2, 0, W, h3), r(w2, h3, W, 2 * h3), r(w2, 2 * h3, W, H)};
  case 6:
    return {r(0, 0, w2, h3), r(0, h3, w2, 2 * h3), r(0, 2 * h3, w2, H),
            r(w2, 0, W, h3), r(w2, h3, W, 2 * h3), r(w2, 2 * h3, W, H)};
  // Two columns of two and a third column of three.
  case 7:
    return {r(0, 0, w3, h2),     r(0, h2, w3, H),          r(w3, 0, 2 * w3, h2),   r(w3, h2, 2 * w3, H),
            r(2 * w3, 0, W, h3), r(2 * w3, h3, W, 2 * h3), r(2 * w3, 2 * h3, W, H)};
  case 8: {
    const int q = W / 4;
    return {r(0, 0, q, h2), r(q, 0, 2 * q, h2), r(2 * q, 0, 3 * q, h2), r(3 * q, 0, W, h2),
            r(0, h2, q, H), r(q, h2, 2 * q, H), r(2 * q, h2, 3 * q, H), r(3 * q, h2, W, H)};
  }
  case 9:
    return {r(0, 0, w3, h3),      r(0, h3, w3, 2 * h3),      r(0, 2 * h3, w3, H),
            r(w3, 0, 2 * w3, h3), r(w3, h3, 2 * w3, 2 * h3), r(w3, 2 * h3, 2 * w3, H),
            r(2 * w3, 0, W, h3),  r(2 * w3, h3, W, 2 * h3),  r(2 * w3, 2 * h3, W, H)};
  default:
    return {};
  }
}

void TDocumentList::Tile(bool horizontal) {
  ArrangeDocuments([this, horizontal] {
    QList<TFFormular *> docs;
    for (int i = 0; i < myTabBar->count(); ++i)
      if (TFFormular *f = getTabForm(i)) {
        f->SetWindowState(TDocWindowState::wsNormal);
        f->SetSizeableBorder(true);
        docs.append(f);
      }
    // Documents beyond the ninth are set to normal state above but keep their bounds, as there is
    // no rectangle for them.
    const int n = qMin<int>(docs.size(), 9);
    const QList<QRect> rects =
        TileRects(n, MainPanel->viewport()->width(), MainPanel->viewport()->height(), horizontal);
    // TileRects returns exactly n rectangles for 0 to 9, so both lists can be read with the same
    // index.
    for (int i = 0; i < n; ++i)
      docs[i]->SetBounds(rects[i].left(), rects[i].top(), rects[i].width(), rects[i].height());
  });
}
