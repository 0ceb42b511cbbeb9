/*
 * Turns the entities of a box into its lines of text. A name, attribute or operation label builds
 * its caption in EntityChange, which its constructor calls once and the model calls again after
 * Listen. SetCaption measures the text through Resize and has the box grow when a line already
 * laid out becomes wider. Painting reads colours and settings afresh, so measuring and drawing
 * must agree on font and icon space, or a text may leave its border.
 */
#include "kivmodel/Components/TRtfdCustomLabel.h"
#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TObjekt.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

namespace kiv {

namespace {

// The brightest channel decides, so pure blue counts as light. A negative value is first resolved
// to a plain colour by the round trip through QColor.
bool IsLight(TColor c) {
  if (c < 0)
    c = QColorToTColor(TColorToQColor(c));
  return std::max({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}) > 128;
}

QString TypeText(const TClassifier *c) { return TVisibilityLabel::IntegerInsteadOfInt(c->GetShortType()); }

// The name without package and outer classes.
QString WithoutOuterAndPackage(QString name) {
  int dollar = name.indexOf('$');
  if (dollar >= 0)
    name = name.mid(dollar + 1);
  int lt = name.indexOf('<');
  // The search runs backwards from '<' so that dots inside type arguments are left alone:
  // java.util.List<a.B> has '<' at 14 and the dot at 9, which gives List<a.B>.
  int dot = name.lastIndexOf('.', lt >= 0 ? lt : -1);
  if (dot >= 0)
    name = name.mid(dot + 1);
  return name;
}

int FontPixelHeight(const QFont &f) { return QFontInfo(f).pixelSize(); }

} // namespace

// ---- base ----

TRtfdCustomLabel::TRtfdCustomLabel(TRtfdBox *aOwner, TModelEntity *aEntity) : TBoxChild(aOwner), Entity(aEntity) {
  Font = aOwner->font();
  Height = FontPixelHeight(Font);
  TakeStyleColors();
}

TRtfdCustomLabel::~TRtfdCustomLabel() {
  if (FListening && Entity)
    Entity->RemoveListener(this);
}

// The flag keeps a repeated call from registering the label twice and tells the destructor whether
// there is a registration to undo.
void TRtfdCustomLabel::Listen() {
  if (Entity && !FListening) {
    Entity->AddListener(this);
    FListening = true;
  }
}

void TRtfdCustomLabel::TakeStyleColors() {
  TStyleColors c = DiagramColors();
  BGColor = c.BG;
  FGColor = c.FG;
}

// A text already measured is skipped. Callers whose font or extents may have changed under the
// same text clear FCaption first to force a new measurement.
void TRtfdCustomLabel::SetCaption(const QString &text) {
  if (text == FCaption && FTextWidth != 0)
    return;
  FCaption = text;
  // A text that grows after its box laid out its lines (an operation that gets its parameters
  // once it is shown) widens the box, so that the text stays inside its border.
  const int laidOut = Width;
  Resize();
  if (Owner && laidOut > 0 && Width > laidOut) {
    const int grow = Width - laidOut;
    // WidenBy adds the growth to this line too, so the old width is restored first. Laid out at
    // 100 and measured at 130, the label goes back to 100 and reaches 130 through WidenBy;
    // otherwise the 30 pixels would count twice.
    Width = laidOut;
    Owner->WidenBy(grow);
  }
}

// The width is the text plus 16 pixels, plus room for the visibility picture (ShowIcons 0) or sign
// (ShowIcons 1).
void TRtfdCustomLabel::Resize() {
  QFontMetrics fm(MeasureFont());
  int w = fm.horizontalAdvance(FCaption) + 16;
  int icons = Owner->ShowIcons();
  if (icons == 0)
    w += 16;
  else if (icons == 1)
    w += fm.horizontalAdvance(QStringLiteral("+ "));
  FTextWidth = w;
  QFontMetrics plain(Font);
  // An empty caption is measured as two spaces, so its line keeps a height.
  int h = MeasureText(Font, FCaption.isEmpty() ? QStringLiteral("  ") : FCaption).height();
  (void)plain;
  // Uses the old Width and therefore precedes its assignment: Left 10, Width 50 and a new width of
  // 70 give Left -10, and the right edge stays at 60.
  if (FAlignment == taRightJustify)
    Left += Width - w;
  Width = w;
  Height = h;
}

void TRtfdCustomLabel::PaintText(TDiagramPainter &painter, const TRect &r) {
  unsigned align = FAlignment == taCenter ? dtCenter : FAlignment == taRightJustify ? dtRight : dtLeft;
  painter.DrawText(r, FCaption, align | dtSingleLine | dtNoPrefix);
}

// Taking the colours here lets a changed style show without rebuilding the label. The text area
// ends ShadowWidth early, so the shadow does not count when text is centred.
void TRtfdCustomLabel::Paint(TDiagramPainter &painter) {
  TakeStyleColors();
  painter.SetFont(Font);
  painter.SetFontColor(FGColor);
  if (FTransparent)
    painter.ClearBrush();
  else
    painter.SetBrush(BGColor);
  PaintText(painter, {Left, Top, Left + Width - UMLSettings().ShadowWidth, Top + Height});
}

// ---- names ----

TRtfdStereotype::TRtfdStereotype(TRtfdBox *aOwner, TModelEntity *aEntity, const QString &aCaption)
    : TRtfdCustomLabel(aOwner, aEntity) {
  FAlignment = taCenter;
  SetCaption(QStringLiteral("<<") + aCaption + QStringLiteral(">>"));
}

TRtfdClassName::TRtfdClassName(TRtfdBox *aOwner, TModelEntity *aEntity) : TRtfdCustomLabel(aOwner, aEntity) {
  Font.setBold(true);
  if (aEntity->IsAbstract())
    Font.setItalic(true);
  FAlignment = taCenter;
  QString simple = WithoutOuterAndPackage(aEntity->Name());
  // TypeParameter must be set before EntityChange, which picks its layout by it. The length leaves
  // out '<' and the closing '>': List<T> has size 7 and lt 4, so one character, T, is taken.
  int lt = simple.indexOf('<');
  if (lt >= 0 && simple.size() - lt - 2 >= 0)
    TypeParameter = simple.mid(lt + 1, simple.size() - lt - 2);
  Listen();
  EntityChange(aEntity);
}

bool TRtfdClassName::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterClassListener; }

