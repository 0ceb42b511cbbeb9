// The path fields, the colours page, the keyboard page and the configuration report.
#include "config/TFKonfiguration.h"
#include "config/TFKonfigurationDialog.h"

#include "config/TColorBox.h"
#include "config/EditorCommandTexts.h"
#include "config/TRadioGroup.h"
#include "config/store/LanguageFiles.h"
#include "config/store/Version.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/VirtualKeys.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

namespace {

// These dynamic properties link ShortenPath, which writes all three, with ExtendPath, which turns
// the visible text back into the full path. A path field should therefore be filled through
// ShortenPath; a plain setText leaves them describing the previous path.
const char *kFull = "velFullPath";   // the full path a control holds
const char *kShown = "velShownPath"; // the text it showed for it
const char *kHelpKeyword = "HelpKeyword";

// The width a field shows text in without scrolling: its edit area less the line edit's margin
// of 2 on each side and the cursor's pixel. A path fitted to more scrolls its start out of view.
// A combo box's edit area comes from the style, as its line edit may not be laid out yet.
int availableWidth(QWidget *c) {
  QLineEdit *edit = qobject_cast<QLineEdit *>(c);
  int width = c->width();
  if (auto *b = qobject_cast<QComboBox *>(c)) {
    // Filled by hand, as initStyleOption is protected in QComboBox. A style may place the edit
    // field differently depending on editable and frame.
    QStyleOptionComboBox opt;
    opt.initFrom(b);
    opt.editable = b->isEditable();
    opt.frame = b->hasFrame();
    width = b->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, b).width();
    edit = b->lineEdit();
  } else if (edit) {
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    width = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width();
  }
  // A widget with no line edit, such as a combo box that isn't editable, has no text margins to
  // take off.
  if (!edit)
    return width;
  const QMargins m = edit->textMargins();
  // An edit area of 200 pixels without text margins leaves 200 - 4 - 1 = 195.
  return width - m.left() - m.right() - 2 * 2 - 1;
}

QString textOf(QWidget *c) {
  if (auto *e = qobject_cast<QLineEdit *>(c))
    return e->text();
  if (auto *b = qobject_cast<QComboBox *>(c))
    return b->currentText();
  return QString();
}

void setTextOf(QWidget *c, const QString &t) {
  if (auto *e = qobject_cast<QLineEdit *>(c))
    e->setText(t);
  else if (auto *b = qobject_cast<QComboBox *>(c))
    b->setEditText(t);
}

// A line of the keyboard lists: the text padded with blanks and cut to the width.
QString PadRight(const QString &s, int width) { return s.leftJustified(width, QLatin1Char(' '), true); }

void setBaseColor(QWidget *w, const QColor &c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
}

} // namespace

// ---------------------------------------------------------------- path fields

void TFKonfiguration::ShortenPath(QWidget *control, const QString &s) {
  // The tool tip holds the whole path, so it can be read even when the field shows it shortened.
  control->setToolTip(s);
  const QString t = FitURLToWidth(s, control->fontMetrics(), availableWidth(control));
  setTextOf(control, t);
  control->setProperty(kFull, s);
  control->setProperty(kShown, t);
  const qsizetype a = t.indexOf(QLatin1String("..."));
  if (a < 0) {
    control->setProperty(kHelpKeyword, QString());
    return;
  }
  // Finds the part that "..." replaced. For "C:/aaa/bbb/file.ini" shown as "C:/.../file.ini", a is
  // 3, m starts as "aaa/bbb/file.ini" and tail is "/file.ini". Cutting m at the tail leaves
  // "aaa/bbb", which ExtendPath puts back. The length t.size() is more than the tail needs; remove
  // stops at the end of the string.
  QString m = s.mid(a);
  const QString tail = t.mid(a + 3);
  const qsizetype at = tail.isEmpty() ? m.size() : m.indexOf(tail);
  if (at >= 0)
    m.remove(at, t.size());
  control->setProperty(kHelpKeyword, m);
}

