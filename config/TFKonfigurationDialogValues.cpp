// The configuration form and the settings: the fields filled from the settings and read back, and the buttons that
// save, check, help, set the printer macros and translate.
#include "config/TFKonfiguration.h"
#include "config/TFKonfigurationDialog.h"

#include "config/FileAssociations.h"
#include "config/TColorBox.h"
#include "config/TRadioGroup.h"
#include "platform/Dialogs.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"
#include "util/widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QSpinBox>

using F = TSettingsFields;
using namespace ConfigDialog;

namespace {

// The value shown for a field whose items run backwards ("item index = 3 − field").
int shownIndex(const TFieldRow &row, int value) { return row.Max ? row.Max - value : value; }

} // namespace

// ---------------------------------------------------------------- fields and controls

void TFKonfiguration::ModelToView() {
  // ViewToModel reads the bound rows, colours, styles and paths back along the same route. The
  // association boxes and the open command are only shown here; ViewToModel doesn't collect them.
  Dialog &d = dialog();
  for (const Dialog::Bound &b : d.bound) {
    const TFieldRow &row = *b.row;
    std::visit(
        [&](auto f) {
          using Ptr = decltype(f);
          // The type of the member pointer picks the branch at compile time. The casts rely on the
          // row: the bound widget must be of the class its Kind names, as static_cast doesn't
          // check it.
          if constexpr (std::is_same_v<Ptr, bool F::*>) {
            static_cast<QCheckBox *>(b.w)->setChecked(this->*f);
          } else if constexpr (std::is_same_v<Ptr, QString F::*>) {
            if (auto *e = qobject_cast<QLineEdit *>(b.w)) {
              e->setText(this->*f);
            } else {
              auto *c = static_cast<QComboBox *>(b.w);
              // A value in the list selects its item; one the list doesn't offer goes in as free
              // text, so that it is shown and read back instead of being lost.
              const int i = c->findText(this->*f);
              if (i >= 0)
                c->setCurrentIndex(i);
              else
                c->setEditText(this->*f);
            }
          } else {
            const int v = this->*f;
            switch (row.Kind) {
            case TFieldKind::UpDown:
              // QSpinBox clamps to its range: with a range of 1..8 a stored 20 shows as 8, and 8
              // is what ViewToModel reads back.
              static_cast<QSpinBox *>(b.w)->setValue(v);
              break;
            case TFieldKind::Number:
              static_cast<QLineEdit *>(b.w)->setText(QString::number(v));
              break;
            case TFieldKind::Items:
              static_cast<QComboBox *>(b.w)->setCurrentIndex(v);
              break;
            case TFieldKind::Radio:
              // With Max 3 a field value of 1 selects item 2, and ViewToModel turns 2 back into 1
              // by the same subtraction. With Max 0 the value is the item index itself.
              static_cast<TRadioGroup *>(b.w)->setItemIndex(shownIndex(row, v));
              break;
            case TFieldKind::Colour:
              static_cast<TColorBox *>(b.w)->setSelected(v);
              break;
            default:
              break;
            }
          }
        },
        row.Field);
  }
  d.CBNoActiveLineColor->setChecked(NoActiveLineColor);
  // clNone is no colour the box could offer, so red is proposed for the case that the user unticks
  // CBNoActiveLineColor.
  d.CBActiveLineColor->setSelected(ActiveLineColor == clNone ? clRed : ActiveLineColor);
  d.CBActiveLineColor->setEnabled(!NoActiveLineColor);
  // Cleared first, as a second fill would otherwise list the styles twice.
  d.CBGUIStyles->clear();
  d.CBGUIStyles->addItems(ReadGUIStyleNames());
  d.CBGUIStyles->setCurrentText(ActiveStyleName());
  d.CBEditorStyles->clear();
  for (const QString &style : ReadEditorStyleNames())
    d.CBEditorStyles->addItem(EditorStyleShown(style));
  d.CBEditorStyles->setCurrentText(EditorStyleShown(EditorStyle));
  ShortenPath(d.EKeyboardFile, KeyboardFile);
  ShortenPath(d.ELanguage, PathAsStored(QStringLiteral("Options"), QStringLiteral("Language"), Languagefile));
  ShortenPath(d.ETempFolder, TempDirWithUsername);
  const QStringList extensions = FileAssociations::BoxExtensions();
  // Box i stands for extension i, so both lists must keep the same order, and there must not be
  // more boxes than extensions.
  for (int i = 0; i < d.associationBoxes.size(); ++i)
    d.associationBoxes.at(i)->setChecked(IsAssociatedWithMe(extensions.at(i)));
  d.EKVAssociation->setText(GetRegisteredOpenCommand());
}

