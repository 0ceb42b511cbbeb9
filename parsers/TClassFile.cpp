/*
 * Reads a compiled Java class into header, constant pool, class declaration, fields and methods,
 * and passes over the attributes. The TClassFile constructor drives one TClassInput cursor through
 * the bytes, and the sections have to be taken in file order, as each starts where the one before
 * ended. Pool entries name each other by index and are linked once all are read. Declarations and
 * members keep plain pointers into the pool, so these are valid only while it lives. Input that
 * ends early throws EClassFileError.
 */
#include "parsers/TClassFile.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include <cstring>

namespace {
const QString kEndOfFile = QStringLiteral("Unexpected end of file");
} // namespace

// Runs before the position moves, so a failed read leaves it unchanged. A negative n can come from
// a large 32-bit length where qsizetype has 32 bits.
void TClassInput::need(qsizetype n) const {
  if (n < 0 || FPos + n > FBytes.size())
    throw EClassFileError(kEndOfFile);
}

quint8 TClassInput::u1() {
  need(1);
  return static_cast<quint8>(FBytes[FPos++]);
}

// Numbers are stored high byte first: the bytes 01 02 give 258.
quint16 TClassInput::u2() {
  need(2);
  const auto *p = reinterpret_cast<const uchar *>(FBytes.constData()) + FPos;
  FPos += 2;
  return static_cast<quint16>((p[0] << 8) | p[1]);
}

