#pragma once
// Reads a compiled Java class file far enough to name the class, its super class, interfaces,
// fields and methods with their access flags and type descriptors. Every read is bounds-checked:
// a file that ends too early fails with "Unexpected end of file".
#include "platform/Exception.h"
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class EClassFileError : public Exception {
public:
  using Exception::Exception;
};

// Big-endian reads over the bytes of a class file.
class TClassInput {
public:
  explicit TClassInput(const QByteArray &bytes) : FBytes(bytes) {}
  quint8 u1();
  quint16 u2();
  quint32 u4();
  QByteArray bytes(quint32 n);
  void skip(quint32 n);
  qsizetype pos() const { return FPos; }
  qsizetype size() const { return FBytes.size(); }

private:
  void need(qsizetype n) const;
  const QByteArray &FBytes;
  qsizetype FPos = 0;
};

class TConstPool;

class TConstBase {
public:
  virtual ~TConstBase() = default;
  virtual void Read(TClassInput &Input) = 0;
  virtual void set_ref(const TConstPool &pool) {}
  virtual QString getString() const { return QStringLiteral("**noname"); }
  int tag = 0;
};

class TConstUtf8 : public TConstBase {
public:
  void Read(TClassInput &Input) override;
  QString getString() const override { return str; }
  // Modified UTF-8: one UTF-16 code unit per one-, two- or three-byte form.
  static QString Decode(const QByteArray &bytes);
  QString str;
};

class TConstClass_or_String : public TConstBase {
public:
  void Read(TClassInput &Input) override;
  void set_ref(const TConstPool &pool) override;
  QString getString() const override { return Utf8 ? Utf8->str : TConstBase::getString(); }
  int index = 0;
  const TConstUtf8 *Utf8 = nullptr;
};

class TConstName_and_Type_info : public TConstClass_or_String {
public:
  void Read(TClassInput &Input) override;
  void set_ref(const TConstPool &pool) override;
  int descriptor_index = 0;
  const TConstUtf8 *descriptor_Utf8 = nullptr;
};

class TConstLongConvert : public TConstBase {
public:
  void Read(TClassInput &Input) override;
  quint32 high = 0, low = 0;
};

class TConstLong : public TConstLongConvert {
public:
  void Read(TClassInput &Input) override;
  qint64 longVal = 0;
};

class TConstDouble : public TConstLongConvert {
public:
  void Read(TClassInput &Input) override;
  double d = 0;
};

class TConstFloat : public TConstBase {
public:
  void Read(TClassInput &Input) override;
  float f = 0;
};

class TConstInt : public TConstBase {
public:
  void Read(TClassInput &Input) override;
  qint32 val = 0;
};

class TConstRef : public TConstBase {
public:
  void Read(TClassInput &Input) override;
  void set_ref(const TConstPool &pool) override;
  int index = 0;
  int name_and_type_index = 0;
  const TConstClass_or_String *class_ref = nullptr;
  const TConstName_and_Type_info *name_ref = nullptr;
};

class TConstPool {
public:
  explicit TConstPool(TClassInput &Input);
  // The entry at ix for 0 < ix < constPoolCnt, else nullptr.
  const TConstBase *ConstPoolElem(int ix) const;
  int constPoolCnt = 0;

private:
  std::vector<std::unique_ptr<TConstBase>> FEntries;
};

struct TAccData {
  static bool isPublic(int f) { return f & 0x0001; }
  static bool isPrivate(int f) { return f & 0x0002; }
  static bool isProtected(int f) { return f & 0x0004; }
  static bool isStatic(int f) { return f & 0x0008; }
  static bool isFinal(int f) { return f & 0x0010; }
  static bool isSuper(int f) { return f & 0x0020; }
  static bool isSync(int f) { return f & 0x0020; }
  static bool isVolatile(int f) { return f & 0x0040; }
  static bool isTransient(int f) { return f & 0x0080; }
  static bool isNative(int f) { return f & 0x0100; }
  static bool isInterface(int f) { return f & 0x0200; }
  static bool isAbstract(int f) { return f & 0x0400; }
  static bool isStrict(int f) { return f & 0x0800; }
  // Members the compiler made, not the programmer: a method's bridge flag shares its bit with a
  // field's volatile flag.
  static bool isBridge(int f) { return f & 0x0040; }
  static bool isSynthetic(int f) { return f & 0x1000; }
};

struct TObjNameFormat {
  // java/lang/String; -> java.lang.String
  static QString ToDotSeparator(const QString &SlashName);
};

struct TAttrFactory {
  // Skips one attribute; none is kept.
  static void AllocAttr(TClassInput &Input, const TConstPool &pool);
};

struct TClassFileHeader {
  quint32 magic = 0;
  int minor = 0, major = 0;
};

class TClassDeclSec {
public:
  TClassDeclSec(TClassInput &Input, const TConstPool &pool);
  QString GetClassName() const;
  int accessFlags = 0;
  const TConstClass_or_String *thisClass = nullptr;
  const TConstClass_or_String *superClass = nullptr;
  std::vector<const TConstClass_or_String *> interfaces;
};

// A field or a method record.
class TFieldInfo {
public:
  TFieldInfo(TClassInput &Input, const TConstPool &pool);
  virtual ~TFieldInfo() = default;
  int access_flags = 0;
  const TConstUtf8 *name = nullptr;
  const TConstUtf8 *descriptor = nullptr;
  int attributeCount = 0;
};

class TMethodInfo : public TFieldInfo {
public:
  using TFieldInfo::TFieldInfo;
  bool isConstructor() const { return name && name->str == QLatin1String("<init>"); }
};

class TClassFile {
public:
  // Reads the file from its bytes. A wrong magic number leaves header empty and reads nothing more.
  explicit TClassFile(const QByteArray &Input);
  ~TClassFile();

  std::unique_ptr<TClassFileHeader> header;
  std::unique_ptr<TConstPool> classConstPool;
  std::unique_ptr<TClassDeclSec> classDecl;
  std::vector<TFieldInfo> classFields;
  std::vector<TMethodInfo> classMethods;
  QString aClassName;
};
