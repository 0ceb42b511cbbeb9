#pragma once
// The elements of a structogram (Nassi-Shneiderman diagram). A diagram is a chain of elements
// whose first node is the diagram itself; compound elements hold each nested chain behind a list
// head. Every element lays itself out (rct, textPos), draws itself on its diagram's canvas and
// reads and writes itself in the text form, the binary element stream and the compact string.
#include "platform/Colors.h"
#include "platform/DiagramPainter.h"
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <memory>

class TStrList;
class TStrListHead;
class TStrStream;
class TStringListReader;
class QFontMetrics;
class QPainter;
class QRect;

enum TStrKind : uint8_t {
  kAlgorithm = 0,
  kStatement = 1,
  kIf = 2,
  kWhile = 3,
  kRepeat = 4,
  kFor = 5,
  kSwitch = 6,
  kSubprogram = 7,
  kListHead = 8,
  kOneCase = 9,
  kExit = 10,
  kList = 11,
  kWith = 12
};

class TStrElement {
public:
  explicit TStrElement(TStrList *aList);
  virtual ~TStrElement();
  TStrElement(const TStrElement &) = delete;
  TStrElement &operator=(const TStrElement &) = delete;

  uint8_t Kind = kAlgorithm;
  QString text; // lines separated by CR LF
  TRect rct;
  TStrElement *next = nullptr;
  TStrElement *prev = nullptr;
  TStrList *list = nullptr;
  QPoint textPos;

  // --- drawing and layout ---
  virtual void Draw();
  virtual void DrawCaseLabelRight() {}
  virtual void DrawCaseLabelLeft() {}
  virtual void DrawText(int x, int y);
  virtual void MoveRight(int dx);
  void MoveRightAll(int dx);
  virtual void MoveDown(int dy);
  void MoveDownAll(int dy);
  virtual void Resize(int x, int y);
  virtual void SetRight(int right);
  void SetBottomAll(int bottom);
  virtual void setBottom(int bottom);
  // --- files ---
  virtual void LoadFromStream(TStrStream &stream, int version, int depth);
  virtual void LoadFromReader(TStringListReader &reader, int depth);
  virtual void SaveToStream(TStrStream &stream) const;
  virtual void getText(const QString &indent, QStringList &lines) const;
  virtual QString ToCompactString() const;
  virtual void FromCompactString(QString &s, int depth);
  // --- structure ---
  virtual void SetListRect(int left, int top, int right, int bottom) {}
  virtual void setList(TStrList *aList);
  virtual int getHeadHeight() const;
  virtual QString asString() const;
  virtual QString debug() const;
  virtual void Collapse() {}
  virtual void CollapseCase() {}

  QString getKind() const;
  static QString KindWord(int kind);
  // Nested lists in drawing order (empty for a plain element).
  virtual QVector<TStrListHead *> Lists() const { return {}; }
  // The last node of the chain that starts here.
  TStrElement *Last();
  const TStrElement *Last() const { return const_cast<TStrElement *>(this)->Last(); }

  // Factories; the element made belongs to aList. FromKind gives nil for kinds that are no
  // element of a list (0, 9, 11 and above 12) and marks the load error of this element's diagram.
  TStrElement *getStatementFromKind(int aKind, TStrList *aList, TStrElement *aParent);
  static TStrElement *getStatementFromReader(TStringListReader &reader, TStrList *aList, TStrElement *aParent);

  // --- layout helpers ---
  void SetRct(int x1, int y1, int x2, int y2);
  void ResizeList(int x, int y);
  void setRightList(int right);
  int getLineHeight() const;
  int getDefaultRectWidth() const;
  int getLines() const;
  // The element line of the text form: the escaped text and the box suffix.
  QString ElementLine(const QString &indent) const;

protected:
  void ResizePlain(int x, int y); // the box of a plain statement by the layout mode
  void DrawFrame();
  void DrawEmptySign(int cx, int cy, int r);
  // Answers where the last line written ends.
  QPoint DrawTextLines(int x, int y, int step, const QString &lines);
  void DrawTextLinesRight(int y, int step);
  void WriteFields(TStrStream &stream) const;
  void ReadFields(TStrStream &stream, int version);
};

class TStrStatement : public TStrElement {
public:
  explicit TStrStatement(TStrList *aList);
  // An output or input that does not end the line (Pascal's write and read, not writeln and
  // readln). The text form carries it as a seventh number of the box suffix, which readers of
  // six numbers pass over.
  bool WithoutLineEnd = false;
  void getText(const QString &indent, QStringList &lines) const override;
  void LoadFromReader(TStringListReader &reader, int depth) override;
  QString asString() const override;
};

// Frees every node after at, which then ends its chain.
void FreeAfter(TStrElement *at);

class TStrListHead : public TStrElement {
public:
  // With a placeholder statement (after a case label when the parent is a switch).
  TStrListHead(TStrList *aList, TStrElement *aParent);
  // Without the placeholder; a switch's head still gets its label.
  TStrListHead(TStrList *aList, TStrElement *aParent, bool dummy);
  ~TStrListHead() override;

  TStrElement *Parent = nullptr;

