/*
 * Checks how model entities tell their listeners of changes: the before and after calls, what a
 * veto undoes, which identities are asked for, and when locks keep listeners silent. The fixture
 * holds a model with one unit and one class; most tests attach a RecordingListener, change the
 * entity and compare the recorded calls. Entities hold plain pointers to listeners that live on
 * the test's stack, so a listener is removed before the test ends unless its entity is already
 * gone.
 */
#include "ModelTestSupport.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {
// With both identities a listener is called once before and once after a change, so a full
// notification records two calls.
const QSet<TListenerIdentity> kClassIds{LI::IBeforeClassListener, LI::IAfterClassListener};

// Counts the model's own before and after calls alike, so one complete bracket adds 2.
class ModelListener : public IObjectModelListener {
public:
  bool Supports(TListenerIdentity id) const override {
    return id == LI::IBeforeObjectModelListener || id == LI::IAfterObjectModelListener;
  }
  void Change(TModelEntity *Sender) override { ++changes; }
  int changes = 0;
};

struct NotificationTest : ::testing::Test {
  TObjectModel model;
  // Uses model in its initializer, so it has to stay declared below it.
  TUnitPackage *unit = model.ModelRoot()->AddUnit(QStringLiteral("Default"));
  TClass *cls = nullptr;
  void SetUp() override {
    cls = unit->MakeClass(QStringLiteral("TFoo"), QString());
    unit->AddClass(cls);
  }
};
} // namespace

TEST_F(NotificationTest, PropertyWritesSendBeforeAndAfterPairs) {
  RecordingListener l(kClassIds);
  cls->AddListener(&l);
  cls->AddListener(&l);                  // registered twice, told once
  cls->SetVisibility(cls->Visibility()); // unchanged: still told
  // The first entry is the before call and the second the after call; the recorder notes both
  // under the same name.
  EXPECT_EQ(l.calls, QStringList({"EntityChange", "EntityChange"}));
  l.calls.clear();
  cls->SetIsAbstract(false); // unchanged: nobody is told
  EXPECT_TRUE(l.calls.isEmpty());
  cls->SetIsAbstract(true);
  EXPECT_EQ(l.calls.size(), 2);
  cls->RemoveListener(&l);
  cls->RemoveListener(&l); // not registered any more: silent
  cls->SetName(QStringLiteral("TBar"));
  EXPECT_EQ(l.calls.size(), 2);
}

TEST_F(NotificationTest, VetoRollsBackByTheProtocolOfTheProperty) {
  RecordingListener l(kClassIds);
  l.veto = true;
  cls->AddListener(&l);
  // Base properties: the old value comes back and the veto reaches the caller.
  EXPECT_THROW(cls->SetName(QStringLiteral("TOther")), Exception);
  EXPECT_EQ(cls->Name(), QStringLiteral("TFoo"));
  // A single entry: the before call threw, and no after call followed.
  EXPECT_EQ(l.calls, QStringList({"EntityChange"}));
  // Own properties of the entity classes: rolled back, swallowed, the after-notification follows.
  TClass *base = unit->MakeClass(QStringLiteral("TBase"), QString());
  // l hangs on cls and not on the unit, so its veto, still switched on here, does not stop this
  // addition.
  unit->AddClassWithoutShowing(base);
  l.calls.clear();
  l.veto = false;
  // record appends to calls before it runs onCall, so the size is 1 during the first call after a
  // clear. The before call is thus vetoed and the after call passes; with veto set, the after call
  // would throw too.
  l.onCall = [&] {
    if (l.calls.size() == 1)
      throw Exception(QStringLiteral("veto"));
  };
  cls->SetAncestor(base);
  EXPECT_EQ(cls->Ancestor(), nullptr);
  EXPECT_EQ(l.calls.size(), 2);
  // A vetoed child addition leaves no child behind.
  l.calls.clear();
  // calls was just cleared, so onCall throws again on the before call. The caller learns of the
  // veto by the null result, not by an exception.
  EXPECT_EQ(cls->AddAttribute(QStringLiteral("x"), nullptr), nullptr);
  EXPECT_TRUE(cls->Features().isEmpty());
  cls->RemoveListener(&l);
}

