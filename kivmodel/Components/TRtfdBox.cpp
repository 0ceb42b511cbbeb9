/*
 * Builds, sizes and paints the boxes that stand on the diagram canvas for classes, interfaces,
 * objects and packages. A changed display option ends in RefreshEntities, which throws the child
 * labels away, makes new ones from the entity and the current settings, and sizes the box to them.
 * Painting draws shadow, body and head first and the labels over them, or copies the image that
 * makeBitmap left. The order in which labels are added matters to painting too: PaintFrame finds
 * the head's height and the dividing line by child index. The derived constructors do the first
 * rebuild, once their own fields are set.
 */
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdCustomLabel.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TObjekt.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "util/Paths.h"
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

namespace kiv {

// Intensity runs from 0 (white) to 10 (black), and values beyond that are clamped. For 4, 255 -
// 102 = 153 goes into all three colour bytes, giving 0x999999.
TColor ShadowGrey(int intensity) {
  int g = 255 - RoundEven(intensity * 25.5);
  g = std::clamp(g, 0, 255);
  return g | (g << 8) | (g << 16);
}

// A path that names a .class file counts as valid only if a .pas file of the same name exists;
// other paths pass without a look at the disk. PaintFrame colours the head by the result.
bool IsValidClassPath(const QString &path) {
  if (!path.contains(QLatin1String(".class")))
    return true;
  return QFileInfo(ChangeFileExt(path, QStringLiteral(".pas"))).isFile();
}

namespace {

// Ends the type-binding edit on Enter.
class TBindingEdit : public QLineEdit {
public:
  TBindingEdit(QWidget *parent, TRtfdBox *box) : QLineEdit(parent), box_(box) {}

protected:
  void keyReleaseEvent(QKeyEvent *e) override {
    QLineEdit::keyReleaseEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
      box_->CloseEdit();
  }

private:
  TRtfdBox *box_;
};

} // namespace

// ---- TRtfdBox ----

TRtfdBox::TRtfdBox(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility)
    : TPanelTransparent(aOwner), Entity(aEntity), Frame(aFrame), FCanvas(aOwner) {
  // The editor is a child of the canvas, not of the box, so it can reach beyond the box's edges.
  // That is why its geometry is in canvas coordinates and the destructor deletes it itself.
  FETypeBinding = new TBindingEdit(aOwner, this);
  FETypeBinding->hide();
  FMinVisibility = aMinVisibility;
  if (aFrame)
    setFont(aFrame->DiagramFont());
  resize(185, 41);
  QSize client = aFrame ? aFrame->FrameClientSize() : QSize(0, 0);
  int r = int(QRandomGenerator::global()->bounded(50)), s = int(QRandomGenerator::global()->bounded(50));
  // Centred in the frame, then shifted by -25 to 24 pixels each way so that new boxes do not cover
  // each other exactly. With a client width of 985, x is 400 - 25 + s, which lies between 375 and
  // 424.
  move((client.width() - width()) / 2 + s - 25, (client.height() - height()) / 2 + r - 25);
  ChangeStyle();
}

TRtfdBox::~TRtfdBox() {
  FChildren.clear();
  delete FETypeBinding;
}

void TRtfdBox::SetMinVisibility(int Value) {
  if (Value != FMinVisibility) {
    FMinVisibility = Value;
    RefreshEntities();
  }
}

void TRtfdBox::SetShowParameter(int Value) {
  if (Value != FShowParameter) {
    FShowParameter = Value;
    RefreshEntities();
  }
}

void TRtfdBox::SetSortOrder(int Value) {
  if (Value != FSortOrder) {
    FSortOrder = Value;
    RefreshEntities();
  }
}

void TRtfdBox::SetShowIcons(int Value) {
  if (Value != FShowIcons) {
    FShowIcons = Value;
    RefreshEntities();
  }
}

void TRtfdBox::SetShowView(int Value) {
  if (Value != FShowView) {
    FShowView = Value;
    RefreshEntities();
  }
}

void TRtfdBox::SetTypeBinding(const QString &Value) {
  if (Value != FTypeBinding) {
    FTypeBinding = Value;
    RefreshEntities();
  }
}

// An unchanged value returns early, so the markers are drawn or removed once per change. The box
// repaints as well, because one marker overlaps its shadow corner.
void TRtfdBox::SetSelected(bool Value) {
  if (Value == FSelected)
    return;
  FSelected = Value;
  if (FCanvas)
    FCanvas->DrawMarkers(GetBoundsRect(), Value);
  update();
}

// The box in canvas coordinates without its shadow. At (100, 50) with size 185 x 41 and a shadow
// of 3 this gives 100, 50, 282, 88.
TRect TRtfdBox::GetBoundsRect() const {
  const int sw = UMLSettings().ShadowWidth;
  return {x(), y(), x() + width() - sw, y() + height() - sw};
}

// The box in its own coordinates, shadow included, but without the strip of FExtentX on the right
// that RefreshEntities adds for the type parameter.
TRect TRtfdBox::MyGetClientRect() const { return {0, 0, width() - FExtentX, height()}; }

// Writes the fields directly instead of through the setters, each of which would rebuild the
// labels; here one rebuild at the end serves them all. The font has to be set before it, since the
// box is sized by the text widths. A FontSize of 0 or less keeps the size of aFont.
void TRtfdBox::SetParameters(int aShowParameter, int aSortOrder, int aShowIcons, int FontSize, const QString &Fontname,
                             const QFont &aFont, const QString &aTypeBinding) {
  QFont f = aFont;
  if (FontSize > 0)
    f.setPointSize(FontSize);
  f.setFamily(Fontname);
  setFont(f);
  FShowParameter = aShowParameter;
  FSortOrder = aSortOrder;
  FShowIcons = aShowIcons;
  FTypeBinding = aTypeBinding;
  RefreshEntities();
}

// Also false for a null entity and for one that is not a class, as the cast then yields null.
bool TRtfdBox::isJUnitTestclass() const {
  auto *c = dynamic_cast<TClass *>(Entity);
  return c && c->isJUnitTestClass();
}

void TRtfdBox::ChangeStyle() {
  TStyleColors c = DiagramColors();
  BGColor = c.BG;
  FGColor = c.FG;
  update();
}

// The cached image shows the old labels, so it goes with them. Until makeBitmap runs again the box
// is painted directly.
void TRtfdBox::ClearChildren() {
  FChildren.clear();
  FBitmap.reset();
  FBitmapOK = false;
}

void TRtfdBox::WidenBy(int grow) {
  for (const auto &c : FChildren)
    c->Width += grow;
  resize(width() + grow, height());
  update();
}

// The canvas is told first, while the box still has its old place and size. The box is left
// hidden: the caller has to show it again if it was visible before.
void TRtfdBox::BeginRebuild() {
  if (parentWidget() && FCanvas)
    FCanvas->ClearMarkerAndConnections(this);
  hide();
  ClearChildren();
}

// Paints the box once into an image that later paints copy. The canvas calls it when an unselected
// box is pressed, before selecting it. An existing image is kept, so only ClearChildren makes room
// for a new one.
void TRtfdBox::makeBitmap() {
  if (FBitmap)
    return;
  FBitmapOK = false;
  FBitmap = std::make_unique<QImage>(size(), QImage::Format_ARGB32_Premultiplied);
  FBitmap->fill(Qt::transparent);
  QPainter p(FBitmap.get());
  TDiagramPainter painter(p);
  painter.SetFont(font());
  // With FBitmapOK still false, PaintBox takes the full path and sets the flag at its end.
  PaintBox(painter);
}

// Draws sw nested outlines, each one pixel further in, whose colour goes from near the background
// to the full foreground. With sw 4, background 255 and foreground 0, the steps are 191, 128, 64
// and 0. Square boxes get only the right and bottom edges, rounded ones whole round rectangles
// filled with the brush the caller set.
void TRtfdBox::PaintShadow(TDiagramPainter &painter, bool rounded, int sw, const TRect &R) {
  if (sw == 0)
    return;
  const QColor bg = TColorToQColor(BGColor), fg = TColorToQColor(FGColor);
  const TColor brush = painter.BrushColor();
  for (int i = 1; i <= sw; ++i) {
    auto mix = [&](int b, int f) { return RoundEven(b + double(i) * (f - b) / sw); };
    TColor c = mix(bg.red(), fg.red()) | (mix(bg.green(), fg.green()) << 8) | (mix(bg.blue(), fg.blue()) << 16);
    painter.SetPen(c, 2);
    if (rounded) {
      painter.SetBrush(brush);
      painter.RoundRect(R.Left + i, R.Top + i, R.Right - i, R.Bottom - i, 16 - i, 16 - i);
    } else {
      painter.Polyline({{R.Right - sw, R.Top + i},
                        {R.Right - i, R.Top + i},
                        {R.Right - i, R.Bottom - i},
                        {R.Left + i, R.Bottom - i},
                        {R.Left + i, R.Bottom - sw}});
    }
  }
  // Puts the pen back to one pixel wide; the colour stays that of the last step, so the caller
  // sets its own next.
  painter.SetPen(painter.PenColor(), 1);
}

void TRtfdBox::PaintFrame(TDiagramPainter &painter) {
  const TUMLSettings &st = UMLSettings();
  const bool isObject = dynamic_cast<TRtfdObject *>(this) != nullptr;
  const bool classLike = dynamic_cast<TRtfdClass *>(this) || dynamic_cast<TRtfdInterface *>(this);
  const bool valid = classLike && IsValidClassPath(GetPathname());
  const int sw = st.ShadowWidth;
  const TRect R = MyGetClientRect();
  // hh is the height of the head. A stereotype's height is counted twice, the second time for the
  // name below it: with a border of 1 and labels of 20 the head is 26 high, or 46 with a
  // stereotype. FExtentY is taken off because the head starts that much lower.
  int hh = BorderWidth() + 5;
  if (!FChildren.empty()) {
    hh += FChildren[0]->Height;
    if (dynamic_cast<TRtfdStereotype *>(FChildren[0].get()))
      hh += FChildren[0]->Height;
  }
  hh -= FExtentY;
  if (FSelected) {
    // The canvas's markers reach into the box at the shadow corner.
    const int w = width() - sw, h = height() - sw, m = TKivConnectPanel::MarkerSize;
    painter.SetBrush(FGColor);
    for (TRect q : {TRect{-m, -m, 0, 0}, TRect{w, -m, w + m, 0}, TRect{w, h, w + m, h + m}, TRect{-m, h, 0, h + m}})
      painter.FillRect(q);
  }
  const bool rounded = (isObject && st.ObjectHead == 1) || (classLike && st.ClassHead == 1);
  painter.SetBrush(ShadowGrey(st.ShadowIntensity));
  // The shadow is painted before body and head, which then cover all of it but the strip at the
  // right and bottom.
  PaintShadow(painter, rounded, sw, {R.Left + sw, R.Top + sw + FExtentY, R.Right, R.Bottom});
  painter.SetPen(FGColor);
  painter.SetBrush(BGColor);
  // The rounded foot is a round rectangle whose upper half is covered by the square body. The
  // body's bottom edge would cut across it, so that line is painted over in the background colour,
  // one pixel short at each side to keep the outline. With R.Bottom 103, sw 3 and hh 26, the foot
  // spans 74 to 100 and row 86 is wiped.
  if (isObject && st.ObjectFooter == 1) {
    painter.RoundRect(R.Left, R.Bottom - sw - hh, R.Right - sw, R.Bottom - sw, 16, 16);
    painter.Rectangle(R.Left, R.Top + hh - 1, R.Right - sw, R.Bottom - sw - hh / 2);
    const int y = R.Bottom - sw - hh / 2 - 1;
    painter.SetPen(BGColor);
    painter.Line({R.Left + 1, y}, {R.Right - sw - 1, y});
    painter.SetPen(FGColor);
  } else if (hh + sw < R.Bottom) {
    // Starts one pixel above the head's end, so that head and body share one border line. A box
    // with no room below its head gets no body.
    painter.Rectangle(R.Left, R.Top + FExtentY + hh - 1, R.Right - sw, R.Bottom - sw);
  }
  TColor head = isObject ? st.ObjectColor : (valid || FLocked) ? BGColor : st.InvalidClassColor;
  painter.SetBrush(head);
  LastFillColor = head;
  const int T = R.Top + FExtentY;
  if (rounded) {
    painter.RoundRect(R.Left, T, R.Right - sw, T + hh, 16, 16);
    // Squares off the lower half of the round head. The fill also wipes the outline there, so the
    // polyline draws the left, bottom and right edges again.
    painter.FillRect({R.Left, T + hh / 2, R.Right - sw, T + hh});
    painter.Polyline({{R.Left, T + hh / 2},
                      {R.Left, T + hh - 1},
                      {R.Right - sw - 1, T + hh - 1},
                      {R.Right - sw - 1, T + hh / 2 - 1}});
  } else {
    painter.Rectangle(R.Left, T, R.Right - sw, T + hh);
  }
  if (isObject && st.ObjectFooter == 1)
    painter.SetPen(clGray);
  if (classLike || (isObject && st.ShowObjectsWithMethods)) {
    int y = FExtentY;
    // Index of the first label after the name and the first separator; a stereotype in front
    // shifts it by one. This relies on the order in which RefreshEntities adds the labels.
    size_t i = (dynamic_cast<TRtfdInterface *>(this) || isJUnitTestclass()) ? 3 : 2;
    while (i < FChildren.size() && dynamic_cast<TRtfdAttribute *>(FChildren[i].get()))
      y += FChildren[i++]->Height;
    // Only the separator after the attributes gets a line here; the first one lies under the
    // head's border. With hh 26, no FExtentY, two attributes of 15 and a separator of 8, the line
    // is at 8 + 26 + 30 - 1 = 63.
    if (i < FChildren.size() && dynamic_cast<TRtfdSeparator *>(FChildren[i].get())) {
      const int yy = FChildren[i]->Height + hh + y - 1;
      painter.Line({R.Left, yy}, {R.Right - sw, yy});
    }
  }
}

void TRtfdBox::PaintBox(TDiagramPainter &painter) {
  if (FBitmap && FBitmapOK && !FPainting) {
    painter.Painter().drawImage(0, 0, *FBitmap);
    // Selecting does not renew the image, so the marker at the lower right corner is added on top.
    // The other three markers lie outside the box.
    if (FSelected) {
      const int sw = UMLSettings().ShadowWidth, w = width() - sw, h = height() - sw, m = TKivConnectPanel::MarkerSize;
      painter.SetBrush(FGColor);
      painter.FillRect({w, h, w + m, h + m});
    }
    return;
  }
  FPainting = true;
  PaintFrame(painter);
  for (const auto &child : FChildren)
    child->Paint(painter);
  FPainting = false;
  // FBitmap is created only in makeBitmap, which paints into it at once, so a full paint that
  // finds it set has just filled it.
  if (FBitmap)
    FBitmapOK = true;
}

void TRtfdBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  TDiagramPainter painter(p);
  painter.SetFont(font());
  PaintBox(painter);
}

