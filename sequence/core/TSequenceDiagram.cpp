/*
 * Keeps the participants and messages of a sequence diagram, lays them out and converts them from
 * and to the text of a file. Reading splits the text into sections, adds participants and then
 * messages, and ends in SetFont, which measures the heads and starts the layout. CalculateDiagram
 * is the centre: it derives activation levels, heights, lifeline extents, pairs of call and
 * return, bars and the room for texts, each step building on the ones before. owned_ holds the
 * participants, while lifeLines_ and the messages merely point to them. Simple edits such as
 * InsertMessage or Turn change the model alone, so the caller has to lay out afterwards.
 */
#include "sequence/core/TSequenceDiagram.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/MessageTexts.h"
#include "util/SourceFile.h"

#include <QFontMetrics>
#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <unordered_map>

namespace sequence {

namespace {

// The line break inside names in memory; TextSize counts lines by it.
const QString CRLF = QStringLiteral("\r\n");

struct TToken {
  const char *text;
  TArrowStyle kind;
};
// Three-character tokens first: "->" is the start of each of them.
const TToken Tokens[] = {{"->>", TArrowStyle::casAsynchron},
                         {"-->", TArrowStyle::casReturn},
                         {"->x", TArrowStyle::casClose},
                         {"->o", TArrowStyle::casNew},
                         {"->", TArrowStyle::casSynchron}};

// Decimal, or hexadecimal after "0x" in either case; an optional sign.
std::optional<int> ToInt(const QString &text) {
  QString s = text.trimmed();
  bool negative = false;
  if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
    negative = s.startsWith(QLatin1Char('-'));
    s.remove(0, 1);
  }
  // Parsed with 64 bits, so that a number too large for int is noticed and refused: 3000000000
  // gives no value. "0x1F" gives 31 and "-0x10" gives -16. The digit test keeps a second sign, as
  // in "+-5", from being accepted.
  bool ok = false;
  qlonglong v = 0;
  if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = s.mid(2).toLongLong(&ok, 16);
  else if (!s.isEmpty() && s[0].isDigit())
    v = s.toLongLong(&ok, 10);
  if (!ok)
    return std::nullopt;
  if (negative)
    v = -v;
  if (v < INT_MIN || v > INT_MAX)
    return std::nullopt;
  return int(v);
}

// Measures with Qt's font metrics. The height is that of one line whatever the text, so callers
// count lines themselves.
class TFontMeasure : public ITextMeasure {
public:
  void SetFont(const QFont &font) override { metrics_ = QFontMetrics(font); }
  int TextWidth(const QString &text) const override { return metrics_.horizontalAdvance(text); }
  int TextHeight(const QString &) const override { return metrics_.height(); }

private:
  QFontMetrics metrics_{QFont()};
};

} // namespace

QString ArrowStyleAsString(TArrowStyle style) {
  switch (style) {
  case TArrowStyle::casSynchron:
    return QStringLiteral(" -> ");
  case TArrowStyle::casAsynchron:
    return QStringLiteral(" ->> ");
  case TArrowStyle::casReturn:
    return QStringLiteral(" --> ");
  case TArrowStyle::casNew:
    return QStringLiteral(" ->o ");
  case TArrowStyle::casClose:
    return QStringLiteral(" ->x ");
  }
  return QStringLiteral(" -> ");
}

// Base sizes hold for 12 points. Halves go to the even number in the usual rounding mode: 30
// becomes 25 at 10 points, and 22 (from 22.5) at 9 points.
int Scaled(int s, int base) { return int(std::nearbyint(double(s) * base / 12.0)); }

TSizes TSizes::ForFontSize(int s) {
  TSizes z;
  z.FontSize = s;
  z.DistX = Scaled(s, 30);
  z.DistY = Scaled(s, 30);
  z.ActivationWidth = Scaled(s, 7);
  z.MinWidth = Scaled(s, 60);
  z.MinHeight = Scaled(s, 30);
  z.Padding = Scaled(s, 20);
  z.HeadLength = Scaled(s, 10);
  z.HeadHalfWidth = int(std::nearbyint(0.4 * z.HeadLength));
  z.minDist = Scaled(s, 20);
  z.LifeLinesTop = Scaled(s, 30);
  return z;
}

std::unique_ptr<ITextMeasure> CreateFontMeasure() { return std::make_unique<TFontMeasure>(); }

