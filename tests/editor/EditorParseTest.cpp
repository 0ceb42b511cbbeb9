// The source editor's parse, its outline for the structure window, and the questions other
// windows ask of its model.
#include "document/IStructureWindow.h"
#include "editor/TFEditForm.h"
#include "editor/TFObjectGenerator.h"
#include "editor/core/TStructures.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "platform/StringList.h"
#include "parsers/TParseThread.h"
#include "util/SilentLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include "common/TestDir.h"
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the editor hands to the structure window.
class StructureSpy : public IStructureWindow {
public:
  int inits = 0, clears = 0;
  QTreeWidget shown;
  TFFormular *form = nullptr;
  StructureSpy() { SetStructureWindow(this); }
  ~StructureSpy() override { SetStructureWindow(nullptr); }
  void init(QTreeWidget *items, TFFormular *aForm) override {
    ++inits;
    form = aForm;
    shown.clear();
    for (int i = 0; i < items->topLevelItemCount(); ++i)
      shown.addTopLevelItem(items->topLevelItem(i)->clone());
  }
  void Clear() override {
    ++clears;
    shown.clear();
  }
};

class SilentRecords : public ISilentLog {
public:
  QStringList places;
  SilentRecords() { SetSilentLog(this); }
  ~SilentRecords() override { SetSilentLog(nullptr); }
  void LogExceptionSilent(const QString &, const QString &place) override { places << place; }
  void LogSilent(const QString &) override {}
};

// "text [line, image]" of a node and its children, one per line, indented by depth.
void Describe(const QTreeWidgetItem *node, int depth, QStringList &out) {
  out << QString(depth * 2, u' ') + node->text(0) +
             QStringLiteral(" [%1, %2]")
                 .arg(node->data(0, Outline::LineRole).toInt())
                 .arg(node->data(0, Outline::ImageRole).toInt());
  for (int i = 0; i < node->childCount(); ++i)
    Describe(node->child(i), depth + 1, out);
}

QStringList Describe(const QTreeWidget &tree) {
  QStringList out;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    Describe(tree.topLevelItem(i), 0, out);
  return out;
}

const char *const TwoClasses = R"(unit Two;

interface

type
  TFoo = class
  private
    FCount: Integer;
  protected
    procedure Step;
  public
    constructor Create;
    function GetCount: Integer;
  end;

  TBar = class(TFoo)
  public
    Value: Double;
  end;

implementation

constructor TFoo.Create;
begin
  FCount := 0;
end;

procedure TFoo.Step;
begin
end;

function TFoo.GetCount: Integer;
begin
  Result := FCount;
end;

end.
)";

class EditorParseTest : public ::testing::Test {
protected:
  TTestDir dir;
  StructureSpy spy;
  std::vector<std::unique_ptr<TFEditForm>> forms;

