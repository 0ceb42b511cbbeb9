/*
 * Turns a range of the editor's text, with its colours and font styles, into an RTF or HTML
 * document. ExportAll and ExportSelection both lead to ExportRange, which has the range cut into
 * runs of one style and then built into bytes in the chosen format. The result stays in data_, and
 * SaveToFile and CopyToClipboard only hand that out, so an export has to come before them. Ranges
 * are byte positions of the control, not characters.
 */
#include "editor/TSynExporter.h"

#include "editor/TSynEditEx.h"
#include "platform/Colors.h"
#include "util/SourceFile.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFontInfo>
#include <QHash>
#include <QList>
#include <QMimeData>

namespace {

// The look of one style of the control.
struct TRunStyle {
  QColor fore, back;
  bool bold = false, italic = false, underline = false;
  bool operator==(const TRunStyle &o) const {
    return fore == o.fore && back == o.back && bold == o.bold && italic == o.italic && underline == o.underline;
  }
};

struct TRun {
  QString text; // one line's part; "\n" alone ends a line
  TRunStyle style;
};

// The control answers colours in the class library's 0x00BBGGRR form.
QColor FromBGR(long v) { return TColorToQColor(TColor(v & 0xFFFFFF)); }

// Asks the control rather than the lexer, so the export shows the look that is set in the editor.
TRunStyle StyleOf(TSynEditEx *e, int style) {
  TRunStyle s;
  s.fore = FromBGR(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style));
  s.back = FromBGR(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style));
  s.bold = e->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style) != 0;
  s.italic = e->SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, style) != 0;
  s.underline = e->SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE, style) != 0;
  return s;
}

// The styled text of a range as runs, lines ended by "\n" runs (CR LF and CR count as one).
QList<TRun> StyledRuns(TSynEditEx *e, int start, int end, const TRunStyle &plain,
                       const std::function<QString(int)> &linePrefix) {
  QList<TRun> runs;
  if (end <= start)
    return runs;
  // The lexer colours lazily; the whole range must carry its styles.
  e->EnsureStyledTo(end);
  const int length = int(e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  // One byte more than the text, for the zero that SCI_GETTEXT writes at its end.
  QByteArray text(length + 1, '\0');
  e->SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, text.data());
  // Each style's look is asked for once and then taken from here, as a long text changes style
  // often.
  QHash<int, TRunStyle> styles;
  int line = 0;
  bool lineStart = true;
  QByteArray bytes;
  // No real style is -1, so the first character always starts a run.
  int current = -1;
  // Bytes are decoded a whole run at a time, because a single byte may be only part of a UTF-8
  // character.
  const auto flush = [&] {
    if (!bytes.isEmpty())
      runs.append(TRun{QString::fromUtf8(bytes), styles.value(current)});
    bytes.clear();
  };
  const int n = end - start;
  for (int i = 0; i < n; ++i) {
    const char c = text[start + i];
    const int style = e->StyleAt(start + i);
    // Comes before the test for line breaks, so that empty lines get their prefix too. The number
    // passed counts from 0 at the start of the range, not of the document.
    if (lineStart && linePrefix) {
      runs.append(TRun{linePrefix(line), plain});
      lineStart = false;
    }
    if (c == '\r' || c == '\n') {
      flush();
      if (c == '\r' && i + 1 < n && text[start + i + 1] == '\n')
        ++i;
      runs.append(TRun{QStringLiteral("\n"), plain});
      ++line;
      lineStart = i + 1 < n; // a final line break starts no further line
      continue;
    }
    // current outlives a line break: if the next line goes on in the same style, its bytes are
    // gathered under the look already known.
    if (style != current) {
      flush();
      current = style;
      if (!styles.contains(style))
        styles.insert(style, StyleOf(e, style));
    }
    bytes.append(c);
  }
  flush();
  return runs;
}

// --- RTF ---

QByteArray RtfText(const QString &text) {
  // Backslash and braces are RTF syntax and get a backslash before them. Control characters other
  // than the tab are dropped. Codes above 32767 turn negative: U+FF01 is written as -255, and a
  // surrogate pair as two codes.
  QByteArray out;
  for (const QChar ch : text) {
    const ushort u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u >= 0x20 && u < 0x80) {
      out += char(u);
    } else if (u >= 0x80) {
      // A signed 16-bit code with "?" for readers without Unicode.
      out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
  }
  return out;
}

