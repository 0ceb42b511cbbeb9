/*
 * Turns a structogram document into its text form and back, and also reads the older binary form.
 * A load passes the file's bytes to LoadFromBytes, which goes on with the text lines or with
 * LoadFromFileOld, depending on the first line; both append diagrams to the document's owned list
 * and hand them to Finish for layout. Saving runs the other way, from TextLines through FileBytes
 * to a file writer. Load reads into a second document and takes over its contents only after
 * success, while LoadFromFile and LoadFromBytes change the document itself.
 */
#include "structogram/core/TStructogramDocument.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/MessageTexts.h"
#include "platform/Win1252.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStringListReader.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/SourceFile.h"
#include "util/Text.h"
#include <QRegularExpression>

namespace {
constexpr int kMaxFontSize = 500;
constexpr qint64 kMaxFileSize = 128 * 1024 * 1024; // far above any diagram a person draws

const char kUtf8Bom[] = "\xEF\xBB\xBF";

// The lines that carry the declarations of a diagram follow all diagrams, where a reader that
// does not know them has stopped reading: "Declarations <index>: <line>", one a declaration
// line, with "\\" for a backslash and "\p" for "|", which such a reader would take for a box.
const QString kDeclarations = QStringLiteral("Declarations ");
// "Outside <index>: a, b": the names the diagram's source declared outside it.
const QString kOuterNames = QStringLiteral("Outside ");

// Backslashes are doubled before bars are replaced; the other order would also double the
// backslash of a fresh "\p". The line a|b\c becomes a\pb\\c.
QString EscapeDeclaration(QString line) {
  return line.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('|'), QLatin1String("\\p"));
}

// Resolves the escapes in one pass from the left, so that an escaped backslash before a p is not
// taken for a bar: \\p gives \p, while \p gives |. Another escaped character stands for itself,
// and a lone backslash at the end is kept.
QString UnescapeDeclaration(const QString &line) {
  QString out;
  out.reserve(line.size());
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) {
      ++i;
      out += line[i] == QLatin1Char('p') ? QLatin1Char('|') : line[i];
    } else {
      out += line[i];
    }
  }
  return out;
}

QString WithoutArial(const QString &name) { return name == QLatin1String("Arial") ? QStringLiteral("Segoe UI") : name; }

// Accepts 1 to 500; 0 or 501 raises EStructogramFormat, which both loaders catch and turn into a
// false answer with the message in ErrorText.
int FontSizeOf(int size) {
  if (size < 1 || size > kMaxFontSize)
    throw EStructogramFormat(StructogramSettings().LNGInvalidFileFormat);
  return size;
}

// Blanks around the number are allowed, but empty or non-numeric text raises EConvertError instead
// of passing as 0.
int ToInt(const QString &s) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  if (!ok)
    throw EConvertError(MessageTexts::Format("LNGNoValidInteger", {s}));
  return v;
}
} // namespace

TStructogramDocument::TStructogramDocument() : Font(QStringLiteral("Segoe UI"), 12) {}

TStructogramDocument::~TStructogramDocument() { Clear(); }

// Pointers got from Algorithm or AddAlgorithm are invalid afterwards. Font, puzzle state and
// ErrorText stay as they are.
void TStructogramDocument::Clear() {
  qDeleteAll(Diagrams);
  Diagrams.clear();
}

// The own diagrams are deleted first, so the swap hands the other document an empty list and each
// diagram keeps one owner. Path and modified mark are not taken over; Load sets them afterwards.
void TStructogramDocument::TakeFrom(TStructogramDocument &other) {
  Clear();
  Diagrams.swap(other.Diagrams);
  Font = other.Font;
  FontColor = other.FontColor;
  PuzzleMode = other.PuzzleMode;
  Solution = other.Solution;
  Version = other.Version;
  ErrorText = other.ErrorText;
}

TStrAlgorithm *TStructogramDocument::Algorithm() const {
  for (TStrList *d : Diagrams)
    if (d->Kind == kAlgorithm)
      return static_cast<TStrAlgorithm *>(d);
  return nullptr;
}

// The document owns the new diagram; the caller must not delete it.
TStrAlgorithm *TStructogramDocument::AddAlgorithm() {
  auto *a = new TStrAlgorithm(PuzzleMode, Font);
  Diagrams.append(a);
  return a;
}

