// The Pascal parser's declarations inside types: class and interface bodies with their fields,
// properties and routine headings, records, type references and parameter lists.
#include "parsers/TDelphiParser.h"
#include "parsers/ParserTexts.h"
#include "parsers/TDelphiParserWords.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"

using namespace DelphiParserWords;

namespace {
// Classes declared in the type sections of classes.
constexpr int kMaxTypeNesting = 32;

// Directives of routines whose body is not in the source: bound by the linker, a system call,
// built into the compiler, declared again later.
bool IsBodyElsewhere(const QString &s) {
  return Is(s, "external") || Is(s, "weakexternal") || Is(s, "forward") || Is(s, "syscall") || Is(s, "internproc") ||
         Is(s, "internconst");
}

// A type's text as it is written without the blanks around its tokens: one blank in front of a
// word that follows a word or a closing bracket (class of TBase, array[0..9] of Byte), none at
// dots and brackets (Classes.TList, TList<Integer>, string[10]), so that a type reads the same
// wherever it is named.
void AppendTypeToken(QString &text, const QString &token) {
  const auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
  if (!text.isEmpty() && !token.isEmpty() && word(token.front()) &&
      (word(text.back()) || text.back() == u']' || text.back() == u')'))
    text += QLatin1Char(' ');
  text += token;
}
} // namespace

// A type section inside a class body. Its declarations are read but not recorded: a type inside
// a class has no place in the model.
void TDelphiParser::ParseNestedTypeSection(TVisibility visibility) {
  if (FNestedTypes >= kMaxTypeNesting)
    Fail(ParserTexts::Text("LNGTypesNestTooDeep", {FUnitName}));
  ++FNestedTypes;
  ParseTypeSection(visibility);
  --FNestedTypes;
}

// The current token is "<"; passes the generic parameters up to the matching ">". Answers true
// when that was ">=", which also passed the "=" of a declaration. Counts the parameters into
// count: the names a declaration gives them (K, V: class; X gives three), or the arguments of a
// reference (TDictionary<string, TList<Integer>> gives two); names gets the declaration's names.
bool TDelphiParser::PassGenericParameters(int *count, QStringList *names) {
  int depth = 0, arguments = 0;
  bool constraint = false; // after a parameter's ":" up to the next ";"
  bool passedEquals = false;
  QStringList declared;
  while (!Token().isEmpty()) {
    const bool equals = Is(Token(), ">=");
    if (Is(Token(), "<")) {
      ++depth;
      if (depth == 1)
        arguments = 1;
    } else if (Is(Token(), ">") || equals) {
      --depth;
    } else if (depth == 1) {
      if (Is(Token(), ","))
        arguments += constraint ? 0 : 1;
      else if (Is(Token(), ":"))
        constraint = true;
      else if (Is(Token(), ";"))
        constraint = false;
      else if (!constraint && TDelphiScanner::IsIdentifier(Token()) && !Is(lToken(), "const"))
        declared << Token();
    }
    GetNextToken();
    if (depth <= 0) {
      passedEquals = equals;
      break;
    }
  }
  if (count)
    *count = names ? int(declared.size()) : arguments;
  if (names)
    names->swap(declared);
  return passedEquals;
}

// The current token is "["; passes up to the matching "]": [public, alias: 'x'], an attribute.
// Answers whether the brackets hold a directive that puts a routine's body elsewhere.
bool TDelphiParser::PassBrackets() {
  bool bodyElsewhere = false;
  int depth = 0;
  do {
    if (Is(Token(), "["))
      ++depth;
    else if (Is(Token(), "]"))
      --depth;
    else
      bodyElsewhere = bodyElsewhere || IsBodyElsewhere(lToken());
    GetNextToken();
  } while (depth > 0 && !Token().isEmpty());
  return bodyElsewhere;
}

