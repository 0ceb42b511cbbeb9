#pragma once
#include "kivmodel/Model/TFeature.h"

class TClassifier;

// A field, or a local variable of an operation.
class TAttribute : public TFeature {
  VEL_ENTITY_CLASS(TAttribute)
public:
  explicit TAttribute(TModelEntity *aOwner) : TFeature(aOwner) {}
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;

  TClassifier *TypeClassifier() const { return FTypeClassifier; }
  void SetTypeClassifier(TClassifier *Value);
  void SetTypeClassifierSilently(TClassifier *Value) { FTypeClassifier = Value; }
  // The initial value's text. It is kept compact: a model of many files holds long initializers
  // (tables, texts) that are seldom shown.
  QString Value() const { return FValue.toString(); }
  void SetValue(const QString &Value);
  // The same with a text that others may hold as well.
  void SetValue(const TCompactText &Value);
  bool Connected() const { return FOwnFlag; }
  void SetConnected(bool Value);

  QString toShortString() const;
  QString toShortStringNodeValue() const;
  QString toLongString() const;

private:
  TClassifier *FTypeClassifier = nullptr;
  TCompactText FValue;
};

// A property declaration; its type is not recorded by the Pascal parser.
class TProperty : public TAttribute {
  VEL_ENTITY_CLASS(TProperty)
public:
  explicit TProperty(TModelEntity *aOwner) : TAttribute(aOwner) {}
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;
};