// Returns false with no setting changed when a number field doesn't parse; BSaveClick then leaves
// the dialog open. On true the settings hold the form's values, but writing them out is left to
// the caller.
bool TFKonfiguration::ViewToModel() {
  Dialog &d = dialog();
  // every number first: a wrong one changes nothing
  for (const Dialog::Bound &b : d.bound) {
    if (b.row->Kind != TFieldKind::Number)
      continue;
    auto *e = static_cast<QLineEdit *>(b.w);
    bool ok = false;
    // Only ok counts here; the value is read in the second pass. An empty text, "12a", "3.5" and a
    // number too large for int all fail.
    e->text().toInt(&ok, 10);
    if (!ok) {
      const int page = b.row->Page;
      // The page has to be in front before its edit can take the focus; selecting the text lets
      // the user type over it.
      ShowPage(page);
      e->setFocus();
      e->selectAll();
      ErrorMsg(QStringLiteral("\"%1\" ist kein gültiger Integerwert.").arg(e->text()));
      return false;
    }
  }
  for (const Dialog::Bound &b : d.bound) {
    const TFieldRow &row = *b.row;
    std::visit(
        [&](auto f) {
          using Ptr = decltype(f);
          if constexpr (std::is_same_v<Ptr, bool F::*>) {
            this->*f = static_cast<QCheckBox *>(b.w)->isChecked();
          } else if constexpr (std::is_same_v<Ptr, QString F::*>) {
            if (auto *e = qobject_cast<QLineEdit *>(b.w))
              this->*f = e->text();
            else
              this->*f = static_cast<QComboBox *>(b.w)->currentText();
          } else {
            int &v = this->*f;
            switch (row.Kind) {
            case TFieldKind::UpDown:
              v = static_cast<QSpinBox *>(b.w)->value();
              break;
            case TFieldKind::Number:
              // Can't fail any more: the first loop has parsed the same text.
              v = static_cast<QLineEdit *>(b.w)->text().toInt();
              break;
            case TFieldKind::Items:
              v = static_cast<QComboBox *>(b.w)->currentIndex();
              break;
            case TFieldKind::Radio:
              v = shownIndex(row, static_cast<TRadioGroup *>(b.w)->ItemIndex());
              break;
            case TFieldKind::Colour:
              v = static_cast<TColorBox *>(b.w)->Selected();
              break;
            default:
              break;
            }
          }
        },
        row.Field);
  }
  NoActiveLineColor = d.CBNoActiveLineColor->isChecked();
  ActiveLineColor = NoActiveLineColor ? clNone : d.CBActiveLineColor->Selected();
  GUIStyle = d.CBGUIStyles->currentText();
  if (Host.ChangeStyle && GUIStyle != ActiveStyleName())
    Host.ChangeStyle(GUIStyle);
  EditorStyle = EditorStyleStored(d.CBEditorStyles->currentText());
  KeyboardFile = ExtendPath(d.EKeyboardFile);
  // Has to be compared with the old Languagefile before that is overwritten, or
  // LanguagefileChanged would never become true.
  const QString language = ExtendPath(d.ELanguage);
  LanguagefileChanged = PortApp(language) != PortApp(Languagefile); // "languages/x.ini" is the same file
  Languagefile = language;
  QString temp = ExtendPath(d.ETempFolder);
  if (!temp.endsWith(QLatin1Char('/')))
    temp += QLatin1Char('/');
  // TempDirWithUsername keeps the user name placeholder for the settings and the form, while
  // TempDir is the expanded folder the program works with.
  TempDirWithUsername = temp;
  TempDir = ProgramTempFolder(ExpandUserName(temp));
  return true;
}

// ---------------------------------------------------------------- buttons

void TFKonfiguration::BSaveClick() {
  if (!ViewToModel())
    return;
  try {
    WaitCursor wait;
    ModelToRegistry();
    // Read back after writing, so that the settings in memory match what was stored.
    RegistryToModel();
  } catch (...) {
    // A failed save closes the dialog too, and the caller gets the exception. The wait cursor has
    // already ended, as leaving the try block destroys it.
    done(QDialog::Accepted);
    throw;
  }
  if (Host.UpdateMenuItems)
    Host.UpdateMenuItems();
  done(QDialog::Accepted);
}

void TFKonfiguration::BCancelClick() { reject(); }

void TFKonfiguration::BCheckClick() { CheckAllFilesAndFolders(); }

QString TFKonfiguration::GetConfigurationAddress(const QString &s) const {
  return QStringLiteral("https://www.velmora.org/fach/informatik/") +
         (isGerman() ? QStringLiteral("velmd.html/doku.php?id=de:konfiguration#")
                     : QStringLiteral("velmd.html/doku.php?id=en:configuration#")) +
         s;
}

