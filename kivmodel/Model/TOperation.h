#pragma once
#include "kivmodel/Model/IModelIterator.h"
#include "kivmodel/Model/TEntityList.h"
#include "kivmodel/Model/TFeature.h"
#include <cstdint>
#include <memory>

class TClassifier;
class TParameter;
class TAttribute;

enum TOperationType : std::uint8_t { otConstructor, otProcedure, otFunction, otDestructor };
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
  const TEntityList &Parameters() const { return FParameters; }
  const TEntityList &LocalAttributes() const { return FAttributes; }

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

  // The annotation that marks a test ("Test"), empty for others.
  const QString &Annotation() const;
  void SetAnnotation(const QString &Value);
  // The lines of the implementation (a Pascal method's body outside its class), 0 without one.
  int ImplementationStartLine() const { return FRareOp ? FRareOp->ImplementationStartLine : 0; }
  void SetImplementationStartLine(int Value);
  int ImplementationEndLine() const { return FRareOp ? FRareOp->ImplementationEndLine : 0; }
  void SetImplementationEndLine(int Value);

  // The name of the enclosing type (Java). Nearly always the owner's name, which is then read
  // from the owner and not held twice.
  const QString &Parentname() const;
  void SetParentname(const QString &Value);

  // The small fields first: they fill the tail of the entity's own fields.
  bool hasSourceCode = false;
  bool hasComment = false;

private:
  TOperationType FOperationType = otConstructor;
  bool FParentIsOwner = false; // Parentname is the owner's name

  // What few operations have: of a Java parse none has implementation lines, only tests an
  // annotation and few a parent name other than their owner's.
  struct TRareOperation {
    QString Annotation;
    QString Parentname;
    int ImplementationStartLine = 0;
    int ImplementationEndLine = 0;
  };
  TRareOperation &RareOperation();
  QString ParameterList() const;
  std::unique_ptr<TRareOperation> FRareOp;
  TEntityList FParameters;
  TClassifier *FReturnValue = nullptr;
  TEntityList FAttributes;
};