void TStructogramDocument::New(const QString &name) {
  Clear();
  TStrAlgorithm *a = AddAlgorithm();
  a->text = StructogramSettings().Algorithm() + QLatin1Char(' ') + name;
  a->insert(a, new TStrStatement(a));
  Finish(a, StoredStructogramSettings().SwitchWithCaseLine);
  a->Paint();
}

bool TStructogramDocument::FromText(const QString &source) {
  Clear();
  TStrAlgorithm *a = AddAlgorithm();
  a->text = StructogramSettings().Algorithm() + QLatin1Char(' ');
  bool result = true;
  try {
    TGenerateStructogram generator;
    generator.GenerateStructogram(source, a);
  } catch (const Exception &e) {
    ErrorText = e.Message;
    result = false;
  }
  // Also runs after a failed generation, so that the part generated so far is laid out before it
  // is painted.
  Finish(a, StoredStructogramSettings().SwitchWithCaseLine);
  a->Paint();
  return result;
}

QStringList TStructogramDocument::TextLines() const {
  QStringList lines;
  // The mark must stay the first line, because LoadFromBytes starts reading header values at the
  // second.
  lines << QStringLiteral("JSG: true");
  lines << QStringLiteral("FontName: ") + WithoutArial(Font.family());
  // QFont answers -1 for a size set in pixels. 12 is written then, since FontSizeOf would refuse a
  // negative size on loading.
  lines << QStringLiteral("FontSize: %1").arg(Font.pointSize() > 0 ? Font.pointSize() : 12);
  if (Font.bold())
    lines << QStringLiteral("FontBold: true");
  if (Font.italic())
    lines << QStringLiteral("FontItalic: true");
  lines << QStringLiteral("FontColor: %1").arg(FontColor);
  if (PuzzleMode > 0) {
    lines << QStringLiteral("PuzzleMode: %1").arg(PuzzleMode);
    // Line breaks in the solution are escaped so that it stays one header line; UnescapeCRLF
    // restores them on loading.
    lines << QStringLiteral("Solution: ") + EscapeCRLF(Solution);
  }
  for (const TStrList *d : Diagrams) {
    // LoadFromBytes counts the diagrams by this prefix at the very start of a line, so it must not
    // be indented.
    lines << QStringLiteral("- Kind: ") +
                 (d->Kind == kAlgorithm ? QStringLiteral("Algorithm") : QStringLiteral("List"));
    lines << QStringLiteral("  SwitchWithCaseLine: ") +
                 (d->SwitchWithCaseLine ? QStringLiteral("True") : QStringLiteral("False"));
    lines << QStringLiteral("  RectPos") + d->getRectPos();
    d->getText(QStringLiteral("  "), lines);
  }
  // The number is the diagram's position in the list, by which LoadFromBytes finds it again. Two
  // declaration lines of the second diagram give two "Declarations 1: " lines in the same order.
  for (qsizetype i = 0; i < Diagrams.size(); ++i)
    if (!Diagrams[i]->Declarations.isEmpty())
      for (const QString &line : SplitCRLF(Diagrams[i]->Declarations))
        lines << kDeclarations + QString::number(i) + QStringLiteral(": ") + EscapeDeclaration(line);
  for (qsizetype i = 0; i < Diagrams.size(); ++i)
    if (!Diagrams[i]->OuterNames.isEmpty())
      lines << kOuterNames + QString::number(i) + QStringLiteral(": ") +
                   Diagrams[i]->OuterNames.join(QStringLiteral(", "));
  return lines;
}

QByteArray TStructogramDocument::FileBytes() const {
  QString text = TextLines().join(QStringLiteral("\r\n"));
  // Splitting the text on loading leaves one empty line behind this last line end, which
  // LoadFromBytes removes.
  text += QStringLiteral("\r\n");
  // The ANSI code page would turn a character such as "≤" or "π" into "?"; such a diagram is
  // written as UTF-8 with its byte-order mark instead.
  bool fits = false;
  QByteArray bytes = Win1252::Encode(text, &fits);
  return fits ? bytes : QByteArray(kUtf8Bom) + text.toUtf8();
}

