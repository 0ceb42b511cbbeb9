#include "parsers/TJavaParser.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "parsers/ParserTexts.h"
#include "parsers/FolderFiles.h"
#include "parsers/TParseThread.h"
#include "util/Paths.h"
#include "util/Text.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstddef>
#include <algorithm>

namespace {
// The words' lengths are known here, so most comparisons end at the sizes.
template <std::size_t N> inline bool Is(const QString &s, const char (&t)[N]) { return IsWord(s, t); }

template <std::size_t... N> bool IsOneOf(const QString &s, const char (&...words)[N]) { return (Is(s, words) || ...); }

// A list made at run time: the first characters are compared before the words are measured.
bool IsOneOf(const QString &s, std::initializer_list<const char *> words) {
  if (s.isEmpty())
    return false;
  const char16_t first = s[0].unicode();
  for (const char *w : words)
    if (char16_t(uchar(w[0])) == first && IsWord(s, w))
      return true;
  return false;
}

const char *const kKeywords[] = {
    "abstract", "assert",    "boolean",   "break",  "byte",     "case",  "catch",      "char",         "class",
    "const",    "continue",  "default",   "do",     "double",   "else",  "enum",       "extends",      "false",
    "final",    "finally",   "float",     "for",    "goto",     "if",    "implements", "import",       "instanceof",
    "int",      "interface", "long",      "native", "new",      "null",  "package",    "private",      "protected",
    "public",   "return",    "short",     "static", "strictfp", "super", "switch",     "synchronized", "this",
    "throw",    "throws",    "transient", "true",   "try",      "void",  "volatile",   "while"};

bool IsMemberModifier(const QString &s) { return IsOneOf(s, "public", "protected", "private", "static"); }

bool IsAssignmentOperator(const QString &s) {
  return IsOneOf(s, "=", "*=", "/=", "%=", "+=", "-=", "<<=", ">>=", ">>>=", "&=", "^=", "|=");
}

bool IsStatementKeyword(const QString &s) {
  return IsOneOf(s, "if", "do", "while", "for", "try", "switch", "synchronized", "return", "throw", "break", "continue",
                 "assert");
}

bool IsBinaryOperator(const QString &s) {
  return IsOneOf(s, "*", "/", "%", "+", "-", "<<", ">>", ">>>", "<", ">", "<=", ">=", "instanceof", "==", "!=", "&",
                 "^", "|", "&&", "||", "?", ":");
}

// The simple name of a class name: after the last "." and the last "$", without generic arguments.
QString SimpleClassName(const QString &name) {
  QString s;
  if (!name.contains(QLatin1Char('<')) && !name.contains(QLatin1Char('>'))) {
    s = name;
  } else {
    s.reserve(name.size());
    int depth = 0;
    for (const QChar c : name) {
      if (c == QLatin1Char('<'))
        ++depth;
      else if (c == QLatin1Char('>'))
        --depth;
      else if (depth == 0)
        s += c;
    }
  }
  s = s.mid(s.lastIndexOf(QLatin1Char('.')) + 1);
  return s.mid(s.lastIndexOf(QLatin1Char('$')) + 1);
}

// Every line break of a comment (CR LF, LF or CR) as "<br>", in one pass.
QString BrLines(const QString &comment) {
  const QChar *p = comment.constData();
  const qsizetype n = comment.size();
  qsizetype pairs = 0, singles = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
      ++pairs, ++i;
    else if (p[i] == u'\n' || p[i] == u'\r')
      ++singles;
  }
  if (pairs + singles == 0)
    return comment;
  QString s(n + 2 * pairs + 3 * singles, Qt::Uninitialized); // "<br>" for two characters or for one
  QChar *q = s.data();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = p[i];
    if (c != u'\n' && c != u'\r') {
      *q++ = c;
      continue;
    }
    if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
      ++i;
    *q++ = u'<';
    *q++ = u'b';
    *q++ = u'r';
    *q++ = u'>';
  }
  return s;
}

// "[]" at the end of a declarator's name belongs to its type.
void MoveArrayBrackets(QString &name, QString &type) {
  while (name.endsWith(QLatin1String("[]"))) {
    name.chop(2);
    type += QStringLiteral("[]");
  }
}

// The inside of the outer angle brackets of a type text.
QString TypeArguments(const QString &type) {
  const qsizetype lt = type.indexOf(QLatin1Char('<'));
  const qsizetype gt = type.lastIndexOf(QLatin1Char('>'));
  return lt >= 0 && gt > lt ? type.mid(lt + 1, gt - lt - 1) : QString();
}

// Bounds the recursion of nested constructs: a text that nests deeper ends the parse with a
// message, before the stack runs out.
constexpr int kMaxNesting = 200;
struct NestGuard {
  int &n;
  NestGuard(int &count, int line) : n(count) {
    if (n >= kMaxNesting)
      throw EJavaParserError(ParserTexts::Text("LNGJavaNestsTooDeep", {QString::number(kMaxNesting)}), line);
    ++n;
  }
  ~NestGuard() { --n; }
};
} // namespace

TJavaParser::TJavaParser(bool aWithView) : TJavaParser(aWithView, TJavaSettings::Current()) {}

TJavaParser::TJavaParser(bool aWithView, const TJavaSettings &aSettings) : Settings(aSettings), WithView(aWithView) {
  ClassImports.setCaseSensitive(true);
  FullImports.setCaseSensitive(true);
}

TJavaParser::~TJavaParser() = default;

bool TJavaParser::Aborted() const { return Thread && Thread->Abort(); }

void TJavaParser::Orphan(TClassifier *c) { FOrphans.emplace_back(c); }

void TJavaParser::ParseStream(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM,
                              const QString &filename, bool inner, bool withoutNeedSource) {
  Scanner.Init(CopyToMemory(std::move(AStream)));
  FModel = AModel;
  FOM = AOM;
  FRoot = dynamic_cast<TLogicPackage *>(AModel);
  FFilename = filename;
  QString f = filename;
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  FSourcepath = f.left(f.lastIndexOf(QLatin1Char('/')) + 1);
  FInner = inner;
  FWithoutNeedSource = withoutNeedSource;
  if (!FRoot)
    return;
  FUnit = FRoot->FindUnitPackage(QStringLiteral("Default"), false);
  if (!FUnit)
    FUnit = FRoot->AddUnit(QStringLiteral("Default"));
  if (!FUnit)
    return;
  TClassifier *known = FUnit->FindClass(FFilename);
  if (!known || !known->SourceRead) {
    try {
      ParseCompilationUnit();
    } catch (const EJavaParserError &e) {
      // What was read stays; the message says where the reading ended.
      const QString where =
          ParserTexts::Text("LNGParseStoppedAt", {FFilename, QString::number(e.Line), Token().left(80)});
      throw EJavaParserError(e.Message + QLatin1Char('\n') + where, e.Line);
    }
  } else if (auto *c = dynamic_cast<TClass *>(known)) {
    c->SetIsVisible(true);
    FUnit->AddClass(c);
  }
}

void TJavaParser::ParseCompilationUnit() {
  GetNextToken();
  if (Is(Token(), "package")) {
    Packagename = GetNextToken();
    CollectPackageClasses(Packagename);
    FUnit->ImportStartline = Scanner.Line + 1;
    GetNextToken();
    if (Is(Token(), ";"))
      GetNextToken();
  } else {
    Packagename.clear();
    FUnit->ImportStartline = 1;
  }
  FUnit->ImportEndline = -1;
  if (Is(Token(), "import"))
    FUnit->ImportStartline = Scanner.TokenLine;
  while (Is(Token(), "import") && !Aborted()) {
    GetNextToken();
    if (Is(Token(), "static"))
      GetNextToken();
    QString name = Token();
    FUnit->ImportEndline = Scanner.Line;
    GetNextToken();
    if (name.endsWith(QLatin1Char('.')) && Is(Token(), "*")) {
      FullImports.Add(name);
      CollectPackageClasses(name.left(name.size() - 1));
      GetNextToken();
    } else {
      ClassImports.setValues(ExtractSimpleName(name), ExtractPackage(name));
    }
    while (!Token().isEmpty() && !Is(Token(), ";"))
      GetNextToken();
    GetNextToken();
  }
  FullImports.Add(QStringLiteral("java.lang."));
  if (!FInner) {
    AddUnitImports(FUnit->FullImports, Index->FullImportEntries, FullImports);
    AddUnitImports(FUnit->ClassImports, Index->ClassImportEntries, ClassImports);
  }
  FJUnitImports = HasJUnitImports();
  ParseTypeDeclarations();
}

