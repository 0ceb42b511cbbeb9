#pragma once
// The pictures of the sequence window, drawn by the program in a light set (dark strokes) and a
// dark set (light strokes): the tool bar's and lifeline popup's list (by index) and one picture
// per message kind for the message popup and the message dialog.
#include <QIcon>
#include <QPixmap>

// Tool bar list: 0 close, 1 lifeline, 2 actor, 3 create lifeline, 4 zoom out, 5 zoom in,
// 6 new layout, 7 refresh, 8 delete lifeline, 9 as text, 10 configuration, 16 connect.
QIcon SequenceToolbarIcon(int index, bool dark);
// Message list: 0 to 4 the kinds, 5 message, 6 turn, 7 delete.
QIcon SequenceMessageIcon(int index, bool dark);
// 52 x 21 pixels: the arrow of a kind (0 to 4).
QPixmap SequenceKindPicture(int kind, bool dark);
