/*
 * Implements the base of the model's elements: their names and what is derived from them, their
 * optional records, and change notification. Documentation lives in a side record made on demand,
 * which in turn holds the rare record with the listeners, the cached short name and the kept
 * package. The notifying setters store the new value first and then call Fire; an exception from a
 * before-listener acts as a veto and the old value is put back. Fire delivers nothing while the
 * entity or an owner is locked.
 */
#include "kivmodel/Model/TModelEntity.h"
#include <utility>

const TEntityClassInfo TModelEntity::ClassInfo{"TModelEntity", nullptr,
                                               [](TModelEntity *o) -> TModelEntity * { return new TModelEntity(o); }};

// Folds only A to Z, so "Unit1" equals "UNIT1" while "Ä" and "ä" differ.
bool SameTextAscii(const QString &a, const QString &b) {
  const qsizetype n = a.size();
  if (n != b.size())
    return false;
  const QChar *pa = a.constData(), *pb = b.constData();
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = pa[i].unicode(), y = pb[i].unicode();
    if (x == y)
      continue;
    if (x >= 'A' && x <= 'Z')
      x += 32;
    if (y >= 'A' && y <= 'Z')
      y += 32;
    if (x != y)
      return false;
  }
  return true;
}

namespace {
bool upperAscii(QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; }
QChar lowered(QChar c) { return upperAscii(c) ? QChar(c.unicode() + 32) : c; }
} // namespace

std::size_t HashTextAscii(QStringView s) {
  std::uint64_t h = 14695981039346656037ull; // FNV-1a over the lowered characters
  for (const QChar c : s)
    h = (h ^ lowered(c).unicode()) * 1099511628211ull;
  return std::size_t(h);
}

QString LowerAscii(const QString &s) {
  const QChar *p = s.constData();
  qsizetype i = 0, n = s.size();
  while (i < n && !upperAscii(p[i]))
    ++i;
  if (i == n)
    return s;
  QString r = s;
  // data() detaches r from s, so the caller's string stays unchanged.
  QChar *q = r.data();
  for (; i < n; ++i)
    q[i] = lowered(q[i]);
  return r;
}

// Tracks one running notification of an entity so that the entity's destruction by a listener
// ends the walk, and listeners removed during it are compacted out afterwards.
struct TFireScope {
  TModelEntity *e;
  TModelEntity::FireFrame frame;
  explicit TFireScope(TModelEntity *entity) : e(entity) {
    TModelEntity::TRare &rare = *e->RareOrNull();
    frame.outer = rare.Frames;
    rare.Frames = &frame;
    ++rare.Firing;
  }
  ~TFireScope() {
    // A dead frame means that e is gone, so nothing of it may be touched.
    if (!frame.alive)
      return;
    TModelEntity::TRare &rare = *e->RareOrNull();
    rare.Frames = frame.outer;
    // Only the outermost notification compacts: with two nested ones Firing first falls from 2 to
    // 1, and the outer loop still relies on its indexes.
    if (--rare.Firing == 0)
      rare.List.removeAll(nullptr);
  }
};

TModelEntity::TModelEntity(TModelEntity *aOwner) : FOwner(aOwner) {}

TModelEntity::~TModelEntity() {
  const TRare *rare = RareOrNull();
  // The frames lie on the stack of the running Fire calls, so they outlive the entity and can tell
  // each call to stop.
  for (FireFrame *f = rare ? rare->Frames : nullptr; f; f = f->outer)
    f->alive = false;
}

TModelEntity::TSide &TModelEntity::Side() const {
  if (!FSide) {
    auto side = std::make_unique<TSide>();
    // Must run before FSide is set: the const Documentation() then still reports lines -1 where
    // FNoCommentLines stands for them, and the record takes them over before the flag is cleared.
    static_cast<TDocumentation &>(*side) = *Documentation();
    FSide = std::move(side);
    const_cast<TModelEntity *>(this)->FNoCommentLines = false;
  }
  return *FSide;
}

TModelEntity::TRare &TModelEntity::Rare() const {
  TSide &side = Side();
  if (!side.Rare)
    side.Rare = std::make_unique<TRare>();
  return *side.Rare;
}

