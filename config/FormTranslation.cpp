/*
 * Puts the texts of a language section into the controls of a form and can take them out again.
 * TranslateForm looks up each named child under its object name and sets what the language gives;
 * before the first replacement, the built-in value is saved in a dynamic property of the same
 * object. RestoreBuiltInTexts later finds these properties by their prefix and writes the values
 * back. For a change of language it has to run before TranslateForm, or texts the new language
 * lacks would stay in the previous one.
 */
#include "config/FormTranslation.h"

#include "config/TRadioGroup.h"
#include "config/store/ShortCuts.h"
#include "platform/StringList.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QVariant>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class Texts {
public:
  explicit Texts(const StringList &lines) : lines_(lines) {}
  // The value of the key; empty when missing.
  QString operator()(const QString &key) const { return lines_.Values(key); }
  // A missing key gives an empty list, the same as an empty value; callers that must tell whether
  // a text was given test the raw text.
  QStringList items(const QString &key) const {
    StringList l;
    l.setCommaText((*this)(key));
    return l.toQStringList();
  }

private:
  // A reference, not a copy: the lines must outlive this object.
  const StringList &lines_;
};

// Two lookups below spell this prefix out ("velBuiltIn.title" and "velBuiltIn.text"), so it can
// only be changed together with them.
constexpr char kBuiltIn[] = "velBuiltIn.";

// A text that a language replaces keeps its built-in value beside it, so that a switch to
// another language can first put every replaced text back (RestoreBuiltInTexts). Texts no
// language ever replaced are left as the program set them.
QVariant valueFor(QObject *o, const char *what, const QVariant &value, bool given, const QVariant &current) {
  // The invalid variant tells the caller to leave the control alone, and nothing is saved for a
  // text that is not replaced.
  if (!given)
    return QVariant();
  const QByteArray key = QByteArray(kBuiltIn) + what;
  // Only the first replacement saves. With "Open" built in, then "Öffnen", then "Ouvrir", the
  // second change finds the property and keeps "Open"; saving again would make "Öffnen" the
  // built-in text.
  if (!o->property(key.constData()).isValid())
    o->setProperty(key.constData(), current);
  return value;
}

// An empty value counts as not given. The invalid variant then becomes an empty string, which
// callers take as nothing to set.
QString textFor(QObject *o, const char *what, const QString &value, const QString &current) {
  return valueFor(o, what, value, !value.isEmpty(), current).toString();
}

// Whether a list was given is passed separately from the list, so setTreeTexts can save the shown
// texts while handing in an empty value.
QStringList itemsFor(QObject *o, const char *what, const QStringList &value, bool given, const QStringList &current) {
  const QVariant v = valueFor(o, what, value, given, current);
  return v.isValid() ? v.toStringList() : QStringList();
}

void setHint(QWidget *w, const Texts &t, const QString &name) {
  const QString v = textFor(w, "toolTip", t(name + QStringLiteral(".Hint")), w->toolTip());
  if (!v.isEmpty())
    w->setToolTip(v);
}

template <class Setter> void setIf(const QString &v, Setter set) {
  if (!v.isEmpty())
    set(v);
}

void setComboItems(QComboBox *c, const QStringList &items) {
  const int index = c->currentIndex();
  // Clearing and refilling would otherwise report index changes the user never made. The former
  // blocking state is put back at the end, so a caller's own blocking survives.
  const bool blocked = c->blockSignals(true);
  c->clear();
  c->addItems(items);
  // The selection is kept by position: index 1 stays 1, but index 3 in a new list of 3 items
  // becomes -1, no selection.
  c->setCurrentIndex(index < items.size() ? index : -1);
  c->blockSignals(blocked);
}

