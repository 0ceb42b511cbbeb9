#include "parsers/TDelphiParser.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TDataType.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"

namespace {
inline bool Is(const QString &s, const char *word) { return s == QLatin1String(word); }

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
  static const char *const words[] = {"register", "pascal", "cdecl", "stdcall", "safecall",
                                      "assembler", "export", "local", "varargs"};
  for (const char *w : words)
    if (Is(s, w))
      return true;
  return false;
}

bool TDelphiParser::IsRoutineDirective(const QString &s) {
  return Is(s, "overload") || Is(s, "near") || Is(s, "far");
}

bool TDelphiParser::IsHintDirective(const QString &s) {
  return Is(s, "platform") || Is(s, "deprecated") || Is(s, "library");
}

bool TDelphiParser::IsAssignment(const QString &s) {
  return Is(s, ":=") || Is(s, "+=") || Is(s, "-=") || Is(s, "*=") || Is(s, "/=");
}

void TDelphiParser::Mark() { FMark = Scanner->SaveState(); }

void TDelphiParser::Reset() { Scanner->RestoreState(FMark); }

void TDelphiParser::Fail(const QString &text) const { throw EDelphiParserError(text); }

QString TDelphiParser::SourceContext(int maxChars) const {
  const QChar *p = Scanner->CurrPos;
  int n = 0;
  while (n < maxChars && p[n].unicode() != 0)
    ++n;
  return QString(p, n);
}

void TDelphiParser::TakeComment() {
  if (!Scanner->Comment.isEmpty()) {
    FComment = Scanner->Comment;
    Scanner->Comment.clear();
  }
}

QString TDelphiParser::TakeDescription() {
  TakeComment();
  QString c = FComment;
  FComment.clear();
  return c;
}

void TDelphiParser::ParseStream(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM,
                                const QString &filename, bool inner, bool withoutNeedSource) {
  ParseStreamWithDefines(std::move(AStream), AModel, AOM, nullptr, filename);
}

void TDelphiParser::ParseStreamWithDefines(TSourceStream AStream, TAbstractPackage *AModel,
                                           TObjectModel *AOM, StringList *GlobalDefines,
                                           const QString &Filename) {
  FStream = CopyToMemory(std::move(AStream));
  Scanner->Init(&FStream, GlobalDefines);
  FRoot = dynamic_cast<TLogicPackage *>(AModel);
  if (!FRoot)
    throw EDelphiParserError(QStringLiteral("TDelphiParser: the model must be a logic package"));
  FFilename = Filename;
  QString f = Filename;
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  FSourcepath = f.left(f.lastIndexOf(QLatin1Char('/')) + 1);
  FModel = AModel;
  FOM = AOM;
  GetNextToken();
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
}

void TDelphiParser::ParseProgram() {
  GetNextToken();
  if (Token().isEmpty())
    return;
  FUnitName = Token();
  FUnit->Documentation()->Description = TakeDescription();
  SkipToken(QStringLiteral(";"));
  if (Is(lToken(), "uses")) {
    Mark();
    ParseUses(viPublic, false);
    Reset();
    ParseUses(viPublic, true);
  }
  ParseProgramBlock();
}

void TDelphiParser::ParseLibrary() {
  GetNextToken();
  if (Token().isEmpty())
    return;
  FUnitName = Token();
  FUnit->Documentation()->Description = TakeDescription();
  SkipToken(QStringLiteral(";"));
  if (Is(lToken(), "uses"))
    ParseUses(viPublic, true);
}

void TDelphiParser::ParseUnit() {
  GetNextToken();
  if (Token().isEmpty())
    return;
  FUnitName = Token();
  FUnit->Documentation()->Description = TakeDescription();
  SkipToken(QStringLiteral(";"));
  if (Is(lToken(), "interface"))
    ParseInterfaceSection();
  const int L1 = Scanner->TokenLine;
  if (Is(lToken(), "implementation"))
    ParseImplementationSection();
  const int end = Scanner->TokenLine;
  for (TModelEntity *e : FUnit->Classifiers()) {
    auto *c = static_cast<TClassifier *>(e);
    c->StartImplementationLine = L1;
    c->EndImplementationLine = end;
  }
}

void TDelphiParser::SkipUntilSemicolon(bool passPairs) {
  GetNextToken();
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
  while (!Token().isEmpty() && (IsCallingConvention(lToken()) || IsRoutineDirective(lToken()) ||
                                IsHintDirective(lToken()) || Is(lToken(), "forward"))) {
    GetNextToken();
    if (Is(Token(), ";"))
      GetNextToken();
  }
}

