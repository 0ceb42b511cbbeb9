// Writing and reading the ".uml" file of a class diagram.
#include "uml/TRtfdDiagram.h"

#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Model/TAbstractPackage.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "uml/ConnectionLine.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLConfig.h"
#include "util/Paths.h"
#include "util/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QUrl>
#include <algorithm>

using namespace kiv;

namespace {

// The text of an INI file as the diagram file has it: sections in the order they were first
// written, keys in the order they were first written (writing a key again replaces its value),
// every section followed by an empty line, CR LF line ends.
class TIniText {
public:
  void Write(const QString &section, const QString &key, const QString &value) {
    Section &s = Find(section);
    for (auto &kv : s.values)
      if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
        kv.second = value;
        return;
      }
    s.values.append({key, value});
  }
  void Write(const QString &section, const QString &key, int value) { Write(section, key, QString::number(value)); }
  QByteArray Bytes() const {
    QString text;
    const QString crlf = QStringLiteral("\r\n");
    for (const Section &s : sections_) {
      text += QLatin1Char('[') + s.name + QLatin1Char(']') + crlf;
      for (const auto &kv : s.values)
        text += kv.first + QLatin1Char('=') + kv.second + crlf;
      text += crlf;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
  }

private:
  struct Section {
    QString name;
    QList<std::pair<QString, QString>> values;
  };
  Section &Find(const QString &name) {
    for (Section &s : sections_)
      if (s.name.compare(name, Qt::CaseInsensitive) == 0)
        return s;
    sections_.append({name, {}});
    return sections_.last();
  }
  QList<Section> sections_;
};

// A font name of old files that the program replaces.
QString FontName(const QString &name) {
  return name == QLatin1String("MS Sans Serif") ? QStringLiteral("Segoe UI") : name;
}

int PointSize(const QFont &f) { return f.pointSize() > 0 ? f.pointSize() : int(std::lround(f.pointSizeF())); }

// What a damaged file may hold is brought into the ranges the diagram works with, so that it
// still opens into a usable diagram and writes sane values back.
// A place lies far beyond what any layout gives, so that a diagram is read back as it was written,
// and the canvas still stays within the largest widget (16,777,215 px) with its boxes on it.
constexpr int MaxPosition = 10000000;
constexpr int MaxExtent = 32000; // a comment box's width or height
constexpr int MinFontSize = 6, MaxFontSize = 144;

// A display mode of lo..hi: a value beyond either end reads as that end.
int ReadMode(const IniFile &ini, const QString &section, const QString &key, int def, int lo, int hi) {
  return std::clamp(ini.ReadInteger(section, key, def), lo, hi);
}

int ReadPosition(const IniFile &ini, const QString &section, const QString &key, int def) {
  return std::clamp(ini.ReadInteger(section, key, def), 0, MaxPosition);
}

// A width or height: one that is not positive keeps the current one.
int ReadExtent(const IniFile &ini, const QString &section, const QString &key, int def) {
  const int v = ini.ReadInteger(section, key, def);
  return v > 0 ? std::min(v, MaxExtent) : def;
}

// A font size: one that is not positive reads as the default, others within the zoom's range.
int ReadFontSize(const IniFile &ini, const QString &section, const QString &key, int def) {
  const int v = ini.ReadInteger(section, key, def);
  return std::clamp(v > 0 ? v : def, MinFontSize, MaxFontSize);
}

// A source file's name in [Files]. A name the INI text cannot hold as it stands (a line break or
// another control character, blanks at either end, which reading trims) or one that reading
// would change (a backslash, which it takes for a folder separator of Windows) is written
// percent-encoded after "file:"; every other name as it stands, as older files have them.
const QLatin1String EncodedName("file:");

bool NeedsEncoding(const QString &name) {
  if (name != name.trimmed() || name.contains(QLatin1Char('\\')))
    return true;
  return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QString StoredFileName(const QString &name) {
  if (!NeedsEncoding(name) && !name.startsWith(EncodedName))
    return name;
  return EncodedName + QString::fromLatin1(QUrl::toPercentEncoding(name, "/"));
}

// The name as written, and whether it was encoded (and so keeps its backslashes).
QString ReadFileName(const QString &value, bool &encoded) {
  encoded = value.startsWith(EncodedName);
  return encoded ? QUrl::fromPercentEncoding(value.mid(EncodedName.size()).toLatin1()) : value;
}

QString CommentText(const TRtfdCommentBox *c) {
  QString text = c->TrMemo ? c->TrMemo->toPlainText() : QString();
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text.replace(QLatin1Char('\n'), QLatin1String("_;_"));
}

} // namespace

// Binary text (NUL characters once decoded: a UTF-16 file has NUL bytes but none of these), or
// text with none of the sections a class diagram has, is no diagram; an empty file is an empty one.
static bool IsDiagramFile(const IniFile &ini) {
  const QString text = ini.ToText();
  if (text.contains(QChar(0)))
    return false;
  if (text.trimmed().isEmpty())
    return true;
  StringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const QString &name = sections[i];
    for (const char *known : {"Diagram", "Files", "Connections", "Window"})
      if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
        return true;
    if (name.startsWith(QLatin1String("Diagram:"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("Box:"), Qt::CaseInsensitive))
      return true;
  }
  return false;
}

QString TRtfdDiagram::BoxSectionName(TModelEntity *E, bool withPackage) const {
  const QString package = withPackage && FPackage ? FPackage->GetFullname() : QString();
  return QStringLiteral("Box: ") + package + QStringLiteral(" - ") + E->GetFullname();
}

bool TRtfdDiagram::StoreDiagram(const QString &filename) {
  try {
    StringList window;
    if (QFileInfo::exists(filename)) {
      const IniFile old(filename);
      old.ReadSectionValues(QStringLiteral("Window"), window);
    }
    TIniText ini;
    const QString files = QStringLiteral("Files");
    StringList sorted; // without case, duplicates dropped
    sorted.setSorted(true);
    sorted.AddStrings(Model->ModelRoot()->Files);
    for (int i = 0; i < sorted.Count(); ++i)
      ini.Write(files, QStringLiteral("File%1").arg(i), StoredFileName(UMLConfig::UnPortApp(sorted[i])));

    for (int i = 0; i < BoxNames.Count(); ++i) {
      auto *b = BoxNames.ObjectAs<TRtfdBox>(i);
      if (auto *c = qobject_cast<TRtfdCommentBox *>(b)) {
        const QString s = b->Entity->Name();
        ini.Write(s, QStringLiteral("X"), b->x());
        ini.Write(s, QStringLiteral("Y"), b->y());
        ini.Write(s, QStringLiteral("W"), b->width());
        ini.Write(s, QStringLiteral("H"), b->height());
        ini.Write(s, QStringLiteral("FontSize"), PointSize(b->font()));
        ini.Write(s, QStringLiteral("FontName"), b->font().family());
        ini.Write(s, QStringLiteral("Comment"), CommentText(c));
        continue;
      }
      const QString s = BoxSectionName(b->Entity, true);
      ini.Write(s, QStringLiteral("X"), b->x());
      ini.Write(s, QStringLiteral("Y"), b->y());
      ini.Write(s, QStringLiteral("MinVis"), b->MinVisibility());
      ini.Write(s, QStringLiteral("ShowParameter"), b->ShowParameter());
      ini.Write(s, QStringLiteral("SortOrder"), b->SortOrder());
      ini.Write(s, QStringLiteral("ShowIcons"), b->ShowIcons());
      ini.Write(s, QStringLiteral("FontSize"), PointSize(b->font()));
      ini.Write(s, QStringLiteral("FontName"), b->font().family());
      if (!b->TypeBinding().isEmpty())
        ini.Write(s, QStringLiteral("TypeBinding"), b->TypeBinding());
    }

    const QString d = QStringLiteral("Diagram");
    int vertical = 0, horizontal = 0;
    ScrollPositions(vertical, horizontal);
    ini.Write(d, QStringLiteral("comments"), 0);
    ini.Write(d, QStringLiteral("OffsetX"), vertical);
    ini.Write(d, QStringLiteral("OffsetY"), horizontal);
    ini.Write(d, QStringLiteral("Visibility"), FVisibilityFilter);
    ini.Write(d, QStringLiteral("ShowParameter"), FShowParameter);
    ini.Write(d, QStringLiteral("SortOrder"), FSortOrder);
    ini.Write(d, QStringLiteral("ShowIcons"), FShowIcons);
    ini.Write(d, QStringLiteral("ShowConnections"), FShowConnections);
    const QFont font = GetFont();
    ini.Write(d, QStringLiteral("Fontname"), font.family());
    ini.Write(d, QStringLiteral("Fontsize"), PointSize(font));

    // The edited connections come first, as reading the file places them before the derived
    // ones; so a diagram read back and saved unchanged gives the same lines.
    QList<TConnection *> connections = Panel->GetConnections();
    std::stable_partition(connections.begin(), connections.end(), [](const TConnection *c) { return c->isEdited; });
    for (int i = 0; i < connections.size(); ++i) {
      const TConnection *c = connections[i];
      auto *from = qobject_cast<TRtfdBox *>(c->FFrom), *to = qobject_cast<TRtfdBox *>(c->FTo);
      ini.Write(QStringLiteral("Connections"), QStringLiteral("V%1").arg(i),
                UMLFile::FormatConnectionLine(from ? from->Entity->GetFullname() : QString(),
                                              to ? to->Entity->GetFullname() : QString(), *c));
    }

    for (int i = 0; i < window.Count(); ++i) {
      const QString line = window[i];
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      ini.Write(QStringLiteral("Window"), line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
    PlatformFiles::SaveAtomic(filename, ini.Bytes());
  } catch (const Exception &e) {
    // The diagram keeps its changes marked, so they are not taken for saved.
    ErrorMsg(e.Message);
    return false;
  }
  Panel->SetIsModified(false);
  return true;
}

bool TRtfdDiagram::FetchDiagram(const QString &filename) {
  std::unique_ptr<IniFile> ini;
  try {
    ini = std::make_unique<IniFile>(filename);
    // A file that is no class diagram is refused, so that no save ever replaces it.
    if (!IsDiagramFile(*ini))
      throw EFileError(filename + QStringLiteral(":\n") + UMLConfig::InvalidFileFormat());
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return false;
  }
  const QString folder = QFileInfo(filename).absolutePath();
  TConnectionAttributes record;

  // The diagram-wide settings.
  QString d = QStringLiteral("Diagram");
  if (!ini->SectionExists(d) && FPackage)
    d = QStringLiteral("Diagram: ") + FPackage->GetFullname();
  int vertical = 0, horizontal = 0;
  ScrollPositions(vertical, horizontal);
  vertical = ini->ReadInteger(d, QStringLiteral("OffsetX"), vertical);
  horizontal = ini->ReadInteger(d, QStringLiteral("OffsetY"), horizontal);
  SetScrollPositions(vertical, horizontal);
  SetConnections(ReadMode(*ini, d, QStringLiteral("ShowConnections"), 0, 0, 2));
  const int V = ReadMode(*ini, d, QStringLiteral("Visibility"), 0, 0, 4);
  SetVisibilityFilter(V);
  SetShowParameter(ReadMode(*ini, d, QStringLiteral("ShowParameter"), FShowParameter, 0, 4));
  SetSortOrder(ReadMode(*ini, d, QStringLiteral("SortOrder"), FSortOrder, 0, 2));
  SetShowIcons(ReadMode(*ini, d, QStringLiteral("ShowIcons"), FShowIcons, 0, 2));
  QFont font = GetFont();
  font.setFamily(FontName(ini->ReadString(d, QStringLiteral("Fontname"), QStringLiteral("Segoe UI"))));
  font.setPointSize(ReadFontSize(*ini, d, QStringLiteral("Fontsize"), 11));
  SetFont(font);

  // The source files; a relative entry belongs to the diagram's folder. One file named under
  // several spellings ("u.pas", "./u.pas", "//u.pas", a link) is read once; names differing in
  // case are different files.
  QStringList list;
  QSet<QString> known; // canonical paths
  for (int i = 0;; ++i) {
    const QString value = ini->ReadString(QStringLiteral("Files"), QStringLiteral("File%1").arg(i), QString());
    if (value.isEmpty())
      break;
    bool encoded = false;
    QString f = UMLConfig::PortApp(ReadFileName(value, encoded));
    if (!encoded)
      f = ToForwardSlashes(f);
    if (!QDir::isAbsolutePath(f))
      f = QDir::cleanPath(folder + QLatin1Char('/') + f);
    if (!FileExistsCaseSensitive(f))
      f = folder + QLatin1Char('/') + f.mid(f.lastIndexOf(QLatin1Char('/')) + 1);
    if (!FileExistsCaseSensitive(f))
      continue;
    const QString canonical = QFileInfo(f).canonicalFilePath();
    if (!known.contains(canonical)) {
      known.insert(canonical);
      list.append(QDir::cleanPath(f));
    }
  }
  if (Module) {
    QStringList load = list;
    Module->LoadProject(load);
  }

  // Positions and settings of the boxes; a box the file does not mention goes.
  for (int i = BoxNames.Count() - 1; i >= 0; --i) {
    auto *b = BoxNames.ObjectAs<TRtfdBox>(i);
    if (qobject_cast<TRtfdObject *>(b))
      continue;
    QString s = BoxSectionName(b->Entity, true);
    if (!ini->SectionExists(s))
      s = BoxSectionName(b->Entity, false);
    if (!ini->SectionExists(s)) {
      if (TManagedObject *m = Panel->FindManagedControl(b))
        m->SetSelected(true);
      continue;
    }
    b->move(ReadPosition(*ini, s, QStringLiteral("X"), b->x()), ReadPosition(*ini, s, QStringLiteral("Y"), b->y()));
    b->SetMinVisibility(ReadMode(*ini, s, QStringLiteral("MinVis"), V, 0, 4));
    b->SetParameters(ReadMode(*ini, s, QStringLiteral("ShowParameter"), FShowParameter, 0, 4),
                     ReadMode(*ini, s, QStringLiteral("SortOrder"), FSortOrder, 0, 2),
                     ReadMode(*ini, s, QStringLiteral("ShowIcons"), FShowIcons, 0, 2),
                     ReadFontSize(*ini, s, QStringLiteral("FontSize"), PointSize(FFont)),
                     FontName(ini->ReadString(s, QStringLiteral("FontName"), FFont.family())), FFont,
                     ini->ReadString(s, QStringLiteral("TypeBinding"), QString()));
  }
  DeleteSelectedControls();
  // The file list is the one the file named, whatever kinds of files it holds.
  Model->ModelRoot()->Files.Clear();
  Model->ModelRoot()->Files.AddStrings(list);

  // Comment boxes. Each is a window of its own, so a damaged or forged file with a huge number
  // of comment sections gets the first ones only, and still opens at once.
  StringList sections;
  ini->ReadSections(sections);
  int comments = 0;
  for (int i = 0; i < BoxNames.Count(); ++i)
    comments += qobject_cast<TRtfdCommentBox *>(BoxNames.ObjectAs<TRtfdBox>(i)) != nullptr;
  for (int i = 0; i < sections.Count(); ++i) {
    const QString s = sections[i];
    if (!s.startsWith(QLatin1String("Comment")))
      continue;
    auto *c = qobject_cast<TRtfdCommentBox *>(FindBox(s));
    if (!c && comments >= MaxCommentBoxes)
      continue;
    if (!c) {
      ++comments;
      c = new TRtfdCommentBox(Panel, s, Frame, viPublic, TKivConnectPanel::MarkerSize);
      BoxNames.AddObject(s, c);
      Panel->AddManagedObject(c);
    }
    c->setGeometry(
        ReadPosition(*ini, s, QStringLiteral("X"), c->x()), ReadPosition(*ini, s, QStringLiteral("Y"), c->y()),
        ReadExtent(*ini, s, QStringLiteral("W"), c->width()), ReadExtent(*ini, s, QStringLiteral("H"), c->height()));
    QFont f = FFont;
    f.setPointSize(ReadFontSize(*ini, s, QStringLiteral("FontSize"), PointSize(FFont)));
    f.setFamily(FontName(ini->ReadString(s, QStringLiteral("FontName"), FFont.family())));
    c->setFont(f);
    c->TrMemo->setFont(f);
    c->TrMemo->setPlainText(ReplaceAll(ini->ReadString(s, QStringLiteral("Comment"), QString()), QStringLiteral("_;_"),
                                       QStringLiteral("\n")));
  }

  // Connections: one record serves all lines.
  Panel->DeleteConnections();
  bool allGood = true;
  const QList<QWidget *> managed = Panel->GetManagedObjects();
  for (int i = 0;; ++i) {
    const QString line = ini->ReadString(QStringLiteral("Connections"), QStringLiteral("V%1").arg(i), QString());
    if (line.isEmpty())
      break;
    QString source, destination;
    bool good = true;
    UMLFile::ReadConnectionLine(line, source, destination, record, &good);
    allGood = allGood && good;
    QWidget *src = nullptr, *dst = nullptr;
    for (QWidget *w : managed)
      if (auto *b = qobject_cast<TRtfdBox *>(w)) {
        const QString name = b->Entity->GetFullname();
        if (name == source)
          src = w;
        if (name == destination)
          dst = w;
      }
    if (src && dst)
      Panel->ConnectObjects(src, dst, TConnectionAttributes(record));
  }
  Panel->SetConnections(FShowConnections);
  ResolveAssociations();

  Panel->RecalcSize();
  SetScrollPositions(vertical, horizontal); // the canvas has its size now
  Panel->SetIsModified(false);
  Panel->ShowAll();
  Panel->SetFocus();
  if (!allGood)
    ErrorMsg(ReplaceAll(LNGInvalidConnections, QStringLiteral("%s"), filename));
  return true;
}