// The node texts of a tree come from four item lists, one piece per node in depth-first order.
void setTreeTexts(QTreeWidget *tree, const Texts &t) {
  QString text;
  // The comma after each list keeps its last piece apart from the next list's first. A missing
  // list still adds its comma and so uses up one node.
  for (const char *key : {"RGJava.Items", "RGEditor.Items", "TVConfiguration.Items", "RGTools.Items"})
    text += t(QString::fromLatin1(key)) + QLatin1Char(',');
  QList<QTreeWidgetItem *> nodes;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    nodes.append(item);
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  // Parents come before their children. The "nodes" branch of restore walks in the same order and
  // must go on doing so, since texts are matched by position alone.
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    walk(tree->topLevelItem(i));
  QStringList shown;
  for (QTreeWidgetItem *node : nodes)
    shown << node->text(0);
  // Only commas means the language gives no node text; leaving here saves nothing and keeps the
  // tree as it is.
  if (QString(text).remove(QLatin1Char(',')).isEmpty())
    return;
  // Called only to save the shown texts; the result is not needed.
  itemsFor(tree, "nodes", {}, true, shown);
  // At most 34 pieces are used. An empty piece leaves its node unchanged but still counts: A,,"B
  // C" sets node 0 to A, skips node 1 and sets node 2 to B C.
  for (int index = 0; index <= 33 && !text.isEmpty(); ++index) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    QString piece = comma < 0 ? text : text.left(comma);
    text = comma < 0 ? QString() : text.mid(comma + 1);
    // a node text with blanks is quoted like any other list item
    if (piece.size() >= 2 && piece.startsWith(QLatin1Char('"')) && piece.endsWith(QLatin1Char('"')))
      piece = piece.mid(1, piece.size() - 2);
    if (!piece.isEmpty() && index < nodes.size())
      nodes.at(index)->setText(0, piece);
  }
}

// A page of a tab widget: its tab text.
bool setTabPageText(QWidget *w, const QString &v) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
  // grandparent.
  auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
  auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
  if (!tabs)
    return false;
  const int i = tabs->indexOf(w);
  if (i < 0)
    return false;
  // The built-in text is saved at the page, not at the tab widget, so it stays with its page when
  // tabs are moved.
  const QString text = textFor(w, "tabText", v, tabs->tabText(i));
  if (!text.isEmpty())
    tabs->setTabText(i, text);
  return true;
}

void setTabTexts(QTabBar *bar, const QStringList &given) {
  QStringList shown;
  for (int i = 0; i < bar->count(); ++i)
    shown << bar->tabText(i);
  const QStringList texts = itemsFor(bar, "tabs", given, !given.isEmpty(), shown);
  // Stops at the shorter of the two, so tabs beyond the given texts keep theirs.
  for (int i = 0; i < bar->count() && i < texts.size(); ++i)
    bar->setTabText(i, texts.at(i));
}

void translateAction(QAction *a, const QString &v) {
  if (a->isSeparator())
    return;
  // The value is a text with an optional shortcut after "#": "&Open#Ctrl+O" has its "#" at 5,
  // giving "&Open" and "Ctrl+O". Without "#" the whole value is the text.
  const qsizetype hash = v.indexOf(QLatin1Char('#'));
  // a menu's action shows the menu's title, which may have been translated just before
  const QVariant menuKept = a->menu() ? a->menu()->property("velBuiltIn.title") : QVariant();
  const QString text =
      textFor(a, "text", hash < 0 ? v : v.left(hash), menuKept.isValid() ? menuKept.toString() : a->text());
  if (!text.isEmpty())
    a->setText(text);
  QKeyCombination key;
  // A shortcut that cannot be read counts as not given, and the action keeps the one it has.
  const bool keyGiven = hash >= 0 && TextToShortCut(v.mid(hash + 1), &key);
  const QVariant shortcut = valueFor(a, "shortcut", QKeySequence(key), keyGiven, a->shortcut());
  if (shortcut.isValid())
    a->setShortcut(shortcut.value<QKeySequence>());
}