QString EscapeName(const QString &name) {
  QString s = name;
  // Pairs are joined first; otherwise the CR and the LF of one break would each become a break of
  // their own.
  s.replace(CRLF, QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  s.replace(QStringLiteral("\n"), QStringLiteral("\\r\\n"));
  return s;
}

QString UnescapeName(const QString &name) {
  QString s = name;
  return s.replace(QStringLiteral("\\r\\n"), CRLF);
}

std::optional<TMessageLine> ParseMessageLine(const QString &line) {
  if (line.startsWith(QLatin1Char('#')))
    return std::nullopt;
  // The arrow is looked for before " | ", so that a message text may itself contain arrows, as in
  // "A -> B | x --> y".
  const qsizetype bar = line.indexOf(QLatin1String(" | "));
  const QStringView head = bar < 0 ? QStringView(line) : QStringView(line).left(bar);
  for (const TToken &t : Tokens) {
    const QLatin1String token(t.text);
    const qsizetype at = head.indexOf(token);
    if (at < 0)
      continue;
    TMessageLine m;
    m.Kind = t.kind;
    m.Sender = UnescapeName(line.left(at).trimmed());
    const QString rest = line.mid(at + token.size()).trimmed();
    // A bar without blanks around it still separates the text. "Bob --> Ann | ok" gives the sender
    // Bob, a return, the receiver Ann and the text "ok".
    const qsizetype sep = rest.indexOf(QLatin1Char('|'));
    if (sep >= 0) {
      m.Text = rest.mid(sep + 1).trimmed();
      m.Receiver = UnescapeName(rest.left(sep).trimmed());
    } else {
      m.Receiver = UnescapeName(rest);
    }
    return m;
  }
  return std::nullopt;
}

std::optional<TParticipantLine> ParseParticipantLine(const QString &line) {
  if (line.startsWith(QLatin1Char('#')))
    return std::nullopt;
  const QStringList pieces = line.split(QLatin1Char('|'));
  TParticipantLine p;
  p.Name = pieces[0].trimmed();
  // A position that is not a number leaves Left empty, and AddParticipant then chooses a place
  // itself.
  if (pieces.size() > 1)
    p.Left = ToInt(pieces[1]);
  return p;
}

// Lines before the first header are dropped, and sections of the same name, in either case, are
// merged. Lines starting with "#" are kept here; the line parsers skip them.
QList<TSection> ReadSections(const QString &text) {
  QList<TSection> sections;
  TSection *current = nullptr;
  for (const QString &raw : SourceFile::SplitLines(text)) {
    const QString line = raw.trimmed();
    if (line.isEmpty())
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      current = nullptr;
      for (TSection &s : sections)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
          current = &s;
      if (!current) {
        sections.append({name, {}});
        // Appending may move the sections in memory, so the pointer is taken from the list anew.
        current = &sections.last();
      }
      continue;
    }
    if (current)
      current->Lines.append(line);
  }
  return sections;
}

// ---------------------------------------------------------------------------------------------

TSequenceDiagram::TSequenceDiagram(ITextMeasure &measure) : measure_(measure) {
  font_ = QFont(QStringLiteral("Segoe UI"));
  font_.setPointSize(12);
  // The measure belongs to the caller and works with the font it was last given, so it has to
  // follow font_.
  measure_.SetFont(font_);
}

TSequenceDiagram::~TSequenceDiagram() = default;

int TSequenceDiagram::IndexOf(const TParticipant *p) const {
  const auto it = std::find(lifeLines_.begin(), lifeLines_.end(), p);
  return it == lifeLines_.end() ? -1 : int(it - lifeLines_.begin());
}

int TSequenceDiagram::IndexOf(const TMessage *m) const {
  for (size_t i = 0; i < messages_.size(); ++i)
    if (messages_[i].get() == m)
      return int(i);
  return -1;
}

// Makes and measures a participant that owned_ keeps alive; it becomes a lifeline when
// AddParticipant puts it into lifeLines_. A name with "@" is stored as the internal name, and the
// shown name stays empty until RenameParticipant sets it.
TParticipant *TSequenceDiagram::NewParticipant(const QString &name) {
  if (int(lifeLines_.size()) >= MaxLifeLines)
    throw EFileError(MessageTexts::Format("LNGTooManyLifeLines", {QString::number(MaxLifeLines)}));
  auto p = std::make_unique<TParticipant>();
  if (name.contains(QLatin1Char('@')))
    p->InternalName = name;
  else
    p->Participant = name;
  CalcWidthHeight(p.get());
  TParticipant *raw = p.get();
  owned_.push_back(std::move(p));
  return raw;
}

TParticipant *TSequenceDiagram::AddLifeline(const QString &line) {
  const std::optional<TParticipantLine> parsed = ParseParticipantLine(line);
  return parsed ? AddParticipant(parsed->Name, parsed->Left) : nullptr;
}

TParticipant *TSequenceDiagram::AddParticipant(const QString &name, std::optional<int> left) {
  TParticipant *p = NewParticipant(name);
  const bool empty = lifeLines_.empty();
  // All lifelines start at a common top, which is taken from the first one.
  p->Top = empty ? LifeLinesTop : lifeLines_.front()->Top;
  if (left) {
    p->Left = *left;
  } else {
    // Without a position the lifeline goes right of all the others: with the rightmost edge at 160
    // and minDist 20 its Left is 180.
    int right = 0;
    for (const TParticipant *q : lifeLines_)
      right = std::max(right, q->Right());
    p->Left = right + sizes_.minDist;
    p->Height = empty ? 2 * sizes_.DistY + p->HeadHeight : lifeLines_.front()->Height;
  }
  lifeLines_.push_back(p);
  p->First = lifeLines_.size() == 1;
  return p;
}

TParticipant *TSequenceDiagram::FindOrAddLifeLine(const QString &name) {
  for (TParticipant *p : lifeLines_)
    if (p->Participant == name || p->InternalName == name)
      return p;
  // Taken as it stands: a name beginning with "#" or holding "|" still names this participant.
  return AddParticipant(name, std::nullopt);
}

QString TSequenceDiagram::NewName(const QString &prefix) const {
  for (int n = 1;; ++n) {
    const QString name = prefix + QString::number(n);
    // Compares beginnings, not whole names: with an "Object12" present, "Object1" counts as taken
    // and "Object2" is tried.
    const bool taken = std::any_of(lifeLines_.begin(), lifeLines_.end(),
                                   [&](const TParticipant *p) { return p->Participant.startsWith(name); });
    if (!taken)
      return name;
  }
}

