// A source saved under another kind's name in a configured program: it looks as a file of that
// kind opened anew looks.
#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Compares how Scintilla shows one text under different file extensions, by the style number at
// each position and the font of each style in use. A file opened as .txt gives the reference. The
// .pp and .pas files must differ from it in styles when opened and match it in styles and fonts
// once saved as b.txt. The forms are opened while FKonfiguration points at the sandbox's
// configuration.
struct Look {
  QList<int> styles;
  QByteArray fonts;
};

Look lookOf(TFEditForm *f) {
  Look l;
  // 0 to -1 spans the whole text; styling is otherwise done lazily, so the loop could read styles
  // that are not yet up to date.
  f->Editor->SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1); // what a paint would style
  const int n = int(f->Editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
  for (int i = 0; i < n; ++i)
    l.styles << int(f->Editor->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, i));
  for (int style : QSet<int>(l.styles.begin(), l.styles.end())) {
    char name[128] = {};
    f->Editor->SendScintilla(QsciScintilla::SCI_STYLEGETFONT, style, name);
    l.fonts += QByteArray::number(style) + ':' + name + ' ';
  }
  return l;
}

} // namespace

TEST(EditorSaveAs, AnotherKindLooksAsAFileOfThatKindOpened) {
  ConfigSandbox box;
  auto config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
  FKonfiguration = config.get();
  const QByteArray text = "program p;\n{ comment }\nbegin\n  writeln('s', 12);\nend.\n";
  const auto open = [&](const QString &name) {
    const QString path = box.home + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    auto form = std::make_unique<TFEditForm>();
    form->resize(600, 400);
    form->show();
    form->Open(path, QString());
    return form;
  };
  const auto fresh = open(QStringLiteral("fresh.txt"));
  const Look plain = lookOf(fresh.get());
  for (const char *pascal : {"a.pp", "a.pas"}) {
    const auto f = open(QString::fromLatin1(pascal));
    // Without this difference at the start, the equality after SaveAs would prove nothing.
    EXPECT_NE(lookOf(f.get()).styles, plain.styles) << pascal << ": the Pascal styles";
    f->SaveAs(box.home + QStringLiteral("b.txt"));
    ASSERT_EQ(f->Pathname, box.home + QStringLiteral("b.txt"));
    const Look saved = lookOf(f.get());
    EXPECT_EQ(saved.styles, plain.styles) << pascal;
    EXPECT_EQ(saved.fonts, plain.fonts) << pascal;
  }
  // The global does not own the configuration, so it is cleared before config is destroyed.
  FKonfiguration = nullptr;
}