// Chooses by class what a value means for a control: its text, title, tool tip or items. The first
// matching branch ends the work, so derived classes must be tested before their bases.
void translate(QObject *o, const Texts &t) {
  const QString n = o->objectName();
  if (n.isEmpty())
    return;
  const QString v = t(n);
  if (auto *a = qobject_cast<QAction *>(o))
    return translateAction(a, v);
  auto *w = qobject_cast<QWidget *>(o);
  if (!w)
    return;
  if (auto *b = qobject_cast<QCheckBox *>(w)) {
    setHint(b, t, n);
    return setIf(textFor(b, "text", v, b->text()), [&](const QString &s) { b->setText(s); });
  }
  if (auto *b = qobject_cast<QRadioButton *>(w))
    return setIf(textFor(b, "text", v, b->text()), [&](const QString &s) { b->setText(s); });
  // Has to stand before QAbstractButton, its base class: here the value becomes the tool tip,
  // there it would become the button's text.
  if (auto *b = qobject_cast<QToolButton *>(w))
    return setIf(textFor(b, "toolTip", v, b->toolTip()), [&](const QString &s) { b->setToolTip(s); });
  if (auto *b = qobject_cast<QAbstractButton *>(w)) {
    setHint(b, t, n);
    return setIf(textFor(b, "text", v, b->text()), [&](const QString &s) { b->setText(s); });
  }
  // The content of a line edit is input, so only its hint is translated.
  if (qobject_cast<QLineEdit *>(w))
    return setHint(w, t, n);
  if (auto *c = qobject_cast<QComboBox *>(w)) {
    setHint(c, t, n);
    QStringList shown;
    for (int i = 0; i < c->count(); ++i)
      shown << c->itemText(i);
    const QString key = n + QStringLiteral(".Items");
    const QStringList items = itemsFor(c, "items", t.items(key), !t(key).isEmpty(), shown);
    // An unchanged list is not rebuilt.
    if (!items.isEmpty() && items != shown)
      setComboItems(c, items);
    return;
  }
  if (auto *tree = qobject_cast<QTreeWidget *>(w))
    return setTreeTexts(tree, t);
  if (auto *g = qobject_cast<TRadioGroup *>(w)) {
    // Titles get a blank on both sides, "Font" becoming " Font ". An empty value stays empty, as
    // two blanks would pass for a given title.
    setIf(textFor(g, "title", v.isEmpty() ? v : QLatin1Char(' ') + v + QLatin1Char(' '), g->title()),
          [&](const QString &s) { g->setTitle(s); });
    const QString key = n + QStringLiteral(".Items");
    const QStringList items = itemsFor(g, "items", t.items(key), !t(key).isEmpty(), g->Items());
    if (!items.isEmpty() && items != g->Items())
      g->setItems(items);
    return;
  }
  if (auto *table = qobject_cast<QTableWidget *>(w)) {
    if (table->columnCount() != 2)
      return;
    const QString name = t(n + QStringLiteral(".TileNameColumn")), value = t(n + QStringLiteral(".TileValueColumn"));
    // No built-in value is saved here: a missing header falls back to the fixed English word each
    // time, so nothing is left over from another language.
    table->setHorizontalHeaderLabels(
        {name.isEmpty() ? QStringLiteral("Attribute") : name, value.isEmpty() ? QStringLiteral("Value") : value});
    return;
  }
  if (auto *l = qobject_cast<QLabel *>(w))
    return setIf(textFor(l, "text", v, l->text()), [&](const QString &s) { l->setText(s); });
  if (auto *g = qobject_cast<QGroupBox *>(w))
    return setIf(textFor(g, "title", v.isEmpty() ? v : QLatin1Char(' ') + v + QLatin1Char(' '), g->title()),
                 [&](const QString &s) { g->setTitle(s); });
  if (auto *list = qobject_cast<QListWidget *>(w)) {
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
      shown << list->item(i)->text();
    const QStringList items = itemsFor(list, "items", t.items(n), !v.isEmpty(), shown);
    if (items.isEmpty() || items == shown)
      return;
    // Deletes the items together with their selection and data, which is why an equal list returns
    // earlier.
    list->clear();
    list->addItems(items);
    return;
  }
  // The texts are saved at the inner tab bar, so restore has to know only QTabBar.
  if (auto *tabs = qobject_cast<QTabWidget *>(w))
    return setTabTexts(tabs->tabBar(), v.isEmpty() ? QStringList() : t.items(n));
  if (auto *bar = qobject_cast<QTabBar *>(w))
    return setTabTexts(bar, v.isEmpty() ? QStringList() : t.items(n));
  if (auto *m = qobject_cast<QMenu *>(w)) {
    // the title is the menu action's text, which may have been translated just before
    const QVariant kept = m->menuAction()->property("velBuiltIn.text");
    return setIf(textFor(m, "title", v, kept.isValid() ? kept.toString() : m->title()),
                 [&](const QString &s) { m->setTitle(s); });
  }
  // A widget of no class above may still be a tab page; if it is not, the call changes nothing.
  setTabPageText(w, v);
}

} // namespace

