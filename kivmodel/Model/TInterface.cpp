/*
 * Lets an interface gain features and extended interfaces, and finds the classes that implement
 * it. New features go through the inherited New methods, so a veto gives nullptr. AddExtends only
 * records a link, whereas ViewExtends passes it to AnnounceChild.
 */
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TIteratorFilter.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TOperation.h"

VEL_ENTITY_CLASS_IMPL(TInterface, TClassifier)

TListenerIdentity TInterface::GetBeforeListener() const { return TListenerIdentity::IBeforeInterfaceListener; }
TListenerIdentity TInterface::GetAfterListener() const { return TListenerIdentity::IAfterInterfaceListener; }

TOperation *TInterface::AddOperation(const QString &NewName, TClassifier *TypeClass) {
  return NewOperation(NewName, TypeClass);
}

TAttribute *TInterface::AddAttribute(const QString &NewName, TClassifier *TypeClass) {
  return NewAttribute(NewName, TypeClass);
}

TInterface *TInterface::AddExtends(TInterface *I) {
  FExtends.append(I);
  return I;
}

void TInterface::ViewExtends(TInterface *I) { AnnounceChild(FExtends, I, true); }

IModelIteratorPtr TInterface::GetExtends() const { return LiveIterator(FExtends); }

IModelIteratorPtr TInterface::GetImplementingClasses() const {
  // The search starts at the model's root; when that is no TLogicPackage, the caller still gets an
  // iterator, an empty one.
  auto *root = dynamic_cast<TLogicPackage *>(GetRoot());
  if (!root)
    return CopyIterator({});
  // The filter is a local object, so the iterator may use it only while being constructed.
  TInterfaceImplementsFilter filter(const_cast<TInterface *>(this));
  auto all = root->GetAllClassifiers();
  return std::make_shared<TModelIterator>(*all, &filter, ioNone);
}

QString TInterface::getAncestorName() const { return FAncestor ? FAncestor->Name() : QString(); }
