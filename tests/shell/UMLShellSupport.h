#pragma once
// UML windows on files of a temporary folder inside a main window of their own, shown.
#include "uml/UMLTestSupport.h"

#include "shell/TFJava.h"

#include <QApplication>

class UMLMainWindowTest : public UMLTest {
protected:
  void SetUp() override {
    UMLTest::SetUp();
    java = new TFJava();
    java->resize(1000, 700);
    java->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete java;
    QApplication::processEvents();
    UMLTest::TearDown();
  }
  TFJava *java = nullptr;
};
