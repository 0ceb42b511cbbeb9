/*
 * Reads Java source by recursive descent and enters its classes, interfaces, fields and methods
 * into the unit "Default". ParseStream sets up the scanner, ParseCompilationUnit collects package
 * and imports, and ParseTypeDeclarations then goes from type to body to member. The methods share
 * one current token: each starts on the token its caller stopped at and leaves the first one it
 * does not use. ReadModifiers puts its findings into the Mod fields, which the next declaration
 * reads. Names are resolved against the imports, so these must be complete before the first type
 * is parsed.
 */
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
#include "parsers/TJavaParserHelpers.h"
#include "parsers/TParseThread.h"
#include "util/Paths.h"
#include "util/Text.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstddef>
#include <algorithm>

using namespace JavaParserHelpers;

namespace {
// The simple name of a class name: after the last "." and the last "$", without generic arguments.
QString SimpleClassName(const QString &name) {
  // Type arguments go first, because their own dots would mislead the search for the last one:
  // "a.Outer$Box<java.util.List<T>>" becomes "a.Outer$Box", then "Outer$Box", then "Box". With no
  // dot or "$", lastIndexOf gives -1 and the whole name is kept.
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
  // The first pass only counts, so that the result can be allocated once at its exact size.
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
  // A CR LF pair grows from two characters to four, a single break from one to four. "a", CR LF,
  // "b", LF, "c" has 6 characters, one pair and one single: 6 + 2 + 3 = 11, the length of
  // "a<br>b<br>c". The loop below must recognise breaks exactly as the count did, or it would
  // write past the buffer.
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
} // namespace

TJavaParser::TJavaParser(bool aWithView) : TJavaParser(aWithView, TJavaSettings::Current()) {}

TJavaParser::TJavaParser(bool aWithView, const TJavaSettings &aSettings) : Settings(aSettings), WithView(aWithView) {
  // Java names differ by case, so "List" and "list" must stay separate imports.
  ClassImports.setCaseSensitive(true);
  FullImports.setCaseSensitive(true);
}

TJavaParser::~TJavaParser() = default;

// Parsing without a thread can't be aborted. The token loops ask this, so an abort ends the
// reading early but leaves what was already entered.
bool TJavaParser::Aborted() const { return Thread && Thread->Abort(); }

// Takes classifiers that the unit does not hold, hidden or refused ones, because the parse still
// works with them.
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
  // The folder with its closing slash: "C:\src\B.java" gives "C:/src/". A name without any slash
  // gives an empty path.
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
  // A file whose class was already read to its end is not parsed again; the class is only made
  // visible and added.
  TClassifier *known = FUnit->FindClass(FFilename);
  if (!known || !known->SourceRead) {
    try {
      ParseCompilationUnit();
    } catch (const EJavaParserError &e) {
      // What was read stays; the message says where the reading ended.
      const QString where =
          ParserTexts::Text("LNGParseStoppedAt", {FFilename, QString::number(e.Line), Token().left(80)});
      // Thrown again with the same line number, the place added to the message. Classes entered
      // before the error stay in the model.
      throw EJavaParserError(e.Message + QLatin1Char('\n') + where, e.Line);
    }
  } else if (auto *c = dynamic_cast<TClass *>(known)) {
    c->SetIsVisible(true);
    FUnit->AddClass(c);
  }
}