void TRtfdBox::mouseDoubleClickEvent(QMouseEvent *event) { DoDblClick(event->position().toPoint()); }

// pos is in the box's own coordinates. The upper right corner, where the type parameter stands,
// opens the binding editor; the rest of the box goes to the canvas for editing. With width 200,
// FExtentX 20 and FExtentY 8, the corner is x above 148 and y below 20.
void TRtfdBox::DoDblClick(QPoint pos) {
  if (UMLSettings().ShowClassparameterSeparately && !TypeParameter.isEmpty() && pos.x() > width() - 2 * FExtentX - 12 &&
      pos.y() < 2 * FExtentY + 4) {
    OpenTypeBindingEdit();
    return;
  }
  if (FCanvas)
    FCanvas->EditBox(this);
}

void TRtfdBox::OpenTypeBindingEdit() {
  if (!FETypeBinding)
    return;
  if (FCanvas)
    if (TManagedObject *m = FCanvas->FindManagedControl(this))
      m->SetSelected(false);
  // FinishTypeBindingEdit cuts this prefix off by its length, so the two characters of the
  // separator here and the 2 there must change together.
  FETypeBinding->setText(TypeParameter + QStringLiteral(": ") + FTypeBinding);
  FETypeBinding->setFont(font());
  // The editor is a sibling of the box, hence the box's own position in x and y.
  FETypeBinding->setGeometry(x() + width() - 2 * FExtentX - 6, y() + 6, 2 * FExtentX + 50, 2 * FExtentY - 4);
  FETypeBinding->show();
  FETypeBinding->setCursorPosition(int(FETypeBinding->text().size()));
  FETypeBinding->setFocus();
}