void TDelphiParser::PassHintDirectives() {
  while (!Token().isEmpty() && (IsHintDirective(lToken()) || Is(lToken(), "experimental"))) {
    GetNextToken();
    if (Token().startsWith(QLatin1Char('\''))) // deprecated 'use TNew'
      GetNextToken();
  }
}

// "generic" before a routine with type parameters of its own (generic function F<T>) is passed.
void TDelphiParser::PassGenericKeyword() {
  if (!Is(lToken(), "generic"))
    return;
  const QString &n = Scanner->NextTokenLower();
  if (Is(n, "procedure") || Is(n, "function") || Is(n, "class") || Is(n, "constructor") || Is(n, "destructor") ||
      Is(n, "operator"))
    GetNextToken();
}

void TDelphiParser::ParseClassBody(TClass *C) {
  C->SetDescription(TakeDescription());
  GetNextToken();
  if (Token().isEmpty())
    return;
  bool helper = false;
  for (;;) {
    const QString &m = lToken();
    if (Is(m, "abstract")) {
      C->SetIsAbstract(true);
      GetNextToken();
    } else if (Is(m, "sealed")) {
      C->SetIsFinal(true);
      GetNextToken();
    } else if (Is(m, "helper") && (Is(NextToken(), "(") || Is(NextToken().toLower(), "for"))) {
      helper = true; // class helper(TParent) for TExtended: the helper's own parent is its ancestor
      GetNextToken();
    } else if (Is(m, "external")) {
      PassExternalName();
    } else {
      break;
    }
  }
  if (Is(Token(), "(")) {
    GetNextToken();
    if (Is(lToken(), "specialize"))
      GetNextToken();
    // Unit.TBase keeps its unit in the name; the count of type arguments tells TSvc<T> from TSvc.
    const QString ancestor = ReadDottedName();
    GetNextToken();
    int arity = 0;
    if (Is(Token(), "<"))
      PassGenericParameters(&arity);
    C->SetAncestor(LookupAncestor(ancestor, arity));
    while (Is(Token(), ",")) {
      GetNextToken();
      const QString name = ReadDottedName();
      GetNextToken();
      arity = 0;
      if (Is(Token(), "<"))
        PassGenericParameters(&arity);
      TInterface *i = LookupInterface(name, arity);
      C->AddImplements(i);
      C->ViewImplements(i);
    }
    SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
  if (helper && Is(lToken(), "for")) {
    GetNextToken();
    ReadDottedName();
    GetNextToken();
    if (Is(Token(), "<"))
      PassGenericParameters();
  }
  if (Is(Token(), ";")) {
    GetNextToken();
    return;
  }
  if (FNestedTypes == 0)
    ++CountClasses;
  TVisibility visibility = viPublic;
  bool classVar = false; // the fields of a "class var" section are static
  bool afterAttribute = false;
  while (!Token().isEmpty() && !Is(lToken(), "end")) {
    CheckAbort();
    // A member takes the comment above it, or above its attribute in brackets.
    if (!afterAttribute || !FTokenComment.isEmpty())
      StartDeclaration();
    afterAttribute = false;
    PassGenericKeyword();
    const QString &t = lToken();
    const QString &next = Scanner->NextTokenLower();
    if (Is(t, "private")) {
      C->PrivateLine = Scanner->TokenLine;
      GetNextToken();
      visibility = viPrivate;
      classVar = false;
    } else if (Is(t, "protected")) {
      C->ProtectedLine = Scanner->TokenLine;
      GetNextToken();
      visibility = viProtected;
      classVar = false;
    } else if (Is(t, "public")) {
      C->PublicLine = Scanner->TokenLine;
      GetNextToken();
      visibility = viPublic;
      classVar = false;
    } else if (Is(t, "published")) {
      GetNextToken();
      visibility = viPublished;
      classVar = false;
    } else if (Is(t, "strict") && (Is(next, "private") || Is(next, "protected"))) {
      const bool isPrivate = Is(next, "private");
      (isPrivate ? C->PrivateLine : C->ProtectedLine) = Scanner->TokenLine;
      GetNextToken();
      GetNextToken();
      visibility = isPrivate ? viPrivate : viProtected;
      classVar = false;
    } else if (Is(t, "[")) {
      PassBrackets(); // an attribute of the next member
      afterAttribute = true;
    } else if (Is(t, "const")) {
      ParseConstSection(true); // constants are not part of the model
      classVar = false;
    } else if (Is(t, "type")) {
      ParseNestedTypeSection(visibility);
      classVar = false;
    } else if (Is(t, "var")) {
      GetNextToken();
      classVar = false;
    } else if (Is(t, "class") && (Is(next, "var") || Is(next, "threadvar"))) {
      GetNextToken();
      GetNextToken();
      classVar = true;
    } else if (Is(t, "function") || Is(t, "procedure") || Is(t, "constructor") || Is(t, "destructor") ||
               Is(t, "operator") || (Is(t, "class") && !Is(next, "property"))) {
      if (Is(t, "class"))
        GetNextToken();
      if (IsMethodResolution()) {
        SkipUntilSemicolon(false); // function IUnknown.QueryInterface = ObjQueryInterface;
        GetNextToken();
      } else {
        ParseRoutineHeading(C->AddOperation(NextToken(), nullptr), visibility);
      }
      classVar = false;
    } else if (Is(t, "property") || Is(t, "class")) {
      const bool isStatic = Is(t, "class"); // class property
      if (isStatic)
        GetNextToken();
      GetNextToken();
      TProperty *p = C->AddProperty(ReadPropertyName());
      p->SetStatic(isStatic);
      ParsePropertyDeclaration(p, visibility);
      classVar = false;
    } else {
      TAttribute *a = C->AddAttribute(Token(), nullptr);
      if (!a)
        Fail(ParserTexts::Text("LNGBadAttribute", {FUnitName, SourceContext(1)}));
      ParseFieldDeclaration(a, visibility, C, classVar);
    }
  }
  if (Is(lToken(), "end")) {
    C->SetLineE(Scanner->TokenLine);
    GetNextToken();
    PassHintDirectives();
    if (Is(Token(), ";"))
      GetNextToken();
  }
}

// Whether the routine keyword at the current token starts a method resolution clause
// (procedure IA.P = Q;): it maps an interface's method onto another one and declares none.
bool TDelphiParser::IsMethodResolution() {
  Mark();
  GetNextToken();
  const bool dotted = Is(NextToken(), ".");
  Reset();
  return dotted;
}

// class external 'java.lang' name 'Object': a class or interface of the JVM or of JavaScript;
// the current token is "external".
void TDelphiParser::PassExternalName() {
  GetNextToken();
  if (!Is(lToken(), "name") && !Is(Token(), "(") && !Is(Token(), ";"))
    GetNextToken();
  if (Is(lToken(), "name")) {
    GetNextToken();
    GetNextToken();
  }
}

void TDelphiParser::ParseInterfaceBody(TInterface *I) {
  GetNextToken();
  if (Token().isEmpty())
    return;
  if (Is(lToken(), "external"))
    PassExternalName();
  if (Is(Token(), "(")) {
    GetNextToken();
    const QString ancestor = ReadDottedName();
    GetNextToken();
    int arity = 0;
    if (Is(Token(), "<"))
      PassGenericParameters(&arity);
    I->SetAncestor(LookupInterface(ancestor, arity));
    SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
  if (Is(Token(), ";")) {
    GetNextToken();
    return;
  }
  while (!Token().isEmpty() && !Is(lToken(), "end")) {
    if (Is(lToken(), "procedure") || Is(lToken(), "function")) {
      StartDeclaration();
      ParseRoutineHeading(I->AddOperation(NextToken(), nullptr), viPublic);
    } else {
      GetNextToken();
    }
  }
  if (Is(lToken(), "end")) {
    I->SetLineE(Scanner->TokenLine); // the class editor inserts members before it
    SkipToken(QStringLiteral(";"));
  }
}

// Past a type up to its ";" from the token after the type's first: an array's element type may
// be a record of its own (array of record x, y: Integer; end;), whose fields end with ";" too.
void TDelphiParser::SkipTypeUntilSemicolon() {
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), ";")) {
    if (Is(lToken(), "record"))
      SkipRecord(false);
    else if (Is(Token(), "("))
      SkipPair(QStringLiteral("("), QStringLiteral(")"));
    else
      GetNextToken();
  }
}

