/*
 * Puts the question about an existing file on screen and returns the chosen button's result. The
 * constructor builds the controls and gives each button its result; setMessage then fits the box
 * to the text, and ShowModal places it and runs it. setMessage belongs before ShowModal, because
 * the centring uses the size that the text has given the box. resizeEvent and setMessage use the
 * same margins, so the text stays above the button bar in both.
 */
#include "uml/TDlgMessage.h"

#include "platform/Dialogs.h"
#include "platform/widgets/QtDialogService.h"
#include "platform/StringList.h"
#include "uml/UMLConfig.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

std::function<int(TDlgMessage &)> TDlgMessage::Runner;

namespace {
// Room for a button 25 high with 8 pixels above and below it. setMessage reserves this height and
// resizeEvent lays the bar out with it.
constexpr int PanelHeight = 41;
}

TDlgMessage::TDlgMessage(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("DlgMessage"));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  resize(360, 130);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Image1->setGeometry(16, 20, 32, 32);

  LMessage = new QLabel(this);
  LMessage->setObjectName(QStringLiteral("LMessage"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(13);
  LMessage->setFont(f);
  LMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LMessage->move(64, 20);

  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setAutoFillBackground(true);
  QPalette bp = BottomPanel->palette();
  bp.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  BottomPanel->setPalette(bp);
  const auto button = [this](QPushButton *&b, const char *name, const QString &text, int result) {
    b = new QPushButton(text, BottomPanel);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
  };
  button(BOverwrite, "BOverwrite", QStringLiteral("Überschreiben"), mrYes);
  button(BOpen, "BOpen", QStringLiteral("Öffnen"), mrNo);
  button(BCancel, "BCancel", QStringLiteral("Abbrechen"), mrCancel);
  BOverwrite->setDefault(true);

  LNGAlreadyExists = QStringLiteral("existiert schon!");
  LNGInformation = QStringLiteral("Information");
  setLanguage();
  setWindowTitle(LNGInformation);
  UMLConfig::SetVistaFonts(this);
  LMessage->setFont(f); // the message keeps its own font
}

// A text that the language file lacks keeps its present value, so the German defaults must be set
// before the first call.
void TDlgMessage::setLanguage() {
  UMLConfig::SetLanguageInForm(QStringLiteral("DlgMessage"), this);
  for (auto [field, key] :
       {std::pair{&LNGAlreadyExists, "LNGAlreadyExists"}, std::pair{&LNGInformation, "LNGInformation"}}) {
    const QString v = UMLConfig::LanguageTexts().Values(QString::fromLatin1(key));
    if (!v.isEmpty())
      *field = v;
  }
}

namespace {
// Where the box may stand: the screen of its owner, less a margin for the window's frame.
QRect Room(const QWidget *w) {
  // The owner's screen counts because the box itself has not been placed yet; without any screen a
  // fixed area stands in.
  const QScreen *screen = w->parentWidget() ? w->parentWidget()->screen() : w->screen();
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().adjusted(20, 20, -20, -20) : QRect(0, 0, 1024, 768);
}
} // namespace

void TDlgMessage::setMessage(const QString &path) {
  const QString message = QFileInfo(path).fileName() + u'\n' + LNGAlreadyExists;
  const QFontMetrics fm(LMessage->font());
  int textWidth = 0;
  for (const QString &line : message.split(u'\n'))
    textWidth = qMax(textWidth, fm.horizontalAdvance(line));
  // The box widens to the text as far as the screen allows; beyond that the text wraps as the
  // error box's does, and the box grows downwards.
  const QRect room = Room(this);
  // With the label at x = 64 the margin is 74: a text 400 pixels wide asks for a box of 474, while
  // one of 286 or less leaves the width at 360.
  const int margin = LMessage->x() + 10;
  int w = width();
  if (textWidth > w - margin)
    w = qMin(textWidth + margin, qMax(width(), room.width()));
  LMessage->setWordWrap(true);
  LMessage->setText(QtDialogService::Wrappable(message));
  const int textHeight = LMessage->heightForWidth(w - margin);
  // The box does not shrink: a text 32 high needs 20 + 32 + 10 + 41 = 103 and stays at 130. The
  // qMax keeps the upper bound from falling below the lower one on a small screen.
  const int h = qBound(height(), LMessage->y() + textHeight + 10 + PanelHeight, qMax(height(), room.height()));
  resize(w, h);
  LMessage->resize(w - margin, h - PanelHeight - LMessage->y());
}

int TDlgMessage::ShowModal() {
  if (QWidget *o = parentWidget()) {
    // Centred on the owner, but wholly on its screen.
    const QRect room = Room(this);
    QRect r(QPoint(), size());
    r.moveCenter(o->geometry().center());
    // A box larger than the room has no valid upper bound; qMax then pins it to the left edge, and
    // below likewise to the top.
    r.moveLeft(qBound(room.left(), r.left(), qMax(room.left(), room.right() - r.width())));
    r.moveTop(qBound(room.top(), r.top(), qMax(room.top(), room.bottom() - r.height())));
    move(r.topLeft());
  }
  return Runner ? Runner(*this) : exec();
}

void TDlgMessage::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  BottomPanel->setGeometry(0, height() - PanelHeight, width(), PanelHeight);
  // Places the buttons from right to left. With a width of 360 and buttons 90 wide they start at
  // 262, 164 and 66; a longer caption pushes the ones to its left further left.
  int x = width() - 8;
  for (QPushButton *b : {BCancel, BOpen, BOverwrite}) {
    const int w = qMax(90, b->sizeHint().width());
    x -= w;
    b->setGeometry(x, 8, w, 25);
    x -= 8;
  }
  LMessage->resize(width() - LMessage->x() - 10, height() - PanelHeight - LMessage->y());
}
