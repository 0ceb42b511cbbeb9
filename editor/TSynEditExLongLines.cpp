// Very long lines. The control lays a changed line out again as a whole: it cuts the line into
// pieces of one style and measures each piece through Qt's text layout, which costs more than
// linear time in the piece's length; only pieces shorter than about thirty bytes are kept, with
// their widths, in a cache of the control. A key in a line of a hundred thousand characters of
// one style thus costs the measuring of the whole line again.
//
// In a text without highlighter the characters of a long line alternate between two styles that
// look the same: every character is a piece of its own, and its widths come from the cache, so a
// key costs little more than a pass over the line's bytes. Where characters are shaped together
// (a letter and its marks, joining scripts, emoji sequences) they stay one piece. With a
// highlighter the pieces are its tokens; there the cache is made larger once a long line shows,
// so that the tokens of the line stay in it.
#include "editor/TSynEditEx.h"

#include <QChar>
#include <QTimer>
#include <cstring>
#include <functional>

namespace {

using Sci = QsciScintillaBase;

// The control's default cache holds a thousand pieces; a long line has more different ones.
constexpr long LongLineCache = 1L << 16;

// Whether a code point is shaped without its neighbours, so that a piece may end before or after
// it: letters of scripts that neither join nor compose, digits, signs and blanks.
bool StandsAlone(char32_t c) {
  if (c < 0x300)
    return true;
  if (QChar::isMark(c) || QChar::category(c) == QChar::Other_Format)
    return false;
  if (c >= 0xAC00 && c <= 0xD7A3) // Hangul syllables, not the jamo they are composed of
    return true;
  switch (QChar::script(c)) {
  case QChar::Script_Latin:
  case QChar::Script_Greek:
  case QChar::Script_Cyrillic:
  case QChar::Script_Armenian:
  case QChar::Script_Georgian:
  case QChar::Script_Han:
  case QChar::Script_Hiragana:
  case QChar::Script_Katakana:
  case QChar::Script_Bopomofo:
    return true;
  case QChar::Script_Common:
    // Emoji modifiers and flags are shaped with the emoji or flag letter they follow.
    return !(c >= 0x1F3FB && c <= 0x1F3FF) && !(c >= 0x1F1E6 && c <= 0x1F1FF);
  default:
    return false;
  }
}

// The code point at p of n bytes and its length in bytes; an invalid sequence counts as one byte
// that does not stand alone.
char32_t Decode(const unsigned char *p, qsizetype n, int &length) {
  const unsigned char b = p[0];
  length = 1;
  if (b < 0x80)
    return b;
  int more = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  if (more < 0 || more >= n)
    return 0xFFFF;
  char32_t c = b & (0x3F >> more);
  for (int i = 1; i <= more; ++i) {
    if ((p[i] & 0xC0) != 0x80)
      return 0xFFFF;
    c = (c << 6) | (p[i] & 0x3F);
  }
  length = more + 1;
  return c;
}

} // namespace

QByteArray TSynEditEx::LongLineStyles(QByteArrayView line) {
  QByteArray styles(line.size(), '\0');
  const auto *p = reinterpret_cast<const unsigned char *>(line.data());
  char style = 0;
  bool lastAlone = false;
  for (qsizetype i = 0; i < line.size();) {
    int length = 1;
    const bool alone = StandsAlone(Decode(p + i, line.size() - i, length));
    if (alone && lastAlone)
      style = style == 0 ? char(TwinStyle) : 0;
    std::memset(styles.data() + i, style, size_t(length));
    lastAlone = alone;
    i += length;
  }
  return styles;
}

int TSynEditEx::StyleAt(long pos) const {
  const int style = int(SendScintilla(SCI_GETSTYLEAT, pos) & 0xFF);
  return style == TwinStyle && !lexer() ? 0 : style;
}

void TSynEditEx::NoteTextChange(long position, bool insertion, long length) {
  if (lexer())
    return;
  // One range holds every change since the last styling, in the positions of the text as it
  // stands: an insertion moves what lies after it, a deletion leaves the place where its ends met.
  if (dirtyFrom_ < 0) {
    dirtyFrom_ = dirtyTo_ = position;
  } else if (insertion) {
    dirtyTo_ = dirtyTo_ > position ? dirtyTo_ + length : dirtyTo_;
  } else {
    dirtyTo_ = dirtyTo_ > position + length ? dirtyTo_ - length : qMin(dirtyTo_, position);
  }
  dirtyFrom_ = qMin(dirtyFrom_, position);
  dirtyTo_ = qMax(dirtyTo_, insertion ? position + length : position);
}

void TSynEditEx::NoteWholeText() {
  dirtyFrom_ = 0;
  dirtyTo_ = SendScintilla(SCI_GETLENGTH);
  SendScintilla(SCI_STARTSTYLING, 0L, 0L);
}