void TDelphiParser::SkipRecord(bool semicolonDue) {
  int depth = 1;
  GetNextToken();
  while (!Token().isEmpty()) {
    if (Is(lToken(), "record")) {
      ++depth;
      GetNextToken();
    } else if (Is(lToken(), "end")) {
      while (IsHintDirective(NextToken().toLower()))
        GetNextToken();
      if (--depth == 0)
        break;
      SkipToken(QStringLiteral(";")); // the nested record's field ends with its ";"
    } else {
      GetNextToken();
    }
  }
  if (Token().isEmpty())
    return;
  if (semicolonDue)
    SkipToken(QStringLiteral(";"));
  else
    GetNextToken();
}

void TDelphiParser::ParseFieldDeclaration(TAttribute *A, TVisibility V, TClass *C, bool isStatic) {
  QList<TAttribute *> attrs{A};
  A->SetVisibility(V);
  A->SetStatic(isStatic);
  const int line = Scanner->TokenLine;
  A->SetLineS(line);
  while (Is(NextToken(), ",")) {
    GetNextToken();
    GetNextToken();
    if (TAttribute *b = C->AddAttribute(Token(), nullptr)) {
      b->SetVisibility(V);
      b->SetStatic(isStatic);
      b->SetLineS(line);
      attrs.append(b);
    }
  }
  if (!Is(NextToken(), ":"))
    Fail(ParserTexts::Text("LNGBadAttribute", {FUnitName, SourceContext(1)}));
  GetNextToken();
  GetNextToken();
  const bool procedural =
      Is(lToken(), "procedure") || Is(lToken(), "function") || (Is(lToken(), "reference") && Is(NextToken(), "to"));
  TClassifier *T = ParseTypeReference();
  // An initial value (x: Integer = 5), as the class editor writes it: kept with the field, so the
  // rest of the class still reads.
  QString value;
  if (Is(Token(), "=")) {
    GetNextToken();
    while (!Token().isEmpty() && !Is(Token(), ";") && !Is(lToken(), "end")) {
      value += Token();
      GetNextToken();
    }
  }
  for (TAttribute *a : attrs) {
    a->SetTypeClassifier(T);
    if (!value.isEmpty())
      a->SetValue(value);
    a->SetLineE(Scanner->TokenLine);
  }
  if (Is(Token(), ";"))
    GetNextToken();
  // x: Integer; static; is a class variable. A procedural field has the directives of its routine
  // type, each with its ";" (F: function(a: Integer): Integer; cdecl;), which a macro may give too.
  while (TDelphiScanner::IsIdentifier(Token()) && Is(NextToken(), ";") && !IsSectionWord(lToken()) &&
         (procedural || Is(lToken(), "static"))) {
    if (Is(lToken(), "static"))
      for (TAttribute *a : attrs)
        a->SetStatic(true);
    GetNextToken();
    GetNextToken();
  }
}

