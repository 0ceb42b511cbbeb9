#include "platform/widgets/QtDialogService.h"

#include "platform/widgets/ColumnWidths.h"
#include "platform/widgets/WindowCaption.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Runs a modal dialog with the windows behind it drawing. A window that holds its drawing back
// while a document is being built in it would keep the picture of what stood over it (the file
// dialog just closed, the box where the user moved it from) until the dialog ends.
int ExecDrawingBehind(QDialog &dlg) {
  QList<QPointer<QWidget>> held;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w != &dlg && w->isVisible() && !w->updatesEnabled()) {
      held << w;
      w->setUpdatesEnabled(true);
    }
  const int result = dlg.exec();
  for (QWidget *w : std::as_const(held))
    if (w)
      w->setUpdatesEnabled(false);
  return result;
}

QWidget *parentWidget(QObject *parent) {
  if (QWidget *w = qobject_cast<QWidget *>(parent))
    return w;
  return QApplication::activeWindow();
}

QMessageBox::Icon iconOf(TMsgDlgType type) {
  switch (type) {
  case TMsgDlgType::mtWarning:
    return QMessageBox::Warning;
  case TMsgDlgType::mtError:
    return QMessageBox::Critical;
  case TMsgDlgType::mtInformation:
    return QMessageBox::Information;
  case TMsgDlgType::mtConfirmation:
    return QMessageBox::Question;
  default:
    return QMessageBox::NoIcon;
  }
}

QMessageBox::ButtonRole roleOf(TMsgDlgBtn b) {
  switch (b) {
  case mbYes:
  case mbYesToAll:
    return QMessageBox::YesRole;
  case mbNo:
  case mbNoToAll:
    return QMessageBox::NoRole;
  case mbOK:
  case mbAll:
    return QMessageBox::AcceptRole;
  case mbCancel:
  case mbAbort:
  case mbClose:
    return QMessageBox::RejectRole;
  case mbHelp:
    return QMessageBox::HelpRole;
  default:
    return QMessageBox::ActionRole;
  }
}

