#include "uml/TDiagramIntegrator.h"

#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Model/ITeskarFeedback.h"
#include "kivmodel/Model/TAbstractPackage.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "platform/wmf/WmfDevice.h"
#include "uml/UMLConfig.h"
#include "util/Text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QSaveFile>

namespace {

QList<TViewIntegrator *> &Views() {
  static QList<TViewIntegrator *> views;
  return views;
}

TModelEntity *gCurrentEntity = nullptr;

void WritePng(const QImage &image, const QString &FileName) {
  QSaveFile f(FileName);
  if (!f.open(QIODevice::WriteOnly))
    throw EFileError(FileName + QStringLiteral(": ") + f.errorString());
  QImageWriter writer(&f, "png");
  if (!writer.write(image))
    throw EFileError(FileName + QStringLiteral(": ") + writer.errorString());
  if (!f.commit())
    throw EFileError(FileName + QStringLiteral(": ") + f.errorString());
}

} // namespace

TViewIntegrator::TViewIntegrator(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback)
    : TTwowayIntegrator(om), Parent(aParent), Feedback(aFeedback ? aFeedback : NilFeedback()) {
  Views().append(this);
}

TViewIntegrator::~TViewIntegrator() { Views().removeAll(this); }

TModelEntity *TViewIntegrator::CurrentEntity() { return gCurrentEntity; }

void TViewIntegrator::SetCurrentEntity(TModelEntity *Value) { BroadcastCurrentEntity(Value); }

void BroadcastCurrentEntity(TModelEntity *Entity) {
  if (Entity == gCurrentEntity)
    return;
  gCurrentEntity = Entity;
  // A view may go away while the others are told.
  const QList<TViewIntegrator *> views = Views();
  for (TViewIntegrator *v : views)
    if (Views().contains(v))
      v->NotifyCurrentEntity();
}

TDiagramIntegrator::TDiagramIntegrator(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback)
    : TViewIntegrator(om, aParent, aFeedback), FFont(UMLConfig::UMLFont()) {
  const TUMLSettings &s = UMLSettings();
  FVisibilityFilter = s.DiVisibilityFilter;
  FSortOrder = s.DiSortOrder;
  FShowParameter = s.DiShowParameter;
  FShowIcons = s.DiShowIcons;
}

TDiagramIntegrator::~TDiagramIntegrator() = default;

void TDiagramIntegrator::SetVisibilityFilter(int Value) {
  if (Value != FVisibilityFilter)
    FVisibilityFilter = Value;
}

void TDiagramIntegrator::SetPackage(TAbstractPackage *Value) { FPackage = Value; }
void TDiagramIntegrator::SetConnections(int Value) { FShowConnections = Value; }
void TDiagramIntegrator::SetShowView(int Value) { FShowView = Value; }

void TDiagramIntegrator::SetShowParameter(int Value) {
  if (Value != FShowParameter)
    FShowParameter = Value;
}

void TDiagramIntegrator::SetSortOrder(int Value) {
  if (Value != FSortOrder)
    FSortOrder = Value;
}

void TDiagramIntegrator::SetShowIcons(int Value) {
  if (Value != FShowIcons)
    FShowIcons = Value;
}

void TDiagramIntegrator::SetShowObjectDiagram(bool Value) {
  if (Value != FShowObjectDiagram)
    FShowObjectDiagram = Value;
}

std::unique_ptr<IniFile> TDiagramIntegrator::GetDiagramIni(bool CreateIfMissing) {
  if (!FPackage)
    return nullptr;
  QString file = FPackage->GetConfigFile();
  if (file.isEmpty()) {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    file = exe.path() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".uml");
  }
  if (!CreateIfMissing && !QFileInfo::exists(file))
    return nullptr;
  return std::make_unique<IniFile>(file);
}

void TDiagramIntegrator::SetFont(const QFont &aFont) {
  FFont = aFont;
  UMLConfig::SetUMLFont(aFont);
}

QFont TDiagramIntegrator::GetFont() { return FFont; }

QImage TDiagramIntegrator::DiagramImage() {
  int w = 0, h = 0;
  GetDiagramSize(w, h);
  QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintTo(p, 0, 0, false);
  return image;
}

bool TDiagramIntegrator::SaveAsPicture(const QString &FileName) {
  try {
    if (QFileInfo(FileName).suffix().toLower().contains(QLatin1String("wmf"))) {
      int w = 0, h = 0;
      GetDiagramSize(w, h);
      WmfDevice metafile(w, h);
      {
        QPainter p(&metafile);
        PaintTo(p, 0, 0, false);
      }
      metafile.save(FileName);
    } else {
      const QImage image = DiagramImage().convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
      WritePng(image, FileName);
    }
    return true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
  return false;
}
