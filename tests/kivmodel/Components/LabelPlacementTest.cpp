// The roles, multiplicities and relations of all connections of a diagram: no text lies on a box
// or on another text, whichever connection it belongs to, in whatever order the connections were
// made, and the window, a picture of it in parts and the layout agree.
#include "DiagramFixture.h"
#include "common/DiagramTexts.h"
#include "kivmodel/Components/TKivLayout.h"
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <map>

using namespace kiv;

namespace {

struct TLine {
  int from, to;
  TkivConnectionArrowStyle kind;
  const char *roleA, *roleB, *multA, *multB, *relation;
};

// Boxes at fixed places and the lines between them.
struct TScene {
  const char *what;
  std::vector<QPoint> places;
  std::vector<TLine> lines;
  // The second box stands that far to the right of the first, or below it.
  int beside = 0, below = 0;
  // Lines between the same two boxes take their offsets by the order they were made in.
  bool parallel = false;
};

TLine Labelled(int from, int to, TkivConnectionArrowStyle kind = asAssociation2) {
  return {from, to, kind, "bild", "hat", "1", "0..*", "besitzt"};
}

std::vector<TScene> Scenes() {
  std::vector<TScene> out;
  // Two boxes 40 pixels apart, side by side and one above the other.
  out.push_back({"40 px apart", {{20, 20}, {0, 0}}, {Labelled(0, 1)}, 40});
  out.push_back({"40 px apart, one below", {{20, 20}, {0, 0}}, {Labelled(0, 1, asComposition2)}, 0, 40});
  // Eight boxes around one that all of them point to: the texts at the middle box crowd.
  TScene star{"a star into one box", {{400, 300}}, {}};
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    star.places.push_back({int(400 + 260 * std::cos(a)), int(300 + 200 * std::sin(a))});
    star.lines.push_back(Labelled(i + 1, 0, i % 2 ? asAggregation1 : asAssociation2));
  }
  out.push_back(star);
  // Three lines between two boxes, both ways, and a second pair just below.
  out.push_back(
      {"parallel lines",
       {{20, 20}, {200, 20}, {20, 120}, {200, 130}},
       {Labelled(0, 1), Labelled(1, 0, asAssociation3), Labelled(0, 1, asAggregation2), Labelled(2, 3), Labelled(0, 3)},
       0,
       0,
       true});
  // A self line beside a box that stands where its texts would go.
  out.push_back({"a self line and a neighbour",
                 {{20, 80}, {190, 10}, {600, 400}},
                 {{0, 0, asAssociation2, "teil", "ganzes", "1", "*", "enthaelt"}, Labelled(0, 1)}});
  return out;
}

} // namespace

class LabelPlacementTest : public DiagramFixture {
protected:
  std::vector<QWidget *> Build(const TScene &scene, const std::vector<int> &lineOrder) {
    const QList<QWidget *> old = Canvas->GetManagedObjects();
    Canvas->ClearManagedObjects();
    qDeleteAll(old);
    std::vector<QWidget *> boxes;
    for (size_t i = 0; i < scene.places.size(); ++i) {
      auto *b = Show<TRtfdClass>(AddClass(QStringLiteral("TBox%1x%2").arg(i).arg(++made)));
      b->move(scene.places[i]);
      boxes.push_back(b);
    }
    if (scene.beside)
      boxes[1]->move(boxes[0]->geometry().right() + 1 + scene.beside, boxes[0]->y());
    if (scene.below)
      boxes[1]->move(boxes[0]->x(), boxes[0]->geometry().bottom() + 1 + scene.below);
    for (int i : lineOrder) {
      const TLine &l = scene.lines[size_t(i)];
      TConnectionAttributes a;
      a.ArrowStyle = l.kind;
      a.RoleA = l.roleA;
      a.RoleB = l.roleB;
      a.MultiplicityA = l.multA;
      a.MultiplicityB = l.multB;
      a.Relation = l.relation;
      a.RecursivCorner = l.from == l.to ? 1 : 0;
      Canvas->ConnectObjects(boxes[size_t(l.from)], boxes[size_t(l.to)], a);
    }
    Canvas->NumberParallelConnections();
    Canvas->SpreadConnectionEnds();
    return boxes;
  }
  static std::vector<int> Order(size_t n, bool reversed) {
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
      order[i] = int(reversed ? n - 1 - i : i);
    return order;
  }
  int made = 0;
};

