#pragma once
// The boxes of a class diagram: a class, interface, object or unit of the code model shown as
// a child widget of the canvas. A box owns one label per line of text, paints the UML frame
// around them (head, compartments, separators, shadow, the strip of a generic class) and
// listens to its entity, so an added feature rebuilds it.
#include "kivmodel/Components/TPanelTransparent.h"
#include "platform/DiagramPainter.h"
#include "kivmodel/Model/IObjectModelListener.h"
#include "platform/Colors.h"
#include <QFont>
#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

class QLineEdit;
class QMenu;
class TModelEntity;
class TUnitPackage;

namespace kiv {

class TKivConnectPanel;
class TBoxChild;
class TRtfdClassName;

// What a box uses of the diagram frame and its view.
class IBoxFrame {
public:
  virtual ~IBoxFrame() = default;
  virtual QMenu *PopMenuClass() = 0;
  virtual QFont DiagramFont() = 0;
  // The package the diagram shows (nullptr when none).
  virtual TModelEntity *ShownPackage() = 0;
  // The client size of the frame; new boxes are placed near its middle.
  virtual QSize FrameClientSize() = 0;
};

class TRtfdBox : public TPanelTransparent, public IModelEntityListener {
  Q_OBJECT
public:
  TRtfdBox(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility);
  ~TRtfdBox() override;

  int MinVisibility() const { return FMinVisibility; }
  void SetMinVisibility(int Value);
  int ShowParameter() const { return FShowParameter; }
  void SetShowParameter(int Value);
  int SortOrder() const { return FSortOrder; }
  void SetSortOrder(int Value);
  int ShowIcons() const { return FShowIcons; }
  void SetShowIcons(int Value);
  int ShowView() const { return FShowView; }
  void SetShowView(int Value);
  bool ShowInherited = false;
  bool ShowStatic() const { return FShowStatic; }
  int ExtentX() const { return FExtentX; }
  void SetExtentX(int v) { FExtentX = v; }
  int ExtentY() const { return FExtentY; }
  void SetExtentY(int v) { FExtentY = v; }
  bool Selected() const { return FSelected; }
  virtual void SetSelected(bool Value);
  QString TypeParameter;
  const QString &TypeBinding() const { return FTypeBinding; }
  void SetTypeBinding(const QString &Value);
  bool IsLocked() const { return FLocked; }

  virtual void RefreshEntities() {}
  virtual QString GetPathname() const { return QString(); }
  // The bounds less the shadow at the right and bottom.
  virtual TRect GetBoundsRect() const;
  TRect MyGetClientRect() const;
  void PaintShadow(TDiagramPainter &painter, bool rounded, int sw, const TRect &R);
  void SetParameters(int aShowParameter, int aSortOrder, int aShowIcons, int FontSize, const QString &Fontname,
                     const QFont &aFont, const QString &aTypeBinding);
  bool isJUnitTestclass() const;
  void CloseEdit();
  void Lock(bool b) { FLocked = b; }
  void makeBitmap();
  bool BitmapOK() const { return FBitmapOK; }
  virtual void ChangeStyle();

  // Listener operations; only the subclasses' identities are heard.
  bool Supports(TListenerIdentity id) const override { return false; }
  void Change(TModelEntity *Sender) override {}
  void AddChild(TModelEntity *Sender, TModelEntity *NewChild) override {}
  void Remove(TModelEntity *Sender) override {}
  void EntityChange(TModelEntity *Sender) override {}

  TModelEntity *Entity = nullptr;
  IBoxFrame *Frame = nullptr;
  TKivConnectPanel *Canvas() const { return FCanvas; }
  TColor BGColor = clWhite, FGColor = clBlack;
  // The colour the box last filled its head with (labels keep their text readable on it).
  TColor LastFillColor = clWhite;
  QMenu *PopupMenu = nullptr;
  int BorderWidth() const { return 3; }
  // The lines of text in control order.
  const std::vector<std::unique_ptr<TBoxChild>> &Children() const { return FChildren; }
  QLineEdit *TypeBindingEdit() const;

  // The double click: the type-binding editor in the strip, else the class for editing.
  void DoDblClick(QPoint clientPos);
  // Paints the box and its labels (the cached picture when it is complete).
  void PaintBox(TDiagramPainter &painter);
  // Every line, and the box, grow by that many pixels.
  void WidenBy(int grow);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  virtual void PaintFrame(TDiagramPainter &painter);
  void ClearChildren();
  // Base part of a rebuild: markers and connections erased, hidden, labels and picture dropped.
  void BeginRebuild();
  void OpenTypeBindingEdit();
  void FinishTypeBindingEdit();

  int FMinVisibility = 0;
  int FShowParameter = 0;
  int FSortOrder = 0;
  int FShowIcons = 0;
  bool FShowStatic = true;
  int FShowView = 0;
  int FExtentX = 0, FExtentY = 0;
  QString FTypeBinding;
  bool FSelected = false;
  bool FLocked = false;
  QPointer<QLineEdit> FETypeBinding;
  std::unique_ptr<QImage> FBitmap;
  bool FBitmapOK = false;
  std::vector<std::unique_ptr<TBoxChild>> FChildren;
  TKivConnectPanel *FCanvas = nullptr;
  bool FPainting = false;
};

// Class, interface and object boxes share the rebuild of their rows.
class TRtfdFeatureBox : public TRtfdBox {
  Q_OBJECT
public:
  using TRtfdBox::TRtfdBox;
  void RefreshEntities() override;
  void AddChild(TModelEntity *Sender, TModelEntity *NewChild) override { RefreshEntities(); }

protected:
  virtual bool IsObjectBox() const { return false; }
  TRtfdClassName *ClassNameLabel() const;
};

class TRtfdClass : public TRtfdFeatureBox {
  Q_OBJECT
public:
  TRtfdClass(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility);
  ~TRtfdClass() override;
  QString Pathname;
  QString GetPathname() const override { return Pathname; }
  bool Supports(TListenerIdentity id) const override;
};

class TRtfdInterface : public TRtfdFeatureBox {
  Q_OBJECT
public:
  TRtfdInterface(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility);
  ~TRtfdInterface() override;
  QString Pathname;
  QString GetPathname() const override { return Pathname; }
  bool Supports(TListenerIdentity id) const override;
};

class TRtfdObject : public TRtfdFeatureBox {
  Q_OBJECT
public:
  TRtfdObject(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility);
  ~TRtfdObject() override;
  bool Supports(TListenerIdentity id) const override;
  QString getClassname() const;

protected:
  bool IsObjectBox() const override { return true; }
};

class TRtfdUnitPackage : public TRtfdBox {
  Q_OBJECT
public:
  TRtfdUnitPackage(TKivConnectPanel *aOwner, TModelEntity *aEntity, IBoxFrame *aFrame, int aMinVisibility);
  void RefreshEntities() override;
  TUnitPackage *P = nullptr;
};

// The grey of a rounded shadow's fill for a "ShadowIntensity" of 0 to 10.
TColor ShadowGrey(int intensity);
// Whether a class-like box has a usable source: no ".class" in its path, or a ".pas" beside it.
bool IsValidClassPath(const QString &path);

} // namespace kiv