void TJavaParser::ParseCompilationUnit() {
  // Loads the first token; the methods below expect a current token to be there.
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
  // Stays -1 when the file has no imports; otherwise each import moves it on, so it ends at the
  // last one.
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
    // The scanner returns a dotted name as one token, so "import java.util.*;" comes as
    // "java.util." followed by "*". The entry keeps its closing dot, while the package is
    // collected as "java.util".
    if (name.endsWith(QLatin1Char('.')) && Is(Token(), "*")) {
      FullImports.Add(name);
      CollectPackageClasses(name.left(name.size() - 1));
      GetNextToken();
    } else {
      // A single import is stored as a pair, simple name to package, so that a type can be looked
      // up by the short name used in the code.
      ClassImports.setValues(ExtractSimpleName(name), ExtractPackage(name));
    }
    // Passes whatever is left of the import up to the ";", so that an odd import can't be taken
    // for the start of a type.
    while (!Token().isEmpty() && !Is(Token(), ";"))
      GetNextToken();
    GetNextToken();
  }
  // Java imports this package into every file without it being written.
  FullImports.Add(QStringLiteral("java.lang."));
  // An inner parse keeps its imports to itself; the unit's lists get only those of outer parses.
  if (!FInner) {
    AddUnitImports(FUnit->FullImports, Index->FullImportEntries, FullImports);
    AddUnitImports(FUnit->ClassImports, Index->ClassImportEntries, ClassImports);
  }
  // Must follow the import lists, which it examines, and come before the types, whose annotations
  // are judged by it.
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
  // The quick way needs a list that compares without case and grows only at its end. In a sorted
  // list a new entry can land before the ones already seen, so such lists take the plain way.
  if (list.Sorted() || list.CaseSensitive()) {
    AddStringsUnique(&list, &own);
    return;
  }
  if (entries.Seen > list.Count())
    entries = TJavaUnitIndex::TListEntries(); // a list that shrank: anew
  for (const QString &s : own) {
    // Catches up with entries added since the last call, by others or by the previous round of
    // this loop. That way an import that occurs twice in this file's own list is added once.
    for (; entries.Seen < list.Count(); ++entries.Seen) {
      const QString &e = list.at(entries.Seen);
      if (!IsAscii(e))
        entries.Ascii = false;
      else
        entries.Lower.insert(LowerAscii(e));
    }
    // Folding to lower case is relied on for ASCII only. Once the list holds another entry, or if
    // s itself is not ASCII, the list does the comparing. With "java.util." present, "Java.Util."
    // counts as present too.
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
  // Both positions go back to zero together with the answer, since an answer found in entries now
  // removed would no longer hold.
  if (x.FullImportsSeen > FUnit->FullImports.Count() || x.ClassImportsSeen > FUnit->ClassImports.Count())
    x.FullImportsSeen = x.ClassImportsSeen = 0, x.JUnitImports = false; // lists that shrank: anew
  // Once true, the answer stays, and the lists are not searched again.
  if (!x.JUnitImports)
    x.JUnitImports = AnyNamesJUnitAssertions(FUnit->FullImports, x.FullImportsSeen) ||
                     AnyNamesJUnitAssertions(FUnit->ClassImports, x.ClassImportsSeen);
  x.FullImportsSeen = FUnit->FullImports.Count();
  x.ClassImportsSeen = FUnit->ClassImports.Count();
  // This file's own lists are checked as well, because an inner parse does not add them to the
  // unit.
  return x.JUnitImports || AnyNamesJUnitAssertions(FullImports) || AnyNamesJUnitAssertions(ClassImports);
}