void TDelphiParser::ParseInterfaceSection() {
  GetNextToken();
  if (Is(lToken(), "uses"))
    ParseUses(viPublic, false);
  while (!Token().isEmpty() && !Is(lToken(), "implementation")) {
    const QString &t = lToken();
    if (Is(t, "type"))
      ParseTypeSection(viPublic);
    else if (Is(t, "const"))
      ParseConstSection();
    else if (Is(t, "var"))
      ParseVarSection();
    else if (Is(t, "resourcestring"))
      ParseResourcestringSection();
    else if (Is(t, "procedure") || Is(t, "function"))
      SkipHeadingInSection();
    else
      Fail(FUnitName + QStringLiteral(" : Parse Interface Section: Token:") + Token() +
           QStringLiteral(" Next:") + NextToken());
  }
}

void TDelphiParser::ParseImplementationSection() {
  GetNextToken();
  if (Is(lToken(), "uses"))
    ParseUses(viPrivate, false);
  while (!Token().isEmpty()) {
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
    } else if (Is(t, "procedure") || Is(t, "function") || Is(t, "constructor") ||
               Is(t, "destructor") || Is(t, "class")) {
      if (Is(t, "class"))
        GetNextToken();
      ParseRoutineImplementation();
    } else {
      Fail(FUnitName + QStringLiteral(" : ParseImplementation: Token:") + Token() +
           QStringLiteral(" Next:") + NextToken());
    }
  }
}

void TDelphiParser::ParseProgramBlock() {
  if (++FBlockDepth > kMaxBlockDepth) {
    FBlockDepth = 0;
    Fail(FUnitName + QStringLiteral(": Parseprogramblock: nesting too deep"));
  }
  while (!Token().isEmpty() && !Is(lToken(), "begin") && !Is(lToken(), "asm")) {
    const QString &t = lToken();
    if (Is(t, "label")) {
      ParseLabelSection();
    } else if (Is(t, "type")) {
      ParseTypeSection(viPrivate);
    } else if (Is(t, "const")) {
      ParseConstSection();
    } else if (Is(t, "var")) {
      ParseVarSection();
    } else if (Is(t, "resourcestring")) {
      ParseResourcestringSection();
    } else if (Is(t, "procedure") || Is(t, "function") || Is(t, "constructor") ||
               Is(t, "destructor") || Is(t, "class")) {
      if (Is(t, "class"))
        GetNextToken();
      ParseRoutineImplementation();
    } else {
      Fail(FUnitName + QStringLiteral(": Parseprogramblock: Token:") + Token() +
           QStringLiteral(" Next:") + NextToken() + QStringLiteral(" Context:") + SourceContext(200));
    }
  }
  if (Is(lToken(), "begin") || Is(lToken(), "asm"))
    SkipPair(QStringLiteral("begin"), QStringLiteral("end"));
  --FBlockDepth;
}

void TDelphiParser::ParseLabelSection() {
  SkipUntilSemicolon(false);
  GetNextToken();
}

void TDelphiParser::ParseConstSection() {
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
  }
}