// Unlike Save, this leaves Pathname and the modified mark alone and shows no message.
bool TStructogramDocument::SaveToFile(const QString &FileName) {
  try {
    PlatformFiles::SaveAtomic(FileName, FileBytes());
  } catch (const Exception &e) {
    ErrorText = e.Message;
    return false;
  }
  return true;
}

bool TStructogramDocument::LoadFromFile(const QString &FileName) {
  QByteArray bytes;
  try {
    bytes = PlatformFiles::ReadBounded(FileName, kMaxFileSize);
  } catch (const Exception &e) {
    ErrorText = e.Message;
    return false;
  }
  return LoadFromBytes(bytes);
}

void TStructogramDocument::Load(const QString &path) {
  TStructogramDocument aside;
  aside.Font = Font;
  aside.FontColor = FontColor;
  aside.PuzzleMode = PuzzleMode;
  // A diagram with LoadError fails the load without a message; the error then carries the path
  // alone.
  if (!aside.LoadFromFile(path))
    throw EFileError(aside.ErrorText.isEmpty() ? path : path + QStringLiteral(": ") + aside.ErrorText);
  TakeFrom(aside);
  ErrorText.clear();
  Pathname = path;
  NoteDiskAge();
  SetModified(false);
}

// Only a successful write notes the disk age and clears the modified mark; after a failure the
// mark stays as it was.
TDocument::TSaveResult TStructogramDocument::Save(bool withBackup, QObject *parent) {
  try {
    SourceFile::WriteFile(Pathname, FileBytes(), withBackup);
  } catch (const Exception &e) {
    ErrorText = e.Message;
    MessageDlg(e.Message, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), parent);
    return TSaveResult::Failed;
  }
  NoteDiskAge();
  SetModified(false);
  return TSaveResult::Written;
}

// Load raises before it replaces anything when the file is refused, so after a false answer the
// previous diagrams still stand.
bool TStructogramDocument::Reload() {
  try {
    Load(Pathname);
  } catch (const Exception &e) {
    ErrorText = e.Message;
    return false;
  }
  return true;
}

// Puzzle mode and font are set before ResizeAll, so that the layout is computed with the
// document's values.
void TStructogramDocument::Finish(TStrList *d, bool caseLine) {
  d->SwitchWithCaseLine = caseLine;
  d->setPuzzleMode(PuzzleMode);
  d->setFont(Font);
  d->ResizeAll();
}

namespace {
QString TooManyDiagrams() {
  return StructogramSettings().LNGTooManyDiagrams.replace(QLatin1String("%d"),
                                                          QString::number(TStructogramDocument::MaxDiagrams));
}
} // namespace

