// The Java parser's type resolution: which words name types, the import a type name stands for,
// the classes of a package, and the classifiers the model gets for them.
#include "parsers/TJavaParser.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "parsers/FolderFiles.h"
#include "util/Paths.h"
#include "util/Text.h"
#include <QSet>
#include <algorithm>

namespace {
// Besides the reserved words, the table holds the literals true, false and null, so none of these
// passes as a name either.
const char *const kKeywords[] = {
    "abstract", "assert",    "boolean",   "break",  "byte",     "case",  "catch",      "char",         "class",
    "const",    "continue",  "default",   "do",     "double",   "else",  "enum",       "extends",      "false",
    "final",    "finally",   "float",     "for",    "goto",     "if",    "implements", "import",       "instanceof",
    "int",      "interface", "long",      "native", "new",      "null",  "package",    "private",      "protected",
    "public",   "return",    "short",     "static", "strictfp", "super", "switch",     "synchronized", "this",
    "throw",    "throws",    "transient", "true",   "try",      "void",  "volatile",   "while"};
} // namespace

bool TJavaParser::IsKeyword(const QString &word) {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char *w : kKeywords)
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  // The length test spares the hash lookup for a text that cannot match. Its bounds are those of
  // the table, from "do" and "if" to "synchronized", so a longer word added there needs a higher
  // upper bound here.
  return word.size() >= 2 && word.size() <= 12 && words.contains(word);
}

// Judges by characters alone whether a text can be a name or a type. A blank, a comma or a
// question mark is let through only after the first "<", so "Map<String, ?>" passes while "a b"
// and "a." do not.
bool TJavaParser::IsNameToken(const QString &text) {
  const qsizetype lt = text.indexOf(QLatin1Char('<'));
  int units = 0;
  if (lt == 0 || text.isEmpty() || !TJavaScanner::IsIdentStartAt(text.constData(), units))
    return false;
  for (qsizetype i = units; i < text.size(); i += units) {
    if (TJavaScanner::IsIdentPartAt(text.constData() + i, units))
      continue;
    // The punctuation let through below is one UTF-16 unit long, so the loop must step by one
    // whatever the failed test left in units.
    units = 1;
    const char16_t c = text[i].unicode();
    if (c != u'.' && c != u'<' && c != u'>' && c != u'[' && c != u']' &&
        !(lt >= 0 && i > lt && (c == u' ' || c == u',' || c == u'?')))
      return false;
  }
  if (text.endsWith(QLatin1Char('.')))
    return false;
  // Only the whole text is compared: a keyword that is just a part of it, as in "List<int>", does
  // not refuse it.
  return !IsKeyword(text);
}

// The simple types are asked first because those that are keywords too would be refused by the
// next test. Any other word counts as a type unless an attribute in the index bears that name.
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
  // Each classifier is looked at once, with the features it has at that moment. Attributes it
  // gains later are not picked up by this loop.
  for (; x.Scanned < all.size(); ++x.Scanned) {
    auto *c = static_cast<TClassifier *>(all[x.Scanned]);
    // The key stands in the characters of the full name, which the entry's value holds alive.
    const QString &full = c->Name();
    // Without a dot lastIndexOf gives -1 and the key starts at 0; for "a.b.C" it starts at 4 and
    // is "C".
    const qsizetype from = full.lastIndexOf(QLatin1Char('.')) + 1;
    const QString simple = QString::fromRawData(full.constData() + from, full.size() - from);
    // The first classifier with a simple name keeps it. Replacing the value would leave the old
    // key pointing into a full name that the entry no longer holds alive.
    if (!x.Simple.contains(simple))
      x.Simple.insert(simple, full);
    for (TModelEntity *f : c->Features())
      if (f->InheritsFrom(ClassOf<TAttribute>()))
        x.AttributeNames.insert(f->Name());
  }
}