// With a type parameter shown separately, the caption loses its <...> part and the strip gets a
// text such as T: String. Otherwise the name stays whole, and zero extents tell Resize and Paint
// that there is no strip.
void TRtfdClassName::EntityChange(TModelEntity *) {
  if (!TypeParameter.isEmpty() && UMLSettings().ShowClassparameterSeparately) {
    const QString &binding = Owner->TypeBinding();
    TypeAndBinding = binding.isEmpty() ? TypeParameter : TypeParameter + QStringLiteral(": ") + binding;
    QFont plain = Font;
    plain.setBold(false);
    plain.setItalic(false);
    int w = QFontMetrics(plain).horizontalAdvance(TypeAndBinding);
    // The extents are set before SetCaption because Resize adds 2 * FExtentY to the height. A
    // strip text 40 pixels wide gives FTextWidthParameter 48 and FExtentX 24.
    FTextWidthParameter = w + 8;
    FExtentX = (w + 8) / 2;
    FExtentY = FontPixelHeight(Font);
    QString text = WithoutOuterAndPackage(Entity->Name());
    // Cutting up to the last '>' copes with nested arguments: Map<K, List<V>> becomes Map.
    int lt = text.indexOf('<'), gt = text.lastIndexOf('>');
    if (lt >= 0 && gt >= lt)
      text.remove(lt, gt - lt + 1);
    int dots = text.indexOf(QStringLiteral("..."));
    if (dots >= 0)
      text = text.left(dots);
    FCaption.clear();
    SetCaption(text);
  } else {
    FTextWidthParameter = FExtentX = FExtentY = 0;
    TModelEntity *shown = Owner->Frame ? Owner->Frame->ShownPackage() : nullptr;
    // An entity of the package on display goes without its package prefix.
    QString text = (shown && shown == Entity->Owner()) ? Entity->Name() : Entity->Fullname();
    text.replace('$', '.');
    FCaption.clear();
    SetCaption(text);
  }
}

void TRtfdClassName::Resize() {
  TRtfdCustomLabel::Resize();
  Height += 2 * FExtentY;
}

