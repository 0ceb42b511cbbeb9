// The window itself: how it is filled, opened, saved and closed, its options and its kind.
#include "StructogramWindowSupport.h"

#include "document/TDocumentKinds.h"
#include "platform/Registry.h"
#include "structogram/StructogramConfig.h"
#include "structogram/core/TStructogramDocument.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <sys/stat.h>

TEST_F(StructogramTest, NewWindowHoldsOneTitledAlgorithmWithAnEmptyStatement) {
  TFStructogram *w = NewWindow();
  ASSERT_EQ(w->Doc.Diagrams.size(), 1);
  TStrAlgorithm *a = w->getAlgorithm();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text, "Algorithmus Sort");
  EXPECT_EQ(Texts(a), QStringList{""});
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(w->GetSaveAsName(), "Sort");
  EXPECT_EQ(w->getFormType(), "%S%");
  EXPECT_EQ(w->FormTag, 11);
  EXPECT_TRUE(host.calls.contains(QStringLiteral("addtab %1").arg(w->Number)));
  EXPECT_FALSE(w->TBPuzzle->isVisible());
  // Without a name the window takes the host's default name.
  auto *unnamed = new TFStructogram(&host.window);
  unnamed->New();
  EXPECT_EQ(unnamed->Pathname, Path("Datei1.jsg"));
  EXPECT_EQ(unnamed->getAlgorithm()->text, "Algorithmus Datei1");
}

TEST_F(StructogramTest, OpenReadsTheFileAndAWriteProtectedFileIsNeverWritten) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  const QString path = w->Pathname;
  const QByteArray saved = Read(path);
  ASSERT_TRUE(saved.startsWith("JSG: true"));
  w->Close();
  ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0444), 0);
  auto *r = new TFStructogram(&host.window);
  ASSERT_TRUE(r->Open(path));
  EXPECT_EQ(Texts(r->getAlgorithm()), (QStringList{"a = 1", "b = 2"}));
  EXPECT_TRUE(r->ReadOnly);
  EXPECT_FALSE(r->Modified());
  for (QAction *b :
       {r->TBStatement, r->TBIf, r->TBSwitch, r->TBwhile, r->TBDoWhile, r->TBFor, r->TBSubProgram, r->TBBreak})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(r->TBAlgorithm->isEnabled());
  r->SetFontSize(2);
  r->Save(true);
  EXPECT_TRUE(r->Modified());
  EXPECT_EQ(Read(path), saved);
  EXPECT_FALSE(QFileInfo::exists(Path("Sort.~sg")));
  // The in-place editor does not open either.
  r->DoEdit(Chain(r->getAlgorithm()).first(), "x");
  EXPECT_FALSE(r->Editing());
}

// A file of many diagrams opens without a picture kept for any of them, spread over the canvas
// or stacked at one place: each is drawn when and where it is shown, so what is seen is drawn
// right, the topmost of a stack over the others.
TEST_F(StructogramTest, ManyDiagramsOpenWithoutAPictureKeptForAny) {
  for (bool stacked : {false, true}) {
    SCOPED_TRACE(stacked ? "stacked" : "spread");
    QStringList lines{"JSG: true", "FontName: DejaVu Sans", "FontSize: 12"};
    for (int i = 0; i < 3000; ++i)
      lines << "- Kind: List"
            << QStringLiteral("  RectPos|0 0 0 0 %1 %2")
                   .arg(stacked ? 20 : 20 + (i % 2) * 300)
                   .arg(stacked ? 40 : 40 + i * 30)
            << QStringLiteral("  list head %1|0 0 0 0 0 0").arg(i) << QStringLiteral("    s%1|0 0 0 0 0 0").arg(i);
    const QString path = Path(stacked ? "stacked.jsg" : "spread.jsg");
    ConfigSandbox::Write(path, (lines.join("\r\n") + "\r\n").toLatin1());
    auto *w = new TFStructogram(&host.window);
    ASSERT_TRUE(w->Open(path));
    ASSERT_EQ(w->Images.size(), 3000);
    const QImage view = w->ScrollBox->viewport()->grab().toImage();
    for (const TStrList *d : w->Doc.Diagrams)
      ASSERT_TRUE(d->Image.isNull()) << "a picture kept";
    // Every picture has its place and size; a far one is drawn as soon as it is shown.
    TStrList *last = w->Doc.Diagrams.last();
    EXPECT_EQ(w->ImageOf(last)->geometry(), QRect(last->ImagePos, last->PictureSize()));
    EXPECT_GE(w->ScrollCanvas->height(), last->ImagePos.y() + last->PictureSize().height());
    const QImage far = w->ImageOf(last)->grab().toImage();
    EXPECT_EQ(far, w->PictureOf(QRect(last->ImagePos, last->PictureSize())));
    EXPECT_TRUE(last->Image.isNull());
    if (stacked) {
      // What the view shows of the stack is the last diagram, the one on top.
      const QPoint at = last->ImagePos - QPoint(w->ScrollBox->horizontalScrollBar()->value(),
                                                w->ScrollBox->verticalScrollBar()->value());
      EXPECT_EQ(view.copy(QRect(at, last->PictureSize())), far);
    }
    w->Close();
    QCoreApplication::processEvents();
  }
}

