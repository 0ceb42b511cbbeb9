#include "parsers/TDelphiParser.h"
#include "parsers/PlaceholderMerge.h"
#include "parsers/ParserTexts.h"
#include "parsers/TDelphiParserWords.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TDataType.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TUnitPackage.h"
#include <QFileInfo>
#include <QSet>
#include <type_traits>

using namespace DelphiParserWords;

namespace {
// Local routines nest their declarations; deeper than this is no source a person wrote.
constexpr int kMaxBlockDepth = 100;
// Used units that load further used units.
constexpr int kMaxNesting = 32;
} // namespace

TDelphiParser::TDelphiParser() : Scanner(std::make_unique<TDelphiScanner>()) {}

TDelphiParser::~TDelphiParser() = default;

bool TDelphiParser::SkipToken(const QString &str) {
  GetNextToken();
  if (Token().compare(str, Qt::CaseInsensitive) == 0) {
    GetNextToken();
    return true;
  }
  return false;
}

bool TDelphiParser::IsCallingConvention(const QString &s) {
  static const QLatin1StringView words[] = {
      QLatin1StringView("register"), QLatin1StringView("pascal"),   QLatin1StringView("cdecl"),
      QLatin1StringView("stdcall"),  QLatin1StringView("safecall"), QLatin1StringView("assembler"),
      QLatin1StringView("export"),   QLatin1StringView("local"),    QLatin1StringView("varargs")};
  for (const QLatin1StringView w : words)
    if (Is(s, w))
      return true;
  return false;
}

bool TDelphiParser::IsRoutineDirective(const QString &s) { return Is(s, "overload") || Is(s, "near") || Is(s, "far"); }

bool TDelphiParser::IsHintDirective(const QString &s) {
  return Is(s, "platform") || Is(s, "deprecated") || Is(s, "library");
}

// The directives of the dialects that may follow a routine heading's ";": calling conventions,
// hints, binding and optimisation directives.
bool TDelphiParser::IsDirective(const QString &s) {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char *w : {"abstract",      "alias",          "assembler",
                          "cdecl",         "compilerproc",   "cppdecl",
                          "cvar",          "deprecated",     "dispid",
                          "dynamic",       "enumerator",     "experimental",
                          "export",        "external",       "far",
                          "far16",         "final",          "forward",
                          "hardfloat",     "inline",         "internconst",
                          "internproc",    "interrupt",      "iocheck",
                          "library",       "local",          "message",
                          "ms_abi_cdecl",  "ms_abi_default", "mwpascal",
                          "near",          "noinline",       "noreturn",
                          "nostackframe",  "oldfpccall",     "overload",
                          "override",      "pascal",         "platform",
                          "public",        "register",       "reintroduce",
                          "rtlproc",       "safecall",       "saveregisters",
                          "softfloat",     "static",         "stdcall",
                          "syscall",       "sysv_abi_cdecl", "sysv_abi_default",
                          "unimplemented", "varargs",        "vectorcall",
                          "virtual",       "weakexternal",   "winapi"})
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  // No directive is shorter than three letters or longer than sixteen: most tokens end here.
  return s.size() >= 3 && s.size() <= 16 && words.contains(s);
}

bool TDelphiParser::IsAssignment(const QString &s) {
  return Is(s, ":=") || Is(s, "+=") || Is(s, "-=") || Is(s, "*=") || Is(s, "/=");
}

void TDelphiParser::Mark() {
  FMark = Scanner->SaveState();
  FMarkTokenComment = FTokenComment;
  FMarkNextComment = FNextComment;
}

void TDelphiParser::Reset() {
  Scanner->RestoreState(FMark);
  FTokenComment = FMarkTokenComment;
  FNextComment = FMarkNextComment;
}

void TDelphiParser::Fail(const QString &text) const { throw EDelphiParserError(text); }

QString TDelphiParser::SourceContext(int maxChars) const {
  const QChar *p = Scanner->CurrPos;
  int n = 0;
  while (n < maxChars && p[n].unicode() != 0)
    ++n;
  return QString(p, n);
}

void TDelphiParser::StartDeclaration() {
  if (!Token().isEmpty())
    FDeclarationLine = Scanner->TokenLine;
  FComment.clear();
  FComment.swap(FTokenComment);
}

QString TDelphiParser::TakeDescription() {
  QString c;
  c.swap(FComment);
  return c;
}

void TDelphiParser::ParseStream(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM,
                                const QString &filename, bool inner, bool withoutNeedSource) {
  ParseStreamWithDefines(std::move(AStream), AModel, AOM, nullptr, filename);
}