  QString Write(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
  }
  // With settle, the opening is through (the window in front has parsed its file).
  TFEditForm *Open(const QString &path, bool settle = true) {
    forms.push_back(std::make_unique<TFEditForm>());
    TFEditForm *f = forms.back().get();
    f->resize(700, 500);
    f->show();
    f->Open(path, QString());
    if (settle) {
      QCoreApplication::processEvents();
      Settle(f);
    }
    return f;
  }
  // Until the parse on its own thread is through and taken over.
  static void Settle(TFEditForm *f) {
    QElapsedTimer t;
    t.start();
    while (f->PascalParseRunning() && t.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
};

} // namespace

TEST_F(EditorParseTest, OpeningAPascalFileGivesTheOutlineOfItsClasses) {
  TFEditForm *f = Open(Write(QStringLiteral("Two.pas"), TwoClasses));
  EXPECT_FALSE(f->NeedsParsing());
  const QStringList outline = {
      "TFoo [6, 1]",
      "  FCount: Integer [8, 2]",
      "  procedure Step [28, 7]", // operations hold the line of their body
      "  constructor Create [23, 5]",
      "  function GetCount: Integer [32, 8]",
      "TBar [16, 1]",
      "  Value: Double [18, 4]",
  };
  EXPECT_EQ(Describe(*f->TVFileStructure), outline);
  EXPECT_EQ(Describe(spy.shown), outline); // handed over
  EXPECT_EQ(spy.form, f);
  EXPECT_EQ(f->TVFileStructure->topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

  // Activation hands the outline over again; a close query clears the structure window.
  const int inits = spy.inits;
  f->Enter();
  EXPECT_EQ(spy.inits, inits + 1);
  bool canClose = false;
  f->FormCloseQuery(canClose);
  EXPECT_EQ(spy.clears, 1);
}

// The parse of an opened file waits for the event loop, but whoever asks for the model first
// gets it at once; the file is parsed once.
TEST_F(EditorParseTest, TheModelIsThereWhenAskedBeforeTheOpeningIsThrough) {
  TFEditForm *f = Open(Write(QStringLiteral("Two.pas"), TwoClasses), false);
  EXPECT_TRUE(f->SourceContainsClass(QStringLiteral("TBar")));
  EXPECT_FALSE(f->NeedsParsing());
  EXPECT_EQ(f->TVFileStructure->topLevelItemCount(), 2);
  const int inits = spy.inits;
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.inits, inits);

  // The save-as name and the structured indent read the model too.
  TFEditForm *g = Open(Write(QStringLiteral("Other.pas"), TwoClasses), false);
  EXPECT_NE(g->GetSaveAsName(), g->Pathname);
  TFEditForm *h = Open(Write(QStringLiteral("Third.pas"), TwoClasses), false);
  h->SBStructureIndentClick();
  EXPECT_EQ(h->TVFileStructure->topLevelItemCount(), 2);
}

TEST_F(EditorParseTest, AStructureClickMovesTheCaretInUnwrappedLines) {
  TFEditForm *f = Open(Write(QStringLiteral("Two.pas"), TwoClasses));
  f->GotoStructureLine(32);
  EXPECT_EQ(f->Editor->CaretY(), 32);
  EXPECT_EQ(f->Editor->CaretX(), 1);

  f->SBWordWrapClick();
  ASSERT_TRUE(f->Editor->WordWrap());
  f->GotoStructureLine(24);
  EXPECT_EQ(f->Editor->CaretY(), 24);
  EXPECT_TRUE(f->Editor->WordWrap());
  f->GotoStructureLine(0); // an operation without a body
  EXPECT_EQ(f->Editor->CaretY(), 24);
}

TEST_F(EditorParseTest, AChangedTextIsParsedWhenACommandNeedsTheModel) {
  TFEditForm *f = Open(Write(QStringLiteral("Two.pas"), TwoClasses));
  const int inits = spy.inits;
  f->ParseSourceCode(false); // nothing due: nothing changes
  EXPECT_EQ(spy.inits, inits);
  EXPECT_EQ(f->TVFileStructure->topLevelItemCount(), 2);

  // Unsaved text is what the parse reads.
  f->Editor->SetCaretXY(1, 20);
  f->PutText(QStringLiteral("  TBaz = class\r\n  end;\r\n"));
  EXPECT_TRUE(f->NeedsParsing());
  EXPECT_FALSE(f->SourceContainsClass(QStringLiteral("TBaz")));
  f->ParseSourceCode(false);
  EXPECT_FALSE(f->NeedsParsing());
  EXPECT_TRUE(f->SourceContainsClass(QStringLiteral("TBaz")));
  EXPECT_TRUE(f->SourceContainsClass(QStringLiteral("TFoo")));
  EXPECT_FALSE(f->SourceContainsClass(QStringLiteral("Integer")));
  EXPECT_EQ(f->TVFileStructure->topLevelItemCount(), 3);
}

TEST_F(EditorParseTest, ALockedStructureBuildKeepsTheParseFromBecomingDue) {
  TFEditForm *f = Open(Write(QStringLiteral("Two.pas"), TwoClasses));
  f->Editor->LockBuildStructure = true;
  f->setNeedsParsing(true);
  EXPECT_FALSE(f->NeedsParsing());
  f->Editor->LockBuildStructure = false;
  f->setNeedsParsing(true);
  EXPECT_TRUE(f->NeedsParsing());
}

TEST_F(EditorParseTest, TextThatDoesNotParseKeepsTheOutlineAndStaysDue) {
  SilentRecords log;
  TFEditForm *f = Open(Write(QStringLiteral("Two.pas"), TwoClasses));
  f->Editor->SetCaretXY(1, 8);
  f->PutText(QStringLiteral("    Broken;\r\n")); // a field without a type
  f->ParseSourceCode(false);
  EXPECT_TRUE(f->NeedsParsing());
  EXPECT_EQ(f->TVFileStructure->topLevelItemCount(), 2);
  ASSERT_EQ(log.places.size(), 1);
  EXPECT_TRUE(log.places.first().startsWith(QStringLiteral("TFEditForm.ParseSourceCode: ")));
}

// A unit as a learner writes it: an interface and the class that implements it. Both get their
// node, the interface with its own image, at the line of its declaration.
const char *const WithInterface = R"(unit Zoo;

interface

type
  IGehege = interface
    procedure Fuettern;
    function Anzahl: Integer;
  end;

