/*
 * Opens the dialogs of QtDialogService for real and checks what they show and what they answer. A
 * service call blocks until its dialog is closed, so a test first queues an action with whenModal
 * and then makes the call. The action runs inside the dialog's event loop, notes what it sees in
 * local variables of the test and has to close the dialog, or the call would not return. The
 * checks on filter conversion and system colours need no dialog.
 */
#include "platform/Colors.h"
#include "platform/widgets/QtDialogService.h"
#include "platform/widgets/WindowCaption.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include "common/TestDir.h"
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs the action on the modal dialog once it is up.
void whenModal(std::function<void(QWidget *)> act) {
  // Held by a shared pointer because whenModal returns at once while the timers still have to call
  // the function. Capturing the function itself would copy it while it is still empty.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    // The timers fire only while an event loop runs, which is the one the service call starts.
    // Until a modal window is active the poll tries again every 10 ms; after that the action runs
    // once.
    if (QWidget *w = QApplication::activeModalWidget())
      act(w);
    else
      QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

// The text must match exactly, mnemonic included: "Nein" does not find "&Nein". Gives null when no
// button fits.
QAbstractButton *buttonWithText(QWidget *w, const QString &text) {
  for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
    if (b->text() == text)
      return b;
  return nullptr;
}

TEST(QtDialogService, MessageBoxHasGermanButtonsAndAnswersTheClickedOne) {
  QtDialogService service;
  QStringList texts;
  QString title;
  whenModal([&](QWidget *w) {
    title = w->windowTitle();
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
      texts.append(b->text());
    // Clicked last, since it closes the box. The default is Yes, so the answer mrNo can only come
    // from the click.
    buttonWithText(w, "&Nein")->click();
  });
  EXPECT_EQ(service.MessageDlg("Speichern?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, mbYes, nullptr),
            mrNo);
  EXPECT_EQ(title, QString::fromUtf8("Bestätigen"));
  // The order of the buttons depends on the platform's style, so they are compared sorted; "&"
  // sorts before the letters.
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
}

// A long path in an error box is wrapped inside the box, never cut at its edge.
TEST(QtDialogService, ALongPathIsWrappedInsideTheBox) {
  QString name;
  // Eight pieces of 30 characters make a name of 240 without a blank or slash, so ordinary word
  // wrap finds no place to break it.
  for (int i = 1; i <= 8; ++i)
    name += QStringLiteral("Baustein_mit_laengerem_Name_%1").arg(i, 2, 10, QLatin1Char('0'));
  const QString path = QStringLiteral("/home/schueler/Dokumente/Informatik/") + name + QStringLiteral(".uml");
  const QString text = QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: Keine Zugriffsrechte").arg(path);
  QtDialogService service;
  bool fits = false;
  QString shown;
  whenModal([&](QWidget *w) {
    // The name Qt itself gives the text label of a message box. If it is not found, fits stays
    // false and the test fails instead of passing unseen.
    auto *label = w->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (label) {
      shown = label->text();
      // Measures the text wrapped to the label's own width, with height to spare. A stretch that
      // cannot be broken makes the rectangle wider than the label, and that is what the next line
      // looks for.
      const QRect need =
          label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text());
      fits = need.width() <= label->width() && label->geometry().right() < w->width();
    }
    QTest::keyClick(w, Qt::Key_Return);
  });
  service.MessageDlg(text, TMsgDlgType::mtError, mbOK, mbOK, nullptr);
  EXPECT_TRUE(fits);
  // The box shows extra zero-width spaces (U+200B) as break places. With them taken out, the text
  // must be the original one.
  EXPECT_EQ(QString(shown).remove(QChar(0x200B)), text) << "the whole path and the reason";
  // Break places only where the text has none for a long stretch.
  EXPECT_EQ(QtDialogService::Wrappable(QStringLiteral("Kurzer Text ohne Pfad")),
            QStringLiteral("Kurzer Text ohne Pfad"));
}

// A short message leaves the box wide enough for its title bar to show the title whole, the
// program's name of a plain message ("Prima, gelöst!") as much as a longer title.
TEST(QtDialogService, AShortMessageKeepsTheTitleWhole) {
  QtDialogService service;
  for (const TMsgDlgType type : {TMsgDlgType::mtCustom, TMsgDlgType::mtConfirmation}) {
    int width = 0, need = 0;
    whenModal([&](QWidget *w) {
      width = w->width();
      need = CaptionWidth(w);
      static_cast<QMessageBox *>(w)->defaultButton()->click();
    });
    service.MessageDlg(QStringLiteral("Ja!"), type, mbOK, mbOK, nullptr);
    // Makes sure a title width was really measured; with a need of zero the comparison below would
    // hold for a box of any size.
    EXPECT_GT(need, 128);
    EXPECT_GE(width, need) << int(type);
  }
}

TEST(QtDialogService, EscapeAnswersCancelAndEnterTheDefault) {
  QtDialogService service;
  // Escape ends a QDialog through reject(), so calling it directly takes the same path. The answer
  // has to be Cancel although Yes is the default.
  whenModal([](QWidget *w) { static_cast<QMessageBox *>(w)->reject(); });
  EXPECT_EQ(service.MessageDlg("x", TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel, mbYes, nullptr), mrCancel);
  whenModal([](QWidget *w) { static_cast<QMessageBox *>(w)->defaultButton()->click(); });
  EXPECT_EQ(service.MessageDlg("x", TMsgDlgType::mtError, mbAbort | mbRetry | mbIgnore, mbRetry, nullptr), mrRetry);
}

TEST(QtDialogService, ChooseButtonAndInput) {
  QtDialogService service;
  whenModal([](QWidget *w) { buttonWithText(w, QString::fromUtf8("Öffnen"))->click(); });
  // The answer is the position in the list of captions: "Öffnen" is the second, so 1, while the
  // default passed is 0.
  EXPECT_EQ(service.ChooseButton("Datei", "Vorhanden",
                                 {QString::fromUtf8("Überschreiben"), QString::fromUtf8("Öffnen"), "Abbrechen"}, 0,
                                 TMsgDlgType::mtConfirmation, nullptr),
            1);
  whenModal([](QWidget *w) {
    auto *dlg = static_cast<QInputDialog *>(w);
    dlg->findChild<QLineEdit *>()->setText("neu");
    dlg->accept();
  });
  // The string serves both ways: it goes in as the old value and holds the typed text once the
  // dialog is accepted.
  QString value = "alt";
  EXPECT_TRUE(service.InputQuery("Name", "Neuer Name:", value, nullptr));
  EXPECT_EQ(value, "neu");
}

TEST(QtDialogService, FilterConversion) {
  // Label and patterns alternate between the bars. The patterns replace a bracket already in the
  // label, so "Pascal (*.pas)" with "*.pas;*.pp" becomes "Pascal (*.pas *.pp)", and "*.*" becomes
  // "*", which also matches names without a dot. An empty label is filled with the pattern; a
  // label without patterns gives no entry.
  const struct {
    const char *filter;
    QStringList expected;
  } cases[] = {
      {"Pascal (*.pas)|*.pas;*.pp|Alle Dateien (*.*)|*.*", {"Pascal (*.pas *.pp)", "Alle Dateien (*)"}},
      {"UML|*.uml", {"UML (*.uml)"}},
      {"|*.txt", {"*.txt (*.txt)"}},
      {"", {}},
      {"Kaputt", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(QtDialogService::NameFilters(c.filter), c.expected) << c.filter;
}

TEST(QtDialogService, ANameWithoutExtensionGetsTheChosenFiltersExtension) {
  TTestDir dir;
  // A filter with several patterns lends its first, so "seite" becomes "seite.html" and not
  // "seite.htm". Entry 3 matches all files and has no extension to give, so defaultExt steps in; a
  // typed extension stays even if it differs from the filter's.
  const struct {
    int filter; // the entry the user picks in the dialog's list of file types
    const char *typed, *expected;
  } cases[] = {{2, "notes", "notes.txt"},
               {0, "notes", "notes.pas"},
               {1, "seite", "seite.html"},
               {3, "notes", "notes.pas"},
               {2, "a.pas", "a.pas"}};
  for (const auto &c : cases) {
    QtDialogService service;
    FileDialogRequest r;
    r.initialDir = dir.path();
    r.filter = "Pascal (*.pas)|*.pas|HTML (*.html)|*.html;*.htm|Text (*.txt)|*.txt|Alle (*.*)|*.*";
    r.defaultExt = "pas";
    r.overwritePrompt = false;
    whenModal([&](QWidget *w) {
      auto *combo = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
      auto *name = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      if (!combo || !name)
        return static_cast<QDialog *>(w)->reject();
      // Real key presses, because a combo box sends its activated signals only for user input and
      // not for setCurrentIndex. Counting starts at the first entry, so two presses reach Text.
      for (int i = 0; i < c.filter; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
      name->setText(QString::fromUtf8(c.typed));
      // The cast to QDialog is needed, as QFileDialog makes accept() protected while it is public
      // in the base class.
      static_cast<QDialog *>(w)->accept();
    });
    const FileDialogResult result = service.SaveFile(r);
    ASSERT_TRUE(result.accepted) << c.typed;
    EXPECT_EQ(result.files, QStringList{dir.filePath(QString::fromUtf8(c.expected))}) << c.filter;
    // The result counts filters from 1, the table above from 0.
    EXPECT_EQ(result.filterIndex, c.filter + 1);
  }
}

TEST(QtDialogService, AStartFolderThatIsMissingOpensItsNearestParentWithNoNameProposed) {
  // Accounts without a Documents folder are common; Qt would take the missing folder's name for
  // the file's and a save accepted as it came would write a file of that name.
  TTestDir dir;
  // In "gone/deeper" both levels are missing, so the search has to climb twice; the nearest parent
  // is the temporary folder in both cases.
  for (const char *missing : {"Documents", "gone/deeper"}) {
    for (const bool save : {false, true}) {
      QtDialogService service;
      FileDialogRequest r;
      r.initialDir = dir.filePath(QString::fromUtf8(missing));
      r.filter = "Pascal (*.pas)|*.pas";
      // Starts with a text that is not empty, so a dialog whose name field was not found cannot
      // pass for one that proposed no name.
      QString proposed = QStringLiteral("(not shown)"), folder;
      whenModal([&](QWidget *w) {
        if (auto *name = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
          proposed = name->text();
        if (auto *d = qobject_cast<QFileDialog *>(w))
          folder = d->directory().absolutePath();
        static_cast<QDialog *>(w)->reject();
      });
      save ? service.SaveFile(r) : service.OpenFile(r);
      EXPECT_EQ(proposed.toStdString(), "") << missing << " save=" << save;
      EXPECT_EQ(folder.toStdString(), QDir(dir.path()).absolutePath().toStdString()) << missing << " save=" << save;
    }
  }
}

// The open, save and folder dialogs show their folder's columns whole: a name, a size in KiB, a type and
// a date are each as wide as the column they stand in, and the columns are in view.
TEST(QtDialogService, TheFileDialogsOpenWithTheirColumnsWhole) {
  TTestDir dir;
  // Sizes of different magnitude, about 16.5 KiB, 10 bytes and 2.3 MiB, together with a long and a
  // short name, give the columns entries of unlike widths.
  for (const auto &[name, size] :
       {std::pair{"kursnotizen-sortieren.pas", 16900}, std::pair{"b.txt", 10}, std::pair{"liste.uml", 2'400'000}}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
  }
  QDir(dir.path()).mkdir(QStringLiteral("units"));
  QDir(dir.path()).mkdir(QStringLiteral("Unterrichtsmaterial Informatik Klasse 11"));
  for (const int kind : {0, 1, 2}) { // open, save, choose a folder
    const bool save = kind == 1;
    QtDialogService service;
    FileDialogRequest r;
    r.initialDir = dir.path();
    r.filter = "Alle (*.*)|*.*";
    r.overwritePrompt = false;
    int rows = 0;
    whenModal([&](QWidget *w) {
      auto *tree = w->findChild<QTreeView *>(QStringLiteral("treeView"));
      if (!tree)
        return static_cast<QDialog *>(w)->reject();
      (void)QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) >= (kind == 2 ? 2 : 5); }, 5000);
      // The file system model fills its rows from a thread of its own, so they were waited for:
      // three files and two folders make five, or two where only folders are listed. The further
      // pause leaves time for the columns to be laid out.
      QTest::qWait(200);
      QHeaderView *header = tree->header();
      rows = tree->model()->rowCount(tree->rootIndex());
      for (int row = 0; row < rows; ++row)
        for (int c = 0; c < header->count(); ++c) {
          const QModelIndex i = tree->model()->index(row, c, tree->rootIndex());
          // A hidden column has the width 0, which would fail the comparison below.
          if (header->isSectionHidden(c))
            continue;
          EXPECT_LE(tree->sizeHintForIndex(i).width(), header->sectionSize(c))
              << i.data().toString().toStdString() << " in column " << c << " kind=" << kind;
        }
      // The widths of all columns together must fit into the visible part, or the last ones could
      // be reached only by scrolling.
      EXPECT_LE(header->length(), tree->viewport()->width()) << "kind=" << kind;
      static_cast<QDialog *>(w)->reject();
    });
    if (kind == 2)
      service.SelectFolder(QStringLiteral("Ordner"), dir.path(), nullptr);
    else
      save ? service.SaveFile(r) : service.OpenFile(r);
    // With no rows the loops above would check nothing and pass, so the count is verified here.
    EXPECT_GE(rows, kind == 2 ? 2 : 5) << kind;
  }
}

TEST(QtDialogService, SystemColoursFollowTheApplicationPalette) {
  const QPalette pal = QGuiApplication::palette();
  EXPECT_EQ(TColorToQColor(clBtnFace), pal.color(QPalette::Active, QPalette::Button));
  EXPECT_EQ(TColorToQColor(clWindow), pal.color(QPalette::Active, QPalette::Base));
  EXPECT_EQ(TColorToQColor(clHighlight), pal.color(QPalette::Active, QPalette::Highlight));
  // Grey text comes from the palette's disabled group, the other three from the active one.
  EXPECT_EQ(TColorToQColor(clGrayText), pal.color(QPalette::Disabled, QPalette::Text));
}

} // namespace

TEST(QtDialogService, TheWindowsBehindEveryModalDialogDrawWhileItIsOpen) {
  // A main window that holds its drawing back while it opens a document: a box shown then must
  // not leave the picture of the file dialog before it on that window.
  QtDialogService service;
  TTestDir dir;
  QWidget window;
  window.resize(300, 200);
  window.show();
  FileDialogRequest request;
  request.initialDir = dir.path();
  request.parent = &window;
  // Each entry blocks until its dialog is closed, so they run one by one in the loop below, where
  // whenModal has been set up first.
  const std::function<void()> dialogs[] = {
      [&] { service.MessageDlg("Fehler", TMsgDlgType::mtError, mbOK, mbOK, &window); },
      [&] {
        service.ChooseButton("Frage", "Welche?", {"A", "B"}, 0, TMsgDlgType::mtConfirmation, &window);
      },
      [&] {
        QString value;
        service.InputQuery("Name", "Neuer Name:", value, &window);
      },
      [&] { service.OpenFile(request); },
      [&] { service.SaveFile(request); },
      [&] { service.SelectFolder(QStringLiteral("Ordner"), dir.path(), &window); },
  };
  for (const auto &dialog : dialogs) {
    // Drawing is switched off anew for each dialog. It must be on while the dialog is open and off
    // again once the call returns: the service restores the state it found and does not simply
    // enable drawing.
    window.setUpdatesEnabled(false);
    // Starts as false, so a dialog that never became modal counts as a failure.
    bool drawing = false;
    whenModal([&](QWidget *w) {
      drawing = window.updatesEnabled();
      static_cast<QDialog *>(w)->reject();
    });
    dialog();
    EXPECT_TRUE(drawing) << (&dialog - dialogs);
    EXPECT_FALSE(window.updatesEnabled()) << "the window holds its drawing back again afterwards";
  }
  window.setUpdatesEnabled(true);
}
