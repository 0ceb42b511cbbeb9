// What a start leaves unloaded until a user reaches it: the print system (its plugin brings the
// printing library with its network, directory and encryption libraries) is asked first when a
// printer is needed or its name is stored, whichever printer the settings name, at an everyday
// start with a file as at one without.
#include "MainWindowSupport.h"
#include "platform/Registry.h"
#include "tests/config/ConfigSandbox.h"

#include <gtest/gtest.h>

#include <QFile>

#include <link.h>

namespace {

// The loaded objects whose file names contain one of the parts.
QStringList Loaded(const QStringList &parts) {
  struct TScan {
    const QStringList *Parts;
    QStringList Found;
  } scan{&parts, {}};
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        auto *s = static_cast<TScan *>(data);
        const QString name = QFile::decodeName(info->dlpi_name);
        for (const QString &part : *s->Parts)
          if (name.contains(part))
            s->Found << name;
        return 0;
      },
      &scan);
  return scan.Found;
}

const QStringList kPrintSystem{QStringLiteral("/printsupport/"), QStringLiteral("libcups.so")};

struct TStartCase {
  const char *Name;
  const char *What;
  const char *StoredPrinter; // none: the key is not written
  bool WithFile;
};

void PrintTo(const TStartCase &c, std::ostream *os) { *os << c.What; }

class StartLibraries : public ::testing::TestWithParam<TStartCase> {};

TEST_P(StartLibraries, AnEverydayStartAsksNoPrintSystem) {
  const TStartCase &c = GetParam();
  SCOPED_TRACE(c.What);
  if (!Loaded(kPrintSystem).isEmpty())
    GTEST_SKIP() << "an earlier test of this process asked the print system";
  ConfigSandbox world;
  const QString file = world.home + QStringLiteral("Unit1.pas");
  ConfigSandbox::Write(file, QStringLiteral("unit Unit1;\ninterface\nimplementation\nend.\n"));
  // An account that has started before (the first start writes every setting, the printer's
  // too, which asks the print system once).
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Printer"), true));
    if (c.StoredPrinter)
      reg.WriteString(QStringLiteral("Printer"), QString::fromUtf8(c.StoredPrinter));
  }
  TStartedProgram program;
  program.Start(world.prog, c.WithFile ? QStringList{file} : QStringList{});
  if (c.WithFile) {
    ASSERT_EQ(program.Java->TDIFormsList.size(), 1);
  }
  EXPECT_EQ(Loaded(kPrintSystem), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartLibraries,
    ::testing::Values(TStartCase{"NoPrinterAFile", "no printer stored, a file", nullptr, true},
                      TStartCase{"APrinterAFile", "a printer stored, a file", "Büro-Laser 2", true},
                      TStartCase{"EmptyPrinterNoFile", "an empty printer stored, no file", "", false},
                      TStartCase{"APrinterNoFile", "a printer stored, no file", "Büro-Laser 2", false}),
    [](const ::testing::TestParamInfo<TStartCase> &info) { return std::string(info.param.Name); });

} // namespace
