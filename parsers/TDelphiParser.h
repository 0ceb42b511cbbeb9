#pragma once
#include <QHash>
#include <QSet>
// A recursive-descent parser over the Pascal scanner's tokens: programs, libraries and units
// with their sections, uses clauses, types, classes, interfaces, members and routine headings go
// into the code model with the lines the class editor needs; statements are only delimited.
#include "kivmodel/Model/TCodeParser.h"
#include "kivmodel/Model/TModelEntity.h"
#include "parsers/TDelphiScanner.h"
#include <QByteArray>
#include <atomic>
#include <memory>

class TClass;
class TClassifier;
class TInterface;
class TOperation;
class TAttribute;
class TProperty;
class TUnitPackage;
class TLogicPackage;

class EDelphiParserError : public Exception {
public:
  using Exception::Exception;
};

// Ends a parse whose abort flag was set; no message of the parse.
class EDelphiParseAborted : public Exception {
public:
  using Exception::Exception;
};

class TDelphiParser : public TCodeParser {
public:
  TDelphiParser();
  ~TDelphiParser() override;

  void ParseStream(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM, const QString &filename,
                   bool inner, bool withoutNeedSource) override;
  // AModel must be a TLogicPackage; GlobalDefines may be null.
  void ParseStreamWithDefines(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM,
                              StringList *GlobalDefines, const QString &Filename);

  const QString &Token() const { return Scanner->Token; }
  const QString &lToken() const { return Scanner->lToken; }
  // Advances by one token. The comment written in front of a token stays with that token, so that
  // a declaration takes the comment above it, not the one above the look-ahead token.
  const QString &GetNextToken() {
    FTokenComment.swap(FNextComment);
    if (!FNextComment.isEmpty())
      FNextComment.truncate(0); // keeps the buffer, which the scanner's next comment reuses
    const QString &t = Scanner->GetNextToken();
    if (!Scanner->Comment.isEmpty())
      FNextComment.swap(Scanner->Comment);
    return t;
  }

  // The name after "unit", "program" or "library" ("System.Classes"); for a program without
  // heading its file's name without the extension; empty for a file that is none of them.
  const QString &HeadingName() const { return FUnitName; }

  int CountClasses = 0;
  int StopLine = 0; // the line a parse that failed names in its message
  // Set from another thread, it ends the parse at its next declaration with EDelphiParseAborted.
  const std::atomic<bool> *AbortFlag = nullptr;
  std::unique_ptr<TDelphiScanner> Scanner;

protected:
  const QString &NextToken() const { return Scanner->NextToken; }
  bool SkipToken(const QString &str);
  bool SkipPair(const QString &open, const QString &close) {
    return Scanner->SkipPairWith(open, close, [this] { GetNextToken(); });
  }
  static bool IsCallingConvention(const QString &s);
  static bool IsRoutineDirective(const QString &s);
  static bool IsHintDirective(const QString &s);
  static bool IsDirective(const QString &s);
  static bool IsAssignment(const QString &s);
  void Mark();
  void Reset();

