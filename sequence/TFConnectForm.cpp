/*
 * Runs the dialog in which a message gets its kind and text, or is turned or deleted. A caller
 * prepares it with init, calls Run, and after an accepting result fetches the choice with
 * getConnectionAttributes. The list rows carry the kind as a number in their user data, which both
 * the delegate that paints them and the final read use, so captions can change with the language
 * without disturbing the kind. One instance serves the whole program, so init has to undo what the
 * previous message left behind.
 */
#include "sequence/TFConnectForm.h"

#include "sequence/SequenceConfig.h"
#include "sequence/SequenceImages.h"
#include "sequence/core/TSequenceDiagram.h"

#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>

TFConnectForm *FConnectForm = nullptr;
std::function<int(TFConnectForm &)> TFConnectForm::RunHook;

namespace {
// Each kind with its picture before the caption.
class TKindDelegate : public QStyledItemDelegate {
public:
  // The flag is held by reference to the dialog's own member, so a style change reaches the
  // delegate with a mere repaint.
  TKindDelegate(QObject *parent, const bool &dark) : QStyledItemDelegate(parent), dark_(dark) {}
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const int kind = index.data(Qt::UserRole).toInt();
    p->drawPixmap(option.rect.left(), option.rect.top(), SequenceKindPicture(kind, dark_));
    p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    // The caption starts after the 52 pixels of the picture and a gap of 8, and those 60 are taken
    // off its width.
    p->drawText(QRect(option.rect.left() + 52 + 8, option.rect.top(), option.rect.width() - 60, option.rect.height()),
                Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
  }
  // The row is as high as the picture, 21 pixels; the fixed list height in the constructor counts
  // on it.
  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(160, 21); }

private:
  const bool &dark_;
};
} // namespace

TFConnectForm::TFConnectForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FConnectForm"));
  setWindowTitle(QStringLiteral("Verbindungstypen"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto *grid = new QGridLayout(this);
  LSelect = new QLabel(QStringLiteral("Bitte auswählen"), this);
  LSelect->setObjectName(QStringLiteral("LSelect"));
  LBConnections = new QListWidget(this);
  LBConnections->setObjectName(QStringLiteral("LBConnections"));
  LBConnections->setItemDelegate(new TKindDelegate(LBConnections, dark_));
  LBConnections->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SL = {QStringLiteral("Synchron"), QStringLiteral("Asynchon"), QStringLiteral("Rückgabe"), QStringLiteral("Erzeugen"),
        QStringLiteral("Schließen")};
  for (int i = 0; i < SL.size(); ++i) {
    auto *item = new QListWidgetItem(SL[i], LBConnections);
    item->setData(Qt::UserRole, i);
  }
  // Five rows of 21 pixels make 105, plus the frame above and below, so the list needs no scroll
  // bar.
  LBConnections->setFixedHeight(5 * 21 + 2 * LBConnections->frameWidth());
  connect(LBConnections, &QListWidget::itemDoubleClicked, this, [this] { done(Accepted); });
  LMessage = new QLabel(QStringLiteral("Nachricht"), this);
  LMessage->setObjectName(QStringLiteral("LMessage"));
  ERelation = new QLineEdit(this);
  ERelation->setObjectName(QStringLiteral("ERelation"));
  ERelation->setFont(QFont(QStringLiteral("Segoe UI")));
  // Makes a button that ends the dialog with its own result code, which exec and therefore Run
  // hand back to the caller.
  auto button = [this](const char *name, const QString &caption, int result) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    return b;
  };
  BOK = button("BOK", QStringLiteral("OK"), Accepted);
  BOK->setDefault(true);
  BTurn = button("BTurn", QStringLiteral("Umdrehen"), mrTurn);
  BDelete = button("BDelete", QStringLiteral("Löschen"), mrDelete);
  BCancel = button("BCancel", QStringLiteral("Abbrechen"), Rejected);
  grid->addWidget(LSelect, 0, 0);
  grid->addWidget(LBConnections, 1, 0, 4, 1);
  grid->addWidget(BOK, 1, 1);
  grid->addWidget(BTurn, 2, 1);
  grid->addWidget(BDelete, 3, 1);
  grid->addWidget(BCancel, 4, 1);
  grid->addWidget(LMessage, 5, 0);
  grid->addWidget(ERelation, 6, 0, 1, 2);
  resize(317, 207);
  SetLanguage();
}