void TJavaParser::ParseTypeDeclarations() {
  // Blocks and nesting belong to one text, so they start empty with each parse.
  Structures.clear();
  Filo.clear();
  Depth = 0;
  MaxDepth = 0;
  while (!Token().isEmpty() && !Aborted()) {
    const int line = Scanner.TokenLine;
    // The offset tells whether this round used any token. If nothing fitted and it has not moved,
    // the last branch passes one token, so that unknown text can't hold the loop forever.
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
  // Start values for a declaration without modifiers. Visibility is public then, and ModAccessWord
  // tells a written "public" from a missing access word, which ApplyModifiers needs. The fields
  // are overwritten by the next declaration, so they must be used before its modifiers are read.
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
      // "synchronized (" opens a statement and is no modifier, so the word is left for the caller.
      if (Is(Scanner.LookAheadToken(), "("))
        return result;
    } else if (Is(t, "non")) {
      // "non-sealed" comes as three tokens
      if (!Is(Scanner.LookAheadToken(), "-"))
        return result;
      // These two steps pass "non" and "-"; the common step at the end of the loop passes
      // "sealed".
      GetNextToken();
      GetNextToken();
    } else if (t.startsWith(QLatin1Char('@'))) {
      // an annotation among the modifiers, with its name and arguments
      result.Add(t);
      if (Is(t, "@")) {
        GetNextToken();
        // An annotation type with modifiers before it, such as "public @interface X", stops on
        // "interface", so the caller reads it as an interface.
        if (Is(Token(), "interface"))
          return result;
        GetNextToken();
        if (Is(Token(), "("))
          Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
        continue;
      }
    } else if (Is(t, "<")) {
      // The type parameters of a generic method, as in "public <T> T get()", are passed over and
      // end the modifiers; the return type comes next.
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

// Passes all annotations at the current token. With a class given and JUnit imported, a test
// annotation marks that class as a test class, but only "Test" and "ParameterizedTest" are
// returned: "@Test(timeout=100)" gives "Test", "@Before" gives an empty text. Arguments are
// skipped as a pair, so braces and commas inside them don't disturb the caller.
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
  // Nested types are shown whatever the settings say. For others the Mod fields must still hold
  // the type's own modifiers.
  if (inner || Settings.ShowAlways)
    return true;
  return WithView && (!Settings.ShowPublicOnly || ModVisibility == viPublic);
}

// After the heading's lists: anything up to the body (a permits clause, type annotations).
void TJavaParser::SkipToHeadingEnd() {
  while (!Token().isEmpty() && !Is(Token(), "{") && !Is(Token(), ";") && !Is(Token(), "}") && !Aborted()) {
    // Parentheses are passed as a pair, so a "{" in annotation arguments is not taken for the
    // body.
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
  // The outer name comes complete, so a nested class is called "a.Outer$Inner".
  if (inner)
    name = outerName + QLatin1Char('$') + name;
  GetNextToken();
  QString generic;
  if (Is(Token(), "<")) {
    generic = Scanner.GetGeneric();
    // The type parameters are part of the model name: class Box with parameter T is entered as
    // "Box<T>".
    name += QLatin1Char('<') + generic + QLatin1Char('>');
  }
  // A nested name has the package from its outer name already; the test keeps it from getting it
  // twice.
  if (!Packagename.isEmpty() && !name.startsWith(Packagename + QLatin1Char('.')))
    name = Packagename + QLatin1Char('.') + name;
  // Must be asked before MakeClass, since a hidden class goes to the orphans only if the unit did
  // not already have it.
  const bool existed = FUnit->FindClassifier(name, ClassOf<TClass>(), true) != nullptr;
  TClass *c = FUnit->MakeClass(name, FFilename);
  c->SetDescription(BrLines(Scanner.Comment()));
  // Cleared at once, so that the class comment isn't given to the first member too.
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
  // Must come before the body, because every member overwrites the Mod fields.
  ApplyModifiers(c);
  if (Is(Token(), "extends") && !Aborted()) {
    GetNextToken();
    QString ancestor = GetImportName(Token());
    GetNextToken();
    if (Is(Token(), "<"))
      ancestor = Scanner.GetGeneric(ancestor);
    // A class that names itself as its ancestor gets none, which would otherwise close a loop in
    // the inheritance chain.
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
    // The current token is still the closing brace here. The end line and the block's end are
    // taken from it, and only then is it passed.
    c->SetLineE(Scanner.Line);
    CloseBlock(Scanner.TokenLine, false);
    if (Is(Token(), "}"))
      GetNextToken();
  }
  --ScopeDepth;
  // Marks the class as read from source, so that ParseInitializer leaves its type parameters alone
  // and ParseStream does not parse its file again.
  c->SourceRead = true;
}

// The interfaces after "implements" or an interface's "extends", separated by ",": resolved, their
// type arguments as the single argument T, needed as interfaces.
QList<TInterface *> TJavaParser::ReadInterfaceList() {
  QList<TInterface *> result;
  do {
    if (Aborted())
      break;
    // Passes the keyword in the first round and the comma in later ones. The list ends at the
    // first token that is no comma, and a name that does not resolve to an interface is left out.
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
  // Each branch uses at least one token and leads to true; false means nothing was used and the
  // caller should read a field or method.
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
  // For "int a[][]" the result is "a[][]". The brackets belong to the type, and callers pass both
  // to MoveArrayBrackets.
  while (Is(Token(), "[]")) {
    name += Token();
    GetNextToken();
  }
  return name;
}

void TJavaParser::ParseClassBody(TClass *aClass) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  // The bare name, without package, outer classes and type parameters, is what a constructor is
  // written with.
  const QString simple = SimpleClassName(aClass->Name());
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), "}") && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    const int line = Scanner.TokenLine;
    const QString annotation = ReadAnnotations(aClass);
    const TModifiers mods = ReadModifiers();
    // A bare block, or one with only "static" before it, is an initializer. It gets an operation
    // of its own, so that its statements have an owner.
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
      // For a constructor the scanner's type name is really the member's name. In class Box,
      // "Box(" gives the name "Box" and an empty type, while "Box copy(" has "copy" as the current
      // token and is read as a method returning Box.
      if (type == simple && Is(Token(), "(")) {
        name = type;
        type.clear();
      } else if (!Is(Token(), "}")) {
        name = ReadDeclaratorName();
      }
      if (Is(Token(), "(")) {
        TOperation *op = AddMemberOperation(aClass, name, type, line);
        op->SetAnnotation(annotation);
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
    // A comment belongs to the member that follows it, so what this member left over must not
    // reach the next one.
    Scanner.ClearComment();
    if (Scanner.TokenOffset() == at && !Token().isEmpty() && !Is(Token(), "}"))
      GetNextToken(); // nothing fitted: the token is passed
  }
}