// The body is built before the head, because the colour table must stand ahead of the text but is
// only complete once each run has asked for its colours.
QByteArray BuildRtf(const QList<TRun> &runs, const QFont &font, const TRunStyle &plain) {
  QList<QColor> colors;
  // Gives a colour its number on first use: the first one gets 1, and asking for it again gives 1
  // again.
  const auto colorIndex = [&colors](const QColor &c) {
    int i = int(colors.indexOf(c));
    if (i < 0) {
      colors.append(c);
      i = int(colors.size()) - 1;
    }
    return i + 1; // entry 0 is the automatic colour
  };
  QByteArray body;
  for (const TRun &r : runs) {
    if (r.text == QLatin1String("\n")) {
      body += "\\par\n";
      continue;
    }
    // The braces end the run's formatting with the run, so nothing has to be switched off. The
    // space before the text closes the last control word.
    body += "{\\cf" + QByteArray::number(colorIndex(r.style.fore));
    if (r.style.back != plain.back)
      body += "\\chcbpat" + QByteArray::number(colorIndex(r.style.back)) + "\\cb" +
              QByteArray::number(colorIndex(r.style.back));
    if (r.style.bold)
      body += "\\b";
    if (r.style.italic)
      body += "\\i";
    if (r.style.underline)
      body += "\\ul";
    body += ' ' + RtfText(r.text) + '}';
  }
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern\\fcharset0 ";
  out += RtfText(font.family()) + ";}}\n{\\colortbl;";
  for (const QColor &c : colors)
    out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
           QByteArray::number(c.blue()) + ';';
  // RTF gives sizes in half points, so 10 pt becomes \fs20. A font sized in pixels reports -1
  // points, and the lower limit then writes \fs2.
  out += "}\n\\viewkind4\\pard\\plain\\f0\\fs" + QByteArray::number(qMax(1, font.pointSize()) * 2) + ' ';
  out += body;
  out += "}\n";
  return out;
}

// --- HTML ---

QString HtmlText(const QString &text) { return text.toHtmlEscaped(); }

// Names only what differs from the plain style, which the surrounding pre element already sets. An
// empty result tells BuildHtml to write no span.
QString Css(const TRunStyle &s, const TRunStyle &plain) {
  QStringList parts;
  if (s.fore != plain.fore)
    parts << QStringLiteral("color:") + s.fore.name();
  if (s.back != plain.back)
    parts << QStringLiteral("background-color:") + s.back.name();
  if (s.bold)
    parts << QStringLiteral("font-weight:bold");
  if (s.italic)
    parts << QStringLiteral("font-style:italic");
  if (s.underline)
    parts << QStringLiteral("text-decoration:underline");
  return parts.join(u';');
}

QByteArray BuildHtml(const QList<TRun> &runs, const QFont &font, const TRunStyle &plain, const QString &title) {
  QString body;
  for (const TRun &r : runs) {
    // Line breaks stay bare, since inside pre a newline is shown as one.
    const QString css = r.text == QLatin1String("\n") ? QString() : Css(r.style, plain);
    if (css.isEmpty())
      body += HtmlText(r.text);
    else
      body +=
          QStringLiteral("<span style=\"") + css + QStringLiteral("\">") + HtmlText(r.text) + QStringLiteral("</span>");
  }
  const QString pre = QStringLiteral("font-family:'%1',monospace;font-size:%2pt;color:%3;background-color:%4")
                          .arg(font.family().toHtmlEscaped())
                          .arg(qMax(1, font.pointSize()))
                          .arg(plain.fore.name(), plain.back.name());
  // Joined with + instead of arg, so that a "%1" in the source text or title is not taken for a
  // placeholder.
  const QString doc = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                      HtmlText(title) + QStringLiteral("</title>\n</head>\n<body>\n<pre style=\"") + pre +
                      QStringLiteral("\">") + body + QStringLiteral("</pre>\n</body>\n</html>\n");
  return doc.toUtf8();
}

} // namespace

TSynExporter::TSynExporter(TFormat format, QObject *parent) : QObject(parent), format_(format) {}

void TSynExporter::ExportAll(TSynEditEx *editor) {
  ExportRange(editor, 0, int(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
}

// An empty selection has equal ends and gives a document without text.
void TSynExporter::ExportSelection(TSynEditEx *editor) {
  ExportRange(editor, int(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)),
              int(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)));
}

void TSynExporter::ExportRange(TSynEditEx *editor, int start, int end, const std::function<QString(int)> &linePrefix) {
  const TRunStyle plain = StyleOf(editor, QsciScintillaBase::STYLE_DEFAULT);
  const QList<TRun> runs = StyledRuns(editor, start, end, plain, linePrefix);
  // The family the editor draws with: a configured family this system lacks is written as its substitute.
  QFont font = editor->EditorFont();
  // The name goes into the document, where another program has to find the font.
  font.setFamily(QFontInfo(font).family());
  data_ = format_ == TFormat::RTF ? BuildRtf(runs, font, plain) : BuildHtml(runs, font, plain, Title);
}

QString TSynExporter::MimeType() const {
  return format_ == TFormat::RTF ? QStringLiteral("text/rtf") : QStringLiteral("text/html");
}

void TSynExporter::SaveToFile(const QString &path) const { SourceFile::WriteFile(path, data_, false); }

// With ExportAsText the markup itself is pasted as text. Otherwise the formatted document goes
// along with plainText, for programs that take no formatted text.
void TSynExporter::CopyToClipboard(const QString &plainText) const {
  auto *mime = new QMimeData;
  if (ExportAsText) {
    // The RTF bytes are plain ASCII, as RtfText writes anything higher as a code; the HTML is
    // UTF-8.
    mime->setText(format_ == TFormat::RTF ? QString::fromLatin1(data_) : QString::fromUtf8(data_));
  } else {
    mime->setData(MimeType(), data_);
    mime->setText(plainText);
  }
  // The clipboard takes over the object, so it is not deleted here.
  QApplication::clipboard()->setMimeData(mime);
}