// Messages go first because they point to the participant, and owned_ comes last because that
// frees it. The caller's pointer is dead afterwards.
void TSequenceDiagram::DeleteLifeLine(TParticipant *p) {
  std::erase_if(messages_, [p](const std::unique_ptr<TMessage> &m) { return m->From == p || m->To == p; });
  std::erase(lifeLines_, p);
  std::erase_if(owned_, [p](const std::unique_ptr<TParticipant> &o) { return o.get() == p; });
}

void TSequenceDiagram::RenameParticipant(TParticipant *p, const QString &name) {
  p->Participant = name;
  CalcWidthHeight(p);
}

void TSequenceDiagram::Clear() {
  // Whatever points to participants is emptied before owned_ frees them. Font and sizes stay.
  messages_.clear();
  lifeLines_.clear();
  owned_.clear();
  widths_.clear();
}

// A comment or a line without an arrow gives null. Unknown names create lifelines, the sender's
// first, so that it stands left of the receiver's.
TMessage *TSequenceDiagram::AddConnection(const QString &line) {
  const std::optional<TMessageLine> parsed = ParseMessageLine(line);
  if (!parsed)
    return nullptr;
  if (MessageCount() >= MaxMessages)
    throw EFileError(MessageTexts::Format("LNGTooManyMessages", {QString::number(MaxMessages)}));
  TParticipant *from = FindOrAddLifeLine(parsed->Sender);
  TParticipant *to = FindOrAddLifeLine(parsed->Receiver);
  return InsertMessage(from, to, parsed->Kind, parsed->Text);
}

TMessage *TSequenceDiagram::InsertMessage(TParticipant *from, TParticipant *to, TArrowStyle kind, const QString &text,
                                          int index) {
  auto m = std::make_unique<TMessage>();
  m->From = from;
  m->To = to;
  m->ArrowStyle = kind;
  m->Message = text;
  // A provisional height; the next CalculateDiagram sets the real one.
  m->YPos = from->Top;
  if (kind == TArrowStyle::casNew)
    to->Created = true;
  else if (kind == TArrowStyle::casClose)
    to->Closed = true;
  TMessage *raw = m.get();
  // Any index outside the list appends, which covers both the default of -1 and the count that
  // InsertIndexAt gives for a height below all messages.
  if (index < 0 || index >= MessageCount())
    messages_.push_back(std::move(m));
  else
    messages_.insert(messages_.begin() + index, std::move(m));
  return raw;
}

// Example: with messages at 100, 130 and 160, a height of 140 gives 2, so the new message goes
// before the one at 160. A height of 170 gives 3.
int TSequenceDiagram::InsertIndexAt(int y) const {
  for (int i = 0; i < MessageCount(); ++i)
    if (messages_[size_t(i)]->YPos >= y)
      return i;
  return MessageCount();
}

// The Return fields are positions in this list, so they are out of date until PairReturns runs
// again.
void TSequenceDiagram::DeleteMessage(TMessage *m) {
  std::erase_if(messages_, [m](const std::unique_ptr<TMessage> &o) { return o.get() == m; });
}

void TSequenceDiagram::SetArrow(TMessage *m, TArrowStyle kind) {
  const TArrowStyle old = m->ArrowStyle;
  if (kind == old)
    return;
  if (old == TArrowStyle::casNew)
    m->To->Created = false;
  if (kind == TArrowStyle::casNew)
    m->To->Created = true;
  if (old == TArrowStyle::casClose)
    m->To->Closed = false;
  if (kind == TArrowStyle::casClose)
    m->To->Closed = true;
  // A return runs against the direction of its call, so changing to or from a return swaps the
  // ends: A -> B becomes B --> A. A self message has nothing to swap.
  if (old == TArrowStyle::casReturn || kind == TArrowStyle::casReturn)
    Turn(m);
  m->ArrowStyle = kind;
}

void TSequenceDiagram::SetAttributes(TMessage *m, TArrowStyle kind, const QString &text) {
  m->Message = text;
  // A lifeline cannot create or close itself: the text is taken over, but the kind stays.
  if (m->isRecursiv() && (kind == TArrowStyle::casNew || kind == TArrowStyle::casClose))
    return;
  SetArrow(m, kind);
}

void TSequenceDiagram::Turn(TMessage *m) {
  if (!m->isRecursiv())
    std::swap(m->From, m->To);
}

TParticipant *TSequenceDiagram::CreateObject(TParticipant *creator, int y) {
  if (lifeLines_.empty())
    return nullptr;
  TParticipant *p = AddLifeline(NewObjectName());
  p->Created = true;
  const int at = IndexOf(p);
  // A creator that is the direct neighbour gets room for the creation text instead of minDist:
  // with its edge at 160, minDist 20 and a text 45 wide, Left changes from 180 to 205.
  if (creator && at > 0 && lifeLines_[size_t(at - 1)] == creator)
    p->Left += measure_.TextWidth(Settings.SDNew()) - sizes_.minDist;
  if (creator)
    InsertMessage(creator, p, TArrowStyle::casNew, Settings.SDNew(), InsertIndexAt(y));
  CalculateDiagram();
  return p;
}

// --- layout ---

void TSequenceDiagram::TextSize(const QString &text, int minWidth, int &width, int &height) const {
  // One line is the minimum, so an empty text still has a height. Each CRLF adds a line, and the
  // widest line sets the width.
  const int lineHeight = measure_.TextHeight(QStringLiteral("A"));
  width = minWidth;
  height = lineHeight;
  QString rest = text;
  for (qsizetype at = rest.indexOf(CRLF); at >= 0; at = rest.indexOf(CRLF)) {
    width = std::max(width, measure_.TextWidth(rest.left(at)));
    height += lineHeight;
    rest.remove(0, at + 2);
  }
  width = std::max(width, measure_.TextWidth(rest));
}

