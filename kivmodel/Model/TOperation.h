#pragma once
#include "kivmodel/Model/IModelIterator.h"
#include "kivmodel/Model/TFeature.h"

class TClassifier;
class TParameter;
class TAttribute;

enum TOperationType { otConstructor, otProcedure, otFunction, otDestructor };
// "constructor ", "procedure ", "function " or "destructor ".
QString OperationKeyword(TOperationType t);

class TOperation : public TFeature {
  VEL_ENTITY_CLASS(TOperation)
public:
  explicit TOperation(TModelEntity *aOwner) : TFeature(aOwner) {}
  ~TOperation() override;
  TListenerIdentity GetBeforeListener() const override;
  TListenerIdentity GetAfterListener() const override;

  void NewParameters();
  TParameter *AddParameter(const QString &NewName);
  IModelIteratorPtr GetParameters() const;
  TAttribute *AddAttribute(const QString &NewName, TClassifier *TypeClass);
  IModelIteratorPtr GetAttributes() const;
  void setAttributeScope(int aScopeDepth, int aLineE);
  const QList<TModelEntity *> &Parameters() const { return FParameters; }
  const QList<TModelEntity *> &LocalAttributes() const { return FAttributes; }

  TOperationType OperationType() const { return FOperationType; }
  void SetOperationType(TOperationType Value);
  TClassifier *ReturnValue() const { return FReturnValue; }
  void SetReturnValue(TClassifier *Value);
  void SetReturnValueSilently(TClassifier *Value) { FReturnValue = Value; }

  QString toShortStringNode() const;
  QString toShortString(const QString &aClass = QString()) const;
  QString toLongString() const;
  bool hasMain() const;
  QString getFormattedDescription() const;

  // The small fields first: they fill the tail of the entity's own fields.
  bool hasSourceCode = false;
  bool hasComment = false;

private:
  TOperationType FOperationType = otConstructor;

public:
  int ImplementationStartLine = 0;
  int ImplementationEndLine = 0;
  QString Parentname;
  QString Annotation;

private:
  QString ParameterList() const;
  QList<TModelEntity *> FParameters;
  TClassifier *FReturnValue = nullptr;
  QList<TModelEntity *> FAttributes;
};
