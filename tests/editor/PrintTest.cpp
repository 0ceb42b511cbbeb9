// Printing source text to PDF files, read back with pdftotext.
#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditPrint.h"
#include "platform/DateTime.h"
#include "platform/ScriptedDialogs.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PrintTest : public ::testing::Test {
protected:
  ConfigSandbox box;
  std::unique_ptr<TFKonfiguration> config;
  std::unique_ptr<TFEditForm> form;
  std::unique_ptr<QPrinter> printer;
  QString pdf;
  decltype(TFEditForm::DefaultPrinter) savedPrinter = TFEditForm::DefaultPrinter;
  decltype(TFEditForm::PrintDialog) savedDialog = TFEditForm::PrintDialog;

  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    FKonfiguration = config.get();
    pdf = box.home + QStringLiteral("out.pdf");
    printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    TFEditForm::DefaultPrinter = [this] { return printer.get(); };
  }
  void TearDown() override {
    TFEditForm::DefaultPrinter = savedPrinter;
    TFEditForm::PrintDialog = savedDialog;
    form.reset();
    FKonfiguration = nullptr;
    config.reset();
  }
  // A Pascal file of n numbered lines.
  TFEditForm *Open(int n, const QString &name = QStringLiteral("Prog.pas")) {
    QString text;
    for (int i = 1; i <= n; ++i)
      text += QStringLiteral("writeln('Zeile %1');\n").arg(i);
    ConfigSandbox::Write(box.home + name, text);
    form = std::make_unique<TFEditForm>();
    form->resize(600, 400);
    form->Open(box.home + name, QString());
    return form.get();
  }
  // The pages of the PDF as pdftotext lays them out.
  QStringList Pages() {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
      pages.removeLast();
    return pages;
  }
  static QString FirstLine(const QString &page) {
    for (const QString &line : page.split(u'\n'))
      if (!line.trimmed().isEmpty())
        return line;
    return QString();
  }
};

} // namespace

TEST_F(PrintTest, HeaderPartsStandLeftCentreAndRightWithTheirMacros) {
  SetShortDateFormat(QStringLiteral("dd.mm.yyyy"));
  config->Kopfzeile = QStringLiteral("%DATEI%#Seite %SEITE%#%DATUM%");
  config->Fusszeile = QStringLiteral("#%SEITE% von %SEITENZAHL%");
  Open(150)->PrintAll(true);
  const QStringList pages = Pages();
  ASSERT_GE(pages.size(), 2);
  const QString header = FirstLine(pages.first());
  const QString date = DateToStr(QDate::currentDate());
  const int left = header.indexOf(QStringLiteral("Prog.pas")), center = header.indexOf(QStringLiteral("Seite 1")),
            right = header.indexOf(date);
  ASSERT_GE(left, 0) << header.toStdString();
  EXPECT_LT(left, center);
  EXPECT_LT(center, right);
  EXPECT_TRUE(pages.first().contains(QStringLiteral("1 von %1").arg(pages.size())));
  EXPECT_TRUE(pages.last().contains(QStringLiteral("%1 von %1").arg(pages.size())));
  EXPECT_TRUE(FirstLine(pages.at(1)).contains(QStringLiteral("Seite 2")));
  // every line once, none lost at a page break
  const QString all = pages.join(QString());
  for (int i : {1, 75, 150})
    EXPECT_EQ(all.count(QStringLiteral("'Zeile %1'").arg(i)), 1) << i;
  EXPECT_FALSE(form->SynEditPrint->Colors); // printing all pages is monochrome
  SetShortDateFormat(QString());
}