// Example: a line height of 20 gives a figure of 44.
int TParticipant::FigureHeight() const { return int(std::nearbyint(LineHeight * 0.7 * 3.145)); }

void TSequenceDiagram::CalcWidthHeight(TParticipant *p) const {
  p->LineHeight = measure_.TextHeight(QStringLiteral("A"));
  // TextWidth itself starts at MinWidth. With MinWidth 60 and Padding 20, a name 30 wide therefore
  // gets a head 80 wide, and one 90 wide gets 110.
  TextSize(p->Participant, sizes_.MinWidth, p->TextWidth, p->TextHeight);
  p->Width = std::max(sizes_.MinWidth, p->TextWidth + sizes_.Padding);
  p->HeadHeight = std::max(sizes_.MinHeight, p->TextHeight + sizes_.Padding);
  // An actor's name stands under its figure, so that actors can be told apart.
  if (p->IsActor())
    p->HeadHeight = p->FigureHeight() + kActorNameGap + p->TextHeight;
}

// Widths are remembered by text, because a layout asks for the same ones repeatedly. They hold for
// one font, so SetFont empties the cache.
int TSequenceDiagram::MessageWidth(const TMessage &m) const {
  const auto it = widths_.constFind(m.Message);
  if (it != widths_.constEnd())
    return *it;
  const int w = measure_.TextWidth(m.Message);
  widths_.insert(m.Message, w);
  return w;
}

void TSequenceDiagram::SetFont(const QFont &font) {
  font_ = font;
  widths_.clear();
  // Qt gives -1 for a font whose size was set in pixels.
  int s = font.pointSize();
  if (s <= 0)
    s = 12;
  // Sizes and measure must be in place before the heads are measured below.
  sizes_ = TSizes::ForFontSize(s);
  measure_.SetFont(font_);
  MaxHeadHeight = 2 * sizes_.DistY;
  for (TParticipant *p : lifeLines_) {
    CalcWidthHeight(p);
    MaxHeadHeight = std::max(MaxHeadHeight, p->HeadHeight);
  }
  // CalculateDiagram treats the front of lifeLines_ as the first lifeline, so they are sorted
  // beforehand.
  SortLifeLines();
  CalculateDiagram();
}

void TSequenceDiagram::SetFontSize(int delta) {
  QFont f = font_;
  // Shrinking stops at 6 points.
  f.setPointSize(std::max(6, font_.pointSize() + delta));
  SetFont(f);
  CalculateXPositions();
}

void TSequenceDiagram::SortLifeLines() {
  // A stable sort, so that lifelines with the same Left keep their order.
  std::stable_sort(lifeLines_.begin(), lifeLines_.end(),
                   [](const TParticipant *a, const TParticipant *b) { return a->Left < b->Left; });
  for (size_t i = 0; i < lifeLines_.size(); ++i)
    lifeLines_[i]->First = i == 0;
}

void TSequenceDiagram::KeepOrderAndGaps() {
  SortLifeLines();
  for (size_t i = 1; i < lifeLines_.size(); ++i) {
    const TParticipant *left = lifeLines_[i - 1];
    // Moves lifelines to the right where needed, not to the left. After one at 100 that is 80
    // wide, with minDist 20, the next stands at 200 or beyond; going from left to right, a push
    // carries on to those behind it.
    lifeLines_[i]->Left = std::max(lifeLines_[i]->Left, left->Left + left->Width + sizes_.minDist);
  }
}

void TSequenceDiagram::PairReturns() {
  // The return of a message is the first later return from its receiver back to its sender
  // (for a self message: one level deeper). Walking backwards with the nearest later return
  // of each pair of ends pairs all of them in one pass.
  struct Key {
    const TParticipant *from, *to;
    int level;
    bool operator==(const Key &) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key &k) const {
      return qHash(quintptr(k.from)) ^ (qHash(quintptr(k.to)) * 31) ^ (size_t(k.level) * 1000003u);
    }
  };
  std::unordered_map<Key, int, KeyHash> later;
  for (int i = MessageCount() - 1; i >= 0; --i) {
    TMessage *m = messages_[size_t(i)].get();
    m->Return = -1;
    if (m->ArrowStyle != TArrowStyle::casNew) {
      // Looked up before the message enters itself below, so a return cannot pair with itself. For
      // 0: A -> B, 1: B -> C, 2: C --> B, 3: B --> A, the walk stores 3 and 2; then message 1
      // finds 2 and message 0 finds 3. The levels must be known already, because a self call at
      // level 1 looks for a self return at level 2.
      const Key want = m->isRecursiv() ? Key{m->From, m->From, m->FromActivation + 1} : Key{m->To, m->From, INT_MIN};
      if (const auto it = later.find(want); it != later.end())
        m->Return = it->second;
    }
    if (m->ArrowStyle == TArrowStyle::casReturn) {
      const Key key = m->isRecursiv() ? Key{m->From, m->From, m->FromActivation} : Key{m->From, m->To, INT_MIN};
      later[key] = i;
    }
  }
}