void TDelphiParser::ParseStreamWithDefines(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM,
                                           StringList *GlobalDefines, const QString &Filename) {
  FStream = CopyToMemory(std::move(AStream));
  // The text is the parse's alone: afterwards the parser keeps what it read (the model holds the
  // rest), not a second copy of a text its editor holds, for as long as the editor keeps it.
  struct TTextRelease {
    TDelphiParser &P;
    ~TTextRelease() {
      P.Scanner->Init(QString());
      P.FMark = {};
      P.FStream = QByteArray();
    }
  } release{*this};
  FRoot = dynamic_cast<TLogicPackage *>(AModel);
  if (!FRoot)
    throw EDelphiParserError(QStringLiteral("TDelphiParser: the model must be a logic package"));
  FFilename = Filename;
  QString f = Filename;
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  FSourcepath = f.left(f.lastIndexOf(QLatin1Char('/')) + 1);
  FModel = AModel;
  FOM = AOM;
  FNestedTypes = 0;
  FDeclarationLine = 0;
  FKin.clear();
  FComment.clear();
  FTokenComment.clear();
  FNextComment.clear();
  try {
    // The first two tokens are read here already: a text that stops the scanner at once says
    // where, as every later stop does.
    Scanner->Init(&FStream, GlobalDefines);
    FNextComment.swap(Scanner->Comment); // in front of the first token
    GetNextToken();
    StartDeclaration(); // a comment above "unit" describes the unit
    FUnit = FRoot->FindUnitPackage(QStringLiteral("Default"), false);
    if (!FUnit)
      FUnit = FRoot->AddUnit(QStringLiteral("Default"));
    if (!FUnit)
      return;
    if (Is(lToken(), "program"))
      ParseProgram();
    else if (Is(lToken(), "library"))
      ParseLibrary();
    else if (Is(lToken(), "unit"))
      ParseUnit();
    else if (StartsProgramBody(lToken()))
      ParseHeadlessProgram();
  } catch (const EDelphiScannerError &e) {
    // The character that stopped the scanner stands at its scan position.
    StopLine = Scanner->NextTokenLine;
    throw EDelphiScannerError(e.Message + WhereText(StopLine, QString(*Scanner->CurrPos)));
  } catch (const EDelphiParserError &e) {
    StopLine = Token().isEmpty() ? TextEndLine() : Scanner->TokenLine;
    throw EDelphiParserError(e.Message + WhereText(StopLine, Token()));
  }
}

// The line of the text's last character that is not white space.
int TDelphiParser::TextEndLine() const {
  const QChar *p = Scanner->CurrPos;
  while (p > Scanner->StartPos && p[-1].isSpace())
    --p;
  int line = 1;
  for (const QChar *q = Scanner->StartPos; q < p; ++q)
    if (*q == u'\n' || (*q == u'\r' && q + 1 < p && q[1] != u'\n'))
      ++line;
  return line;
}

// The file, the line and the token where a parse stopped, as a line below its message.
QString TDelphiParser::WhereText(int line, const QString &token) const {
  QString shown;
  for (const QChar c : token.left(80))
    shown += TDelphiScanner::Printable(c);
  if (shown.isEmpty() && Token().isEmpty())
    shown = ParserTexts::Text("LNGEndOfText");
  return QStringLiteral("\n") + ParserTexts::Text("LNGParseStoppedAt", {FFilename.isEmpty() ? FUnitName : FFilename,
                                                                        QString::number(line), shown})
                                    .trimmed();
}

// Where the unit's parse stopped without an error: at its final "end", in its initialization or
// main block, or at the end of a text cut off before its end. Anywhere else the rest of the unit
// went unread, and the parse says so.
void TDelphiParser::CheckUnitEnd(bool inMainBlock) {
  if (Token().isEmpty()) {
    if (TextHasFinalEnd())
      Fail(ParserTexts::Text("LNGParseRanToEnd", {FUnitName, QString::number(FDeclarationLine)}));
    return;
  }
  const QString &t = lToken();
  if (inMainBlock ? Is(t, ".")
                  : (Is(t, "end") && Is(NextToken(), ".")) || Is(t, "initialization") || Is(t, "finalization") ||
                        Is(t, "begin"))
    return;
  Fail(ParserTexts::Text("LNGParseStopped", {FUnitName, Token()}));
}

// Whether the text holds the "end." that ends a unit or program: then a parse that met the end of
// the text lost its place before it.
bool TDelphiParser::TextHasFinalEnd() const {
  TDelphiScanner s;
  s.Init(&FStream, Scanner->FGlobalDefines);
  bool wasEnd = false;
  try {
    for (const QString *t = &s.GetNextToken(); !t->isEmpty(); t = &s.GetNextToken()) {
      if (wasEnd && Is(*t, "."))
        return true;
      wasEnd = Is(s.lToken, "end");
    }
  } catch (const EDelphiScannerError &) {
  }
  return false;
}

// The name at the current token with its dotted parts (Generics.Collections); the last part stays
// the current token.
QString TDelphiParser::ReadDottedName() {
  QString name = Token();
  while (Is(NextToken(), ".")) {
    GetNextToken();
    GetNextToken();
    name += QLatin1Char('.') + Token();
  }
  return name;
}

// Past the name of a program, library or unit up to the declarations: its hint directives
// (unit X deprecated 'use Y';), a program's parameters (program P(input, output);) and the ";".
void TDelphiParser::PassHeadingEnd() {
  GetNextToken();
  if (Is(Token(), "("))
    SkipPair(QStringLiteral("("), QStringLiteral(")"));
  PassHintDirectives();
  if (Is(Token(), ";"))
    GetNextToken();
}

