#pragma once
// UML windows on files of a temporary folder inside a main window of their own, shown.
#include "uml/UMLTestSupport.h"

#include "MainWindowSupport.h"

#include <QApplication>

class UMLMainWindowTest : public UMLTest {
protected:
  void SetUp() override {
    UMLTest::SetUp();
    java = NewShownMainWindow();
  }
  void TearDown() override {
    delete java;
    QApplication::processEvents();
    UMLTest::TearDown();
  }
  TFJava *java = nullptr;
};