bool TStructogramDocument::LoadFromBytes(const QByteArray &bytes) {
  // CR LF comes first in the pattern, so that the pair counts as one break and not as two with an
  // empty line between them.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  // The byte-order mark alone decides between UTF-8 and the code page. Its three bytes are cut off
  // before decoding, so that the first line begins with the text itself.
  const bool utf8 = bytes.startsWith(kUtf8Bom);
  QStringList lines = (utf8 ? QString::fromUtf8(bytes.mid(3)) : Win1252::Decode(bytes)).split(breaks);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  TStringListReader r(lines);
  // The binary reader gets the raw bytes, not the decoded and split lines.
  if (r.hasOldFormat())
    return LoadFromFileOld(bytes);
  // Counted before a diagram is built, so a file with 10001 of them is refused without creating
  // one; 10000 still pass.
  int diagrams = 0;
  for (const QString &line : std::as_const(lines))
    diagrams += line.startsWith(QLatin1String("- Kind: "));
  if (diagrams > MaxDiagrams) {
    ErrorText = TooManyDiagrams();
    return false;
  }
  bool result = true;
  try {
    // Header lines split at their first ": ", so that a value may hold "|".
    while (r.hasNextLine()) {
      ++r.nr;
      const QString line = Trim(r.SL[r.nr]);
      const qsizetype p = line.indexOf(QLatin1String(": "));
      const QString key = p >= 0 ? line.left(p) : QString();
      const QString val = p >= 0 ? line.mid(p + 2) : QString();
      // This loop does not go through ReadLine, so it fills the reader's key and value by hand;
      // the diagram loop below starts from them.
      r.key = key;
      r.val = val;
      if (key.isEmpty() || key == QLatin1String("- Kind"))
        break;
      if (key == QLatin1String("FontName"))
        Font.setFamily(WithoutArial(val));
      else if (key == QLatin1String("FontSize"))
        Font.setPointSize(FontSizeOf(ToInt(val)));
      else if (key == QLatin1String("FontColor"))
        FontColor = ToInt(val);
      else if (key == QLatin1String("FontBold"))
        Font.setBold(val == QLatin1String("true"));
      else if (key == QLatin1String("FontItalic"))
        Font.setItalic(val == QLatin1String("true"));
      else if (key == QLatin1String("PuzzleMode"))
        PuzzleMode = ToInt(val);
      else if (key == QLatin1String("Solution"))
        Solution = UnescapeCRLF(val);
    }
    bool caseLine = false;
    while (r.key == QLatin1String("- Kind") && result) {
      TStrList *d =
          r.val == QLatin1String("Algorithm") ? new TStrAlgorithm(PuzzleMode, Font) : new TStrList(PuzzleMode, Font);
      // Appended before it is read, so that a diagram whose reading raises is still owned and is
      // deleted by Clear.
      Diagrams.append(d);
      r.ReadLine();
      // The line is optional: when another one was read, LineBack returns it for LoadFromReader.
      if (r.key == QLatin1String("SwitchWithCaseLine"))
        caseLine = r.val.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
      else
        r.LineBack();
      d->LoadFromReader(r, 0);
      Finish(d, caseLine);
      result = result && !d->LoadError;
      // The key of the line read here decides whether another diagram follows.
      r.ReadLine();
    }
    // Starts where the diagram loop stopped and passes over lines of neither kind.
    for (; result && r.nr >= 0 && r.nr < r.SL.size(); ++r.nr) {
      const QString &line = r.SL[r.nr];
      const bool declarations = line.startsWith(kDeclarations);
      const QString &key = declarations ? kDeclarations : kOuterNames;
      if (!declarations && !line.startsWith(kOuterNames))
        continue;
      // In "Declarations 1: x" the prefix has 13 characters, so the search starts at the digit and
      // finds the colon at 14; "1" is the index and the text begins at 16.
      const qsizetype colon = line.indexOf(QLatin1String(": "), key.size());
      bool ok = false;
      const int index = colon < 0 ? -1 : line.mid(key.size(), colon - key.size()).toInt(&ok);
      // An index that is no number or names no diagram drops just this line; the load goes on.
      if (!ok || index < 0 || index >= Diagrams.size())
        continue;
      if (declarations) {
        QString &to = Diagrams[index]->Declarations;
        to += (to.isEmpty() ? QString() : QStringLiteral("\r\n")) + UnescapeDeclaration(line.mid(colon + 2));
      } else {
        for (const QString &name : line.mid(colon + 2).split(QLatin1Char(',')))
          if (!name.trimmed().isEmpty())
            Diagrams[index]->OuterNames << name.trimmed();
      }
    }
  } catch (const Exception &e) {
    ErrorText = e.Message;
    result = false;
  }
  Version = 15;
  return result;
}