void TSequenceDiagram::CalculateDiagram() {
  if (Locked)
    return;
  // 1. activation levels
  for (TParticipant *p : lifeLines_)
    p->Activation = 0;
  if (!lifeLines_.empty())
    lifeLines_.front()->Activation = 1;
  for (const auto &mp : messages_) {
    TMessage &m = *mp;
    TParticipant *s = m.From, *r = m.To;
    // Each message notes its sender's level before changing it. For A -> B and B --> A, B goes to
    // 1 and back to 0; a self call on A raises 1 to 2 and its return lowers it again.
    m.FromActivation = s->Activation;
    if (m.isRecursiv()) {
      s->Activation += m.ArrowStyle == TArrowStyle::casReturn ? -1 : 1;
      m.ToActivation = s->Activation;
    } else if (m.ArrowStyle == TArrowStyle::casReturn) {
      m.ToActivation = r->Activation;
      s->Activation -= 1;
    } else if (m.ArrowStyle == TArrowStyle::casNew) {
      m.ToActivation = 0;
    } else {
      // Set rather than raised: another call to an active receiver does not make it deeper.
      r->Activation = 1;
      m.ToActivation = 1;
    }
  }
  // 2. vertical positions
  const int distY = sizes_.DistY;
  int y = 0;
  if (messages_.empty()) {
    y = sizes_.MinHeight + MaxHeadHeight + distY;
  } else {
    // Leaves room for the highest head: at 12 points, with the top at 30 and MaxHeadHeight 60, the
    // first message lies at 120.
    y = messages_.front()->From->Top + MaxHeadHeight + distY;
    const int heightA = measure_.TextHeight(QStringLiteral("A"));
    // At least 1, because the loops below end by moving y down.
    const int halfStep = std::max(1, distY / 2);
    const int aw = sizes_.ActivationWidth;
    // Where a message's text stands when its line lies at y, as the message is drawn.
    const auto textBox = [&](const TMessage &m, int at) {
      if (m.Message.isEmpty())
        return QRect();
      const int w = MessageWidth(m);
      if (m.isRecursiv()) {
        const int left =
            m.From->CentreX() + m.FromActivation * aw + 5 + (m.ArrowStyle == TArrowStyle::casReturn ? aw : 0);
        return QRect(left, at - 1 - heightA, w, heightA);
      }
      // The line of a creation ends at the left edge of the new head, others at the receiver's
      // centre.
      const int fromX = m.From->CentreX(), toX = m.ArrowStyle == TArrowStyle::casNew ? m.To->Left : m.To->CentreX();
      // The text starts at the sender's bar, 5 pixels away from it, and extends towards the
      // receiver.
      const int x = fromX < toX ? fromX + m.FromActivation * aw + 5 : fromX - m.FromActivation * aw - 5 - w;
      return QRect(x, at - heightA - 1, w, heightA);
    };
    std::vector<QRect> heads; // the heads of created lifelines that a text below may still reach
    for (size_t i = 0; i < messages_.size(); ++i) {
      TMessage &m = *messages_[i];
      m.YPos = y;
      if (i > 0 && !m.isRecursiv()) {
        const TMessage &p = *messages_[i - 1];
        // The new lifeline's first message must leave below its head. Example: a creation at 120
        // with a head 40 high and a text height of 20 reaches 160, so a message at 150 moves by 15
        // to 165.
        if (p.ArrowStyle == TArrowStyle::casNew && p.To == m.From) {
          while (p.YPos + p.To->HeadHeight / 2 + heightA >= y)
            y += halfStep;
          m.YPos = y;
        }
      }
      // No text lies under the head of a lifeline created above it, a self message's neither.
      std::erase_if(heads, [&](const QRect &h) { return h.bottom() < y - heightA - 1; });
      // Repeated until a pass finds no overlap, because stepping clear of one head may lead onto
      // another.
      for (bool moved = true; moved;) {
        moved = false;
        const QRect text = textBox(m, y);
        for (const QRect &h : heads)
          if (text.intersects(h)) {
            y += halfStep;
            moved = true;
            break;
          }
      }
      m.YPos = y;
      if (m.ArrowStyle == TArrowStyle::casNew && !m.isRecursiv())
        heads.push_back(QRect(m.To->Left, y - m.To->HeadHeight / 2, m.To->Width, m.To->HeadHeight));
      // A self message also runs half a DistY downwards, so it takes one and a half steps: 45
      // instead of 30 at 12 points.
      y += m.isRecursiv() ? int(std::nearbyint(1.5 * distY)) : distY;
    }
  }
  // 3. lifelines: created ones start at their creation message, closed ones end above their
  // close message
  QHash<const TParticipant *, const TMessage *> creation, closing;
  // The first creation and the first close message of a lifeline count; later ones do not move it.
  for (const auto &mp : messages_) {
    if (mp->ArrowStyle == TArrowStyle::casNew && !creation.contains(mp->To))
      creation.insert(mp->To, mp.get());
    else if (mp->ArrowStyle == TArrowStyle::casClose && !closing.contains(mp->To))
      closing.insert(mp->To, mp.get());
  }
  int right = 0;
  for (TParticipant *p : lifeLines_) {
    const TParticipant *first = lifeLines_.front();
    if (p->Created) {
      // The head is centred on the message's line. With the line at 150 and a head 40 high, Top is
      // 130; if the first lifeline ends at 330, Height becomes 200, so that both end level.
      if (const TMessage *c = creation.value(p))
        p->Top = c->YPos - p->HeadHeight / 2;
      p->Height = first->Top + first->Height - p->Top;
    } else {
      p->Height = y;
      p->Top = first->Top;
    }
    if (p->Closed)
      if (const TMessage *c = closing.value(p))
        p->Height = c->YPos - p->Top - 10;
    right = std::max(right, p->Right());
  }
  // The order is binding: PlaceBars needs the pairs and heights, and MakeRoomForTexts needs the
  // bar edges which PlaceBars stores in the messages.
  PairReturns();
  PlaceBars();
  MakeRoomForTexts();
  // Taken again, because MakeRoomForTexts may have moved lifelines to the right.
  for (const TParticipant *p : lifeLines_)
    right = std::max(right, p->Right());
  // 4. the canvas
  CanvasWidth = std::max(right + 30, ViewWidth);
  CanvasHeight = std::max(y + 30, ViewHeight);
}