namespace {
bool IsAscii(const QString &s) {
  for (const QChar c : s)
    if (c.unicode() >= 0x80)
      return false;
  return true;
}
} // namespace

// Adds this file's imports that the unit's list lacks, as AddStringsUnique does, but finds them
// by their lower case instead of comparing with every entry: the list grows with every file.
void TJavaParser::AddUnitImports(StringList &list, TJavaUnitIndex::TListEntries &entries, const StringList &own) {
  if (list.Sorted() || list.CaseSensitive()) {
    AddStringsUnique(&list, &own);
    return;
  }
  if (entries.Seen > list.Count())
    entries = TJavaUnitIndex::TListEntries(); // a list that shrank: anew
  for (const QString &s : own) {
    for (; entries.Seen < list.Count(); ++entries.Seen) {
      const QString &e = list.at(entries.Seen);
      if (!IsAscii(e))
        entries.Ascii = false;
      else
        entries.Lower.insert(LowerAscii(e));
    }
    const bool present = entries.Ascii && IsAscii(s) ? entries.Lower.contains(LowerAscii(s)) : list.IndexOf(s) >= 0;
    if (!present)
      list.Add(s);
  }
}

namespace {
// An import entry names the assertions of JUnit (a match cannot span two entries: it has no
// line break).
bool NamesJUnitAssertions(const QString &entry) {
  return entry.contains(QLatin1String("org.junit.Assert")) ||
         entry.contains(QLatin1String("org.junit.jupiter.api.Assertions"));
}

bool AnyNamesJUnitAssertions(const StringList &list, int from = 0) {
  for (int i = from; i < list.Count(); ++i)
    if (NamesJUnitAssertions(list[i]))
      return true;
  return false;
}
} // namespace

// The unit's imports of every file read into it and this file's own: the unit's lists are
// looked at from where the last parse of the import stopped, so many files cost no more each.
bool TJavaParser::HasJUnitImports() {
  TJavaUnitIndex &x = *Index;
  if (x.FullImportsSeen > FUnit->FullImports.Count() || x.ClassImportsSeen > FUnit->ClassImports.Count())
    x.FullImportsSeen = x.ClassImportsSeen = 0, x.JUnitImports = false; // lists that shrank: anew
  if (!x.JUnitImports)
    x.JUnitImports = AnyNamesJUnitAssertions(FUnit->FullImports, x.FullImportsSeen) ||
                     AnyNamesJUnitAssertions(FUnit->ClassImports, x.ClassImportsSeen);
  x.FullImportsSeen = FUnit->FullImports.Count();
  x.ClassImportsSeen = FUnit->ClassImports.Count();
  return x.JUnitImports || AnyNamesJUnitAssertions(FullImports) || AnyNamesJUnitAssertions(ClassImports);
}

void TJavaParser::ParseTypeDeclarations() {
  Structures.clear();
  Filo.clear();
  Depth = 0;
  MaxDepth = 0;
  while (!Token().isEmpty() && !Aborted()) {
    const int line = Scanner.TokenLine;
    const qsizetype at = Scanner.TokenOffset();
    ReadAnnotations(nullptr);
    ReadModifiers();
    if (Is(Token(), "class"))
      ParseClass(line, false, QString());
    else if (Is(Token(), "interface"))
      ParseInterface(line, false, QString());
    else if (Is(Token(), "enum") || StartsRecord())
      SkipEnum();
    else if (Scanner.TokenOffset() == at)
      GetNextToken();
  }
  // Blocks left open by a broken text end at the last line.
  while (!Filo.isEmpty()) {
    CloseBlock(Scanner.Line, false);
    Structures.last().Right = 0;
  }
}

TJavaParser::TModifiers TJavaParser::ReadModifiers() {
  TModifiers result;
  ModVisibility = viPublic;
  ModStatic = ModAbstract = ModFinal = ModAccessWord = false;
  for (;;) {
    const QString &t = Token();
    if (Is(t, "public"))
      ModVisibility = viPublic, ModAccessWord = true;
    else if (Is(t, "protected"))
      ModVisibility = viProtected, ModAccessWord = true;
    else if (Is(t, "private"))
      ModVisibility = viPrivate, ModAccessWord = true;
    else if (Is(t, "static"))
      ModStatic = true;
    else if (Is(t, "abstract"))
      ModAbstract = true;
    else if (Is(t, "final"))
      ModFinal = true;
    else if (IsOneOf(t, "native", "transient", "default", "volatile", "strictfp", "sealed"))
      ;
    else if (Is(t, "synchronized")) {
      if (Is(Scanner.LookAheadToken(), "("))
        return result;
    } else if (Is(t, "non")) {
      // "non-sealed" comes as three tokens
      if (!Is(Scanner.LookAheadToken(), "-"))
        return result;
      GetNextToken();
      GetNextToken();
    } else if (t.startsWith(QLatin1Char('@'))) {
      // an annotation among the modifiers, with its name and arguments
      result.Add(t);
      if (Is(t, "@")) {
        GetNextToken();
        if (Is(Token(), "interface"))
          return result;
        GetNextToken();
        if (Is(Token(), "("))
          Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
        continue;
      }
    } else if (Is(t, "<")) {
      Scanner.SkipPair(QStringLiteral("<"), QStringLiteral(">"));
      return result;
    } else {
      return result;
    }
    result.Add(t);
    GetNextToken();
  }
}

void TJavaParser::ApplyModifiers(TModelEntity *e) const {
  if (!e)
    return;
  e->SetVisibility(ModVisibility);
  // Without an access word a class's member is its package's; an interface's is public.
  e->SetPackageAccess(!ModAccessWord && dynamic_cast<TClass *>(e->Owner()));
  e->SetStatic(ModStatic);
  e->SetIsFinal(ModFinal);
  e->SetIsAbstract(ModAbstract);
}

