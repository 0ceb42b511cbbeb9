// The Java parser's method bodies: statements, expressions, calls and creations, read for the
// structure blocks and for the classes a body names.
#include "parsers/TJavaParser.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TOperation.h"
#include "parsers/TJavaParserHelpers.h"
#include "util/Text.h"
#include <algorithm>

using namespace JavaParserHelpers;

namespace {
bool IsMemberModifier(const QString &s) { return IsOneOf(s, "public", "protected", "private", "static"); }

// Tested on the token after a leading name: "x += 1;" is an assignment, whose right side is then
// read as an expression, and not a declaration.
bool IsAssignmentOperator(const QString &s) {
  return IsOneOf(s, "=", "*=", "/=", "%=", "+=", "-=", "<<=", ">>=", ">>>=", "&=", "^=", "|=");
}

// One of these after a leading name means the text is no declaration of the form "Type name", so
// the rest is passed as an expression and the keyword never becomes a variable's name.
bool IsStatementKeyword(const QString &s) {
  return IsOneOf(s, "if", "do", "while", "for", "try", "switch", "synchronized", "return", "throw", "break", "continue",
                 "assert");
}

// Includes "?" and ":" because the list only has to tell "a ? b : c" or "a instanceof B" from a
// declaration; precedence plays no part here.
bool IsBinaryOperator(const QString &s) {
  return IsOneOf(s, "*", "/", "%", "+", "-", "<<", ">>", ">>>", "<", ">", "<=", ">=", "instanceof", "==", "!=", "&",
                 "^", "|", "&&", "||", "?", ":");
}

// The inside of the outer angle brackets of a type text.
QString TypeArguments(const QString &type) {
  // From the first "<" to the last ">", so nested arguments stay whole: "Map<String,
  // List<Integer>>" gives "String, List<Integer>". Without a pair of brackets, or with an empty
  // one, the result is empty.
  const qsizetype lt = type.indexOf(QLatin1Char('<'));
  const qsizetype gt = type.lastIndexOf(QLatin1Char('>'));
  return lt >= 0 && gt > lt ? type.mid(lt + 1, gt - lt - 1) : QString();
}
} // namespace

// Expects "{" as the current token and stops on the closing "}" without passing it, so that the
// caller can still take its line for the structure block before moving on.
void TJavaParser::ParseBlock(TOperation *op) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  ++ScopeDepth;
  GetNextToken();
  // Java allows none of these modifiers on a local variable, so one at the start of a statement is
  // taken as a sign that the body's "}" is missing: the block ends here and leaves the member to
  // the class body.
  while (!Token().isEmpty() && !Is(Token(), "}") && !IsMemberModifier(Token()) && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    ParseStatement(op, true);
    // A statement that fits no rule may consume nothing. The offset from before the call shows
    // this, and one token is passed so that the loop always moves on.
    if (Scanner.TokenOffset() == at && !Token().isEmpty() && !Is(Token(), "}"))
      GetNextToken();
  }
  // Must come before ScopeDepth is lowered: the locals declared in this block are the ones at the
  // current depth.
  op->setAttributeScope(ScopeDepth, Scanner.Line);
  op->SetLineE(Scanner.Line);
  --ScopeDepth;
}

// The body of a control statement: a braced block, whose "}" is passed, or one statement.
void TJavaParser::ParseBody(TOperation *op, int first, int &last, bool &braced) {
  // After this call the scanner stands behind the body, so the last line has to come from "last"
  // and not from the current token.
  ParseOpenBody(op, first, last, braced);
  CloseBlock(last, !braced);
}

// The same, leaving the body's structure block open.
void TJavaParser::ParseOpenBody(TOperation *op, int first, int &last, bool &braced) {
  braced = Is(Token(), "{");
  // For a single statement the current token already belongs to the body, so the heading ends on
  // the line of the token before it; for a braced body it ends at the brace.
  OpenBlock(first, braced ? Scanner.Line : Scanner.LastTokenLine);
  if (braced) {
    ParseBlock(op);
    last = Scanner.TokenLine;
    if (Is(Token(), "}"))
      GetNextToken();
  } else {
    ParseStatement(op, false);
    // The statement has been read to its end and the scanner is on the token after it, so the
    // body's last line is that of the previous token.
    last = Scanner.LastTokenLine;
  }
}