TEST_F(PrintTest, AHeaderWithoutHashesStandsLeftAndLineNumbersGoInTheMargin) {
  config->Kopfzeile = QStringLiteral("Informatik Klasse 10");
  config->MitZeilennummern = true;
  Open(12)->PrintAll(true);
  const QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 1);
  const QStringList lines = pages.first().split(u'\n');
  const QString header = FirstLine(pages.first());
  EXPECT_TRUE(header.trimmed() == QStringLiteral("Informatik Klasse 10")) << header.toStdString();
  int bodyLine = -1;
  for (int i = 0; i < lines.size(); ++i)
    if (lines.at(i).contains(QStringLiteral("'Zeile 12'")))
      bodyLine = i;
  ASSERT_GE(bodyLine, 0);
  EXPECT_TRUE(lines.at(bodyLine).trimmed().startsWith(QStringLiteral("12 "))) << lines.at(bodyLine).toStdString();
  // the header starts where the text does, right of the numbers in the margin
  EXPECT_NEAR(header.indexOf(u'I'), lines.at(bodyLine).indexOf(u'w'), 1); // text layout rounds columns
}

TEST_F(PrintTest, ALargeFontAsksFirstAndNoPrintsNothing) {
  ScriptedDialogs dialogs;
  TFEditForm *f = Open(5);
  QFont font = f->Editor->EditorFont();
  font.setPointSize(14);
  f->Editor->SetEditorFont(font);
  dialogs.AnswerMessage(mrNo);
  f->PrintAll(true);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions.first().text.contains(QStringLiteral(" 14 pt")))
      << dialogs.questions.first().text.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
  dialogs.AnswerMessage(mrYes);
  f->PrintAll(true);
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PrintTest, TheDialogOffersTheSelectionOnlyWhileTextIsSelectedAndPrintsWhatItChose) {
  TFEditForm *f = Open(150);
  bool offered = true;
  int pageCount = 0;
  TFEditForm::TPrintChoice answer;
  TFEditForm::PrintDialog = [&](QPrinter *, int pages, bool selection, TFEditForm::TPrintChoice &choice) {
    offered = selection;
    pageCount = pages;
    choice = answer;
    return true;
  };
  answer.Range = TFEditForm::TPrintChoice::Pages;
  answer.From = 2;
  answer.To = 2;
  f->PrintAll(false);
  EXPECT_FALSE(offered);
  EXPECT_GE(pageCount, 2);
  QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_FALSE(pages.first().contains(QStringLiteral("'Zeile 1'")));
  EXPECT_TRUE(f->SynEditPrint->Colors); // the dialog's job prints in colour as configured
  EXPECT_EQ(config->ReadStringU(QStringLiteral("Printer"), QStringLiteral("Printer"), QStringLiteral("x")),
            printer->printerName());

  f->Editor->setSelection(2, 9, 4, 0); // from inside line 3 to the start of line 5
  answer.Range = TFEditForm::TPrintChoice::Selection;
  f->PrintAll(false);
  EXPECT_TRUE(offered);
  pages = Pages();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(pages.first().trimmed(), QStringLiteral("Zeile 3');\nwriteln('Zeile 4');"));
}

// A fresh desktop has no default printer: printing, also of all pages, goes through the print
// dialog, where the user can choose a PDF file; no message stands in its way.
TEST_F(PrintTest, WithoutADefaultPrinterThePrintDialogOffersAFile) {
  ScriptedDialogs dialogs;
  TFEditForm::DefaultPrinter = [] { return nullptr; };
  int offered = 0;
  TFEditForm::PrintDialog = [&](QPrinter *p, int, bool, TFEditForm::TPrintChoice &) {
    ++offered;
    p->setOutputFormat(QPrinter::PdfFormat); // what choosing a PDF file in the dialog does
    p->setOutputFileName(pdf);
    return true;
  };
  TFEditForm *f = Open(3);
  f->Print();
  EXPECT_EQ(offered, 1);
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(Pages().size(), 1);
  QFile::remove(pdf);
  f->PrintAll(true);
  EXPECT_EQ(offered, 2);
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(dialogs.questions.isEmpty());
  ::Printer()->setOutputFileName(QString());
}