// A short message would make the box too narrow for its title bar to show the title: a row of
// the title's width below its controls keeps it wide enough.
void KeepTitleWhole(QMessageBox &box) {
  if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
    grid->addItem(new QSpacerItem(CaptionWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

// The extra list below the standard controls, the full width of the dialog, 30 pixels high.
QComboBox *addChoicePanel(QFileDialog &dlg, const FileDialogRequest &r) {
  dlg.setOption(QFileDialog::DontUseNativeDialog); // a native dialog takes no widgets
  auto *grid = qobject_cast<QGridLayout *>(dlg.layout());
  if (!grid)
    return nullptr;
  auto *panel = new QFrame(&dlg);
  panel->setObjectName(QStringLiteral("ExtraPanel"));
  panel->setFrameStyle(QFrame::NoFrame);
  panel->setFixedHeight(30);
  auto *row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 2, 2, 2);
  auto *label = new QLabel(r.choiceLabel, panel);
  label->setObjectName(QStringLiteral("LEncoding"));
  auto *combo = new QComboBox(panel);
  combo->setObjectName(QStringLiteral("CBEncoding"));
  combo->addItems(r.choices);
  combo->setCurrentIndex(int(r.choices.indexOf(r.choice)));
  combo->setMinimumWidth(246);
  label->setBuddy(combo);
  row->addWidget(label);
  row->addWidget(combo);
  row->addStretch(1);
  grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
  return combo;
}

// The extension a name filter stands for ("Text (*.txt *.text)" gives "txt"); empty for a
// filter that takes every name.
QString extensionOf(const QString &nameFilter) {
  static const QRegularExpression first(QStringLiteral("\\(\\s*\\*\\.([^\\s()*?]+)"));
  return first.match(nameFilter).captured(1);
}

// A start folder that is missing becomes its nearest parent that exists: given a missing
// folder, the dialog would propose the folder's name as the file's.
QString existingFolder(const QString &folder) {
  if (folder.isEmpty() || QFileInfo::exists(folder))
    return folder;
  QString p = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (!QFileInfo(p).isDir()) {
    const QString up = QFileInfo(p).path();
    if (up == p)
      return QString();
    p = up;
  }
  return p;
}

// The columns as wide as what they show (Qt's own widths cut sizes and dates in most
// languages); the dialog grows towards the screen's width where they need more.
void fitColumns(QFileDialog &dlg, QTreeView *tree) {
  FitColumnsToContents(tree);
  const auto missing = [tree] { return tree->header()->length() - tree->viewport()->width(); };
  const QScreen *screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen();
  const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : dlg.width();
  if (missing() > 0 && dlg.width() < widest) {
    dlg.resize(std::min(widest, dlg.width() + missing()), dlg.height());
    if (QLayout *l = dlg.layout())
      l->activate();
    FitColumnsToContents(tree);
  }
  // A dialog as wide as it may be takes the rest from the list of places beside the folder, as
  // far as that stays usable: a small screen or a first start, before the user set the split.
  auto *splitter = dlg.findChild<QSplitter *>(QStringLiteral("splitter"));
  if (missing() <= 0 || !splitter || splitter->count() != 2 || !splitter->widget(0)->isVisible())
    return;
  QList<int> sizes = splitter->sizes();
  const int least = splitter->widget(0)->fontMetrics().averageCharWidth() * 6;
  const int taken = std::min(missing(), sizes[0] - least);
  if (taken <= 0)
    return;
  sizes[0] -= taken;
  sizes[1] += taken;
  splitter->setSizes(sizes);
  FitColumnsToContents(tree);
}

// Opens at a size that shows the folder's columns, and fits them to every folder shown.
void sizeToShowColumns(QFileDialog &dlg) {
  const QScreen *screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen();
  const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : QSize(860, 540);
  dlg.resize(std::min(std::max(dlg.width(), 860), room.width()), std::min(std::max(dlg.height(), 540), room.height()));
  auto *tree = dlg.findChild<QTreeView *>(QStringLiteral("treeView"));
  auto *model = dlg.findChild<QFileSystemModel *>();
  if (!tree || !model)
    return;
  // After the view has taken the folder's rows in.
  QObject::connect(
      model, &QFileSystemModel::directoryLoaded, &dlg, [&dlg, tree] { fitColumns(dlg, tree); }, Qt::QueuedConnection);
}

FileDialogResult runFileDialog(const FileDialogRequest &r, bool save) {
  QFileDialog dlg(parentWidget(r.parent), r.title, existingFolder(r.initialDir));
  const QStringList filters = QtDialogService::NameFilters(r.filter);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.value(qBound(1, r.filterIndex, int(filters.size())) - 1));
  }
  // A name typed without extension gets the chosen filter's, not always the request's: "notes"
  // with "Text (*.txt)" is notes.txt; a filter of every name adds the request's default.
  const auto followFilter = [&dlg, &r](const QString &nameFilter) {
    const QString ext = extensionOf(nameFilter);
    dlg.setDefaultSuffix(ext.isEmpty() ? r.defaultExt : ext);
  };
  if (!r.defaultExt.isEmpty()) {
    followFilter(dlg.selectedNameFilter());
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, followFilter);
  }
  if (save) {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!r.overwritePrompt)
      dlg.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (!r.fileName.isEmpty()) {
    // A name in a folder that is gone would show relative to wherever the dialog fell back to.
    const QFileInfo proposed(r.fileName);
    dlg.selectFile(proposed.isAbsolute() && !proposed.dir().exists() ? proposed.fileName() : r.fileName);
  }
  QComboBox *choice = r.choices.isEmpty() ? nullptr : addChoicePanel(dlg, r);
  sizeToShowColumns(dlg);
  FileDialogResult result{false, {}, r.filterIndex, {}};
  const bool accepted = ExecDrawingBehind(dlg) == QDialog::Accepted;
  if (choice)
    result.choice = choice->currentText();
  if (!accepted)
    return result;
  result.accepted = true;
  result.files = dlg.selectedFiles();
  const int i = filters.indexOf(dlg.selectedNameFilter());
  if (i >= 0)
    result.filterIndex = i + 1;
  return result;
}

} // namespace

QString QtDialogService::Wrappable(const QString &text) {
  constexpr int longest = 40;
  const QChar breakHere(0x200B);
  QString out;
  out.reserve(text.size() + text.size() / 16);
  int run = 0; // characters since the last place to break
  for (const QChar c : text) {
    if (run >= longest && !c.isLowSurrogate() && !c.isSpace() && c != u'/' && c != u'\\') {
      out += breakHere;
      run = 0;
    }
    out += c;
    if (c.isSpace()) {
      run = 0;
    } else if (c == u'/' || c == u'\\') {
      out += breakHere;
      run = 0;
    } else {
      ++run;
    }
  }
  return out;
}