QString TJavaParser::ReadAnnotations(TClass *aClass) {
  QString result;
  while (Is(Token(), "@") && !Aborted()) {
    const QString name = GetNextToken();
    GetNextToken();
    if (Is(name, "interface")) {
      // an annotation type declaration: its name and body yield nothing
      GetNextToken();
      if (Is(Token(), "{"))
        Scanner.SkipPair(QStringLiteral("{"), QStringLiteral("}"));
      continue;
    }
    if (aClass && FJUnitImports &&
        IsOneOf(name, "Before", "BeforeEach", "Test", "ParameterizedTest", "After", "AfterEach")) {
      aClass->SetisJUnitTestClass(true);
      if (Is(name, "Test") || Is(name, "ParameterizedTest"))
        result = name;
    }
    if (Is(Token(), "("))
      Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
  return result;
}

bool TJavaParser::IsShown(bool inner) const {
  if (inner || Settings.ShowAlways)
    return true;
  return WithView && (!Settings.ShowPublicOnly || ModVisibility == viPublic);
}

// After the heading's lists: anything up to the body (a permits clause, type annotations).
void TJavaParser::SkipToHeadingEnd() {
  while (!Token().isEmpty() && !Is(Token(), "{") && !Is(Token(), ";") && !Is(Token(), "}") && !Aborted()) {
    if (Is(Token(), "("))
      Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
    else
      GetNextToken();
  }
}

void TJavaParser::ParseClass(int line, bool inner, const QString &outerName) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  ++ScopeDepth;
  QString name = GetNextToken();
  if (inner)
    name = outerName + QLatin1Char('$') + name;
  GetNextToken();
  QString generic;
  if (Is(Token(), "<")) {
    generic = Scanner.GetGeneric();
    name += QLatin1Char('<') + generic + QLatin1Char('>');
  }
  if (!Packagename.isEmpty() && !name.startsWith(Packagename + QLatin1Char('.')))
    name = Packagename + QLatin1Char('.') + name;
  const bool existed = FUnit->FindClassifier(name, ClassOf<TClass>(), true) != nullptr;
  TClass *c = FUnit->MakeClass(name, FFilename);
  c->SetDescription(BrLines(Scanner.Comment()));
  Scanner.ClearComment();
  c->Importname = name;
  c->aGeneric = generic;
  c->Inner = inner;
  c->Anonym = false;
  const bool shown = IsShown(inner);
  c->SetIsVisible(shown);
  c->SetLineS(line);
  c->SetLineSE(Scanner.Line);
  c->SetScopeDepth(ScopeDepth);
  if (shown)
    FUnit->AddClass(c);
  else if (!existed)
    Orphan(c);
  ApplyModifiers(c);
  if (Is(Token(), "extends") && !Aborted()) {
    GetNextToken();
    QString ancestor = GetImportName(Token());
    GetNextToken();
    if (Is(Token(), "<"))
      ancestor = Scanner.GetGeneric(ancestor);
    if (ancestor != c->Importname)
      if (auto *a = dynamic_cast<TClass *>(NeedClassifier(ancestor, ClassOf<TClass>()))) {
        c->SetAncestor(a);
        a->Importname = GetImportName(a->Name());
      }
  }
  if (Is(Token(), "implements"))
    for (TInterface *i : ReadInterfaceList()) {
      c->AddImplements(i);
      c->ViewImplements(i);
    }
  SkipToHeadingEnd();
  if (Is(Token(), "{") && !Aborted()) {
    OpenBlock(line, Scanner.Line);
    ParseClassBody(c);
    c->SetLineE(Scanner.Line);
    CloseBlock(Scanner.TokenLine, false);
    if (Is(Token(), "}"))
      GetNextToken();
  }
  --ScopeDepth;
  c->SourceRead = true;
}

// The interfaces after "implements" or an interface's "extends", separated by ",": resolved, their
// type arguments as the single argument T, needed as interfaces.
QList<TInterface *> TJavaParser::ReadInterfaceList() {
  QList<TInterface *> result;
  do {
    if (Aborted())
      break;
    GetNextToken();
    QString name = GetImportName(Token());
    GetNextToken();
    if (Is(Token(), "<"))
      name = GenericToT(Scanner.GetGeneric(name));
    if (auto *i = dynamic_cast<TInterface *>(NeedClassifier(name, ClassOf<TInterface>())))
      result.append(i);
  } while (Is(Token(), ","));
  return result;
}

// A member that is an empty declaration or a nested class, interface or enumeration.
bool TJavaParser::ParseNestedDeclaration(int line, const QString &outerName) {
  if (Is(Token(), ";"))
    GetNextToken();
  else if (Is(Token(), "class"))
    ParseClass(line, true, outerName);
  else if (Is(Token(), "interface"))
    ParseInterface(line, true, outerName);
  else if (Is(Token(), "enum") || StartsRecord())
    SkipEnum();
  else
    return false;
  return true;
}

QString TJavaParser::ReadDeclaratorName() {
  QString name = Token();
  GetNextToken();
  while (Is(Token(), "[]")) {
    name += Token();
    GetNextToken();
  }
  return name;
}

void TJavaParser::ParseClassBody(TClass *aClass) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  const QString simple = SimpleClassName(aClass->Name());
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), "}") && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    const int line = Scanner.TokenLine;
    const QString annotation = ReadAnnotations(aClass);
    const TModifiers mods = ReadModifiers();
    if ((mods.StaticOnly() || mods.None()) && Is(Token(), "{")) {
      TOperation *op = aClass->AddOperation(
          mods.None() ? QStringLiteral("instance initializer") : QStringLiteral("static initializer"), nullptr);
      if (!op) {
        FTempOps.emplace_back(new TOperation(nullptr));
        op = FTempOps.back().get();
      }
      op->SetLineS(line);
      ParseBracedBlock(op, line);
    } else if (ParseNestedDeclaration(line, aClass->Name())) {
    } else if (!Is(Token(), "}") && !Token().isEmpty()) {
      if (Is(Token(), "<"))
        Scanner.SkipPair(QStringLiteral("<"), QStringLiteral(">"));
      ReadAnnotations(aClass);
      QString type = Scanner.GetTypeName();
      QString name;
      if (type == simple && Is(Token(), "(")) {
        name = type;
        type.clear();
      } else if (!Is(Token(), "}")) {
        name = ReadDeclaratorName();
      }
      if (Is(Token(), "(")) {
        TOperation *op = AddMemberOperation(aClass, name, type, line);
        op->Annotation = annotation;
        ParseOperationHeading(op, aClass->Name(), simple, type);
        while (Is(Token(), "[]"))
          GetNextToken();
        if (Is(Token(), "throws")) {
          do {
            GetNextToken();
            GetImportName(Scanner.GetTypeName());
          } while (Is(Token(), ",") && !Aborted());
        }
        ParseOperationRest(op, line);
      } else if (IsNameToken(name) && IsTypeName(type) && type != name) {
        ParseFieldDeclarators(aClass, name, type, line, QString());
      }
    }
    Scanner.ClearComment();
    if (Scanner.TokenOffset() == at && !Token().isEmpty() && !Is(Token(), "}"))
      GetNextToken(); // nothing fitted: the token is passed
  }
}

TOperation *TJavaParser::AddMemberOperation(TClassifier *owner, const QString &name, const QString &type, int line) {
  TClassifier *rt = nullptr;
  if (!type.isEmpty() && !Is(type, "void"))
    rt = NeedClassifier(GetImportName(type));
  TOperation *op = nullptr;
  if (auto *c = dynamic_cast<TClass *>(owner))
    op = c->AddOperation(Shared(name), rt);
  else if (auto *i = dynamic_cast<TInterface *>(owner))
    op = i->AddOperation(Shared(name), rt);
  if (!op) { // refused by a listener: the member is read into a stand-in
    FTempOps.emplace_back(new TOperation(nullptr));
    op = FTempOps.back().get();
  }
  op->SetLineS(line);
  return op;
}

// After the heading: up to ";" or the body, which is read; a structure block spans the member.
void TJavaParser::ParseOperationRest(TOperation *op, int line) {
  while (!Token().isEmpty() && !Is(Token(), ";") && !Is(Token(), "{") && !Is(Token(), "}"))
    GetNextToken();
  OpenBlock(line, Scanner.Line);
  if (Is(Token(), "{")) {
    ParseBlock(op);
    CloseBlock(Scanner.TokenLine, false);
    if (Is(Token(), "}"))
      GetNextToken();
  } else {
    CloseBlock(Scanner.TokenLine, false);
    if (Is(Token(), ";"))
      GetNextToken();
  }
}

// The field declarators of one declaration, from the first name to the ";" (line 0: no LineS).
void TJavaParser::ParseFieldDeclarators(TClassifier *owner, QString name, QString type, int line,
                                        const QString &genericText) {
  const QString declared = type;
  for (;;) {
    MoveArrayBrackets(name, type);
    TClassifier *tc = NeedClassifier(GetImportName(type));
    TAttribute *a = nullptr;
    if (auto *c = dynamic_cast<TClass *>(owner))
      a = c->AddAttribute(Shared(name), tc);
    else if (auto *i = dynamic_cast<TInterface *>(owner))
      a = i->AddAttribute(Shared(name), tc);
    if (a) {
      Index->AttributeNames.insert(name);
      if (line > 0)
        a->SetLineS(line);
      ParseInitializer(a, genericText, nullptr);
    } else {
      ParseExpression(nullptr, {",", ";", "}"});
    }
    if (!Is(Token(), ",") || Aborted())
      break;
    GetNextToken();
    name = ReadDeclaratorName();
    type = declared;
  }
  while (!Token().isEmpty() && !Is(Token(), ";") && !Is(Token(), "}"))
    GetNextToken();
  if (Is(Token(), ";"))
    GetNextToken();
}

