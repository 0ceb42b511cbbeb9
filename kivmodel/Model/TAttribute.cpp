/*
 * Attributes and properties: their setters go through the notifying helpers, and their texts build
 * on one another, from the name and type to the value or the visibility.
 */
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClassifier.h"

VEL_ENTITY_CLASS_IMPL(TAttribute, TFeature)
VEL_ENTITY_CLASS_IMPL(TProperty, TAttribute)

TListenerIdentity TAttribute::GetBeforeListener() const { return TListenerIdentity::IBeforeAttributeListener; }
TListenerIdentity TAttribute::GetAfterListener() const { return TListenerIdentity::IAfterAttributeListener; }
// Listeners are matched by exact identity, so one that answers only the attribute identities hears
// nothing of a property.
TListenerIdentity TProperty::GetBeforeListener() const { return TListenerIdentity::IBeforePropertyListener; }
TListenerIdentity TProperty::GetAfterListener() const { return TListenerIdentity::IAfterPropertyListener; }

void TAttribute::SetTypeClassifier(TClassifier *Value) {
  if (Value != FTypeClassifier)
    SetNotifying(FTypeClassifier, Value);
}

void TAttribute::SetValue(const QString &Value) { SetNotifying(FValue, TCompactText(Value)); }

void TAttribute::SetValue(const TCompactText &Value) { SetNotifying(FValue, Value); }

void TAttribute::SetConnected(bool Value) {
  SetNotifyingBy(bool(FOwnFlag), Value, [this](bool v) { FOwnFlag = v; });
}

QString TAttribute::toShortString() const {
  // Gives "Count: Integer", or just "Count" while no type is set.
  if (FTypeClassifier)
    return Name() + QStringLiteral(": ") + FTypeClassifier->GetShortType();
  return Name();
}

QString TAttribute::toShortStringNodeValue() const {
  QString s = toShortString();
  // Adds the value, as in "Count: Integer = 5".
  if (!FValue.isEmpty())
    s += QStringLiteral(" = ") + FValue.toString();
  return s;
}

QString TAttribute::toLongString() const {
  const QString v = VisibilityToStr(Visibility());
  // An empty visibility text must not leave a leading space. The value is not part of this form.
  return v.isEmpty() ? toShortString() : v + QLatin1Char(' ') + toShortString();
}