namespace {
// The counterpart of the setters above: what is the property name without its prefix and selects
// the setter. A name not handled here is silently passed over, so a new kind of saved text needs a
// branch here too.
void restore(QObject *o, const QString &what, const QVariant &v) {
  const QString text = v.toString();
  if (auto *a = qobject_cast<QAction *>(o)) {
    if (what == QLatin1String("text"))
      a->setText(text);
    else if (what == QLatin1String("toolTip"))
      a->setToolTip(text);
    else if (what == QLatin1String("shortcut"))
      a->setShortcut(v.value<QKeySequence>());
    return;
  }
  auto *w = qobject_cast<QWidget *>(o);
  if (!w)
    return;
  if (what == QLatin1String("windowTitle"))
    return w->setWindowTitle(text);
  if (what == QLatin1String("toolTip"))
    return w->setToolTip(text);
  // This goes through textFor again, but the property already exists, so the saved text is not
  // overwritten.
  if (what == QLatin1String("tabText"))
    return (void)setTabPageText(w, text);
  if (what == QLatin1String("text")) {
    if (auto *b = qobject_cast<QAbstractButton *>(w))
      b->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(w))
      l->setText(text);
    return;
  }
  if (what == QLatin1String("title")) {
    if (auto *m = qobject_cast<QMenu *>(w))
      m->setTitle(text);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
      g->setTitle(text);
    return;
  }
  // The remaining names hold string lists, not single texts.
  const QStringList items = v.toStringList();
  if (what == QLatin1String("items")) {
    if (auto *g = qobject_cast<TRadioGroup *>(w))
      g->setItems(items);
    else if (auto *c = qobject_cast<QComboBox *>(w))
      setComboItems(c, items);
    else if (auto *list = qobject_cast<QListWidget *>(w)) {
      list->clear();
      list->addItems(items);
    }
  } else if (what == QLatin1String("tabs")) {
    if (auto *bar = qobject_cast<QTabBar *>(w))
      for (int i = 0; i < bar->count() && i < items.size(); ++i)
        bar->setTabText(i, items.at(i));
  } else if (what == QLatin1String("nodes")) {
    if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
      int i = 0;
      std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        // Nodes beyond the saved texts keep what they show.
        if (i < items.size())
          item->setText(0, items.at(i++));
        for (int c = 0; c < item->childCount(); ++c)
          walk(item->child(c));
      };
      for (int t = 0; t < tree->topLevelItemCount(); ++t)
        walk(tree->topLevelItem(t));
    }
  }
}
} // namespace

// The saved properties stay in place, so the same texts can be restored after each later language.
// A dialog with a parent is reached both by itself and through that parent, which merely sets the
// same texts twice.
void RestoreBuiltInTexts() {
  const QByteArray prefix(kBuiltIn);
  for (QWidget *top : QApplication::topLevelWidgets()) {
    // findChildren gives descendants only, so the window is added itself; its title is saved
    // there.
    QList<QPointer<QObject>> all{top};
    for (QObject *o : top->findChildren<QObject *>())
      all.append(o);
    // Putting items back can delete objects collected above; their guarded pointers then read null
    // and are skipped.
    for (const QPointer<QObject> &o : all) {
      if (!o)
        continue;
      for (const QByteArray &name : o->dynamicPropertyNames())
        if (name.startsWith(prefix))
          restore(o, QString::fromLatin1(name.mid(prefix.size())), o->property(name.constData()));
    }
  }
}

// Gives other code the same saving as translate. It only returns the text, empty when the language
// has none, and the caller sets it. For a later restore, what must be a name that restore handles
// for this class of object.
QString LanguageText(QObject *o, const char *what, const QString &value, const QString &current) {
  return textFor(o, what, value, current);
}

void TranslateForm(QWidget *form, const StringList &lines) {
  if (!form)
    return;
  const Texts t(lines);
  // The form itself is not among its children, so its title is handled here, under the fixed key
  // "Caption" instead of an object name.
  const QString caption = textFor(form, "windowTitle", t(QStringLiteral("Caption")), form->windowTitle());
  if (!caption.isEmpty())
    form->setWindowTitle(caption);
  // translating a control may replace its own children (item buttons), so skip the deleted
  QList<QPointer<QObject>> children;
  for (QObject *o : form->findChildren<QObject *>())
    children.append(o);
  for (const QPointer<QObject> &o : children)
    if (o)
      translate(o, t);
}