// A "{" block recorded as a structure block from the first line; its "}" is passed.
void TJavaParser::ParseBracedBlock(TOperation *op, int first) {
  OpenBlock(first, Scanner.Line);
  ParseBlock(op);
  // Closed while "}" is still the current token; once it is passed, TokenLine would be the line of
  // whatever follows.
  CloseBlock(Scanner.TokenLine, false);
  if (Is(Token(), "}"))
    GetNextToken();
}

// Reads one statement and dispatches on its first token. inBlock is false when the statement is
// the unbraced body of a control statement, which already has a structure block. On "}" or at the
// end of the text nothing is consumed, and the loops that call this rely on noticing that.
void TJavaParser::ParseStatement(TOperation *op, bool inBlock) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  if (Token().isEmpty() || Is(Token(), "}"))
    return;
  ReadAnnotations(nullptr);
  while (IsOneOf(Token(), "abstract", "final", "strictfp"))
    GetNextToken();
  // Passes a label such as "outer:" together with its colon. "case" and "default" are excluded
  // because ParseSwitch needs to see them.
  if (!Is(Token(), "default") && !Is(Token(), "case") && Scanner.TokenColumn > 0 &&
      TJavaScanner::IsIdentifier(Token()) && Is(Scanner.LookAheadToken(), ":")) {
    GetNextToken();
    GetNextToken();
  }
  // Set once a real statement starts, so a body "{ }" does not set the flag here.
  op->hasSourceCode = true;
  // A reference to the scanner's current token, not a copy: it changes with each GetNextToken, so
  // the comparisons below have to be made before a branch moves the scanner.
  const QString &t = Token();
  const int first = Scanner.Line;
  int last = 0;
  bool braced = false;
  if (Is(t, "class")) {
    ParseClass(Scanner.TokenLine, true, op->Parentname());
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
    // In "while (x) again: { }" the brace is reached with inBlock false, since the loop has
    // already opened a block for its body; a second one would show the same nesting twice.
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
  // Counts the else blocks left open by the chain. For "if (a) x(); else if (b) y(); else z();"
  // one is opened around the second "if"; the block of "b" and the final else lie inside it, and
  // it is closed after the loop. Looping instead of recursing keeps a long chain from using up the
  // nesting limit.
  int elseParts = 0;
  for (;;) {
    GetNextToken();
    Scanner.SkipCondition();
    int last;
    bool braced;
    ParseOpenBody(op, first, last, braced);
    // Passes a stray ";" between the body and "else", as in "if (a) { }; else", so that the else
    // part stays with its "if".
    if (Is(Token(), ";") && Is(Scanner.LookAheadToken(), "else"))
      GetNextToken();
    if (!Is(Token(), "else") || Aborted()) {
      CloseBlock(last, !braced);
      break;
    }
    // With an else part following, a braced body ends at its "}", while an unbraced one is drawn
    // down to the line of the "else".
    CloseBlock(braced ? last : Scanner.TokenLine, false);
    const int elseLine = Scanner.TokenLine;
    GetNextToken();
    if (Is(Token(), "if")) {
      OpenBlock(elseLine, elseLine);
      ++elseParts;
      // The next round starts on this "if" token, which the GetNextToken at the head of the loop
      // passes, just as it does for the first "if".
      first = Scanner.Line;
      continue;
    }
    bool elseBraced;
    ParseBody(op, elseLine, last, elseBraced);
    break;
  }
  // All these blocks end where the whole chain ends, on the line of the last token read.
  while (elseParts-- > 0)
    CloseBlock(Scanner.LastTokenLine, true);
}

