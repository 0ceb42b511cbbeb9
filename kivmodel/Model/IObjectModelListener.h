#pragma once
// The listener side of the model's change notification. Two interfaces declare operations
// (IObjectModelListener: Change; IModelEntityListener: AddChild, Remove, EntityChange); every
// other listener interface only adds an identity. A listener states the identities it answers in
// Supports, and an entity tells it only when the entity's identity is among them exactly: a
// listener that answers a parent identity (IModelEntityListener, IClassListener) hears nothing.
class TModelEntity;

enum class TListenerIdentity : unsigned char {
  IObjectModelListener,
  IBeforeObjectModelListener,
  IAfterObjectModelListener,
  IModelEntityListener,
  IAbstractPackageListener,
  IUnitPackageListener,
  IAfterUnitPackageListener,
  IClassifierListener,
  IClassListener,
  IBeforeClassListener,
  IAfterClassListener,
  IObjektListener,
  IAfterObjektListener,
  IInterfaceListener,
  IAfterInterfaceListener,
  IFeatureListener,
  IOperationListener,
  IAfterOperationListener,
  IAttributeListener,
  IAfterAttributeListener,
  // identities that have no interface of their own; their parent is IModelEntityListener
  IBeforeLogicPackageListener,
  IAfterLogicPackageListener,
  IBeforeUnitPackageListener,
  IBeforeObjektListener,
  IBeforeInterfaceListener,
  IBeforeOperationListener,
  IBeforeAttributeListener,
  IBeforePropertyListener,
  IAfterPropertyListener,
  IBeforeParameterListener,
  IAfterParameterListener,
};

// The interface's GUID in braces, and its name.
const char *ListenerIdentityGuid(TListenerIdentity id);
const char *ListenerIdentityName(TListenerIdentity id);

class IObjectModelListener {
public:
  virtual ~IObjectModelListener() = default;
  // True exactly for the identities this listener implements.
  virtual bool Supports(TListenerIdentity id) const = 0;
  // The entity (or, for model listeners, the whole model: Sender is nullptr) changes as a whole.
  virtual void Change(TModelEntity *Sender) = 0;
};

class IModelEntityListener : public IObjectModelListener {
public:
  virtual void AddChild(TModelEntity *Sender, TModelEntity *NewChild) = 0;
  virtual void Remove(TModelEntity *Sender) = 0;
  virtual void EntityChange(TModelEntity *Sender) = 0;
};

// Supports for a fixed set: return IsOneOf<TListenerIdentity::IAfterClassListener, ...>(id);
template <TListenerIdentity... Ids> constexpr bool IsOneOf(TListenerIdentity id) { return ((id == Ids) || ...); }