void TModelEntity::SetDocumentation(const TCompactText &text, int lineS, int lineE) {
  if (!FSide && text.isEmpty() && lineS == lineE && (lineS == 0 || lineS == -1)) {
    FNoCommentLines = lineS == -1;
    return;
  }
  TDocumentation *d = Documentation();
  d->Description = text;
  d->LineS = lineS;
  d->LineE = lineE;
}

TDocumentation *TModelEntity::Documentation() { return &Side(); }

const TDocumentation *TModelEntity::Documentation() const {
  static const TDocumentation none;
  static const TDocumentation noComment{TCompactText(), -1, -1};
  if (FSide)
    return FSide.get();
  return FNoCommentLines ? &noComment : &none;
}

bool TModelEntity::InheritsFrom(TModelEntityClass aClass) const {
  for (TModelEntityClass c = ClassType(); c; c = c->Parent)
    if (c == aClass)
      return true;
  return false;
}

void TModelEntity::AddListener(IModelEntityListener *NewListener) {
  if (!NewListener)
    return;
  QList<IModelEntityListener *> &list = Rare().List;
  if (!list.contains(NewListener))
    list.append(NewListener);
}

void TModelEntity::RemoveListener(IModelEntityListener *Listener) {
  TRare *rare = RareOrNull();
  const qsizetype i = rare ? rare->List.indexOf(Listener) : -1;
  // The null test matters because indexOf(nullptr) can find an entry blanked during a
  // notification.
  if (i < 0 || !Listener)
    return;
  if (rare->Firing > 0)
    rare->List[i] = nullptr;
  else
    rare->List.removeAt(i);
}

int TModelEntity::ListenerCount() const {
  int n = 0;
  if (const TRare *rare = RareOrNull())
    for (auto *l : rare->List)
      n += l != nullptr;
  return n;
}

TListenerIdentity TModelEntity::GetBeforeListener() const {
  throw EModelError(ClassName() + QStringLiteral(".GetBeforeListener"));
}

TListenerIdentity TModelEntity::GetAfterListener() const {
  throw EModelError(ClassName() + QStringLiteral(".GetAfterListener"));
}

void TModelEntity::Fire(TListenerMethodType Method, TModelEntity *Info) {
  const TRare *rare = RareOrNull();
  if (!rare || rare->List.isEmpty() || GetLocked())
    return;
  // The list stays while a notification runs: RemoveListener only blanks entries then.
  const QList<IModelEntityListener *> &listeners = rare->List;
  // Listeners added during this walk lie beyond count and hear only later notifications.
  const qsizetype count = listeners.size();
  TFireScope scope(this);
  for (qsizetype i = 0; i < count && i < listeners.size(); ++i) {
    IModelEntityListener *L = listeners[i];
    if (!L)
      continue;
    // Relies on the enum listing the four before kinds (0 to 3) ahead of the four after kinds (4
    // to 7).
    const TListenerIdentity id = int(Method) < int(mtAfterChange) ? GetBeforeListener() : GetAfterListener();
    if (!L->Supports(id))
      continue;
    switch (Method) {
    case mtBeforeChange:
    case mtAfterChange:
      L->Change(this);
      break;
    case mtBeforeAddChild:
    case mtAfterAddChild:
      L->AddChild(this, Info);
      break;
    case mtBeforeRemove:
    case mtAfterRemove:
      L->Remove(this);
      break;
    case mtBeforeEntityChange:
    case mtAfterEntityChange:
      L->EntityChange(this);
      break;
    default:
      throw EModelError(ClassName() + QStringLiteral(" Eventmethod not recognized."));
    }
    if (!scope.frame.alive)
      return; // a listener destroyed this entity
  }
}

QString TModelEntity::GetFullname() const {
  if (Name() == QLatin1String("Default"))
    return QString();
  return Name();
}

QString TModelEntity::GetFullNameWithoutOuter() const {
  QString s = GetFullname();
  const qsizetype p = s.indexOf(QLatin1Char('$'));
  return p < 0 ? s : s.mid(p + 1);
}