// Text the user has edited around the "..." still expands: with "aaa/bbb" remembered,
// "C:/.../other.ini" gives "C:/aaa/bbb/other.ini". Once the "..." is gone, the text is taken as it
// stands.
QString TFKonfiguration::ExtendPath(QWidget *control) const {
  const QString t = textOf(control);
  // an unchanged text stands for the whole path it was made from, even when the path itself
  // contains "..."
  if (control->property(kShown).isValid() && t == control->property(kShown).toString())
    return control->property(kFull).toString();
  const qsizetype a = t.indexOf(QLatin1String("..."));
  if (a < 0)
    return t;
  return QString(t).replace(a, 3, control->property(kHelpKeyword).toString());
}

void TFKonfiguration::ComboBoxAddEx(QComboBox *box) {
  box->setEditText(ExtendPath(box));
  // An invalid QVariant removes the property, so the text is no longer matched against the old
  // shown one while the box holds the full path. ShortenPath sets it anew below.
  box->setProperty(kShown, QVariant());
  ComboBoxAddToHistory(box);
  ShortenPath(box, box->currentText());
}

// Red marks a path that can't be used. An address is only judged by whether the internet is
// blocked; whether it exists is found out by CheckFileEdit.
QColor TFKonfiguration::PathColor(const QString &path, bool emptyAllowed) const {
  const QColor window = QApplication::palette().color(QPalette::Base);
  if (path.isEmpty())
    return emptyAllowed ? window : QColor(Qt::red);
  if (IsURL(path))
    return BlockedInternet ? QColor(Qt::red) : window;
  // a relative path names the program folder, where the file is read from
  return QFileInfo(ExpandUserName(PortApp(path))).isFile() ? window : QColor(Qt::red);
}

void TFKonfiguration::CheckFileEdit(QLineEdit *edit, bool emptyAllowed) {
  const QString full = ExtendPath(edit);
  // Shortened again from the full path, as the field's width may have changed since the last time.
  ShortenPath(edit, full);
  setBaseColor(edit, PathColor(full, emptyAllowed));
  edit->setEnabled(!LockedPaths);
  // Local files are settled by PathColor. An address has the normal colour at this point and keeps
  // it until an answer says otherwise.
  if (!IsURL(full) || BlockedInternet)
    return;
  // an address is fetched in the background; the answer colours the field when it still holds it
  if (!dialog().net)
    dialog().net = new QNetworkAccessManager(this);
  QNetworkRequest request{QUrl(full)};
  request.setRawHeader("User-Agent", "Velmora");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply *reply = dialog().net->get(request);
  // The edit may be destroyed while the request is running; the pointer is then null and the
  // answer is dropped.
  QPointer<QLineEdit> target(edit);
  // Shared by the copies of finish in both connections, so that the first answer counts and later
  // signals do nothing.
  auto answered = std::make_shared<bool>(false);
  auto finish = [this, reply, target, full, answered](bool exists) {
    if (*answered)
      return;
    *answered = true;
    if (target)
      applyPathCheckResult(target, full, exists);
    // The headers are enough, so the rest of the content isn't loaded. abort() can emit finished
    // at once, which calls finish again; answered is set before this for that reason.
    reply->abort();
    reply->deleteLater();
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, [reply, finish] {
    // 2xx means found and 400 or more means missing. Anything else, such as a 302 redirect, is
    // left open for the headers that follow or for finished.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status / 100 == 2)
      finish(true);
    else if (status >= 400)
      finish(false);
  });
  // Catches what brings no usable headers, such as an unknown host: the status is then 0 and the
  // address counts as missing.
  connect(reply, &QNetworkReply::finished, this, [reply, finish] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    finish(reply->error() == QNetworkReply::NoError && status / 100 == 2);
  });
}

void TFKonfiguration::applyPathCheckResult(QLineEdit *edit, const QString &url, bool exists) {
  // The user may have typed another path in the meantime; an old answer must not colour it.
  if (ExtendPath(edit) != url)
    return;
  setBaseColor(edit, exists ? QApplication::palette().color(QPalette::Base) : QColor(Qt::red));
}