TOperation *TJavaParser::AddMemberOperation(TClassifier *owner, const QString &name, const QString &type, int line) {
  // Stays null for "void" and for constructors, whose type is empty.
  TClassifier *rt = nullptr;
  if (!type.isEmpty() && !Is(type, "void"))
    rt = NeedClassifier(GetImportName(type));
  TOperation *op = nullptr;
  if (auto *c = dynamic_cast<TClass *>(owner))
    op = c->AddOperation(name, rt);
  else if (auto *i = dynamic_cast<TInterface *>(owner))
    op = i->AddOperation(name, rt);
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
  // Opened after the heading, so the block gets the member's first line and the line where its
  // heading ends. Members without a body, such as abstract ones, get a block too, closed at once.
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
  // Each declarator starts again from the written type: in "int a[], b;" the brackets of a must
  // not carry over to b.
  const QString declared = type;
  for (;;) {
    MoveArrayBrackets(name, type);
    TClassifier *tc = NeedClassifier(GetImportName(type));
    TAttribute *a = nullptr;
    if (auto *c = dynamic_cast<TClass *>(owner))
      a = c->AddAttribute(name, tc);
    else if (auto *i = dynamic_cast<TInterface *>(owner))
      a = i->AddAttribute(name, tc);
    if (a) {
      Index->AttributeNames.insert(a->Name()); // the model's copy: the token's may hold a larger buffer
      if (line > 0)
        a->SetLineS(line);
      ParseInitializer(a, genericText, nullptr);
    } else {
      // Without an attribute the initial value is still parsed, so that the loop reaches the next
      // comma or the end of the declaration.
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
  // The comment and its lines must be taken before the end of this method, where they are cleared.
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
  op->SetParentname(parentName);
  ApplyModifiers(op);
  if (!op->ReturnValue() && !type.isEmpty() && !Is(type, "void"))
    op->SetReturnValue(NeedClassifier(GetImportName(type)));
  // Example in class Box: "Box()" has an empty type and the class's name, so it is a constructor;
  // "void Box()" has a type and is a procedure; "int size()" has a return value and is a function.
  if (op->ReturnValue())
    op->SetOperationType(otFunction);
  else if (op->Name() != parentSimple || !type.isEmpty())
    op->SetOperationType(otProcedure);
  else
    op->SetOperationType(otConstructor);
  GetNextToken();
  // Also stops at "{", so a heading without its ")" does not swallow the body.
  while (!Token().isEmpty() && !Is(Token(), ")") && !Is(Token(), "{") && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    // Annotations may stand before and after "final", so they are read on both sides.
    ReadAnnotations(nullptr);
    if (Is(Token(), "final"))
      GetNextToken();
    ReadAnnotations(nullptr);
    QString ptype = Scanner.GetTypeName();
    if (Is(Token(), ")") || Is(Token(), ",")) {
      // a receiver parameter or a broken list: no name
    } else {
      // Taken before the name is read, as the scanner then stands on a later token.
      const int column = Scanner.TokenColumn;
      QString pname = ReadDeclaratorName();
      MoveArrayBrackets(pname, ptype);
      if (TParameter *p = op->AddParameter(pname)) {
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
    // Taken while the token is still "=", so it lies just behind it. The value is the source text
    // from there to the token that ended the expression: "x = a + 1;" stores "a + 1". If the end
    // lies before the start, the length is held at 0.
    const qsizetype from = Scanner.CurrOffset();
    GetNextToken();
    ParseExpression(op, {",", ";", "}"});
    const qsizetype to = Scanner.TokenOffset();
    a->SetValue(SharedValue(QStringView(Scanner.StartPos + from, std::max<qsizetype>(0, to - from)).trimmed()));
  }
  a->SetLineE(Scanner.Line);
  // Placeholders take the generic text; a class read from source keeps its own.
  if (TClassifier *tc = a->TypeClassifier(); tc && !tc->SourceRead)
    tc->aGeneric = genericText;
  a->SetDescription(SharedComment(Scanner.Comment()));
  // Works on the Mod fields of the whole declaration, so in "private int a, b;" both attributes
  // become private.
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
  // As with classes, this and IsShown must run before the body, whose members overwrite the Mod
  // fields.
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
      // The first interface extended also becomes the ancestor; each one, the first included, is
      // recorded through AddExtends.
      if (!in->Ancestor()) {
        in->SetAncestor(e);
        e->Importname = GetImportName(e->Name());
      }
      in->AddExtends(e);
      in->ViewExtends(e);
    }
  in->SetLineSE(Scanner.Line);
  SkipToHeadingEnd();
  // Leaves before ScopeDepth is raised and a block is opened, so both stay balanced for an
  // interface without a body.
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
      // Only the token after the name tells a constant from a method: "(" starts a parameter list,
      // anything else is read as a field.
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
    // The same guard as in class bodies: a round that used nothing passes one token.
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
  // Only looks ahead, so if the answer is no, "record" is still the current token and can be read
  // as a type or name.
  return Is(Token(), "record") && TJavaScanner::IsIdentifier(Scanner.LookAheadToken());
}

// An enumeration or a record: its name, its header up to the body and the body are passed, and
// nothing enters the model.
void TJavaParser::SkipEnum() {
  GetNextToken(); // the name
  // Passes the name, a record's component list and any "implements" part. At ";" or "}" it stops
  // without a body, leaving that token to the caller, which may need the brace to end its own
  // body.
  while (!Token().isEmpty() && !Is(Token(), "{") && !Is(Token(), ";") && !Is(Token(), "}"))
    GetNextToken();
  // Skipped as a pair, so the braces of methods and constants inside do not end it early.
  if (Is(Token(), "{"))
    Scanner.SkipPair(QStringLiteral("{"), QStringLiteral("}"));
}
