#pragma once
// The views of a code model. All views share one current entity; a view hears when it changes.
// TDiagramIntegrator is the class diagram as the rest of the program drives it: its display
// settings, its font, the package it shows, the picture export, and the operations that the
// concrete diagram supplies.
#include "platform/DiagramPainter.h"
#include "kivmodel/Model/TIntegrator.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <memory>

class IniFile;
class QImage;
class QPainter;
class ITeskarFeedback;
class QWidget;
class StringList;
class TAbstractPackage;
class TModelEntity;

namespace kiv {
class TKivConnectPanel;
}

class TViewIntegrator : public TTwowayIntegrator {
public:
  TViewIntegrator(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback);
  ~TViewIntegrator() override;

  // Called on every view when the shared current entity changed.
  virtual void NotifyCurrentEntity() {}

  static TModelEntity *CurrentEntity();
  static void SetCurrentEntity(TModelEntity *Value);

  QWidget *Parent; // not owned
  ITeskarFeedback *Feedback;
};

// Makes the entity the shared current entity and tells every view, in creation order; nothing
// when it is the current one already.
void BroadcastCurrentEntity(TModelEntity *Entity);

class TDMUMLModule;

class TDiagramIntegrator : public TViewIntegrator {
public:
  TDiagramIntegrator(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback);
  ~TDiagramIntegrator() override;

  // The concrete class diagram over the model, inside aParent (the UML window's diagram panel,
  // or any panel of a class diagram without a window).
  static TDiagramIntegrator *CreateDiagram(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback);

  // The data module the diagram belongs to: it reads the files a diagram file names.
  TDMUMLModule *Module = nullptr;

  TAbstractPackage *Package() const { return FPackage; }
  int VisibilityFilter() const { return FVisibilityFilter; }
  int ShowConnections() const { return FShowConnections; }
  int ShowView() const { return FShowView; }
  int ShowParameter() const { return FShowParameter; }
  int SortOrder() const { return FSortOrder; }
  int ShowIcons() const { return FShowIcons; }
  bool ShowObjectDiagram() const { return FShowObjectDiagram; }

  virtual void SetVisibilityFilter(int Value);
  virtual void SetPackage(TAbstractPackage *Value);
  virtual void SetConnections(int Value);
  virtual void SetShowView(int Value);
  virtual void SetShowParameter(int Value);
  virtual void SetSortOrder(int Value);
  virtual void SetShowIcons(int Value);
  virtual void SetShowObjectDiagram(bool Value);
  // An INI view of the diagram's settings file; nullptr without a package or, unless asked to
  // create it, without the file.
  virtual std::unique_ptr<IniFile> GetDiagramIni(bool CreateIfMissing);
  virtual void GetDiagramSize(int &W, int &H) = 0;
  virtual TRect GetSelectedRect() = 0;
  virtual void PaintTo(QPainter &painter, int X, int Y, bool SelectedOnly) = 0;
  // The part of the whole diagram, as PaintTo paints it, with its top left at the painter's
  // origin; what lies outside it may be left out.
  virtual void PaintPartTo(QPainter &painter, const QRect &Part);
  virtual void DoLayout() = 0;
  // Lays out the boxes added one by one since the last layout, as a layout of their own beside
  // the boxes that stand; nothing when none was added.
  virtual void LayOutAdded() {}
  // One line per box, "left,top,right,bottom", with the box's entity as the line's object.
  virtual StringList *GetClickAreas() = 0;
  virtual void ScreenCenterEntity(TModelEntity *E) = 0;
  virtual void DeleteSelectedControls() = 0;
  virtual void ClassEditSelectedDiagramElements() = 0;
  virtual void ClassEditSelectedDiagramElements(QWidget *C) = 0;
  virtual void UnSelectAllElements() = 0;
  // False when the file could not be written (the error has been shown).
  virtual bool StoreDiagram(const QString &filename) = 0;
  // False when the file could not be read or is no class diagram (the error has been shown).
  virtual bool FetchDiagram(const QString &filename) = 0;
  virtual void RefreshDiagram() = 0;
  virtual void ClearDiagram() = 0;
  virtual void RecalcPanelSize() = 0;
  virtual void SelectAssociation() = 0;
  virtual void SetLanguage(const StringList &Sprache) = 0;
  virtual kiv::TKivConnectPanel *GetPanel() = 0;
  virtual void ResolveAssociations() = 0;
  // The boxes of these entities show their members anew.
  virtual void RefreshBoxesOf(const QList<TModelEntity *> &Entities) { Q_UNUSED(Entities); }
  virtual bool hasEditableClass() = 0;
  virtual bool hasSelectedControl() = 0;
  virtual bool hasSelectedConnection() = 0;
  virtual QString getSourcePath() = 0;
  // Copies the font into the diagram font and the configured UML font.
  virtual void SetFont(const QFont &aFont);
  virtual QFont GetFont();
  virtual void AddCommentBox() = 0;
  virtual void Lock(bool b) = 0;
  virtual void ChangeStyle() = 0;

  // Stores the parameter mode without touching any box.
  void InitShowParameter(int Value) { FShowParameter = Value; }
  // The whole diagram as a metafile when the lower-cased extension contains "wmf", else as a
  // PNG of 8 bits per pixel, drawn at PictureScale. A file that cannot be written is reported in
  // an error box; false then.
  bool SaveAsPicture(const QString &FileName);
  // The whole diagram painted into an image of its size times Scale.
  QImage DiagramImage(double Scale = 1.0);
  // The size of that image.
  QSize PictureSize(double Scale = 1.0);
  // The rows of the picture at full size from Top on, as many as Band holds, painted into Band.
  void DrawBand(QImage &Band, int Top);
  // That image as ToPaletteImage makes it, written as a PNG; at full size band by band (BandRows
  // rows each, 0: some megabytes each), so the whole picture never stands in memory: each band
  // is kept as runs of one colour (up to KeptRuns of them, -1: some megabytes' worth) until every
  // colour is counted, and a picture of more runs or colours is drawn a second time to be
  // written. Raises EFileError.
  void SavePng(const QString &FileName, double Scale, int BandRows = 0, qint64 KeptRuns = -1);
  // The largest picture written: no side longer, no more pixels; what image viewers open.
  static constexpr int MaxPictureSide = 16384;
  static constexpr qint64 MaxPicturePixels = 32'000'000;
  // 1 for a diagram of W x H pixels within those bounds, else the factor that brings it inside.
  static double PictureScale(int W, int H);
  // The image with 8 bits per pixel and no dithering: a picture of at most 256 colours keeps
  // them all; otherwise its 256 most frequent ones are kept exactly and every other colour takes
  // the nearest of them, so plain areas stay plain.
  static QImage ToPaletteImage(const QImage &image);

protected:
  int FShowConnections = 0;
  int FShowParameter = 0;
  int FSortOrder = 0;
  int FShowIcons = 0;
  int FShowView = 0;
  bool FShowObjectDiagram = false;
  QFont FFont;
  int FVisibilityFilter = 0;
  TAbstractPackage *FPackage = nullptr;
};
