// The class diagram as a document on the document base, without a window: loaded, edited,
// saved, read again after a change outside, and left as it was by a refused file, a file gone
// and a failed write.
#include "UMLTestSupport.h"

#include "document/base/DocumentContract.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "uml/TDMUMLModule.h"
#include "uml/TUMLDocument.h"

#include <QWidget>

namespace {

// A class diagram with the panel its module draws on, as a window gives it one.
class TPanelledUMLDocument : public TUMLDocument {
public:
  TPanelledUMLDocument() : TUMLDocument(nullptr) { SetModule(&module_); }
  ~TPanelledUMLDocument() override { SetModule(nullptr); }

private:
  QWidget panel_;
  TDMUMLModule module_{&panel_, nullptr};
};

QString FilesOf(TDocument &d) {
  return static_cast<TUMLDocument &>(d).Module()->Model()->ModelRoot()->Files.toQStringList().join(u'\n');
}

class UMLDocumentTest : public UMLTest {};

TEST_F(UMLDocumentTest, KeepsWhatEveryDocumentKeeps) {
  const QString unitA = Write(QStringLiteral("Draw.pas"), DrawUnit);
  const QString unitB = Write(QStringLiteral("Other.pas"), "unit Other;\ninterface\ntype\n  TC = class\n  end;\n"
                                                           "implementation\nend.\n");
  const QString unitEdit = Write(QStringLiteral("Edit.pas"), "unit Edit;\ninterface\ntype\n  TE = class\n  end;\n"
                                                             "implementation\nend.\n");
  const auto diagramOf = [&](const QString &unit) {
    TPanelledUMLDocument doc;
    QStringList files{unit};
    doc.Module()->LoadProject(files);
    doc.Pathname = Path(QStringLiteral("made.uml"));
    EXPECT_EQ(doc.Save(false), TDocument::TSaveResult::Written);
    return Read(doc.Pathname);
  };
  TDocumentKindCase c;
  c.Kind = "class diagram";
  c.Extension = QStringLiteral(".uml");
  c.Make = [] { return std::make_unique<TPanelledUMLDocument>(); };
  c.FileA = diagramOf(unitA);
  c.FileB = diagramOf(unitB);
  c.Refused = "no class diagram at all\n";
  c.Content = FilesOf;
  c.Edit = [unitEdit](TDocument &d) {
    static_cast<TUMLDocument &>(d).Module()->AddToProject(unitEdit);
    d.SetModified(true);
  };
  DocumentContract::Check(c, dir.path());
}

} // namespace
