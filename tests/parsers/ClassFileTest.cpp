/*
 * Checks the reading of Java class files on three levels. Bytes and ClassWith build small files by
 * hand for the constant pool and for damaged input; javac compiles two classes that are then
 * imported into a model; and the classes of the commons-cli archive are imported and compared with
 * the listing of javap. Tests that need an installed tool skip themselves without it. Where a
 * ScriptedDialogs is set up it records the questions asked, so an empty list shows that the import
 * went through without one.
 */
#include "ParserTestSupport.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "parsers/TClassFile.h"
#include "parsers/TJavaClassImporter.h"
#include "parsers/TJavaClassParser.h"
#include "parsers/TJavaSettings.h"
#include "platform/ScriptedDialogs.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include "common/TestDir.h"
#include <gtest/gtest.h>

namespace {
// Writes the parts of a class file big-endian.
struct Bytes {
  QByteArray b;
  // The comma operator appends first and then returns the object, so calls can be chained. char(v)
  // keeps the low eight bits.
  Bytes &u1(int v) { return b.append(char(v)), *this; }
  Bytes &u2(int v) { return u1(v >> 8).u1(v & 0xFF); }
  // Upper half first: 0xCAFEBABE goes out as 0xCAFE and then 0xBABE.
  Bytes &u4(quint32 v) { return u2(int(v >> 16)).u2(int(v & 0xFFFF)); }
  // A text entry of the constant pool: tag 1, the length in bytes as two bytes, then the text.
  Bytes &utf8(const QByteArray &s) { return u1(1).u2(int(s.size())), b.append(s), *this; }
  Bytes &raw(const QByteArray &s) { return b.append(s), *this; }
};

// A class p/A extending java/lang/Object with the given pool entries from index 5 on and one field
// "f" of descriptor "I" (pool: 1 "p/A", 2 class 1, 3 "java/lang/Object", 4 class 3, then extra).
QByteArray ClassWith(const QByteArray &extraPool, int extraSlots, int fieldName = 0) {
  Bytes c;
  // The pool count is one more than the highest index: 4 fixed entries, the extra slots and 2 for
  // the field make 5 + extraSlots + 2, so 7 without extras. extraSlots counts indices and not
  // entries, because a long takes two.
  c.u4(0xCAFEBABE).u2(0).u2(61).u2(5 + extraSlots + 2);
  c.utf8("p/A").u1(7).u2(1).utf8("java/lang/Object").u1(7).u2(3).raw(extraPool);
  // The field's name and descriptor come right behind the extras, at 5 and 6 when there are none.
  const int f = 5 + extraSlots, i = f + 1;
  c.utf8("f").utf8("I");
  c.u2(0x0021).u2(2).u2(4).u2(0);                                                 // flags, this, super, no interfaces
  // The attribute borrows text 3 as its name and has a length of 2, followed by its two bytes. A
  // nonzero fieldName replaces the index of the field's name, to point it at an entry that is no
  // text.
  c.u2(1).u2(0x0002).u2(fieldName ? fieldName : f).u2(i).u2(1).u2(3).u4(2).u2(7); // one field, one attribute
  c.u2(0).u2(0);                                                                  // no methods, no attributes
  return c.b;
}

QString RunTool(const QString &program, const QStringList &args, const QString &folder = QString()) {
  QProcess p;
  if (!folder.isEmpty())
    p.setWorkingDirectory(folder);
  p.start(program, args);
  // Waits two minutes at most. The exit code is not looked at, so callers have to check for the
  // result they need.
  p.waitForFinished(120000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList ClassFilesBelow(const QString &folder) {
  QStringList files;
  QDirIterator it(folder, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  // The directory iterator promises no order; sorting makes the import order repeatable.
  files.sort();
  return files;
}

// Gives greet/2 for an operation with two parameters, which compares overloads by count without
// their types.
QString ParamCount(const TOperation *op) { return op->Name() + "/" + QString::number(op->Parameters().size()); }

// Without generic arguments, nested ones included.
QString Erased(QString type) {
  // Matches a pair of brackets with no other inside, so nesting is undone from within:
  // Map<K,List<V>> becomes Map<K,List> and then Map.
  static const QRegularExpression innermost(QStringLiteral("<[^<>]*>"));
  while (type.contains(innermost))
    type.remove(innermost);
  return type;
}

// A constructor's name after the class name's last "." or "$".
QString SimpleName(const QString &name) { return name.mid(std::max(name.lastIndexOf('.'), name.lastIndexOf('$')) + 1); }
} // namespace

TEST(ClassFile, ConstantPool) {
  Bytes extra;
  extra.u1(5).u4(0x00000001).u4(0x00000002);   // 5: long, 6 stays empty
  extra.u1(18).u2(0).u2(1).u1(15).u1(6).u2(2); // 7, 8: invoke-dynamic, method handle
  extra.u1(16).u2(1).u1(17).u2(0).u2(1);       // 9, 10: method type, dynamic constant
  extra.u1(19).u2(1).u1(20).u2(1);             // 11, 12: module, package
  extra.u1(3).u4(0xFFFFFFFE);                  // 13: int -2
  // Eight entries take nine slots, 5 to 13, because of the long; the field's name and descriptor
  // follow at 14 and 15.
  const QByteArray bytes = ClassWith(extra.b, 9);
  const TClassFile cf(bytes);
  ASSERT_TRUE(cf.header);
  EXPECT_EQ(cf.aClassName, QStringLiteral("p.A"));
  const TConstPool &pool = *cf.classConstPool;
  ASSERT_TRUE(dynamic_cast<const TConstLong *>(pool.ConstPoolElem(5)));
  // The high word comes first: 1 times 2^32, plus 2.
  EXPECT_EQ(static_cast<const TConstLong *>(pool.ConstPoolElem(5))->longVal, (qint64(1) << 32) + 2);
  EXPECT_EQ(pool.ConstPoolElem(6), nullptr);
  EXPECT_EQ(pool.ConstPoolElem(7), nullptr); // the skipped kinds keep no entry
  // Also shows that the skipped kinds were passed with their right lengths, since otherwise index
  // 13 would not hold this int.
  ASSERT_TRUE(dynamic_cast<const TConstInt *>(pool.ConstPoolElem(13)));
  EXPECT_EQ(static_cast<const TConstInt *>(pool.ConstPoolElem(13))->val, -2);
  // Valid indices run from 1 to constPoolCnt - 1; those on either side give null and do not read
  // past the pool.
  EXPECT_EQ(pool.ConstPoolElem(0), nullptr);
  EXPECT_EQ(pool.ConstPoolElem(pool.constPoolCnt), nullptr);
  ASSERT_EQ(cf.classFields.size(), 1u);
  ASSERT_TRUE(cf.classFields[0].name);
  EXPECT_EQ(cf.classFields[0].name->str, QStringLiteral("f"));
  // The pool text keeps its slashes, while aClassName has them turned into dots.
  EXPECT_EQ(cf.classDecl->superClass->getString(), QStringLiteral("java/lang/Object"));
  // A field name that points at no text is nothing.
  EXPECT_EQ(TClassFile(ClassWith(QByteArray(), 0, 4)).classFields[0].name, nullptr);
}

TEST(ClassFile, ModifiedUtf8) {
  // Class files write a zero character as the two bytes C0 80, and a character beyond U+FFFF as
  // two surrogates of three bytes each: ED A0 BD is D83D and ED B8 80 is DE00, together U+1F600. A
  // cut-off form at the end is dropped and what came before it is kept.
  const std::pair<QByteArray, QString> rows[] = {
      {"abc", "abc"},
      {"\xC3\xA4", QString(QChar(0xE4))},
      {QByteArray("\xC0\x80", 2), QString(QChar(0))},
      {"\xE2\x82\xAC", QString(QChar(0x20AC))},
      {"\xED\xA0\xBD\xED\xB8\x80", QString::fromUtf16(u"\U0001F600")}, // a surrogate pair
      {"a\xE2", "a"},                                                  // a form cut off by the end
  };
  for (const auto &[bytes, text] : rows)
    EXPECT_EQ(TConstUtf8::Decode(bytes), text) << bytes.toHex().constData();
}

TEST(ClassFile, BrokenFilesFailCleanly) {
  const QByteArray good = ClassWith(QByteArray(), 0);
  ASSERT_TRUE(TClassFile(good).header);
  // Every cut of the file is noticed.
  for (qsizetype n = 0; n < good.size(); ++n) {
    // n runs from the empty file to one byte short of the whole, so each read in the reader has to
    // check for the end itself; one that did not would show here with its cut.
    try {
      TClassFile cf(good.left(n));
      ADD_FAILURE() << "cut at " << n;
    } catch (const EClassFileError &e) {
      EXPECT_EQ(e.Message, QStringLiteral("Unexpected end of file")) << n;
    }
  }
  // An attribute longer than the rest of the file.
  QByteArray longAttribute = good;
  // Counted from the end: 4 bytes for the empty methods and attributes, 2 for the attribute's
  // content and 4 for its length. Index size - 10 is therefore the top byte of the length, which
  // grows from 2 to 0x7F000002.
  longAttribute[longAttribute.size() - 10] = char(0x7F);
  EXPECT_THROW(TClassFile{longAttribute}, EClassFileError);

  // The last byte of the magic number is BF and not BE. Such a file is not an error: it just has
  // no header, so callers must test for one.
  EXPECT_FALSE(TClassFile(QByteArray("\xCA\xFE\xBA\xBF rest", 9)).header);

  ScriptedDialogs dialogs;
  Bytes bad;
  // Tag 2 is no known kind, and without the kind the length of the entry is unknown, so reading
  // cannot go on.
  bad.u1(2).u2(0);
  try {
    TClassFile cf(ClassWith(bad.b, 1));
    ADD_FAILURE();
  } catch (const EClassFileError &e) {
    EXPECT_EQ(e.Message, QStringLiteral("allocConstEntry: bad tag value = 2"));
  }
  // The user is told once, with the same text the exception carries.
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("allocConstEntry: bad tag value = 2"));
}

TEST(ClassFile, Descriptors) {
  // types holds the parameters in order and the return type last. Void gives an empty text, and so
  // does the unknown letter Q.
  const struct {
    const char *descriptor;
    QStringList types;
  } rows[] = {
      {"(I[Ljava/lang/String;)V", {"int", "java.lang.String[]", ""}},
      {"([[JZLp/A$B;)[C", {"long[][]", "boolean", "p.A$B", "char[]"}},
      {"()Q", {""}},
  };
  for (const auto &r : rows) {
    const QString d = QString::fromLatin1(r.descriptor);
    QStringList types;
    // Starts behind the opening parenthesis. DescriptorType moves pos past the type it has read,
    // which is what brings the loop to its end.
    qsizetype pos = 1;
    bool primitive;
    while (pos < d.size() && d[pos] != QLatin1Char(')'))
      types << TJavaClassParser::DescriptorType(d, pos, primitive);
    // Steps over the closing parenthesis to the return type.
    ++pos;
    types << TJavaClassParser::DescriptorType(d, pos, primitive);
    EXPECT_EQ(types, r.types) << r.descriptor;
  }
}

class CompiledClasses : public ::testing::Test {
protected:
  // A skip in SetUp keeps the body of the test from running at all.
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty())
      GTEST_SKIP() << "javac is not installed";
  }
  // The source is static and would outlive the test that sets it, changing the settings for later
  // ones.
  void TearDown() override { TJavaSettings::SetSource(nullptr); }
  QString Write(const QString &name, const char *text) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  }
  TTestDir dir;
};