// The name of a property at the current token with its index list: Items[I: Integer]. The
// scanner ends a name token with brackets at a ";", so an index list of several parameters
// (Entries[const A: Integer; const B: Integer]) is read on to its "]", which stays the current
// token; the name is its text with each run of white space as one blank.
QString TDelphiParser::ReadPropertyName() {
  const auto depthOf = [](const QString &t) { return t.count(QLatin1Char('[')) - t.count(QLatin1Char(']')); };
  qsizetype depth = depthOf(Token());
  if (depth <= 0)
    return Token();
  const qsizetype start = Scanner->TokenStart;
  while (depth > 0 && !NextToken().isEmpty() && !IsSectionWord(Scanner->NextTokenLower())) {
    GetNextToken();
    depth += depthOf(Token());
  }
  return QString(Scanner->StartPos + start, Scanner->TokenEnd - start).simplified();
}

void TDelphiParser::ParsePropertyDeclaration(TProperty *P, TVisibility V) {
  P->SetVisibility(V);
  P->SetDescription(TakeDescription());
  while (!NextToken().isEmpty() && !Is(NextToken(), ":") && !Is(NextToken(), ";")) {
    GetNextToken();
    if (Is(Token(), "[")) {
      while (!Token().isEmpty() && !Is(Token(), "]"))
        GetNextToken();
      if (Is(NextToken(), ";"))
        break;
    }
  }
  if (Is(NextToken(), ":")) {
    // The type, so the property shows as an attribute does; it ends where the specifiers begin.
    GetNextToken();
    GetNextToken();
    static const QStringList specifiers = {"read",       "write",    "index",     "stored", "default", "nodefault",
                                           "implements", "readonly", "writeonly", "add",    "remove",  "dispid"};
    QString type;
    while (!Token().isEmpty() && !Is(Token(), ";") && !specifiers.contains(lToken())) {
      AppendTypeToken(type, Token());
      GetNextToken();
    }
    if (!type.isEmpty())
      P->SetTypeClassifier(LookupType(type));
  }
  while (!Token().isEmpty() && !Is(Token(), ";"))
    GetNextToken();
  if (NextToken().compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
    GetNextToken();
    GetNextToken();
  }
  while (!Token().isEmpty() && !Is(Token(), ";"))
    GetNextToken();
  GetNextToken();
  // hints behind the ";": deprecated 'use Items'; platform;
  while ((IsHintDirective(lToken()) || Is(lToken(), "experimental") || Is(lToken(), "unimplemented")) &&
         !Is(NextToken(), ":") && !Is(NextToken(), ",")) {
    SkipUntilSemicolon(false);
    GetNextToken();
  }
}