QLineEdit *TRtfdBox::TypeBindingEdit() const { return FETypeBinding.data(); }

// Does nothing while the editor is hidden, so it can be called again after the edit has ended.
void TRtfdBox::CloseEdit() {
  if (!FETypeBinding || FETypeBinding->isHidden())
    return;
  FinishTypeBindingEdit();
}

void TRtfdBox::FinishTypeBindingEdit() {
  // Cuts by count, not by content: with type parameter "T", "T: Integer" loses three characters
  // and leaves "Integer". A text no longer than the prefix leaves an empty binding.
  QString text = FETypeBinding->text().mid(TypeParameter.size() + 2);
  FETypeBinding->hide();
  SetTypeBinding(text);
  if (FCanvas)
    FCanvas->SetIsModified(true);
}

// ---- class, interface and object boxes ----

TRtfdClassName *TRtfdFeatureBox::ClassNameLabel() const {
  for (const auto &c : FChildren)
    if (auto *n = dynamic_cast<TRtfdClassName *>(c.get()))
      return n;
  return nullptr;
}

namespace {

// Collects the members to list, in the given order. Above viPrivate they are filtered by class and
// visibility; otherwise the whole list is taken and cls plays no part. A null list gives an empty
// result, and the entities stay owned by the model.
std::vector<TModelEntity *> Choose(IModelIteratorPtr list, TModelEntityClass cls, int minVisibility, int order) {
  std::vector<TModelEntity *> out;
  if (!list)
    return out;
  std::unique_ptr<TModelIterator> it;
  if (minVisibility > viPrivate)
    it = std::make_unique<TModelIterator>(*list, cls, TVisibility(minVisibility), TIteratorOrder(order), false);
  else
    it = std::make_unique<TModelIterator>(*list, TIteratorOrder(order));
  while (it->HasNext())
    out.push_back(it->Next());
  return out;
}

} // namespace