void TRtfdClassName::Paint(TDiagramPainter &painter) {
  if (FExtentY == 0 && FExtentX == 0) {
    TRtfdCustomLabel::Paint(painter);
    return;
  }
  TakeStyleColors();
  const int sw = UMLSettings().ShadowWidth;
  QFont f = Font;
  f.setBold(true);
  f.setItalic(Entity->IsAbstract());
  painter.SetFont(f);
  TColor textColor = FGColor;
  // Light text on a light head would be hard to read, so the background colour takes its place.
  if (IsLight(Owner->LastFillColor) && IsLight(FGColor))
    textColor = BGColor;
  painter.SetFontColor(textColor);
  if (FTransparent)
    painter.ClearBrush();
  else
    painter.SetBrush(BGColor);
  painter.DrawText({Left, Top + 2 * FExtentY, Left + Width - FExtentX - sw, Top + Height}, FCaption,
                   dtCenter | dtSingleLine | dtNoPrefix);
  // The dashed strip with the type parameter, right-aligned at the box's client edge.
  QFont plain = Font;
  plain.setBold(false);
  plain.setItalic(false);
  painter.SetFont(plain);
  painter.SetFontColor(FGColor);
  painter.SetBrush(BGColor);
  painter.SetPen(FGColor, 1, TPenStyle::psDash);
  // The strip's coordinates are the label's own, measured from the box's right edge.
  const int bR = Owner->width();
  // The strip takes the upper 60 percent: Height 40 gives 24. With a box 200 wide and
  // FTextWidthParameter 48 it runs from Left + 140 to Left + 192.
  const int hh = RoundEven(Height * 0.6);
  painter.Rectangle(Left + bR - FTextWidthParameter - 12, Top, Left + bR - 8, Top + hh);
  painter.DrawText({Left + bR - FTextWidthParameter - 14, Top + (hh - FExtentY) / 2 - 2, Left + bR - 6, Top + hh},
                   TypeAndBinding, dtCenter | dtSingleLine | dtNoPrefix);
  // Replaces the dashed pen, so that later painting does not inherit it.
  painter.SetPen(FGColor);
}

TRtfdObjectName::TRtfdObjectName(TRtfdBox *aOwner, TModelEntity *aEntity) : TRtfdCustomLabel(aOwner, aEntity) {
  Font.setBold(true);
  if (UMLSettings().ObjectUnderline)
    Font.setUnderline(true);
  FAlignment = taCenter;
  Listen();
  EntityChange(aEntity);
}

bool TRtfdObjectName::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterObjektListener; }

// An entity that is no TObjekt gets an empty type name. ObjectCaption 0 gives "name: Type", 1 the
// full name, other values ": Type".
void TRtfdObjectName::EntityChange(TModelEntity *) {
  auto *o = dynamic_cast<TObjekt *>(Entity);
  QString generic = o ? o->GenericName() : QString();
  QString text;
  switch (UMLSettings().ObjectCaption) {
  case 0:
    text = Entity->Name() + QStringLiteral(": ") + generic;
    break;
  case 1:
    text = Entity->Fullname();
    break;
  default:
    text = QStringLiteral(": ") + generic;
    break;
  }
  text.replace('$', '.');
  SetCaption(text);
}

void TRtfdObjectName::Paint(TDiagramPainter &painter) {
  TakeStyleColors();
  painter.SetFont(Font);
  painter.SetFontColor(IsLight(Owner->LastFillColor) && IsLight(FGColor) ? BGColor : FGColor);
  if (FTransparent)
    painter.ClearBrush();
  else
    painter.SetBrush(BGColor);
  PaintText(painter, {Left, Top, Left + Width - UMLSettings().ShadowWidth, Top + Height});
}

TRtfdInterfaceName::TRtfdInterfaceName(TRtfdBox *aOwner, TModelEntity *aEntity) : TRtfdCustomLabel(aOwner, aEntity) {
  Font.setBold(true);
  FAlignment = taCenter;
  Listen();
  EntityChange(aEntity);
}

bool TRtfdInterfaceName::Supports(TListenerIdentity id) const {
  return id == TListenerIdentity::IAfterInterfaceListener;
}

void TRtfdInterfaceName::EntityChange(TModelEntity *) {
  TModelEntity *shown = Owner->Frame ? Owner->Frame->ShownPackage() : nullptr;
  SetCaption((shown && shown == Entity->Owner()) ? Entity->Name() : Entity->Fullname());
}

TRtfdUnitPackageName::TRtfdUnitPackageName(TRtfdBox *aOwner, TModelEntity *aEntity)
    : TRtfdCustomLabel(aOwner, aEntity), P(dynamic_cast<TUnitPackage *>(aEntity)) {
  Font.setBold(true);
  FAlignment = taCenter;
  Listen();
  EntityChange(aEntity);
}

bool TRtfdUnitPackageName::Supports(TListenerIdentity id) const {
  return id == TListenerIdentity::IAfterUnitPackageListener;
}

void TRtfdUnitPackageName::EntityChange(TModelEntity *) { SetCaption(Entity->Name()); }

// ---- attributes and operations ----

QString TVisibilityLabel::IntegerInsteadOfInt(const QString &s) {
  // The match is exact, so int[] stays as it is.
  if (UMLSettings().IntegerInsteadofInt && s == QLatin1String("int"))
    return QStringLiteral("Integer");
  return s;
}