void TSequenceDiagram::PlaceBars() {
  for (TParticipant *p : lifeLines_)
    p->Bars.clear();
  if (messages_.empty() || lifeLines_.empty())
    return;
  const int distY = sizes_.DistY;
  QHash<const TParticipant *, int> index;
  for (int i = 0; i < int(lifeLines_.size()); ++i)
    index.insert(lifeLines_[size_t(i)], i);
  // The bars top to bottom, with the lifeline each stands on. The first lifeline is active over
  // the whole conversation; a call answered by its return from the call to the return, a self
  // call one level deeper.
  struct TPlaced {
    int on;
    TBar bar;
  };
  std::vector<TPlaced> bars;
  const TMessage &first = *messages_.front(), &last = *messages_.back();
  // The first bar runs from the first message to the last. A single message at 120 would give it
  // no length, so with DistY 30 it ends at 150; a self message at the end adds half a step for its
  // path.
  int y2 = last.YPos;
  if (y2 == first.YPos)
    y2 += distY;
  if (last.isRecursiv())
    y2 += distY / 2;
  bars.push_back({0, {first.YPos, y2, -1, 1}});
  for (const auto &mp : messages_) {
    const TMessage &p = *mp;
    // A creation and a call without a return get no bar.
    if (p.ArrowStyle == TArrowStyle::casNew || p.Return < 0)
      continue;
    const int end = Message(p.Return)->YPos;
    // Left and Right count activation widths from the lifeline's centre. A self call at level 1
    // gets the bar from 0 to 2, shifted against the one from -1 to 1 below it.
    if (p.isRecursiv())
      bars.push_back({index.value(p.To), {p.YPos + distY / 2, end, p.FromActivation - 1, p.FromActivation + 1}});
    else
      bars.push_back({index.value(p.To), {p.YPos, end, -1, 1}});
  }
  for (const TPlaced &b : bars)
    lifeLines_[size_t(b.on)]->Bars.push_back(b.bar);
  // Where each message meets the bars: one sweep down the diagram, with the bars that cover the
  // height of each end. The bars begin in their order; they end in that of their returns.
  std::vector<int> stops(bars.size());
  // The bars are already sorted by Top: a self call's bar starts half a step lower, but the next
  // message lies further down still. Their ends need an order of their own.
  for (size_t i = 0; i < bars.size(); ++i)
    stops[i] = int(i);
  std::stable_sort(stops.begin(), stops.end(),
                   [&](int a, int b) { return bars[size_t(a)].bar.Bottom < bars[size_t(b)].bar.Bottom; });
  // Counts how many covering bars share an edge, so that dropping one bar keeps the edge while
  // another still has it. The maps are sorted, which gives the outermost edges directly.
  struct TActive {
    std::map<int, int> lefts, rights;
  };
  std::vector<TActive> active(lifeLines_.size());
  size_t nextStart = 0, nextStop = 0;
  // Must be called with heights that do not decrease, since neither index goes back. A bar still
  // covers its own Top and Bottom, so a call and its return both meet it.
  const auto coverAt = [&](int y) {
    for (; nextStart < bars.size() && bars[nextStart].bar.Top <= y; ++nextStart) {
      TActive &a = active[size_t(bars[nextStart].on)];
      ++a.lefts[bars[nextStart].bar.Left];
      ++a.rights[bars[nextStart].bar.Right];
    }
    for (; nextStop < stops.size() && bars[size_t(stops[nextStop])].bar.Bottom < y; ++nextStop) {
      const TPlaced &b = bars[size_t(stops[nextStop])];
      TActive &a = active[size_t(b.on)];
      const auto drop = [](std::map<int, int> &m, int k) {
        if (--m[k] == 0)
          m.erase(k);
      };
      drop(a.lefts, b.bar.Left);
      drop(a.rights, b.bar.Right);
    }
  };
  const auto edges = [&](const TParticipant *p, int &left, int &right) {
    const TActive &a = active[size_t(index.value(p))];
    // Without a bar both edges are 0, and the message reaches the lifeline's centre.
    left = a.lefts.empty() ? 0 : a.lefts.begin()->first;
    right = a.rights.empty() ? 0 : a.rights.rbegin()->first;
  };
  for (const auto &mp : messages_) {
    TMessage &m = *mp;
    coverAt(m.YPos);
    edges(m.From, m.FromLeft, m.FromRight);
    if (!m.isRecursiv()) {
      edges(m.To, m.ToLeft, m.ToRight);
      continue;
    }
    // A self message returns to the same lifeline half a step lower, where another bar may have
    // begun. Its To edges describe that point.
    coverAt(m.YPos + distY / 2);
    edges(m.From, m.ToLeft, m.ToRight);
  }
}