void TSynEditEx::StyleNeeded(long) {
  if (lexer())
    return;
  // A few characters typed into a long line have style 0 and are measured as one piece with
  // their neighbours of that style, a short piece: they are styled when the user pauses, as
  // styling them at once would have the control lay the line out a second time for the key.
  if (dirtyFrom_ >= 0 && dirtyTo_ - dirtyFrom_ > DeferredStyling) {
    StyleChanges();
  } else if (dirtyFrom_ >= 0) {
    if (!restyle_) {
      restyle_ = new QTimer(this);
      restyle_->setSingleShot(true);
      restyle_->setInterval(RestyleDelayMs);
      connect(restyle_, &QTimer::timeout, this, &TSynEditEx::StyleChanges);
    }
    restyle_->start();
  }
  // The rest of the text keeps the styles it has; the control asks again after the next change.
  SendScintilla(SCI_STARTSTYLING, SendScintilla(SCI_GETLENGTH), 0L);
}

void TSynEditEx::StyleChanges() {
  if (restyle_)
    restyle_->stop();
  if (dirtyFrom_ < 0 || lexer()) {
    dirtyFrom_ = dirtyTo_ = -1;
    return;
  }
  const long length = SendScintilla(SCI_GETLENGTH), lines = SendScintilla(SCI_GETLINECOUNT);
  const auto lineStart = [&](long line) { return line >= lines ? length : SendScintilla(SCI_POSITIONFROMLINE, line); };
  // Lines no longer than CharLayoutLength keep the style 0 the control gives all text it takes.
  // A range of lines no longer than that holds none of the others.
  const std::function<void(long, long)> styleIn = [&](long first, long last) {
    while (first <= last && lineStart(last + 1) - lineStart(first) > CharLayoutLength) {
      if (first == last) {
        const long start = lineStart(first), end = SendScintilla(SCI_GETLINEENDPOSITION, first);
        if (end - start > CharLayoutLength)
          StyleLongLine(start, end);
        return;
      }
      const long middle = first + (last - first) / 2;
      styleIn(first, middle);
      first = middle + 1;
    }
  };
  const long first = SendScintilla(SCI_LINEFROMPOSITION, qMin(dirtyFrom_, length));
  const long last = SendScintilla(SCI_LINEFROMPOSITION, qMin(dirtyTo_, length));
  dirtyFrom_ = dirtyTo_ = -1;
  styleIn(first, last);
  SendScintilla(SCI_STARTSTYLING, length, 0L);
}

void TSynEditEx::StyleLongLine(long start, long end) {
  const auto *bytes =
      static_cast<const char *>(reinterpret_cast<void *>(SendScintilla(SCI_GETRANGEPOINTER, start, end - start)));
  const QByteArray styles = LongLineStyles(QByteArrayView(bytes, end - start));
  if (!twinStyleInUse_) {
    twinStyleInUse_ = true;
    FitToLongLines();
  }
  SendScintilla(SCI_STARTSTYLING, start, 0L);
  SendScintilla(SCI_SETSTYLINGEX, static_cast<uintptr_t>(end - start), styles.constData());
}

void TSynEditEx::FitToLongLines() {
  if (!longLineCache_) {
    // Only the lines shown are laid out.
    const long first = SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE));
    const long last = qMin(SendScintilla(SCI_GETLINECOUNT) - 1, first + SendScintilla(SCI_LINESONSCREEN) + 1);
    bool longLine = twinStyleInUse_;
    for (long line = first; line <= last && !longLine; ++line)
      longLine = SendScintilla(SCI_LINELENGTH, line) > CharLayoutLength;
    if (longLine) {
      longLineCache_ = true;
      SendScintilla(SCI_SETPOSITIONCACHE, LongLineCache);
    }
  }
  if (!twinStyleInUse_ || lexer())
    return;
  // The twin takes every look of style 0, whoever set it.
  const auto same = [this](unsigned get, unsigned set) {
    const long value = SendScintilla(get, 0L);
    if (SendScintilla(get, long(TwinStyle)) != value)
      SendScintilla(set, long(TwinStyle), value);
  };
  same(SCI_STYLEGETFORE, SCI_STYLESETFORE);
  same(SCI_STYLEGETBACK, SCI_STYLESETBACK);
  same(SCI_STYLEGETSIZEFRACTIONAL, SCI_STYLESETSIZEFRACTIONAL);
  same(SCI_STYLEGETWEIGHT, SCI_STYLESETWEIGHT);
  same(SCI_STYLEGETITALIC, SCI_STYLESETITALIC);
  same(SCI_STYLEGETUNDERLINE, SCI_STYLESETUNDERLINE);
  same(SCI_STYLEGETEOLFILLED, SCI_STYLESETEOLFILLED);
  same(SCI_STYLEGETCHARACTERSET, SCI_STYLESETCHARACTERSET);
  same(SCI_STYLEGETCASE, SCI_STYLESETCASE);
  same(SCI_STYLEGETVISIBLE, SCI_STYLESETVISIBLE);
  same(SCI_STYLEGETCHANGEABLE, SCI_STYLESETCHANGEABLE);
  same(SCI_STYLEGETHOTSPOT, SCI_STYLESETHOTSPOT);
  // The twin's font name is read from what was given it: a style never given one has none.
  QByteArray font(qsizetype(SendScintilla(SCI_STYLEGETFONT, 0UL, static_cast<void *>(nullptr))), '\0');
  SendScintilla(SCI_STYLEGETFONT, 0UL, static_cast<void *>(font.data()));
  if (font != twinFont_) {
    twinFont_ = font;
    SendScintilla(SCI_STYLESETFONT, static_cast<uintptr_t>(TwinStyle), twinFont_.constData());
  }
}