void TJavaParser::ParseOperationHeading(TOperation *op, const QString &parentName, const QString &parentSimple,
                                        const QString &type) {
  const QString &comment = Scanner.Comment();
  op->SetDocumentation(SharedComment(comment), Scanner.CommentLineS, Scanner.CommentLineE);
  op->SetSpalte(Scanner.LastTokenColumn);
  // Whether the comment holds "/*" and "//": one pass over its slashes.
  bool block = false, line = false;
  const QStringView text(comment);
  for (qsizetype i = text.indexOf(u'/'); i >= 0 && i + 1 < text.size() && !(block && line);
       i = text.indexOf(u'/', i + 1)) {
    block = block || text[i + 1] == u'*';
    line = line || text[i + 1] == u'/';
  }
  op->hasComment =
      (block != line) && (comment.startsWith(QLatin1String("/*")) || comment.startsWith(QLatin1String("//")));
  op->Parentname = parentName;
  ApplyModifiers(op);
  if (!op->ReturnValue() && !type.isEmpty() && !Is(type, "void"))
    op->SetReturnValue(NeedClassifier(GetImportName(type)));
  if (op->ReturnValue())
    op->SetOperationType(otFunction);
  else if (op->Name() != parentSimple || !type.isEmpty())
    op->SetOperationType(otProcedure);
  else
    op->SetOperationType(otConstructor);
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), ")") && !Is(Token(), "{") && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    ReadAnnotations(nullptr);
    if (Is(Token(), "final"))
      GetNextToken();
    ReadAnnotations(nullptr);
    QString ptype = Scanner.GetTypeName();
    if (Is(Token(), ")") || Is(Token(), ",")) {
      // a receiver parameter or a broken list: no name
    } else {
      const int column = Scanner.TokenColumn;
      QString pname = ReadDeclaratorName();
      MoveArrayBrackets(pname, ptype);
      if (TParameter *p = op->AddParameter(Shared(pname))) {
        p->SetLineS(Scanner.Line);
        p->SetSpalte(column);
        p->SetTypeClassifier(NeedClassifier(GetImportName(ptype)));
      }
    }
    if (Is(Token(), ","))
      GetNextToken();
    else if (Scanner.TokenOffset() == at)
      GetNextToken();
  }
  if (Is(Token(), ")"))
    GetNextToken();
  Scanner.ClearComment();
  Scanner.CommentLineS = Scanner.CommentLineE = 0;
  op->SetLineE(Scanner.Line);
}

void TJavaParser::ParseInitializer(TAttribute *a, const QString &genericText, TOperation *op) {
  a->SetSpalte(Scanner.LastTokenColumn);
  a->SetScopeDepth(ScopeDepth);
  if (Is(Token(), "=")) {
    const qsizetype from = Scanner.CurrOffset();
    GetNextToken();
    ParseExpression(op, {",", ";", "}"});
    a->SetValue(Shared(Scanner.TextBetween(from, Scanner.TokenOffset()).trimmed()));
  }
  a->SetLineE(Scanner.Line);
  // Placeholders take the generic text; a class read from source keeps its own.
  if (TClassifier *tc = a->TypeClassifier(); tc && !tc->SourceRead)
    tc->aGeneric = genericText;
  a->SetDescription(SharedComment(Scanner.Comment()));
  ApplyModifiers(a);
}

void TJavaParser::ParseInterface(int line, bool inner, const QString &outerName) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  QString name = GetNextToken();
  if (inner)
    name = outerName + QLatin1Char('$') + name;
  else if (!Packagename.isEmpty())
    name = Packagename + QLatin1Char('.') + name;
  GetNextToken();
  QString generic;
  if (Is(Token(), "<")) {
    generic = Scanner.GetGeneric();
    name += QLatin1Char('<') + generic + QLatin1Char('>');
  }
  TInterface *in = FUnit->MakeInterface(name, FFilename);
  in->SetDescription(BrLines(Scanner.Comment()));
  Scanner.ClearComment();
  in->Importname = name;
  in->aGeneric = generic;
  in->Inner = inner;
  in->SetLineS(line);
  ApplyModifiers(in);
  const bool shown = IsShown(inner);
  in->SetIsVisible(shown);
  if (shown) {
    FUnit->AddInterface(in);
    // Added, it stands last: looked for from the end, many interfaces cost no more than their count.
    if (FUnit->Classifiers().lastIndexOf(in) < 0)
      Orphan(in);
  } else {
    Orphan(in);
  }
  if (Is(Token(), "extends"))
    for (TInterface *e : ReadInterfaceList()) {
      if (!in->Ancestor()) {
        in->SetAncestor(e);
        e->Importname = GetImportName(e->Name());
      }
      in->AddExtends(e);
      in->ViewExtends(e);
    }
  in->SetLineSE(Scanner.Line);
  SkipToHeadingEnd();
  if (!Is(Token(), "{"))
    return;
  ++ScopeDepth;
  OpenBlock(line, Scanner.Line);
  GetNextToken();
  const QString simple = SimpleClassName(in->Name());
  while (!Token().isEmpty() && !Is(Token(), "}") && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    const int mline = Scanner.TokenLine;
    ReadAnnotations(nullptr);
    ReadModifiers();
    if (ParseNestedDeclaration(mline, in->Name())) {
    } else if (!Is(Token(), "}") && !Token().isEmpty()) {
      ReadAnnotations(nullptr);
      QString type = Scanner.GetTypeName();
      QString aname = Is(Token(), "}") ? QString() : ReadDeclaratorName();
      if (!Is(Token(), "(")) {
        if (IsNameToken(aname) && IsTypeName(type) && type != aname)
          ParseFieldDeclarators(in, aname, type, 0, generic);
        Scanner.ClearComment();
      } else {
        TOperation *op = AddMemberOperation(in, aname, type, mline);
        ParseOperationHeading(op, in->Name(), simple, type);
        ParseOperationRest(op, mline);
      }
    }
    if (Scanner.TokenOffset() == at && !Token().isEmpty() && !Is(Token(), "}"))
      GetNextToken();
  }
  in->SetLineE(Scanner.Line);
  CloseBlock(Scanner.TokenLine, false);
  if (Is(Token(), "}"))
    GetNextToken();
  --ScopeDepth;
}

// "record" names a type only where a name follows it (record Point(int x, int y) { }); elsewhere
// it is an ordinary identifier (record = next;).
bool TJavaParser::StartsRecord() {
  return Is(Token(), "record") && TJavaScanner::IsIdentifier(Scanner.LookAheadToken());
}

// An enumeration or a record: its name, its header up to the body and the body are passed, and
// nothing enters the model.
void TJavaParser::SkipEnum() {
  GetNextToken(); // the name
  while (!Token().isEmpty() && !Is(Token(), "{") && !Is(Token(), ";") && !Is(Token(), "}"))
    GetNextToken();
  if (Is(Token(), "{"))
    Scanner.SkipPair(QStringLiteral("{"), QStringLiteral("}"));
}

// --- statements ---

void TJavaParser::ParseBlock(TOperation *op) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  ++ScopeDepth;
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), "}") && !IsMemberModifier(Token()) && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    ParseStatement(op, true);
    if (Scanner.TokenOffset() == at && !Token().isEmpty() && !Is(Token(), "}"))
      GetNextToken();
  }
  op->setAttributeScope(ScopeDepth, Scanner.Line);
  op->SetLineE(Scanner.Line);
  --ScopeDepth;
}