void TSequenceDiagram::MakeRoomForTexts() {
  const int n = int(lifeLines_.size());
  if (n < 2 || messages_.empty())
    return;
  // The lifelines from left to right; what each gap between neighbours needs, between centres.
  std::vector<TParticipant *> order(lifeLines_);
  std::stable_sort(order.begin(), order.end(),
                   [](const TParticipant *a, const TParticipant *b) { return a->Left < b->Left; });
  QHash<const TParticipant *, int> place;
  for (int i = 0; i < n; ++i)
    place.insert(order[size_t(i)], i);
  std::vector<int> need(size_t(n), 0); // need[i]: between order[i] and order[i + 1]
  const int aw = sizes_.ActivationWidth, margin = 2;
  for (const auto &mp : messages_) {
    const TMessage &m = *mp;
    const int s = place.value(m.From);
    const int w = m.Message.isEmpty() ? 0 : MessageWidth(m);
    if (m.isRecursiv()) {
      // The text and the path stand right of the sender.
      if (s + 1 >= n)
        continue;
      const int back = m.ArrowStyle == TArrowStyle::casReturn ? aw : 0;
      // Whichever reaches further: the text beside the bar or the horizontal part of the path.
      const int reach = std::max(m.FromRight * aw + 5 + back + w, m.FromRight * aw + sizes_.DistX - back);
      need[size_t(s)] = std::max(need[size_t(s)], reach + aw + margin);
      continue;
    }
    if (w == 0 || m.From->CentreX() == m.To->CentreX())
      continue;
    const bool rightwards = m.From->CentreX() < m.To->CentreX();
    // The text starts at the sender, so it has to fit into the gap to the next lifeline, even when
    // the receiver stands further away.
    const int k = rightwards ? s + 1 : s - 1; // the neighbour on the text's side
    if (k < 0 || k >= n)
      continue;
    const TParticipant *neighbour = order[size_t(k)];
    // A created lifeline's head stands at its creation message; other lifelines may have a bar.
    const int beside = m.ArrowStyle == TArrowStyle::casNew && neighbour == m.To ? neighbour->Width / 2 : aw;
    // FromLeft is negative or 0, hence the sign. Example: edge 1, bar width 7, a text 100 wide,
    // margin 2 and a bar beside it need 7 + 5 + 100 + 2 + 7 = 121 between the centres.
    const int reach = (rightwards ? m.FromRight : -m.FromLeft) * aw + 5 + w + margin + beside;
    const int gap = rightwards ? s : k;
    need[size_t(gap)] = std::max(need[size_t(gap)], reach);
  }
  int shift = 0;
  for (int i = 0; i + 1 < n; ++i) {
    TParticipant *a = order[size_t(i)], *b = order[size_t(i + 1)];
    // Earlier shifts are applied first, so the gap is compared as it was before. With 121 needed
    // and 100 present, this lifeline and those right of it move by 21. Gaps are widened and not
    // narrowed, so running the layout again adds nothing.
    b->Left += shift;
    const int missing = need[size_t(i)] - (b->CentreX() - a->CentreX());
    if (missing > 0) {
      b->Left += missing;
      shift += missing;
    }
  }
}

// Places each lifeline anew from its left neighbour; the first stays. Two heads 80 wide with
// minDist 20 and no messages get a gap of 100, and the second starts 120 right of the first.
void TSequenceDiagram::CalculateXPositions() {
  const int minDist = sizes_.minDist;
  for (size_t k = 0; k + 1 < lifeLines_.size(); ++k) {
    TParticipant *l1 = lifeLines_[k], *l2 = lifeLines_[k + 1];
    int gap = l1->Width / 2 + minDist + l2->Width / 2;
    int extra = 0;
    for (size_t j = 0; j < messages_.size(); ++j) {
      const TMessage &m = *messages_[j];
      if ((m.From == l1 && m.To == l2) || (m.From == l2 && m.To == l1) || (m.From == l1 && m.To == l1)) {
        int t = MessageWidth(m);
        if (m.ArrowStyle == TArrowStyle::casNew)
          t += l2->Width / 2;
        gap = std::max(gap, t);
        // Deeper activations make wider stacks of bars at both ends, so their widths are added to
        // the gap.
        extra = std::max(extra, (m.FromActivation + m.ToActivation) * sizes_.ActivationWidth);
      }
      // The message following a creation widens the gap by its text as well, whichever lifelines
      // it connects.
      if (j > 0) {
        const TMessage &q = *messages_[j - 1];
        if (q.ArrowStyle == TArrowStyle::casNew && q.From == l1 && q.To == l2) {
          const int c = std::max(gap, MessageWidth(q) + l2->Width / 2);
          gap = std::max(c, MessageWidth(m) + l2->Width / 2 - minDist);
        }
      }
    }
    l2->Left = l1->Left + l1->Width / 2 + gap + extra + minDist - l2->Width / 2;
  }
}

void TSequenceDiagram::NewLayout() {
  // The lock keeps both font steps from laying out. They measure the heads again and let
  // CalculateXPositions set the distances. The former lock is then restored, so a diagram that was
  // locked before stays without a layout.
  const bool locked = Locked;
  Locked = true;
  SortLifeLines();
  SetFontSize(-1);
  SetFontSize(+1);
  Locked = locked;
  CalculateDiagram();
}

// --- the file ---

