/*
 * Edits the properties of one class-diagram connection in a modal dialog. A use runs in three
 * steps: init fills the controls from a connection or with defaults, ShowModal returns the chosen
 * button, and getConnectionAttributes gathers the controls into a new record. The row in the list
 * of kinds is the numeric arrow style, so the table of kinds, the pictures and the enumeration
 * must keep the same order. The constructor registers the dialog as the shared association dialog,
 * and the destructor withdraws it.
 */
#include "uml/TFAssoziation.h"

#include "config/TRadioGroup.h"
#include "document/IDocumentHost.h"
#include "kivmodel/Components/TConnection.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "uml/UMLConfig.h"
#include "uml/UMLImages.h"

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>

using namespace kiv;

TFAssoziation *FAssoziation = nullptr;
std::function<int(TFAssoziation &)> TFAssoziation::Runner;
// The blanks belong to the marks: the click handlers insert and remove the whole string, so a mark
// whose blanks the user has edited is no longer found.
const QString TFAssoziation::MarkA = QStringLiteral(" \u25C0 ");
const QString TFAssoziation::MarkB = QStringLiteral(" \u25B6 ");

namespace {

// text is the built-in caption in UTF-8, and key is the name under which SetLanguage looks for its
// translation.
struct Kind {
  const char *text, *key;
};

// In the order of the connection kinds.
const Kind Kinds[] = {
    {"Assoziation ungerichtet", "LNGAssociation"},
    {"Assoziation gerichtet", "LNGAssociationDirected"},
    {"Assoziation bidirektional", "LNGAssociationBidirectional"},
    {"Aggregation ", "LNGAggregation"},
    {"Aggregation mit Pfeil", "LNGAggregationArrow"},
    {"Komposition", "LNGComposition"},
    {"Komposition mit Pfeil", "LNGCompositionArrow"},
    {"Vererbung", "LNGExtends"},
    {"Implementiert", "LNGImplements"},
    {"Exemplar von", "LNGInstanceOf"},
    {"Kommentar", "LNGComment"},
};

// Radio items in the group's order ("links oben", "links unten", "rechts oben", "rechts unten")
// and the corner each stands for.
const int CornerOfItem[] = {2, 3, 1, 4};

// Each kind's picture, then its text 8 pixels to the right.
class TKindDelegate : public QStyledItemDelegate {
public:
  TKindDelegate(TFAssoziation *dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &pal = option.palette;
    // The base class's paint is not called, so the background and the selection colour have to be
    // drawn here.
    p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    // The row chooses the picture, so sorting or filtering the list would pair pictures with the
    // wrong kinds.
    const QPixmap pic = UMLAssociationPicture(index.row(), dialog_->DarkPictures());
    p->drawPixmap(option.rect.left(), option.rect.top(), pic);
    p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    p->setFont(option.font);
    const QRect text(option.rect.left() + pic.width() + 8, option.rect.top() + 3, option.rect.width(),
                     option.rect.height() - 3);
    p->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
  }
  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
    return {dialog_->LBAssociations->width(), height};
  }
  // Row height in pixels; SetLanguage replaces it with an even share of the list's height.
  int height = 21;

private:
  TFAssoziation *dialog_;
};

QLabel *Label(QWidget *parent, const char *name, const QString &text, int x, int y) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->move(x, y);
  l->adjustSize();
  return l;
}

QPlainTextEdit *Memo(QWidget *parent, const char *name, int x, int y) {
  auto *m = new QPlainTextEdit(parent);
  m->setObjectName(QString::fromLatin1(name));
  m->setGeometry(x, y, 90, 40);
  return m;
}

QPushButton *Button(QDialog *parent, const char *name, const QString &text, int y, int result) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(230, y, 76, 25);
  // Without this a focused button would become the default one and Enter would press it; BOK is
  // made the default explicitly.
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, parent, [parent, result] { parent->done(result); });
  return b;
}

// A memo holds a role or multiplicity as lines; the record keeps each line ended by CR LF.
void SetLines(QPlainTextEdit *memo, QString text) {
  // Drops one final line break, so that the memo shows no empty last line: "1\r\n*\r\n" becomes
  // "1\n*". LinesText turns that back into the same record text.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n')))
    text.chop(1);
  memo->setPlainText(text);
}