void TFKonfiguration::DoHelp(const QString &Datei) {
  if (Host.CallHelp)
    Host.CallHelp(Datei);
}

void TFKonfiguration::BHelpClick() {
  const int node = SelectedNode();
  if (node < 0)
    return;
  const TTreeNode &n = TreeNodes().at(node);
  // A node without a help topic gives an empty anchor, so the address ends in "#" and names the
  // page as a whole.
  const char *anchor = isGerman() ? n.GermanAnchor : n.OtherAnchor;
  DoHelp(GetConfigurationAddress(anchor ? QString::fromUtf8(anchor) : QString()));
}

// An empty name or one not among the installed printers leaves the current printer and
// SelectedPrinter as they are.
void TFKonfiguration::SetPrinter(const QString &s) {
  if (s.isEmpty())
    return;
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  for (int i = 0; i < printers.size(); ++i)
    if (printers.at(i).printerName() == s) {
      SetPrinterByIndex(i);
      SelectedPrinter = s;
      return;
    }
}

// The two "#" divide the text into left, centre and right parts. First the missing ones are added,
// then the macro goes to the end of the part that alignment names. For "a#b#c" and macro M: 0
// gives "aM#b#c", 1 gives "a#bM#c", 2 gives "a#b#cM".
QString TFKonfiguration::InsertMacro(const QString &text, const QString &macro, int alignment) {
  QString s = text;
  qsizetype p1 = s.indexOf(QLatin1Char('#'));
  qsizetype p2;
  if (p1 < 0) {
    // Text without "#" becomes the centre part: "abc" turns into "#abc#", with p1 = 0 and p2 = 4.
    s = QLatin1Char('#') + s + QLatin1Char('#');
    p1 = 0;
    p2 = s.size() - 1;
  } else {
    p2 = s.indexOf(QLatin1Char('#'), p1 + 1);
    if (p2 < 0) {
      if (p1 == 0) {
        s += QLatin1Char('#');
        p2 = s.size() - 1;
      } else {
        // A single "#" further in is taken as the second one: "abc#d" becomes "#abc#d", and the
        // old position 3 moves to p2 = 4.
        s.prepend(QLatin1Char('#'));
        p2 = p1 + 1;
        p1 = 0;
      }
    }
  }
  switch (alignment) {
  case 0:
    s.insert(p1, macro);
    break;
  case 1:
    s.insert(p2, macro);
    break;
  default:
    s += macro;
    break;
  }
  return s;
}

void TFKonfiguration::BTranslateClick() {
  const QString L = ExtendPath(dialog().ELanguage).trimmed();
  if (L.isEmpty() || L.contains(QLatin1String("english")) || L.contains(QLatin1String("deutsch"))) {
    MessageDlg(LNGNothingToTranslate, TMsgDlgType::mtConfirmation, mbOK, TMsgDlgBtn(0), this);
    return;
  }
  const QString E = ExtractFilePath(L) + QStringLiteral("english.ini");
  if (!QFileInfo(E).isFile()) {
    ErrorMsg(QString(LNGFileNotFound).replace(QStringLiteral("%s"), E));
    return;
  }
  // Gives an empty list when the file can't be opened. Line ends are unified and one final newline
  // is dropped, so files with and without it count the same number of lines.
  auto linesOf = [](const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return QStringList();
    QString text = QString::fromUtf8(f.read(16 << 20)); // language files are a few hundred lines
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
      text.chop(1);
    return text.split(QLatin1Char('\n'));
  };
  const QStringList english = linesOf(E), other = linesOf(L);
  // The files are compared line by line with no matching of keys, so line i must mean the same in
  // both.
  if (english.size() != other.size()) {
    QString msg = LNGDifferentNumberOfLines;
    msg.replace(msg.indexOf(QLatin1String("%s")), 2, E);
    msg.replace(msg.indexOf(QLatin1String("%s")), 2, L);
    ErrorMsg(msg);
    return;
  }
  QStringList marked;
  for (int i = 0; i < english.size(); ++i) {
    const QString &e = english.at(i);
    QString t = other.at(i);
    // A section heading is meant to be equal in both files; a different one shows that the lines
    // have drifted apart.
    if (e.startsWith(QLatin1Char('['))) {
      if (t != e)
        t += QString(LNGSectionNotSynchron).replace(QStringLiteral("%s"), E);
    } else if (t == e) {
      t += QStringLiteral("   <== TO TRANSLATE");
    }
    marked << t;
  }
  // The marked lines go to a new editor together with the marker text; the language file itself
  // isn't written here.
  if (Host.NewEditorWithLines)
    Host.NewEditorWithLines(L, marked, QStringLiteral("<== TO TRANSLATE"));
  reject();
}