void TSequenceDiagram::Read(const QByteArray &bytes) {
  QByteArray data = bytes;
  // The byte order mark would otherwise stand before the first "[" and hide that header.
  if (data.startsWith("\xEF\xBB\xBF"))
    data.remove(0, 3);
  const QList<TSection> sections = ReadSections(QString::fromUtf8(data));
  const bool known = std::any_of(sections.begin(), sections.end(), [](const TSection &s) {
    for (const char *name : {"Participants", "Messages", "Diagram"})
      if (s.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
        return true;
    return false;
  });
  // Text without any known section is refused, as is one with a zero byte; an empty or blank file
  // is a valid empty diagram.
  if (data.contains('\0') || (!known && !data.trimmed().isEmpty()))
    throw EFileError(LNGInvalidFileFormat);
  auto section = [&](const char *name) -> QStringList {
    for (const TSection &s : sections)
      if (s.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
        return s.Lines;
    return {};
  };
  // Keys of [Diagram]: the first of a name wins, blanks around "=" do not count.
  const QStringList diagram = section("Diagram");
  auto value = [&](const char *key) -> std::optional<QString> {
    for (const QString &line : diagram) {
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
        return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
  };
  // A missing value passes unchecked, so that the caller's value_or can supply the default.
  // "FontSize=abc" therefore gives 12, while "FontSize=500" throws.
  const auto inRange = [](std::optional<int> v, int lo, int hi, const char *what) {
    if (v && (*v < lo || *v > hi))
      throw EFileError(MessageTexts::Format("LNGInvalidValueFor", {QLatin1String(what), QString::number(*v)}));
    return v;
  };
  constexpr int MaxCoordinate = 1000000;
  // Read before the participants, because the first of them takes its Top from LifeLinesTop.
  LifeLinesTop = inRange(ToInt(value("Top").value_or(QString())), -MaxCoordinate, MaxCoordinate, "Top").value_or(30);
  for (const QString &line : section("Participants"))
    if (const std::optional<TParticipantLine> p = ParseParticipantLine(UnescapeName(line)))
      AddParticipant(p->Name, inRange(p->Left, -MaxCoordinate, MaxCoordinate, "x-position"));
  // Comes after the participants, so that names listed there keep their positions and merely the
  // remaining ones get new lifelines.
  for (const QString &line : section("Messages"))
    AddConnection(line);
  QFont f(value("FontName").value_or(QStringLiteral("Segoe UI")));
  f.setPointSize(inRange(ToInt(value("FontSize").value_or(QString())), 1, 200, "FontSize").value_or(12));
  // Comes last, since it measures the heads, sorts by the positions read and lays everything out.
  SetFont(f);
}

QByteArray TSequenceDiagram::Write() const {
  QStringList lines;
  lines << QStringLiteral("[Participants]") << QStringLiteral("# Object | x-position");
  // Written in the order of lifeLines_, with the current Left, which the layout may have changed
  // since reading.
  for (const TParticipant *p : lifeLines_)
    lines << EscapeName(p->Participant) + QStringLiteral(" | ") + QString::number(p->Left);
  lines << QString() << QStringLiteral("[Messages]") << QStringLiteral("# Object1 ->  Object2 | synchron message")
        << QStringLiteral("# Object1 --> Object2 | return message")
        << QStringLiteral("# Object1 ->> Object2 | asynchron message")
        << QStringLiteral("# Object1 ->o Object2 | new message")
        << QStringLiteral("# Object1 ->x Object2 | close message");
  for (const auto &m : messages_)
    lines << EscapeName(m->From->Participant) + ArrowStyleAsString(m->ArrowStyle) + EscapeName(m->To->Participant) +
                 QStringLiteral(" | ") + m->Message;
  lines << QString() << QStringLiteral("[Diagram]")
        << QStringLiteral("Top=") + QString::number(lifeLines_.empty() ? LifeLinesTop : lifeLines_.front()->Top)
        << QStringLiteral("FontName=") + font_.family()
        << QStringLiteral("FontSize=") + QString::number(font_.pointSize());
  QByteArray out("\xEF\xBB\xBF");
  for (const QString &line : lines)
    out += line.toUtf8() + "\r\n";
  return out;
}

void TSequenceDiagram::ReadFile(const QString &path) { Read(SourceFile::ReadFileBytes(path)); }

void TSequenceDiagram::WriteFile(const QString &path, bool withBackup) const {
  SourceFile::WriteFile(path, Write(), withBackup);
}

void TSequenceDiagram::Load(const QString &path) {
  const QByteArray bytes = SourceFile::ReadFileBytes(path);
  {
    // A trial reading into a second diagram: Read throws part of the way through on a bad value,
    // and this way it does so before the present content is cleared.
    TSequenceDiagram probe(measure_);
    probe.Read(bytes);
  }
  measure_.SetFont(font_); // the probe may have set its own
  Clear();
  Read(bytes);
  Pathname = path;
  NoteDiskAge();
  SetModified(false);
}

TDocument::TSaveResult TSequenceDiagram::Save(bool withBackup, QObject *parent) {
  try {
    WriteFile(Pathname, withBackup);
  } catch (const Exception &e) {
    // The diagram stays modified after a failure, so the user can save again.
    MessageDlg(e.Message, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), parent);
    return TSaveResult::Failed;
  }
  NoteDiskAge();
  SetModified(false);
  return TSaveResult::Written;
}

// Reports failure by its result alone, without a message box. When the new text cannot be read,
// the old participants and messages remain.
bool TSequenceDiagram::Reload() {
  try {
    Load(Pathname);
  } catch (const Exception &) {
    return false;
  }
  return true;
}

} // namespace sequence
