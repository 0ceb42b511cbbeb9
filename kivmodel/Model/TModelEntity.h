#pragma once
// The base of every element of the code model, its documentation record and the change
// notification: before/after pairs, veto with roll-back, and the lock of an entity or its owners.
#include "kivmodel/Model/IObjectModelListener.h"
#include "platform/Exception.h"
#include "util/CompactText.h"
#include "util/InternedText.h"
#include "util/SlotAllocator.h"
#include "util/Text.h"
#include <QList>
#include <QString>
#include <memory>

class TModelEntity;

enum TListenerMethodType {
  mtBeforeChange,
  mtBeforeAddChild,
  mtBeforeRemove,
  mtBeforeEntityChange,
  mtAfterChange,
  mtAfterAddChild,
  mtAfterRemove,
  mtAfterEntityChange
};

// Failures of the model: missing listener identities, bad event kinds, bad parameters.
class EModelError : public Exception {
public:
  using Exception::Exception;
};

// A class reference: the class's name, its parent and a constructor, so that code holding one can
// test "is of this class or derived" and create any entity kind.
struct TEntityClassInfo {
  const char *Name;
  const TEntityClassInfo *Parent;
  TModelEntity *(*Create)(TModelEntity *aOwner);
};
using TModelEntityClass = const TEntityClassInfo *;

// Declares the class reference of an entity class; VEL_ENTITY_CLASS_IMPL defines it.
#define VEL_ENTITY_CLASS(Cls)                                                                                          \
public:                                                                                                                \
  static const TEntityClassInfo ClassInfo;                                                                             \
  TModelEntityClass ClassType() const override { return &ClassInfo; }

#define VEL_ENTITY_CLASS_IMPL(Cls, ParentCls)                                                                          \
  const TEntityClassInfo Cls::ClassInfo{#Cls, &ParentCls::ClassInfo,                                                   \
                                        [](TModelEntity *o) -> TModelEntity * { return new Cls(o); }};

template <class T> constexpr TModelEntityClass ClassOf() { return &T::ClassInfo; }

// The documentation comment of an entity and its lines. The text is kept compact: models hold
// thousands of comments and show few of them.
class TDocumentation {
public:
  VEL_SLOT_ALLOCATED
  TCompactText Description;
  int LineS = 0;
  int LineE = 0;
};

class TModelEntity {
public:
  // A model holds hundreds of thousands of entities of a few sizes.
  VEL_SLOT_ALLOCATED
  static const TEntityClassInfo ClassInfo;
  virtual TModelEntityClass ClassType() const { return &ClassInfo; }
  QString ClassName() const { return QString::fromLatin1(ClassType()->Name); }
  bool InheritsFrom(TModelEntityClass aClass) const;

  explicit TModelEntity(TModelEntity *aOwner);
  virtual ~TModelEntity();
  TModelEntity(const TModelEntity &) = delete;
  TModelEntity &operator=(const TModelEntity &) = delete;

  // Listeners are held, not owned; each is registered once. Removing one during a notification
  // is safe: it is skipped for the rest of that notification.
  void AddListener(IModelEntityListener *NewListener);
  void RemoveListener(IModelEntityListener *Listener);
  int ListenerCount() const;

  // Delivers one notification (unless this entity or an owner is locked).
  virtual void Fire(TListenerMethodType Method, TModelEntity *Info = nullptr);
  virtual TListenerIdentity GetBeforeListener() const;
  virtual TListenerIdentity GetAfterListener() const;

  const QString &Name() const { return FName.text(); }
  virtual void SetName(const QString &Value);
  // Stores the name without notification (a child being made, before it joins its owner).
  void SetNameSilently(const QString &Value) {
    if (FPackageOfName)
      KeepRenamedPackage(Value);
    FName = Value;
    if (TRare *rare = RareOrNull())
      rare->Short.clear();
    if (FOwner)
      FOwner->ChildRenamed(this); // a package's name index follows
  }
  QString Fullname() const { return GetFullname(); }
  virtual QString GetFullname() const;
  QString GetFullNameWithoutOuter() const;
  QString ShortName() const { return GetShortName(); }
  QString GetShortName() const;
  QString Package() const { return GetPackage(); }
  QString GetPackage() const;

