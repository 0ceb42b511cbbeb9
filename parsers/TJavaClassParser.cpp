/*
 * Builds model classifiers from compiled class files. ParseStream reads the whole file into a
 * TClassFile, makes or finds the class or interface in the unit "Default", then adds fields and
 * methods, turning each type descriptor into a classifier through TypeOf and NeedClassifier.
 * NeedClassifier can start a nested parser on another class file, so reading is recursive over the
 * types a class mentions. For that reason a classifier enters the unit before its types are
 * resolved, and is marked SourceRead only at the end.
 */
#include "parsers/TJavaClassParser.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TDataType.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "parsers/TClassFile.h"

#include <QDir>

namespace {
TVisibility VisibilityOf(int flags) {
  if (TAccData::isPublic(flags))
    return viPublic;
  if (TAccData::isProtected(flags))
    return viProtected;
  // This is also the answer when no access flag is set. SetAccess handles that case itself for
  // members, so only classes and interfaces become viPrivate by it.
  return viPrivate;
}

// A member without an access flag is its package's, as the source parser has a member without
// an access word: public, marked with the package's sign; an interface's members are public.
void SetAccess(TModelEntity *member, int flags, bool ofClass) {
  const bool package = !TAccData::isPublic(flags) && !TAccData::isProtected(flags) && !TAccData::isPrivate(flags);
  member->SetVisibility(package ? viPublic : VisibilityOf(flags));
  member->SetPackageAccess(ofClass && package);
}
} // namespace

TJavaClassParser::TJavaClassParser(bool aWithView) : TJavaClassParser(aWithView, TJavaSettings::Current()) {}

TJavaClassParser::TJavaClassParser(bool aWithView, const TJavaSettings &aSettings)
    : WithView(aWithView), Settings(aSettings) {}

QString TJavaClassParser::DescriptorType(const QString &descriptor, qsizetype &pos, bool &primitive) {
  int dims = 0;
  while (pos < descriptor.size() && descriptor[pos] == QLatin1Char('[')) {
    ++dims;
    ++pos;
  }
  // Arrays keep the flag of their element: "[I" gives "int[]" with primitive true,
  // "[Ljava/lang/String;" gives false.
  primitive = true;
  QString type;
  // Text that ends here, or right after its brackets, gives an empty name, which TypeOf turns into
  // a null classifier.
  if (pos >= descriptor.size())
    return type;
  const char16_t c = descriptor[pos].unicode();
  ++pos;
  switch (c) {
  case u'B':
    type = QStringLiteral("byte");
    break;
  case u'C':
    type = QStringLiteral("char");
    break;
  case u'D':
    type = QStringLiteral("double");
    break;
  case u'F':
    type = QStringLiteral("float");
    break;
  case u'I':
    type = QStringLiteral("int");
    break;
  case u'J':
    type = QStringLiteral("long");
    break;
  case u'S':
    type = QStringLiteral("short");
    break;
  case u'Z':
    type = QStringLiteral("boolean");
    break;
  case u'L': {
    // For "Ljava/util/List;I" pos is 1 here and end is 15: the type becomes "java.util.List" and
    // pos 16, at the "I". Without a ";" the rest of the text is the name and pos ends one past the
    // size, so callers must test pos against the size before they index.
    qsizetype end = descriptor.indexOf(QLatin1Char(';'), pos);
    if (end < 0)
      end = descriptor.size();
    type = TObjNameFormat::ToDotSeparator(descriptor.mid(pos, end - pos));
    pos = end + 1;
    primitive = false;
    break;
  }
  // pos has already moved past the letter, so a loop over a parameter list still advances on an
  // unknown one.
  default:
    return QString();
  }
  for (int i = 0; i < dims; ++i)
    type += QStringLiteral("[]");
  return type;
}

TClassifier *TJavaClassParser::TypeOf(const QString &descriptor, qsizetype &pos) {
  bool primitive = false;
  const QString type = DescriptorType(descriptor, pos, primitive);
  if (type.isEmpty())
    return nullptr;
  // Primitive names are asked for as data types. Other names are asked for without a kind, so a
  // class or an interface will do, and a placeholder for them is made as a class.
  return NeedClassifier(type, primitive ? ClassOf<TDataType>() : nullptr);
}