void TDelphiParser::ParseProgram() {
  GetNextToken();
  if (Token().isEmpty())
    return;
  FUnitName = ReadDottedName();
  if (!FFilename.isEmpty())
    FRoot->UnitNames.insert(FFilename, FUnitName);
  FUnit->SetDescription(TakeDescription());
  PassHeadingEnd();
  ParseProgramBody();
}

// Whether a source that starts with this word is a program without its "program" heading, which
// both compilers accept: its uses clause, a declaration section or its main block.
bool TDelphiParser::StartsProgramBody(const QString &word) {
  for (const char *w : {"uses", "label", "type", "const", "var", "resourcestring", "procedure", "function", "begin"})
    if (Is(word, QLatin1StringView(w)))
      return true;
  return false;
}

// A program without heading: the file's name without its extension stands for the program's
// name, as it does for a unit's name (my.tools.pas is the program my.tools).
void TDelphiParser::ParseHeadlessProgram() {
  FUnitName = FileUnitName(FFilename);
  ParseProgramBody();
}

void TDelphiParser::ParseProgramBody() {
  if (Is(lToken(), "uses")) {
    Mark();
    ParseUses(viPublic, false);
    Reset();
    ParseUses(viPublic, true);
  }
  ParseProgramBlock(true);
  CheckUnitEnd(true);
}

void TDelphiParser::ParseLibrary() {
  GetNextToken();
  if (Token().isEmpty())
    return;
  FUnitName = ReadDottedName();
  if (!FFilename.isEmpty())
    FRoot->UnitNames.insert(FFilename, FUnitName);
  FUnit->SetDescription(TakeDescription());
  PassHeadingEnd();
  if (Is(lToken(), "uses"))
    ParseUses(viPublic, true);
}

void TDelphiParser::ParseUnit() {
  GetNextToken();
  if (Token().isEmpty())
    return;
  FUnitName = ReadDottedName();
  if (!FFilename.isEmpty())
    FRoot->UnitNames.insert(FFilename, FUnitName);
  FUnit->SetDescription(TakeDescription());
  PassHeadingEnd();
  if (Is(lToken(), "interface"))
    ParseInterfaceSection();
  const int L1 = Scanner->TokenLine;
  if (Is(lToken(), "implementation"))
    ParseImplementationSection();
  const int end = Scanner->TokenLine;
  for (TModelEntity *e : FUnit->Classifiers()) {
    auto *c = static_cast<TClassifier *>(e);
    if (!OwnClassifier(c))
      continue;
    c->StartImplementationLine = L1;
    c->EndImplementationLine = end;
  }
  CheckUnitEnd(false);
}

void TDelphiParser::SkipUntilSemicolon(bool passPairs) {
  GetNextToken();
  PassUntilSemicolon(passPairs);
}

void TDelphiParser::PassUntilSemicolon(bool passPairs) {
  while (!Token().isEmpty() && !Is(Token(), ";")) {
    if (passPairs && Is(Token(), "(")) {
      SkipPair(QStringLiteral("("), QStringLiteral(")")); // stands behind the ")"
      continue;
    }
    GetNextToken();
  }
}

void TDelphiParser::SkipHeadingInSection() {
  SkipUntilSemicolon(true);
  GetNextToken();
  PassRoutineDirectives(nullptr, true);
}

void TDelphiParser::ParseInterfaceSection() {
  GetNextToken();
  if (Is(lToken(), "uses"))
    ParseUses(viPublic, false);
  // Mac Pascal units may end after their interface part.
  while (!Token().isEmpty() && !Is(lToken(), "implementation") && !Is(lToken(), "end")) {
    CheckAbort();
    FDeclarationLine = Scanner->TokenLine;
    PassGenericKeyword();
    const QString &t = lToken();
    if (Is(t, "type"))
      ParseTypeSection(viPublic);
    else if (Is(t, "const"))
      ParseConstSection();
    else if (Is(t, "var") || Is(t, "threadvar"))
      ParseVarSection();
    else if (Is(t, "resourcestring"))
      ParseResourcestringSection();
    else if (Is(t, "procedure") || Is(t, "function") || Is(t, "operator"))
      SkipHeadingInSection();
    else if (Is(t, "property")) {
      // a unit's properties, read and written by routines: nothing for the model
      SkipUntilSemicolon(false);
      GetNextToken();
      while (Is(NextToken(), ":")) {
        PassUntilSemicolon(false);
        GetNextToken();
      }
    } else
      Fail(ParserTexts::Text("LNGParseInterface", {FUnitName, Token(), NextToken()}));
  }
}