TEST_F(NotificationTest, ExactIdentitiesOnly) {
  // None of these general identities is the exact before or after identity a class asks for, so
  // this listener hears nothing.
  RecordingListener parentOnly({LI::IModelEntityListener, LI::IClassListener, LI::IClassifierListener});
  RecordingListener afterOnly({LI::IAfterClassListener});
  cls->AddListener(&parentOnly);
  cls->AddListener(&afterOnly);
  cls->AddOperation(QStringLiteral("Run"), nullptr);
  EXPECT_TRUE(parentOnly.calls.isEmpty());
  // One entry and not two, since this listener does not answer to IBeforeClassListener.
  EXPECT_EQ(afterOnly.calls, QStringList({"AddChild Run"}));
  cls->RemoveListener(&parentOnly);
  cls->RemoveListener(&afterOnly);
}

TEST_F(NotificationTest, EntityWithoutIdentitiesRaisesWhenItHasAListener) {
  // A plain TFeature has no listener identities to offer; asking it for one raises an exception
  // whose message names the method.
  TFeature feature(cls);
  RecordingListener l(kClassIds);
  feature.Fire(mtBeforeChange); // no listener: nothing is asked
  feature.AddListener(&l);
  try {
    feature.Fire(mtBeforeChange);
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, QStringLiteral("TFeature.GetBeforeListener"));
  }
  feature.RemoveListener(&l);
}

TEST_F(NotificationTest, LocksSilenceAndOnlyTheOutermostUnlockTells) {
  RecordingListener l(kClassIds);
  ModelListener m;
  cls->AddListener(&l);
  model.AddListener(&m);
  model.Lock();
  model.Lock();
  // The first Lock sent the before call; the nested one sent nothing.
  EXPECT_EQ(m.changes, 1);
  cls->SetVisibility(viPublic); // owner chain locked
  model.Unlock();
  EXPECT_EQ(m.changes, 1);
  model.Unlock();
  // The outermost Unlock sends the after call, 1 + 1 = 2, which closes the bracket the first Lock
  // opened.
  EXPECT_EQ(m.changes, 2);
  // The write under the lock is not made up for after the Unlock; a change made while locked stays
  // untold.
  EXPECT_TRUE(l.calls.isEmpty());
  cls->SetVisibility(viPublic);
  EXPECT_EQ(l.calls.size(), 2);
  cls->RemoveListener(&l);
  model.RemoveListener(&m);
}

TEST_F(NotificationTest, ListenersThatLeaveDuringANotificationAreSkipped) {
  RecordingListener first(kClassIds), second(kClassIds), third(kClassIds);
  cls->AddListener(&first);
  cls->AddListener(&second);
  cls->AddListener(&third);
  // Runs in the middle of the walk over the listeners: first takes out itself, already being
  // called, and third, not reached yet. The walk has to bear both and still get to second.
  first.onCall = [&] {
    cls->RemoveListener(&first);
    cls->RemoveListener(&third);
  };
  cls->SetVisibility(viProtected);
  // The before call; by the time of the after call it has left.
  EXPECT_EQ(first.calls.size(), 1);
  EXPECT_EQ(second.calls.size(), 2);
  EXPECT_TRUE(third.calls.isEmpty());
  EXPECT_EQ(cls->ListenerCount(), 1);
  cls->RemoveListener(&second);
}

TEST_F(NotificationTest, AnEntityDestroyedByItsListenerEndsTheWalk) {
  // Has no owner. killer deletes it from inside the notification, so the test neither frees it nor
  // removes the listeners at the end.
  auto *victim = new TAttribute(nullptr);
  RecordingListener killer({LI::IBeforeAttributeListener, LI::IAfterAttributeListener});
  RecordingListener later({LI::IBeforeAttributeListener, LI::IAfterAttributeListener});
  killer.onCall = [&] { delete victim; };
  victim->AddListener(&killer);
  victim->AddListener(&later);
  // Once killer returns, the entity and its list of listeners are gone, so the walk must stop
  // there instead of going on to later.
  victim->Fire(mtBeforeEntityChange);
  EXPECT_TRUE(later.calls.isEmpty());
}