// A file of some megabytes is read while the window's thread goes on answering (a timer due at
// once runs before the opening ends), and it opens as it reads; one it cannot read is reported
// with its name and opens no window.
TEST_F(StructogramTest, ALargeFileIsReadWhileTheWindowAnswers) {
  QStringList lines{"JSG: true", "FontName: DejaVu Sans", "FontSize: 12"};
  for (int i = 0; i < 4000; ++i) {
    lines << "- Kind: Algorithm"
          << QStringLiteral("  RectPos|0 0 0 0 %1 %2").arg(20 + (i % 40) * 420).arg(40 + (i / 40) * 320)
          << QStringLiteral("  Algorithmus Summe%1(n)|0 0 0 0 0 0").arg(i);
    for (int k = 0; k < 8; ++k)
      lines << QStringLiteral("    s%1 = s%1 + %2 * a very long name for a value|0 0 0 0 0 0").arg(k).arg(i);
  }
  struct Case {
    const char *what;
    bool broken;
  } cases[] = {{"readable", false}, {"broken", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QStringList file = lines;
    if (c.broken)
      file << "- Kind: Algorithm"
           << "  RectPos|0 0 x 0 0 0"; // a position that is no number, at the end
    const QString path = Path(QStringLiteral("%1.jsg").arg(c.what));
    ConfigSandbox::Write(path, (file.join("\r\n") + "\r\n").toLatin1());
    ASSERT_GE(QFileInfo(path).size(), 2 << 20);
    TStructogramDocument alone;
    const bool readable = alone.LoadFromFile(path);
    ASSERT_EQ(readable, !c.broken) << qPrintable(alone.ErrorText);
    ScriptedDialogs dialogs;
    if (c.broken)
      dialogs.AnswerMessage(mrOk);
    bool answered = false, opening = true;
    QTimer::singleShot(0, [&] { answered = opening; });
    auto *w = new TFStructogram(&host.window);
    const bool opened = w->Open(path);
    opening = false;
    EXPECT_TRUE(answered) << "the window's thread waited for the file";
    EXPECT_EQ(opened, readable);
    if (!readable) {
      ASSERT_EQ(dialogs.questions.size(), 1);
      EXPECT_TRUE(dialogs.questions[0].text.contains(path)) << qPrintable(dialogs.questions[0].text);
      QCoreApplication::processEvents();
      continue;
    }
    ASSERT_EQ(w->Doc.Diagrams.size(), alone.Diagrams.size());
    for (qsizetype i = 0; i < alone.Diagrams.size(); i += 97)
      EXPECT_EQ(w->Doc.Diagrams[i]->asString(), alone.Diagrams[i]->asString()) << i;
    EXPECT_EQ(w->GetFont().family(), "DejaVu Sans");
    EXPECT_FALSE(w->Modified());
    w->Close();
    QCoreApplication::processEvents();
  }
}

TEST_F(StructogramTest, AFileThatCannotBeReadIsReportedAndOpensNoWindow) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  const QString path = Path("broken.jsg");
  ConfigSandbox::Write(path, "not a structogram at all");
  auto *w = new TFStructogram(&host.window);
  const int number = w->Number;
  EXPECT_FALSE(w->Open(path));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains("broken.jsg"));
  EXPECT_FALSE(host.calls.contains(QStringLiteral("addtab %1").arg(number)));
  EXPECT_FALSE(host.docs.contains(w));
  EXPECT_FALSE(host.calls.join(' ').contains("history"));
}