  void Resize(int x, int y) override;
  void SetListRect(int left, int top, int right, int bottom) override;
  void setList(TStrList *aList) override;
  QString asString() const override;
  void Collapse() override;
  void CollapseCase() override;
  void DrawList(); // every node after the head
  // For a case list: the label after the head, else nil.
  class TStrOneCase *Label() const;
  // The first element of the list (after the label for a case list).
  TStrElement *First() const;
  // Frees the nodes after the head (after the label for a case list).
  void ClearElements();
};

class TStrIf : public TStrElement {
public:
  explicit TStrIf(TStrList *aList);
  TStrIf(TStrList *aList, bool dummy);
  ~TStrIf() override;

  double percent = 0.5;
  TStrListHead *then_elem = nullptr;
  TStrListHead *else_elem = nullptr;

  void Draw() override;
  void DrawText(int x, int y) override;
  void MoveRight(int dx) override;
  void MoveDown(int dy) override;
  void Resize(int x, int y) override;
  void SetRight(int right) override;
  void setBottom(int bottom) override;
  void LoadFromStream(TStrStream &stream, int version, int depth) override;
  void LoadFromReader(TStringListReader &reader, int depth) override;
  void SaveToStream(TStrStream &stream) const override;
  void getText(const QString &indent, QStringList &lines) const override;
  QString ToCompactString() const override;
  void FromCompactString(QString &s, int depth) override;
  void setList(TStrList *aList) override;
  int getHeadHeight() const override;
  QString asString() const override;
  void Collapse() override;
  QVector<TStrListHead *> Lists() const override { return {then_elem, else_elem}; }
  void PlaceHeadText();
};

class TStrWhile : public TStrElement {
public:
  explicit TStrWhile(TStrList *aList);
  TStrWhile(TStrList *aList, bool dummy);
  ~TStrWhile() override;

  TStrListHead *do_elem = nullptr;

  void Draw() override;
  void MoveRight(int dx) override;
  void MoveDown(int dy) override;
  void Resize(int x, int y) override;
  void SetRight(int right) override;
  void setBottom(int bottom) override;
  void LoadFromStream(TStrStream &stream, int version, int depth) override;
  void LoadFromReader(TStringListReader &reader, int depth) override;
  void SaveToStream(TStrStream &stream) const override;
  void getText(const QString &indent, QStringList &lines) const override;
  QString ToCompactString() const override;
  void FromCompactString(QString &s, int depth) override;
  void setList(TStrList *aList) override;
  int getHeadHeight() const override;
  QString asString() const override;
  void Collapse() override;
  QVector<TStrListHead *> Lists() const override { return {do_elem}; }

protected:
  void MakeBody(bool placeholder, uint8_t kind, const char *headText);
};

class TStrRepeat : public TStrWhile {
public:
  explicit TStrRepeat(TStrList *aList);
  TStrRepeat(TStrList *aList, bool dummy);
  void Draw() override;
  void Resize(int x, int y) override;
  void setBottom(int bottom) override;
  int getHeadHeight() const override;
  QString asString() const override;
};

class TStrFor : public TStrWhile {
public:
  explicit TStrFor(TStrList *aList);
  TStrFor(TStrList *aList, bool dummy);
  QString asString() const override;
};

class TStrWith : public TStrWhile {
public:
  explicit TStrWith(TStrList *aList);
  TStrWith(TStrList *aList, bool dummy);
  QString asString() const override;
};

class TStrOneCase : public TStrElement {
public:
  explicit TStrOneCase(TStrList *aList);
  void Draw() override;
  void DrawCaseLabelRight() override;
  void DrawCaseLabelLeft() override;
  void getText(const QString &indent, QStringList &lines) const override;
  QString asString() const override;
};

class TStrSwitch : public TStrElement {
public:
  explicit TStrSwitch(TStrList *aList);
  TStrSwitch(TStrList *aList, bool dummy);
  ~TStrSwitch() override;

  double percent = 0.5;
  QVector<TStrListHead *> case_elems;

  void Draw() override;
  void DrawText(int x, int y) override;
  void MoveRight(int dx) override;
  void MoveDown(int dy) override;
  void Resize(int x, int y) override;
  void SetRight(int right) override;
  void setBottom(int bottom) override;
  void LoadFromStream(TStrStream &stream, int version, int depth) override;
  void LoadFromReader(TStringListReader &reader, int depth) override;
  void SaveToStream(TStrStream &stream) const override;
  void getText(const QString &indent, QStringList &lines) const override;
  QString ToCompactString() const override;
  void FromCompactString(QString &s, int depth) override;
  void setList(TStrList *aList) override;
  int getHeadHeight() const override;
  QString asString() const override;
  void Collapse() override;
  QVector<TStrListHead *> Lists() const override { return case_elems; }
  void PlaceHeadText();
  // How far below the top the diagonals reach: to the top of the cases with the case line, else
  // to the foot of the labels.
  int DiagonalDepth() const;
  // Without the case line: widens cases whose labels would touch the diagonals and answers the
  // depth the labels need, at least the given one and at most one line more.
  int ClearLabelsOfDiagonals(int x, int depth);
  // A new case at the end, with its head named for its number; with or without placeholder.
  TStrListHead *AddCase(bool placeholder);
  // Cuts the cases to n, but keeps one so that layout and drawing have a first and last case.
  void CutCases(int n);
};

