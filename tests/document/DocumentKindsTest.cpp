// The registry of document kinds: lookups by tag, form type and extension, and the kind that
// opens every other file.
#include "document/TDocumentKinds.h"
#include "TestKinds.h"
#include "document/TFFormular.h"

#include <gtest/gtest.h>

namespace {

TDocumentKinds SampleKinds() {
  TDocumentKinds kinds;
  kinds.Register({TagEditor, QStringLiteral("%E%"), {}, nullptr, true});
  kinds.Register({TagUML, QStringLiteral("%U%"), {QStringLiteral(".uml")}, nullptr, false});
  kinds.Register(
      {TagStructogram, QStringLiteral("%S%"), {QStringLiteral(".jsg"), QStringLiteral(".nsd")}, nullptr, false});
  return kinds;
}

TEST(DocumentKinds, FileFindsItsKindByExtension) {
  const TDocumentKinds kinds = SampleKinds();
  struct Case {
    const char *path;
    int tag;
  } cases[] = {
      {"/p/a.uml", TagUML},         {"/p/A.UML", TagUML},
      {"/p/s.NSD", TagStructogram}, {"/p/a.pas", TagEditor},
      {"/p/Makefile", TagEditor},   {"/p.uml/Makefile", TagEditor}, // a point in a folder is no extension
      {"/p/a.uml.bak", TagEditor},
  };
  for (const Case &c : cases) {
    const TDocumentKind *k = kinds.ForFile(QString::fromUtf8(c.path));
    ASSERT_NE(k, nullptr) << c.path;
    EXPECT_EQ(k->Tag, c.tag) << c.path;
  }
}

TEST(DocumentKinds, LookupsByTagFormTypeAndExtension) {
  TDocumentKinds kinds = SampleKinds();
  EXPECT_EQ(kinds.ByTag(TagUML)->FormType, QStringLiteral("%U%"));
  EXPECT_EQ(kinds.ByFormType(QStringLiteral("%S%"))->Tag, TagStructogram);
  EXPECT_EQ(kinds.ByExtension(QStringLiteral("jsg"))->Tag, TagStructogram);
  EXPECT_EQ(kinds.ByExtension(QStringLiteral(".JSG"))->Tag, TagStructogram);
  EXPECT_EQ(kinds.ByExtension(QStringLiteral(".")), nullptr);
  EXPECT_EQ(kinds.ByExtension(QStringLiteral(".pas")), nullptr); // claimed by no kind
  EXPECT_EQ(kinds.ByTag(TagSequence), nullptr);
  EXPECT_EQ(kinds.ByFormType(QStringLiteral("%Q%")), nullptr);
}

TEST(DocumentKinds, RegisteringATagAgainReplacesTheKind) {
  TDocumentKinds kinds = SampleKinds();
  int opened = 0;
  kinds.Register({TagUML,
                  QStringLiteral("%U%"),
                  {QStringLiteral(".uml2")},
                  [&](const QString &, const QString &) -> TFFormular * {
                    ++opened;
                    return nullptr;
                  },
                  false});
  EXPECT_EQ(kinds.All().size(), 3);
  EXPECT_EQ(kinds.ByExtension(QStringLiteral(".uml")), nullptr);
  const TDocumentKind *k = kinds.ForFile(QStringLiteral("/p/x.uml2"));
  ASSERT_NE(k, nullptr);
  k->Factory(QStringLiteral("/p/x.uml2"), QString());
  EXPECT_EQ(opened, 1);
}

// A kind makes its documents of a source file through the registry: the converter of the tag
// gets the file and the text, a kind without one makes nothing.
TEST(DocumentKinds, FromSourceReachesTheConverterOfTheTag) {
  TDocumentKinds kinds = SampleKinds();
  QStringList made;
  TDocumentKind structogram = *kinds.ByTag(TagStructogram);
  structogram.FromSource = [&](const QString &source, const QString &text) {
    made << source + u'|' + text;
    return !text.isEmpty();
  };
  kinds.Register(structogram);
  EXPECT_TRUE(kinds.FromSource(TagStructogram, QStringLiteral("/p/a.pas"), QStringLiteral("x := 1;")));
  EXPECT_FALSE(kinds.FromSource(TagStructogram, QStringLiteral("/p/b.pas"), QString()));
  EXPECT_FALSE(kinds.FromSource(TagUML, QStringLiteral("/p/a.pas"), QStringLiteral("x")));
  EXPECT_FALSE(kinds.FromSource(TagSequence, QStringLiteral("/p/a.pas"), QString()));
  EXPECT_EQ(made, (QStringList{QStringLiteral("/p/a.pas|x := 1;"), QStringLiteral("/p/b.pas|")}));
}

// Another kind writes from the code templates of the kind that has them (a structogram's
// program from the source editor's); a kind without templates or no kind gives none.
TEST(DocumentKinds, ACodeTemplateComesFromTheKindThatHasIt) {
  TDocumentKinds kinds = SampleKinds();
  TDocumentKind editor = *kinds.ByTag(TagEditor);
  editor.CodeTemplate = [](const QString &name, int number) {
    return number == 1 ? QStringLiteral("program %1;").arg(name) : QString();
  };
  kinds.Register(editor);
  const struct {
    int tag;
    int number;
    const char *text;
  } rows[] = {{TagEditor, 1, "program Demo;"}, {TagEditor, 7, ""}, {TagUML, 1, ""}, {TagSequence, 1, ""}};
  for (const auto &row : rows)
    EXPECT_EQ(kinds.CodeTemplate(row.tag, QStringLiteral("Demo"), row.number), QString::fromLatin1(row.text))
        << row.tag << " " << row.number;
}

// A main-window menu item a kind fills runs that kind's command, with the document that asked
// for it on its own file; an item no kind fills runs nothing, and a kind registered again
// brings its new commands.
TEST(DocumentKinds, AMenuItemRunsTheCommandOfTheKindThatFillsIt) {
  TDocumentKinds kinds = SampleKinds();
  QStringList ran;
  // Commands the kinds declare in their folders, by their ids.
  constexpr TCommand NewUML{"NewUML"}, ClassEditor{"ClassEditor"}, Refresh{"Refresh"}, NewComment{"NewComment"};
  const auto command = [&ran](TCommand id, const char *name) {
    TKindCommand c;
    c.Id = id;
    c.Run = [&ran, name](TFFormular *from) { ran << QString::fromLatin1(name) + (from ? "+doc" : ""); };
    return c;
  };
  TDocumentKind uml = *kinds.ByTag(TagUML);
  uml.Commands = {command(NewUML, "new diagram"), command(ClassEditor, "class editor")};
  kinds.Register(uml);
  TDocumentKind structogram = *kinds.ByTag(TagStructogram);
  structogram.Commands = {command(Refresh, "refresh")};
  kinds.Register(structogram);
  auto *asking = reinterpret_cast<TFFormular *>(&ran); // only passed on, never used
  const struct {
    TCommand id;
    TFFormular *from;
    bool runs;
  } rows[] = {{NewUML, nullptr, true},
              {ClassEditor, asking, true},
              {Refresh, nullptr, true},
              {NewComment, nullptr, false},
              {TCommand::Copy, asking, false}};
  for (const auto &row : rows) {
    EXPECT_EQ(kinds.RunCommand(row.id, row.from), row.runs) << row.id.Name();
    EXPECT_EQ(kinds.Command(row.id) != nullptr, row.runs) << row.id.Name();
  }
  EXPECT_EQ(ran, (QStringList{"new diagram", "class editor+doc", "refresh"}));
  uml.Commands = {command(NewComment, "comment")};
  kinds.Register(uml);
  EXPECT_FALSE(kinds.RunCommand(NewUML));
  EXPECT_TRUE(kinds.RunCommand(NewComment));
  EXPECT_EQ(ran.last(), "comment");
}

} // namespace