TClassifier *TDelphiParser::ParseTypeReference() {
  QString text;
  while (!Token().isEmpty() && !Is(Token(), ";") && !Is(Token(), ")") && !Is(Token(), "=") && !Is(lToken(), "end")) {
    if (Is(Token(), "(")) {
      SkipPair(QStringLiteral("("), QStringLiteral(")"));
    } else if (Is(lToken(), "array")) {
      QString a;
      while (!Token().isEmpty() && !Is(lToken(), "of")) {
        a += Token();
        GetNextToken();
      }
      a += QStringLiteral(" of");
      GetNextToken();
      // An element type of its own (array of record ... end) is read as such by the loop.
      if (!Is(lToken(), "record") && !Is(lToken(), "packed") && !Is(lToken(), "bitpacked")) {
        a += QLatin1Char(' ') + Token();
        GetNextToken();
      }
      AppendTypeToken(text, a);
    } else if (Is(lToken(), "record")) {
      SkipRecord(false);
      return nullptr;
    } else {
      AppendTypeToken(text, Token());
      GetNextToken();
    }
  }
  return LookupType(text);
}

void TDelphiParser::ParseRoutineHeading(TOperation *O, TVisibility V) {
  const QString keyword = lToken();
  if (O) {
    O->SetDescription(TakeDescription());
    O->SetLineS(Scanner->TokenLine);
    O->SetLineE(Scanner->TokenLine);
    if (Is(keyword, "procedure"))
      O->SetOperationType(otProcedure);
    else if (Is(keyword, "function"))
      O->SetOperationType(otFunction);
    else if (Is(keyword, "constructor"))
      O->SetOperationType(otConstructor);
    else if (Is(keyword, "destructor"))
      O->SetOperationType(otDestructor);
    O->SetVisibility(V);
  }
  if (!Is(NextToken(), "(") && !Is(NextToken(), ";"))
    GetNextToken();
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), "(") && !Is(Token(), ";") && !Is(Token(), ":")) {
    // The type parameters of a generic method are one part, their constraints included:
    // procedure F<T: TX>(a: T).
    if (Is(Token(), "<"))
      PassGenericParameters();
    else
      GetNextToken();
  }
  if (O) {
    if (Is(Token(), "("))
      ParseParameterList(O);
    if (Is(Token(), ":"))
      ParseResultType(O);
  } else {
    if (Is(Token(), "("))
      SkipPair(QStringLiteral("("), QStringLiteral(")"));
    while (!Token().isEmpty() && !Is(Token(), ";"))
      GetNextToken();
  }
  PassRoutineDirectives(O, false);
}

