/*
 * Runs two dialogs that each read one number from an editable combo box and leave the result in a
 * public field for the caller. Key presses are caught by an event filter on the combo box and its
 * line edit, and passed to a key handler that validates the entry, adds it to the list and closes
 * the dialog. The line dialog reads decimal numbers and leaves other typing alone, while the
 * Unicode dialog reads hexadecimal ones, filters each typed key and also accepts a pick from the
 * list. The result field is set before the dialog closes, and a refused entry leaves it unchanged.
 */
#include "editor/TFGotoLine.h"

#include "config/Configured.h"
#include "editor/TFSearch.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

// The filter sits on both the combo box and its line edit, as a key can arrive at either.
TFGotoLine::TFGotoLine(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FGotoLine"));
  setWindowTitle(QStringLiteral("Zeilennummer"));
  LGoto = new QLabel(QStringLiteral("Gehe zu Zeile"), this);
  LGoto->setObjectName(QStringLiteral("LGoto"));
  CBLinenumber = NewHistoryComboBox(this, "CBLinenumber");
  CBLinenumber->installEventFilter(this);
  CBLinenumber->lineEdit()->installEventFilter(this);
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(LGoto);
  layout->addWidget(CBLinenumber, 1);
  Configured::SetVistaFonts(this);
  SetLanguage();
}

void TFGotoLine::SetLanguage() {
  Configured::SetLanguageInForm(QStringLiteral("GotoLine"), this);
  // Fitted after the translation, because the needed width depends on the translated texts.
  FitFixedSize(this, QSize(183, 40));
}

void TFGotoLine::CBLinenumberKeyPress(int key) {
  if (key == Qt::Key_Escape) {
    done(QDialog::Rejected);
    return;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter)
    return;
  const QString text = CBLinenumber->currentText().trimmed();
  // Empty text fails the conversion too, so Enter on an empty box does nothing.
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok)
    return;
  Line = n;
  // A text already listed is not added again. Otherwise it goes before the first larger number: 12
  // entered into 5, 20 stops at index 1 and gives 5, 12, 20.
  if (CBLinenumber->findText(text) < 0) {
    int at = 0;
    while (at < CBLinenumber->count() && CBLinenumber->itemText(at).toInt() <= n)
      ++at;
    CBLinenumber->insertItem(at, text);
  }
  CBLinenumber->setCurrentText(text);
  done(QDialog::Accepted);
}

bool TFGotoLine::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      CBLinenumberKeyPress(key);
      // Swallowing the key keeps the combo box and the dialog's own Enter and Escape handling from
      // acting on it a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TFUnicode::TFUnicode(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FUnicode"));
  setWindowTitle(QStringLiteral("Unicode"));
  LUnicode = new QLabel(QStringLiteral("U+"), this);
  LUnicode->setObjectName(QStringLiteral("LUnicode"));
  CBUnicode = NewHistoryComboBox(this, "CBUnicode");
  CBUnicode->installEventFilter(this);
  CBUnicode->lineEdit()->installEventFilter(this);
  // The signal comes only from a choice by the user, so setCurrentIndex in the key handler does
  // not trigger a second close.
  connect(CBUnicode, qOverload<int>(&QComboBox::activated), this, &TFUnicode::CBUnicodeSelect);
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(LUnicode);
  layout->addWidget(CBUnicode, 1);
  setFixedSize(sizeHint().expandedTo(QSize(108, 36)));
  FitWidthToCaption(this);
}

bool TFUnicode::CBUnicodeKeyPress(int key, const QString &typed) {
  if (key == Qt::Key_Escape) {
    done(No);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    const QString text = CBUnicode->currentText().trimmed();
    bool ok = false;
    // "20AC" gives 0x20AC, the euro sign. "1F600" is refused, as a QChar holds a single 16-bit
    // unit.
    const uint code = text.toUInt(&ok, 16);
    if (!ok || code > 0xFFFF) {
      QApplication::beep();
      done(No);
      return true;
    }
    UnicodeChar = QChar(char16_t(code));
    CBUnicode->insertItem(0, text);
    CBUnicode->setCurrentIndex(0);
    done(QDialog::Accepted);
    return true;
  }
  // Only hexadecimal digits, and four at most; every other key is dropped.
  const QChar c = typed.isEmpty() ? QChar() : typed[0];
  // isDigit also accepts digits of other scripts, which the test for codes below 128 then shuts
  // out. False lets the line edit insert the character; with four characters already there the key
  // is dropped.
  const bool hex = c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
  if (hex && c.unicode() < 128 && CBUnicode->currentText().size() != 4)
    return false;
  return true;
}

// An entry that is no valid code is ignored and the dialog stays open, unlike with Enter.
void TFUnicode::CBUnicodeSelect(int index) {
  if (index < 0)
    return;
  bool ok = false;
  const uint code = CBUnicode->itemText(index).toUInt(&ok, 16);
  if (!ok || code > 0xFFFF)
    return;
  UnicodeChar = QChar(char16_t(code));
  done(QDialog::Accepted);
}

bool TFUnicode::eventFilter(QObject *watched, QEvent *event) {
  // The keys reach the combo box, which has the focus and hands them to its line edit itself;
  // a key sent to the line edit directly comes here too.
  if (event->type() == QEvent::KeyPress && (watched == CBUnicode || watched == CBUnicode->lineEdit())) {
    auto *e = static_cast<QKeyEvent *>(event);
    // Tested before the digit filter, which would drop the shortcut. The clipboard replaces the
    // whole entry unfiltered and is checked only on Enter.
    if (e->matches(QKeySequence::Paste) || (e->key() == Qt::Key_V && (e->modifiers() & Qt::ControlModifier))) {
      CBUnicode->setCurrentText(QGuiApplication::clipboard()->text());
      return true;
    }
    // Arrow keys move in the box.
    if (e->text().isEmpty() && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter && e->key() != Qt::Key_Escape)
      return QDialog::eventFilter(watched, event);
    if (e->key() == Qt::Key_Backspace)
      return true;
    return CBUnicodeKeyPress(e->key(), e->text());
  }
  return QDialog::eventFilter(watched, event);
}
