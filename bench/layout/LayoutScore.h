#pragma once
// One scorer for both layouts: the final rectangles and the edges between them.
#include <QRect>
#include <utility>
#include <vector>

struct TLayoutScore {
  long long crossings = 0; // proper crossings of straight border-to-border segments
  long long area = 0;      // the bounding box of all rectangles
};

TLayoutScore ScoreLayout(const std::vector<QRect> &rects, const std::vector<std::pair<int, int>> &edges);
