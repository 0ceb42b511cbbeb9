/*
 * Answers from the blocks' line ranges and depths which block covers a line, how the line is
 * coloured and indented, and where two lists begin to differ. Blocks are recycled: Delete and
 * Clear move them to a pool, NewStructure takes one out again, and Add puts it back in the list.
 * The colouring functions only read the lists. Line lookups stop at the first block that fits, so
 * of nested blocks the one earlier in the list wins.
 */
#include "editor/core/TStructures.h"

#include <algorithm>
#include <climits>
#include <cmath>

QString TStructureEx::ToString() const {
  return QStringLiteral("L:%1 T:%2 R:%3 B:%4 De:%5")
      .arg(FTextRect.Left)
      .arg(FTextRect.Top)
      .arg(FTextRect.Right)
      .arg(FTextRect.Bottom)
      .arg(FDepth);
}

std::unique_ptr<TStructureEx> TStructures::NewStructure() {
  if (FPooled.empty())
    return std::make_unique<TStructureEx>();
  std::unique_ptr<TStructureEx> s = std::move(FPooled.back());
  FPooled.pop_back();
  return s;
}

void TStructures::Delete(int index) {
  if (index < 0 || index >= Count())
    return;
  // The block moves to the pool first, so erase drops an empty slot; later blocks get an index one
  // lower.
  FPooled.push_back(std::move(FList[size_t(index)]));
  FList.erase(FList.begin() + index);
}

void TStructures::Clear() {
  for (auto &s : FList)
    FPooled.push_back(std::move(s));
  FList.clear();
}

TStructureEx *TStructures::GetStructure(int index) const {
  return index >= 0 && index < Count() ? FList[size_t(index)].get() : nullptr;
}

QString TStructures::ToString() const {
  QString s;
  for (const auto &block : FList)
    s += block->ToString() + QStringLiteral("\r\n");
  return s;
}

std::unique_ptr<TStructures> TStructures::Clone() const {
  auto copy = std::make_unique<TStructures>();
  copy->MaxDepth = MaxDepth;
  for (const auto &block : FList)
    copy->Add(block->clone());
  return copy;
}

namespace StructureColoring {

int StructureChangeLine(const TStructures &a, const TStructures &b) {
  const int n = std::min(a.Count(), b.Count());
  if (n == 0)
    return 1;
  int result = INT_MAX;
  for (int i = 0; i < n; ++i) {
    const TStructureEx &x = *a.GetStructure(i), &y = *b.GetStructure(i);
    int candidate = INT_MAX;
    if (x.FTextRect.Top != y.FTextRect.Top)
      candidate = std::min(x.FTextRect.Top, y.FTextRect.Top);
    else if (x.FTopBottom != y.FTopBottom)
      candidate = std::min(x.FTopBottom, y.FTopBottom);
    else if (x.FBottomTop != y.FBottomTop)
      candidate = std::min(x.FBottomTop, y.FBottomTop);
    else if (x.FTextRect.Bottom != y.FTextRect.Bottom)
      candidate = std::min(x.FTextRect.Bottom, y.FTextRect.Bottom) - 1;
    result = std::min(result, candidate);
  }
  return result;
}

TColor StructureColorDepth(int depth, int intensity, TColor background) {
  const int r = background & 0xFF, g = (background >> 8) & 0xFF, b = (background >> 16) & 0xFF;
  const int value = std::max({r, g, b}) < 128 ? 100 : 255;
  const int saturation = 5 * intensity;
  // Depths 0 to 3 give hues 180, 120, 60 and 0. Depth 1 with intensity 5 on a light background has
  // saturation 25 and sector 2, so red and blue become 230 and green 255. Intensity must stay
  // within 0 to 51, as a saturation above 255 makes p negative.
  const int hue = 180 - 60 * (depth % 4);
  int red = value, green = value, blue = value;
  if (saturation != 0) {
    const int sector = (hue * 6) / 360, f = (hue * 6) % 360;
    const auto round = [](double v) { return int(std::nearbyint(v)); };
    const int p = round(value * (255.0 - saturation) / 255.0);
    const int q = round(value * (255.0 - saturation * f / 360.0) / 255.0);
    const int t = round(value * (255.0 - saturation * (360.0 - f) / 360.0) / 255.0);
    switch (sector) {
    case 0:
      red = value, green = t, blue = p;
      break;
    case 1:
      red = q, green = value, blue = p;
      break;
    case 2:
      red = p, green = value, blue = t;
      break;
    case 3:
      red = p, green = q, blue = value;
      break;
    case 4:
      red = t, green = p, blue = value;
      break;
    default:
      red = value, green = p, blue = q;
      break;
    }
  }
  return red + 256 * green + 65536 * blue;
}

TColor StructureLineColor(const TStructures &s, int line, int index, bool plane, int intensity, TColor background) {
  const TStructureEx *block = s.GetStructure(index);
  if (!block)
    return background;
  const bool inHead = block->FTextRect.Top <= line && line <= block->FTopBottom;
  const bool inFoot = !block->FSingleStatement && block->FBottomTop <= line && line <= block->FTextRect.Bottom;
  if (inHead || inFoot)
    return StructureColorDepth(block->FDepth, intensity, background);
  // The line is not checked against the block here, so index must name a block that covers it.
  if (plane && block->FDepth != 1)
    return StructureColorDepth(block->FDepth + 1, intensity, background);
  return background;
}

int StructureIndex(const TStructures &s, int line) {
  for (int i = 0; i < s.Count(); ++i) {
    const TStructureEx *b = s.GetStructure(i);
    if (b->FTextRect.Top <= line && line <= b->FTextRect.Bottom)
      return i;
  }
  return -1;
}

int StructureIndent(const TStructures &s, int line, int indent) {
  for (int i = 0; i < s.Count(); ++i) {
    const TStructureEx *b = s.GetStructure(i);
    if (b->FTextRect.Top > line)
      continue;
    if (b->FTopBottom < line && line < b->FBottomTop)
      return b->FDepth * indent;
    if (line <= b->FTopBottom)
      return (b->FDepth - 1) * indent;
    // The last line of a single statement belongs to its body, so it keeps the extra step.
    if (b->FBottomTop <= line && line <= b->FTextRect.Bottom)
      return (b->FDepth - 1) * indent + (b->FSingleStatement ? indent : 0);
  }
  return -1;
}

} // namespace StructureColoring