// Lets Resize measure with the feature's bold and italic; an underline adds no width and is left
// out.
QFont TVisibilityLabel::MeasureFont() const {
  QFont f = Font;
  if (DrawnBold())
    f.setBold(true);
  if (DrawnItalic())
    f.setItalic(true);
  return f;
}

void TVisibilityLabel::Resize() { TRtfdCustomLabel::Resize(); }

QFont TVisibilityLabel::TextFont() const {
  QFont f = Font;
  if (DrawnStatic()) {
    // Static features are underlined only; an association stays bold, as it was measured.
    f.setBold(false);
    f.setItalic(false);
    f.setStrikeOut(false);
    f.setUnderline(true);
  } else {
    f.setItalic(DrawnItalic());
  }
  if (DrawnBold())
    f.setBold(true);
  return f;
}

// Package access replaces the public mark alone. The second comparison covers operations, whose
// picture indices lie 4 above those of attributes.
bool TVisibilityLabel::PackageMarked() const {
  const int idx = PictureIndex();
  return Entity && Entity->PackageAccess() && (idx == viPublic || idx == viPublic + 4);
}

QString TVisibilityLabel::Sign() const {
  if (PackageMarked())
    return QStringLiteral("~ ");
  static const char *signs[] = {"- ", "# ", "+ ", "", "", "", "", "", "c "};
  const int idx = PictureIndex();
  // Indices 4 to 7 fold onto 0 to 3, so 6 reads the same sign as 2. PictureIndex has to stay
  // within 0 to 8, the bounds of the table.
  return QString::fromLatin1(signs[idx >= 4 && idx < 8 ? idx - 4 : idx]);
}

void TVisibilityLabel::Paint(TDiagramPainter &painter) {
  TakeStyleColors();
  const int idx = PictureIndex();
  const QFont f = TextFont();
  painter.SetFontColor(FGColor);
  painter.SetBrush(BGColor);
  const TRect r = BoundsRect();
  int textX = r.Left + 4;
  switch (Owner->ShowIcons()) {
  case 0:
    // The pictures have none for package access: its sign stands in their place.
    if (PackageMarked()) {
      painter.SetFont(Font);
      painter.TextOut(r.Left + 4, r.Top, QStringLiteral("~"));
    } else {
      painter.Painter().drawImage(QPoint(r.Left + 4, r.Top + Height / 2 - 5),
                                  VisibilityPicture(idx, !DiagramStyle().IsSystemStyle()));
    }
    // A margin of 4, the picture's 12 pixels and a gap of 4; Resize reserves the room for it.
    textX = r.Left + 20;
    break;
  case 1: {
    const QString sign = Sign();
    QFont fixed = Font;
    fixed.setBold(false);
    fixed.setItalic(false);
    fixed.setUnderline(false);
    fixed.setFixedPitch(true);
    painter.SetFont(fixed);
    if (!sign.isEmpty())
      painter.TextOut(r.Left + 4, r.Top, sign);
    // The advance is that of one sample sign, even when the actual sign is empty, so the captions
    // start in one column.
    textX = r.Left + 4 + QFontMetrics(fixed).horizontalAdvance(QStringLiteral("+ "));
    break;
  }
  default:
    break;
  }
  painter.SetFont(f);
  painter.TextOut(textX, r.Top, FCaption);
}

// The detail grows with m. For add with a: int and b: String returning boolean, with
// StartWithDatatype and IntegerInsteadofInt off, 0 gives add, 1 add: boolean, 2 add(...): boolean,
// 3 add(int, String): boolean and 4 add(a: int, b: String): boolean. Parameters without a type are
// left out.
QString OperationText(const TOperation *O, int m) {
  const TUMLSettings &st = UMLSettings();
  QString s = O->Name();
  if (m > 1) {
    s += '(';
    int counted = 0;
    for (TModelEntity *e : O->Parameters()) {
      auto *p = static_cast<TParameter *>(e);
      if (!p->TypeClassifier())
        continue;
      QString type = TypeText(p->TypeClassifier());
      if (m == 2)
        ++counted;
      else if (m == 3)
        s += type + QStringLiteral(", ");
      else if (st.StartWithDatatype)
        s += type + ' ' + p->Name() + QStringLiteral(", ");
      else
        s += p->Name() + QStringLiteral(": ") + type + QStringLiteral(", ");
    }
    if (m == 2 && counted > 0)
      s += QStringLiteral("...");
    if (s.endsWith(QStringLiteral(", ")))
      s.chop(2);
    s += ')';
  }
  // The type is joined on after the parentheses are closed, so that it can stand before or behind
  // the complete signature. A constructor without a return value gets no void.
  if (m > 0) {
    if (O->ReturnValue()) {
      QString type = TypeText(O->ReturnValue());
      s = st.StartWithDatatype ? type + ' ' + s : s + QStringLiteral(": ") + type;
    } else if (O->OperationType() != otConstructor && st.UseVoid) {
      s = st.StartWithDatatype ? QStringLiteral("void ") + s : s + QStringLiteral(": void");
    }
  }
  return s;
}

