#include "uml/TDiagramIntegrator.h"

#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Model/ITeskarFeedback.h"
#include "kivmodel/Model/TAbstractPackage.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/PngRows.h"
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
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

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

namespace {

// The end of the run of one colour that begins at x: a diagram is mostly long runs, looked at two
// pixels a step.
int RunEnd(const QRgb *line, int x, int width) {
  const QRgb c = line[x];
  const quint64 pair = quint64(c) << 32 | c;
  int end = x + 1;
  for (; end + 4 <= width; end += 4) {
    quint64 a, b;
    std::memcpy(&a, line + end, sizeof a);
    std::memcpy(&b, line + end + 2, sizeof b);
    if ((a ^ pair) | (b ^ pair))
      break;
  }
  while (end < width && line[end] == c)
    ++end;
  return end;
}

// The colours of a picture counted band by band, and the palette of 8 bits made of them with no
// dithering: a picture of at most 256 colours keeps them all; otherwise its 256 most frequent ones
// are kept exactly and every other colour takes the nearest of them, so plain areas stay plain.
class TPictureColours {
public:
  void Add(QRgb c, qint64 pixels) { counts_[c] += pixels; }
  // Adds the colours of rows [from, from + rows) of an RGB32 image.
  void Count(const QImage &rgb, int from, int rows) {
    // A diagram is mostly runs of one colour: each run is counted and looked up once.
    const int width = rgb.width();
    for (int y = from; y < from + rows; ++y) {
      const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
      for (int x = 0; x < width;) {
        const int end = RunEnd(line, x, width);
        counts_[line[x]] += end - x;
        x = end;
      }
    }
  }
  // The palette, once every colour was counted.
  const QList<QRgb> &Table() {
    if (table_.isEmpty()) {
      QList<std::pair<qint64, QRgb>> byCount;
      byCount.reserve(counts_.size());
      for (auto it = counts_.cbegin(); it != counts_.cend(); ++it)
        byCount.append({it.value(), it.key()});
      std::sort(byCount.begin(), byCount.end(), std::greater<>());
      for (qsizetype i = 0; i < byCount.size() && i < 256; ++i) {
        index_.insert(byCount[i].second, uchar(i));
        table_.append(byCount[i].second);
      }
      if (table_.isEmpty())
        table_.append(qRgb(255, 255, 255));
    }
    return table_;
  }
  // A row of RGB32 pixels as palette entries.
  void Map(const QRgb *line, int width, uchar *dst) {
    Table();
    for (int x = 0; x < width;) {
      const QRgb c = line[x];
      auto it = index_.constFind(c);
      if (it == index_.constEnd())
        it = index_.insert(c, nearest(c));
      const uchar entry = *it;
      do
        dst[x++] = entry;
      while (x < width && line[x] == c);
    }
  }

private:
  uchar nearest(QRgb c) const {
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < table_.size(); ++i) {
      const long dr = qRed(c) - qRed(table_[i]), dg = qGreen(c) - qGreen(table_[i]), db = qBlue(c) - qBlue(table_[i]);
      const long d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    return uchar(best);
  }
  QHash<QRgb, qint64> counts_;
  QList<QRgb> table_;
  QHash<QRgb, uchar> index_; // every colour met, to its palette entry
};

// The rows of a PNG drawn at a time: a few megabytes of RGB32, whatever the diagram's size.
constexpr qint64 kBandBytes = 16 << 20;

// The rows of a picture kept as runs of one colour, two bytes a run (the colour's number among
// those met, the run's length up to 256 pixels), so that each band is drawn once and written
// after every colour was counted. A diagram is mostly long runs of few colours; a picture with
// more than 256 colours or more runs than this keeps gives up (Full), and its bands are drawn
// again to be written.
class TRunRows {
public:
  static constexpr qint64 MaxRuns = qint64(8) << 20;
  explicit TRunRows(qint64 maxRuns) : maxRuns_(maxRuns < 0 ? MaxRuns : maxRuns), full_(maxRuns == 0) {}
  bool Full() const { return full_; }
  // Takes rows [0, rows) of an RGB32 band and counts their colours. When it gives up on the way,
  // the counts are those of the bands taken whole before.
  void Take(const QImage &band, int rows) {
    const int width = band.width();
    const std::vector<qint64> before = pixels_;
    for (int y = 0; y < rows && !full_; ++y) {
      rowStarts_.push_back(count_);
      const auto *line = reinterpret_cast<const QRgb *>(band.constScanLine(y));
      for (int x = 0; x < width && !full_;) {
        const QRgb c = line[x];
        const int end = RunEnd(line, x, width);
        // Text takes turns between two or three colours: the last ones met are known without a lookup.
        int id = c == lastColour_ ? lastId_ : c == otherColour_ ? otherId_ : -1;
        if (id < 0) {
          auto it = ids_.constFind(c);
          if (it == ids_.constEnd()) {
            if (colours_.size() == 256) {
              full_ = true;
              break;
            }
            it = ids_.insert(c, quint16(colours_.size()));
            colours_.append(c);
            pixels_.push_back(0);
          }
          id = *it;
        }
        if (c != lastColour_) {
          otherColour_ = lastColour_;
          otherId_ = lastId_;
          lastColour_ = c;
          lastId_ = id;
        }
        pixels_[size_t(id)] += end - x;
        for (int left = end - x; left > 0; left -= 256)
          push(quint16(id << 8 | (std::min(left, 256) - 1)));
        x = end;
      }
      full_ = full_ || count_ > maxRuns_;
    }
    if (full_) {
      chunks_ = {};
      rowStarts_ = {};
      pixels_ = before;
      pixels_.resize(std::min(pixels_.size(), size_t(colours_.size())));
    }
  }
  // Adds the colours counted to the picture's.
  void CountInto(TPictureColours &colours) const {
    for (size_t i = 0; i < pixels_.size(); ++i)
      colours.Add(colours_[qsizetype(i)], pixels_[i]);
  }
  // Writes the rows with the colours' palette entries, in parts side by side.
  void Write(TPictureColours &colours, TPngRows &png, int width) const {
    std::vector<uchar> entry(static_cast<size_t>(colours_.size()));
    for (qsizetype i = 0; i < colours_.size(); ++i)
      colours.Map(&colours_[i], 1, &entry[size_t(i)]);
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    png.AllRows(
        [&](int first, int count, const std::function<void(const uchar *)> &put) {
          std::vector<uchar> row(static_cast<size_t>(width));
          qint64 at = rowStarts_[size_t(first)];
          int x = 0;
          for (int done = 0; done < count;) {
            const quint16 run = RunAt(at++);
            const int length = (run & 0xFF) + 1;
            std::memset(row.data() + x, entry[run >> 8], size_t(length));
            x += length;
            if (x == width) {
              put(row.data());
              x = 0;
              ++done;
            }
          }
        },
        threads);
  }

private:
  static constexpr size_t ChunkRuns = size_t(1) << 20;
  quint16 RunAt(qint64 i) const { return chunks_[size_t(i / qint64(ChunkRuns))][size_t(i % qint64(ChunkRuns))]; }
  void push(quint16 run) {
    if (chunks_.empty() || chunks_.back().size() == ChunkRuns) {
      chunks_.emplace_back();
      chunks_.back().reserve(ChunkRuns);
    }
    chunks_.back().push_back(run);
    ++count_;
  }
  std::vector<std::vector<quint16>> chunks_; // in chunks: a growing store is never copied whole
  std::vector<qint64> rowStarts_;            // each row's first run
  qint64 count_ = 0, maxRuns_;
  QList<QRgb> colours_;
  std::vector<qint64> pixels_;
  QHash<QRgb, quint16> ids_;
  // The two colours met last with their numbers (none yet: a colour of alpha 0 never drawn).
  QRgb lastColour_ = 0, otherColour_ = 0;
  int lastId_ = -1, otherId_ = -1;
  bool full_ = false;
};

} // namespace

