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
#include <cmath>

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
  // A diagram is mostly runs of one colour: each run is counted and looked up once.
  QHash<QRgb, qint64> counts;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width();) {
      const QRgb c = line[x];
      int end = x + 1;
      while (end < rgb.width() && line[end] == c)
        ++end;
      counts[c] += end - x;
      x = end;
    }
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
    for (int x = 0; x < rgb.width();) {
      const QRgb c = line[x];
      auto it = index.constFind(c);
      if (it == index.constEnd())
        it = index.insert(c, nearest(c));
      const uchar entry = *it;
      do
        dst[x++] = entry;
      while (x < rgb.width() && line[x] == c);
    }
  }
  return out;
}

double TDiagramIntegrator::PictureScale(int W, int H) {
  if (W <= 0 || H <= 0)
    return 1.0;
  const double side = double(MaxPictureSide) / std::max(W, H);
  const double area = std::sqrt(double(MaxPicturePixels) / (double(W) * H));
  return std::min({1.0, side, area});
}

QImage TDiagramIntegrator::DiagramImage(double Scale) {
  int w = 0, h = 0;
  GetDiagramSize(w, h);
  const int sw = std::max(1, int(w * Scale)), sh = std::max(1, int(h * Scale));
  QImage image(sw, sh, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::SmoothPixmapTransform, Scale < 1.0);
  p.scale(double(sw) / std::max(1, w), double(sh) / std::max(1, h));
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
      // A big diagram is drawn smaller, so that image viewers still open the picture.
      int w = 0, h = 0;
      GetDiagramSize(w, h);
      const QImage image = ToPaletteImage(DiagramImage(PictureScale(w, h)));
      PlatformFiles::SaveImage(image, FileName, "png");
    }
    return true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
  return false;
}