void TFKonfiguration::CheckFolderEdit(QLineEdit *edit, bool emptyAllowed) {
  const QString full = ExtendPath(edit);
  ShortenPath(edit, full);
  // the folder as written: a stored "%USERNAME%" shows that the path is not the user's
  const bool ok = full.isEmpty() ? emptyAllowed : QFileInfo(full).isDir();
  setBaseColor(edit, ok ? QApplication::palette().color(QPalette::Base) : QColor(Qt::red));
  edit->setEnabled(!LockedPaths);
}

void TFKonfiguration::CheckAllFilesAndFolders() {
  Dialog &d = dialog();
  // The keyboard and language files may be left empty, but a temp folder has to be given.
  CheckFileEdit(d.EKeyboardFile, true);
  CheckFileEdit(d.ELanguage, true);
  CheckFolderEdit(d.ETempFolder, false);
  QWidget *const buttons[] = {d.BKeyboardFile, d.SBKeyboardfile, d.SBLanguageSelect,
                              d.BLanguage,     d.SBTempSelect,   d.BTempFolder};
  for (QWidget *b : buttons)
    b->setEnabled(!LockedPaths);
}

QString TFKonfiguration::getTargetDir(const QString &target) const {
  const QString folder = EditorFolder + (PortableApplication ? QStringLiteral("App/") : QString()) + target;
  // The folder is created if needed, so that the file dialog can open in it.
  QDir().mkpath(folder);
  return WithoutTrailingDelimiter(folder);
}

void TFKonfiguration::FileSelect(QLineEdit *edit, const QString &aFilter, const QString &aFilename,
                                 const QString &aDir) {
  FileDialogRequest r;
  const QString full = ExtendPath(edit);
  // Starts beside the file currently set, if there is one, otherwise in the editor's own folder
  // for this kind of file.
  r.initialDir = QFileInfo(full).isFile() ? QFileInfo(full).path() : getTargetDir(aDir);
  r.filter = aFilter + QStringLiteral("|*.*|*.*");
  r.fileName = aFilename;
  r.overwritePrompt = false;
  r.parent = this;
  const FileDialogResult result = Dialogs().OpenFile(r);
  if (result.accepted && !result.files.isEmpty())
    ShortenPath(edit, result.files.first());
}

void TFKonfiguration::FolderSelect(QLineEdit *edit, const QString &aFoldername) {
  const QString folder = Dialogs().SelectFolder(QString(), aFoldername, this);
  // A cancelled selection returns an empty name and leaves the field unchanged.
  if (!folder.isEmpty())
    ShortenPath(edit, WithoutTrailingDelimiter(folder));
}

QString TFKonfiguration::DefaultTempFolder() const {
  // the settings read's default: a folder private to the user, never the shared one
  const QString folder = PortableApplication ? EditorFolder + QStringLiteral("App/Temp") : PrivateTempFolder();
  return WithTrailingDelimiter(ExpandToRealCase(folder));
}

void TFKonfiguration::openPathOf(QLineEdit *edit) {
  const QString path = ExtendPath(edit);
  const QFileInfo info(path);
  if (info.isFile()) {
    // HTML files go to the help viewer, other files to the editor and folders to the explorer. A
    // path that is neither file nor folder does nothing.
    if (path.contains(QLatin1String(".html")))
      DoHelp(path);
    else if (Host.OpenFile)
      Host.OpenFile(path);
  } else if (info.isDir() && Host.OpenExplorer) {
    Host.OpenExplorer(path);
  }
}

// ---------------------------------------------------------------- the colours page