TEST_F(NotificationTest, DestroyingAClassTellsItsListenersUnlessLocked) {
  RecordingListener l(kClassIds);
  // Has the unit as its owner but is not added to it, so the test deletes it itself.
  auto *loose = new TClass(unit);
  loose->AddListener(&l);
  delete loose;
  // One call and no pair, although l answers to both identities.
  EXPECT_EQ(l.calls, QStringList({"Remove"}));
  l.calls.clear();
  cls->AddListener(&l);
  model.Lock();
  model.Clear(); // frees cls silently
  model.Unlock();
  // The lock was held while cls died, so no Remove arrived. cls dangles from here on, which is why
  // l is not removed from it.
  EXPECT_TRUE(l.calls.isEmpty());
}

TEST_F(NotificationTest, ClearBracketsTheChangeAndMakesANewRoot) {
  ModelListener m;
  model.AddListener(&m);
  model.Clear();
  EXPECT_EQ(m.changes, 2);
  // Asked of the new root: unit and cls from the fixture went with the old one and must not be
  // used here.
  auto packages = model.ModelRoot()->GetPackages();
  ASSERT_EQ(packages->Count(), 1);
  EXPECT_EQ(packages->Next(), model.UnknownPackage());
  EXPECT_EQ(model.UnknownPackage()->Name(), QStringLiteral("<<Unknown>>"));
  EXPECT_FALSE(model.ModelRoot()->Locked());
  model.RemoveListener(&m);
}