// Puts the full name in front of a type text and keeps its brackets, ellipsis and type arguments
// as written. If Map resolves to java.util.Map, "Map<K, V>" becomes "java.util.Map<K, V>". Empty
// texts, simple types and names that resolve to nothing come back unchanged.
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
  // Bracket and ellipsis are cut in two steps that keep their order: "Foo...[]" first gives the
  // suffix "[]", then "...[]", and leaves the name "Foo".
  if (const qsizetype br = name.indexOf(QLatin1Char('[')); br >= 0) {
    suffix = name.mid(br);
    name.truncate(br);
  }
  if (const qsizetype dots = name.indexOf(QLatin1String("...")); dots >= 0) {
    suffix = name.mid(dots) + suffix;
    name.truncate(dots);
  }
  // Typ is used here, not name, so that "String[]" keeps its brackets and gives
  // "java.lang.String[]".
  if (name == QLatin1String("String"))
    return QStringLiteral("java.lang.") + Typ;
  // The imports are fixed once the type declarations begin: a text is resolved once per parse.
  if (const auto known = FResolved.constFind(Typ); known != FResolved.constEnd())
    return *known;
  if (!generic.isEmpty()) {
    // The names in the type arguments, at every depth, are resolved for the cache only: in one
    // pass over the text, so that deeply nested arguments cost no more than their length.
    const QChar *p = generic.constData(), *const e = p + generic.size();
    int units = 0;
    while (p < e) {
      // The scan steps on by units after a failed test too, so IsIdentStartAt has to set it in
      // both cases or this loop would not end.
      if (!TJavaScanner::IsIdentStartAt(p, units)) {
        p += units;
        continue;
      }
      const QChar *q = p + units;
      bool dotted = false;
      while (q < e) {
        if (TJavaScanner::IsIdentPartAt(q, units))
          q += units;
        else if (*q == u'.')
          dotted = true, ++q;
        else
          break;
      }
      const QString piece(p, q - p);
      p = q;
      // In "<? extends Foo, a.B>" only Foo is looked up: the words of a bound are no types, and a
      // dotted piece is already qualified.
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
  // A failed search is remembered as well, with the text standing for itself, so that it is not
  // repeated. ImportCache takes only names that were found.
  if (full.isEmpty()) {
    FResolved.insert(Typ, Typ);
    return Typ;
  }
  ImportCache.insert(name, full);
  const QString result = full + suffix + generic;
  FResolved.insert(Typ, result);
  return result;
}

// Keeps one text per hash value, so equal comments share one entry. The reference leads to that
// entry, which a later call may overwrite, so do not rely on it past the next call.
const TCompactText &TJavaParser::SharedComment(const QString &comment) {
  static const TCompactText none;
  if (comment.isEmpty())
    return none;
  TCompactText &kept = FComments[qHash(comment)];
  if (!(kept == comment))
    kept.Assign(comment); // a new text, or another of the same hash: that one is shared no more
  return kept;
}

// Works as SharedComment does, but keeps its texts in the index, which NeedSource hands on to the
// nested parsers, so values are shared across them.
const TCompactText &TJavaParser::SharedValue(QStringView text) {
  static const TCompactText none;
  if (text.isEmpty())
    return none;
  TCompactText &kept = Index->Values[qHash(text)];
  if (!(kept == text))
    kept.Assign(text); // a new text, or another of the same hash: that one is shared no more
  return kept;
}

// Tests an entry without building any string. For "List=java.util.List" and the package
// "java.util" the length 19 less 9 and 2 leaves 8, so each stem has 4 characters.
bool TJavaImportClasses::TPackage::Holds(QStringView entry) const {
  // "stem=package.stem": the entry's length gives the stem's.
  const qsizetype twice = entry.size() - Package.size() - 2;
  if (twice < 0 || twice % 2 != 0)
    return false;
  const qsizetype n = twice / 2;
  const QStringView stem = entry.left(n);
  if (entry[n] != u'=' || entry.mid(n + 1, Package.size()) != Package || entry[n + 1 + Package.size()] != u'.' ||
      entry.right(n) != stem)
    return false;
  return std::binary_search(Stems.cbegin(), Stems.cend(), stem);
}

bool TJavaImportClasses::Contains(const QString &entry) const {
  for (const TEntries &set : FSets)
    if (set->Holds(entry))
      return true;
  return false;
}

// Two packages' sets can yield the same entry, hence the set; its order is arbitrary, hence the
// sort.
QStringList TJavaImportClasses::toQStringList() const {
  QSet<QString> all;
  for (const TEntries &set : FSets)
    for (const QStringView stem : set->Stems)
      all.insert(stem.toString().append(QLatin1Char('=')).append(set->Package).append(QLatin1Char('.')).append(stem));
  QStringList list(all.cbegin(), all.cend());
  list.sort();
  return list;
}

namespace {
bool isJavaSource(const QString &folder, const QString &file) {
  return !file.startsWith(QLatin1Char('.')) && FolderFiles::Of(folder).HoldsFile(file);
}

// The classes "name=package.name" of the class and source files (not hidden ones) among a
// folder's names; whether there is any such file at all.
TJavaImportClasses::TEntries PackageEntries(const QStringList &names, const QString &package, bool &hasFiles) {
  auto entries = std::make_shared<TJavaImportClasses::TPackage>();
  entries->Package = package;
  entries->Listing = names;
  hasFiles = false;
  const bool inner = package.contains(QLatin1Char('$'));
  // The stems are views into the strings of entries->Listing, so that list must stay unchanged for
  // as long as the stems are used.
  for (const QString &file : std::as_const(entries->Listing)) {
    if (file.startsWith(QLatin1Char('.')) || !(file.endsWith(QLatin1String(".class"), Qt::CaseInsensitive) ||
                                               file.endsWith(QLatin1String(".java"), Qt::CaseInsensitive)))
      continue;
    hasFiles = true;
    const QStringView n = QStringView(file).left(file.lastIndexOf(QLatin1Char('.')));
    // A nested class such as "Outer$Inner.class" still proves that the folder has files, but it
    // gives no entry.
    if (inner || n.contains(QLatin1Char('$')))
      continue;
    entries->Stems.append(n);
  }
  // Holds does a binary search and needs this order. A class with both a source and a class file
  // stands here twice, which does not disturb the search.
  std::sort(entries->Stems.begin(), entries->Stems.end());
  entries->Stems.squeeze();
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
    // The entries are reused as long as the folder lists the same names. A changed listing gets a
    // new object, so a parser that already added the old one keeps it intact.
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

// The index is brought up to date first, so classifiers added since the last call are found too.
TClassifier *TJavaParser::FindBySimpleName(const QString &name) {
  SyncIndex();
  const auto it = Index->Simple.constFind(name);
  return it == Index->Simple.constEnd() ? nullptr : FUnit->FindClassifier(*it, nullptr, true);
}

// Finds a classifier or makes one: first in the model, then by reading its source, at last as a
// placeholder. Null comes back only without a unit or for an empty name.
TClassifier *TJavaParser::NeedClassifier(const QString &CName, TModelEntityClass TheClass) {
  if (!FUnit || CName.isEmpty())
    return nullptr;
  if (TClassifier *c = FUnit->FindClassifier(CName, TheClass, true))
    return c;
  if (IsSimpleType(CName) || CName == QLatin1String("java.lang.String"))
    return MakePlaceholder(CName, TheClass);
  const qsizetype lt = CName.indexOf(QLatin1Char('<'));
  // The search runs backwards from the "<", so dots in the type arguments do not count:
  // "java.util.List<a.B>" splits into "java.util" and "List<a.B>".
  const qsizetype dot = CName.lastIndexOf(QLatin1Char('.'), lt >= 0 ? lt : -1);
  if (dot >= 0) {
    const QString package = CName.left(dot);
    const QString simple = CName.mid(dot + 1);
    // A source that was read need not have declared the wanted name, so the model is asked again
    // before a placeholder is made.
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
  // This must be asked before MakeClass, so that it tells whether the model had the class
  // beforehand; one that was there is not added a second time.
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

// Asks the NeedPackage callback for a source and parses it into the same model. True means that a
// source was delivered, even if its parse failed, so callers must look for the classifier again.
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
  // The stream is moved into the nested parser, but the error report below still needs the bytes.
  const QByteArray source = *stream;
  try {
    nested.ParseStream(std::move(stream), FRoot, FOM, name, true, true);
    ImportParsedCleanly(name);
  } catch (const EJavaParserError &e) {
    // A needed source that could not be read to its end does not end this parse.
    ImportParseError(name, source, e.Message, true);
  }
  FRoot->Files.Add(name);
  return true;
}