void TRtfdFeatureBox::RefreshEntities() {
  // A hidden box is rebuilt too (it stays hidden): shown again later, it must not keep labels in
  // the font or with the members it had when it was hidden.
  const bool hidden = !IsVisibleFlag(this);
  // Hides the box, so the hidden flag has to be read before this call.
  BeginRebuild();
  const TUMLSettings &st = UMLSettings();
  const bool isObject = IsObjectBox();
  auto *classifier = dynamic_cast<TClassifier *>(Entity);
  const bool isInterface = dynamic_cast<TInterface *>(Entity) != nullptr;
  const bool isClass = dynamic_cast<TClass *>(Entity) != nullptr && !isObject;
  int h = 2 * BorderWidth() + 2;
  // The box takes ownership of the label, and h gathers the heights from which the box is sized at
  // the end.
  auto add = [&](TBoxChild *c) {
    FChildren.emplace_back(c);
    h += c->Height;
  };
  if (isInterface)
    add(new TRtfdStereotype(this, nullptr, QStringLiteral("interface")));
  else if (isClass && isJUnitTestclass())
    add(new TRtfdStereotype(this, nullptr, QStringLiteral("JUnit Testclass")));
  TRtfdClassName *nameLabel = nullptr;
  if (isObject)
    add(new TRtfdObjectName(this, Entity));
  else if (isInterface)
    add(new TRtfdInterfaceName(this, Entity));
  else
    add(nameLabel = new TRtfdClassName(this, Entity));
  if (nameLabel) {
    FExtentX = nameLabel->ExtentX();
    FExtentY = nameLabel->ExtentY();
    TypeParameter = nameLabel->TypeParameter;
  }
  std::vector<TModelEntity *> attrs, ops;
  if (classifier) {
    attrs = Choose(classifier->GetAttributes(), ClassOf<TAttribute>(), FMinVisibility, FSortOrder);
    TClassifier *opsOf = classifier;
    // An object lists the operations of its type, which may be null; then it has none to show. The
    // static cast relies on object boxes being made only for TObjekt entities.
    if (isObject)
      opsOf = static_cast<TObjekt *>(classifier)->getTyp();
    if (opsOf)
      ops = Choose(opsOf->GetOperations(), ClassOf<TOperation>(), FMinVisibility, FSortOrder);
  }
  if (!attrs.empty() || !ops.empty() || st.ShowEmptyRects)
    add(new TRtfdSeparator(this));
  for (TModelEntity *a : attrs)
    if (!(isObject && a->Static()))
      add(new TRtfdAttribute(this, a));
  const bool listOps = !isObject || st.ShowObjectsWithMethods;
  if (listOps && ((!attrs.empty() && !ops.empty()) || st.ShowEmptyRects))
    add(new TRtfdSeparator(this));
  if (listOps)
    for (TModelEntity *o : ops)
      add(new TRtfdOperation(this, o));
  const int sw = st.ShadowWidth;
  // The labels get the width of the widest text, but at least 150.
  int W = 150;
  for (const auto &c : FChildren)
    W = std::max(W, c->TextWidth());
  if (nameLabel && !TypeParameter.isEmpty() && W - FExtentX < W / 4) {
    FExtentX += W / 4 - (W - FExtentX);
    nameLabel->SetExtentX(FExtentX);
  }
  int y = 4;
  for (const auto &c : FChildren) {
    c->Left = 4;
    c->Top = y;
    // Only the class name's label reaches over the extra strip for the type parameter. With W 160,
    // FExtentX 20 and a shadow of 3 the box becomes 183 wide, while the frame still ends at 160.
    c->Width = c.get() == nameLabel ? W + FExtentX : W;
    y += c->Height;
  }
  if (nameLabel)
    W += FExtentX;
  resize(W + sw, h + sw);
  // Shown only after the resize, so the box reappears at its final size.
  if (!hidden)
    show();
  update();
}