// The body of a control statement: a braced block, whose "}" is passed, or one statement.
void TJavaParser::ParseBody(TOperation *op, int first, int &last, bool &braced) {
  ParseOpenBody(op, first, last, braced);
  CloseBlock(last, !braced);
}

// The same, leaving the body's structure block open.
void TJavaParser::ParseOpenBody(TOperation *op, int first, int &last, bool &braced) {
  braced = Is(Token(), "{");
  OpenBlock(first, braced ? Scanner.Line : Scanner.LastTokenLine);
  if (braced) {
    ParseBlock(op);
    last = Scanner.TokenLine;
    if (Is(Token(), "}"))
      GetNextToken();
  } else {
    ParseStatement(op, false);
    last = Scanner.LastTokenLine;
  }
}

// A "{" block recorded as a structure block from the first line; its "}" is passed.
void TJavaParser::ParseBracedBlock(TOperation *op, int first) {
  OpenBlock(first, Scanner.Line);
  ParseBlock(op);
  CloseBlock(Scanner.TokenLine, false);
  if (Is(Token(), "}"))
    GetNextToken();
}

void TJavaParser::ParseStatement(TOperation *op, bool inBlock) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  if (Token().isEmpty() || Is(Token(), "}"))
    return;
  ReadAnnotations(nullptr);
  while (IsOneOf(Token(), "abstract", "final", "strictfp"))
    GetNextToken();
  if (!Is(Token(), "default") && !Is(Token(), "case") && Scanner.TokenColumn > 0 &&
      TJavaScanner::IsIdentifier(Token()) && Is(Scanner.LookAheadToken(), ":")) {
    GetNextToken();
    GetNextToken();
  }
  op->hasSourceCode = true;
  const QString &t = Token();
  const int first = Scanner.Line;
  int last = 0;
  bool braced = false;
  if (Is(t, "class")) {
    ParseClass(Scanner.TokenLine, true, op->Parentname);
  } else if (Is(t, "enum") || StartsRecord()) {
    SkipEnum();
  } else if (Is(t, "if")) {
    ParseIf(op, first);
  } else if (Is(t, "while")) {
    GetNextToken();
    Scanner.SkipCondition();
    ParseBody(op, first, last, braced);
  } else if (Is(t, "do")) {
    GetNextToken();
    ParseBody(op, first, last, braced);
    if (Is(Token(), "while")) {
      GetNextToken();
      if (Is(Token(), "("))
        Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
    }
    if (Is(Token(), ";"))
      GetNextToken();
  } else if (Is(t, "for")) {
    ParseFor(op);
  } else if (Is(t, "{")) {
    if (inBlock)
      OpenBlock(Scanner.Line, Scanner.Line);
    ParseBlock(op);
    if (inBlock)
      CloseBlock(Scanner.TokenLine, false);
    if (Is(Token(), "}"))
      GetNextToken();
  } else if (Is(t, ";")) {
    GetNextToken();
  } else if (IsOneOf(t, "assert", "break", "continue", "throw", "yield")) {
    GetNextToken();
    PassStatement(op);
  } else if (Is(t, "switch")) {
    ParseSwitch(op);
  } else if (Is(t, "return")) {
    GetNextToken();
    PassStatement(op);
  } else if (Is(t, "synchronized")) {
    GetNextToken();
    Scanner.SkipCondition();
    if (Is(Token(), "{")) {
      ParseBracedBlock(op, Scanner.Line);
    }
  } else if (Is(t, "try")) {
    ParseTry(op);
  } else {
    ParseExpressionStatement(op);
  }
  op->hasSourceCode = true;
}

// A chain of "else if" is read in a loop, each "else if" a block inside the else part before it.
void TJavaParser::ParseIf(TOperation *op, int first) {
  int elseParts = 0;
  for (;;) {
    GetNextToken();
    Scanner.SkipCondition();
    int last;
    bool braced;
    ParseOpenBody(op, first, last, braced);
    if (Is(Token(), ";") && Is(Scanner.LookAheadToken(), "else"))
      GetNextToken();
    if (!Is(Token(), "else") || Aborted()) {
      CloseBlock(last, !braced);
      break;
    }
    CloseBlock(braced ? last : Scanner.TokenLine, false);
    const int elseLine = Scanner.TokenLine;
    GetNextToken();
    if (Is(Token(), "if")) {
      OpenBlock(elseLine, elseLine);
      ++elseParts;
      first = Scanner.Line;
      continue;
    }
    bool elseBraced;
    ParseBody(op, elseLine, last, elseBraced);
    break;
  }
  while (elseParts-- > 0)
    CloseBlock(Scanner.LastTokenLine, true);
}

void TJavaParser::ParseFor(TOperation *op) {
  ++ScopeDepth;
  const int first = Scanner.Line;
  GetNextToken();
  if (Is(Token(), "(")) {
    GetNextToken();
    ReadAnnotations(nullptr);
    if (Is(Token(), "final"))
      GetNextToken();
    const QString t1 = Token();
    int depth = 1; // inside the header's parentheses
    if (!Is(t1, ";")) {
      GetNextToken();
      const QString t2 = Token();
      if (!Is(t2, "(") && IsOneOf(Scanner.LookAheadToken(), ":", "=")) {
        GetNextToken();
        QString name = t2, type = t1;
        MoveArrayBrackets(name, type);
        ModVisibility = viPublic;
        if (TAttribute *a = op->AddAttribute(Shared(name), NeedClassifier(GetImportName(type)))) {
          a->SetLineS(Scanner.LastTokenLine);
          ParseInitializer(a, TypeArguments(type), op);
          a->SetVisibility(viPublic);
        }
      } else if (Is(t2, "(")) {
        Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
      }
    }
    if (!Is(Token(), "{")) {
      while (!Token().isEmpty() && !Is(Token(), "{") && !Is(Token(), "}")) {
        if (Is(Token(), "("))
          ++depth;
        else if (Is(Token(), ")") && --depth == 0) {
          GetNextToken();
          break;
        } else if (Is(Token(), "new") || Token().endsWith(QLatin1String(".new"))) {
          ParseCreation(op);
          continue;
        } else if (Is(Token(), "->")) {
          ParseLambdaBody(op);
          continue;
        }
        GetNextToken();
      }
    }
  }
  int last;
  bool braced;
  ParseBody(op, first, last, braced);
  op->setAttributeScope(ScopeDepth, Scanner.Line);
  --ScopeDepth;
}

