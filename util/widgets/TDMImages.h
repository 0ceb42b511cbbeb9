#pragma once
// The program's images: drawn by the program, in a light set (dark strokes for light styles)
// and a dark set (light strokes for dark styles). One instance, DMImages.
#include <QIcon>
#include <QObject>

enum class TImage {
  Open,
  Save,
  SaveAll,
  Redo,
  Undo,
  Font,
  DiagramFromOpenFiles,
  Messages,
  New,
  Class,
  Structogram,
  Sequence,
  Close,
  Explorer,
  ClassStructure,
  ClassOpen,
  MatchBracket,
  Comment,
  Indent,
  Unindent,
  WordWrap,
  Bookmark,
  GotoBookmark,
  Paragraph,
  Numbers,
  ZoomOut,
  ZoomIn,
  Print,
  Search,
  Cut,
  Copy,
  Paste,
  Configuration,
  Help,
  Program,
  // outline images of the structure window
  StructClass,
  StructInterface,
  StructAttribute,
  StructMethod,
  StructConstructor
};

class TDMImages : public QObject {
  Q_OBJECT
public:
  explicit TDMImages(QObject *parent = nullptr);
  ~TDMImages() override;
  // The image of the light or dark set; the disabled look comes with the icon.
  QIcon Icon(TImage image, bool dark) const;
  // The gutter image of bookmark i (0..9).
  QIcon Bookmark(int i) const;
  // The pixmap of an image at a size, for painting.
  static QPixmap Draw(TImage image, bool dark, int size, bool disabled = false);
};

extern TDMImages *DMImages;