TRtfdClass::TRtfdClass(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility)
    : TRtfdFeatureBox(aOwner, aEntity, aFrame, aMinVisibility) {
  FShowStatic = true;
  if (auto *c = dynamic_cast<TClassifier *>(aEntity))
    Pathname = c->Pathname;
  PopupMenu = aFrame ? aFrame->PopMenuClass() : nullptr;
  // The entity now holds a pointer to this box, so the destructor has to remove it; the entity
  // must therefore outlive the box.
  aEntity->AddListener(this);
  const TUMLSettings &st = UMLSettings();
  // Set directly, as the setters would rebuild each time. The visibility filter of the settings
  // replaces the aMinVisibility handed to the base class.
  FShowParameter = st.DiShowParameter;
  FSortOrder = st.DiSortOrder;
  FShowIcons = st.DiShowIcons;
  FMinVisibility = st.DiVisibilityFilter;
  RefreshEntities();
}

TRtfdClass::~TRtfdClass() { Entity->RemoveListener(this); }

bool TRtfdClass::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterClassListener; }

TRtfdInterface::TRtfdInterface(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility)
    : TRtfdFeatureBox(aOwner, aEntity, aFrame, aMinVisibility) {
  if (auto *c = dynamic_cast<TClassifier *>(aEntity))
    Pathname = c->Pathname;
  aEntity->AddListener(this);
  PopupMenu = aFrame ? aFrame->PopMenuClass() : nullptr;
  RefreshEntities();
}