void TDelphiParser::ParseVarSection() {
  GetNextToken();
  while (Is(NextToken(), ":") || Is(NextToken(), ",")) {
    GetNextToken();
    while (!Token().isEmpty() && !Is(Token(), ";")) {
      if (Is(lToken(), "procedure") || Is(lToken(), "function")) {
        ParseRoutineHeading(nullptr, viPrivate);
        if (!Is(Token(), "="))
          break;
      } else if (Is(lToken(), "record")) {
        SkipRecord(false);
        break;
      } else {
        GetNextToken();
      }
    }
    if (Is(Token(), ";"))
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
    const QString unitName = Token();
    QString fileName = unitName;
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
        auto nested = std::make_unique<TDelphiParser>();
        nested->NeedPackage = NeedPackage;
        nested->FNesting = FNesting + 1;
        try {
          if (nested->FNesting > kMaxNesting)
            throw EDelphiParserError(unitName + QStringLiteral(": used units nest too deep"));
          nested->ParseStreamWithDefines(std::move(stream), FModel, FOM, nullptr, QString());
        } catch (const std::exception &e) {
          ImportErrorMsg(QString::fromUtf8(e.what()));
        }
      }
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
  if (!Is(NextToken(), ".")) {
    SkipUntilSemicolon(true);
    GetNextToken();
  } else {
    cls = dynamic_cast<TClass *>(FUnit->FindClassifier(Token(), ClassOf<TClass>(), false));
    if (cls) {
      cls->Pathname = FFilename;
      if (cls->StartImplementationLine == -1)
        cls->StartImplementationLine = Scanner->TokenLine;
    }
    TOperation temp(nullptr);
    GetNextToken();
    GetNextToken();
    temp.SetNameSilently(Token());
    const int L = Scanner->TokenLine;
    GetNextToken();
    if (Is(Token(), "("))
      ParseParameterList(&temp);
    if (Is(Token(), ":"))
      ParseResultType(&temp);
    if (Is(Token(), ";"))
      GetNextToken();
    if (cls && (op = cls->FindOperation(&temp))) {
      TakeComment();
      QString &d = op->Documentation()->Description;
      if (!d.isEmpty())
        d += QStringLiteral("\r\n");
      d += FComment;
      FComment.clear();
      op->ImplementationStartLine = L;
      op->hasSourceCode = true;
    }
  }
  while (!Token().isEmpty() && (IsCallingConvention(lToken()) || IsRoutineDirective(lToken()))) {
    GetNextToken();
    if (Is(Token(), ";"))
      GetNextToken();
  }
  if (Is(lToken(), "external")) {
    GetNextToken();
    while (!Token().isEmpty() && !Is(Token(), ";") && !Is(lToken(), "name"))
      GetNextToken();
    if (Is(lToken(), "name")) {
      GetNextToken();
      GetNextToken();
      while (Is(Token(), "+")) {
        GetNextToken();
        GetNextToken();
      }
    }
    if (Is(Token(), ";"))
      SkipToken(QStringLiteral(";"));
    while (!Token().isEmpty() && IsCallingConvention(lToken())) {
      GetNextToken();
      if (Is(Token(), ";"))
        GetNextToken();
    }
  } else if (Is(lToken(), "forward")) {
    SkipToken(QStringLiteral(";"));
  } else {
    ParseProgramBlock();
    if (op)
      op->ImplementationEndLine = Scanner->TokenLine;
    if (Is(Token(), ";"))
      GetNextToken();
    if (cls)
      cls->EndImplementationLine = Scanner->TokenLine;
  }
}

// ---- types, class members, routine headings

TClassifier *TDelphiParser::LookupType(const QString &text) {
  TUnitPackage *unknown = FOM ? FOM->UnknownPackage() : nullptr;
  TClassifier *c = FUnit->FindClassifier(text, nullptr, false);
  if (!c && unknown)
    c = unknown->FindClassifier(text, nullptr, false);
  if (!c && unknown)
    c = unknown->AddDatatype(text.isEmpty() ? QStringLiteral("Unidentified datatype") : text);
  return c;
}

TClass *TDelphiParser::LookupAncestor(const QString &name) {
  TUnitPackage *unknown = FOM->UnknownPackage();
  auto *c = dynamic_cast<TClass *>(FUnit->FindClassifier(name, ClassOf<TClass>(), false));
  if (!c)
    c = dynamic_cast<TClass *>(unknown->FindClassifier(name, ClassOf<TClass>(), false));
  if (!c) {
    c = unknown->MakeClass(name, QString());
    unknown->AddClass(c);
  }
  return c;
}

TInterface *TDelphiParser::LookupInterface(const QString &name) {
  TUnitPackage *unknown = FOM->UnknownPackage();
  auto *i = dynamic_cast<TInterface *>(FUnit->FindClassifier(name, ClassOf<TInterface>(), false));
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
  GetNextToken();
  while (Is(NextToken(), "=")) {
    const QString name = Token();
    const int L = Scanner->TokenLine;
    TakeComment();
    GetNextToken();
    GetNextToken();
    if (Is(lToken(), "packed"))
      GetNextToken();
    const QString &t = lToken();
    if (Is(t, "class") && !Is(NextToken().toLower(), "of")) {
      auto *c = dynamic_cast<TClass *>(FUnit->FindClassifier(name, ClassOf<TClass>(), false));
      if (!c || c->Owner() != FUnit) {
        c = FUnit->MakeClass(name, FFilename);
        c->SetIsVisible(true);
        c->SetLineS(L);
        c->SetLineSE(L);
        FUnit->AddClass(c);
      }
      c->SetVisibility(visibility);
      ParseClassBody(c);
    } else if (Is(t, "class")) {
      SkipUntilSemicolon(false);
      GetNextToken();
    } else if (Is(t, "interface") || Is(t, "dispinterface")) {
      auto *i = dynamic_cast<TInterface *>(FUnit->FindClassifier(name, ClassOf<TInterface>(), false));
      if (!i || i->Owner() != FUnit) {
        i = FUnit->MakeInterface(name, QString());
        i->SetIsVisible(true);
        FUnit->AddInterface(i);
      }
      i->SetVisibility(visibility);
      ParseInterfaceBody(i);
    } else if (Is(t, "(") || Is(t, "set") || Is(t, "array") || Is(NextToken(), "..")) {
      if (!FUnit->FindClassifier(name, nullptr, false))
        FUnit->AddDatatype(name);
      SkipUntilSemicolon(false);
      GetNextToken();
    } else if (Is(t, "record")) {
      if (TClassifier *c = FUnit->FindClassifier(name, nullptr, false); c && !dynamic_cast<TDataType *>(c))
        Fail(QStringLiteral("Invalid class typecast"));
      else if (!c)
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
      if (!FUnit->FindClassifier(name, nullptr, false))
        FUnit->AddDatatype(name);
      SkipUntilSemicolon(true);
      GetNextToken();
    }
  }
}