TClassifier *TJavaClassParser::NeedClassifier(const QString &name, TModelEntityClass kind) {
  // For "java.util.List" dot is 9, the short name "List" and the package "java.util". Without a
  // dot the whole name is the short name.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString shortName = name.mid(dot + 1, 255);
  const QString package = dot < 0 ? QStringLiteral("Default") : name.left(dot);
  // Every class read here lies in the unit "Default" under its full dotted name.
  if (TClassifier *c = FUnit->FindClassifier(name, kind, true))
    return c;
  // Second source after the unit itself: the handler gets the short name and, if it supplies a
  // stream, puts the file's path into found.
  if (NeedPackage) {
    QString found = shortName;
    TSourceStream stream;
    NeedPackage(found, package, stream, false);
    if (stream) {
      // The nested parser works without view, so its class stays hidden unless ShowAlways is set.
      // It takes the same handler and settings, so the types it needs are looked up in the same
      // way.
      TJavaClassParser nested(false, Settings);
      nested.NeedPackage = NeedPackage;
      nested.ParseStream(std::move(stream), FRoot, OM, found, true, false);
      if (auto *root = dynamic_cast<TLogicPackage *>(FRoot))
        root->Files.Add(found);
      // The unit is searched again by full name, because a file found by its short name may hold a
      // class of another package. In that case the placeholder below is used.
      if (TClassifier *c = FUnit->FindClassifier(name, kind, true))
        return c;
    }
  }
  // Last resort: a placeholder in the unknown package, reused when an earlier request for the same
  // name and kind made one.
  TUnitPackage *unknown = OM->UnknownPackage();
  TClassifier *c = unknown->FindClassifier(name, kind, true);
  if (!c) {
    if (kind == ClassOf<TInterface>()) {
      TInterface *i = unknown->MakeInterface(name, QString());
      unknown->AddInterface(i);
      // The package can refuse the new object. It is then deleted here, as nobody else holds it,
      // and c stays null, which leads to the exception below.
      c = unknown->Classifiers().contains(i) ? i : nullptr;
      if (!c)
        delete i;
    } else if (kind == ClassOf<TDataType>()) {
      c = unknown->AddDatatype(name);
    } else {
      TClass *k = unknown->MakeClass(name, QString());
      unknown->AddClass(k);
      c = unknown->Classifiers().contains(k) ? k : nullptr;
      if (!c)
        delete k;
    }
  }
  if (!c)
    throw EJavaClassParserError(QStringLiteral("TJavaClassParser failed to locate ") + name);
  return c;
}

