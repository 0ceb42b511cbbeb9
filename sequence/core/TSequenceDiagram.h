#pragma once
// The sequence diagram without widgets: lifelines and messages, the message and participant
// lines of the ".jsd" file, the file itself, and the layout that derives every position from the
// font size. The window shows what this holds; jsddump and the tests use it headless.
#include "config/store/SequenceDiagramSettings.h"
#include "document/base/TDocument.h"
#include "config/store/Settings.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace sequence {

// The kind of a message; the order is the order of the dialog's list and the popup's tags.
enum class TArrowStyle { casSynchron = 0, casAsynchron = 1, casReturn = 2, casNew = 3, casClose = 4 };

// " -> ", " ->> ", " --> ", " ->o ", " ->x ": the notation the file writes for a kind.
QString ArrowStyleAsString(TArrowStyle style);

// A size given for a 12-point font, scaled to the point size s (halves to the even neighbour).
int Scaled(int s, int base);

// The sizes every part of the diagram derives from the point size of the diagram font.
struct TSizes {
  int FontSize = 12;
  int DistX = 30, DistY = 30, ActivationWidth = 7, MinWidth = 60, MinHeight = 30, Padding = 20, HeadLength = 10,
      HeadHalfWidth = 4, minDist = 20, LifeLinesTop = 30;
  static TSizes ForFontSize(int s);
};

// Text measurement in the diagram font. The window measures with the font it draws in; tests
// may measure with fixed sizes.
class ITextMeasure {
public:
  virtual ~ITextMeasure() = default;
  virtual void SetFont(const QFont &font) = 0;
  virtual int TextWidth(const QString &text) const = 0;
  virtual int TextHeight(const QString &text) const = 0;
};

// Measures with the font's metrics (needs a GUI application object).
std::unique_ptr<ITextMeasure> CreateFontMeasure();

// An activation bar on a lifeline: canvas rows Top to Bottom (both drawn), its edges as offsets
// from the lifeline's centre line in activation widths.
struct TBar {
  int Top = 0, Bottom = 0, Left = -1, Right = 1;
};

// Pixels between an actor's figure and its name.
constexpr int kActorNameGap = 2;

// One participant: its names, head and line geometry in canvas pixels, and the layout's marks.
struct TParticipant {
  QString Participant;  // shown name; CR LF between the lines of a name over several lines
  QString InternalName; // the given name of an object identity ("@" in it); shown name empty
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int TextWidth = 0, TextHeight = 0, LineHeight = 0, HeadHeight = 0;
  bool Created = false;   // created by a creation message: its head sits at that message
  bool Closed = false;    // receives a close message: its line ends there
  bool First = false;     // the first of the window's list: one bar over the whole conversation
  int Activation = 0;     // working value of the layout
  std::vector<TBar> Bars; // the activation bars drawn on the line (set by the layout)
  bool Selected = false;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  int CentreX() const { return Left + Width / 2; }
  // Actor, Actor1 ... are drawn as stick figures, with the name below.
  bool IsActor() const { return Participant.startsWith(QLatin1String("Actor")); }
  // The height of an actor's stick figure, from the top of its head.
  int FigureHeight() const;
};

// One message from a sender to a receiver, or to the sender itself.
struct TMessage {
  TParticipant *From = nullptr, *To = nullptr;
  TArrowStyle ArrowStyle = TArrowStyle::casSynchron;
  QString Message;
  int YPos = 0, FromActivation = 0, ToActivation = 0;
  // The edges of the bars drawn where the line leaves its sender and meets its receiver (a self
  // message: where its path comes back), as offsets from their centre lines in activation
  // widths; 0 where no bar is drawn, so the line meets the lifeline itself. Set by the layout.
  int FromLeft = 0, FromRight = 0, ToLeft = 0, ToRight = 0;
  // The index of the return that ends the activation this message starts, -1 when none;
  // paired once per layout.
  int Return = -1;
  bool Selected = false;
  QRect TextRect; // where the text was last drawn, for clicks on it
  bool isRecursiv() const { return From == To; }
};