void TDelphiParser::ParseImplementationSection() {
  GetNextToken();
  if (Is(lToken(), "uses"))
    ParseUses(viPrivate, false);
  while (!Token().isEmpty()) {
    CheckAbort();
    StartDeclaration();
    PassGenericKeyword();
    const QString &t = lToken();
    if (Is(t, "finalization") || Is(t, "initialization") || Is(t, "begin") || Is(t, "end"))
      break;
    if (Is(t, "type")) {
      ParseTypeSection(viPrivate);
    } else if (Is(t, "const")) {
      ParseConstSection();
    } else if (Is(t, "var") || Is(t, "threadvar")) {
      ParseVarSection();
    } else if (Is(t, "resourcestring")) {
      ParseResourcestringSection();
    } else if (Is(t, "label")) { // labels of the unit's own code (label L; ... L: in an asm block)
      ParseLabelSection();
    } else if (Is(t, "procedure") || Is(t, "function") || Is(t, "constructor") || Is(t, "destructor") ||
               Is(t, "operator") || Is(t, "class")) {
      if (Is(t, "class"))
        GetNextToken();
      ParseRoutineImplementation();
    } else {
      Fail(ParserTexts::Text("LNGParseImplementation", {FUnitName, Token(), NextToken()}));
    }
  }
}

void TDelphiParser::ParseProgramBlock(bool isProgram) {
  if (++FBlockDepth > kMaxBlockDepth) {
    FBlockDepth = 0;
    Fail(ParserTexts::Text("LNGBlocksNestTooDeep", {FUnitName}));
  }
  while (!Token().isEmpty() && !Is(lToken(), "begin") && !Is(lToken(), "asm")) {
    CheckAbort();
    StartDeclaration();
    PassGenericKeyword();
    const QString &t = lToken();
    if (Is(t, "label")) {
      ParseLabelSection();
    } else if (Is(t, "type")) {
      ParseTypeSection(viPrivate);
    } else if (Is(t, "const")) {
      ParseConstSection();
    } else if (Is(t, "var") || (Is(t, "threadvar") && isProgram)) { // thread variables are global
      ParseVarSection();
    } else if (Is(t, "resourcestring")) {
      ParseResourcestringSection();
    } else if (Is(t, "procedure") || Is(t, "function") || Is(t, "constructor") || Is(t, "destructor") ||
               Is(t, "operator") || Is(t, "class")) {
      if (Is(t, "class"))
        GetNextToken();
      ParseRoutineImplementation();
    } else {
      Fail(ParserTexts::Text("LNGParseBlock", {FUnitName, Token(), NextToken(), SourceContext(200)}));
    }
  }
  if (Is(lToken(), "begin") || Is(lToken(), "asm")) {
    FDeclarationLine = Scanner->TokenLine;
    SkipPair(QStringLiteral("begin"), QStringLiteral("end"));
  }
  --FBlockDepth;
}

void TDelphiParser::ParseLabelSection() {
  SkipUntilSemicolon(false);
  GetNextToken();
}

void TDelphiParser::ParseConstSection(bool inClass) {
  GetNextToken();
  while (Is(NextToken(), "=") || Is(NextToken(), ":")) {
    GetNextToken();
    while (!Token().isEmpty() && !Is(Token(), ";")) {
      if (Is(Token(), "(")) {
        SkipPair(QStringLiteral("("), QStringLiteral(")"));
      } else if (Is(lToken(), "record")) {
        SkipRecord(false);
      } else {
        GetNextToken();
      }
    }
    GetNextToken();
    if (!inClass) // where "public" is no section, a typed constant may be bound like a variable
      PassVariableDirectives();
  }
}

void TDelphiParser::ParseVarSection() {
  GetNextToken();
  while (Is(NextToken(), ":") || Is(NextToken(), ",")) {
    GetNextToken();
    while (!Token().isEmpty() && !Is(Token(), ";")) {
      if (Is(Token(), "(")) {
        SkipPair(QStringLiteral("("), QStringLiteral(")")); // an initial value: (x: 1; y: 2)
      } else if (Is(lToken(), "procedure") || Is(lToken(), "function")) {
        ParseRoutineHeading(nullptr, viPrivate);
        if (!Is(Token(), "="))
          break;
      } else if (Is(lToken(), "record")) {
        SkipRecord(false); // what follows its "end" (absolute X) belongs to the declaration too
      } else {
        GetNextToken();
      }
    }
    if (Is(Token(), ";"))
      GetNextToken();
    PassVariableDirectives();
  }
}

// The binding directives after a variable's ";": cvar; external; public name 'x'.
void TDelphiParser::PassVariableDirectives() {
  while ((Is(lToken(), "cvar") || Is(lToken(), "external") || Is(lToken(), "weakexternal") || Is(lToken(), "public") ||
          Is(lToken(), "export")) &&
         !Is(NextToken(), ":") && !Is(NextToken(), ",") && !Is(NextToken(), "=")) {
    SkipUntilSemicolon(false);
    GetNextToken();
  }
}

void TDelphiParser::ParseResourcestringSection() {
  GetNextToken();
  while (Is(NextToken(), "=")) {
    SkipUntilSemicolon(false);
    GetNextToken();
  }
}