// The entries of each colour group with the attribute each edits (none: the bracket attribute),
// in the order in which a clicked text is matched back.
static const QList<QList<std::pair<QString TConfigTexts::*, const char *>>> &colorGroups() {
  using T = TConfigTexts;
  // The outer index is the item index of RGColors: 0 uses PascalColors, 1 HTMLColors and 2 the
  // brackets. A group added here needs the bounds and the choice of colours in the functions below
  // changed too.
  static const QList<QList<std::pair<QString T::*, const char *>>> groups = {
      {{&T::LNGComment, HlAttr::Comment},
       {&T::LNGIdentifier, HlAttr::Identifier},
       {&T::LNGNumber, HlAttr::Number},
       {&T::LNGPreprocessor, HlAttr::Directive},
       {&T::LNGReservedWord, HlAttr::ReservedWord},
       {&T::LNGSpace, HlAttr::Space},
       {&T::LNGString, HlAttr::String},
       {&T::LNGSymbol, HlAttr::Symbol}},
      {{&T::LNGAttribute, HlAttr::Identifier},
       {&T::LNGEscape, HlAttr::Escape},
       {&T::LNGComment, HlAttr::Comment},
       {&T::LNGSpace, HlAttr::Space},
       {&T::LNGTag, HlAttr::ReservedWord},
       {&T::LNGSymbol, HlAttr::Symbol},
       {&T::LNGText, HlAttr::Text},
       {&T::LNGUnknownWord, HlAttr::UnknownWord},
       {&T::LNGValue, HlAttr::Value}},
      {{&T::LNGBrackets, nullptr}},
  };
  return groups;
}

void TFKonfiguration::ShowColorElements() {
  Dialog &d = dialog();
  // Keeps an index outside 0..2, such as -1 for no selection, within the table.
  const int group = qBound(0, d.RGColors->ItemIndex(), 2);
  // Clearing and refilling would otherwise report selection changes for a half-filled list; the
  // handler is called once by hand at the end instead.
  const QSignalBlocker block(d.LBColorElements);
  d.LBColorElements->clear();
  for (const auto &e : colorGroups().at(group))
    d.LBColorElements->addItem(this->*(e.first));
  d.LBColorElements->setCurrentRow(0);
  LBColorElementsClick();
}

// Translates a shown text into an index into the Attributes of the current group's colours. The
// texts depend on the language, so the way leads over the table to the fixed attribute name,
// compared without regard to case. Returns -1 if the text or its attribute isn't found.
int TFKonfiguration::ColorElementIndex(const QString &text) const {
  const int group = qBound(0, dialog().RGColors->ItemIndex(), 2);
  const auto &entries = colorGroups().at(group);
  for (int i = 0; i < entries.size(); ++i)
    if (this->*(entries.at(i).first) == text) {
      // The bracket entry has no attribute name; 0 only says that the text was found, and
      // selectedAttribute takes AttrKlammern without asking for an index.
      if (!entries.at(i).second)
        return 0;
      const THighlighterColors &colors = group == 0 ? PascalColors : HTMLColors;
      for (int a = 0; a < colors.Attributes.size(); ++a)
        if (colors.Attributes.at(a).Name.compare(QString::fromLatin1(entries.at(i).second), Qt::CaseInsensitive) == 0)
          return a;
    }
  return -1;
}

// Points into the settings' own colours, not at a copy, which is how CBColorBoxChange edits them.
// The pointer is meant for immediate use, as a change to the Attributes list can invalidate it.
// nullptr means no selection or no matching attribute.
const THighlighterAttribute *TFKonfiguration::selectedAttribute() const {
  const QListWidgetItem *item = dialog().LBColorElements->currentItem();
  if (!item)
    return nullptr;
  const int group = qBound(0, dialog().RGColors->ItemIndex(), 2);
  if (group == 2)
    return &AttrKlammern;
  const int index = ColorElementIndex(item->text());
  const THighlighterColors &colors = group == 0 ? PascalColors : HTMLColors;
  return index < 0 ? nullptr : &colors.Attributes.at(index);
}

void TFKonfiguration::LBColorElementsClick() {
  Dialog &d = dialog();
  const THighlighterAttribute *a = selectedAttribute();
  if (!a)
    return;
  // A foreground of clNone means that the text has no colour of its own, so the editor's text
  // colour is shown.
  d.CBTextColorBox->setSelected(a->Foreground == clNone ? EditorTextColor : a->Foreground);
  const bool none = a->Background == clNone;
  // Without a background the box keeps the colour it showed last, and is disabled below.
  if (!none)
    d.CBBackgroundColorBox->setSelected(a->Background);
  d.CBNoBackgroundColor->setChecked(none);
  d.CBBackgroundColorBox->setEnabled(!none);
  d.CBBold->setChecked(a->Style & fsBold);
  d.CBItalic->setChecked(a->Style & fsItalic);
  d.CBUnderline->setChecked(a->Style & fsUnderline);
}