void TJavaParser::ParseTry(TOperation *op) {
  const int first = Scanner.Line;
  GetNextToken();
  if (Is(Token(), "(")) {
    GetNextToken();
    if (Is(Token(), "final"))
      GetNextToken();
    GetImportName(Token());
    Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
  if (Is(Token(), "{")) {
    ParseBracedBlock(op, first);
  }
  while (Is(Token(), "catch") && !Aborted()) {
    const int cfirst = Scanner.Line;
    GetNextToken();
    if (Is(Token(), "(")) {
      GetNextToken();
      if (Is(Token(), "final"))
        GetNextToken();
      QString type = Scanner.GetTypeName();
      while (Is(Token(), "|")) {
        GetNextToken();
        Scanner.GetTypeName();
      }
      if (!Is(Token(), ")")) {
        if (TAttribute *a = op->AddAttribute(Shared(Token()), NeedClassifier(GetImportName(type)))) {
          a->SetLineS(Scanner.TokenLine);
          a->SetSpalte(Scanner.TokenColumn);
          a->SetScopeDepth(ScopeDepth + 1);
          ApplyModifiers(a);
        }
      }
      if (!Is(Token(), ")"))
        Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
      else
        GetNextToken();
    }
    if (Is(Token(), "{")) {
      ParseBracedBlock(op, cfirst);
    }
  }
  if (Is(Token(), "finally")) {
    const int ffirst = Scanner.LastTokenLine;
    GetNextToken();
    if (Is(Token(), "{")) {
      ParseBracedBlock(op, ffirst);
    }
  }
}

void TJavaParser::ParseSwitch(TOperation *op) {
  const int first = Scanner.Line;
  GetNextToken();
  Scanner.SkipCondition();
  if (!Is(Token(), "{"))
    return;
  OpenBlock(first, Scanner.LastTokenLine);
  ++ScopeDepth;
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), "}") && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    if (Is(Token(), "case") || Is(Token(), "default")) {
      const int lfirst = Scanner.Line;
      while (!Token().isEmpty() && !Is(Token(), ":") && !Is(Token(), "->") && !Is(Token(), "{") && !Is(Token(), "}")) {
        if (Is(Token(), "("))
          Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
        else
          GetNextToken();
      }
      const bool arrow = Is(Token(), "->");
      OpenBlock(lfirst, Scanner.Line);
      if (Is(Token(), ":") || arrow)
        GetNextToken();
      if (Is(Token(), "case") || Is(Token(), "default")) {
        CloseBlock(Scanner.TokenLine, false);
        continue;
      }
      if (arrow) {
        ParseStatement(op, true);
      } else {
        while (!Token().isEmpty() && !Is(Token(), "}") && !Is(Token(), "case") && !Is(Token(), "default") &&
               !Aborted()) {
          const qsizetype sat = Scanner.TokenOffset();
          ParseStatement(op, true);
          if (Scanner.TokenOffset() == sat && !Token().isEmpty() && !Is(Token(), "}"))
            GetNextToken();
        }
      }
      CloseBlock(Scanner.Line - 1, true);
    } else {
      ParseStatement(op, true);
    }
    if (Scanner.TokenOffset() == at && !Token().isEmpty() && !Is(Token(), "}"))
      GetNextToken();
  }
  op->setAttributeScope(ScopeDepth, Scanner.Line);
  --ScopeDepth;
  CloseBlock(Scanner.TokenLine, false);
  if (Is(Token(), "}"))
    GetNextToken();
}

void TJavaParser::PassStatement(TOperation *op) {
  ParseExpression(op, {";"});
  if (Is(Token(), ";"))
    GetNextToken();
}

void TJavaParser::ParseExpressionStatement(TOperation *op) {
  const QString &t = Token();
  if (Is(t, "new") || t.endsWith(QLatin1String(".new")) || Is(t, "++") || Is(t, "--") || Is(t, "(") || Is(t, "this") ||
      Is(t, "super")) {
    PassStatement(op);
    return;
  }
  QString type = Scanner.GetTypeName();
  if (Is(type, "final"))
    type = Scanner.GetTypeName();
  while (Token().startsWith(QLatin1Char('['))) {
    type += Token();
    GetNextToken();
  }
  const QString &n = Token();
  if (Is(n, "++") || Is(n, "--")) {
    PassStatement(op);
  } else if (Is(n, "(")) {
    ParseCallChain(type, op);
    PassStatement(op);
  } else if (IsAssignmentOperator(n)) {
    GetNextToken();
    PassStatement(op);
  } else if (Is(n, ";")) {
    GetNextToken();
  } else if (n.isEmpty() || Is(n, "}") || Is(n, ")")) {
    // the statement ends here
  } else if (IsStatementKeyword(n) || IsBinaryOperator(n) || Is(n, "->") || Is(n, "::")) {
    PassStatement(op);
  } else {
    ParseLocalDeclaration(type, op);
    PassStatement(op);
  }
}

bool TJavaParser::ParseLocalDeclaration(const QString &typeText, TOperation *op) {
  const int column = Scanner.LastTokenColumn;
  QString type = typeText;
  QString generic = TypeArguments(type);
  if (Is(Token(), "<")) {
    generic = Scanner.GetGeneric();
    type += QLatin1Char('<') + generic + QLatin1Char('>');
  }
  QString name = ReadDeclaratorName();
  if (!IsNameToken(name) || !(IsSimpleType(type) || IsNameToken(type)) ||
      !(Token().startsWith(QLatin1Char(',')) || Token().startsWith(QLatin1Char(';')) ||
        Token().startsWith(QLatin1Char('='))))
    return false;
  ModVisibility = viPublic;
  const QString declared = type;
  MoveArrayBrackets(name, type);
  TClassifier *tc = NeedClassifier(GetImportName(type));
  TAttribute *a = op->AddAttribute(Shared(name), tc);
  if (a) {
    ParseInitializer(a, generic, op);
    a->SetStatic(false);
    a->SetVisibility(viPublic);
    a->SetLineS(Scanner.TokenLine);
    a->SetSpalte(column);
  } else {
    ParseExpression(op, {",", ";", "}"});
  }
  while (Is(Token(), ",") && !Aborted()) {
    GetNextToken();
    name = ReadDeclaratorName();
    type = declared;
    MoveArrayBrackets(name, type);
    if (TAttribute *b = op->AddAttribute(Shared(name), type == declared ? tc : NeedClassifier(GetImportName(type)))) {
      b->SetLineS(Scanner.LastTokenLine);
      ParseInitializer(b, generic, op);
    } else {
      ParseExpression(op, {",", ";", "}"});
    }
  }
  Scanner.ClearComment();
  return true;
}

bool TJavaParser::IsLocalOrAttribute(const QString &name, TOperation *op) const {
  for (TModelEntity *a : op->LocalAttributes())
    if (a->Name() == name)
      return true;
  for (TModelEntity *p : op->Parameters())
    if (p->Name() == name)
      return true;
  if (auto *owner = dynamic_cast<TClassifier *>(op->Owner()))
    for (TModelEntity *f : owner->Features())
      if (f->Name() == name && dynamic_cast<TAttribute *>(f))
        return true;
  return false;
}

void TJavaParser::ParseCallChain(const QString &text, TOperation *op) {
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  if (dot > 0) {
    const QString first = text.left(dot);
    if (!IsKeyword(first) && IsNameToken(first) && !IsLocalOrAttribute(first, op))
      NeedClassifier(GetImportName(first));
  }
  ParseArguments(op);
  while (Is(Token(), ".") && !Aborted()) {
    GetNextToken();
    GetNextToken();
    if (Is(Token(), "("))
      ParseArguments(op);
  }
}

void TJavaParser::ResolveFirstPart(const QString &text) {
  if (text.startsWith(QLatin1Char('"')) || text.startsWith(QLatin1Char('\'')))
    return;
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  if (dot > 0) {
    const QString first = text.left(dot);
    if (!IsKeyword(first) && IsNameToken(first))
      GetImportName(first);
  }
}

void TJavaParser::ParseArguments(TOperation *op) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  TOperation *target = op;
  std::unique_ptr<TOperation> temp;
  if (!target) {
    temp = std::make_unique<TOperation>(nullptr);
    target = temp.get();
  }
  GetNextToken();
  // A group of one name is a cast: the name is a type.
  const QString firstInside = Token();
  int tokensInside = 0;
  while (!Token().isEmpty() && !Is(Token(), ")") && !Aborted()) {
    ++tokensInside;
    const QString &t = Token();
    if (Is(t, "new") || t.endsWith(QLatin1String(".new"))) {
      ParseCreation(target);
    } else if (Is(t, "{")) {
      ParseBracedBlock(target, Scanner.Line);
    } else if (Is(t, "(")) {
      ParseArguments(target);
      if (Is(Token(), "->"))
        ParseLambdaBody(target);
    } else if (Is(t, "->")) {
      ParseLambdaBody(target);
    } else if (Is(t, "::")) {
      GetNextToken();
      GetNextToken();
    } else if (Is(t, "}")) {
      break; // unbalanced: the enclosing block ends here
    } else {
      if (t.contains(QLatin1Char('.')))
        ResolveFirstPart(t);
      GetNextToken();
    }
  }
  if (Is(Token(), ")")) {
    if (tokensInside == 1 && IsNameToken(firstInside))
      GetImportName(firstInside);
    GetNextToken();
  }
}