int QtDialogService::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                QObject *parent) {
  QMessageBox box(iconOf(type), DialogTitle(type), Wrappable(text), QMessageBox::NoButton, parentWidget(parent));
  if (buttons == 0)
    buttons = mbOK;
  QList<QPair<QPushButton *, TMsgDlgBtn>> added;
  for (unsigned bit = 1; bit <= mbClose; bit <<= 1) {
    if (!(buttons & bit))
      continue;
    const TMsgDlgBtn b = TMsgDlgBtn(bit);
    added.append({box.addButton(ButtonCaption(b), roleOf(b)), b});
  }
  // Enter presses the default button (else the first); Escape the cancel button, else "no",
  // else "OK".
  QPushButton *def = added.first().first, *esc = nullptr;
  for (const auto &a : added)
    if (a.second == defaultButton)
      def = a.first;
  for (TMsgDlgBtn want : {mbCancel, mbNo, mbOK})
    for (const auto &a : added)
      if (!esc && a.second == want)
        esc = a.first;
  box.setDefaultButton(def);
  if (esc)
    box.setEscapeButton(esc);
  KeepTitleWhole(box);
  ExecDrawingBehind(box);
  for (const auto &a : added)
    if (box.clickedButton() == a.first)
      return ModalResultOf(a.second);
  return mrCancel;
}

int QtDialogService::ChooseButton(const QString &title, const QString &text, const QStringList &buttons,
                                  int defaultIndex, TMsgDlgType type, QObject *parent) {
  QMessageBox box(iconOf(type), title, text, QMessageBox::NoButton, parentWidget(parent));
  QList<QPushButton *> added;
  for (const QString &b : buttons)
    added.append(box.addButton(b, QMessageBox::ActionRole));
  if (defaultIndex >= 0 && defaultIndex < added.size())
    box.setDefaultButton(added.at(defaultIndex));
  KeepTitleWhole(box);
  ExecDrawingBehind(box);
  return added.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
}

bool QtDialogService::InputQuery(const QString &title, const QString &prompt, QString &value, QObject *parent) {
  QInputDialog dlg(parentWidget(parent));
  dlg.setWindowTitle(title);
  dlg.setLabelText(prompt);
  dlg.setTextValue(value);
  dlg.setOkButtonText(DialogText(QStringLiteral("SMsgDlgOK")));
  dlg.setCancelButtonText(DialogText(QStringLiteral("SMsgDlgCancel")));
  // A short prompt would make the dialog too narrow for its title bar to show the title: a row
  // of the title's width below its controls keeps it wide enough (the dialog's layout fixes its
  // minimum size, so a minimum width of the dialog itself would not hold).
  dlg.minimumSizeHint(); // builds the layout
  if (auto *column = qobject_cast<QBoxLayout *>(dlg.layout()))
    column->addItem(new QSpacerItem(CaptionWidth(&dlg), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
  if (ExecDrawingBehind(dlg) != QDialog::Accepted)
    return false;
  value = dlg.textValue();
  return true;
}

FileDialogResult QtDialogService::OpenFile(const FileDialogRequest &request) { return runFileDialog(request, false); }

FileDialogResult QtDialogService::SaveFile(const FileDialogRequest &request) { return runFileDialog(request, true); }

QString QtDialogService::SelectFolder(const QString &title, const QString &initialDir, QObject *parent) {
  QFileDialog dlg(parentWidget(parent), title, initialDir);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  sizeToShowColumns(dlg);
  if (ExecDrawingBehind(dlg) != QDialog::Accepted)
    return QString();
  return dlg.selectedFiles().value(0);
}

QStringList QtDialogService::NameFilters(const QString &filter) {
  QStringList result;
  const QStringList parts = filter.split(QLatin1Char('|'));
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\*[^()]*\\)\\s*$"));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QString p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      p = p.trimmed();
      if (p == QLatin1String("*.*"))
        p = QStringLiteral("*"); // names without a dot count too
      if (!p.isEmpty() && !patterns.contains(p))
        patterns.append(p);
    }
    if (patterns.isEmpty())
      patterns.append(QStringLiteral("*"));
    // A description that shows its patterns already gets ours in their place.
    QString desc = parts.at(i).trimmed();
    desc.remove(trailingPatterns);
    if (desc.isEmpty())
      desc = patterns.join(QLatin1Char(' '));
    result.append(desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  return result;
}