quint32 TClassInput::u4() {
  need(4);
  const auto *p = reinterpret_cast<const uchar *>(FBytes.constData()) + FPos;
  FPos += 4;
  // Widened before the shift, since a first byte of 0x80 or more would overflow an int.
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

QByteArray TClassInput::bytes(quint32 n) {
  need(n);
  QByteArray r = FBytes.mid(FPos, n);
  FPos += n;
  return r;
}

void TClassInput::skip(quint32 n) {
  need(n);
  FPos += n;
}

// Each form gives one UTF-16 unit: C3 A9 becomes 0xE9. A character beyond 0xFFFF is stored as two
// three-byte forms, whose surrogate halves end up side by side in the string. At a cut-off form
// the text so far is returned.
QString TConstUtf8::Decode(const QByteArray &bytes) {
  QString s;
  s.reserve(bytes.size());
  const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const uchar b1 = b[i];
    if (b1 < 0x80) {
      s += QChar(b1);
      i += 1;
    } else if ((b1 & 0xF0) == 0xE0) {
      if (i + 2 >= n)
        break; // a form cut off by the entry's end
      s += QChar(char16_t(((b1 & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F)));
      i += 3;
    } else {
      if (i + 1 >= n)
        break;
      s += QChar(char16_t(((b1 & 0x1F) << 6) | (b[i + 1] & 0x3F)));
      i += 2;
    }
  }
  return s;
}

void TConstUtf8::Read(TClassInput &Input) { str = Decode(Input.bytes(Input.u2())); }

void TConstClass_or_String::Read(TClassInput &Input) { index = Input.u2(); }

void TConstClass_or_String::set_ref(const TConstPool &pool) {
  Utf8 = dynamic_cast<const TConstUtf8 *>(pool.ConstPoolElem(index));
}

void TConstName_and_Type_info::Read(TClassInput &Input) {
  index = Input.u2();
  descriptor_index = Input.u2();
}

void TConstName_and_Type_info::set_ref(const TConstPool &pool) {
  TConstClass_or_String::set_ref(pool);
  descriptor_Utf8 = dynamic_cast<const TConstUtf8 *>(pool.ConstPoolElem(descriptor_index));
}

void TConstLongConvert::Read(TClassInput &Input) {
  high = Input.u4();
  low = Input.u4();
}

void TConstLong::Read(TClassInput &Input) {
  TConstLongConvert::Read(Input);
  // High 1 and low 2 give 4294967298.
  longVal = static_cast<qint64>((quint64(high) << 32) | low);
}

void TConstDouble::Read(TClassInput &Input) {
  TConstLongConvert::Read(Input);
  const quint64 bits = (quint64(high) << 32) | low;
  std::memcpy(&d, &bits, sizeof d);
}

void TConstFloat::Read(TClassInput &Input) {
  const quint32 bits = Input.u4();
  std::memcpy(&f, &bits, sizeof f);
}

void TConstInt::Read(TClassInput &Input) { val = static_cast<qint32>(Input.u4()); }

void TConstRef::Read(TClassInput &Input) {
  index = Input.u2();
  name_and_type_index = Input.u2();
}

void TConstRef::set_ref(const TConstPool &pool) {
  const TConstBase *c = pool.ConstPoolElem(index);
  // Strings share the type of class entries, so only the tag tells them apart.
  class_ref = c && c->tag == 7 ? static_cast<const TConstClass_or_String *>(c) : nullptr;
  name_ref = dynamic_cast<const TConstName_and_Type_info *>(pool.ConstPoolElem(name_and_type_index));
}

// Indexes run from 1 to constPoolCnt - 1, and slot 0 exists but stays empty. Slots of skipped
// entries stay null as well.
TConstPool::TConstPool(TClassInput &Input) {
  constPoolCnt = Input.u2();
  FEntries.resize(std::max(constPoolCnt, 1));
  for (int i = 1; i < constPoolCnt; ++i) {
    const int tag = Input.u1();
    std::unique_ptr<TConstBase> e;
    switch (tag) {
    case 0:
      continue;
    case 1:
      e = std::make_unique<TConstUtf8>();
      break;
    case 3:
      e = std::make_unique<TConstInt>();
      break;
    case 4:
      e = std::make_unique<TConstFloat>();
      break;
    case 5:
      e = std::make_unique<TConstLong>();
      break;
    case 6:
      e = std::make_unique<TConstDouble>();
      break;
    case 7:
    case 8:
      e = std::make_unique<TConstClass_or_String>();
      break;
    case 9:
    case 10:
    case 11:
      e = std::make_unique<TConstRef>();
      break;
    case 12:
      e = std::make_unique<TConstName_and_Type_info>();
      break;
    // Method handles, method types, dynamic constants, modules and packages are passed by their
    // sizes; nothing here needs them.
    case 15:
      Input.skip(3);
      continue;
    case 16:
    case 19:
    case 20:
      Input.skip(2);
      continue;
    case 17:
    case 18:
      Input.skip(4);
      continue;
    // The tag decides an entry's size, so after an unknown one the next entry cannot be found.
    default: {
      const QString text = QStringLiteral("allocConstEntry: bad tag value = ") + QString::number(tag);
      ImportErrorMsg(text);
      throw EClassFileError(text);
    }
    }
    e->tag = tag;
    e->Read(Input);
    FEntries[i] = std::move(e);
    // A long at index 5 gives the next entry index 7.
    if (tag == 5 || tag == 6)
      ++i; // the slot after a long or double stays empty
  }
  // A second pass, because an entry may refer to one that comes after it.
  for (auto &e : FEntries)
    if (e)
      e->set_ref(*this);
}

// Null for index 0, an index out of range or an empty slot; callers have to allow for it.
const TConstBase *TConstPool::ConstPoolElem(int ix) const {
  return ix > 0 && ix < constPoolCnt && ix < static_cast<int>(FEntries.size()) ? FEntries[ix].get() : nullptr;
}

QString TObjNameFormat::ToDotSeparator(const QString &SlashName) {
  QString s = SlashName;
  s.replace(QLatin1Char('/'), QLatin1Char('.'));
  s.remove(QLatin1Char(';'));
  return s;
}

void TAttrFactory::AllocAttr(TClassInput &Input, const TConstPool &) {
  Input.u2(); // the name index
  const quint32 length = Input.u4();
  // An empty attribute may end the file, so only a length with nothing behind it fails here.
  if (Input.pos() >= Input.size() && length != 0)
    throw EClassFileError(kEndOfFile);
  Input.skip(length);
}

namespace {
const TConstClass_or_String *ClassEntry(const TConstPool &pool, int ix) {
  const TConstBase *c = pool.ConstPoolElem(ix);
  return c && c->tag == 7 ? static_cast<const TConstClass_or_String *>(c) : nullptr;
}
} // namespace

// superClass is null when its index is 0, as in java.lang.Object, and interfaces can hold nulls
// where an index names no class entry.
TClassDeclSec::TClassDeclSec(TClassInput &Input, const TConstPool &pool) {
  accessFlags = Input.u2();
  thisClass = ClassEntry(pool, Input.u2());
  superClass = ClassEntry(pool, Input.u2());
  const int count = Input.u2();
  interfaces.reserve(count);
  for (int i = 0; i < count; ++i)
    interfaces.push_back(ClassEntry(pool, Input.u2()));
}

QString TClassDeclSec::GetClassName() const {
  return thisClass && thisClass->Utf8 ? TObjNameFormat::ToDotSeparator(thisClass->Utf8->str) : QString();
}

// Serves fields and methods, which share this layout. Attributes are consumed though unused, or
// the next member would be read from the wrong place.
TFieldInfo::TFieldInfo(TClassInput &Input, const TConstPool &pool) {
  access_flags = Input.u2();
  name = dynamic_cast<const TConstUtf8 *>(pool.ConstPoolElem(Input.u2()));
  descriptor = dynamic_cast<const TConstUtf8 *>(pool.ConstPoolElem(Input.u2()));
  attributeCount = Input.u2();
  for (int i = 0; i < attributeCount; ++i)
    TAttrFactory::AllocAttr(Input, pool);
}

TClassFile::TClassFile(const QByteArray &Input) {
  TClassInput in(Input);
  auto h = std::make_unique<TClassFileHeader>();
  h->magic = in.u4();
  // Without the magic number the object is left with no header, pool or declaration, and nothing
  // is thrown.
  if (h->magic != 0xCAFEBABE)
    return;
  h->minor = in.u2();
  h->major = in.u2();
  header = std::move(h);
  classConstPool = std::make_unique<TConstPool>(in);
  classDecl = std::make_unique<TClassDeclSec>(in, *classConstPool);
  aClassName = classDecl->GetClassName();
  const int fields = in.u2();
  classFields.reserve(fields);
  for (int i = 0; i < fields; ++i)
    classFields.emplace_back(in, *classConstPool);
  const int methods = in.u2();
  classMethods.reserve(methods);
  for (int i = 0; i < methods; ++i)
    classMethods.emplace_back(in, *classConstPool);
  const int attributes = in.u2();
  for (int i = 0; i < attributes; ++i)
    TAttrFactory::AllocAttr(in, *classConstPool);
}

TClassFile::~TClassFile() = default;