void TDelphiParser::ParseUses(TVisibility visibility, bool load) {
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), ";")) {
    const QString unitName = ReadDottedName();
    // A dotted name's last part is no extension: Generics.Collections is generics.collections.pas.
    QString fileName = unitName.contains(QLatin1Char('.')) ? unitName + QStringLiteral(".pas") : unitName;
    if (NextToken().compare(QLatin1String("in"), Qt::CaseInsensitive) == 0) {
      SkipToken(QStringLiteral("in"));
      QString literal = Token();
      if (literal.size() >= 2 && (literal.startsWith(QLatin1Char('\'')) || literal.startsWith(QLatin1Char('"'))))
        literal = literal.mid(1, literal.size() - 2);
      literal.replace(QLatin1Char('\\'), QLatin1Char('/')); // written on Windows
      if (!literal.isEmpty())
        fileName = literal;
    }
    if (NeedPackage && !FRoot->FindUnitPackage(unitName, false)) {
      TSourceStream stream;
      QString name = fileName;
      NeedPackage(name, QString(), stream, !load);
      if (stream && load) {
        const QByteArray source = *stream;
        auto nested = std::make_unique<TDelphiParser>();
        nested->NeedPackage = NeedPackage;
        nested->AbortFlag = AbortFlag;
        nested->FNesting = FNesting + 1;
        try {
          if (nested->FNesting > kMaxNesting)
            throw EDelphiParserError(ParserTexts::Text("LNGUnitsNestTooDeep", {unitName}));
          // A handler that found the file names it, so its classes know their source.
          nested->ParseStreamWithDefines(std::move(stream), FModel, FOM, nullptr, name != fileName ? name : QString());
          ImportParsedCleanly(name);
        } catch (const EDelphiParseAborted &) {
          throw;
        } catch (const EDelphiParserError &e) {
          ImportParseError(name, source, QString::fromUtf8(e.what()), true);
        } catch (const EDelphiScannerError &e) {
          ImportParseError(name, source, QString::fromUtf8(e.what()), true);
        } catch (const std::exception &e) {
          ImportErrorMsg(QString::fromUtf8(e.what()));
        }
      }
    }
    if (!FUsedUnits.contains(unitName, Qt::CaseInsensitive)) {
      FUsedUnits.append(unitName);
      if (!FFilename.isEmpty())
        FRoot->UsedUnits.insert(FFilename, FUsedUnits);
    }
    if (load)
      if (TUnitPackage *u = FRoot->FindUnitPackage(unitName, false); u && u != FUnit)
        FUnit->AddUnitDependency(u, visibility);
    SkipToken(QStringLiteral(","));
  }
  GetNextToken();
}

void TDelphiParser::ParseRoutineImplementation() {
  GetNextToken();
  TClass *cls = nullptr;
  TOperation *op = nullptr;
  const QString className = Token();
  const int classLine = Scanner->TokenLine;
  bool generic = false; // the current token is behind the generic parameters, not at the name
  int arity = 0;
  if (Is(NextToken(), "<")) { // TList<T>.Add, or a generic routine F<T>
    GetNextToken();
    PassGenericParameters(&arity);
    generic = true;
  }
  if (generic ? !Is(Token(), ".") : !Is(NextToken(), ".")) {
    if (generic)
      PassUntilSemicolon(true);
    else
      SkipUntilSemicolon(true);
    GetNextToken();
  } else {
    if (!generic)
      GetNextToken();
    GetNextToken();
    // TOuter.TInner.Method belongs to a nested class, which is not recorded.
    const bool nested = Is(NextToken(), ".");
    while (Is(NextToken(), ".")) {
      GetNextToken();
      GetNextToken();
    }
    if (!nested)
      cls = dynamic_cast<TClass *>(OwnKin(className, arity));
    if (!nested && !cls)
      cls = dynamic_cast<TClass *>(FUnit->FindClassifier(className, ClassOf<TClass>(), false));
    // The bodies of another file's class of that name are not this class's, but those of this
    // file's class that goes by its unit's name.
    if (cls && !OwnClassifier(cls))
      cls = OwnQualified<TClass>(className);
    if (cls) {
      cls->SetPathname(FFilename);
      if (cls->StartImplementationLine == -1)
        cls->StartImplementationLine = classLine;
    }
    TOperation temp(nullptr);
    temp.SetNameSilently(Token());
    const int L = Scanner->TokenLine;
    GetNextToken();
    if (Is(Token(), "<")) // a generic method F<T>
      PassGenericParameters();
    if (Is(Token(), "("))
      ParseParameterList(&temp);
    if (TDelphiScanner::IsIdentifier(Token()) && Is(NextToken(), ":"))
      GetNextToken(); // an operator's named result: operator = (a, b: T) r: Boolean;
    if (Is(Token(), ":"))
      ParseResultType(&temp);
    if (Is(Token(), ";"))
      GetNextToken();
    if (cls && (op = cls->FindOperation(&temp))) {
      TCompactText &kept = op->Documentation()->Description;
      QString d = kept;
      if (!d.isEmpty())
        d += QStringLiteral("\r\n");
      d += TakeDescription();
      kept = d;
      op->SetImplementationStartLine(L);
      op->hasSourceCode = true;
    }
  }
  if (PassRoutineDirectives(nullptr, true))
    return; // external or forward: the body is elsewhere
  ParseProgramBlock();
  if (Is(Token(), "["))
    PassBrackets(); // the registers an asm body changes: end ['eax', 'ecx'];
  if (op)
    op->SetImplementationEndLine(Scanner->TokenLine);
  if (Is(Token(), ";"))
    GetNextToken();
  if (cls)
    cls->EndImplementationLine = Scanner->TokenLine;
}