TEST_F(StructogramTest, FromTextSavesAtOnceAndRenewReplacesEveryDiagram) {
  TFStructogram *w = FromPascal("x := 1;");
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(Read(w->Pathname).contains("x = 1"));
  EXPECT_FALSE(QFileInfo::exists(Path("Sort.~sg"))); // a new file has nothing to back up

  // A structogram as it was generated is renewed without a question, its old file backed up.
  ScriptedDialogs dialogs;
  EXPECT_EQ(w->RenewFromText("y := 2; z := 3;"), w);
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(Texts(w->getAlgorithm()), (QStringList{"y = 2", "z = 3"}));
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(Read(w->Pathname).contains("z = 3"));
  EXPECT_TRUE(Read(Path("Sort.~sg")).contains("x = 1"));
  // So is one whose changes are what the new text gives anyway.
  w->DoEdit(Chain(w->getAlgorithm()).first(), QString());
  w->EditMemo->setPlainText("y = 5");
  w->CloseEdit(true);
  ASSERT_EQ(Texts(w->getAlgorithm()), (QStringList{"y = 5", "z = 3"}));
  EXPECT_EQ(w->RenewFromText("y := 5; z := 3;"), w);
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(Texts(w->getAlgorithm()), (QStringList{"y = 5", "z = 3"}));
}

// A structogram changed by hand since it was generated, saved or not, is replaced only when the
// user says so; it may also stay as it is beside a new structogram of the text, or the renewal
// is cancelled.
TEST_F(StructogramTest, RenewingAHandEditedStructogramAsksFirst) {
  struct Case {
    const char *what;
    int answer; // 0 replace, 1 keep both, 2 or none: cancel
    QStringList kept, renewed;
  };
  const QStringList edited{"x = 1", "x = 1"};
  const Case cases[] = {
      {"replace", 0, {}, {"q = 4"}},
      {"keep both", 1, edited, {"q = 4"}},
      {"cancel", 2, edited, {}},
      {"closed question", -1, edited, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TFStructogram *w = FromPascal("x := 1;", QStringLiteral("R%1.jsg").arg(c.answer + 1));
    const QString path = w->Pathname;
    w->curElement = Chain(w->getAlgorithm()).first();
    w->MICopyClick(); // a second diagram, the copy
    ASSERT_EQ(w->Doc.Diagrams.size(), 2);
    w->Save(false);
    const QByteArray before = Read(path);
    ScriptedDialogs dialogs;
    if (c.answer >= 0)
      dialogs.AnswerChoice(c.answer);
    TFStructogram *shown = w->RenewFromText("q := 4;");
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].text.contains(path)) << qPrintable(dialogs.questions[0].text);
    if (c.answer == 0) {
      EXPECT_EQ(shown, w);
      ASSERT_EQ(w->Doc.Diagrams.size(), 1);
      EXPECT_EQ(Texts(w->getAlgorithm()), c.renewed);
      EXPECT_TRUE(Read(path).contains("q = 4"));
      continue;
    }
    // The edited structogram and its file stay as they were.
    ASSERT_EQ(w->Doc.Diagrams.size(), 2);
    EXPECT_EQ(Texts(w->Doc.Diagrams[0]) + Texts(w->Doc.Diagrams[1]), c.kept);
    EXPECT_EQ(Read(path), before);
    if (c.answer != 1) {
      EXPECT_EQ(shown, nullptr);
      continue;
    }
    // Both kept: the new one is a window of its own beside it, under a free name.
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown, w);
    EXPECT_EQ(shown->Pathname, Path(QStringLiteral("R2 (2).jsg")));
    EXPECT_EQ(Texts(shown->getAlgorithm()), c.renewed);
    EXPECT_TRUE(Read(shown->Pathname).contains("q = 4"));
    EXPECT_FALSE(shown->Modified());
    // A name already taken is passed over.
    ScriptedDialogs again;
    again.AnswerChoice(1);
    TFStructogram *third = w->RenewFromText("r := 5;");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Pathname, Path(QStringLiteral("R2 (3).jsg")));
  }
}