void TJavaParser::ParseCreation(TOperation *op) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  GetNextToken();
  if (Is(Token(), "<"))
    Scanner.SkipPair(QStringLiteral("<"), QStringLiteral(">"));
  ReadAnnotations(nullptr);
  const QString type = CutAtBracketOrEllipsis(Token());
  if (IsNameToken(type) || IsSimpleType(type))
    NeedClassifier(GetImportName(type));
  GetNextToken();
  if (Is(Token(), "<>"))
    GetNextToken();
  else if (Is(Token(), "<"))
    Scanner.SkipPair(QStringLiteral("<"), QStringLiteral(">"));
  while (Token().startsWith(QLatin1Char('[')))
    GetNextToken();
  if (Is(Token(), "(")) {
    ParseArguments(op);
    if (Is(Token(), "{")) {
      OpenBlock(Scanner.Line, Scanner.Line);
      TClass anonymous(nullptr);
      anonymous.SetNameSilently(op ? op->Parentname : QString());
      anonymous.Anonym = true;
      ParseClassBody(&anonymous);
      CloseBlock(Scanner.TokenLine, false);
      if (Is(Token(), "}"))
        GetNextToken();
    }
  } else if (Is(Token(), "(")) {
    Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
  if (Is(Token(), "{"))
    Scanner.SkipPair(QStringLiteral("{"), QStringLiteral("}"));
}

void TJavaParser::ParseLambdaBody(TOperation *op) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  std::unique_ptr<TOperation> temp;
  if (!op) {
    temp = std::make_unique<TOperation>(nullptr);
    op = temp.get();
  }
  GetNextToken();
  if (Is(Token(), "{")) {
    ParseBracedBlock(op, Scanner.Line);
  } else {
    ParseExpression(op, {",", ";", ")", "}"});
  }
}

void TJavaParser::ParseExpression(TOperation *op, std::initializer_list<const char *> stops) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  std::unique_ptr<TOperation> temp;
  if (!op) {
    temp = std::make_unique<TOperation>(nullptr);
    op = temp.get();
  }
  while (!Token().isEmpty() && !Aborted()) {
    const QString &t = Token();
    if (IsOneOf(t, stops))
      break;
    if (Is(t, "new") || t.endsWith(QLatin1String(".new"))) {
      ParseCreation(op);
    } else if (Is(t, "(")) {
      ParseArguments(op);
      if (Is(Token(), "->"))
        ParseLambdaBody(op);
    } else if (Is(t, "->")) {
      ParseLambdaBody(op);
    } else if (Is(t, "{")) {
      Scanner.SkipPair(QStringLiteral("{"), QStringLiteral("}"));
    } else if (Is(t, "}") || Is(t, ")")) {
      break; // unbalanced: left to the enclosing construct
    } else if (IsNameToken(t) && !IsKeyword(t)) {
      const QString name = t;
      GetNextToken();
      if (Is(Token(), "("))
        ParseCallChain(name, op);
      else if (name.contains(QLatin1Char('.')))
        ResolveFirstPart(name);
    } else {
      GetNextToken();
    }
  }
}

// --- structure blocks ---

void TJavaParser::OpenBlock(int startLine, int headLine) {
  ++Depth;
  MaxDepth = std::max(MaxDepth, Depth);
  TJavaStructure s;
  s.Left = (Depth - 1) * Settings.Indent + 1;
  s.Top = startLine;
  s.TopBottom = headLine;
  s.TopBottomRight = Scanner.LastTokenColumn;
  s.Depth = Depth;
  Filo.append(s);
}

void TJavaParser::CloseBlock(int lastLine, bool singleStatement) {
  if (Filo.isEmpty())
    return;
  TJavaStructure s = Filo.takeLast();
  s.Right = s.Left;
  s.Bottom = s.BottomTop = lastLine;
  s.SingleStatement = singleStatement;
  Structures.append(s);
  --Depth;
}

// --- type resolution ---

bool TJavaParser::IsKeyword(const QString &word) {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char *w : kKeywords)
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  return word.size() >= 2 && word.size() <= 12 && words.contains(word);
}

bool TJavaParser::IsNameToken(const QString &text) {
  const qsizetype lt = text.indexOf(QLatin1Char('<'));
  const QString head = lt >= 0 ? text.left(lt) : text;
  if (head.isEmpty() || !TJavaScanner::IsIdentStart(head[0].unicode()))
    return false;
  for (qsizetype i = 1; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!TJavaScanner::IsIdentPart(c) && c != u'.' && c != u'<' && c != u'>' && c != u'[' && c != u']' &&
        !(lt >= 0 && i > lt && (c == u' ' || c == u',' || c == u'?' || c == u'$')))
      return false;
  }
  if (text.endsWith(QLatin1Char('.')))
    return false;
  return !IsKeyword(text);
}

bool TJavaParser::IsTypeName(const QString &text) {
  if (IsSimpleType(text))
    return true;
  if (IsKeyword(text))
    return false;
  SyncIndex();
  return !Index->AttributeNames.contains(text);
}

// Looks at the classifiers added to the unit since the last call; a unit that shrank (a cleared
// model) is looked at anew.
void TJavaParser::SyncIndex() {
  const QList<TModelEntity *> &all = FUnit->Classifiers();
  TJavaUnitIndex &x = *Index;
  if (x.Scanned > all.size())
    x = TJavaUnitIndex();
  for (; x.Scanned < all.size(); ++x.Scanned) {
    auto *c = static_cast<TClassifier *>(all[x.Scanned]);
    // The key stands in the characters of the full name, which the entry's value holds alive.
    const QString &full = c->Name();
    const qsizetype from = full.lastIndexOf(QLatin1Char('.')) + 1;
    const QString simple = QString::fromRawData(full.constData() + from, full.size() - from);
    if (!x.Simple.contains(simple))
      x.Simple.insert(simple, full);
    for (TModelEntity *f : c->Features())
      if (f->InheritsFrom(ClassOf<TAttribute>()))
        x.AttributeNames.insert(f->Name());
  }
}

QString TJavaParser::GetImportName(const QString &Typ) {
  if (Aborted() || Typ.isEmpty() || IsSimpleType(Typ) || IsSimpleType(CutAtBracketOrEllipsis(Typ)))
    return Typ;
  if (const qsizetype dot = Typ.indexOf(QLatin1Char('.')); dot >= 0) {
    // A "..." can only begin at a dot.
    bool ellipsis = false;
    for (qsizetype i = dot; i + 2 < Typ.size() && !ellipsis; ++i)
      ellipsis = Typ[i] == u'.' && Typ[i + 1] == u'.' && Typ[i + 2] == u'.';
    if (!ellipsis)
      return Typ;
  }
  const qsizetype lt = Typ.indexOf(QLatin1Char('<'));
  QString name = lt >= 0 ? Typ.left(lt) : Typ;
  const QString generic = lt >= 0 ? Typ.mid(lt) : QString();
  QString suffix;
  if (const qsizetype br = name.indexOf(QLatin1Char('[')); br >= 0) {
    suffix = name.mid(br);
    name.truncate(br);
  }
  if (const qsizetype dots = name.indexOf(QLatin1String("...")); dots >= 0) {
    suffix = name.mid(dots) + suffix;
    name.truncate(dots);
  }
  if (name == QLatin1String("String"))
    return QStringLiteral("java.lang.") + Typ;
  // The imports are fixed once the type declarations begin: a text is resolved once per parse.
  if (const auto known = FResolved.constFind(Typ); known != FResolved.constEnd())
    return *known;
  if (!generic.isEmpty()) {
    // The names in the type arguments, at every depth, are resolved for the cache only: in one
    // pass over the text, so that deeply nested arguments cost no more than their length.
    const QChar *p = generic.constData(), *const e = p + generic.size();
    while (p < e) {
      if (!TJavaScanner::IsIdentStart(p->unicode())) {
        ++p;
        continue;
      }
      const QChar *q = p;
      bool dotted = false;
      while (q < e &&
             (TJavaScanner::IsIdentStart(q->unicode()) || TJavaScanner::IsIdentPart(q->unicode()) || *q == u'.')) {
        dotted = dotted || *q == u'.';
        ++q;
      }
      const QString piece(p, q - p);
      p = q;
      if (dotted || piece == QLatin1String("extends") || piece == QLatin1String("super") ||
          piece == QLatin1String("String") || IsSimpleType(piece) || ImportCache.contains(piece))
        continue;
      const QString pieceFull = TJavaSettings::getCompleteClassname(
          &ImportCache, FullImports, ClassImports, [this](const QString &n) { return UserImportClasses.Contains(n); },
          piece, Packagename);
      if (!pieceFull.isEmpty())
        ImportCache.insert(piece, pieceFull);
    }
  }
  const QString full = TJavaSettings::getCompleteClassname(
      &ImportCache, FullImports, ClassImports, [this](const QString &e) { return UserImportClasses.Contains(e); }, name,
      Packagename);
  if (full.isEmpty()) {
    FResolved.insert(Typ, Typ);
    return Typ;
  }
  ImportCache.insert(name, full);
  const QString result = full + suffix + generic;
  FResolved.insert(Typ, result);
  return result;
}