// An attribute of an object shows its value whatever m is. Elsewhere the value needs a static
// attribute, a type and an m other than 0, as in MAX: int = 10.
QString AttributeText(const TAttribute *A, int m) {
  const TUMLSettings &st = UMLSettings();
  if (A->Owner() && A->Owner()->InheritsFrom(ClassOf<TObjekt>()))
    return A->Name() + QStringLiteral(" = ") + A->Value();
  if (A->TypeClassifier() && m != 0) {
    QString type = TypeText(A->TypeClassifier());
    QString s = st.StartWithDatatype ? type + ' ' + A->Name() : A->Name() + QStringLiteral(": ") + type;
    if (A->Static() && !A->Value().isEmpty())
      s += QStringLiteral(" = ") + A->Value();
    return s;
  }
  return A->Name();
}

TRtfdOperation::TRtfdOperation(TRtfdBox *aOwner, TModelEntity *aEntity)
    : TVisibilityLabel(aOwner, aEntity), O(static_cast<TOperation *>(aEntity)) {
  // These calls belong in this constructor and not in a base one, because measuring asks
  // DrawnItalic, which reads O.
  Listen();
  EntityChange(aEntity);
}

bool TRtfdOperation::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterOperationListener; }

void TRtfdOperation::EntityChange(TModelEntity *) {
  Font.setBold(false);
  Font.setItalic(false);
  Font.setUnderline(false);
  Font.setStrikeOut(false);
  FGColor = DiagramColors().FG;
  if (O->IsAbstract())
    Font.setItalic(true);
  // An operation that turns abstract keeps its text but may need another width, so the measurement
  // is forced.
  FCaption.clear();
  SetCaption(OperationText(O, Owner->ShowParameter()));
}

// Operations use 4 above their visibility, which selects circles where attributes get squares; 8
// is the constructor's own symbol.
int TRtfdOperation::PictureIndex() const {
  if (O->OperationType() == otConstructor && !UMLSettings().ConstructorWithVisibility)
    return 8;
  return int(O->Visibility()) + 4;
}

bool TRtfdOperation::DrawnItalic() const { return O->IsAbstract(); }

bool TRtfdOperation::DrawnStatic() const { return O->Static(); }

TRtfdAttribute::TRtfdAttribute(TRtfdBox *aOwner, TModelEntity *aEntity)
    : TVisibilityLabel(aOwner, aEntity), A(static_cast<TAttribute *>(aEntity)) {
  Listen();
  EntityChange(aEntity);
}

bool TRtfdAttribute::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterAttributeListener; }

void TRtfdAttribute::EntityChange(TModelEntity *) {
  FCaption.clear();
  SetCaption(AttributeText(A, Owner->ShowParameter()));
}

int TRtfdAttribute::PictureIndex() const { return int(A->Visibility()); }

// MeasureFont and TextFont both ask this, so a bold attribute is also measured in bold.
bool TRtfdAttribute::DrawnBold() const { return UMLSettings().RelationshipAttributesBold && A->Connected(); }

bool TRtfdAttribute::DrawnStatic() const { return A->Static(); }

// ---- pictures ----

QImage VisibilityPicture(int index, bool dark) {
  static QImage cache[2][9];
  if (index < 0 || index > 8)
    index = 8;
  QImage &img = cache[dark ? 1 : 0][index];
  if (!img.isNull())
    return img;
  img = QImage(12, 12, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  static const QColor colors[] = {QColor(200, 40, 40), QColor(230, 170, 0), QColor(30, 150, 60), QColor(40, 90, 200)};
  QColor outline = dark ? QColor(230, 230, 230) : QColor(40, 40, 40);
  p.setPen(outline);
  if (index == 8) {
    p.setBrush(QColor(120, 120, 120));
    p.drawEllipse(QRect(1, 1, 9, 9));
    p.setPen(Qt::white);
    p.drawLine(4, 3, 4, 7);
    p.drawLine(4, 3, 7, 3);
    p.drawLine(4, 7, 7, 7);
  } else if (index < 4) {
    p.setBrush(colors[index]);
    p.drawRect(QRect(2, 2, 7, 7));
  } else {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colors[index - 4]);
    p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
  }
  return img;
}

} // namespace kiv