QImage TDiagramIntegrator::ToPaletteImage(const QImage &image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  TPictureColours colours;
  colours.Count(rgb, 0, rgb.height());
  QImage out(rgb.size(), QImage::Format_Indexed8);
  out.setColorTable(colours.Table());
  for (int y = 0; y < rgb.height(); ++y)
    colours.Map(reinterpret_cast<const QRgb *>(rgb.constScanLine(y)), rgb.width(), out.scanLine(y));
  return out;
}

double TDiagramIntegrator::PictureScale(int W, int H) {
  if (W <= 0 || H <= 0)
    return 1.0;
  const double side = double(MaxPictureSide) / std::max(W, H);
  const double area = std::sqrt(double(MaxPicturePixels) / (double(W) * H));
  return std::min({1.0, side, area});
}

QSize TDiagramIntegrator::PictureSize(double Scale) {
  int w = 0, h = 0;
  GetDiagramSize(w, h);
  return {std::max(1, int(w * Scale)), std::max(1, int(h * Scale))};
}

void TDiagramIntegrator::PaintPartTo(QPainter &painter, const QRect &Part) {
  painter.translate(-Part.topLeft());
  PaintTo(painter, 0, 0, false);
}

void TDiagramIntegrator::DrawBand(QImage &Band, int Top) {
  Band.fill(Qt::white);
  QPainter p(&Band);
  PaintPartTo(p, QRect(0, Top, Band.width(), Band.height()));
}

