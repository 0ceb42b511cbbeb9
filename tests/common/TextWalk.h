#pragma once
// Collects every text a user can see on a form and its controls (captions, menu items, buttons,
// labels, hints, tabs, tree nodes, column headers), keyed by the path of object names, so that
// the texts of one form under two languages can be compared key by key.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

namespace textwalk {

// The text as the user reads it: no mnemonic "&", no shortcut after a tab, no markup.
inline QString Plain(QString text) {
  if (text.contains(u'<')) {
    QTextDocument doc;
    doc.setHtml(text);
    text = doc.toPlainText();
  }
  text = text.section(u'\t', 0, 0);
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text.simplified();
}

// Texts that carry no language: numbers, paths, file names, single letters, shortcuts.
inline bool CarriesLanguage(const QString &text) {
  static const QRegularExpression fileName(QStringLiteral("^[\\w\\-~. ]+\\.\\w{1,5}$"));
  static const QRegularExpression twoLetters(QStringLiteral("[^\\W\\d_]{2}"));
  if (text.contains(u'/') || text.contains(u'\\') || fileName.match(text).hasMatch())
    return false;
  return twoLetters.match(text).hasMatch();
}

inline void Add(QMap<QString, QString> &out, const QString &key, const QString &raw) {
  const QString text = Plain(raw);
  if (!text.isEmpty() && CarriesLanguage(text))
    out.insert(key, text);
}

inline void AddTree(QMap<QString, QString> &out, const QString &key, QTreeWidgetItem *item) {
  for (int c = 0; c < item->columnCount(); ++c)
    Add(out, key + QStringLiteral("[%1]").arg(c), item->text(c));
  for (int i = 0; i < item->childCount(); ++i)
    AddTree(out, key + QStringLiteral("/%1").arg(i), item->child(i));
}

inline void Walk(QObject *o, const QString &path, QMap<QString, QString> &out) {
  if (auto *a = qobject_cast<QAction *>(o)) {
    if (a->isSeparator() || !a->isVisible())
      return;
    Add(out, path + QStringLiteral(":text"), a->text());
    // the shortcut as the menu shows it, where its key names are words of a language
    const QString shortcut = a->shortcut().toString(QKeySequence::NativeText);
    if (shortcut != a->shortcut().toString(QKeySequence::PortableText))
      Add(out, path + QStringLiteral(":shortcut"), shortcut);
    if (a->toolTip() != a->text().remove(u'&'))
      Add(out, path + QStringLiteral(":hint"), a->toolTip());
    if (QMenu *m = a->menu())
      Add(out, path + QStringLiteral(":menu"), m->title());
    return;
  }
  if (auto *w = qobject_cast<QWidget *>(o)) {
    // Controls kept hidden (an outline that only feeds another window) and the window menus
    // of the class library's own subwindows show nothing of ours.
    if (!w->isWindow() && w->isHidden())
      return;
    if (qobject_cast<QMenu *>(w) && qobject_cast<QMdiSubWindow *>(w->parent()))
      return;
    if (qobject_cast<QTabBar *>(w->parent()) && w->objectName().isEmpty())
      return; // the tab bar's own close buttons
    if (w->isWindow() || qobject_cast<QDockWidget *>(w))
      Add(out, path + QStringLiteral(":caption"), w->windowTitle());
    Add(out, path + QStringLiteral(":hint"), w->toolTip());
    if (auto *b = qobject_cast<QAbstractButton *>(w); b && !qobject_cast<QToolButton *>(w))
      Add(out, path + QStringLiteral(":text"), b->text());
    if (auto *l = qobject_cast<QLabel *>(w))
      Add(out, path + QStringLiteral(":text"), l->text());
    if (auto *g = qobject_cast<QGroupBox *>(w))
      Add(out, path + QStringLiteral(":title"), g->title());
    if (auto *m = qobject_cast<QMenu *>(w))
      Add(out, path + QStringLiteral(":title"), m->title());
    if (auto *t = qobject_cast<QTabWidget *>(w))
      for (int i = 0; i < t->count(); ++i)
        Add(out, path + QStringLiteral(":tab%1").arg(i), t->tabText(i));
    if (auto *t = qobject_cast<QTreeWidget *>(w)) {
      if (QTreeWidgetItem *h = t->headerItem())
        for (int c = 0; c < h->columnCount(); ++c)
          Add(out, path + QStringLiteral(":column%1").arg(c), h->text(c));
      for (int i = 0; i < t->topLevelItemCount(); ++i)
        AddTree(out, path + QStringLiteral(":node%1").arg(i), t->topLevelItem(i));
    }
  }
  int unnamed = 0;
  for (QObject *child : o->children()) {
    const QString name =
        child->objectName().isEmpty()
            ? QStringLiteral("#%1%2").arg(QString::fromLatin1(child->metaObject()->className())).arg(unnamed++)
            : child->objectName();
    Walk(child, path + u'/' + name, out);
  }
}

// Labels that show their "&" as a character: a mnemonic without a field to go to.
inline void LiteralAmpersands(QObject *o, const QString &path, QStringList &out) {
  if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && w->isHidden())
    return;
  if (auto *l = qobject_cast<QLabel *>(o)) {
    QString text = l->text();
    text.remove(QLatin1String("&&"));
    const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich && text.contains(u'&') && !l->buddy())
      out << path + QStringLiteral(": ") + l->text();
  }
  int unnamed = 0;
  for (QObject *child : o->children())
    LiteralAmpersands(child,
                      path + u'/' +
                          (child->objectName().isEmpty() ? QStringLiteral("#%1").arg(unnamed++) : child->objectName()),
                      out);
}

inline QStringList LiteralAmpersands(QObject *root) {
  QStringList out;
  LiteralAmpersands(root, root->objectName(), out);
  return out;
}

// The number of items of every list box of a form: a translated item list that split into more
// or fewer pieces than the built-in one shows here.
inline void CountItems(QObject *o, const QString &path, QMap<QString, int> &out) {
  if (auto *c = qobject_cast<QComboBox *>(o))
    out.insert(path, c->count());
  int unnamed = 0;
  for (QObject *child : o->children())
    CountItems(child,
               path + u'/' +
                   (child->objectName().isEmpty() ? QStringLiteral("#%1").arg(unnamed++) : child->objectName()),
               out);
}

inline QMap<QString, int> ItemCounts(QObject *root) {
  QMap<QString, int> out;
  CountItems(root, root->objectName(), out);
  return out;
}

inline QMap<QString, QString> Collect(QObject *root) {
  QMap<QString, QString> out;
  Walk(root, root->objectName(), out);
  return out;
}

// "key: text" for every text that stayed as it was under the other language, proper names and
// words that the two languages share aside.
template <typename AllowedText>
QStringList Unchanged(const QMap<QString, QString> &german, const QMap<QString, QString> &other, AllowedText allowed) {
  QStringList out;
  for (auto it = german.cbegin(); it != german.cend(); ++it)
    if (other.value(it.key()) == it.value() && !allowed(it.value()))
      out << it.key() + QStringLiteral(": ") + it.value();
  return out;
}

} // namespace textwalk
