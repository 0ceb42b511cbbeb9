// The editors' highlighters: QScintilla lexers that take their colours from the configuration's
// colour model (Pascal and HTML) or keep built-in colours (Java, CSS, PHP, JSP, general).
#include "config/TFKonfiguration.h"
#include "util/Paths.h"

#include <QGuiApplication>
#include <QPalette>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerpascal.h>

namespace {

// Any other file: identifiers, numbers, strings and comments, no keywords.
class TGeneralLexer : public QsciLexerCPP {
public:
  using QsciLexerCPP::QsciLexerCPP;
  const char *language() const override { return "General"; }
  // Null for every keyword set, so no word is taken for a keyword.
  const char *keywords(int) const override { return nullptr; }
};

// Ties one attribute of the colour model to the lexer styles it colours; an attribute may cover
// several styles.
struct StyleMap {
  const char *Attribute;
  std::initializer_list<int> Styles;
};

const StyleMap kPascalStyles[] = {
    {HlAttr::Space, {QsciLexerPascal::Default}},
    {HlAttr::Identifier, {QsciLexerPascal::Identifier}},
    {HlAttr::Comment, {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine}},
    {HlAttr::Directive, {QsciLexerPascal::PreProcessor, QsciLexerPascal::PreProcessorParenthesis}},
    {HlAttr::Number, {QsciLexerPascal::Number}},
    {HlAttr::Hex, {QsciLexerPascal::HexNumber}},
    {HlAttr::ReservedWord, {QsciLexerPascal::Keyword}},
    {HlAttr::String, {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString}},
    {HlAttr::Character, {QsciLexerPascal::Character}},
    {HlAttr::Symbol, {QsciLexerPascal::Operator}},
    {HlAttr::Assembler, {QsciLexerPascal::Asm}},
};

// The order counts where a style appears twice: Space and Text both set Default, and Text, coming
// later, wins when both attributes exist.
const StyleMap kHTMLStyles[] = {
    {HlAttr::Space, {QsciLexerHTML::Default}},
    {HlAttr::Text, {QsciLexerHTML::Default}},
    {HlAttr::ReservedWord, {QsciLexerHTML::Tag, QsciLexerHTML::XMLTagEnd}},
    {HlAttr::UnknownWord, {QsciLexerHTML::UnknownTag}},
    {HlAttr::Identifier, {QsciLexerHTML::Attribute, QsciLexerHTML::UnknownAttribute}},
    {HlAttr::Value,
     {QsciLexerHTML::HTMLNumber, QsciLexerHTML::HTMLDoubleQuotedString, QsciLexerHTML::HTMLSingleQuotedString,
      QsciLexerHTML::HTMLValue}},
    {HlAttr::Symbol, {QsciLexerHTML::OtherInTag}},
    {HlAttr::Comment, {QsciLexerHTML::HTMLComment}},
    {HlAttr::Escape, {QsciLexerHTML::Entity}},
};

QColor qcolor(TColor c) { return TColorToQColor(c); }

// The style is a set of fs flags. Each property is set either way, so a bold base font does not
// make every style bold.
QFont styled(const QFont &base, int style) {
  QFont f(base);
  f.setBold(style & fsBold);
  f.setItalic(style & fsItalic);
  f.setUnderline(style & fsUnderline);
  f.setStrikeOut(style & fsStrikeOut);
  return f;
}

// The lexer's base look: the editor font everywhere, the palette's text colours.
void applyBase(QsciLexer *lexer, const QFont &font, TColor textColor) {
  const QPalette pal = QGuiApplication::palette();
  lexer->setDefaultFont(font);
  // Style -1 means all styles, which wipes the bold and italic fonts set for single ones; so this
  // has to run before applyAttributes.
  lexer->setFont(font, -1);
  lexer->setDefaultPaper(pal.color(QPalette::Base));
  lexer->setPaper(pal.color(QPalette::Base), -1);
  // Only the default colour is set, not that of each style: styles the tables do not name keep the
  // component's own text colour.
  lexer->setDefaultColor(qcolor(textColor));
}

// N is deduced from the table, so a row can be added without changing a count. The fonts derive
// from the lexer's default font, which applyBase must have set before.
template <size_t N>
void applyAttributes(const TSettingsModel &m, int kind, QsciLexer *lexer, const THighlighterColors &colors,
                     const StyleMap (&map)[N]) {
  const QColor base = QGuiApplication::palette().color(QPalette::Base);
  for (const StyleMap &sm : map) {
    const THighlighterAttribute *a = colors.Find(QString::fromLatin1(sm.Attribute));
    // An attribute the colour model lacks leaves its styles with the look from applyBase.
    if (!a)
      continue;
    const TColor fg = m.ShownForeground(kind, *a);
    for (int style : sm.Styles) {
      // clNone stands for "no colour of its own": the text then takes the editor's text colour and
      // the background the palette's base.
      lexer->setColor(fg == clNone ? qcolor(m.EditorTextColor) : qcolor(fg), style);
      lexer->setPaper(a->Background == clNone ? base : qcolor(a->Background), style);
      lexer->setFont(styled(lexer->defaultFont(), a->Style), style);
    }
  }
}

// A TColor holds red in the lowest byte: rgb(0, 0, 128) gives 0x800000, a dark blue.
constexpr TColor rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

void applyGeneral(QsciLexer *lexer) {
  using L = QsciLexerCPP;
  for (int s : {L::Comment, L::CommentLine, L::CommentDoc})
    lexer->setColor(qcolor(rgb(0, 0, 128)), s);
  lexer->setColor(qcolor(rgb(0, 128, 0)), L::Identifier);
  lexer->setColor(qcolor(rgb(0, 0, 255)), L::Number);
  for (int s : {L::DoubleQuotedString, L::SingleQuotedString})
    lexer->setColor(qcolor(rgb(0, 0, 255)), s);
}

// Colours only the PHP parts. The HTML around them gets its look from ApplyHighlighterColors,
// which cannot tell a PHP lexer from an HTML one.
void applyPhp(QsciLexer *lexer) {
  using L = QsciLexerHTML;
  lexer->setColor(qcolor(rgb(0, 128, 128)), L::PHPComment);
  lexer->setColor(qcolor(rgb(0, 128, 128)), L::PHPCommentLine);
  lexer->setColor(qcolor(rgb(128, 128, 0)), L::PHPNumber);
  lexer->setColor(qcolor(rgb(255, 0, 0)), L::PHPDoubleQuotedString);
  lexer->setColor(qcolor(rgb(255, 0, 0)), L::PHPSingleQuotedString);
  lexer->setColor(qcolor(rgb(0, 0, 255)), L::PHPKeyword);
  lexer->setColor(qcolor(rgb(255, 0, 255)), L::PHPVariable);
  lexer->setColor(qcolor(rgb(255, 0, 255)), L::PHPDoubleQuotedVariable);
  lexer->setColor(qcolor(rgb(0, 128, 0)), L::PHPDefault);
  lexer->setColor(qcolor(rgb(128, 0, 0)), L::PHPOperator);
}

enum class TLexerKind { None, Pascal, HTML, Java, CSS, JSP, PHP, General };

// Any extension not listed, also an empty one or ".HTML" in capitals, ends as General; only ".txt"
// gives None.
TLexerKind kindOf(const QString &ext) {
  if (ext == QLatin1String(".html") || ext == QLatin1String(".htm") || ext == QLatin1String(".xml"))
    return TLexerKind::HTML;
  // Pascal's include files are Pascal too, not PHP.
  // Compared exactly: the callers hand the extension lower-cased.
  if (IsPascalExtension(ext, Qt::CaseSensitive) || ext == QLatin1String(".inc"))
    return TLexerKind::Pascal;
  if (ext == QLatin1String(".java"))
    return TLexerKind::Java;
  if (ext == QLatin1String(".jsp"))
    return TLexerKind::JSP;
  if (ext == QLatin1String(".php"))
    return TLexerKind::PHP;
  if (ext == QLatin1String(".css"))
    return TLexerKind::CSS;
  if (ext == QLatin1String(".txt"))
    return TLexerKind::None;
  return TLexerKind::General;
}

// Constructs the lexer without colouring it; the parent owns it. The result is null for None,
// which callers have to expect.
QsciLexer *makeLexer(TLexerKind kind, QObject *parent) {
  switch (kind) {
  case TLexerKind::Pascal:
    return new QsciLexerPascal(parent);
  case TLexerKind::HTML:
  // JSP and PHP share the HTML class, so afterwards the kind can no longer be read from the lexer
  // itself.
  case TLexerKind::JSP:
  case TLexerKind::PHP:
    return new QsciLexerHTML(parent);
  case TLexerKind::Java:
    return new QsciLexerJava(parent);
  case TLexerKind::CSS:
    return new QsciLexerCSS(parent);
  case TLexerKind::General:
    return new TGeneralLexer(parent);
  default:
    return nullptr;
  }
}

// Goes by the lexer's own language name and therefore never answers JSP or PHP: both come back as
// HTML. A TGeneralLexer matches none of the names and falls through to General.
TLexerKind kindOfLexer(const QsciLexer *lexer) {
  const QString lang = QString::fromLatin1(lexer->language());
  if (lang == QLatin1String("Pascal"))
    return TLexerKind::Pascal;
  if (lang == QLatin1String("HTML"))
    return TLexerKind::HTML;
  if (lang == QLatin1String("Java"))
    return TLexerKind::Java;
  if (lang == QLatin1String("CSS"))
    return TLexerKind::CSS;
  return TLexerKind::General;
}

} // namespace