  TModelEntity *Owner() const { return FOwner; }
  void SetOwner(TModelEntity *Value) { FOwner = Value; }
  TModelEntity *Root() const { return GetRoot(); }
  TModelEntity *GetRoot() const;

  TVisibility Visibility() const { return TVisibility(FVisibility); }
  void SetVisibility(TVisibility Value);
  bool IsAbstract() const { return FIsAbstract; }
  void SetIsAbstract(bool Value);
  bool Locked() const { return GetLocked(); }
  bool GetLocked() const;
  void SetLocked(bool Value) { FLocked = Value; }

  bool Static() const { return FStatic; }
  void SetStatic(bool Value) { FStatic = Value; }
  bool IsFinal() const { return FFinal; }
  void SetIsFinal(bool Value) { FFinal = Value; }
  bool hasFinal() const { return FHasFinal; }
  void SethasFinal(bool Value) { FHasFinal = Value; }
  bool IsVisible() const { return FIsVisible; }
  void SetIsVisible(bool Value) { FIsVisible = Value; }
  bool IsObject() const { return FIsObject; }
  void SetIsObject(bool Value) { FIsObject = Value; }
  // A Java member of a class declared without an access word: reachable in its package only. Its
  // visibility stays public for filters and order; only the diagram's mark tells it apart.
  bool PackageAccess() const { return FPackageAccess; }
  void SetPackageAccess(bool Value) { FPackageAccess = Value; }
  int LineS() const { return FLineS; }
  void SetLineS(int Value) { FLineS = Value; }
  // The last line of a classifier's heading; other entities keep one only where it was set.
  virtual int LineSE() const;
  virtual void SetLineSE(int Value);
  int LineE() const { return FLineE; }
  void SetLineE(int Value) { FLineE = Value; }
  int Spalte() const { return FSpalte; }
  void SetSpalte(int Value) { FSpalte = Value; }
  // The block depth: the parsers bound their nesting far below the 32,767 it can hold.
  int ScopeDepth() const { return FScopeDepth; }
  void SetScopeDepth(int Value) { FScopeDepth = std::int16_t(Value); }
  bool Hidden() const { return FHidden; }
  void SetHidden(bool Value) { FHidden = Value; }

  // The documentation record, made by the first call of the non-const form: most members have
  // none. The const form gives an empty record when none was made.
  TDocumentation *Documentation();
  const TDocumentation *Documentation() const;
  // Sets the documentation's text; an empty text makes no record where there is none.
  void SetDescription(const QString &text) { SetDescription(TCompactText(text)); }
  // The same with a text that others may hold as well.
  void SetDescription(const TCompactText &text) {
    if (FSide || !text.isEmpty())
      Documentation()->Description = text;
  }
  // Sets the documentation's text and lines; an empty text on lines 0 makes no record where there
  // is none.
  void SetDocumentation(const TCompactText &text, int lineS, int lineE);
  void SetDocumentation(QStringView text, int lineS, int lineE) { SetDocumentation(TCompactText(text), lineS, lineE); }

protected:
  // Called on the owner after a child's name changed (a package keeps a name index).
  virtual void ChildRenamed(TModelEntity *Child) {}
  // The notifying protocol of the entity classes' own properties: store, before-notification
  // (a veto restores the old value and is swallowed), after-notification in either case.
  template <class T> void SetNotifying(T &field, const T &value) {
    SetNotifyingBy(T(field), value, [&field](const T &v) { field = v; });
  }
  // The same for a value that no reference can bind to (a bit field): put stores a value.
  template <class T, class Put> void SetNotifyingBy(T old, const T &value, Put put) {
    put(value);
    try {
      Fire(mtBeforeEntityChange);
    } catch (...) {
      put(old);
    }
    Fire(mtAfterEntityChange);
  }
  // The base class's property protocol: store, before-notification (a veto restores the old
  // value and is raised again), after-notification.
  template <class T> void SetVetoable(T &field, const T &value) {
    SetVetoableBy(T(field), value, [&field](const T &v) { field = v; });
  }
  template <class T, class Put> void SetVetoableBy(T old, const T &value, Put put) {
    put(value);
    try {
      Fire(mtBeforeEntityChange);
    } catch (...) {
      put(old);
      throw;
    }
    Fire(mtAfterEntityChange);
  }
  // Appends a child to an owning list (a QList or a TEntityList of entities) and announces it; a
  // veto takes it out and frees it. Returns the child, or nullptr after a veto.
  template <class List> TModelEntity *AddChildNotifying(List &list, TModelEntity *child) {
    list.append(child);
    if (!AnnounceChild(list, child, true)) {
      delete child;
      return nullptr;
    }
    return child;
  }
  // Announces a child that is already where it belongs; a veto removes it from the list.
  template <class List> bool AnnounceChild(List &list, TModelEntity *child, bool removeOnVeto) {
    try {
      Fire(mtBeforeAddChild, child);
    } catch (...) {
      if (removeOnVeto)
        list.removeOne(child);
      return false;
    }
    Fire(mtAfterAddChild, child);
    return true;
  }