TEST_F(LabelPlacementTest, NoTextLiesOnABoxOrOnAnotherText) {
  for (const TScene &scene : Scenes()) {
    SCOPED_TRACE(scene.what);
    Build(scene, Order(scene.lines.size(), false));
    EXPECT_EQ(PlacedTexts(*Canvas).size(), 5 * scene.lines.size());
    QStringList overlaps = TextOverlaps(*Canvas);
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.size() << " overlaps, the first: " << overlaps.value(0).toStdString();
    // The last box moved onto where a text stood: the texts make room again.
    const std::vector<QWidget *> boxes = Build(scene, Order(scene.lines.size(), false));
    const TRect first = PlacedTexts(*Canvas).first().rect;
    boxes.back()->move(first.Left, first.Top);
    Canvas->SpreadConnectionEnds();
    overlaps = TextOverlaps(*Canvas);
    EXPECT_TRUE(overlaps.isEmpty()) << "after a move: " << overlaps.value(0).toStdString();
  }
}

// Which line a text belongs to is told by its two boxes, its kind and the text; the places are
// the same for every order the lines were made in.
TEST_F(LabelPlacementTest, ThePlacesDoNotDependOnTheOrderOfTheLines) {
  for (const TScene &scene : Scenes()) {
    if (scene.parallel)
      continue;
    SCOPED_TRACE(scene.what);
    std::vector<std::vector<int>> orders = {Order(scene.lines.size(), false), Order(scene.lines.size(), true)};
    std::vector<int> rotated = orders[0];
    std::rotate(rotated.begin(), rotated.begin() + long(rotated.size() / 2), rotated.end());
    orders.push_back(rotated);
    std::vector<std::multimap<QString, QString>> seen;
    for (const std::vector<int> &order : orders) {
      const std::vector<QWidget *> boxes = Build(scene, order);
      const auto index = [&](const QWidget *w) {
        return int(std::find(boxes.begin(), boxes.end(), w) - boxes.begin());
      };
      std::multimap<QString, QString> places;
      const QList<TConnection *> lines = Canvas->GetConnections();
      for (const TPlacedText &t : PlacedTexts(*Canvas)) {
        const TConnection *c = lines[t.connection];
        places.insert(
            {QStringLiteral("%1>%2 %3 %4").arg(index(c->FFrom)).arg(index(c->FTo)).arg(c->ArrowStyle).arg(t.text),
             QStringLiteral("%1,%2").arg(t.rect.Left).arg(t.rect.Top)});
      }
      seen.push_back(places);
    }
    for (size_t i = 1; i < seen.size(); ++i)
      EXPECT_TRUE(seen[i] == seen[0]) << "order " << i;
  }
}

// Painting the canvas in four parts, as a picture or a print is made band by band, gives the
// picture painted whole: each part draws every text where the whole does.
TEST_F(LabelPlacementTest, APictureInPartsShowsTheTextsWhereTheWindowDoes) {
  const TScene star = Scenes()[2];
  Build(star, Order(star.lines.size(), false));
  Canvas->resize(800, 600);
  QImage whole(Canvas->size(), QImage::Format_RGB32), parts(Canvas->size(), QImage::Format_RGB32);
  whole.fill(Qt::white);
  parts.fill(Qt::white);
  {
    QPainter p(&whole);
    Canvas->render(&p, QPoint(), QRegion(Canvas->rect()), QWidget::DrawChildren);
  }
  for (const QRect &part :
       {QRect(0, 0, 400, 300), QRect(400, 0, 400, 300), QRect(0, 300, 400, 300), QRect(400, 300, 400, 300)}) {
    QPainter p(&parts);
    Canvas->render(&p, part.topLeft(), QRegion(part), QWidget::DrawChildren);
  }
  EXPECT_TRUE(whole == parts);
}