QImage TDiagramIntegrator::DiagramImage(double Scale) {
  int w = 0, h = 0;
  GetDiagramSize(w, h);
  const QSize size = PictureSize(Scale);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::SmoothPixmapTransform, Scale < 1.0);
  p.scale(double(size.width()) / std::max(1, w), double(size.height()) / std::max(1, h));
  PaintTo(p, 0, 0, false);
  return image;
}

void TDiagramIntegrator::SavePng(const QString &FileName, double Scale, int BandRows, qint64 KeptRuns) {
  const QSize size = PictureSize(Scale);
  const int rows = std::min(
      size.height(), BandRows > 0 ? BandRows : int(std::max<qint64>(1, kBandBytes / (4 * qint64(size.width())))));
  // A band of a picture drawn smaller is drawn under a transformation whose rounding is not the
  // whole picture's (its pictures are sampled from other places): that picture, at most of the
  // largest size written, is drawn whole. At full size a band is the whole picture moved by
  // whole pixels.
  if (Scale < 1.0) {
    PlatformFiles::SaveImage(ToPaletteImage(DiagramImage(Scale)), FileName, "png");
    return;
  }
  QImage band(size.width(), rows, QImage::Format_RGB32);
  // The palette needs every colour of the picture: each band is drawn and kept as runs until
  // all are counted, or, for a picture of more runs than they keep, drawn again to be written.
  TPictureColours colours;
  TRunRows runs(KeptRuns);
  // The runs count the colours as they are taken; once given up, the bands are counted alone.
  for (int top = 0; top < size.height(); top += rows) {
    DrawBand(band, top);
    const int taken = std::min(rows, size.height() - top);
    if (!runs.Full()) {
      runs.Take(band, taken);
      if (runs.Full()) {
        runs.CountInto(colours);
        colours.Count(band, 0, taken);
      }
    } else {
      colours.Count(band, 0, taken);
    }
  }
  if (!runs.Full())
    runs.CountInto(colours);
  PlatformFiles::TFileWriter f(FileName);
  if (!f.Open())
    throw EFileError(FileName + QStringLiteral(": ") + f.Reason());
  TPngRows png(f.Device(), size.width(), size.height(), colours.Table(), band.dotsPerMeterX(), band.dotsPerMeterY());
  if (!runs.Full()) {
    band = QImage();
    runs.Write(colours, png, size.width());
  } else {
    std::vector<uchar> row(size_t(size.width()));
    for (int top = 0; top < size.height(); top += rows) {
      DrawBand(band, top);
      for (int y = 0; y < std::min(rows, size.height() - top); ++y) {
        colours.Map(reinterpret_cast<const QRgb *>(band.constScanLine(y)), size.width(), row.data());
        png.Row(row.data());
      }
    }
  }
  if (!png.Finish() || !f.Commit())
    throw EFileError(FileName + QStringLiteral(": ") + f.Reason());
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
      SavePng(FileName, PictureScale(w, h));
    }
    return true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
  return false;
}