// A routine's structogram is titled with the algorithm word, one blank and the heading, in the
// window, its file and the name it proposes.
TEST_F(StructogramTest, ARoutinesTitleHasOneBlankAfterTheAlgorithmWord) {
  TFStructogram *w = FromPascal("function Classify(n: integer): integer; begin Result := n mod 3 end;", "Classify.jsg");
  const TStrAlgorithm *a = w->getAlgorithm();
  EXPECT_EQ(a->text, "Algorithmus Classify(n: integer): integer");
  EXPECT_TRUE(Read(w->Pathname).contains("\r\n  Algorithmus Classify(n: integer): integer|"));
  EXPECT_EQ(w->GetSaveAsName(), "Classify");
  EXPECT_EQ(a->getAlgorithmName(), "Classify");
}

TEST_F(StructogramTest, SavingBacksUpAndAFailedSaveKeepsTheDocumentModifiedAndOpen) {
  struct Case {
    const char *name, *backup;
  };
  for (const Case &c : {Case{"a.jsg", "a.~sg"}, Case{"a", "a.~"}}) {
    TFStructogram *w = NewWindow(c.name);
    const int size = w->GetFont().pointSize();
    w->Save(false);
    w->SetFontSize(1);
    w->Save(true);
    EXPECT_FALSE(w->Modified());
    EXPECT_TRUE(QFileInfo::exists(Path(c.backup))) << c.name;
    EXPECT_TRUE(Read(Path(c.name)).contains(QStringLiteral("FontSize: %1").arg(size + 1).toUtf8())) << c.name;
    EXPECT_TRUE(Read(Path(c.backup)).contains(QStringLiteral("FontSize: %1").arg(size).toUtf8())) << c.name;
  }

  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
  TFStructogram *w = NewWindow("missing/b.jsg");
  w->SetFontSize(1);
  w->Save(true);
  EXPECT_TRUE(w->Modified());
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(w->Close() == false) << "a close whose save failed keeps the window";
  EXPECT_TRUE(host.docs.contains(w));
  EXPECT_FALSE(w->AlreadySavedAs);

  // A modified window saves itself once through the host when it closes.
  TFStructogram *ok = NewWindow("c.jsg");
  const int size = ok->GetFont().pointSize();
  ok->SetFontSize(1);
  const int before = host.saves;
  EXPECT_TRUE(ok->Close());
  EXPECT_EQ(host.saves, before + 1);
  EXPECT_TRUE(Read(Path("c.jsg")).contains(QStringLiteral("FontSize: %1").arg(size + 1).toUtf8()));
}

TEST_F(StructogramTest, ZoomStopsAtSixPointsAndTheFontBecomesTheDefault) {
  TFStructogram *w = NewWindow();
  QFont f = w->GetFont();
  f.setPointSize(7);
  w->SetFont(f);
  w->SetModified(false);
  w->TBZoomOut->trigger();
  w->TBZoomOut->trigger();
  EXPECT_EQ(w->GetFont().pointSize(), 6);
  EXPECT_TRUE(w->Modified());
  EXPECT_EQ(w->getAlgorithm()->Font().pointSize(), 6);
  EXPECT_EQ(config->StructogramFont.pointSize(), 6);
  w->TBZoomIn->trigger();
  EXPECT_EQ(w->GetFont().pointSize(), 7);
  TFStructogram *later = NewWindow("later.jsg");
  EXPECT_EQ(later->GetFont().pointSize(), 7);
}