// Drops the qualifier and shows nesting with dots: "java.util.Map$Entry" gives "Map.Entry". A
// trailing "..." is set aside first, since its last dot would otherwise be the cut:
// "java.lang.String..." gives "String...". Names containing "array" in any case keep their
// qualifier.
static QString ComputeShortName(const QString &name) {
  QString s = name;
  if (s.contains(QLatin1Char('.')) && !s.toLower().contains(QLatin1String("array"))) {
    QString ellipsis;
    if (s.endsWith(QLatin1String("..."))) {
      ellipsis = QStringLiteral("...");
      s.chop(3);
    }
    s = s.mid(s.lastIndexOf(QLatin1Char('.')) + 1) + ellipsis;
  }
  s.replace(QLatin1Char('$'), QLatin1Char('.'));
  return s;
}

QString TModelEntity::GetShortName() const {
  TRare &rare = Rare();
  // An empty string means not yet computed; both ways of renaming clear it. The first call makes
  // the rare record, even though the method is const.
  if (rare.Short.isEmpty())
    rare.Short = ComputeShortName(Name());
  return rare.Short;
}

// Must be called while FName still holds the old name. Going from "a.b.C" to "D" stores "a.b", so
// GetPackage goes on giving it; from "a.b.C" to "a.b.D" nothing is stored, as the new name yields
// the same package.
void TModelEntity::KeepRenamedPackage(const QString &newName) {
  const QStringView old(Name()), now(newName);
  const QStringView package = old.left(qMax<qsizetype>(old.lastIndexOf(u'.'), 0));
  if (package != now.left(qMax<qsizetype>(now.lastIndexOf(u'.'), 0))) {
    Rare().Package = package.isEmpty() ? QString() : package.toString();
    FPackageOfName = false;
  }
}

QString TModelEntity::GetPackage() const {
  // A single space marks that no package is set; an empty string is a kept result and is returned
  // as such.
  if (const TRare *rare = RareOrNull(); rare && rare->Package != QLatin1String(" "))
    return rare->Package;
  const QString &name = Name();
  const qsizetype p = name.lastIndexOf(QLatin1Char('.'));
  return p < 0 ? QString() : name.left(p);
}

TModelEntity *TModelEntity::GetRoot() const {
  const TModelEntity *e = this;
  while (e->FOwner)
    e = e->FOwner;
  return const_cast<TModelEntity *>(e);
}

bool TModelEntity::GetLocked() const {
  for (const TModelEntity *e = this; e; e = e->FOwner)
    if (e->FLocked)
      return true;
  return false;
}

void TModelEntity::SetName(const QString &Value) {
  const TInternedText old = FName;
  FName = Value;
  try {
    // Listeners already see the new name here. A veto leaves before the caches, the package and
    // the owner's index are touched, so restoring FName is enough.
    Fire(mtBeforeEntityChange);
  } catch (...) {
    FName = old;
    throw;
  }
  // The short name is made again when asked for. The package is cut before any generic part;
  // where that is the name's own cut, no record is needed to hold it.
  if (TRare *rare = RareOrNull())
    rare->Short.clear();
  const QString &name = Name();
  // A generic part can hold dots of its own: in "a.List<b.C>" the cut before it is at 1 but the
  // name's last dot is at 8, so the package "a" must go into the record.
  const qsizetype p = WithoutGenericAndEllipsis(name).lastIndexOf(QLatin1Char('.'));
  FPackageOfName = p == name.lastIndexOf(QLatin1Char('.'));
  if (FPackageOfName) {
    if (TRare *rare = RareOrNull())
      rare->Package = QStringLiteral(" ");
  } else {
    Rare().Package = p < 0 ? QString() : name.left(p);
  }
  if (FOwner)
    FOwner->ChildRenamed(this);
  Fire(mtAfterEntityChange);
}

void TModelEntity::SetVisibility(TVisibility Value) {
  SetVetoableBy(Visibility(), Value, [this](TVisibility v) { FVisibility = std::uint16_t(v); });
}

int TModelEntity::LineSE() const {
  const TRare *rare = RareOrNull();
  return rare ? rare->LineSE : 0;
}

void TModelEntity::SetLineSE(int Value) {
  // Zero makes no record where there is none, since LineSE reads 0 then anyway.
  if (Value != 0 || RareOrNull())
    Rare().LineSE = Value;
}

void TModelEntity::SetIsAbstract(bool Value) {
  // An unchanged value returns without notifying, whereas SetVisibility notifies even then.
  if (Value != FIsAbstract)
    SetVetoableBy(bool(FIsAbstract), Value, [this](bool v) { FIsAbstract = v; });
}
