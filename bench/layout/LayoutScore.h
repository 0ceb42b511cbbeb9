#pragma once
// One scorer for both layouts: the final rectangles and the edges between them.
#include <QRect>
#include <utility>
#include <vector>

struct TLayoutScore {
  long long crossings = 0; // proper crossings of straight border-to-border segments
  long long area = 0;      // the bounding box of all rectangles
  long long throughs = 0;  // segments that cross the border of a box they do not join, each pair once
};

TLayoutScore ScoreLayout(const std::vector<QRect> &rects, const std::vector<std::pair<int, int>> &edges);