void TFKonfiguration::CBColorBoxChange() {
  Dialog &d = dialog();
  d.CBBackgroundColorBox->setEnabled(!d.CBNoBackgroundColor->isChecked());
  // The const_cast is allowed because the attribute belongs to this object, which is not const
  // here.
  auto *a = const_cast<THighlighterAttribute *>(selectedAttribute());
  if (!a)
    return;
  a->Background = d.CBNoBackgroundColor->isChecked() ? clNone : d.CBBackgroundColorBox->Selected();
  a->Foreground = d.CBTextColorBox->Selected();
  a->Style = (d.CBBold->isChecked() ? fsBold : 0) | (d.CBItalic->isChecked() ? fsItalic : 0) |
             (d.CBUnderline->isChecked() ? fsUnderline : 0);
  // The number attribute of group 0 has a counterpart that has to follow it, so it is copied
  // before the highlighters are told.
  if (d.RGColors->ItemIndex() == 0 && a->Name.compare(QString::fromLatin1(HlAttr::Number), Qt::CaseInsensitive) == 0)
    CopyNumberAttribute();
  ColorsChanged(); // the shared highlighters: every open editor shows it at once
}

// ---------------------------------------------------------------- keyboard templates

void TFKonfiguration::KeyboardShortcuts() {
  // Works without a dialog as well: the shortcuts are then loaded from the file and only the
  // filling of the box is left out.
  QComboBox *box = dlg_ ? dlg_->CBKeyboard : nullptr;
  if (box)
    box->clear();
  Tastaturkuerzel.Loeschen();
  QStringList keys;
  // a template file is a few pages; a huge file, a FIFO or a device is no template file
  if (QByteArray bytes; !KeyboardFile.isEmpty() && PlatformFiles::ReadSettingFile(KeyboardFile, bytes)) {
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // After a final newline split gives one more, empty element, which is no line of the file.
    if (text.endsWith(QLatin1Char('\n')))
      lines.removeLast();
    keys = ParseKeyboardFile(lines, Tastaturkuerzel, EditorAndMenuShortcuts);
  }
  if (!box)
    return;
  keys.sort(Qt::CaseInsensitive);
  box->addItems(keys);
  // -1 leaves the box without a selection when the file is missing or holds no templates.
  box->setCurrentIndex(keys.isEmpty() ? -1 : 0);
  CheckFileEdit(dlg_->EKeyboardFile, true);
}

