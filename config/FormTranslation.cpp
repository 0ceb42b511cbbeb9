#include "config/FormTranslation.h"

#include "config/TRadioGroup.h"
#include "config/store/ShortCuts.h"
#include "platform/StringList.h"

#include <QAction>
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
  QStringList items(const QString &key) const {
    StringList l;
    l.setCommaText((*this)(key));
    return l.toQStringList();
  }

private:
  const StringList &lines_;
};

void setHint(QWidget *w, const Texts &t, const QString &name) {
  const QString v = t(name + QStringLiteral(".Hint"));
  if (!v.isEmpty()) w->setToolTip(v);
}

template <class Setter> void setIf(const QString &v, Setter set) {
  if (!v.isEmpty()) set(v);
}

void setComboItems(QComboBox *c, const QStringList &items) {
  const int index = c->currentIndex();
  const bool blocked = c->blockSignals(true);
  c->clear();
  c->addItems(items);
  c->setCurrentIndex(index < items.size() ? index : -1);
  c->blockSignals(blocked);
}

// The node texts of a tree come from four item lists, one piece per node in depth-first order.
void setTreeTexts(QTreeWidget *tree, const Texts &t) {
  QString text;
  for (const char *key : {"RGJava.Items", "RGEditor.Items", "TVConfiguration.Items", "RGTools.Items"})
    text += t(QString::fromLatin1(key)) + QLatin1Char(',');
  QList<QTreeWidgetItem *> nodes;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    nodes.append(item);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
  for (int index = 0; index <= 33 && !text.isEmpty(); ++index) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    QString piece = comma < 0 ? text : text.left(comma);
    text = comma < 0 ? QString() : text.mid(comma + 1);
    // a node text with blanks is quoted like any other list item
    if (piece.size() >= 2 && piece.startsWith(QLatin1Char('"')) && piece.endsWith(QLatin1Char('"')))
      piece = piece.mid(1, piece.size() - 2);
    if (!piece.isEmpty() && index < nodes.size()) nodes.at(index)->setText(0, piece);
  }
}

// A page of a tab widget: its tab text.
bool setTabPageText(QWidget *w, const QString &v) {
  auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
  auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
  if (!tabs) return false;
  const int i = tabs->indexOf(w);
  if (i < 0) return false;
  tabs->setTabText(i, v);
  return true;
}

void setTabTexts(QTabBar *bar, const QStringList &texts) {
  for (int i = 0; i < bar->count() && i < texts.size(); ++i) bar->setTabText(i, texts.at(i));
}

void translateAction(QAction *a, const QString &v) {
  if (v.isEmpty() || a->isSeparator()) return;
  const qsizetype hash = v.indexOf(QLatin1Char('#'));
  if (hash < 0) {
    a->setText(v);
    return;
  }
  QKeyCombination key;
  if (TextToShortCut(v.mid(hash + 1), &key)) a->setShortcut(QKeySequence(key));
  a->setText(v.left(hash));
}

void translate(QObject *o, const Texts &t) {
  const QString n = o->objectName();
  if (n.isEmpty()) return;
  const QString v = t(n);
  if (auto *a = qobject_cast<QAction *>(o)) return translateAction(a, v);
  auto *w = qobject_cast<QWidget *>(o);
  if (!w) return;
  if (auto *b = qobject_cast<QCheckBox *>(w)) {
    setHint(b, t, n);
    return setIf(v, [&](const QString &s) { b->setText(s); });
  }
  if (auto *b = qobject_cast<QRadioButton *>(w)) return setIf(v, [&](const QString &s) { b->setText(s); });
  if (auto *b = qobject_cast<QToolButton *>(w)) return setIf(v, [&](const QString &s) { b->setToolTip(s); });
  if (auto *b = qobject_cast<QAbstractButton *>(w)) {
    setHint(b, t, n);
    return setIf(v, [&](const QString &s) { b->setText(s); });
  }
  if (qobject_cast<QLineEdit *>(w)) return setHint(w, t, n);
  if (auto *c = qobject_cast<QComboBox *>(w)) {
    setHint(c, t, n);
    if (!t(n + QStringLiteral(".Items")).isEmpty()) setComboItems(c, t.items(n + QStringLiteral(".Items")));
    return;
  }
  if (auto *tree = qobject_cast<QTreeWidget *>(w)) return setTreeTexts(tree, t);
  if (auto *g = qobject_cast<TRadioGroup *>(w)) {
    setIf(v, [&](const QString &s) { g->setTitle(QLatin1Char(' ') + s + QLatin1Char(' ')); });
    if (!t(n + QStringLiteral(".Items")).isEmpty()) g->setItems(t.items(n + QStringLiteral(".Items")));
    return;
  }
  if (auto *table = qobject_cast<QTableWidget *>(w)) {
    if (table->columnCount() != 2) return;
    const QString name = t(n + QStringLiteral(".TileNameColumn")), value = t(n + QStringLiteral(".TileValueColumn"));
    table->setHorizontalHeaderLabels({name.isEmpty() ? QStringLiteral("Attribute") : name,
                                      value.isEmpty() ? QStringLiteral("Value") : value});
    return;
  }
  if (auto *l = qobject_cast<QLabel *>(w)) return setIf(v, [&](const QString &s) { l->setText(s); });
  if (auto *g = qobject_cast<QGroupBox *>(w))
    return setIf(v, [&](const QString &s) { g->setTitle(QLatin1Char(' ') + s + QLatin1Char(' ')); });
  if (auto *list = qobject_cast<QListWidget *>(w)) {
    if (v.isEmpty()) return;
    list->clear();
    list->addItems(t.items(n));
    return;
  }
  if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
    if (!v.isEmpty()) setTabTexts(tabs->tabBar(), t.items(n));
    return;
  }
  if (auto *bar = qobject_cast<QTabBar *>(w)) {
    if (!v.isEmpty()) setTabTexts(bar, t.items(n));
    return;
  }
  if (auto *m = qobject_cast<QMenu *>(w)) return setIf(v, [&](const QString &s) { m->setTitle(s); });
  if (!v.isEmpty()) setTabPageText(w, v);
}

} // namespace

void TranslateForm(QWidget *form, const StringList &lines) {
  if (!form || lines.isEmpty()) return;
  const Texts t(lines);
  const QString caption = t(QStringLiteral("Caption"));
  if (!caption.isEmpty()) form->setWindowTitle(caption);
  // translating a control may replace its own children (item buttons), so skip the deleted
  QList<QPointer<QObject>> children;
  for (QObject *o : form->findChildren<QObject *>()) children.append(o);
  for (const QPointer<QObject> &o : children)
    if (o) translate(o, t);
}