  // Ordered to leave no gaps: the model holds tens of thousands of entities, and a derived class's
  // first small fields fill the tail.
  TModelEntity *FOwner = nullptr;
  // One copy of each name for all entities of that name: most names recur across a model.
  TInternedText FName;

private:
  struct TRare;
  // The documentation record, which also holds the rare record where one was made: a third of the
  // entities of a parse have a comment, few ever a rare record.
  struct TSide : TDocumentation {
    std::unique_ptr<TRare> Rare;
  };
  mutable std::unique_ptr<TSide> FSide;
  TSide &Side() const;
  TRare *RareOrNull() const { return FSide ? FSide->Rare.get() : nullptr; }

protected:
  int FLineS = 0;
  int FLineE = 0;
  int FSpalte = 0;
  std::int16_t FScopeDepth = 0;
  // The visibility and the flags share two bytes, so that the entity's fields end on a multiple
  // of eight; one bit is left for a derived class's own flag.
  std::uint16_t FVisibility : 4 = viPrivate;
  bool FIsAbstract : 1 = false;
  bool FStatic : 1 = false;
  bool FFinal : 1 = false;
  bool FHasFinal : 1 = false;
  bool FIsVisible : 1 = false;
  bool FIsObject : 1 = false;
  bool FLocked : 1 = false;
  bool FHidden : 1 = false;
  bool FPackageAccess : 1 = false;
  // The last rename left the package the name's own (what GetPackage cuts from it), and no
  // record holds it.
  bool FPackageOfName : 1 = false;
  // No documentation record, and its lines read -1 (no comment before the declaration): most
  // operations of a parse are so, and a record for each would cost more than all their comments.
  bool FNoCommentLines : 1 = false;
  // A flag of the derived class's own (the attribute's connection, the parameter's use).
  bool FOwnFlag : 1 = false;

private:
  struct FireFrame {
    bool alive = true;
    FireFrame *outer = nullptr;
  };
  // What most entities never get, made when the first of them is: the short name once asked for,
  // the package as the last rename set it (" ": none set), and the listeners with the
  // notifications running for them (only an entity with listeners notifies).
  struct TRare {
    int LineSE = 0; // of an entity other than a classifier
    QString Short;
    QString Package = QStringLiteral(" ");
    QList<IModelEntityListener *> List;
    FireFrame *Frames = nullptr; // innermost running notification of this entity
    int Firing = 0;
  };
  TRare &Rare() const;
  // Before a silent rename: keeps the package of the last rename in the record where the new name
  // would give another.
  void KeepRenamedPackage(const QString &newName);
  friend struct TFireScope;
};

// Compares ASCII letters without case, as the model's lookups do.
bool SameTextAscii(const QString &a, const QString &b);
QString LowerAscii(const QString &s);
// A hash that texts equal by SameTextAscii share.
std::size_t HashTextAscii(QStringView s);