// What an entity keeps beside its own fields (its documentation, and its listeners, short name and
// renamed package, which few entities have) reads the same in every order in which they are made,
// on every kind of entity, also where the documentation was a comment's absence (lines -1) that no
// record held before the listeners came.
TEST_F(NotificationTest, DocumentationAndListenersReadTheSameInEveryOrderOnEveryKind) {
  TOperation *op = cls->AddOperation(QStringLiteral("Run"), nullptr);
  // Each maker gives a fresh entity on every call. With 3 documentations and 9 orders it runs 27
  // times per kind, all within the one fixture.
  const std::vector<std::pair<const char *, std::function<TModelEntity *()>>> kinds = {
      {"class",
       [&]() -> TModelEntity * {
         TClass *c = unit->MakeClass(QStringLiteral("TBar"), QString());
         unit->AddClass(c);
         return c;
       }},
      {"interface",
       [&]() -> TModelEntity * {
         TInterface *in = unit->MakeInterface(QStringLiteral("IFoo"), QString());
         unit->AddInterface(in);
         return in;
       }},
      {"operation", [&]() -> TModelEntity * { return cls->AddOperation(QStringLiteral("Go"), nullptr); }},
      {"attribute", [&]() -> TModelEntity * { return cls->AddAttribute(QStringLiteral("count"), nullptr); }},
      {"parameter", [&]() -> TModelEntity * { return op->AddParameter(QStringLiteral("x")); }},
      {"local", [&]() -> TModelEntity * { return op->AddAttribute(QStringLiteral("i"), nullptr); }},
  };
  struct Doc {
    QString text;
    int lineS, lineE;
  };
  const std::vector<Doc> docs = {{QStringLiteral("/** a comment */"), 3, 5}, {QString(), -1, -1}, {QString(), 0, 0}};
  // D: the documentation, L: a listener, S: the short name asked for, R: a rename into a package.
  const std::vector<QString> orders = {"DLSR", "LDSR", "SLDR", "RSLD", "LRDS", "DRSL", "SRDL", "D", "L"};
  for (const auto &[kind, make] : kinds) {
    for (const Doc &doc : docs) {
      for (const QString &order : orders) {
        TModelEntity *e = make();
        // Gives all kinds the same starting name. It also frees the name TBar for the next round,
        // as AddClass does not add a second class under a name the unit already has.
        e->SetName(QStringLiteral("Start"));
        // The entity is asked for its own pair of identities, so one listener type serves all six
        // kinds.
        RecordingListener l({e->GetBeforeListener(), e->GetAfterListener()});
        // Plays the steps in the order of the letters. For S the expected value is cut from the
        // name: in pkg.sub.Named the last dot is at 7, so mid(8) gives Named; Start has no dot, so
        // -1 + 1 = 0 keeps it whole.
        for (const QChar step : order) {
          if (step == u'D')
            e->SetDocumentation(doc.text, doc.lineS, doc.lineE);
          else if (step == u'L')
            e->AddListener(&l);
          else if (step == u'S')
            EXPECT_EQ(e->ShortName(), e->Name().mid(e->Name().lastIndexOf(u'.') + 1));
          else
            e->SetName(QStringLiteral("pkg.sub.Named"));
        }
        SCOPED_TRACE(testing::Message() << kind << ", " << order.toStdString() << ", lines " << doc.lineS);
        // Through a pointer to const, so the documentation is read by a const member that cannot
        // set it up on the way.
        const TModelEntity *seen = e;
        const bool documented = order.contains(u'D');
        EXPECT_EQ(seen->Documentation()->Description.toString(), documented ? doc.text : QString());
        EXPECT_EQ(seen->Documentation()->LineS, documented ? doc.lineS : 0);
        EXPECT_EQ(seen->Documentation()->LineE, documented ? doc.lineE : 0);
        const bool renamed = order.contains(u'R');
        EXPECT_EQ(e->Name(), renamed ? QStringLiteral("pkg.sub.Named") : QStringLiteral("Start"));
        EXPECT_EQ(e->ShortName(), renamed ? QStringLiteral("Named") : QStringLiteral("Start"));
        EXPECT_EQ(e->Package(), renamed ? QStringLiteral("pkg.sub") : QString());
        const bool listening = order.contains(u'L');
        EXPECT_EQ(e->ListenerCount(), listening ? 1 : 0);
        // Drops what a rename after L has recorded, so that just the pair from the next line is
        // compared.
        l.calls.clear();
        e->SetVisibility(viProtected);
        EXPECT_EQ(l.calls, listening ? QStringList({"EntityChange", "EntityChange"}) : QStringList());
        // The documentation is untouched by what came after it.
        EXPECT_EQ(seen->Documentation()->LineS, documented ? doc.lineS : 0);
        e->RemoveListener(&l);
      }
    }
  }
}

// A veto of a visibility (the base's protocol: raised again) or of an attribute's connection (its
// own: swallowed, the after-notification follows) brings the old value back and leaves the flags
// beside them as they were.
TEST_F(NotificationTest, AVetoedVisibilityOrConnectionComesBack) {
  TAttribute *a = cls->AddAttribute(QStringLiteral("count"), nullptr);
  // This flag and the visibility are set before the listener comes, so that a rollback which
  // disturbs its neighbours shows in the last two checks.
  a->SetStatic(true);
  a->SetVisibility(viProtected);
  RecordingListener l({LI::IBeforeAttributeListener, LI::IAfterAttributeListener});
  l.veto = true;
  a->AddListener(&l);
  // Three values that differ from viProtected, so each rollback really has something to bring
  // back.
  for (const TVisibility v : {viPrivate, viPublic, viPublished}) {
    EXPECT_THROW(a->SetVisibility(v), Exception);
    EXPECT_EQ(a->Visibility(), viProtected);
  }
  l.veto = false;
  l.onCall = [&] {
    if (l.calls.size() == 1)
      throw Exception(QStringLiteral("veto"));
  };
  l.calls.clear();
  // The before call throws inside this write, the old value returns, and the after call still
  // follows: two calls and no exception.
  a->SetConnected(true);
  EXPECT_FALSE(a->Connected());
  EXPECT_EQ(l.calls.size(), 2);
  EXPECT_TRUE(a->Static());
  EXPECT_EQ(a->Visibility(), viProtected);
  a->RemoveListener(&l);
}