TEST_F(StructogramTest, ALockedStructogramOffersNoPascalGeneration) {
  TFStructogram *w = NewWindow();
  EXPECT_TRUE(w->TBGeneratePascal->isEnabled());
  config->LockedStructogram = true;
  w->SetOptions();
  EXPECT_FALSE(w->TBGeneratePascal->isEnabled());
  EXPECT_FALSE(w->MIDatatypeItem->isVisible());
  EXPECT_FALSE(w->MIGenerateMethod->isEnabled());
  EXPECT_FALSE(w->MIGenerateProgram->isEnabled());
  w->BBGeneratePascalClick();
  EXPECT_FALSE(QFileInfo::exists(Path("Sort.pas")));
  config->LockedStructogram = false;
  w->SetOptions();
  w->MIGenerateProgramClick();
  EXPECT_TRUE(Read(Path("Sort.pas")).contains("program"));
  EXPECT_EQ(host.opened, QStringList{Path("Sort.pas")});
}

// Pascal generated over an existing file: Yes writes over it, No writes under a new default name,
// Cancel (or a closed question) writes and opens nothing.
TEST_F(StructogramTest, GeneratedPascalOverAnExistingFileAsksFirst) {
  struct Case {
    const char *what;
    int answer;
    const char *written; // nullptr: nothing
  } cases[] = {{"yes", mrYes, "Sort.pas"},
               {"no", mrNo, "Datei1.pas"},
               {"cancel", mrCancel, nullptr},
               {"closed", mrNone, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(Path("Datei1.pas"));
    ConfigSandbox::Write(Path("Sort.pas"), "old");
    host.opened.clear();
    TFStructogram *w = FromPascal("x := 1;");
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(c.answer);
    w->MIGenerateProgramClick();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].text.contains(Path("Sort.pas")));
    if (!c.written) {
      EXPECT_EQ(Read(Path("Sort.pas")), "old");
      EXPECT_FALSE(QFileInfo::exists(Path("Datei1.pas")));
      EXPECT_TRUE(host.opened.isEmpty());
    } else {
      EXPECT_TRUE(Read(Path(c.written)).contains("x:= 1;"));
      EXPECT_EQ(host.opened, QStringList{Path(c.written)});
      if (c.answer == mrNo) {
        EXPECT_EQ(Read(Path("Sort.pas")), "old");
      }
    }
    w->Close();
    QCoreApplication::processEvents();
  }
}

TEST_F(StructogramTest, TheKindOpensStructogramFilesWithTheirWindowRecord) {
  FromPascal("x := 1;", "k.jsg")->Close();
  RegisterStructogramKind();
  const TDocumentKind *kind = DocumentKinds().ByExtension(".NSD");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind, DocumentKinds().ByFormType("%S%"));
  TFFormular *f = kind->Factory(Path("k.jsg"), "W0)0)500)400)0)");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getFormType(), "%S%");
  EXPECT_EQ(f->Pathname, Path("k.jsg"));
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  EXPECT_EQ(kind->Factory(Path("none.jsg"), QString()), nullptr);
}

