#pragma once
// A forgiving recursive-descent parser over the Java scanner's tokens: the package, imports,
// classes and interfaces of a file with their members, documentation and lines go into the code
// model; method bodies are walked for local variables, local and anonymous classes, the types
// they name and the structure blocks of the text. What fits no rule is passed token by token.
#include "kivmodel/Model/TCodeParser.h"
#include "kivmodel/Model/TModelEntity.h"
#include "parsers/TJavaScanner.h"
#include "parsers/TJavaSettings.h"
#include "platform/StringList.h"
#include <QHash>
#include <QList>
#include <QSet>
#include <memory>
#include <vector>

class TClass;
class TClassifier;
class TInterface;
class TOperation;
class TAttribute;
class TUnitPackage;
class TLogicPackage;

// One structure block of the text: the nesting of class bodies, operations and control statements.
struct TJavaStructure {
  int Left = 0, Top = 0, Right = 0, Bottom = 0; // the text rectangle: columns and lines
  int TopBottom = 0;                            // the line on which the heading ends
  int TopBottomRight = 0;                       // the column where the token before the block begins
  int BottomTop = 0;                            // the foot line
  int Depth = 0;                                // 1 for the outermost
  bool SingleStatement = false;
};

// The classes of the packages a parse looked into, as entries "simple=package.simple". Each
// package's entries are shared, not copied: every file of a package looks into the same folders.
class TJavaImportClasses {
public:
  // One package's classes in one folder: the names of its class and source files without their
  // extension, in the folder's listing, which they keep alive. An entry is asked of them by its
  // parts, without a text of its own for every class of the folder.
  struct TPackage {
    QString Package;
    QStringList Listing;      // the file names the stems point into
    QList<QStringView> Stems; // in order, each once or more
    bool Holds(QStringView entry) const;
  };
  using TEntries = std::shared_ptr<const TPackage>;
  bool Contains(const QString &entry) const;
  QStringList toQStringList() const; // in name order
  void Add(const TEntries &entries) { FSets.append(entries); }
  void Clear() { FSets.clear(); }

private:
  QList<TEntries> FSets;
};

// What the parses of one import know about the unit's classifiers, looked at once each: the first
// classifier of every simple name (by its full name) and the names of their attributes.
struct TJavaUnitIndex {
  int Scanned = 0;
  QHash<QString, QString> Simple;
  QSet<QString> AttributeNames;
  // How far the unit's import lists (which only grow) were looked at for the JUnit assertions.
  int FullImportsSeen = 0, ClassImportsSeen = 0;
  bool JUnitImports = false;
  // The classes of a package in one folder (by folder and package), made again when the folder's
  // listing changed.
  struct TPackageClasses {
    QStringList Listing;   // the folder's file names these were made from
    bool HasFiles = false; // a class or source file is there (even one not taken)
    TJavaImportClasses::TEntries Entries;
  };
  QHash<std::pair<QString, QString>, TPackageClasses> PackageClasses;
  // The entries of one of the unit's import lists (which only grow) by their lower case, while
  // every entry is plain ASCII: those compare without case as their lower case does.
  struct TListEntries {
    int Seen = 0;
    bool Ascii = true;
    QSet<QString> Lower;
  };
  TListEntries FullImportEntries, ClassImportEntries;
  // The same for initial values, by their hash: many recur ("null", "0", "new ArrayList<>()").
  QHash<std::size_t, TCompactText> Values;
};

class TJavaParser : public TCodeParser {
public:
  // Reads the configuration's current values; call it on the thread that owns the configuration.
  explicit TJavaParser(bool aWithView);
  // With a snapshot taken earlier, for a parse on another thread.
  TJavaParser(bool aWithView, const TJavaSettings &aSettings);
  ~TJavaParser() override;

  void ParseStream(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM, const QString &filename,
                   bool inner, bool withoutNeedSource) override;

  const QString &Token() const { return Scanner.Token; }
  const QString &GetNextToken() { return Scanner.GetNextToken(); }

  // The fully qualified form of a type text as written, from the imports and the classes found
  // in the folders of the imported and own packages.
  QString GetImportName(const QString &Typ);
  // The classifier of a resolved name: from the model, from its source, or a placeholder.
  // TheClass: the kind wanted (TClass, TInterface) or null for any.
  TClassifier *NeedClassifier(const QString &CName, TModelEntityClass TheClass = nullptr);
  void CollectPackageClasses(const QString &Package);
  static bool IsKeyword(const QString &word);
  static bool IsNameToken(const QString &text);
  bool IsTypeName(const QString &text);