TEST_F(CompiledClasses, ClassesWrittenByJavacRead) {
  Write("Base.java", "public class Base { protected int count; }\n");
  // The assert and the static block make the compiler add a field and a <clinit> method; neither
  // may turn up among the features checked below.
  Write("Child.java",
        "import java.util.function.Supplier;\n"
        "class Child extends Base implements Runnable {\n"
        "  static final String PREFIX; static { PREFIX = \"p\"; }\n"
        "  private java.util.List<String> names;\n"
        "  Child(int n) { count = n; }\n"
        "  public String greet(String who, int times) { assert times > 0; return PREFIX + who + times; }\n"
        "  protected static void take(int i, String[] all) { Supplier<String> s = () -> \"x\" + i; }\n"
        "  public void run() {}\n"
        "}\n");
  const QString out =
      RunTool("javac", {"-d", dir.filePath("out"), dir.filePath("Base.java"), dir.filePath("Child.java")});
  const QString child = dir.filePath("out/Child.class");
  // RunTool reports no failure, so the class file itself has to show that javac worked.
  ASSERT_TRUE(QFile::exists(child)) << out.toStdString();
  TJavaSettings hidden;
  hidden.ShowAlways = false;
  TJavaSettings::SetSource([hidden] { return hidden; });

  ScriptedDialogs dialogs;
  TObjectModel model;
  TJavaClassImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(child);
  EXPECT_TRUE(dialogs.questions.isEmpty()); // the string concatenation's constants are passed
  auto *c = Find(model, "Child");
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->IsVisible());
  EXPECT_EQ(c->Visibility(), viPrivate); // no public flag
  ASSERT_TRUE(c->Ancestor());
  EXPECT_EQ(c->Ancestor()->Name(), QStringLiteral("Base"));
  EXPECT_EQ(c->Ancestor()->Pathname, dir.filePath("out/Base.class")); // read beside it
  EXPECT_FALSE(c->Ancestor()->IsVisible());
  EXPECT_EQ(c->Ancestor()->Ancestor(), nullptr); // java.lang.Object is no ancestor
  ASSERT_EQ(c->Implements().size(), 1);
  EXPECT_EQ(c->Implements()[0]->Name(), QStringLiteral("java.lang.Runnable"));
  // No class file for it lies beside Child, so it is placed in the unknown package.
  EXPECT_EQ(c->Implements()[0]->Owner(), model.UnknownPackage());

  QStringList fields, ops;
  for (TModelEntity *f : c->Features())
    if (auto *a = dynamic_cast<TAttribute *>(f))
      fields << a->Name() + ": " + (a->TypeClassifier() ? a->TypeClassifier()->Name() : QString());
    else if (auto *o = dynamic_cast<TOperation *>(f))
      ops << ParamCount(o);
  // count is missing because it belongs to Base, and the field behind the assert because the
  // compiler made it.
  EXPECT_EQ(fields, QStringList({"PREFIX: java.lang.String", "names: java.util.List"}));
  EXPECT_TRUE(ops.contains("Child/1"));
  EXPECT_FALSE(ops.join(',').contains('<'));
  auto *greet = Feature<TOperation>(c, "greet");
  ASSERT_TRUE(greet);
  EXPECT_EQ(greet->OperationType(), otFunction);
  EXPECT_EQ(greet->ReturnValue()->Name(), QStringLiteral("java.lang.String"));
  auto *take = Feature<TOperation>(c, "take");
  ASSERT_TRUE(take);
  EXPECT_EQ(take->OperationType(), otProcedure);
  EXPECT_TRUE(take->Static());
  EXPECT_EQ(take->Visibility(), viProtected);
  ASSERT_EQ(take->Parameters().size(), 2);
  auto *b = static_cast<TParameter *>(take->Parameters()[1]);
  // The class file does not hold the names i and all, as javac ran without -g or -parameters. The
  // importer names the parameters itself, and the second one is b.
  EXPECT_EQ(b->Name(), QStringLiteral("b"));
  EXPECT_EQ(b->TypeClassifier()->Name(), QStringLiteral("java.lang.String[]"));
  EXPECT_EQ(Feature<TOperation>(c, "Child")->OperationType(), otConstructor);

  // The same class once more: found again by name, not made twice.
  importer.BuildModelFrom(child, false, true, false);
  // A copy under another path, so that the name alone can show it to be the same class.
  ASSERT_TRUE(QFile::copy(dir.filePath("out/Base.class"), dir.filePath("Base.class")));
  TJavaClassImporter again(&model, new TFileProvider);
  again.AddFileToModel(dir.filePath("Base.class"));
  // Counted over the whole list, because a lookup by name would give the first Base and hide a
  // second.
  int bases = 0;
  for (TModelEntity *e : DefaultUnit(model)->Classifiers())
    bases += e->Name() == QLatin1String("Base");
  EXPECT_EQ(bases, 1);
}

