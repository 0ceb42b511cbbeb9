#pragma once
// The pictures of the structogram window, drawn for a light or a dark style: the tool bar's
// fourteen buttons with the waste bin as image 14, and the popup menu's six images.
#include <QPixmap>

namespace StructogramImages {
QPixmap ToolBar(int index, bool dark);
QPixmap Popup(int index, bool dark);
QPixmap WasteBin(bool dark, int size);
} // namespace StructogramImages