TRtfdInterface::~TRtfdInterface() { Entity->RemoveListener(this); }

bool TRtfdInterface::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterInterfaceListener; }

TRtfdObject::TRtfdObject(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility)
    : TRtfdFeatureBox(aOwner, aEntity, aFrame, aMinVisibility) {
  FShowStatic = false;
  aEntity->AddListener(this);
  const TUMLSettings &st = UMLSettings();
  FSortOrder = st.DiSortOrder;
  FMinVisibility = st.DiVisibilityFilter;
  FShowIcons = st.ObjectsWithoutVisibility ? 2 : st.DiShowIcons;
  RefreshEntities();
}

TRtfdObject::~TRtfdObject() { Entity->RemoveListener(this); }

bool TRtfdObject::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterObjektListener; }

// Empty for an object without a type.
QString TRtfdObject::getClassname() const {
  auto *o = dynamic_cast<TObjekt *>(Entity);
  return o && o->getTyp() ? o->getTyp()->Name() : QString();
}

TRtfdUnitPackage::TRtfdUnitPackage(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame,
                                   int aMinVisibility)
    : TRtfdBox(aOwner, aEntity, aFrame, aMinVisibility), P(dynamic_cast<TUnitPackage *>(aEntity)) {
  RefreshEntities();
}

// A package has a single label and a fixed height of 45. The width stays as it is, and the box is
// not hidden during the rebuild as the feature boxes are.
void TRtfdUnitPackage::RefreshEntities() {
  ClearChildren();
  auto *label = new TRtfdUnitPackageName(this, Entity);
  label->Left = 4;
  label->Top = 4;
  label->Width = width();
  FChildren.emplace_back(label);
  resize(width(), 45);
  update();
}

} // namespace kiv