// The classes of a real archive against what javap reads from them.
TEST(ClassFileArchive, ModelMatchesJavap) {
  const QString jar = QStringLiteral("/usr/share/java/commons-cli.jar");
  if (!QFile::exists(jar) || QStandardPaths::findExecutable(QStringLiteral("javap")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
    GTEST_SKIP() << "commons-cli, javap or unzip is not installed";
  TTestDir dir;
  RunTool("unzip", {"-q", jar, "-d", dir.path()});
  const QStringList files = ClassFilesBelow(dir.path());
  // Without files the comparison below would pass with nothing compared.
  ASSERT_FALSE(files.isEmpty());
  ScriptedDialogs dialogs;
  TObjectModel model;
  TJavaClassImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(files);
  EXPECT_TRUE(dialogs.questions.isEmpty());

  // -p brings in private members; -s adds descriptor lines, which are indented by four blanks and
  // skipped further down.
  const QStringList javap = RunTool("javap", QStringList{"-p", "-s"} + files).split('\n');
  // The members the compiler made (bridge and synthetic methods, synthetic fields) are no
  // members a user wrote: the verbose listing names their flags.
  QSet<QString> made;
  {
    const QStringList verbose = RunTool("javap", QStringList{"-p", "-v"} + files).split('\n');
    // Both last over several lines: the class is named first, then a member's declaration, and its
    // flags on a later line.
    QString inClass, member;
    for (const QString &line : verbose) {
      if (const qsizetype t = line.indexOf("this_class:"); t >= 0 && line.contains("// ")) {
        inClass = line.section("// ", 1).trimmed().replace('/', '.');
      } else if (line.startsWith("  ") && !line.startsWith("   ") && line.endsWith(';')) {
        // Exactly two blanks and a semicolon mark a declaration. It is stored erased and trimmed,
        // the form in which the second listing is looked up, or the keys would not meet.
        member = Erased(line).trimmed();
      } else if (line.startsWith("    flags:") && !member.isEmpty()) {
        if (line.contains("ACC_SYNTHETIC") || line.contains("ACC_BRIDGE"))
          made.insert(inClass + '|' + member);
        // Makes sure that one flags line is credited to one declaration.
        member.clear();
      }
    }
  }
  int classes = 0;
  TClassifier *c = nullptr;
  QString className;
  QStringList expectedMembers, actualMembers;
  // Compares the members gathered for the current class and empties both lists for the next. It
  // does nothing while c is null, as at the first header.
  auto finish = [&] {
    if (!c)
      return;
    for (TModelEntity *f : c->Features())
      if (auto *a = dynamic_cast<TAttribute *>(f))
        actualMembers.append(a->Name() + ": " + (a->TypeClassifier() ? a->TypeClassifier()->Name() : QString()));
      else if (auto *o = dynamic_cast<TOperation *>(f))
        actualMembers.append(o->OperationType() == otConstructor
                                 ? SimpleName(o->Name()) + "/" + QString::number(o->Parameters().size()) +
                                       " constructor"
                                 : ParamCount(o));
    // The importer and javap may list members in different orders, so both sides are sorted.
    actualMembers.sort();
    expectedMembers.sort();
    EXPECT_EQ(actualMembers.join('\n').toStdString(), expectedMembers.join('\n').toStdString())
        << className.toStdString();
    actualMembers.clear();
    expectedMembers.clear();
    c = nullptr;
  };
  // Captures the kind, the name, the ancestor and the list of interfaces. It is matched against an
  // erased line, so an extends inside type parameters cannot be taken for the ancestor.
  const QRegularExpression header(QStringLiteral("^(?:[a-z]+ )*(class|interface) (\\S+)(?: extends (\\S+))?"
                                                 "(?: implements (.+))? \\{$"));
  for (const QString &javapLine : javap) {
    const QString line = Erased(javapLine);
    const QRegularExpressionMatch h = header.match(line);
    if (h.hasMatch()) {
      finish();
      ++classes;
      className = h.captured(2);
      // Exact case, and without a class to look for, so that hidden classifiers are found too.
      c = DefaultUnit(model)->FindClassifier(className, nullptr, true);
      ASSERT_TRUE(c) << className.toStdString();
      // Shows that the class was read from its own file and is not just a name another class
      // mentioned.
      EXPECT_TRUE(c->Pathname.endsWith(".class")) << className.toStdString();
      const bool isInterface = h.captured(1) == QLatin1String("interface");
      EXPECT_EQ(dynamic_cast<TInterface *>(c) != nullptr, isInterface) << className.toStdString();
      if (auto *k = dynamic_cast<TClass *>(c)) {
        // javap does not print java.lang.Object as an ancestor and the model has none then either,
        // so both sides are empty.
        EXPECT_EQ(k->Ancestor() ? k->Ancestor()->Name() : QString(), h.captured(3)) << className.toStdString();
        QStringList implemented;
        for (TModelEntity *i : k->Implements())
          implemented << i->Name();
        EXPECT_EQ(implemented.join(','), h.captured(4).remove(' ')) << className.toStdString();
      }
      continue;
    }
    // Lets through just the lines indented by two or three blanks that end in a semicolon; the
    // static initializer is no operation in the model.
    if (!c || !line.startsWith("  ") || line.startsWith("    ") || !line.endsWith(';') || line.contains("static {}"))
      continue;
    if (made.contains(className + '|' + line.trimmed()))
      continue;
    QString decl = line.trimmed();
    decl.chop(1);
    // With the throws clause left on, a method would not end in a parenthesis and would be taken
    // for a field below.
    if (const qsizetype t = decl.indexOf(" throws "); t >= 0)
      decl.truncate(t);
    if (decl.endsWith(')')) {
      const qsizetype open = decl.indexOf('(');
      QString name = decl.left(open).section(' ', -1);
      const QString params = decl.mid(open + 1, decl.size() - open - 2);
      // One for a list that is not empty, and one more for each comma outside brackets: (int,
      // long) gives 1 + 1 = 2.
      int count = params.isEmpty() ? 0 : 1, depth = 0;
      for (const QChar ch : params) {
        depth += ch == '<' ? 1 : ch == '>' ? -1 : 0;
        count += ch == ',' && depth == 0;
      }
      // javap writes a constructor under the full name of its class, which is how it is told from
      // a method; it is then shortened like the names on the model's side.
      const bool constructor = name == className;
      if (constructor)
        name = SimpleName(name);
      if (!name.startsWith('$'))
        expectedMembers.append(name + "/" + QString::number(count) + (constructor ? " constructor" : ""));
    } else {
      // The last word is the name and the one before it the type: "private int count" gives
      // "count: int".
      const QString name = decl.section(' ', -1), type = decl.section(' ', -2, -2);
      if (!name.startsWith('$'))
        expectedMembers.append(name + ": " + type);
    }
  }
  // No header follows the last class, so it is compared here.
  finish();
  // A header the pattern failed to match would leave its class unchecked, and the count too low.
  EXPECT_EQ(classes, files.size());
}