QString LinesText(const QPlainTextEdit *memo) {
  const QString text = memo->toPlainText();
  if (text.isEmpty())
    return QString();
  // The empty piece after a final line break is not a line: "a\n" splits into "a" and "" and gives
  // "a\r\n", not a second empty line. An empty memo has already returned an empty string.
  QStringList lines = text.split(QLatin1Char('\n'));
  if (lines.last().isEmpty())
    lines.removeLast();
  QString out;
  for (const QString &line : lines)
    out += line + QStringLiteral("\r\n");
  return out;
}

} // namespace

TFAssoziation::TFAssoziation(QWidget *AOwner) : QDialog(AOwner) {
  setObjectName(QStringLiteral("FAssoziation"));
  setWindowTitle(QStringLiteral("Verbindungstypen"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  // The controls stand where the design puts them, for a font 11 pixels high.
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  LSelect = Label(this, "LSelect", QStringLiteral("Bitte auswählen"), 8, 8);
  LBAssociations = new QListWidget(this);
  LBAssociations->setObjectName(QStringLiteral("LBAssociations"));
  LBAssociations->setGeometry(8, 32, 217, 236);
  // The view does not take ownership of its delegate; the dialog does, as its parent.
  LBAssociations->setItemDelegate(new TKindDelegate(this));
  LBAssociations->setUniformItemSizes(true);
  LBAssociations->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LBAssociations->setTextElideMode(Qt::ElideRight);
  for (const Kind &k : Kinds)
    LBAssociations->addItem(QString::fromUtf8(k.text));
  connect(LBAssociations, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
  BOK = Button(this, "BOK", QStringLiteral("OK"), 32, mrOk);
  BOK->setDefault(true);
  BTurn = Button(this, "BTurn", QStringLiteral("Umdrehen"), 64, mrYes);
  BDelete = Button(this, "BDelete", QStringLiteral("Löschen"), 96, mrNo);
  BCancel = Button(this, "BCancel", QStringLiteral("Abbrechen"), 128, mrCancel);
  LRoleA = Label(this, "LRoleA", QStringLiteral("Rolle A"), 8, 282);
  MRoleA = Memo(this, "MRoleA", 8, 301);
  LRelation = Label(this, "LRelation", QStringLiteral("Relation"), 136, 282);
  ERelation = new QLineEdit(this);
  ERelation->setObjectName(QStringLiteral("ERelation"));
  ERelation->setGeometry(104, 301, 105, 25);
  CBReadingOrderA = new QCheckBox(this);
  CBReadingOrderA->setObjectName(QStringLiteral("CBReadingOrderA"));
  CBReadingOrderA->setGeometry(104, 328, 49, 17);
  CBReadingOrderB = new QCheckBox(this);
  CBReadingOrderB->setObjectName(QStringLiteral("CBReadingOrderB"));
  CBReadingOrderB->setGeometry(176, 328, 33, 17);
  // Only the user's clicks change the text, never filling the boxes from a connection.
  connect(CBReadingOrderA, &QCheckBox::clicked, this, &TFAssoziation::CBReadingOrderAClick);
  connect(CBReadingOrderB, &QCheckBox::clicked, this, &TFAssoziation::CBReadingOrderBClick);
  LRoleB = Label(this, "LRoleB", QStringLiteral("Rolle B"), 266, 282);
  MRoleB = Memo(this, "MRoleB", 215, 301);
  LMultiplicityA = Label(this, "LMultiplicityA", QStringLiteral("Multiplizität A"), 8, 354);
  MMultiplicityA = Memo(this, "MMultiplicityA", 8, 373);
  LMultiplicityB = Label(this, "LMultiplicityB", QStringLiteral("Multiplizität B"), 230, 354);
  MMultiplicityB = Memo(this, "MMultiplicityB", 215, 373);
  RGRecursivCorner = new TRadioGroup(this);
  RGRecursivCorner->setObjectName(QStringLiteral("RGRecursivCorner"));
  RGRecursivCorner->setTitle(QStringLiteral(" rekursive Beziehung "));
  RGRecursivCorner->setColumns(2);
  RGRecursivCorner->setItems({QStringLiteral("links oben"), QStringLiteral("links unten"),
                              QStringLiteral("rechts oben"), QStringLiteral("rechts unten")});
  RGRecursivCorner->setGeometry(8, 419, 297, 72);
  CBReadingOrderA->setText(QStringLiteral("\u25C0 "));
  CBReadingOrderB->setText(QStringLiteral("\u25B6 "));
  SetHeight(FullHeight);
  SetLanguage();
  ChangeStyle();
  // Comes last, so that whoever fetches the shared dialog finds it fully built.
  SetSharedAssociationDialog(this);
}

// Each pointer is cleared only if it still names this dialog, so destroying a second instance
// leaves the registered one in place.
TFAssoziation::~TFAssoziation() {
  if (SharedAssociationDialog() == this)
    SetSharedAssociationDialog(nullptr);
  if (FAssoziation == this)
    FAssoziation = nullptr;
}

// Needs the list and its TKindDelegate, since the row height is set through a cast of the list's
// delegate. It can run again at any time to change the language.
void TFAssoziation::SetLanguage() {
  UMLConfig::SetLanguageInForm(QStringLiteral("Association"), this);
  const StringList texts = UMLConfig::LanguageSection(QStringLiteral("UML-Popup"));
  // The common texts come along with any section; a file without the kinds keeps the built-in
  // ones rather than an empty list.
  bool any = false;
  for (const Kind &k : Kinds)
    any = any || !texts.Values(QString::fromLatin1(k.key)).isEmpty();
  if (any) {
    // clear() loses the current row, so it is remembered and set again after the refill.
    const int row = LBAssociations->currentRow();
    LBAssociations->clear();
    for (const Kind &k : Kinds)
      LBAssociations->addItem(texts.Values(QString::fromLatin1(k.key)));
    LBAssociations->setCurrentRow(row);
  }
  UMLConfig::SetVistaFonts(this);
  // The items share the list's height.
  static_cast<TKindDelegate *>(LBAssociations->itemDelegate())->height =
      std::max(1, (LBAssociations->height() - 2 * LBAssociations->frameWidth()) / std::max(1, LBAssociations->count()));
  // Makes the view ask for the row height again. With a frame of 1 pixel, a list 236 high and 11
  // kinds, it is 234 / 11 = 21.
  LBAssociations->doItemsLayout();
  // The triangles are the same in each language, so they are set after the translated captions.
  CBReadingOrderA->setText(QStringLiteral("\u25C0 "));
  CBReadingOrderB->setText(QStringLiteral("\u25B6 "));
}

// The delegate asks DarkPictures() while painting, so a new flag needs no more than a repaint of
// the list.
void TFAssoziation::ChangeStyle() {
  FDark = UMLConfig::IsDark();
  LBAssociations->viewport()->update();
}

void TFAssoziation::SetHeight(int h) { setFixedSize(FullWidth, h); }

// The middle between the lower edge of the multiplicity memos and the top of the corner group,
// plus 4: (373 + 40 + 419) / 2 + 4 = 420. The window then ends about where the group begins at
// 419, which hides it.
int TFAssoziation::CompactHeight() const {
  return (MMultiplicityA->y() + MMultiplicityA->height() + RGRecursivCorner->y()) / 2 + 4;
}

// Must run before each ShowModal, since the one dialog keeps the values of its last use. The
// height starts full, and the cases below cut it where no loop corner is to be chosen.
void TFAssoziation::init(bool IsConnecting, TConnection *conn, int SelectedControls) {
  SetHeight(FullHeight);
  // Turning and deleting need a connection that exists already, so both are off while a new one is
  // being made.
  BTurn->setEnabled(!IsConnecting);
  BDelete->setEnabled(!IsConnecting);
  if (IsConnecting)
    SetHeight(CompactHeight());
  if (conn) {
    SetLines(MRoleA, conn->RoleA);
    SetLines(MMultiplicityA, conn->MultiplicityA);
    SetLines(MMultiplicityB, conn->MultiplicityB);
    SetLines(MRoleB, conn->RoleB);
    ERelation->setText(conn->Relation);
    CBReadingOrderA->setChecked(conn->ReadingOrderA);
    CBReadingOrderB->setChecked(conn->ReadingOrderB);
    // Works because the rows stand in the order of the arrow styles; getConnectionAttributes reads
    // the row back the same way.
    LBAssociations->setCurrentRow(int(conn->ArrowStyle));
    if (conn->isRecursiv)
      setCorner(conn->RecursivCorner);
    else
      SetHeight(CompactHeight());
    // No control shows this value; it is kept here so that getConnectionAttributes can hand it
    // back.
    isTurned = conn->isTurned;
  } else {
    for (QPlainTextEdit *m : {MRoleA, MMultiplicityA, MMultiplicityB, MRoleB})
      m->clear();
    ERelation->clear();
    CBReadingOrderA->setChecked(false);
    CBReadingOrderB->setChecked(false);
    LBAssociations->setCurrentRow(0);
    isTurned = false;
    // A single selected box can only be connected to itself, so a loop corner is preset: 1, the
    // upper right.
    if (SelectedControls == 1)
      setCorner(1);
    else
      SetHeight(CompactHeight());
  }
}

// Reads the style anew each time, because the dialog outlives a change of the GUI style.
int TFAssoziation::ShowModal() {
  ChangeStyle();
  int result = Runner ? Runner(*this) : exec();
  // Closing the window is a cancel.
  return result == QDialog::Rejected ? int(mrCancel) : result;
}

// Escape and the window's close button both end in reject, so exec() returns the same value for
// them as for BCancel.
void TFAssoziation::reject() { done(mrCancel); }

// Allocates a new record on each call and keeps no pointer to it, so the caller has to take it
// over. It changes nothing in the edited connection.
TConnectionAttributes *TFAssoziation::getConnectionAttributes() {
  auto *a = new TConnectionAttributes;
  const int row = LBAssociations->currentRow();
  // Without a current row the index is -1, which the clamp turns into 0, the undirected
  // association.
  a->ArrowStyle = TkivConnectionArrowStyle(std::clamp(row, 0, int(asComment)));
  a->RoleA = LinesText(MRoleA);
  a->MultiplicityA = LinesText(MMultiplicityA);
  a->MultiplicityB = LinesText(MMultiplicityB);
  a->RoleB = LinesText(MRoleB);
  a->Relation = ERelation->text();
  a->ReadingOrderA = CBReadingOrderA->isChecked();
  a->ReadingOrderB = CBReadingOrderB->isChecked();
  a->RecursivCorner = getCorner();
  a->isTurned = isTurned;
  a->isEdited = true;
  a->Visible = true;
  return a;
}

// Translates the group's item order into the corner numbers: item 0 "links oben" is corner 2, item
// 2 "rechts oben" is corner 1. Without a choice it gives 0.
int TFAssoziation::getCorner() const {
  const int i = RGRecursivCorner->ItemIndex();
  return i >= 0 && i < 4 ? CornerOfItem[i] : 0;
}

// The reverse lookup: corner 1 is found at item 2. A number that is not in the table, such as 0,
// leaves -1, for no item.
void TFAssoziation::setCorner(int i) {
  int item = -1;
  for (int k = 0; k < 4; ++k)
    if (CornerOfItem[k] == i)
      item = k;
  RGRecursivCorner->setItemIndex(item);
}

void TFAssoziation::CBReadingOrderAClick() {
  QString text = ERelation->text();
  if (CBReadingOrderA->isChecked())
    text = MarkA + text;
  else if (const qsizetype at = text.indexOf(MarkA); at >= 0)
    text.remove(at, MarkA.size());
  ERelation->setText(text);
}

void TFAssoziation::CBReadingOrderBClick() {
  QString text = ERelation->text();
  if (CBReadingOrderB->isChecked())
    text += MarkB;
  else if (const qsizetype at = text.indexOf(MarkB); at >= 0)
    text.remove(at, MarkB.size());
  ERelation->setText(text);
}

void TFAssoziation::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Near the mouse, kept inside the main window's size (the screen's without one).
  QSize limit;
  // With neither a main window nor a screen, limit stays at -1 x -1; both checks below then apply
  // and the dialog ends up at 0, 0.
  if (QWidget *main = DocumentHost()->MainWindow())
    limit = main->size();
  else if (QScreen *s = screen())
    limit = s->availableSize();
  const QPoint cursor = QCursor::pos();
  // With a limit of 800 and a dialog 420 high, a mouse at y = 700 gives 725; 725 + 420 is too
  // much, so the top becomes 800 - 420 - 25 = 355.
  int top = cursor.y() + 25, left = cursor.x() + 25;
  if (top + height() > limit.height())
    top = limit.height() - height() - 25;
  if (left + width() > limit.width())
    left = limit.width() - width() - 25;
  // A main window smaller than the dialog would push it off the screen.
  move(std::max(0, left), std::max(0, top));
}
