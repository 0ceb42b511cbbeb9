/*
 * Gives each test a code model with one unit and two data types, an 800 by 600 canvas, and a frame
 * stub that reports the same size. The UML settings are shared by the whole process, so they
 * return to their defaults before and after each test, and a test may change them freely. A test
 * usually adds entities to the unit and then passes them to Show, which builds the box under the
 * settings in force at that moment and registers it with the canvas.
 */
#pragma once
// A small code model and a canvas with a frame, for the box, canvas and picture tests.
#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TDataType.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TObjekt.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include <gtest/gtest.h>
#include <memory>

class TTestFrame : public kiv::IBoxFrame {
public:
  QMenu *PopMenuClass() override { return nullptr; }
  QFont DiagramFont() override { return QFont(QStringLiteral("DejaVu Sans"), 9); }
  TModelEntity *ShownPackage() override { return Shown; }
  QSize FrameClientSize() override { return {800, 600}; }
  TModelEntity *Shown = nullptr;
};

class DiagramFixture : public ::testing::Test {
protected:
  void SetUp() override {
    UMLSettings() = TUMLSettings();
    Unit = Model.ModelRoot()->AddUnit(QStringLiteral("Default"));
    Frame.Shown = Unit;
    Integer = Unit->AddDatatype(QStringLiteral("integer"));
    Boolean = Unit->AddDatatype(QStringLiteral("boolean"));
    Canvas = std::make_unique<kiv::TKivConnectPanel>();
    Canvas->resize(800, 600);
  }
  void TearDown() override {
    // The canvas goes while Model and Frame, whose addresses the boxes were given, still exist,
    // and before the settings change under it.
    Canvas.reset();
    UMLSettings() = TUMLSettings();
  }

  TClass *AddClass(const QString &name) {
    TClass *c = Unit->MakeClass(name, QString());
    Unit->AddClass(c);
    return c;
  }
  TOperation *AddFunction(TClass *c, const QString &name, TClassifier *result,
                          std::initializer_list<std::pair<const char *, TClassifier *>> params) {
    TOperation *o = c->AddOperation(name, result);
    // A null result makes a procedure, so a constructor needs AddOperation and its own
    // SetOperationType call instead.
    o->SetOperationType(result ? otFunction : otProcedure);
    for (auto [n, t] : params)
      o->AddParameter(QString::fromLatin1(n))->SetTypeClassifier(t);
    return o;
  }
  template <class Box> Box *Show(TModelEntity *e, int minVisibility = 0) {
    auto *b = new Box(Canvas.get(), e, &Frame, minVisibility);
    Canvas->AddManagedObject(b);
    return b;
  }

  // Canvas is declared last, so it is destroyed before the model and the frame even without
  // TearDown.
  TObjectModel Model;
  TUnitPackage *Unit = nullptr;
  TDataType *Integer = nullptr, *Boolean = nullptr;
  TTestFrame Frame;
  std::unique_ptr<kiv::TKivConnectPanel> Canvas;
};