class TStrSubprogram : public TStrElement {
public:
  explicit TStrSubprogram(TStrList *aList);
  void Draw() override;
  void Resize(int x, int y) override;
  void getText(const QString &indent, QStringList &lines) const override;
  int getHeadHeight() const override;
  QString asString() const override;
};

class TStrExit : public TStrElement {
public:
  explicit TStrExit(TStrList *aList);
  void Draw() override;
  void Resize(int x, int y) override;
  void getText(const QString &indent, QStringList &lines) const override;
  int getHeadHeight() const override;
  QString asString() const override;
};

// One whole diagram; its own node heads the top chain. A loose list holds elements outside the
// main diagram. The picture is an image the window shows at ImagePos.
class TStrList : public TStrElement {
public:
  TStrList(int Mode, const QFont &Font);
  ~TStrList() override;

  bool LoadError = false;
  bool SwitchWithCaseLine = false;
  // The declarations of the routine or program the diagram was made from (its locals, constants,
  // types and nested routines as written), which the structogram does not show and the Pascal
  // made from it declares again.
  QString Declarations;
  // The names its statements assign that the source declared outside it (globals, fields): the
  // Pascal made from it does not declare them as its own.
  QStringList OuterNames;
  TRect rctList;
  int LineHeight = 0;
  QImage Image; // the whole picture, made by Paint; a window draws by parts and keeps none
  QPoint ImagePos{100, 150};
  TDiagramPainter *Canvas = nullptr; // set while painting
  int PuzzleMode = 0;
  // A piece of a puzzle that keeps its widths is as wide as its elements, so that it fits the
  // place it was cut from: the title of a loose diagram, which lies under its elements, does not
  // widen it.
  bool KeepsPieceWidth() const { return Kind == kList && (PuzzleMode == 1 || PuzzleMode == 2); }
  bool DontMove = false;
  // Colours of pen and font, and of the background.
  TColor PenColor = clBlack;
  TColor BrushColor = clWhite;
  // Lays out alternatives and selections by measuring their lists once and moving them into
  // place. Off: the lists are laid out a second time at their places (kept as a check).
  bool MeasureOnce = true;

  void insert(TStrElement *at, TStrElement *elem);
  void deleteElem(TStrElement *elem);

  void Draw() override;
  void Resize(int x, int y) override;
  void SetListRect(int left, int top, int right, int bottom) override;
  void LoadFromStream(TStrStream &stream, int version, int depth) override;
  void LoadFromReader(TStringListReader &reader, int depth) override;
  void SaveToStream(TStrStream &stream) const override;
  void getText(const QString &indent, QStringList &lines) const override;
  void setList(TStrList *aList) override;
  QString asString() const override;
  void Collapse() override;

  // Makes the whole picture of the diagram in Image, when it is no larger than the bound; a
  // larger diagram gets none and is drawn by parts, as much of it as is shown (PaintPart).
  virtual void Paint();
  virtual void ResizeAll();
  // The size of the diagram's picture: the laid-out diagram with its shadow.
  QSize PictureSize() const;
  // Paint makes a whole picture for this size.
  static bool WholePicture(QSize size);
  // Draws the part of the picture in area (picture coordinates, which the painter has): the
  // background, the shadow and the elements there; what lies outside the area costs nothing.
  void PaintPart(QPainter &painter, const QRect &area);
  void PaintShadow();
  // While painting by parts: the box lies outside the part drawn, or below it.
  bool Unseen(const TRect &r) const;
  bool Below(const TRect &r) const;

  int getWidth() const { return rct.Width(); }
  int getHeight() const { return rctList.Bottom; }
  QSize getWidthHeigthOfText(const QString &aText) const;
  int getWidthOfOneLine(const QString &line) const;
  int getWidthOfLines(const QString &aText) const;
  int TextWidth(const QString &line) const;
  void setLineHeight();
  void setPuzzleMode(int mode) { PuzzleMode = mode; }
  void setFont(const QFont &aFont);
  const QFont &Font() const { return FFont; }
  QString getRectPos() const;
  int ShadowWidth() const;

  // The innermost element whose box holds the point (list heads and the diagram itself are not
  // answered); nil when none does.
  TStrElement *ElementAt(int x, int y) const;
  // Frees every element of the top chain.
  void ClearChain();

private:
  QFont FFont;
  std::unique_ptr<QFontMetrics> FMetrics;
};

class TStrAlgorithm : public TStrList {
public:
  TStrAlgorithm(int Mode, const QFont &Font);
  void Resize(int x, int y) override;
  QString asString() const override;
  // The title after its algorithm word (the one in use, or another language's at the start), at
  // most limit characters; the whole title without one.
  static QString AfterAlgorithmWord(const QString &title, qsizetype limit = -1);
  QString getAlgorithmName() const;
};

// Splits a text at CR LF; an empty last line is kept.
QStringList SplitCRLF(const QString &text);