void TJavaClassParser::ParseStream(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM,
                                   const QString &filename, bool inner, bool withoutNeedSource) {
  if (!AStream)
    return;
  const TClassFile cf(*AStream);
  // The stream is released before other class files are opened, so a deep chain of needed classes
  // does not keep them all open.
  AStream.reset();
  if (!cf.header)
    return;
  FModel = FRoot = AModel;
  OM = AOM;
  auto *root = dynamic_cast<TLogicPackage *>(AModel);
  if (!root || !OM)
    return;
  // All classes share the one unit "Default", made on first use; packages show only in the dotted
  // names.
  FUnit = root->FindUnitPackage(QStringLiteral("Default"), false);
  if (!FUnit)
    FUnit = root->AddUnit(QStringLiteral("Default"));
  if (!FUnit)
    return;
  if (cf.aClassName.isEmpty())
    throw EJavaClassParserError(QStringLiteral("TJavaClassParser: the class entry has no name in ") + filename);
  const int flags = cf.classDecl->accessFlags;
  // ShowAlways wins over the rest. Otherwise the parser must work with view and, under
  // ShowPublicOnly, the class must be public.
  const bool shown = Settings.ShowAlways || (WithView && (!Settings.ShowPublicOnly || TAccData::isPublic(flags)));
  // A file read already (as a class another file needed) is not read twice: its class is only
  // shown now, and an interface stays the one it made.
  if (TClassifier *known = FUnit->FindClassifier(cf.aClassName, nullptr, true);
      known && known->SourceRead && QDir::cleanPath(known->Pathname) == QDir::cleanPath(filename)) {
    if (auto *c = dynamic_cast<TClass *>(known); c && shown && !c->IsVisible()) {
      c->SetIsVisible(true);
      FUnit->AddClass(c);
    }
    return;
  }
  TClassifier *classifier = nullptr;
  TClass *cls = nullptr;
  if (TAccData::isInterface(flags)) {
    TInterface *in = FUnit->MakeInterface(cf.aClassName, filename);
    in->SetVisibility(VisibilityOf(flags));
    FUnit->AddInterface(in);
    // An interface the unit did not take is deleted, and nothing more of the file is read.
    if (!FUnit->Classifiers().contains(in)) {
      delete in;
      return;
    }
    classifier = in;
  } else {
    // Asked before MakeClass, since afterwards a new class can't be told from one the unit already
    // had. Only a new one that was refused may be deleted; an existing one can have references
    // from elsewhere.
    const bool existed = FUnit->FindClassifier(cf.aClassName, ClassOf<TClass>(), true) != nullptr;
    cls = FUnit->MakeClass(cf.aClassName, filename);
    cls->SetVisibility(VisibilityOf(flags));
    cls->SetIsVisible(shown);
    // Hidden classes are added too. A super class or field type that refers back to this class
    // then finds it in the unit instead of reading its file again.
    FUnit->AddClass(cls);
    if (!existed && !FUnit->Classifiers().contains(cls)) {
      delete cls;
      return;
    }
    classifier = cls;
    // The super class entry is null for java.lang.Object itself. A super class of that name is
    // left out, so plain classes show no ancestor.
    if (cf.classDecl->superClass && cf.classDecl->superClass->Utf8) {
      const QString super = TObjNameFormat::ToDotSeparator(cf.classDecl->superClass->Utf8->str);
      if (super != QLatin1String("java.lang.Object"))
        if (auto *a = dynamic_cast<TClass *>(NeedClassifier(super, ClassOf<TClass>())))
          cls->SetAncestor(a);
    }
    for (const TConstClass_or_String *i : cf.classDecl->interfaces)
      if (i && i->Utf8)
        if (auto *in = dynamic_cast<TInterface *>(
                NeedClassifier(TObjNameFormat::ToDotSeparator(i->Utf8->str), ClassOf<TInterface>())))
          cls->AddImplements(in);
  }
  auto *asInterface = dynamic_cast<TInterface *>(classifier);
  for (const TFieldInfo &f : cf.classFields) {
    // Names starting with "$" and synthetic members are skipped, as they stand for nothing written
    // in the source.
    if (!f.name || f.name->str.isEmpty() || f.name->str.startsWith(QLatin1Char('$')) ||
        TAccData::isSynthetic(f.access_flags))
      continue;
    TAttribute *a = cls ? cls->AddAttribute(f.name->str, nullptr) : asInterface->AddAttribute(f.name->str, nullptr);
    if (!a)
      continue;
    SetAccess(a, f.access_flags, cls != nullptr);
    a->SetStatic(TAccData::isStatic(f.access_flags));
    if (f.descriptor) {
      qsizetype pos = 0;
      a->SetTypeClassifier(TypeOf(f.descriptor->str, pos));
    }
  }
  for (const TMethodInfo &m : cf.classMethods) {
    // Bridge methods repeat a method of the class with another signature, so they would show as
    // duplicates.
    if (!m.name || TAccData::isSynthetic(m.access_flags) || TAccData::isBridge(m.access_flags))
      continue;
    const bool ctor = m.isConstructor();
    // In a class file a constructor is named "<init>". It takes the class name here, before the
    // test for "<" below, which then drops only the static initializer "<clinit>" and the like.
    QString name = m.name->str;
    if (cls && ctor)
      name = cls->Name();
    if (name.isEmpty() || name.startsWith(QLatin1Char('$')) || name.startsWith(QLatin1Char('<')))
      continue;
    TOperation *op = cls ? cls->AddOperation(name, nullptr) : asInterface->AddOperation(name, nullptr);
    if (!op)
      continue;
    SetAccess(op, m.access_flags, cls != nullptr);
    op->SetIsAbstract(TAccData::isAbstract(m.access_flags));
    op->SetStatic(TAccData::isStatic(m.access_flags));
    const QString d = m.descriptor ? m.descriptor->str : QString();
    qsizetype pos = 0;
    // Example "(I[Ljava/lang/String;)V": pos starts at 1, "I" gives parameter a of type int, the
    // array gives b of type java.lang.String[], and pos stops at the ")" at 21. After the step
    // past it, "V" at 22 means no return type, so the operation becomes a procedure.
    if (d.startsWith(QLatin1Char('('))) {
      pos = 1;
      char16_t letter = u'a';
      while (pos < d.size() && d[pos] != QLatin1Char(')')) {
        const qsizetype before = pos;
        TClassifier *t = TypeOf(d, pos);
        if (pos == before)
          break;
        // The descriptor holds no parameter names, so letters stand in for them, starting again at
        // a after z.
        if (TParameter *p = op->AddParameter(QString(QChar(letter))))
          p->SetTypeClassifier(t);
        letter = letter < u'z' ? char16_t(letter + 1) : u'a';
      }
      // Passes the ")". In a descriptor cut short pos is then beyond the end, and the test below
      // finds no return type.
      ++pos;
    }
    TClassifier *ret = nullptr;
    if (pos < d.size() && d[pos] != QLatin1Char('V'))
      ret = TypeOf(d, pos);
    if (ret)
      op->SetReturnValue(ret);
    if (ctor) {
      op->SetOperationType(otConstructor);
      // The operation was added under the class's full name; a constructor is shown under the
      // short one.
      op->SetName(classifier->GetShortType());
    } else {
      op->SetOperationType(ret ? otFunction : otProcedure);
    }
  }
  // Set last, so a class whose reading was broken off by an exception isn't taken for a finished
  // one when its file is imported again.
  classifier->SourceRead = true;
}
