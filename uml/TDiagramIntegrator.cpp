#include "uml/TDiagramIntegrator.h"

#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Model/ITeskarFeedback.h"
#include "kivmodel/Model/TAbstractPackage.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "platform/wmf/WmfDevice.h"
#include "uml/UMLConfig.h"
#include "util/Paths.h"
#include "util/Text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace {

QList<TViewIntegrator *> &Views() {
  static QList<TViewIntegrator *> views;
  return views;
}

TModelEntity *gCurrentEntity = nullptr;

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
    file = ChangeFileExt(QCoreApplication::applicationFilePath(), QStringLiteral(".uml"));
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

QImage TDiagramIntegrator::ToPaletteImage(const QImage &image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, qint64> counts;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      ++counts[line[x]];
  }
  QList<std::pair<qint64, QRgb>> byCount;
  byCount.reserve(counts.size());
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    byCount.append({it.value(), it.key()});
  std::sort(byCount.begin(), byCount.end(), std::greater<>());
  QList<QRgb> table;
  QHash<QRgb, uchar> index; // every colour met, to its palette entry
  for (qsizetype i = 0; i < byCount.size() && i < 256; ++i) {
    index.insert(byCount[i].second, uchar(i));
    table.append(byCount[i].second);
  }
  if (table.isEmpty())
    table.append(qRgb(255, 255, 255));
  const auto nearest = [&table](QRgb c) {
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < table.size(); ++i) {
      const long dr = qRed(c) - qRed(table[i]), dg = qGreen(c) - qGreen(table[i]), db = qBlue(c) - qBlue(table[i]);
      const long d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    return uchar(best);
  };
  QImage out(rgb.size(), QImage::Format_Indexed8);
  out.setColorTable(table);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    uchar *dst = out.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      auto it = index.constFind(line[x]);
      if (it == index.constEnd())
        it = index.insert(line[x], nearest(line[x]));
      dst[x] = *it;
    }
  }
  return out;
}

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
      const QImage image = ToPaletteImage(DiagramImage());
      PlatformFiles::SaveImage(image, FileName, "png");
    }
    return true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
  return false;
}
