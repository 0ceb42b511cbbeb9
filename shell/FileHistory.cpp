// The main window's file history (the "Neu öffnen" submenu with its store) and the reopening of
// documents from their window records.
#include "shell/FileHistory.h"

#include "shell/TFJava.h"

#include "document/TDocumentKinds.h"
#include "shell/ShellConfig.h"
#include "util/Paths.h"
#include "util/widgets/Controls.h"
#include "util/widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

namespace {

const QString History = QStringLiteral("History");

// "&" in a path shows as itself, not as a mnemonic.
QString HistoryCaption(int number, const QString &path) {
  return u'&' + QString::number(number) + u' ' + QString(path).replace(u'&', QLatin1String("&&"));
}

// Where the free text of a record's state part ends: the source editor's run parameters,
// "P" ... "%P%" after the window part, may hold anything, also a tag text.
int StateTextEnd(const QString &s) {
  if (!s.startsWith(u'W'))
    return 0;
  int pos = 1;
  for (int field = 0; field < 5; ++field) {
    const int close = int(s.indexOf(u')', pos));
    if (close < 0)
      return 0;
    pos = close + 1;
  }
  if (s.mid(pos, 4) == QLatin1String("nil)"))
    pos += 4;
  if (pos < s.size() && s.at(pos) == u'P') {
    const int end = int(s.indexOf(QLatin1String("%P%"), pos));
    if (end >= 0)
      return end + 3;
  }
  return pos;
}

} // namespace

// --- window records ---

void TFileHistory::OpenFileWithState(const QString &s) {
  // The type tag is the first tag after the state part's free text; a tag text in the path
  // comes after it. Records may carry the tags of kinds this program does not open.
  QStringList tags = {"%X%", "%B%", "%E%", "%U%", "%G%", "%T%", "%S%", "%Q%"};
  for (const TDocumentKind &kind : DocumentKinds().All())
    if (!kind.FormType.isEmpty() && !tags.contains(kind.FormType))
      tags.append(kind.FormType);
  const int from = StateTextEnd(s);
  int p = -1;
  for (const QString &tag : tags) {
    const int at = int(s.indexOf(tag, from));
    if (at >= 0 && (p < 0 || at < p))
      p = at;
  }
  if (p < 0)
    return;
  const QString state = s.left(p);
  const QString path = ShellConfig::PortApp(s.mid(p + 3));
  if (path.isEmpty())
    return;
  if (const TDocumentKind *kind = DocumentKinds().ByFormType(s.mid(p, 3)))
    J.OpenDocumentOfKind(*kind, path, state);
}

// --- file history ---

void TFileHistory::DropHistoryItem(QAction *item) {
  // Later: the item may be the one whose click is running.
  J.Menus.MIReopen->removeAction(item);
  item->deleteLater();
}

QAction *TFileHistory::NewHistoryItem(const QString &path) {
  // The item holds its path; its caption is for display only.
  auto *a = new QAction(J.Menus.MIReopen);
  a->setData(path);
  QObject::connect(a, &QAction::triggered, &J, [this, a] { J.MIMenuOpenClick(a); });
  return a;
}

void TFileHistory::ReadHistory() {
  const int n = ShellConfig::ReadIntegerU(History, QStringLiteral("Files"), 0);
  int k = 0;
  for (QAction *a : J.Menus.MIReopen->actions())
    DropHistoryItem(a);
  for (int j = 1; j <= n; ++j) {
    const QString path =
        ShellConfig::PortApp(ShellConfig::ReadStringU(History, QStringLiteral("File") + QString::number(j), QString()));
    if (path.isEmpty() || !QFileInfo(path).isFile())
      continue;
    ++k;
    QAction *a = NewHistoryItem(path);
    a->setText(HistoryCaption(k, path));
    J.Menus.MIReopen->addAction(a);
    ShellConfig::WriteStringU(History, QStringLiteral("File") + QString::number(k), ShellConfig::UnPortApp(path));
  }
  ShellConfig::WriteIntegerU(History, QStringLiteral("Files"), k);
}

void TFileHistory::RearrangeFileHistory(const QString &NewFile) {
  // Only files and folders: a text compare's name is its caption, which opens nothing.
  if (NewFile.isEmpty() || !J.Menus.MIReopen || !QFileInfo(NewFile).isAbsolute())
    return;
  for (QAction *a : J.Menus.MIReopen->actions())
    if (a->data().toString() == NewFile)
      DropHistoryItem(a);
  QAction *item = NewHistoryItem(NewFile);
  const QList<QAction *> items = J.Menus.MIReopen->actions();
  J.Menus.MIReopen->insertAction(items.isEmpty() ? nullptr : items.first(), item);
  const int max = ShellConfig::ReadIntegerU(QStringLiteral("Options"), QStringLiteral("MaxFileHistory"), 10);
  // One item makes room for the new one; a longer history read at start stays as it is.
  if (J.Menus.MIReopen->actions().size() > max)
    DropHistoryItem(J.Menus.MIReopen->actions().last());
  int k = 0;
  for (QAction *a : J.Menus.MIReopen->actions())
    a->setText(HistoryCaption(++k, a->data().toString()));
  // The start stores the history once, after its last file.
  if (J.OpensBehind())
    ToWrite = true;
  else
    WriteFileHistory();
}

void TFileHistory::WriteFileHistory() {
  ToWrite = false;
  int k = 0;
  for (QAction *a : J.Menus.MIReopen->actions())
    ShellConfig::WriteStringU(History, QStringLiteral("File") + QString::number(++k),
                              ShellConfig::UnPortApp(a->data().toString()));
  ShellConfig::WriteIntegerU(History, QStringLiteral("Files"), k);
}

QStringList TFileHistory::HistoryFiles() const {
  QStringList files;
  for (QAction *a : J.Menus.MIReopen->actions())
    files.append(a->data().toString());
  return files;
}