// Pascal and HTML are filled by createHighlighters; the others stay null until their getter is
// first called.
struct TFKonfiguration::Lexers {
  QsciLexer *Pascal = nullptr, *HTML = nullptr, *Java = nullptr, *CSS = nullptr, *JSP = nullptr, *PHP = nullptr,
            *General = nullptr;
};

// The two lexers take the colours and font the fields hold at this moment. Later changes of the
// fields reach them only when the colours are applied again, as ColorsChanged does.
void TFKonfiguration::createHighlighters() {
  lexers_ = new Lexers;
  lexers_->Pascal = makeLexer(TLexerKind::Pascal, this);
  lexers_->HTML = makeLexer(TLexerKind::HTML, this);
  ApplyHighlighterColors(lexers_->Pascal);
  ApplyHighlighterColors(lexers_->HTML);
}

void TFKonfiguration::destroyHighlighters() {
  delete lexers_; // the lexers themselves are children of the form
  // With the pointer null, a late ColorsChanged returns at once instead of using freed memory.
  lexers_ = nullptr;
}

// This and the other getters use lexers_ unchecked, so they may be called only between
// createHighlighters and destroyHighlighters.
QsciLexer *TFKonfiguration::PascalHighlighter() const { return lexers_->Pascal; }
QsciLexer *TFKonfiguration::HTMLHighlighter() const { return lexers_->HTML; }