  TGehege = class(TInterfacedObject, IGehege)
  public
    procedure Fuettern;
    function Anzahl: Integer;
  end;

implementation

procedure TGehege.Fuettern;
begin
end;

function TGehege.Anzahl: Integer;
begin
  Result := 0;
end;

end.
)";

TEST_F(EditorParseTest, InterfacesGetTheirOwnNodeInTheOutline) {
  TFEditForm *f = Open(Write(QStringLiteral("Zoo.pas"), WithInterface));
  const QStringList outline = Describe(*f->TVFileStructure);
  ASSERT_EQ(f->TVFileStructure->topLevelItemCount(), 2) << outline.join(u'\n').toStdString();
  EXPECT_EQ(outline.first(), "IGehege [6, 9]");
  EXPECT_TRUE(outline.contains("TGehege [11, 1]")) << outline.join(u'\n').toStdString();
  EXPECT_EQ(f->TVFileStructure->topLevelItem(0)->childCount(), 2); // its two operations
  EXPECT_EQ(Describe(spy.shown), outline);
}

TEST_F(EditorParseTest, OutlineNestsInnerClassesAndLeavesOutArrays) {
  TFEditForm *f = Open(Write(QStringLiteral("Nest.pas"), "unit Nest;\r\n"));
  TUnitPackage *unit = f->Model->ModelRoot()->AddUnit(QStringLiteral("Default"));
  auto add = [&](const char *name, const QString &path, int line) {
    TClass *c = unit->MakeClass(QString::fromLatin1(name), path);
    c->SetPathname(path);
    c->SetLineS(line);
    unit->AddClass(c);
    return c;
  };
  TClass *outer = add("TOuter", f->Pathname, 3);
  outer->AddAttribute(QStringLiteral("x"), nullptr)->SetLineS(4);
  add("TOuter$TInner", f->Pathname, 6);
  add("TOuter$TInner$TDeep", f->Pathname, 7);
  add("TOther", f->Pathname, 9);
  add("TOther[]", f->Pathname, 10);
  add("TElsewhere", QStringLiteral("/other/file.pas"), 11);
  f->CreateTVFileStructure();
  EXPECT_EQ(Describe(*f->TVFileStructure), QStringList({
                                               "TOuter [3, 1]",
                                               "  x [4, 2]",
                                               "  TInner [6, 1]",
                                               "    TDeep [7, 1]",
                                               "TOther [9, 1]",
                                           }));
}

