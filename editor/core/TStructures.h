#pragma once
// The blocks of structure colouring (a loop with its body, a class, a method) and what the editor
// control asks of them: the colour of a nesting depth, a line's background, the indentation the
// blocks give a line, and the first line that differs between two lists, from which on the
// control repaints. Colours are 0x00BBGGRR values. Lines are 1-based.
#include "platform/Colors.h"

#include <QString>
#include <memory>
#include <vector>

struct TTextRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TTextRect &) const = default;
};

class TStructureEx {
public:
  int FDepth = 1;          // 1 for the outermost block
  int FTopBottom = 0;      // last line of the block's head
  int FTopBottomRight = 0; // column just after the head's last token
  int FBottomTop = 0;      // first line of the block's foot
  TTextRect FGraphicRect;  // pixels, computed at painting
  TTextRect FTextRect;     // Left/Right: the indentation's column; Top/Bottom: first and last line
  TTextRect FFoldedTextRect;
  bool FSingleStatement = false; // a controlled statement without begin and end of its own
  bool FHidden = false;

  QString ToString() const;
  std::unique_ptr<TStructureEx> clone() const { return std::make_unique<TStructureEx>(*this); }
  void decTopBottom() {
    --FFoldedTextRect.Top;
    --FFoldedTextRect.Bottom;
  }
  void decBottom() { --FFoldedTextRect.Bottom; }
};

// A list of blocks that keeps removed blocks for reuse.
class TStructures {
public:
  int MaxDepth = 0; // read and written by the producer
  int Count() const { return int(FList.size()); }
  // A pooled block (with its old fields) or a new one.
  std::unique_ptr<TStructureEx> NewStructure();
  void Add(std::unique_ptr<TStructureEx> value) { FList.push_back(std::move(value)); }
  void Delete(int index);
  void Clear();
  // The block, or none for an index outside 0..Count-1.
  TStructureEx *GetStructure(int index) const;
  QString ToString() const;
  std::unique_ptr<TStructures> Clone() const;

private:
  std::vector<std::unique_ptr<TStructureEx>> FList, FPooled;
};

namespace StructureColoring {

// The first line that differs between two lists; 1 when either is empty, INT_MAX when none.
int StructureChangeLine(const TStructures &a, const TStructures &b);
// Hue 180 - 60 * (depth mod 4), saturation 5 * intensity, value 100 on a dark background
// (its largest colour byte below 128), else 255.
TColor StructureColorDepth(int depth, int intensity, TColor background);
// The background of a line within block index of the list.
TColor StructureLineColor(const TStructures &s, int line, int index, bool plane, int intensity, TColor background);
// The first block covering the line; -1 when none.
int StructureIndex(const TStructures &s, int line);
// The indentation the blocks give the line; -1 when none covers it.
int StructureIndent(const TStructures &s, int line, int indent);

} // namespace StructureColoring
