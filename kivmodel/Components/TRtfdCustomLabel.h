#pragma once
// The lines of text of a diagram box. They are not widgets: the box owns them, lays them out
// and paints them after its frame. Each label that shows a model entity listens to it and
// rewrites (and resizes) itself when the entity changes.
#include "platform/DiagramPainter.h"
#include "kivmodel/Model/IObjectModelListener.h"
#include <QFont>
#include <QRect>
#include <QString>

class TModelEntity;
class TOperation;
class TAttribute;
class TUnitPackage;

namespace kiv {

class TRtfdBox;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A child of a box: a rectangle in the box's coordinates that paints itself.
class TBoxChild {
public:
  explicit TBoxChild(TRtfdBox *aOwner) : Owner(aOwner) {}
  virtual ~TBoxChild() = default;
  TRtfdBox *Owner;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TRect BoundsRect() const { return {Left, Top, Left + Width, Top + Height}; }
  // The width the child needs (0 for a separator).
  virtual int TextWidth() const { return 0; }
  virtual void Paint(TDiagramPainter &painter) {}
};

// The thin gap between compartments; the box draws its line.
class TRtfdSeparator : public TBoxChild {
public:
  explicit TRtfdSeparator(TRtfdBox *aOwner) : TBoxChild(aOwner) { Height = 7; }
};

class TRtfdCustomLabel : public TBoxChild, public IModelEntityListener {
public:
  TRtfdCustomLabel(TRtfdBox *aOwner, TModelEntity *aEntity);
  ~TRtfdCustomLabel() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a) { FAlignment = a; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool t) { FTransparent = t; }
  int TextWidth() const override { return FTextWidth; }
  const QString &Caption() const { return FCaption; }
  // A changed text resizes the label at once.
  void SetCaption(const QString &text);
  QFont Font;
  TModelEntity *Entity = nullptr;
  TColor FGColor = clBlack, BGColor = clWhite;

  bool Supports(TListenerIdentity id) const override { return false; }
  void Change(TModelEntity *Sender) override {}
  void AddChild(TModelEntity *Sender, TModelEntity *NewChild) override {}
  void Remove(TModelEntity *Sender) override {}
  void EntityChange(TModelEntity *Sender) override {}

  void Paint(TDiagramPainter &painter) override;

protected:
  // Registers as listener on the entity (once the subclass answers its identity).
  void Listen();
  virtual QFont MeasureFont() const { return Font; }
  virtual void Resize();
  void TakeStyleColors();
  // The text with the box's right shadow strip left out.
  void PaintText(TDiagramPainter &painter, const TRect &r);

  TAlignment FAlignment = taLeftJustify;
  bool FTransparent = true;
  int FTextWidth = 0;
  QString FCaption;
  bool FListening = false;
};

class TRtfdStereotype : public TRtfdCustomLabel {
public:
  TRtfdStereotype(TRtfdBox *aOwner, TModelEntity *aEntity, const QString &aCaption);
};

class TRtfdClassName : public TRtfdCustomLabel {
public:
  TRtfdClassName(TRtfdBox *aOwner, TModelEntity *aEntity);
  bool Supports(TListenerIdentity id) const override;
  void EntityChange(TModelEntity *Sender) override;
  void Paint(TDiagramPainter &painter) override;
  int TextWidthParameter() const { return FTextWidthParameter; }
  int ExtentX() const { return FExtentX; }
  void SetExtentX(int v) { FExtentX = v; }
  int ExtentY() const { return FExtentY; }
  QString TypeParameter, TypeAndBinding;

private:
  void Resize() override;
  int FTextWidthParameter = 0, FExtentX = 0, FExtentY = 0;
};

class TRtfdObjectName : public TRtfdCustomLabel {
public:
  TRtfdObjectName(TRtfdBox *aOwner, TModelEntity *aEntity);
  bool Supports(TListenerIdentity id) const override;
  void EntityChange(TModelEntity *Sender) override;
  void Paint(TDiagramPainter &painter) override;
};

class TRtfdInterfaceName : public TRtfdCustomLabel {
public:
  TRtfdInterfaceName(TRtfdBox *aOwner, TModelEntity *aEntity);
  bool Supports(TListenerIdentity id) const override;
  void EntityChange(TModelEntity *Sender) override;
};

class TRtfdUnitPackageName : public TRtfdCustomLabel {
public:
  TRtfdUnitPackageName(TRtfdBox *aOwner, TModelEntity *aEntity);
  bool Supports(TListenerIdentity id) const override;
  void EntityChange(TModelEntity *Sender) override;
  TUnitPackage *P = nullptr;
};

// Attributes and operations: a visibility mark (picture, sign or nothing) before the text.
class TVisibilityLabel : public TRtfdCustomLabel {
public:
  using TRtfdCustomLabel::TRtfdCustomLabel;
  static QString IntegerInsteadOfInt(const QString &s);
  void Paint(TDiagramPainter &painter) override;
  // The sign drawn in front of the text in the text display of visibility: "- ", "# ", "+ ",
  // "~ " (package access), "c " (a constructor without visibility), or none (published).
  QString Sign() const;
  // The font the text is drawn in: static features underlined only, associations bold.
  QFont TextFont() const;

protected:
  void Resize() override;
  QFont MeasureFont() const override;
  // The picture index: the visibility, + 4 for an operation, 8 for a constructor shown without one.
  virtual int PictureIndex() const = 0;
  // A public mark that stands for package access ("~"): a Java class member without access word.
  bool PackageMarked() const;
  virtual bool DrawnBold() const { return false; }
  virtual bool DrawnItalic() const { return false; }
  virtual bool DrawnStatic() const { return false; }
};

class TRtfdOperation : public TVisibilityLabel {
public:
  TRtfdOperation(TRtfdBox *aOwner, TModelEntity *aEntity);
  bool Supports(TListenerIdentity id) const override;
  void EntityChange(TModelEntity *Sender) override;
  TOperation *O = nullptr;

protected:
  int PictureIndex() const override;
  bool DrawnItalic() const override;
  bool DrawnStatic() const override;
};

class TRtfdAttribute : public TVisibilityLabel {
public:
  TRtfdAttribute(TRtfdBox *aOwner, TModelEntity *aEntity);
  bool Supports(TListenerIdentity id) const override;
  void EntityChange(TModelEntity *Sender) override;
  TAttribute *A = nullptr;

protected:
  int PictureIndex() const override;
  bool DrawnBold() const override;
  bool DrawnStatic() const override;
};

// The text of an operation and of an attribute in a parameter display mode (0 to 4).
QString OperationText(const TOperation *O, int ShowParameter);
QString AttributeText(const TAttribute *A, int ShowParameter);
// The visibility pictures (12 x 12): 0-3 attributes, 4-7 operations, 8 constructor.
QImage VisibilityPicture(int index, bool dark);

} // namespace kiv