bool TStructogramDocument::LoadFromFileOld(const QByteArray &bytes) {
  bool result = true;
  TStrStream s(bytes);
  try {
    // The mark is a string with its length in front: a byte 3, then JSG or NSD. It is only looked
    // at in the bytes here, so ReadShortString must step over it before the version can be read.
    const QString magic = s.Left() >= 4 && uint8_t(bytes[0]) == 3 ? QString::fromLatin1(bytes.mid(1, 3)) : QString();
    if (magic != QLatin1String("JSG") && magic != QLatin1String("NSD"))
      throw EStructogramFormat(StructogramSettings().LNGInvalidFileFormat);
    s.ReadShortString();
    // The version decides which fields follow. They must be read in exactly this order, and values
    // that are not kept are still read to move the stream past them. Version 12, for example, has
    // two bytes, three 16-bit numbers and the font name before size, style and colour.
    const int version = s.ReadByte();
    bool caseLine = false;
    QPoint pos(0, 0);
    if (version >= 14) {
      PuzzleMode = s.ReadByte();
      Solution = s.ReadString();
      Font.setFamily(WithoutArial(s.ReadString()));
    }
    if (version == 12) {
      s.ReadByte();
      caseLine = s.ReadByte() != 0;
    }
    if (version == 11 || version == 12) {
      pos.setX(s.ReadInt16());
      pos.setY(s.ReadInt16());
      s.ReadInt16();
    }
    if (version >= 10 && version <= 13)
      Font.setFamily(WithoutArial(s.ReadShortString()));
    if (version >= 10) {
      Font.setPointSize(FontSizeOf(s.ReadInt32()));
      // Bit 1 is bold and bit 2 italic, so 3 means both. Underline and strikeout are switched off
      // whatever the byte holds.
      const uint8_t style = s.ReadByte();
      Font.setBold(style & 1);
      Font.setItalic(style & 2);
      Font.setUnderline(false);
      Font.setStrikeOut(false);
      FontColor = s.ReadInt32();
    }
    // The binary form is not counted ahead, so the limit is checked before each diagram; diagrams
    // read up to then stay in the list.
    auto readDiagram = [&](bool main) {
      if (Diagrams.size() >= MaxDiagrams)
        throw EStructogramFormat(TooManyDiagrams());
      TStrList *d = main ? new TStrAlgorithm(PuzzleMode, Font) : new TStrList(PuzzleMode, Font);
      Diagrams.append(d);
      d->LoadFromStream(s, version, 0);
      d->ImagePos = pos;
      Finish(d, caseLine);
      result = result && !d->LoadError;
    };
    // Versions 10 to 12 hold one main diagram, which uses the position and case flag read above.
    // From 13 on each diagram brings its own kind, flag and position, until the stream ends or a
    // diagram fails; kind 0 is a main diagram.
    if (version >= 10 && version <= 12) {
      readDiagram(true);
    } else if (version >= 13) {
      while (!s.AtEnd() && result) {
        const uint8_t kind = s.ReadByte();
        caseLine = s.ReadByte() != 0;
        pos.setX(s.ReadInt16());
        pos.setY(s.ReadInt16());
        readDiagram(kind == 0);
      }
    }
  } catch (const Exception &e) {
    ErrorText = e.Message;
    result = false;
  }
  Version = 14;
  return result;
}

namespace {
// Walks two diagrams of the same structure side by side.
void CopyChainFlags(const TStrElement *from, TStrElement *to) {
  for (; from && to; from = from->next, to = to->next) {
    const auto *a = dynamic_cast<const TStrStatement *>(from);
    if (auto *b = dynamic_cast<TStrStatement *>(to); a && b)
      b->WithoutLineEnd = a->WithoutLineEnd;
    const QVector<TStrListHead *> la = from->Lists(), lb = to->Lists();
    for (qsizetype i = 0; i < std::min(la.size(), lb.size()); ++i)
      CopyChainFlags(la[i]->next, lb[i]->next);
  }
}
} // namespace

void TStructogramDocument::CopyStatementFlags(const TStrList *from, TStrList *to) {
  CopyChainFlags(from->next, to->next);
}

// The caller owns the copy; it belongs to no document's list.
TStrList *TStructogramDocument::CopyOf(const TStrList &diagram) {
  TStrStream s;
  diagram.SaveToStream(s);
  // A second stream over the written bytes reads them from the start.
  TStrStream in(s.Data());
  TStrList *copy = diagram.Kind == kAlgorithm ? new TStrAlgorithm(diagram.PuzzleMode, diagram.Font())
                                              : new TStrList(diagram.PuzzleMode, diagram.Font());
  copy->SwitchWithCaseLine = diagram.SwitchWithCaseLine;
  copy->ImagePos = diagram.ImagePos;
  copy->PenColor = diagram.PenColor;
  copy->BrushColor = diagram.BrushColor;
  copy->LoadFromStream(in, 15, 0);
  // What the element stream does not carry.
  copy->Declarations = diagram.Declarations;
  copy->OuterNames = diagram.OuterNames;
  // The flags can be copied only once the elements exist, since the walk needs both chains; the
  // layout comes last, on the completed copy.
  CopyStatementFlags(&diagram, copy);
  copy->ResizeAll();
  return copy;
}
