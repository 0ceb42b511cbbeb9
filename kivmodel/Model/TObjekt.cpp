/*
 * Adds attributes and operations to an object's feature list and reports the object's removal; an
 * attribute is reused by name and announced, an operation is appended anew without an event.
 */
#include "kivmodel/Model/TObjekt.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TOperation.h"

VEL_ENTITY_CLASS_IMPL(TObjekt, TClassifier)

TObjekt::~TObjekt() {
  if (!GetLocked()) {
    // A destructor must not let a listener's exception out.
    try {
      Fire(mtBeforeRemove);
    } catch (...) {
    }
  }
}

TListenerIdentity TObjekt::GetBeforeListener() const { return TListenerIdentity::IBeforeObjektListener; }
TListenerIdentity TObjekt::GetAfterListener() const { return TListenerIdentity::IAfterObjektListener; }

TAttribute *TObjekt::AddAttribute(const QString &NewName) {
  TAttribute *a = nullptr;
  for (TModelEntity *f : FFeatures)
    if (f->Name() == NewName) {
      // A feature of that name that is no attribute gives null here, so a new attribute is added
      // beside it.
      a = dynamic_cast<TAttribute *>(f);
      break;
    }
  const bool isNew = !a;
  if (isNew) {
    a = new TAttribute(this);
    a->SetNameSilently(NewName);
    FFeatures.append(a);
  }
  // A refused new attribute is freed; one that was there before is returned all the same.
  if (!AnnounceChild(FFeatures, a, isNew) && isNew) {
    delete a;
    return nullptr;
  }
  return a;
}

TOperation *TObjekt::AddOperation(const QString &NewName) {
  auto *o = new TOperation(this);
  o->SetNameSilently(NewName);
  FFeatures.append(o);
  return o;
}

void TObjekt::RefreshEntities() { Fire(mtAfterAddChild, nullptr); }

QString TObjekt::GenericName() const {
  if (!aClass)
    return QString();
  return aClass->GenericName.isEmpty() ? aClass->Name() : aClass->GenericName;
}