// A message line of the file, split into its parts.
struct TMessageLine {
  QString Sender, Receiver, Text;
  TArrowStyle Kind = TArrowStyle::casSynchron;
};
// None for comment lines and lines without a kind notation. The notation is looked for only
// before the first " | ", so a text such as "p->open" never decides the kind.
std::optional<TMessageLine> ParseMessageLine(const QString &line);

struct TParticipantLine {
  QString Name;
  std::optional<int> Left; // none: placed right of the others
};
// None for comment lines.
std::optional<TParticipantLine> ParseParticipantLine(const QString &line);

// The sections of the file as lines, each line trimmed and kept as it stands otherwise.
struct TSection {
  QString Name;
  QStringList Lines;
};
QList<TSection> ReadSections(const QString &text);

// Words and switches the diagram uses, read from the installed settings at each use.
struct TSequenceSettings {
  static QString SDObject() { return SequenceDiagramWord(&TSequenceDiagramSettings::SDObject); }
  static QString SDNew() { return SequenceDiagramWord(&TSequenceDiagramSettings::SDNew); }
  static QString SDClose() { return SequenceDiagramWord(&TSequenceDiagramSettings::SDClose); }
  static bool SDShowMainCall() { return SequenceDiagramSettings().SDShowMainCall; }
  static bool SDShowParameter() { return SequenceDiagramSettings().SDShowParameter; }
  static bool SDShowReturn() { return SequenceDiagramSettings().SDShowReturn; }
};

// On the document base the diagram is the document a window shows: its path, mark and disk
// age, and Load, Save and Reload of its file.
class TSequenceDiagram : public TDocument {
  Q_OBJECT
public:
  // The measure is not owned; it must outlive the diagram.
  explicit TSequenceDiagram(ITextMeasure &measure);
  ~TSequenceDiagram() override;
  TSequenceDiagram(const TSequenceDiagram &) = delete;
  TSequenceDiagram &operator=(const TSequenceDiagram &) = delete;

  TSequenceSettings Settings;

  // --- lifelines, in window order ---
  const std::vector<TParticipant *> &LifeLines() const { return lifeLines_; }
  int IndexOf(const TParticipant *p) const;
  // Adds a lifeline from a participant line; none for a comment line.
  TParticipant *AddLifeline(const QString &line);
  // The first lifeline whose shown or internal name is the name, else a new one at the right end.
  TParticipant *FindOrAddLifeLine(const QString &name);
  // prefix followed by the smallest n >= 1 that no shown name begins with.
  QString NewName(const QString &prefix) const;
  QString NewObjectName() const { return NewName(Settings.SDObject()); }
  QString NewActorName() const { return NewName(QStringLiteral("Actor")); }
  // Removes the lifeline with every message that starts or ends at it.
  void DeleteLifeLine(TParticipant *p);
  void RenameParticipant(TParticipant *p, const QString &name);
  void Clear();

  // --- messages, top to bottom ---
  const std::vector<std::unique_ptr<TMessage>> &Messages() const { return messages_; }
  int MessageCount() const { return int(messages_.size()); }
  TMessage *Message(int i) const { return messages_[size_t(i)].get(); }
  int IndexOf(const TMessage *m) const;
  // Adds a message from a message line of the file; none for comments and lines without kind.
  TMessage *AddConnection(const QString &line);
  // A new message inserted at the index (-1 or beyond the end: appended); a creation message
  // marks the receiver created, a close message closed.
  TMessage *InsertMessage(TParticipant *from, TParticipant *to, TArrowStyle kind, const QString &text, int index = -1);
  // The index before the first message at or below y; the end when there is none.
  int InsertIndexAt(int y) const;
  void DeleteMessage(TMessage *m);
  // A new kind: leaving or entering a creation or close message clears or sets the receiver's
  // mark; a change from or to a return turns the message.
  void SetArrow(TMessage *m, TArrowStyle kind);
  // Text and kind; a self message cannot become a creation or close message.
  void SetAttributes(TMessage *m, TArrowStyle kind, const QString &text);
  void Turn(TMessage *m);
  // "Erzeuge Lebenslinie": a new lifeline right of all others, created by a message from the
  // creator inserted at the height y; none without lifelines.
  TParticipant *CreateObject(TParticipant *creator, int y);