void TFKonfiguration::ShowKeyboardLists() {
  KeyboardShortcuts();
  // key text and description of each line, so the key column fits the longest key name of the
  // language
  QList<std::pair<QString, QString>> menu, editor;
  if (Host.MenuShortcuts)
    for (const auto &item : Host.MenuShortcuts()) {
      if (item.first.isEmpty())
        continue;
      // A key sequence can have several strokes; the first one stands for the shortcut.
      const quint16 code = quint16(VirtualKeys::ShortcutCode(item.first[0]));
      if (code)
        EditorAndMenuShortcuts.FuegeEin(code, QString(), false);
      const QString text = ShortcutCodeToText(code);
      // The "&" only marks the access key of a menu entry and would be in the way in a list.
      if (!text.isEmpty())
        menu.append({text, QString(item.second).remove(QLatin1Char('&'))});
    }
  {
    StringList texts;
    ReadLanguageSection(getLanguagefile(), QStringLiteral("Configuration"), texts);
    // A new editor still has the default keys, whatever the open ones have been changed to. It
    // lives only for this block.
    QsciScintilla fresh; // the component's default key table
    for (QsciCommand *c : fresh.standardCommands()->commands()) {
      if (!c->key())
        continue;
      const quint16 code = quint16(VirtualKeys::ShortcutCode(QKeyCombination::fromCombined(c->key())));
      if (!code)
        continue;
      EditorAndMenuShortcuts.FuegeEin(code, QString(), false);
      editor.append({ShortcutCodeToText(code), EditorCommandText(int(c->command()), texts, c->description())});
    }
  }
  // At least 18 characters, plus 2 blanks: descriptions start at column 20 unless a key name is
  // longer. A longest name of 22 moves them to column 24. As the width follows the longest name,
  // PadRight never cuts one off here.
  int keys = 18;
  for (const auto *list : {&menu, &editor})
    for (const auto &line : *list)
      keys = qMax(keys, int(line.first.size()));
  MenuKeys.Clear();
  EditorKeys.Clear();
  for (const auto &line : std::as_const(menu))
    MenuKeys.Add(PadRight(line.first, keys + 2) + line.second);
  for (const auto &line : std::as_const(editor))
    EditorKeys.Add(PadRight(line.first, keys + 2) + line.second);
  // the kind column stands right of the longest line of any kind
  int w = 0;
  // Can only be measured once both lists are built, since their lines already contain the padded
  // key column.
  for (const StringList *list : {&MenuKeys, &EditorKeys})
    for (const QString &line : *list)
      w = qMax(w, int(line.size()));
  for (int i = 0; i < dialog().CBKeyboard->count(); ++i)
    w = qMax(w, int(dialog().CBKeyboard->itemText(i).size()));
  AllKeys.Clear();
  AllKeys.setSorted(true);
  // value() gives an empty string for an index that doesn't exist, so a radio group with fewer
  // items does no harm.
  const QStringList kinds = dialog().RGKeyboard->Items();
  for (const QString &line : EditorKeys)
    AllKeys.Add(PadRight(line, w + 2) + QLatin1Char('(') + kinds.value(0) + QLatin1Char(')'));
  for (const QString &line : MenuKeys)
    AllKeys.Add(PadRight(line, w + 2) + QLatin1Char('(') + kinds.value(1) + QLatin1Char(')'));
  for (int i = 0; i < dialog().CBKeyboard->count(); ++i)
    AllKeys.Add(PadRight(dialog().CBKeyboard->itemText(i), w + 2) + QStringLiteral("(Code)"));
  showKeyboardList();
}

