#pragma once
// Class diagrams inside a main window of their own, with real source editors, and what their tests
// ask of them: the UML window of a file, boxes apart, all documents closed, the UML windows
// counted; two Pascal units, the second inheriting from the first.
#include "UMLShellSupport.h"

#include "kivmodel/Components/TRtfdBox.h"
#include "shell/TFJava.h"
#include "uml/TFUMLForm.h"

#include <QApplication>
#include <QList>
#include <QRect>
#include <initializer_list>

inline const char *const UnitA = "unit A;\ninterface\ntype\n  TA = class\n  end;\nimplementation\nend.\n";
inline const char *const UnitB = "unit B;\ninterface\nuses A;\ntype\n  TB = class(TA)\n  end;\nimplementation\nend.\n";

class MainWindowUMLTest : public UMLMainWindowTest {
protected:
  TFUMLForm *UMLWindow(const QString &path) {
    return dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(path, QStringLiteral("%U%")));
  }
  // The boxes of the classes exist and no two of them overlap.
  void ExpectApart(TFUMLForm *u, std::initializer_list<const char *> names) {
    QList<QRect> boxes;
    for (const char *name : names) {
      kiv::TRtfdBox *box = Box(u, name);
      ASSERT_TRUE(box) << name;
      boxes << box->geometry();
    }
    for (int i = 0; i < boxes.size(); ++i)
      for (int j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
  }
  void CloseDocuments() {
    for (TFFormular *f : QList<TFFormular *>(java->TDIFormsList))
      f->Close();
    QApplication::processEvents();
  }
  int UMLWindows() const {
    int n = 0;
    for (TFFormular *f : java->TDIFormsList)
      n += f->getFormType() == QLatin1String("%U%");
    return n;
  }
};