  TJavaSettings Settings;                                                     // the snapshot this parse reads
  std::shared_ptr<TJavaUnitIndex> Index = std::make_shared<TJavaUnitIndex>(); // shared by an import's parses
  TJavaScanner Scanner;
  StringList ClassImports;              // simple name = package
  StringList FullImports;               // "pkg." per on-demand import, "java.lang." last
  TJavaImportClasses UserImportClasses; // simple name = full name
  QHash<QString, QString> ImportCache;  // this parse's resolved names: simple name -> full name
  QHash<QString, QString> FResolved;    // every type text resolved in this parse -> its result
  QString Packagename;
  bool WithView;
  QList<TJavaStructure> Structures;
  int MaxDepth = 0;

private:
  bool Aborted() const;
  void ParseCompilationUnit();
  void ParseTypeDeclarations();
  bool HasJUnitImports();
  void AddUnitImports(StringList &list, TJavaUnitIndex::TListEntries &entries, const StringList &own);
  // What a run of modifiers held, as far as the parse asks: none, "static" alone, or more.
  struct TModifiers {
    int Count = 0;
    bool FirstStatic = false;
    void Add(const QString &word) {
      if (Count++ == 0)
        FirstStatic = word == QLatin1String("static");
    }
    bool None() const { return Count == 0; }
    bool StaticOnly() const { return Count == 1 && FirstStatic; }
  };
  TModifiers ReadModifiers();
  void ApplyModifiers(TModelEntity *e) const;
  QString ReadAnnotations(TClass *aClass);
  bool IsShown(bool inner) const;
  void ParseClass(int line, bool inner, const QString &outerName);
  void ParseClassBody(TClass *aClass);
  void ParseInterface(int line, bool inner, const QString &outerName);
  void ParseOperationHeading(TOperation *op, const QString &parentName, const QString &parentSimple,
                             const QString &type);
  TOperation *AddMemberOperation(TClassifier *owner, const QString &name, const QString &type, int line);
  void ParseOperationRest(TOperation *op, int line);
  void ParseFieldDeclarators(TClassifier *owner, QString name, QString type, int line, const QString &genericText);
  void ParseInitializer(TAttribute *a, const QString &genericText, TOperation *op);
  void SkipEnum();
  bool StartsRecord();
  void SkipToHeadingEnd();
  QList<TInterface *> ReadInterfaceList();
  bool ParseNestedDeclaration(int line, const QString &outerName);
  QString ReadDeclaratorName();

  void ParseBlock(TOperation *op);
  void ParseBody(TOperation *op, int first, int &last, bool &braced);
  void ParseOpenBody(TOperation *op, int first, int &last, bool &braced);
  void ParseBracedBlock(TOperation *op, int first);
  void ParseStatement(TOperation *op, bool inBlock);
  void ParseIf(TOperation *op, int first);
  void ParseFor(TOperation *op);
  void ParseTry(TOperation *op);
  void ParseSwitch(TOperation *op);
  void ParseExpressionStatement(TOperation *op);
  bool ParseLocalDeclaration(const QString &type, TOperation *op);
  void ParseCallChain(const QString &text, TOperation *op);
  void ParseArguments(TOperation *op);
  void ParseCreation(TOperation *op);
  void ParseLambdaBody(TOperation *op);
  // Reads an expression up to one of the stop tokens at its own level, which stays current.
  void ParseExpression(TOperation *op, std::initializer_list<const char *> stops);
  void PassStatement(TOperation *op); // the rest of a statement and its ";"
  void ResolveFirstPart(const QString &text);
  bool IsLocalOrAttribute(const QString &name, TOperation *op) const;

  // The one copy of an initial value's text.
  const TCompactText &SharedValue(QStringView text);
  void OpenBlock(int startLine, int headLine);
  void CloseBlock(int lastLine, bool singleStatement);

  TClassifier *MakePlaceholder(const QString &name, TModelEntityClass TheClass);
  bool NeedSource(const QString &simpleName, const QString &package);
  TClassifier *FindBySimpleName(const QString &name);
  void SyncIndex();
  void Orphan(TClassifier *c); // a classifier made but not added to the unit: freed with the parser

  TObjectModel *FOM = nullptr;
  TLogicPackage *FRoot = nullptr;
  TUnitPackage *FUnit = nullptr;
  QString FFilename, FSourcepath;
  bool FInner = false;
  bool FWithoutNeedSource = false;
  bool ModAbstract = false, ModStatic = false, ModFinal = false;
  bool ModAccessWord = false; // the modifiers named an access: public, protected or private
  TVisibility ModVisibility = viPublic;
  int ScopeDepth = 0;
  int Depth = 0;
  int FNesting = 0; // recursion depth of nested constructs, bounded against hostile input
  QList<TJavaStructure> Filo;
  std::vector<std::unique_ptr<TClassifier>> FOrphans;
  std::vector<std::unique_ptr<TOperation>> FTempOps;
  bool FJUnitImports = false;
  // The comment texts given to this file's members, by their hash: overloads and the names of one
  // declaration often carry the same comment, which they then share.
  const TCompactText &SharedComment(const QString &comment);
  QHash<std::size_t, TCompactText> FComments;
};