TEST_F(StructogramTest, TheLanguageFileTranslatesControlsAndTexts) {
  delete config;
  Registry reg(RootKey::HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
  reg.WriteString("Language", VEL_FIXTURES "/../../languages/english.ini");
  reg.CloseKey();
  config = new TFKonfiguration(nullptr, {}, world.prog);
  config->Init();
  TFStructogram *w = NewWindow();
  EXPECT_EQ(w->TBStatement->text(), "Statement");
  EXPECT_EQ(w->MIDelete->text(), "Delete");
  EXPECT_EQ(w->MIPuzzle->text(), "Puzzle mode");
  EXPECT_EQ(w->LNGSolved, "Well done, solved!");
  EXPECT_EQ(w->LNGEasy, "Easy");
  EXPECT_EQ(w->TrashImage->toolTip(), "Waste bin");
  // A language change reads the texts again.
  w->LNGVeryHard.clear();
  w->SetLanguage();
  EXPECT_EQ(w->LNGVeryHard, "VeryHard");
}

TEST_F(StructogramTest, DiagramsTakeTheColoursOfTheActiveGuiStyle) {
  TFStructogram *w = FromPascal("a := 1;");
  TStrAlgorithm *a = w->getAlgorithm();
  EXPECT_EQ(a->BrushColor, clWhite);
  EXPECT_EQ(a->PenColor, clBlack);
  const QImage light = w->ImageOf(a)->grab().toImage();
  EXPECT_EQ(light.pixelColor(light.width() / 2, light.height() - 8), QColor(Qt::white));
  const QString program = QStringLiteral(VEL_FIXTURES "/../../");
  ASSERT_TRUE(TFKonfiguration::LoadGUIStyle(QStringLiteral("Velmora Dark"), program));
  w->ChangeStyle();
  EXPECT_EQ(a->BrushColor, TFKonfiguration::StylePanelColor());
  EXPECT_NE(a->BrushColor, clWhite);
  EXPECT_EQ(a->PenColor, config->DarkTextColor());
  // The picture is painted anew, and new diagrams take the style too.
  EXPECT_EQ(w->ImageOf(a)->grab().toImage().pixelColor(1, 1), TColorToQColor(a->BrushColor));
  w->curElement = Chain(a).first();
  w->MICopyClick();
  EXPECT_EQ(w->Doc.Diagrams.last()->BrushColor, a->BrushColor);
  ASSERT_TRUE(TFKonfiguration::LoadGUIStyle(QStringLiteral("Windows"), program));
  w->ChangeStyle();
  EXPECT_EQ(a->BrushColor, clWhite);
}

TEST_F(StructogramTest, AWindowSavedByItsCloseQueryOnceClosesWithoutSavingAgain) {
  TFStructogram *w = NewWindow();
  w->SetFontSize(1);
  w->AlreadySavedAs = true;
  const int before = host.saves;
  EXPECT_TRUE(w->Close());
  EXPECT_EQ(host.saves, before);
  EXPECT_FALSE(QFileInfo::exists(Path("Sort.jsg")));
}

// The generated Pascal is a new source file as the editor makes one: UTF-8 by default, LF line
// breaks; with ANSI chosen it is Windows-1252.
TEST_F(StructogramTest, GeneratedPascalFollowsTheEditorsEncodingAndLineBreak) {
  TFStructogram *w = FromPascal("größe := 1;", "Maß.jsg");
  w->MIGenerateProgramClick();
  ASSERT_EQ(host.opened.size(), 1);
  const QByteArray utf8 = Read(host.opened.first());
  EXPECT_TRUE(utf8.contains("gr\xC3\xB6\xC3\x9F"
                            "e"))
      << utf8.constData();
  EXPECT_FALSE(utf8.contains('\r'));
  QFile::remove(host.opened.first());
  config->DefaultEncoding = 0;
  host.opened.clear();
  w->MIGenerateProgramClick();
  ASSERT_EQ(host.opened.size(), 1);
  const QByteArray ansi = Read(host.opened.first());
  EXPECT_TRUE(ansi.contains("gr\xF6\xDF"
                            "e"))
      << ansi.constData();
  EXPECT_FALSE(ansi.contains('\r'));
}

namespace {
// The ink of a text in a picture: the pixels that are dark with the text drawn and light with
// blanks of the same length in its place (the layout left as it is); its bounding box.
QRect InkOf(TFStructogram *w, TStrElement *e) {
  TListImage *p = w->ImageOf(e->list);
  const QImage with = p->grab().toImage();
  const QString text = e->text;
  e->text = QString(text.size(), u' ');
  const QImage without = p->grab().toImage();
  e->text = text;
  QRect ink;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      if (qGray(with.pixel(x, y)) < 160 && qGray(without.pixel(x, y)) >= 160)
        ink |= QRect(x, y, 1, 1);
  return ink;
}
// The dark pixels of the picture within the area once the element's text is blanked.
int LinesWithin(TFStructogram *w, TStrElement *e, const QRect &area) {
  const QString text = e->text;
  e->text = QString(text.size(), u' ');
  const QImage lines = w->ImageOf(e->list)->grab().toImage();
  e->text = text;
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += lines.rect().contains(x, y) && qGray(lines.pixel(x, y)) < 160;
  return n;
}
} // namespace

// No diagonal of an alternative crosses its condition, and none of a selection touches a case
// label, however narrow the branches; with the case line, the selector stays clear as well.
TEST_F(StructogramTest, ConditionsAndCaseLabelsStandClearOfTheDiagonals) {
  for (bool caseLine : {false, true}) {
    StoredStructogramSettings().SwitchWithCaseLine = caseLine;
    TFStructogram *w =
        FromPascal("if i mod 2 = 0 then a := 1 else b := 2;"
                   "if (i > 100) and (i < 200) and not ende then x := 1;"
                   "case i mod 4 of 0: a := 0; 1: a := 1; 2, 3: a := 2; 10, 11, 12: a := 3; else a := 4; end;",
                   caseLine ? QStringLiteral("Line.jsg") : QStringLiteral("NoLine.jsg"));
    const QList<TStrElement *> chain = Chain(w->getAlgorithm());
    ASSERT_EQ(chain.size(), 3);
    QList<TStrElement *> texts = {chain[0], chain[1]};
    auto *sw = static_cast<TStrSwitch *>(chain[2]);
    for (TStrListHead *h : sw->case_elems)
      texts << h->Label();
    if (caseLine)
      texts << sw;
    for (TStrElement *e : texts) {
      const QRect ink = InkOf(w, e);
      ASSERT_FALSE(ink.isEmpty()) << e->text.toStdString();
      EXPECT_EQ(LinesWithin(w, e, ink.adjusted(-1, -1, 1, 1)), 0) << caseLine << " " << e->text.toStdString();
    }
    StoredStructogramSettings().SwitchWithCaseLine = false;
  }
}

// A structogram made under German and turned into Pascal under another language reads the German
// words; words of no language give an error box and no file.
TEST_F(StructogramTest, PascalReadsTheWordsOfEveryLanguageAndNoneOfAnUnknownOne) {
  QDir().mkpath(world.prog + "languages");
  for (const char *name : {"english.ini", "dutch.ini", "spanish.ini", "pt-br.ini"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEL_FIXTURES "/../../languages/") + name, world.prog + "languages/" + name));
  TFStructogram *w =
      FromPascal("readln(n); s := 0; for i := 1 to n do s := s + i; while s > 100 do s := s div 2; writeln(s);");
  const QString made = w->getAlgorithm()->asString();
  ASSERT_TRUE(made.contains(QStringLiteral("Eingabe:")));
  // The words of the English interface.
  config->Algorithm = "Algorithm";
  config->Input = "Input:";
  config->Output = "Output:";
  config->While = "repeat while";
  config->Repeat = "repeat until";
  config->for_ = "repeat for [i]=[1] to [n]";
  w->MIGenerateProgramClick();
  const QString pascal = QString::fromUtf8(Read(Path("Sort.pas")));
  for (const char *part : {"readln(n);", "for i:= 1 to n do", "while s > 100 do", "writeln(s);"})
    EXPECT_TRUE(pascal.contains(QLatin1String(part))) << part << "\n" << pascal.toStdString();
  for (const char *german : {"Eingabe", "Ausgabe", "wiederhole", "bis"})
    EXPECT_FALSE(pascal.contains(QLatin1String(german))) << german;
  QFile::remove(Path("Sort.pas"));
  host.opened.clear();

  // A word of no language: the error names it, nothing is written or opened.
  w->getAlgorithm()->next->text = QStringLiteral("Lire: n");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  w->MIGenerateProgramClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(QStringLiteral("\"Lire:\"")))
      << dialogs.questions[0].text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("Sort.pas")));
  EXPECT_TRUE(host.opened.isEmpty());
}