void TJavaParser::ParseFor(TOperation *op) {
  // The loop variable gets a scope of its own around the body, which raises the depth again if it
  // is braced; both end after the loop.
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
      // Two tokens and then ":" or "=" make a declaration: "int i = 0" has "int", "i" and a
      // look-ahead of "=". In "i = 0" the second token is "=" and the look-ahead "0", so no
      // variable is added.
      if (!Is(t2, "(") && IsOneOf(Scanner.LookAheadToken(), ":", "=")) {
        GetNextToken();
        QString name = t2, type = t1;
        MoveArrayBrackets(name, type);
        ModVisibility = viPublic;
        if (TAttribute *a = op->AddAttribute(name, NeedClassifier(GetImportName(type)))) {
          a->SetLineS(Scanner.LastTokenLine);
          ParseInitializer(a, TypeArguments(type), op);
          a->SetVisibility(viPublic);
        }
      } else if (Is(t2, "(")) {
        Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
      }
    }
    if (!Is(Token(), "{")) {
      // Walks the rest of the header to its closing parenthesis. In "i < size(); i++)" the call
      // raises depth to 2 and lowers it to 1, and the last ")" brings it to 0 and is passed. A
      // brace ends the walk early if the parenthesis is missing.
      while (!Token().isEmpty() && !Is(Token(), "{") && !Is(Token(), "}")) {
        if (Is(Token(), "("))
          ++depth;
        else if (Is(Token(), ")") && --depth == 0) {
          GetNextToken();
          break;
        } else if (Is(Token(), "new") || Token().endsWith(QLatin1String(".new"))) {
          ParseCreation(op);
          // ParseCreation has already moved past the creation; passing another token here could
          // swallow the ")" that ends the header.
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
      // Of the alternatives of a multi-catch only the first becomes the variable's type: "catch
      // (IOException | SQLException e)" gives e the type IOException.
      while (Is(Token(), "|")) {
        GetNextToken();
        Scanner.GetTypeName();
      }
      if (!Is(Token(), ")")) {
        if (TAttribute *a = op->AddAttribute(Token(), NeedClassifier(GetImportName(type)))) {
          a->SetLineS(Scanner.TokenLine);
          a->SetSpalte(Scanner.TokenColumn);
          // The parameter is added before the catch block is entered, so it is given the depth
          // that ParseBlock will have inside the braces and belongs to the same scope as the
          // block's locals.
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
  // Returns before a block is opened or the scope depth is raised, so there is nothing to undo.
  if (!Is(Token(), "{"))
    return;
  OpenBlock(first, Scanner.LastTokenLine);
  // One scope serves the whole switch, as in Java: a local declared under one "case" label with a
  // colon is still in scope under the next.
  ++ScopeDepth;
  GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), "}") && !Aborted()) {
    const qsizetype at = Scanner.TokenOffset();
    if (Is(Token(), "case") || Is(Token(), "default")) {
      const int lfirst = Scanner.Line;
      // Finds the end of the label. Parentheses are skipped as pairs, so that nothing inside them
      // is taken for the end; a brace stops the search when neither ":" nor "->" comes.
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
      // In "case 1: case 2: x();" the first label has no statements; its block is closed at once
      // and the statements go to the block of the second.
      if (Is(Token(), "case") || Is(Token(), "default")) {
        CloseBlock(Scanner.TokenLine, false);
        continue;
      }
      // After an arrow exactly one statement or block belongs to the label; after a colon,
      // statements are read up to the next label or the "}" of the switch.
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
  // These tokens cannot begin a type, so the statement is read as an expression without trying a
  // declaration.
  if (Is(t, "new") || t.endsWith(QLatin1String(".new")) || Is(t, "++") || Is(t, "--") || Is(t, "(") || Is(t, "this") ||
      Is(t, "super")) {
    PassStatement(op);
    return;
  }
  // A leading name may be a type, a variable or a method. It is read as a type text first, and the
  // token after it then decides which kind of statement this is.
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
    // Whether or not a declaration was recognised, PassStatement then reads on to the ";", so a
    // rejected text does not leave the scanner in the middle of the statement.
    ParseLocalDeclaration(type, op);
    PassStatement(op);
  }
}

// Expects the type already read and the scanner on what follows it. An attribute is added only if
// a name follows and then ",", ";" or "="; otherwise it returns false, with the tokens read so far
// consumed.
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
  TAttribute *a = op->AddAttribute(name, tc);
  if (a) {
    ParseInitializer(a, generic, op);
    a->SetStatic(false);
    a->SetVisibility(viPublic);
    a->SetLineS(Scanner.TokenLine);
    a->SetSpalte(column);
  } else {
    // Without an attribute to hold it, the initial value is still read, for the classes it names,
    // up to the next declarator or the end of the statement.
    ParseExpression(op, {",", ";", "}"});
  }
  while (Is(Token(), ",") && !Aborted()) {
    GetNextToken();
    name = ReadDeclaratorName();
    type = declared;
    MoveArrayBrackets(name, type);
    if (TAttribute *b = op->AddAttribute(name, type == declared ? tc : NeedClassifier(GetImportName(type)))) {
      b->SetLineS(Scanner.LastTokenLine);
      ParseInitializer(b, generic, op);
    } else {
      ParseExpression(op, {",", ";", "}"});
    }
  }
  Scanner.ClearComment();
  return true;
}

// Looks among the locals, the parameters and the owner's own features; inherited attributes are
// not searched. A method of the same name does not count. op must not be null, but it may have no
// owner, as the temporary operations do.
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
  // A plain call such as "run()" names no class. In "Math.max(" the part before the dot may be
  // one, unless a variable has that name: "list.add(" with a local "list" asks for no classifier.
  if (dot > 0) {
    const QString first = text.left(dot);
    if (!IsKeyword(first) && IsNameToken(first) && !IsLocalOrAttribute(first, op))
      NeedClassifier(GetImportName(first));
  }
  ParseArguments(op);
  // Follows "a().b().c()": each round passes the dot and the name after it, and reads the
  // arguments if a "(" comes next.
  while (Is(Token(), ".") && !Aborted()) {
    GetNextToken();
    GetNextToken();
    if (Is(Token(), "("))
      ParseArguments(op);
  }
}