const TCompactText &TJavaParser::SharedComment(const QString &comment) {
  static const TCompactText none;
  if (comment.isEmpty())
    return none;
  TCompactText &kept = FComments[qHash(comment)];
  if (!(kept == comment))
    kept.Assign(comment); // a new text, or another of the same hash: that one is shared no more
  return kept;
}

QString TJavaParser::Shared(const QString &text) {
  if (text.isEmpty())
    return text;
  QSet<QString> &texts = Index->Texts;
  auto it = texts.constFind(text);
  if (it == texts.constEnd())
    it = texts.insert(QString(text.constData(), text.size())); // of its own size, not a token buffer
  return *it;
}

bool TJavaImportClasses::Contains(const QString &entry) const {
  for (const TEntries &set : FSets)
    if (set->contains(entry))
      return true;
  return false;
}

QStringList TJavaImportClasses::toQStringList() const {
  QSet<QString> all;
  for (const TEntries &set : FSets)
    all.unite(*set);
  QStringList list(all.cbegin(), all.cend());
  list.sort();
  return list;
}

namespace {
bool isJavaSource(const QString &folder, const QString &file) {
  return !file.startsWith(QLatin1Char('.')) && FolderFiles::Of(folder).Lookup.contains(file);
}

// The entries "name=package.name" of the class and source files (not hidden ones) among a
// folder's names; whether there is any such file at all.
TJavaImportClasses::TEntries PackageEntries(const QStringList &names, const QString &package, bool &hasFiles) {
  auto entries = std::make_shared<QSet<QString>>();
  hasFiles = false;
  const bool inner = package.contains(QLatin1Char('$'));
  for (const QString &file : names) {
    if (file.startsWith(QLatin1Char('.')) || !(file.endsWith(QLatin1String(".class"), Qt::CaseInsensitive) ||
                                               file.endsWith(QLatin1String(".java"), Qt::CaseInsensitive)))
      continue;
    hasFiles = true;
    const QStringView n = QStringView(file).left(file.lastIndexOf(QLatin1Char('.')));
    if (inner || n.contains(QLatin1Char('$')))
      continue;
    QString entry;
    entry.reserve(2 * n.size() + package.size() + 2);
    entry.append(n).append(QLatin1Char('=')).append(package).append(QLatin1Char('.')).append(n);
    entries->insert(entry);
  }
  return entries;
}
} // namespace

void TJavaParser::CollectPackageClasses(const QString &Package) {
  // The class path of this file: its own package root, then the user's entries.
  const QStringList parts = Unquote(Settings.getClassPath(FFilename, Packagename)).split(QLatin1Char(';'));
  QString folder = Package;
  folder.replace(QLatin1Char('.'), QLatin1Char('/'));
  for (const QString &part : parts) {
    if (Aborted())
      break;
    if (part.isEmpty() || part.endsWith(QLatin1String(".jar")) || part.endsWith(QLatin1Char('*')))
      continue;
    const QString path = WithTrailingDelimiter(part) + folder;
    const FolderFiles::TListing listing = FolderFiles::Of(path);
    TJavaUnitIndex::TPackageClasses &known = Index->PackageClasses[{path, Package}];
    if (!known.Entries || known.Listing != listing.Names) {
      known.Listing = listing.Names;
      known.Entries = PackageEntries(listing.Names, Package, known.HasFiles);
    }
    if (!known.HasFiles)
      continue;
    UserImportClasses.Add(known.Entries);
    break; // the first folder with any file is the package's
  }
}

TClassifier *TJavaParser::FindBySimpleName(const QString &name) {
  SyncIndex();
  const auto it = Index->Simple.constFind(name);
  return it == Index->Simple.constEnd() ? nullptr : FUnit->FindClassifier(*it, nullptr, true);
}

TClassifier *TJavaParser::NeedClassifier(const QString &CName, TModelEntityClass TheClass) {
  if (!FUnit || CName.isEmpty())
    return nullptr;
  if (TClassifier *c = FUnit->FindClassifier(CName, TheClass, true))
    return c;
  if (IsSimpleType(CName) || CName == QLatin1String("java.lang.String"))
    return MakePlaceholder(CName, TheClass);
  const qsizetype lt = CName.indexOf(QLatin1Char('<'));
  const qsizetype dot = CName.lastIndexOf(QLatin1Char('.'), lt >= 0 ? lt : -1);
  if (dot >= 0) {
    const QString package = CName.left(dot);
    const QString simple = CName.mid(dot + 1);
    if (!FWithoutNeedSource && NeedSource(simple, package))
      if (TClassifier *c = FUnit->FindClassifier(CName, TheClass, true))
        return c;
    return MakePlaceholder(CName, TheClass);
  }
  if (TClassifier *c = FindBySimpleName(CName))
    return c;
  if (!FWithoutNeedSource && NeedSource(CName, QString()))
    if (TClassifier *c = FindBySimpleName(CName))
      return c;
  return MakePlaceholder(CName, TheClass);
}

TClassifier *TJavaParser::MakePlaceholder(const QString &name, TModelEntityClass TheClass) {
  if (TheClass == ClassOf<TInterface>()) {
    TInterface *i = FUnit->MakeInterface(name, QString());
    i->Importname = name;
    FUnit->AddInterfaceWithoutShowing(i);
    return i;
  }
  const bool existed = FUnit->FindClassifier(name, ClassOf<TClass>(), true) != nullptr;
  TClass *c = FUnit->MakeClass(name, QString());
  c->Importname = name;
  const QString file = CutAtBracketOrEllipsis(WithoutGenericAndEllipsis(name)) + QStringLiteral(".java");
  if (!FSourcepath.isEmpty() && !file.contains(QLatin1Char('/')) && isJavaSource(FSourcepath, file))
    c->SetPathname(FSourcepath + file);
  if (!existed)
    FUnit->AddClassWithoutShowing(c);
  return c;
}

bool TJavaParser::NeedSource(const QString &simpleName, const QString &package) {
  if (!NeedPackage)
    return false;
  QString name = CutAtBracketOrEllipsis(simpleName);
  if (const qsizetype lt = name.indexOf(QLatin1Char('<')); lt >= 0)
    name.truncate(lt);
  TSourceStream stream;
  NeedPackage(name, package, stream, false);
  if (!stream)
    return false;
  TJavaParser nested(false, Settings);
  nested.NeedPackage = NeedPackage;
  nested.Thread = Thread;
  nested.Index = Index;
  try {
    nested.ParseStream(std::move(stream), FRoot, FOM, name, true, true);
  } catch (const EJavaParserError &e) {
    // A needed source that could not be read to its end does not end this parse.
    ImportErrorMsg(e.Message);
  }
  FRoot->Files.Add(name);
  return true;
}