  QByteArray FStream;
  TDelphiScanner::TState FMark{};
  QString FMarkTokenComment, FMarkNextComment;
  TObjectModel *FOM = nullptr;
  TUnitPackage *FUnit = nullptr;
  QString FComment;      // the pending comment, for the next recorded unit, class, method or property
  QString FTokenComment; // the comment in front of the current token
  QString FNextComment;  // the comment in front of the look-ahead token
  QString FFilename;
  QString FSourcepath;

private:
  void PassHeadingEnd();
  void CheckUnitEnd(bool inMainBlock);
  bool TextHasFinalEnd() const;
  int TextEndLine() const;
  QString WhereText(int line, const QString &token) const;
  void ParseProgram();
  static bool StartsProgramBody(const QString &word);
  void ParseHeadlessProgram();
  void ParseProgramBody();
  void ParseLibrary();
  void ParseUnit();
  void ParseInterfaceSection();
  void ParseImplementationSection();
  void ParseProgramBlock();
  void ParseLabelSection();
  void ParseConstSection(bool inClass = false);
  void ParseVarSection();
  void ParseResourcestringSection();
  void ParseUses(TVisibility visibility, bool load);
  void ParseRoutineImplementation();
  void ParseTypeSection(TVisibility visibility);
  void ParseNestedTypeSection(TVisibility visibility);
  void ParseClassBody(TClass *C);
  void ParseInterfaceBody(TInterface *I);
  void ParseFieldDeclaration(TAttribute *A, TVisibility V, TClass *C, bool isStatic);
  QString ReadPropertyName();
  void ParsePropertyDeclaration(TProperty *P, TVisibility V);
  void ParseRoutineHeading(TOperation *O, TVisibility V);
  bool PassRoutineDirectives(TOperation *O, bool publicIsDirective);
  void PassVariableDirectives();
  bool PassGenericParameters(int *count = nullptr, QStringList *names = nullptr);
  bool PassBrackets();
  void PassGenericKeyword();
  void PassExternalName();
  bool IsMethodResolution();
  QString ReadDottedName();
  void ParseParameterList(TOperation *O);
  void ParseResultType(TOperation *O);
  TClassifier *ParseTypeReference();
  void SkipRecord(bool semicolonDue);
  void SkipTypeUntilSemicolon();
  void SkipHeadingInSection();
  void SkipUntilSemicolon(bool passPairs);
  void PassUntilSemicolon(bool passPairs);
  void PassHintDirectives();
  // At the first token of a declaration: the comment in front of it becomes the pending comment.
  void StartDeclaration();
  QString TakeDescription();
  TClassifier *LookupType(const QString &text);
  TClass *LookupAncestor(const QString &name, int arity = 0);
  TInterface *LookupInterface(const QString &name, int arity = 0);
  bool OwnClassifier(const TClassifier *c) const;
  // A class or interface of this file whose name another file's class of the model holds
  // already goes by its unit's name in front ("Unit.TName"), so that both are kept apart.
  QString QualifiedName(const QString &name) const;
  static QString FileUnitName(const QString &path);
  QString UnitNameOf(const QString &path) const;
  static bool ReadsBefore(const QString &path, const QString &other);
  TClassifier *FromUsedUnits(const QString &name, TModelEntityClass kind) const;
  template <class T> T *OwnQualified(const QString &name);
  template <class T> bool NameBesideOthers(const QString &name, T *&c, QString &made);
  template <class T>
  void ParseClassifierType(const QString &name, const QStringList &parameters, int line, TVisibility visibility,
                           bool recorded);
  static QString Decorated(const QString &name, const QStringList &parameters);
  TClassifier *OwnKin(const QString &name, int arity) const;
  TClassifier *FindInUnit(const QString &text, TModelEntityClass kind) const;
  [[noreturn]] void Fail(const QString &text) const;
  void CheckAbort() const {
    if (AbortFlag && AbortFlag->load(std::memory_order_relaxed))
      throw EDelphiParseAborted(QStringLiteral("aborted"));
  }
  QString SourceContext(int maxChars) const;

  TLogicPackage *FRoot = nullptr;
  QString FUnitName;
  QSet<QString> FQualified; // lower-case names this parse gave their unit's name
  QStringList FUsedUnits;   // the units of the uses clauses read so far, in their order
  // The generic classes and interfaces this parse declared, by lower-case name: one a count of
  // type parameters, with the name it goes by beside another of its name.
  struct TKin {
    int Arity;
    TClassifier *Type;
    QString Decorated;
  };
  QHash<QString, QList<TKin>> FKin;
  int FBlockDepth = 0;
  int FNesting = 0;         // depth of nested parses of used units
  int FNestedTypes = 0;     // depth of type sections inside class bodies: read, not recorded
  int FDeclarationLine = 0; // where the declaration being read began
};
