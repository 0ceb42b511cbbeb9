// Lists, tests and extracts an archive through the archive component alone.
//   zipdump -l ARCHIVE          one line an entry: stored name, size, compressed size, CRC-32 (tabs)
//   zipdump -t ARCHIVE          "ok", or one line a failing entry: its name and the error text,
//                               and a line for an archive with bad entries (a cut-off one)
//   zipdump -x ARCHIVE FOLDER   extracts everything below FOLDER, refusing names that leave it; of
//                               an archive with bad entries what is whole, and the archive's line
// Exit status: 0 all well, 1 an entry failed or was refused or the archive is not whole, 2 the
// archive cannot be read.
#include "platform/ScriptedDialogs.h"
#include "platform/StdoutBuffer.h"
#include "zip/TArZip.h"
#include "zip/ZipTexts.h"
#include <QDir>
#include <cstdio>

namespace {

void print(FILE *to, const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

int usage() {
  std::fprintf(stderr, "usage: zipdump -l ARCHIVE | -t ARCHIVE | -x ARCHIVE FOLDER\n");
  return 2;
}
} // namespace

int main(int argc, char **argv) {
  // No application object: nothing here needs one, and making it reads the locale's files.
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  if (args.size() < 2)
    return usage();
  const QString mode = args.at(0), archive = args.at(1);
  if ((mode == QLatin1String("-x")) != (args.size() == 3) || (mode != "-l" && mode != "-t" && mode != "-x"))
    return usage();

  ScriptedDialogs dialogs; // the component's error box lands here
  TArZip zip;
  try {
    zip.Open(archive, true);
  } catch (const Exception &e) {
    print(stderr, e.Message + QLatin1Char('\n'));
    return 2;
  }
  if (!dialogs.questions.isEmpty()) {
    print(stderr, dialogs.questions.first().text + QLatin1Char('\n'));
    return 2;
  }
  if (!zip.IsZipFile()) {
    print(stderr, ZipTexts::Text("LNGZipNoArchive", {archive}) + QLatin1Char('\n'));
    return 2;
  }

  TArZipEntries &entries = zip.Entries();
  // Entries read from their local headers for want of a directory, headers missing or entries
  // sharing their bytes: what is listed may not be all the archive held.
  const auto notWhole = [&] {
    if (!zip.HasBadEntries())
      return false;
    print(stdout, archive + QLatin1Char('\t') + ZipTexts::Text("LNGZipBadEntries") + QLatin1Char('\n'));
    return true;
  };
  if (mode == QLatin1String("-l")) {
    // The listing is most of the work of a short run: straight into one buffer.
    TStdoutBuffer out;
    for (int i = 0; i < entries.Count(); ++i) {
      const TArZipEntriesEntry *e = entries[i];
      out.Append(e->FCentralDirectoryFile.FileName);
      out.Append('\t');
      out.Decimal(e->SizeUncompressed());
      out.Append('\t');
      out.Decimal(e->SizeCompressed());
      out.Append('\t');
      out.Hex8(e->CRC32());
      out.Append('\n');
    }
    return 0;
  }

  if (mode == QLatin1String("-t")) {
    TCRC32Stream sink; // without a target it takes the bytes and forgets them
    int failed = 0;
    for (int i = 0; i < entries.Count(); ++i) {
      try {
        entries.ExtractToStream(entries[i], &sink);
      } catch (const Exception &e) {
        print(stdout, entries[i]->FileName() + QLatin1Char('\t') + e.Message + QLatin1Char('\n'));
        ++failed;
      }
    }
    if (notWhole())
      ++failed;
    if (failed == 0)
      std::printf("ok\n");
    return failed ? 1 : 0;
  }

  const QString folder = args.at(2);
  if (!QDir().mkpath(folder)) {
    print(stderr, ZipTexts::Text("LNGZipCannotCreateFolder", {folder, QString()}).trimmed() + QLatin1Char('\n'));
    return 2;
  }
  int status = 0;
  zip.setOverwriteAction(oaOverwriteAll);
  zip.OnRefuseFile = [&status](TArZip *, const QString &name, const QString &reason) {
    print(stdout, name + QStringLiteral("\trefused: ") + reason + QLatin1Char('\n'));
    status = 1;
  };
  try {
    zip.ExtractAll(folder);
  } catch (const Exception &e) {
    print(stdout, e.Message + QLatin1Char('\n'));
    status = 1;
  }
  if (notWhole())
    status = 1;
  return status;
}