void TDelphiParser::PassHintDirectives() {
  while (!Token().isEmpty() && IsHintDirective(lToken()))
    GetNextToken();
}

void TDelphiParser::ParseClassBody(TClass *C) {
  C->Documentation()->Description = TakeDescription();
  GetNextToken();
  if (Token().isEmpty())
    return;
  if (Is(lToken(), "abstract")) {
    C->SetIsAbstract(true);
    GetNextToken();
  }
  if (Is(Token(), "(")) {
    GetNextToken();
    C->SetAncestor(LookupAncestor(Token()));
    GetNextToken();
    while (Is(Token(), ",")) {
      GetNextToken();
      TInterface *i = LookupInterface(Token());
      C->AddImplements(i);
      C->ViewImplements(i);
      GetNextToken();
    }
    SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
  if (Is(Token(), ";")) {
    GetNextToken();
    return;
  }
  ++CountClasses;
  TVisibility visibility = viPublic;
  while (!Token().isEmpty() && !Is(lToken(), "end")) {
    const QString &t = lToken();
    if (Is(t, "private")) {
      C->PrivateLine = Scanner->TokenLine;
      GetNextToken();
      visibility = viPrivate;
    } else if (Is(t, "protected")) {
      C->ProtectedLine = Scanner->TokenLine;
      GetNextToken();
      visibility = viProtected;
    } else if (Is(t, "public")) {
      C->PublicLine = Scanner->TokenLine;
      GetNextToken();
      visibility = viPublic;
    } else if (Is(t, "published")) {
      GetNextToken();
      visibility = viPublished;
    } else if (Is(t, "strict") && (Is(NextToken().toLower(), "private") || Is(NextToken().toLower(), "protected"))) {
      const bool isPrivate = Is(NextToken().toLower(), "private");
      (isPrivate ? C->PrivateLine : C->ProtectedLine) = Scanner->TokenLine;
      GetNextToken();
      GetNextToken();
      visibility = isPrivate ? viPrivate : viProtected;
    } else if (Is(t, "function") || Is(t, "procedure") || Is(t, "constructor") ||
               Is(t, "destructor") || Is(t, "class")) {
      if (Is(t, "class"))
        GetNextToken();
      TakeComment();
      ParseRoutineHeading(C->AddOperation(NextToken(), nullptr), visibility);
    } else if (Is(t, "property")) {
      TakeComment();
      if (TProperty *p = C->AddProperty(NextToken()))
        ParsePropertyDeclaration(p, visibility);
    } else {
      TAttribute *a = C->AddAttribute(Token(), nullptr);
      if (!a)
        Fail(FUnitName + QStringLiteral(": Bad attribute:") + SourceContext(1));
      ParseFieldDeclaration(a, visibility, C);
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

void TDelphiParser::ParseInterfaceBody(TInterface *I) {
  GetNextToken();
  if (Token().isEmpty())
    return;
  if (Is(Token(), "(")) {
    GetNextToken();
    I->SetAncestor(LookupInterface(Token()));
    SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
  if (Is(Token(), ";")) {
    GetNextToken();
    return;
  }
  while (!Token().isEmpty() && !Is(lToken(), "end")) {
    if (Is(lToken(), "procedure") || Is(lToken(), "function")) {
      TakeComment();
      ParseRoutineHeading(I->AddOperation(NextToken(), nullptr), viPublic);
    } else {
      GetNextToken();
    }
  }
  if (Is(lToken(), "end"))
    SkipToken(QStringLiteral(";"));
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

void TDelphiParser::ParseFieldDeclaration(TAttribute *A, TVisibility V, TClass *C) {
  QList<TAttribute *> attrs{A};
  A->SetVisibility(V);
  const int line = Scanner->TokenLine;
  A->SetLineS(line);
  while (Is(NextToken(), ",")) {
    GetNextToken();
    GetNextToken();
    if (TAttribute *b = C->AddAttribute(Token(), nullptr)) {
      b->SetVisibility(V);
      b->SetLineS(line);
      attrs.append(b);
    }
  }
  if (!Is(NextToken(), ":"))
    Fail(FUnitName + QStringLiteral(": Bad attribute:") + SourceContext(1));
  GetNextToken();
  GetNextToken();
  TClassifier *T = ParseTypeReference();
  for (TAttribute *a : attrs) {
    a->SetTypeClassifier(T);
    a->SetLineE(Scanner->TokenLine);
  }
  if (Is(Token(), ";"))
    GetNextToken();
}

void TDelphiParser::ParsePropertyDeclaration(TProperty *P, TVisibility V) {
  P->SetVisibility(V);
  P->Documentation()->Description = TakeDescription();
  while (!NextToken().isEmpty() && !Is(NextToken(), ":") && !Is(NextToken(), ";")) {
    GetNextToken();
    if (Is(Token(), "[")) {
      while (!Token().isEmpty() && !Is(Token(), "]"))
        GetNextToken();
      if (Is(NextToken(), ";"))
        break;
    }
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
}

TClassifier *TDelphiParser::ParseTypeReference() {
  QString text;
  auto append = [&text](const QString &s) {
    if (!text.isEmpty())
      text += QLatin1Char(' ');
    text += s;
  };
  while (!Token().isEmpty() && !Is(Token(), ";") && !Is(Token(), ")") && !Is(Token(), "=") &&
         !Is(lToken(), "end")) {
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
      a += QLatin1Char(' ') + Token();
      GetNextToken();
      append(a);
    } else if (Is(lToken(), "record")) {
      SkipRecord(false);
      return nullptr;
    } else {
      append(Token());
      GetNextToken();
    }
  }
  return LookupType(text);
}

void TDelphiParser::ParseRoutineHeading(TOperation *O, TVisibility V) {
  const QString keyword = lToken();
  if (O) {
    O->Documentation()->Description = TakeDescription();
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
  do
    GetNextToken();
  while (!Token().isEmpty() && !Is(Token(), "(") && !Is(Token(), ";") && !Is(Token(), ":"));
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
  while (!Token().isEmpty() &&
         (Is(Token(), ";") || Is(lToken(), "of") || (Is(NextToken(), ";") && !Is(lToken(), "end")))) {
    if (Is(Token(), ";")) {
      GetNextToken();
      PassHintDirectives();
    }
    const QString &t = lToken();
    if (Token().isEmpty()) {
      break;
    } else if (IsCallingConvention(t) || Is(t, "virtual") || Is(t, "override") || Is(t, "dynamic") ||
               Is(t, "overload") || Is(t, "reintroduce")) {
      GetNextToken();
      GetNextToken();
    } else if (Is(t, "abstract")) {
      if (O)
        O->SetIsAbstract(true);
      GetNextToken();
      GetNextToken();
    } else if (Is(t, "message")) {
      SkipUntilSemicolon(false);
    } else if (Is(t, "of") && NextToken().compare(QLatin1String("object"), Qt::CaseInsensitive) == 0) {
      GetNextToken();
      GetNextToken();
    } else if (Is(NextToken(), ";") && !Is(t, "end") && !Is(Token(), ";")) {
      // a directive this parser does not know (static, inline, final...): passed with its ";"
      GetNextToken();
      GetNextToken();
    } else if (Is(t, "of")) {
      GetNextToken();
    }
  }
  if (Is(Token(), ";"))
    GetNextToken();
}

void TDelphiParser::ParseParameterList(TOperation *O) {
  QList<TParameter *> pending;
  int depth = 0;
  GetNextToken();
  while (!Token().isEmpty() && !(Is(Token(), ")") && depth == 0)) {
    if (Is(NextToken(), ",") || Is(NextToken(), ":")) {
      if (TParameter *p = O->AddParameter(Token()))
        pending.append(p);
    } else if (Is(Token(), "(")) {
      ++depth;
    } else if (Is(Token(), ")")) {
      --depth;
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
    text += Token();
    GetNextToken();
  }
  if (IsCallingConvention(lToken()))
    GetNextToken();
  if (!text.isEmpty()) {
    TClassifier *c = FUnit->FindClassifier(text, nullptr, false);
    if (!c)
      c = FOM->UnknownPackage()->FindClassifier(text, nullptr, false);
    if (!c)
      c = FOM->UnknownPackage()->AddDatatype(text);
    O->SetReturnValue(c);
  }
  GetNextToken();
}
