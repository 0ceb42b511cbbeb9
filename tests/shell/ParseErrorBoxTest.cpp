// A class diagram whose source does not parse: its error box comes once the main window has
// painted, and once for one error until the source changes.
#include "EditorShellSupport.h"

#include "platform/ScriptedDialogs.h"
#include "shell/ShellConfig.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

namespace {

// Counts the paints of the widgets a user looks at first: the tab bar and the document panel.
class PaintCount : public QObject {
public:
  int paints = 0;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

// Answers as ScriptedDialogs does and notes, for each box, whether the window had painted.
class PaintWatchingDialogs : public ScriptedDialogs {
public:
  PaintCount *tabs = nullptr;
  QList<bool> paintedBefore;
  int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                 QObject *parent) override {
    paintedBefore << (tabs && tabs->paints > 0);
    return ScriptedDialogs::MessageDlg(text, type, buttons, defaultButton, parent);
  }
};

} // namespace

// {a Pascal unit, a Java class} of the diagram does not parse: the restart shows the error once
// over the painted window, "Speichern" of the configuration shows it no more while the source
// stays as it is, and again once the source has changed.
TEST_F(EditorShellTest, AParseErrorOfADiagramsSourceComesOnceOverThePaintedWindow) {
  const QByteArray deep = QByteArray(250, '{') + QByteArray(250, '}');
  const struct {
    const char *file;
    QByteArray broken, sound;
  } sources[] = {
      {"Broken.pas", "unit Broken;\ninterface\nexports x;\ntype\n  TBroken = class\n  end;\nimplementation\nend.\n",
       "unit Broken;\ninterface\ntype\n  TBroken = class\n  end;\nimplementation\nend.\n"},
      {"Deep.java", "public class Deep {\n  int k;\n  void m() " + deep + "\n}\n",
       "public class Deep {\n  int k;\n  void m() {}\n}\n"},
  };
  for (const auto &source : sources) {
    SCOPED_TRACE(source.file);
    const QString name = QString::fromLatin1(source.file);
    const QString faulty = File(name, source.broken);
    const QString uml = File(QFileInfo(name).baseName() + QStringLiteral(".uml"),
                             "[Files]\r\nFile0=" + QByteArray(source.file) + "\r\n\r\n");
    const QString window = QStringLiteral("Window");
    ShellConfig::WriteIntegerU(window, QStringLiteral("Wins"), 1);
    ShellConfig::WriteStringU(window, QStringLiteral("Win1"), QStringLiteral("%U%") + uml);
    ShellConfig::WriteStringU(window, QStringLiteral("Current"), QStringLiteral("%U%") + uml);
    java->Init();
    java->Timer->stop();
    PaintWatchingDialogs dialogs;
    PaintCount tabs;
    dialogs.tabs = &tabs;
    java->myTabBar->installEventFilter(&tabs);
    for (int i = 0; i < 8; ++i)
      dialogs.AnswerMessage(mrOk);
    const auto boxes = [&] {
      for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
      QStringList texts;
      for (const auto &q : dialogs.questions)
        texts << q.text;
      dialogs.questions.clear();
      return texts;
    };
    java->OpenFiles();
    ASSERT_NE(java->GibTDIFensterTyp(uml, QStringLiteral("%U%")), nullptr);
    QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].contains(faulty)) << shown[0].toStdString();
    ASSERT_EQ(dialogs.paintedBefore.size(), 1);
    EXPECT_TRUE(dialogs.paintedBefore[0]) << "the box came before the tabs were painted";
    // the configuration confirmed, its source as it was
    for (int round = 0; round < 2; ++round) {
      config->BSaveClick();
      EXPECT_EQ(boxes(), QStringList()) << round;
    }
    // the source changed, its error the same
    File(name, "// changed\n" + source.broken);
    config->BSaveClick();
    EXPECT_EQ(boxes().size(), 1);
    config->BSaveClick();
    EXPECT_EQ(boxes(), QStringList());
    // mended, then broken as at first
    File(name, source.sound);
    config->BSaveClick();
    EXPECT_EQ(boxes(), QStringList());
    File(name, source.broken);
    config->BSaveClick();
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
    java->myTabBar->removeEventFilter(&tabs);
    for (TFFormular *f : QList<TFFormular *>(java->TDIFormsList))
      f->Close();
    QApplication::processEvents();
  }
}
