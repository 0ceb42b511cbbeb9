#include "common/TestDir.h"
#include "explorer/TFolderModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

class FolderModelTest : public ::testing::Test {
protected:
  TTestDir files;
  TFolderModel model;

  void Write(const QString &name, int bytes, qint64 secondsAgo) {
    QFile f(files.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
  }
  // Waits for the model to have read the folder and to satisfy done.
  bool WaitFor(const std::function<bool()> &done, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 20) {
      QCoreApplication::processEvents();
      if (!model.Loading() && done())
        return true;
      QTest::qWait(20);
    }
    return false;
  }
  QStringList Names() const {
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
      names << model.index(r, 0).data().toString();
    return names;
  }
};

} // namespace

// A list sorted by size or by date stays sorted when a file changes outside: the changed file
// moves to where its new size or date puts it, as a user sorting by date to find the file just
// saved expects.
TEST_F(FolderModelTest, AFileChangedOutsideMovesToItsPlaceInTheOrderShown) {
  const struct {
    TFolderModel::Column column;
    Qt::SortOrder order;
    QStringList before, after; // after a.pas has grown to 5000 bytes and been written now
  } cases[] = {
      {TFolderModel::ColModified, Qt::DescendingOrder, {"c.pas", "b.pas", "a.pas"}, {"a.pas", "c.pas", "b.pas"}},
      {TFolderModel::ColModified, Qt::AscendingOrder, {"a.pas", "b.pas", "c.pas"}, {"b.pas", "c.pas", "a.pas"}},
      {TFolderModel::ColSize, Qt::AscendingOrder, {"a.pas", "b.pas", "c.pas"}, {"b.pas", "c.pas", "a.pas"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.column));
    Write("a.pas", 10, 3000);
    Write("b.pas", 20, 2000);
    Write("c.pas", 30, 1000);
    model.sort(c.column, c.order);
    model.SetFolder(files.path());
    ASSERT_TRUE(WaitFor([&] { return Names() == c.before; })) << Names().join(' ').toStdString();
    Write("a.pas", 5000, 0);
    model.Refresh();
    EXPECT_TRUE(WaitFor([&] { return Names() == c.after; })) << Names().join(' ').toStdString();
  }
}

// A folder removed while shown and made again (a checkout, a copy from a stick) is still watched:
// the files put into it show without a refresh.
TEST_F(FolderModelTest, AFolderRemovedAndMadeAgainIsStillWatched) {
  const QString folder = files.filePath("work");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile(folder + "/a.pas").open(QIODevice::WriteOnly);
  model.SetFolder(folder);
  ASSERT_TRUE(WaitFor([&] { return Names() == QStringList{"a.pas"}; }));
  ASSERT_TRUE(QDir(folder).removeRecursively());
  EXPECT_TRUE(WaitFor([&] { return Names().isEmpty(); })) << "the removed folder's files still show";
  ASSERT_TRUE(QDir().mkpath(folder));
  // The change of the parent is noticed by no one here; the user reads the folder again once.
  model.Refresh();
  ASSERT_TRUE(WaitFor([&] { return Names().isEmpty(); }));
  QFile(folder + "/b.pas").open(QIODevice::WriteOnly);
  EXPECT_TRUE(WaitFor([&] { return Names() == QStringList{"b.pas"}; })) << "a file made later is not seen";
}

// Every row shows an icon, a folder's unlike a file's, also on a desktop without an icon theme:
// the large and small icon views show nothing else but the names.
TEST_F(FolderModelTest, EveryRowHasAnIconAlsoWithoutAnIconTheme) {
  const QString theme = QIcon::themeName();
  QIcon::setThemeName(QString());
  ASSERT_TRUE(QDir().mkpath(files.filePath("sub")));
  for (const char *name : {"a.pas", "b.unknownsuffix", "noext"})
    QFile(files.filePath(name)).open(QIODevice::WriteOnly);
  model.SetFolder(files.path());
  ASSERT_TRUE(WaitFor([&] { return Names().size() == 4; }));
  for (int r = 0; r < model.rowCount(); ++r) {
    const QIcon icon = model.index(r, 0).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(icon.isNull()) << Names()[r].toStdString();
    EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << Names()[r].toStdString();
  }
  const QImage folder = model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
  const QImage file = model.index(1, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
  EXPECT_NE(folder, file) << "a folder looks like a file";
  QIcon::setThemeName(theme);
}

// Names go in the order of the interface language, numbers by their value and without regard to
// case, also in a session started without a language.
TEST_F(FolderModelTest, NamesGoInTheInterfaceLanguagesOrderWithNumbersByValue) {
  const QLocale session;
  QLocale::setDefault(QLocale::c());
  for (const char *name : {"t10.txt", "T3.txt", "t2.txt", "Äpfel.txt", "Zebra.txt", "apfel.txt"})
    QFile(files.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
  model.SetFolder(files.path());
  EXPECT_TRUE(WaitFor([&] {
    return Names() == QStringList{"apfel.txt", "Äpfel.txt", "t2.txt", "T3.txt", "t10.txt", "Zebra.txt"};
  })) << Names().join(' ').toStdString();
  QLocale::setDefault(session);
}
