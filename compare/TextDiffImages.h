#pragma once
// The compare window's tool bar images.

#include <QIcon>

namespace TextDiffImages {

// The tool bar's images, by number, drawn for a light or a dark style.
QIcon DiffImage(int image, bool dark);

} // namespace TextDiffImages