void TFKonfiguration::showKeyboardList() {
  const int i = dialog().RGKeyboard->ItemIndex();
  // The order of the radio items: 0 editor, 1 menu, 2 all. No selection shows the editor keys.
  const StringList &list = i == 1 ? MenuKeys : i == 2 ? AllKeys : EditorKeys;
  dialog().MKeyboard->setPlainText(list.toQStringList().join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------- the configuration report

namespace {

const QString CRLF = QStringLiteral("\r\n");
QString rule() { return QString(80, QLatin1Char('-')); }

// Writes the sections back out as INI text with CRLF line ends, a blank line after each.
QString iniText(const IniFile &ini) {
  QString text;
  StringList sections;
  ini.ReadSections(sections);
  for (const QString &s : sections) {
    text += QLatin1Char('[') + s + QLatin1Char(']') + CRLF;
    StringList values;
    ini.ReadSectionValues(s, values);
    for (const QString &v : values)
      text += v + CRLF;
    text += CRLF;
  }
  return text;
}

QString fileText(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(f.read(16 << 20));
}

} // namespace

// Lets WriteSettings run in dump mode with three temporary INI files as its targets, then builds
// the report from them or, without the registry, from the real INI files. Returns an empty text
// after an error, which has then already been shown.
QString TFKonfiguration::getDumpText() {
  const QString hkcu = TempDir + QStringLiteral("Configuration.ini");
  const QString hklm = TempDir + QStringLiteral("Configuration2.ini");
  const QString allUsers = TempDir + QStringLiteral("Configuration3.ini");
  QString s;
  try {
    if (Host.CloseDocument) {
      // BDumpClick opens the report under this path, so an earlier one may still be in an editor.
      // It is closed, and the pending events are handled, before the file is deleted.
      Host.CloseDocument(hkcu);
      QCoreApplication::processEvents();
    }
    // Values left from an earlier report would otherwise mix with the new ones.
    for (const QString &p : {hkcu, hklm, allUsers})
      QFile::remove(p);
    DumpIniFileHKCU = std::make_unique<IniFile>(hkcu);
    DumpIniFileHKLM = std::make_unique<IniFile>(hklm);
    DumpIniFileAllUsers = std::make_unique<IniFile>(allUsers);
    DumpMode = true;
    try {
      WriteSettings();
    } catch (...) {
      // The flag must not outlive this call, or later writes of the settings would still run in
      // dump mode.
      DumpMode = false;
      throw;
    }
    DumpMode = false;
    // Writes the values out to disk; BDumpClick expects to find the first file there.
    DumpIniFileHKCU->UpdateFile();
    DumpIniFileAllUsers->UpdateFile();
    DumpIniFileHKLM->UpdateFile();

    s = QStringLiteral("Installation ") + CRLF;
    s += QStringLiteral("  Velmora-Version: ") + QString::fromLatin1(VelmoraVersion) + QStringLiteral(", ") +
         DateToStr(VelmoraBuildDate()) + CRLF;
    s += QStringLiteral("  Windows-Version: ") + GetWindowsVersionName() + CRLF;
    s += QStringLiteral("  CmdLine: ") + QCoreApplication::arguments().join(QLatin1Char(' ')) + CRLF;
    if (UseRegistry) {
      s += CRLF + QStringLiteral("  regedit: HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora ") + CRLF +
           QStringLiteral("  regedit: HKEY_CURRENT_USER\\SOFTWARE\\Velmora ") + CRLF + rule() + CRLF + CRLF;
      // Machine settings come from two dump files, which appear one after the other under the same
      // heading.
      s += QStringLiteral("--- HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora") + CRLF + iniText(*DumpIniFileHKLM) + CRLF +
           iniText(*DumpIniFileAllUsers) + CRLF + rule() + CRLF + CRLF;
      s += QStringLiteral("--- HKEY_CURRENT_USER\\SOFTWARE\\Velmora") + CRLF + iniText(*DumpIniFileHKCU);
    } else {
      s += CRLF + QStringLiteral("  ") + MachineIniPath + CRLF;
      if (!UserIniPath.isEmpty())
        s += QStringLiteral("  ") + UserIniPath + CRLF;
      s += CRLF + rule() + CRLF;
      s += QStringLiteral("--- ") + MachineIniPath + CRLF + CRLF + fileText(MachineIniPath) + CRLF + rule() + CRLF;
      if (!UserIniPath.isEmpty())
        s += QStringLiteral("--- ") + UserIniPath + CRLF + CRLF + fileText(UserIniPath) + rule() + CRLF;
      else
        s += QStringLiteral("missing user INI (VelUser.ini)") + CRLF;
    }
    s += CRLF;
  } catch (const std::exception &e) {
    DumpMode = false;
    s.clear();
    // The program's own Exception carries a QString message; other exceptions only offer what(),
    // read in the local 8-bit encoding.
    const auto *ex = dynamic_cast<const Exception *>(&e);
    ErrorMsg((ex ? ex->Message : QString::fromLocal8Bit(e.what())) + QLatin1Char(' ') + LNGErrorCreateConfiguration);
  }
  // Released on both paths, after success and after an error, so that none of the files stays in
  // use.
  DumpIniFileHKCU.reset();
  DumpIniFileHKLM.reset();
  DumpIniFileAllUsers.reset();
  return s;
}

void TFKonfiguration::BDumpClick() {
  const QString text = getDumpText();
  const QString path = TempDir + QStringLiteral("Configuration.ini");
  if (text.isEmpty() || !QFileInfo(path).isFile() || !Host.OpenFile)
    return;
  // The file holds only the user part. It is opened to get a document under that path, whose text
  // is then replaced by the whole report; the events in between let the editor finish opening.
  Host.OpenFile(path);
  QCoreApplication::processEvents();
  if (Host.ReplaceDocumentText)
    Host.ReplaceDocumentText(path, text);
}