  // --- layout ---
  const QFont &Font() const { return font_; }
  const TSizes &Sizes() const { return sizes_; }
  int LifeLinesTop = 30;
  int MaxHeadHeight = 60;
  int CanvasWidth = 0, CanvasHeight = 0;
  // While locked the layout does nothing (reading, refreshing, new layout).
  bool Locked = false;
  // The smallest canvas: the visible area of the window.
  int ViewWidth = 0, ViewHeight = 0;
  void SetFont(const QFont &font);
  // Font size changed by delta, at least 6, then the gaps between the lifelines.
  void SetFontSize(int delta);
  // Lifelines sorted by Left, equal ones keeping their order; the first gets First.
  void SortLifeLines();
  // After lifelines were dragged: sorted, and each at least minDist right of its left
  // neighbour, so that none lies under another.
  void KeepOrderAndGaps();
  // Activation levels, y positions, lifeline tops and heights, the pairing of calls and returns,
  // the bars and where the messages meet them, room for every message text beside its sender,
  // the canvas size.
  void CalculateDiagram();
  // The gaps between neighbouring lifelines from their heads and the texts between them.
  void CalculateXPositions();
  // "Neues Layout": sorted, then the font size down and up again.
  void NewLayout();
  // Sizes of one lifeline's head in the current font.
  void CalcWidthHeight(TParticipant *p) const;
  // The width of a message's text in the diagram font.
  int MessageWidth(const TMessage &m) const;
  // Width and height of a text over several lines, at least the given width.
  void TextSize(const QString &text, int minWidth, int &width, int &height) const;
  ITextMeasure &Measure() const { return measure_; }

  // --- the file ---
  // Reads a file's content into the (empty) diagram; raises EFileError on nonsense. What was
  // added before the failure stays.
  void Read(const QByteArray &bytes);
  // The file's content: UTF-8 with byte-order mark, CR LF.
  QByteArray Write() const;
  // Read of a file; raises EFileError, with LNGInvalidFileFormat for a file that is no sequence
  // diagram (binary, or text without any of its sections).
  void ReadFile(const QString &path);
  static inline QString LNGInvalidFileFormat = QStringLiteral("Ungültiges Dateiformat!");
  // Writes through a sibling file renamed over the target, with the "~" backup when asked;
  // raises EFileError and leaves the old file in place.
  void WriteFile(const QString &path, bool withBackup) const;

  // --- the document base: Load reads the file aside first, so a refused file leaves the
  // diagram as it was (raises EFileError); Save writes it and says why it could not ---
  void Load(const QString &path) override;
  TSaveResult Save(bool withBackup, QObject *parent = nullptr) override;
  bool Reload() override;

  // Reading refuses more than these.
  static constexpr int MaxLifeLines = 1000;
  static constexpr int MaxMessages = 1000000;

private:
  TParticipant *NewParticipant(const QString &name);
  TParticipant *AddParticipant(const QString &name, std::optional<int> left);
  void PairReturns();
  void PlaceBars();
  // Moves lifelines to the right, never to the left, until no message text runs into the
  // lifeline next to its sender on the text's side.
  void MakeRoomForTexts();

  ITextMeasure &measure_;
  QFont font_;
  // The widths of the message texts in the diagram font, each text measured once per font.
  mutable QHash<QString, int> widths_;
  TSizes sizes_;
  std::vector<std::unique_ptr<TParticipant>> owned_;
  std::vector<TParticipant *> lifeLines_;
  std::vector<std::unique_ptr<TMessage>> messages_;
};

// Line breaks of a name as the file writes them (backslash r backslash n), and back.
QString EscapeName(const QString &name);
QString UnescapeName(const QString &name);

} // namespace sequence