TEST_F(EditorParseTest, TheSaveAsNameIsTheHeadingsNameOrTheFilesOwn) {
  // A unit or program is proposed under its heading's name, which the compiler looks for. A file
  // without a heading is not read into the model, so no class can name it: it keeps its own name,
  // as a text file does.
  const struct {
    const char *file;
    const char *text;
    const char *proposed; // empty: the file's own path
  } cases[] = {
      {"Datei1.pas", "type\r\n  TKonto = class\r\n  end;\r\n\r\nbegin\r\nend.\r\n", ""},
      {"Datei2.pas", "unit Datei2;\r\ninterface\r\ntype\r\n  TKonto = class\r\n  end;\r\nimplementation\r\nend.\r\n",
       ""},
      {"Datei3.pas", "unit Konten;\r\ninterface\r\ntype\r\n  TKonto = class\r\n  end;\r\nimplementation\r\nend.\r\n",
       "Konten.pas"},
      {"Datei4.pas", "program Bank;\r\ntype\r\n  TKonto = class\r\n  end;\r\nbegin\r\nend.\r\n", "Bank.pas"},
      {"notes.txt", "unit Konten; TKonto = class", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    TFEditForm *f = Open(Write(QString::fromLatin1(c.file), c.text));
    EXPECT_EQ(f->GetSaveAsName(), *c.proposed ? dir.filePath(QString::fromLatin1(c.proposed)) : f->Pathname);
    StringList classes;
    f->CollectClasses(&classes); // only Java files add their classes
    EXPECT_EQ(classes.Count(), 0);
  }
}

TEST_F(EditorParseTest, WindowLineOperationsUseTheTemplatesIndentation) {
  TFObjectGenerator generator;
  generator.SetIndent(4);
  EXPECT_EQ(generator.Einrueck2, QStringLiteral("        "));
  EXPECT_EQ(generator.LNGTODO, QStringLiteral("// TODO hier Quelltext einfügen"));
  TFEditForm *f = Open(Write(QStringLiteral("Two.pas"), TwoClasses));
  f->InsertAttribute(1, viPrivate, QStringLiteral("    FValue: Integer;"));
  EXPECT_EQ(f->getLine(16), QStringLiteral("    private"));
  EXPECT_EQ(f->getLine(17), QStringLiteral("    FValue: Integer;"));
  EXPECT_TRUE(f->GetModified());
  EXPECT_TRUE(f->NeedsParsing());
  f->ParseSourceCode(false);
  EXPECT_EQ(f->getSpecialLine(viPrivate, 1), 17);
}

// ---------------------------------------------------------------- Java editors

TEST_F(EditorParseTest, TheJavaFrameTypeFollowsTheExtendedClass) {
  const struct {
    const char *file;
    const char *text;
    int frameType;
  } cases[] = {
      {"A.java", "import javafx.application.Application;\npublic class A extends Application {}\n", 8},
      {"B.java", "public class B extends javax.swing.JApplet {}\n", 7},
      {"C.java", "package p;\nimport javax.swing.*;\n@SuppressWarnings(\"x\")\npublic class C extends JDialog {}\n", 6},
      {"D.java", "/* a frame */\npublic final class D<T> extends JFrame {}\n", 5},
      {"E.java", "class E extends java.applet.Applet {}\n", 4},
      {"F.java", "class F extends Dialog {}\n", 3},
      {"G.java", "class G extends Frame {}\n", 2},
      {"H.java", "class H extends MyFrame {}\n", 1},
      {"I.java", "interface I extends Runnable {}\n", 1},
      {"J.java", "class J extends ArrayList<Frame> {}\n", 1},
      {"K.pas", "unit K;\ninterface\nimplementation\nend.\n", 0},
      {"L.txt", "class L extends JFrame {}\n", 0},
  };
  for (const auto &c : cases) {
    TFEditForm *f = Open(Write(QString::fromLatin1(c.file), c.text));
    EXPECT_EQ(f->getFrameTypFromModel(), c.frameType) << c.file;
  }
  // The value is kept: a later change of the text does not scan again.
  TFEditForm *g = Open(Write(QStringLiteral("M.java"), "class M extends JFrame {}\n"));
  ASSERT_EQ(g->getFrameTypFromModel(), 5);
  g->Editor->SetText(QStringLiteral("class M extends Frame {}\n"));
  EXPECT_EQ(g->getFrameTypFromModel(), 5);
}

TEST_F(EditorParseTest, AJavaEditorIsParsedInTheBackgroundAtIdleTime) {
  TFEditForm *f = Open(Write(QStringLiteral("Konto.java"),
                             "public class Konto {\n  private int stand;\n  public void einzahlen(int b) {}\n}\n"));
  EXPECT_TRUE(f->NeedsParsing());
  f->IdleParse();
  ASSERT_NE(f->ParseThread, nullptr);
  f->WaitForModel();
  EXPECT_FALSE(f->NeedsParsing());
  StringList classes;
  f->CollectClasses(&classes);
  EXPECT_GE(classes.IndexOf(QStringLiteral("Konto")), 0);
  EXPECT_TRUE(f->SourceContainsClass(QStringLiteral("Konto")));
  // The next idle time takes the result over once.
  f->IdleParse();
  EXPECT_EQ(f->ParseThread->State(), 0);
  f->IdleParse();
  EXPECT_EQ(f->ParseThread->State(), 0);

  // A changed text is parsed again, and readers of the model see the new classes.
  f->Editor->SetText(QStringLiteral("public class Girokonto extends Konto {}\n"));
  f->setNeedsParsing(true);
  f->IdleParse();
  classes.Clear();
  f->CollectClasses(&classes);
  EXPECT_GE(classes.IndexOf(QStringLiteral("Girokonto")), 0);
}

TEST_F(EditorParseTest, OnlyJavaEditorsGetABackgroundParse) {
  for (const char *name : {"A.pas", "notes.txt", "page.html"}) {
    TFEditForm *f = Open(Write(QString::fromLatin1(name), "class A {}\n"));
    f->setNeedsParsing(true);
    f->IdleParse();
    EXPECT_EQ(f->ParseThread, nullptr) << name;
  }
  // The extension is compared in lower case.
  TFEditForm *upper = Open(Write(QStringLiteral("UPPER.JAVA"), "class UPPER {}\n"));
  upper->IdleParse();
  EXPECT_NE(upper->ParseThread, nullptr);
  upper->WaitForModel();
}

TEST_F(EditorParseTest, ClosingOrTypingDuringABackgroundParseIsSafe) {
  // A text long enough that the parse is still running when the window goes.
  QByteArray big = "public class Big {\n";
  for (int i = 0; i < 20000; ++i)
    big += "  int f" + QByteArray::number(i) + ";\n  void m" + QByteArray::number(i) + "(int a) { a = a + 1; }\n";
  big += "}\n";
  const QString path = Write(QStringLiteral("Big.java"), big);
  {
    TFEditForm *f = Open(path);
    f->IdleParse();
    ASSERT_NE(f->ParseThread, nullptr);
    forms.pop_back(); // the window goes while its parse may run: it waits for the thread first
  }
  TFEditForm *f = Open(path);
  f->IdleParse();
  // A key press cuts the parse short without waiting; the parse stays due.
  QTest::keyClick(f->Editor, Qt::Key_A);
  f->StopParseThread(true);
  EXPECT_EQ(f->ParseThread, nullptr);
  if (f->NeedsParsing()) { // aborted before it ended: the next idle time starts again
    f->IdleParse();
    EXPECT_NE(f->ParseThread, nullptr);
  }
  f->WaitForModel();
  EXPECT_FALSE(f->NeedsParsing());
}

TEST_F(EditorParseTest, StructuredIndentationMovesOnlyTheLinesTheModelAndTheBlocksKnow) {
  TFEditForm *f = Open(Write(QStringLiteral("Two.pas"), TwoClasses));
  f->ParseSourceCode(false);
  const QString before = f->Editor->Text();
  f->SBStructureIndentClick(); // no blocks: no line has a structure indent
  EXPECT_EQ(f->Editor->Text(), before);
  EXPECT_FALSE(f->GetModified());

  // One block of depth 3 over the class TFoo (lines 6 to 14), head line 6, foot line 14.
  auto blocks = std::make_unique<TStructures>();
  auto block = blocks->NewStructure();
  block->FDepth = 3;
  block->FTextRect = {3, 6, 3, 14};
  block->FTopBottom = 6;
  block->FBottomTop = 14;
  blocks->Add(std::move(block));
  f->Editor->SetStructure(std::move(blocks));
  f->SBStructureIndentClick();
  EXPECT_EQ(f->getLine(5), QStringLiteral("    TFoo = class"));       // the head at depth 2
  EXPECT_EQ(f->getLine(7), QStringLiteral("      FCount: Integer;")); // an attribute: depth 3
  EXPECT_EQ(f->getLine(6), QStringLiteral("  private"));              // the model knows no such line
  EXPECT_EQ(f->getLine(13), QStringLiteral("    end;"));
  EXPECT_EQ(f->getLine(16), QStringLiteral("  public")); // outside the block
  EXPECT_TRUE(f->GetModified());
  f->Editor->undo(); // one step undoes the whole command
  EXPECT_EQ(f->Editor->Text(), before);
}

// A unit long enough to parse: its parse runs on a thread of its own, so the window answers a
// key at once meanwhile; the outline of the text as it was opened follows the
// parse, and the key leaves the parse due.
TEST_F(EditorParseTest, TheWindowAnswersKeysWhileItsPascalTextIsParsed) {
  QByteArray big = "unit Big;\ninterface\ntype\n  TBig = class\n";
  const int methods = 50000;
  for (int i = 0; i < methods; ++i)
    big += "    procedure M" + QByteArray::number(i) + "(a: Integer; b: string);\n";
  big += "  end;\nimplementation\n";
  for (int i = 0; i < methods; ++i)
    big += "procedure TBig.M" + QByteArray::number(i) + "(a: Integer; b: string);\nbegin\n  a := a + 1;\nend;\n";
  big += "end.\n";
  const QString path = Write(QStringLiteral("Big.pas"), big);
  TFEditForm *f = Open(path, false);
  // A key while the parse runs, once the text is in.
  QElapsedTimer t;
  t.start();
  qint64 answered = -1;
  bool keyed = false;
  QTimer turns;
  turns.setInterval(2);
  QObject::connect(&turns, &QTimer::timeout, f, [&] {
    if (keyed || !f->PascalParseRunning())
      return;
    keyed = true;
    QElapsedTimer key;
    key.start();
    QTest::keyClick(f->Editor, Qt::Key_X);
    answered = key.elapsed();
  });
  turns.start();
  while (!(keyed && !f->PascalParseRunning()) && t.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  turns.stop();
  ASSERT_TRUE(keyed) << "no parse ran on its own thread";
  EXPECT_LT(answered, 100);
  EXPECT_TRUE(f->Editor->Line(0).startsWith(QLatin1Char('x'))) << qPrintable(f->Editor->Line(0).left(20));
  ASSERT_EQ(f->TVFileStructure->topLevelItemCount(), 1);
  EXPECT_EQ(f->TVFileStructure->topLevelItem(0)->childCount(), methods);
  EXPECT_TRUE(f->NeedsParsing());

  // A window that goes while its parse runs waits for nothing long: the parse stops.
  TFEditForm *g = Open(path, false);
  while (!g->PascalParseRunning() && t.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(g->PascalParseRunning());
  QElapsedTimer closing;
  closing.start();
  forms.pop_back();
  EXPECT_LT(closing.elapsed(), 1000);
}
