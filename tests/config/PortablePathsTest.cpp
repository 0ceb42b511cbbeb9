// Stored and usable forms of paths, with the program in /D/Velmora on the volume /D.
#include "config/store/PortablePaths.h"

#include <gtest/gtest.h>

namespace {

// Checks both directions between the stored and the usable form of a path: UnPortApp makes the
// form to store, PortApp the one to use. The result depends on the program folder, its volume, a
// second volume for paths that start with ":/", and the portable switch, all passed in as one
// value. The paths are plain strings, so none of these folders has to exist.
TPortablePaths portable(bool on) { return TPortablePaths{"/D/Velmora/", "/D", "/E", on}; }

struct Case {
  const char *stored;
  const char *usable;
};

} // namespace

TEST(PortablePaths, PortableModeStoresPathsOnTheProgramVolumeRelative) {
  const TPortablePaths p = portable(true);
  // The program lies one folder below the volume, so /D/Data is stored as "../Data". The program
  // folder itself is stored as an empty text.
  const struct {
    const char *path, *stored;
  } cases[] = {
      {"/D/Velmora/Pascal/a.pas", "Pascal/a.pas"},
      {"/D/Data/x.pas", "../Data/x.pas"},
      {"/D/Velmora", ""},
      {"/D/Velmora/", ""},
      {"/C/x.pas", "/C/x.pas"},                 // another volume
      {"/D2/x.pas", "/D2/x.pas"},               // a volume whose name only starts alike
      {"/d/velmora/x.pas", "/d/velmora/x.pas"}, // names differ in case: another place here
      {"https://host/a.pas", "https://host/a.pas"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(UnPortApp(c.path, p), c.stored) << c.path;
    // Only paths on the program's volume are converted, so only those make the round trip.
    if (QString(c.path).startsWith("/D/")) {
      QString back = QString(c.path);
      if (back.endsWith('/'))
        back.chop(1);
      // The way back is not exact: a trailing slash is lost, and the empty form of the program
      // folder stays empty instead of becoming the folder again.
      EXPECT_EQ(PortApp(UnPortApp(c.path, p), p), QString(c.stored).isEmpty() ? QString() : back) << c.path;
    }
  }
}

TEST(PortablePaths, PortableModeReadsStoredPathsBack) {
  const TPortablePaths p = portable(true);
  // Backslashes are read as separators, and ":/" gets the volume /E. Absolute paths and addresses
  // with a scheme pass through unchanged.
  const Case cases[] = {
      {"Pascal/a.pas", "/D/Velmora/Pascal/a.pas"},
      {"Pascal/", "/D/Velmora/Pascal"},
      {"../../../x", "/D/x"}, // steps above the volume stop there
      {"..\\Data\\x.pas", "/D/Data/x.pas"},
      {"", ""},
      {":/Data", "/E/Data"},
      {"/abs/x", "/abs/x"},
      {"its:help.chm::/page.html", "its:help.chm::/page.html"},
      {"file:///x/y", "file:///x/y"},
      {"http://h/x", "http://h/x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PortApp(c.stored, p), c.usable) << c.stored;
}

TEST(PortablePaths, OutsidePortableModeVolumelessParentAndFolderRelativePathsChange) {
  const TPortablePaths p = portable(false);
  // A relative path that contains a folder is completed, but a bare name is not, since that would
  // stop the search for a program.
  const Case cases[] = {
      {"../templates/x.txt", "x.txt"},
      {":/Data", "/E/Data"},
      {"Pascal/a.pas", "/D/Velmora/Pascal/a.pas"}, // below the program folder
      {"languages\\english.ini", "/D/Velmora/languages/english.ini"},
      {"firefox", "firefox"}, // a bare name may be found on the search path
      {"/abs/x", "/abs/x"},
      {"http://h/x", "http://h/x"},
      {"its:help.chm::/page.html", "its:help.chm::/page.html"},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PortApp(c.stored, p), c.usable) << c.stored;
  EXPECT_EQ(UnPortApp("/D/Velmora/Pascal/a.pas", p), "/D/Velmora/Pascal/a.pas");
}

TEST(PortablePaths, RootVolumeKeepsEverythingRelative) {
  // An empty volume means a single root, so every absolute path is on the program's volume and can
  // be stored relative to it.
  const TPortablePaths p{"/opt/vel/", "", "", true};
  EXPECT_EQ(UnPortApp("/home/u/a.pas", p), "../../home/u/a.pas");
  EXPECT_EQ(PortApp("../../home/u/a.pas", p), "/home/u/a.pas");
  // The program folder is two levels deep, so the two steps too many end at the root.
  EXPECT_EQ(PortApp("../../../..", p), "/");
}
