#pragma once
// The pictures of the UML window's tool bar and of the class diagram's menus, drawn by the
// program in a light set (dark strokes) and a dark set (light strokes), by list and index as
// the menus and buttons name them.
#include <QIcon>
#include <QPixmap>

enum class TUMLImageList {
  UMLToolbar,    // tool bar, window menu and the class menu's first list (0 to 23)
  UML,           // the class menu once the style is applied (the same pictures)
  Assoziationen, // connection menu (0 to 13)
  Align          // align menu (0 to 5)
};

QIcon UMLIcon(TUMLImageList list, int index, bool dark);
// The picture of a connection kind (in the order of the kinds) in the association dialog's
// list, 52 x 21 pixels.
QPixmap UMLAssociationPicture(int kind, bool dark);