void TJavaParser::ResolveFirstPart(const QString &text) {
  // A string or character literal may contain a dot but is no qualified name.
  if (text.startsWith(QLatin1Char('"')) || text.startsWith(QLatin1Char('\'')))
    return;
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  if (dot > 0) {
    const QString first = text.left(dot);
    // Only the name is resolved; unlike ParseCallChain, this requests no classifier and does not
    // check for variables.
    if (!IsKeyword(first) && IsNameToken(first))
      GetImportName(first);
  }
}

void TJavaParser::ParseArguments(TOperation *op) {
  NestGuard guard(FNesting, Scanner.TokenLine);
  TOperation *target = op;
  std::unique_ptr<TOperation> temp;
  // Calls outside a method body have no operation. A temporary one then takes the locals found in
  // lambdas or blocks and is dropped on return.
  if (!target) {
    temp = std::make_unique<TOperation>(nullptr);
    target = temp.get();
  }
  GetNextToken();
  // A group of one name is a cast: the name is a type.
  const QString firstInside = Token();
  // Counts rounds of the loop, not tokens: a nested construct counts once. "(Foo)" gives 1 and
  // resolves Foo, "(a + b)" gives 3 and resolves nothing.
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
      // Passes "::" and the name after it, so the "new" of "Foo::new" is not taken for the start
      // of a creation.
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

// Starts on "new", or on a qualified token ending in ".new", and reads type arguments, type,
// dimensions, constructor arguments and a possible anonymous class body. What is created gets a
// classifier if its name can be a type.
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
      // Lives only for this call: the body is parsed for its blocks and the classes it names, and
      // the members are dropped with the object. It carries the name of the operation's parent.
      TClass anonymous(nullptr);
      anonymous.SetNameSilently(op ? op->Parentname() : QString());
      anonymous.Anonym = true;
      ParseClassBody(&anonymous);
      CloseBlock(Scanner.TokenLine, false);
      if (Is(Token(), "}"))
        GetNextToken();
    }
  } else if (Is(Token(), "(")) {
    Scanner.SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
  // The braces of an array creation, as in "new int[] {1, 2}", are passed whole.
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
    // An expression body ends where the surrounding argument list or statement goes on; that token
    // is left for the caller.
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
    // Checked before all other rules. Parenthesised groups are consumed whole by ParseArguments,
    // so a "," inside "f(a, b)" does not end the expression.
    if (IsOneOf(t, stops))
      break;
    if (Is(t, "::")) {
      // a method reference: its "new" or name creates and calls nothing here
      GetNextToken();
      if (!IsOneOf(Token(), stops))
        GetNextToken();
    } else if (Is(t, "new") || t.endsWith(QLatin1String(".new"))) {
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
      // A copy is needed: t refers to the current token, which the next call replaces.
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
  // The left edge follows from the depth alone: with an indent of 2, a block at depth 3 starts at
  // column 5.
  s.Left = (Depth - 1) * Settings.Indent + 1;
  s.Top = startLine;
  s.TopBottom = headLine;
  s.TopBottomRight = Scanner.LastTokenColumn;
  s.Depth = Depth;
  Filo.append(s);
}

void TJavaParser::CloseBlock(int lastLine, bool singleStatement) {
  // A close without an open block is ignored, and Depth is then left alone, so it cannot fall
  // below the number of open blocks.
  if (Filo.isEmpty())
    return;
  TJavaStructure s = Filo.takeLast();
  s.Right = s.Left;
  s.Bottom = s.BottomTop = lastLine;
  s.SingleStatement = singleStatement;
  // Blocks are recorded as they close, so inner ones come before the one that holds them.
  Structures.append(s);
  --Depth;
}