TEST_F(PrintTest, APrinterThatCannotStartIsReported) {
  ScriptedDialogs dialogs;
  printer->setOutputFileName(box.home + QStringLiteral("no/such/folder/out.pdf"));
  Open(3)->PrintAll(true);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions.first().type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions.first().text.contains(QStringLiteral("Drucker")));
}

// The PDF of a printed file carries the file's name as its title, which a viewer shows.
TEST_F(PrintTest, ThePdfIsTitledWithTheFileName) {
  Open(3, QStringLiteral("Quadrat.pas"))->PrintAll(true);
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString info = QString::fromUtf8(p.readAllStandardOutput());
  const QRegularExpressionMatch title =
      QRegularExpression(QStringLiteral("^Title: *(.*)$"), QRegularExpression::MultilineOption).match(info);
  ASSERT_TRUE(title.hasMatch()) << info.toStdString();
  EXPECT_EQ(title.captured(1).trimmed(), QStringLiteral("Quadrat.pas"));
}

// A line longer than the paper is wide goes on in rows that start below its text, and it is
// broken after a blank: each word of the line stands whole on one row, as it does on the paper.
// A word longer than a row is broken where the row ends.
TEST_F(PrintTest, LongLinesWrapAtBlanksAndGoOnIndentedAsTheLine) {
  QStringList words;
  for (int i = 0; i < 30; ++i)
    words << QStringLiteral("development%1").arg(i);
  const QString indentation = QStringLiteral("      ");
  const QString longWord(150, u'x');
  ConfigSandbox::Write(box.home + QStringLiteral("Long.pas"), QStringLiteral("begin\n") + indentation +
                                                                  words.join(u' ') + QStringLiteral("\n") +
                                                                  indentation + longWord + QStringLiteral("\nend.\n"));
  form = std::make_unique<TFEditForm>();
  form->resize(600, 400);
  form->Open(box.home + QStringLiteral("Long.pas"), QString());
  form->PrintAll(true);
  const QList<TSynEditPrint::TPrintedRow> rows = form->SynEditPrint->Rows();
  QList<QStringList> rowsOfLine(4);
  for (int r = 0, line = 0; r < rows.size(); ++r) {
    if (rows.at(r).Line > 0)
      line = rows.at(r).Line - 1;
    ASSERT_LT(line, 4);
    rowsOfLine[line] << rows.at(r).Text;
    if (rows.at(r).Line == 0) {
      EXPECT_GT(rows.at(r).Indent, 0) << "row " << r;
    }
  }
  ASSERT_GE(rowsOfLine.at(1).size(), 3);
  QStringList printedWords;
  for (const QString &row : rowsOfLine.at(1))
    printedWords += row.split(u' ', Qt::SkipEmptyParts);
  EXPECT_EQ(printedWords, words);
  ASSERT_GE(rowsOfLine.at(2).size(), 2);
  EXPECT_EQ(rowsOfLine.at(2).join(QString()).trimmed(), longWord);
  // On the paper the rows that go on start in the column of the line's first word, right of "begin".
  const QStringList lines = Pages().value(0).split(u'\n');
  int first = -1, begin = -1;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines.at(i).contains(QStringLiteral("development0 ")))
      first = i;
    if (lines.at(i).trimmed() == QStringLiteral("begin"))
      begin = int(lines.at(i).indexOf(QStringLiteral("begin")));
  }
  ASSERT_GE(first, 0);
  ASSERT_LT(first + 1, lines.size());
  const int column = int(lines.at(first).indexOf(QStringLiteral("development0")));
  const int goesOn = int(lines.at(first + 1).indexOf(QStringLiteral("development")));
  EXPECT_NEAR(goesOn, column, 1) << lines.at(first + 1).toStdString(); // text layout rounds columns
  EXPECT_GT(goesOn, begin) << lines.at(first + 1).toStdString();
}