// Passes what follows a routine heading, from its ";" to the next declaration: every directive
// with what belongs to it up to its ";" (a library and a name, a message, a system-call base).
// Answers whether one of them puts the body elsewhere. A word followed by ":" or "," names the
// next declaration, and "public" is a directive only outside classes, where it is a section.
bool TDelphiParser::PassRoutineDirectives(TOperation *O, bool publicIsDirective) {
  bool bodyElsewhere = false;
  while (!Token().isEmpty()) {
    const QString &t = lToken();
    if (Is(t, ";")) {
      GetNextToken();
    } else if (Is(t, "[")) {
      bodyElsewhere = PassBrackets() || bodyElsewhere;
    } else if (Is(t, "of") && Is(Scanner->NextTokenLower(), "object")) {
      GetNextToken();
      GetNextToken();
    } else if ((Is(NextToken(), ":") && !(publicIsDirective && Is(t, "alias"))) || Is(NextToken(), ",")) {
      break;
    } else if (IsDirective(t) && (publicIsDirective || !Is(t, "public"))) {
      if (O && Is(t, "abstract"))
        O->SetIsAbstract(true);
      bodyElsewhere = bodyElsewhere || IsBodyElsewhere(t);
      do
        GetNextToken();
      while (!Token().isEmpty() && !Is(Token(), ";") && !Is(lToken(), "end"));
    } else if (Is(NextToken(), ";") && !IsSectionWord(t)) {
      GetNextToken(); // a directive this parser does not know, or one that a macro gives (extdecl)
    } else {
      break;
    }
  }
  return bodyElsewhere;
}

void TDelphiParser::ParseParameterList(TOperation *O) {
  QList<TParameter *> pending;
  int depth = 0;
  GetNextToken();
  while (!Token().isEmpty() && !(Is(Token(), ")") && depth == 0)) {
    if (Is(Token(), "[")) {
      // An attribute of the next parameter, [Range(Ord(Low(T)), 9)], or a set as a default value.
      PassBrackets();
      continue;
    }
    if (IsSectionWord(lToken()))
      Fail(ParserTexts::Text("LNGParameterListOpen", {FUnitName, Token()}));
    if (Is(Token(), "(")) {
      ++depth;
    } else if (Is(Token(), ")")) {
      --depth;
    } else if (depth == 0 && (Is(NextToken(), ",") || Is(NextToken(), ":"))) {
      if (TParameter *p = O->AddParameter(Token()))
        pending.append(p);
    }
    if (Is(Token(), ":")) {
      GetNextToken();
      TClassifier *T = ParseTypeReference();
      for (TParameter *p : pending)
        p->SetTypeClassifier(T);
      pending.clear();
    } else {
      GetNextToken();
    }
  }
  GetNextToken();
}

void TDelphiParser::ParseResultType(TOperation *O) {
  QString text;
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), ";") && !IsCallingConvention(lToken())) {
    AppendTypeToken(text, Token());
    GetNextToken();
  }
  if (IsCallingConvention(lToken()))
    GetNextToken();
  if (!text.isEmpty())
    O->SetReturnValue(LookupType(text));
  GetNextToken();
}