// Translates the controls and then copies the list's captions back into SL, because init rebuilds
// the last two rows from SL and would otherwise bring back the old language. With fewer than five
// rows, as after a self message, SL keeps the captions it had.
void TFConnectForm::SetLanguage() {
  SequenceConfig::SetLanguageInForm(QStringLiteral("Association"), this);
  SequenceConfig::SetLanguageInForm(QStringLiteral("ConnectForm"), this);
  SequenceConfig::SetVistaFonts(this);
  // A language file gives all five captions anew; each item knows its kind again.
  if (LBConnections->count() == 5)
    for (int i = 0; i < 5; ++i) {
      LBConnections->item(i)->setData(Qt::UserRole, i);
      SL[i] = LBConnections->item(i)->text();
    }
}

void TFConnectForm::init(bool IsConnecting, const sequence::TMessage *message, int) {
  // A self message removed creation and close last time: all five come back in their order.
  while (LBConnections->count() > 3)
    delete LBConnections->takeItem(3);
  for (int i = 3; i < 5; ++i) {
    auto *item = new QListWidgetItem(SL[i], LBConnections);
    item->setData(Qt::UserRole, i);
  }
  BTurn->setEnabled(!IsConnecting);
  BDelete->setEnabled(!IsConnecting);
  if (message) {
    ERelation->setText(message->Message);
    // The row number equals the kind's number here, since the five rows have just been put back in
    // order.
    LBConnections->setCurrentRow(int(message->ArrowStyle));
    if (message->isRecursiv()) {
      // Row 4 goes before row 3, because taking row 3 first would move the last one up. A taken
      // item belongs to the caller, hence the delete.
      delete LBConnections->takeItem(4);
      delete LBConnections->takeItem(3);
    }
  } else {
    ERelation->clear();
    LBConnections->setCurrentRow(0);
  }
}

void TFConnectForm::getConnectionAttributes(sequence::TArrowStyle &kind, QString &text) {
  // Without a current row the list reports -1, which is read as the first row.
  const int row = std::max(0, LBConnections->currentRow());
  kind = sequence::TArrowStyle(LBConnections->item(row)->data(Qt::UserRole).toInt());
  if (kind == sequence::TArrowStyle::casClose) {
    QString t = ERelation->text().trimmed();
    if (t.isEmpty())
      t = LNGClose;
    // The completed text is also written back to the field, so a blank close message and the
    // result agree.
    ERelation->setText(t);
  }
  text = ERelation->text();
}

int TFConnectForm::Run() {
  // With a hook set, the dialog is not executed and the hook's return value counts as the result.
  const int result = RunHook ? RunHook(*this) : exec();
  // The anchor holds for one run; left in place, it would also position the dialog for the next
  // message.
  Anchor = QPoint();
  return result;
}

void TFConnectForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
  const QSize bounds = main ? main->size() : (screen() ? screen()->size() : QSize(1024, 768));
  // An anchor of (0, 0) is a null point and counts as not set, so the mouse position is used.
  move(Placement(Anchor.isNull() ? QCursor::pos() : Anchor, size(), bounds));
}

// Both directions are checked separately. With the mouse at (700, 500), a dialog of 317 x 207 and
// bounds of 1024 x 768, the top 525 fits because it ends at 732, but the left 725 would end at
// 1042, so it becomes 1024 - 317 - 25 = 682.
QPoint TFConnectForm::Placement(QPoint mouse, QSize dialog, QSize bounds) {
  int top = mouse.y() + 25, left = mouse.x() + 25;
  if (bounds.height() < top + dialog.height())
    top = bounds.height() - dialog.height() - 25;
  if (bounds.width() < left + dialog.width())
    left = bounds.width() - dialog.width() - 25;
  return QPoint(left, top);
}

// The delegate reads dark_ while painting, so the flag is set before the viewport is asked to
// repaint.
void TFConnectForm::ChangeStyle() {
  dark_ = SequenceConfig::IsDark();
  LBConnections->viewport()->update();
}

// Makes the dialog without a parent on first use; later calls return the same one.
TFConnectForm *ConnectForm() {
  if (!FConnectForm)
    FConnectForm = new TFConnectForm();
  return FConnectForm;
}