namespace {
// The slot is a reference to the field in Lexers, so the new lexer is stored there and each later
// call returns the same one.
QsciLexer *lazy(QsciLexer *&slot, TLexerKind kind, TFKonfiguration *owner) {
  if (!slot) {
    slot = makeLexer(kind, owner);
    owner->ApplyHighlighterColors(slot);
    if (kind == TLexerKind::PHP)
      applyPhp(slot);
  }
  return slot;
}
} // namespace

QsciLexer *TFKonfiguration::GetJavaHighlighter() { return lazy(lexers_->Java, TLexerKind::Java, this); }
QsciLexer *TFKonfiguration::GetCSSHighlighter() { return lazy(lexers_->CSS, TLexerKind::CSS, this); }
QsciLexer *TFKonfiguration::GetMultiSynHighlighter() { return lazy(lexers_->JSP, TLexerKind::JSP, this); }
QsciLexer *TFKonfiguration::GetPhpHighlighter() { return lazy(lexers_->PHP, TLexerKind::PHP, this); }
QsciLexer *TFKonfiguration::GetGeneralHighlighter() { return lazy(lexers_->General, TLexerKind::General, this); }

QsciLexer *TFKonfiguration::GetHighlighter(const QString &fileExtension) {
  switch (kindOf(fileExtension)) {
  case TLexerKind::HTML:
    return HTMLHighlighter();
  case TLexerKind::Pascal:
    return PascalHighlighter();
  case TLexerKind::Java:
    return GetJavaHighlighter();
  case TLexerKind::JSP:
    return GetMultiSynHighlighter();
  case TLexerKind::PHP:
    return GetPhpHighlighter();
  case TLexerKind::CSS:
    return GetCSSHighlighter();
  case TLexerKind::None:
    return nullptr;
  default:
    return GetGeneralHighlighter();
  }
}

// Unlike GetHighlighter this makes a new lexer on each call and does not record it. ColorsChanged
// will not recolour it, so its user has to answer HighlighterColorsChanged with
// ApplyHighlighterColors.
QsciLexer *TFKonfiguration::CreateHighlighter(const QString &fileExtension, QObject *parent) const {
  const TLexerKind kind = kindOf(fileExtension);
  QsciLexer *lexer = makeLexer(kind, parent);
  if (!lexer)
    return nullptr;
  ApplyHighlighterColors(lexer);
  if (kind == TLexerKind::PHP)
    applyPhp(lexer);
  return lexer;
}

void TFKonfiguration::ApplyHighlighterColors(QsciLexer *lexer) const {
  if (!lexer)
    return;
  // The base comes first because it resets font and paper of all styles; the attributes then
  // refine single ones.
  applyBase(lexer, EditFont, EditorTextColor);
  // The numbers 0 and 1 passed below tell ShownForeground whether the attribute belongs to Pascal
  // or HTML.
  switch (kindOfLexer(lexer)) {
  case TLexerKind::Pascal:
    applyAttributes(*this, 0, lexer, PascalColors, kPascalStyles);
    break;
  case TLexerKind::HTML:
    applyAttributes(*this, 1, lexer, HTMLColors, kHTMLStyles);
    break;
  case TLexerKind::General:
    applyGeneral(lexer);
    break;
  // Java and CSS end here. Style 0 is their default text, the one style recoloured under a dark
  // GUI style.
  default:
    // the component's own colours, but readable on a dark base
    if (isDark())
      lexer->setColor(qcolor(EditorTextColor), 0);
    break;
  }
}

void TFKonfiguration::ColorsChanged() {
  if (!lexers_)
    return;
  // Lexers not requested so far are null here, and ApplyHighlighterColors skips them.
  for (QsciLexer *l : {lexers_->Pascal, lexers_->HTML, lexers_->Java, lexers_->CSS, lexers_->JSP, lexers_->General})
    ApplyHighlighterColors(l);
  if (lexers_->PHP) {
    ApplyHighlighterColors(lexers_->PHP);
    applyPhp(lexers_->PHP);
  }
  // Sent last, so receivers find the shared lexers already recoloured.
  emit HighlighterColorsChanged();
}