// A classifier this file declared, or one without a file yet; the other files' classes keep
// their members and lines.
bool TDelphiParser::OwnClassifier(const TClassifier *c) const {
  return c->Pathname.isEmpty() || c->Pathname == FFilename;
}

// The unit name a file stands for: its name without the extension, dots and all
// (System.Generics.Collections.pas is the unit System.Generics.Collections).
QString TDelphiParser::FileUnitName(const QString &path) {
  QString file = path;
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(file).completeBaseName();
}

QString TDelphiParser::UnitNameOf(const QString &path) const { return Placeholders::UnitNameOf(*FRoot, path); }

// Of two sources that declare a class of one name, the one read first when the diagram is read
// from its file (its file list is sorted without regard to case) keeps the bare name, whatever
// order they are read in now.
bool TDelphiParser::ReadsBefore(const QString &path, const QString &other) {
  const int c = path.compare(other, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : path < other;
}

TClassifier *TDelphiParser::FromUsedUnits(const QString &name, TModelEntityClass kind) const {
  return Placeholders::FromUsedUnits(*FRoot, *FUnit, name, kind, FUsedUnits);
}

QString TDelphiParser::QualifiedName(const QString &name) const {
  return (FUnitName.isEmpty() ? FileUnitName(FFilename) : FUnitName) + QLatin1Char('.') + name;
}

// This file's own class or interface of that name when the name had to be qualified, else none.
template <class T> T *TDelphiParser::OwnQualified(const QString &name) {
  if (FFilename.isEmpty())
    return nullptr;
  if (!FQualified.isEmpty() && !FQualified.contains(name.toLower()))
    return nullptr;
  auto *c = dynamic_cast<T *>(FUnit->FindClassifier(QualifiedName(name), ClassOf<T>(), false));
  if (!c || c->Owner() != FUnit || c->Pathname != FFilename)
    return nullptr;
  FQualified.insert(name.toLower());
  return c;
}

// ---- types, class members, routine headings

// The name of a declaration of this file, with c the classifier of that name found: a class or
// interface of that name from another file stays that file's, and this one goes by its unit's
// name beside it (c becomes that one when this file made it already). False when the declaration
// is read without an entry: without a file to tell them apart, or for a third of that name in a
// unit of the same name.
template <class T> bool TDelphiParser::NameBesideOthers(const QString &name, T *&c, QString &made) {
  made = name;
  if (!c || c->Owner() != FUnit || OwnClassifier(c))
    return true;
  if (FFilename.isEmpty())
    return false;
  if (ReadsBefore(FFilename, c->Pathname) && !c->Pathname.isEmpty()) {
    // This file's class takes the bare name; the other file's goes by its unit's name, as it
    // does when this file is read first.
    const QString other = UnitNameOf(c->Pathname) + QLatin1Char('.') + c->Name();
    if (!FUnit->FindClassifier(other, nullptr, false)) {
      c->SetName(other);
      c = nullptr;
      return true;
    }
  }
  made = QualifiedName(name);
  c = OwnQualified<T>(name);
  if (!c && FUnit->FindClassifier(made, nullptr, false))
    return false;
  FQualified.insert(name.toLower());
  return true;
}

// A class or interface type of the section at its body: the unit's classifier of the name, made
// where it is not there yet, takes the body. A type nested in another one, or one that is read
// without an entry, is parsed into a classifier of no one's.
//
// Types of one name with different counts of type parameters (TSvc, TSvc<T>, TPair<K, V>) are
// different types: each is a classifier of its own, and a generic one beside another of its name
// goes by its name with its parameters (TSvc<T>). Only declarations of the same count, a forward
// declaration and its full one, are one.
template <class T>
void TDelphiParser::ParseClassifierType(const QString &name, const QStringList &parameters, int line,
                                        TVisibility visibility, bool recorded) {
  const auto parseBody = [this](T *c) {
    if constexpr (std::is_same_v<T, TClass>)
      ParseClassBody(c);
    else
      ParseInterfaceBody(c);
  };
  const int arity = int(parameters.size());
  T *c = nullptr;
  QString own = name;
  if (recorded) {
    const auto kin = FKin.isEmpty() ? FKin.end() : FKin.find(name.toLower());
    const bool generics = kin != FKin.end();
    if (generics && arity > 0)
      for (const TKin &k : *kin)
        if (k.Arity == arity)
          c = dynamic_cast<T *>(k.Type);
    if (c) {
      c->SetVisibility(visibility);
      parseBody(c);
      return;
    }
    // A plain class or interface of the name that this file declared before.
    const auto plainBefore = [&] {
      TClassifier *p = FUnit->FindClassifier(name, nullptr, false);
      return p && p->Owner() == FUnit && OwnClassifier(p) &&
             (dynamic_cast<TClass *>(p) || dynamic_cast<TInterface *>(p));
    };
    if (generics || (arity > 0 && plainBefore())) {
      if (arity > 0)
        own = Decorated(name, parameters);
      if (generics)
        for (const TKin &k : *kin)
          if (k.Type->Name().compare(name, Qt::CaseInsensitive) == 0)
            k.Type->SetName(k.Decorated);
    }
  }
  if (recorded)
    c = dynamic_cast<T *>(FUnit->FindClassifier(own, ClassOf<T>(), false));
  QString made;
  if (!recorded || !NameBesideOthers(own, c, made)) {
    T unowned(nullptr);
    parseBody(&unowned);
    return;
  }
  if (!c || c->Owner() != FUnit) {
    if constexpr (std::is_same_v<T, TClass>)
      c = FUnit->MakeClass(made, FFilename);
    else
      c = FUnit->MakeInterface(made, FFilename);
    c->SetIsVisible(true);
    c->SetLineS(line);
    c->SetLineSE(line);
    if constexpr (std::is_same_v<T, TClass>)
      FUnit->AddClass(c);
    else
      FUnit->AddInterface(c);
  }
  if (arity > 0)
    FKin[name.toLower()].append({arity, c, Decorated(name, parameters)});
  c->SetVisibility(visibility);
  parseBody(c);
}

QString TDelphiParser::Decorated(const QString &name, const QStringList &parameters) {
  return parameters.isEmpty() ? name
                              : name + QLatin1Char('<') + parameters.join(QStringLiteral(", ")) + QLatin1Char('>');
}

// This parse's generic class or interface of the name with that many type parameters; else none,
// and the name alone finds it.
TClassifier *TDelphiParser::OwnKin(const QString &name, int arity) const {
  if (FKin.isEmpty())
    return nullptr;
  const auto it = FKin.constFind(name.toLower());
  if (it == FKin.cend())
    return nullptr;
  for (const TKin &k : *it)
    if (k.Arity == arity)
      return k.Type;
  return nullptr;
}

// A name with its unit in front (cfg.TConfig, System.Classes.TList) for the class that goes by its
// bare name: the one whose file carries that unit's name, or this file's own when the unit is
// this one. The unit is all before the name's last dot outside its generic arguments.
TClassifier *TDelphiParser::FindInUnit(const QString &text, TModelEntityClass kind) const {
  const qsizetype lt = text.indexOf(QLatin1Char('<'));
  const qsizetype dot = text.lastIndexOf(QLatin1Char('.'), lt > 0 ? lt - 1 : -1);
  if (dot <= 0)
    return nullptr;
  const QString unit = text.left(dot);
  TClassifier *c = FUnit->FindClassifier(text.mid(dot + 1), kind, false);
  if (!c || c->Pathname.isEmpty())
    return nullptr;
  if (FileUnitName(c->Pathname).compare(unit, Qt::CaseInsensitive) == 0)
    return c;
  return c->Pathname == FFilename && FUnitName.compare(unit, Qt::CaseInsensitive) == 0 ? c : nullptr;
}

TClassifier *TDelphiParser::LookupType(const QString &text) {
  TUnitPackage *unknown = FOM ? FOM->UnknownPackage() : nullptr;
  TClassifier *c = FQualified.isEmpty() ? nullptr : OwnQualified<TClassifier>(text);
  if (!c)
    c = FUnit->FindClassifier(text, nullptr, false);
  if (c && !OwnClassifier(c))
    if (TClassifier *used = FromUsedUnits(text, nullptr))
      c = used;
  if (!c && text.contains(QLatin1Char('.')))
    c = FindInUnit(text, nullptr);
  // A missing type text goes by its placeholder name, so that it is made once, not per use.
  const QString name = text.isEmpty() ? QStringLiteral("Unidentified datatype") : text;
  if (!c && unknown) {
    c = unknown->FindClassifier(name, nullptr, false);
    // One placeholder serves every spelling of the name ("String", "string"); it shows the same
    // one whichever file was read first.
    if (c && name < c->Name())
      c->SetNameSilently(name);
  }
  if (!c && unknown)
    c = unknown->AddDatatype(name);
  return c;
}

TClass *TDelphiParser::LookupAncestor(const QString &name, int arity) {
  TUnitPackage *unknown = FOM->UnknownPackage();
  auto *c = dynamic_cast<TClass *>(OwnKin(name, arity));
  if (!c && !FQualified.isEmpty())
    c = OwnQualified<TClass>(name);
  if (!c)
    c = dynamic_cast<TClass *>(FUnit->FindClassifier(name, ClassOf<TClass>(), false));
  if (c && !OwnClassifier(c))
    if (auto *used = dynamic_cast<TClass *>(FromUsedUnits(name, ClassOf<TClass>())))
      c = used;
  if (!c)
    c = dynamic_cast<TClass *>(FindInUnit(name, ClassOf<TClass>()));
  if (!c)
    c = dynamic_cast<TClass *>(unknown->FindClassifier(name, ClassOf<TClass>(), false));
  if (!c) {
    c = unknown->MakeClass(name, QString());
    unknown->AddClass(c);
  }
  return c;
}

TInterface *TDelphiParser::LookupInterface(const QString &name, int arity) {
  TUnitPackage *unknown = FOM->UnknownPackage();
  auto *i = dynamic_cast<TInterface *>(OwnKin(name, arity));
  if (!i && !FQualified.isEmpty())
    i = OwnQualified<TInterface>(name);
  if (!i)
    i = dynamic_cast<TInterface *>(FUnit->FindClassifier(name, ClassOf<TInterface>(), false));
  if (i && !OwnClassifier(i))
    if (auto *used = dynamic_cast<TInterface *>(FromUsedUnits(name, ClassOf<TInterface>())))
      i = used;
  if (!i)
    i = dynamic_cast<TInterface *>(unknown->FindClassifier(name, ClassOf<TInterface>(), false));
  if (!i) {
    // Kept in the unknown package (not shown), so it is found again and freed with the model.
    i = unknown->MakeInterface(name, QString());
    unknown->AddInterfaceWithoutShowing(i);
  }
  return i;
}

void TDelphiParser::ParseTypeSection(TVisibility visibility) {
  const bool recorded = FNestedTypes == 0;
  GetNextToken();
  for (;;) {
    CheckAbort();
    // A word and ";" after a declaration is a directive of it (PFarByte = ^Byte; far;), since a
    // declaration would go on with "=".
    while (TDelphiScanner::IsIdentifier(Token()) && Is(NextToken(), ";") && !IsSectionWord(lToken())) {
      GetNextToken();
      GetNextToken();
    }
    StartDeclaration();
    if (Is(lToken(), "generic") && TDelphiScanner::IsIdentifier(NextToken()))
      GetNextToken(); // generic TList<T> = class
    // operator <(a, b: T): Boolean; is no generic type but the next routine.
    if (!Is(NextToken(), "=") && (!Is(NextToken(), "<") || Is(lToken(), "operator")))
      break;
    const QString name = Token();
    const int L = Scanner->TokenLine;
    GetNextToken();
    // A generic type goes by its bare name, which is how ancestors and method bodies name it.
    QStringList parameters;
    const bool equalsPassed = Is(Token(), "<") && PassGenericParameters(nullptr, &parameters);
    if (!equalsPassed && Is(Token(), "="))
      GetNextToken();
    if (Is(lToken(), "packed") || Is(lToken(), "bitpacked"))
      GetNextToken();
    const QString &t = lToken();
    if ((Is(t, "class") && !Is(NextToken().toLower(), "of")) || Is(t, "object") || Is(t, "objcclass") ||
        Is(t, "objccategory")) {
      // Objective-Pascal's classes and categories read as classes; a category names the class it
      // extends in brackets, which is no ancestor.
      FCategory = Is(t, "objccategory");
      ParseClassifierType<TClass>(name, parameters, L, visibility, recorded);
    } else if (Is(t, "class")) {
      SkipUntilSemicolon(false);
      GetNextToken();
    } else if (Is(t, "interface") || Is(t, "dispinterface") || Is(t, "objcprotocol") ||
               t.startsWith(QLatin1String("interface[")) ||
               t.startsWith(QLatin1String("dispinterface["))) { // the GUID may stick to the word
      ParseClassifierType<TInterface>(name, parameters, L, visibility, recorded);
    } else if (Is(t, "(") || Is(t, "set") || Is(t, "array") || t.startsWith(QLatin1String("array[")) ||
               Is(NextToken(), "..")) {
      if (recorded && !FUnit->FindClassifier(name, nullptr, false))
        FUnit->AddDatatype(name);
      SkipTypeUntilSemicolon(); // array of record ... end;
      GetNextToken();
    } else if (Is(t, "record") || (Is(t, "type") && Is(Scanner->NextTokenLower(), "helper"))) {
      // A type helper (TH = type helper for Integer) has methods like a record helper, and no
      // place in the model as a class.
      if (TClassifier *c = recorded ? FUnit->FindClassifier(name, nullptr, false) : nullptr;
          c && !dynamic_cast<TDataType *>(c))
        Fail(ParserTexts::Text("LNGInvalidTypecast"));
      else if (recorded && !c)
        FUnit->AddDatatype(name);
      SkipRecord(true);
    } else if (Is(t, "procedure") || Is(t, "function")) {
      ParseRoutineHeading(nullptr, visibility);
      if (Is(lToken(), "of")) {
        GetNextToken();
        GetNextToken();
        GetNextToken();
      }
    } else {
      if (recorded && !FUnit->FindClassifier(name, nullptr, false))
        FUnit->AddDatatype(name);
      SkipUntilSemicolon(true);
      GetNextToken();
    }
  }
}
