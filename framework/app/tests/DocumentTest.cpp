// Documents: the title, the windows a document owns, and announcing its going away.
#include "AppFixture.h"

#include "framework/app/Dependable.h"

namespace {

// Counts the going-away notices it hears.
class Listener : public Dependable {
public:
    bool DependableChanged(Dependable* source, int32_t code) override {
        if (code == 1) sources.push_back(source);
        return true;
    }
    std::vector<Dependable*> sources;
};

// Owns one window and deletes it when it is deleted.
class Owner : public Dependable {
public:
    explicit Owner(FWAppWindow* window) : window(window) {}
    ~Owner() override { delete window; }
    FWAppWindow* window;
};

TEST_F(AppTest, DocumentTitleNamesOnlyAnExistingFile) {
    Start();
    FWDocument document;
    FWStr<63> title;
    document.GetTitle(title);
    EXPECT_STREQ(title.GetText(), "Untitled");
    document.SetPath(FWDynamicString((folder / "scene.prj").c_str()));
    document.GetTitle(title);
    EXPECT_STREQ(title.GetText(), "Untitled") << "the file does not exist yet";
    Touch("scene.prj");
    document.GetTitle(title);
    EXPECT_STREQ(title.GetText(), "scene.prj");
}

TEST_F(AppTest, NewDocumentIsCurrentAndChainsToTheApplication) {
    TestApp* app = Start();
    auto* first = new FWDocument;
    auto* second = new FWDocument;
    EXPECT_EQ(app->GetCurrentDocument(), second);
    EXPECT_EQ(second->GetNextHandlerFor(FWEvent()), app);
    delete second;
    delete first;
    EXPECT_TRUE(app->GetDocuments().empty());
}

TEST_F(AppTest, DeletingADocumentDeletesItsWindows) {
    TestApp* app = Start();
    auto* document = new FWDocument;
    auto* plain = new FWAppWindow(kFWDocumentWindowKind, FWRect(10, 10, 110, 110), document);
    auto* owned = new FWAppWindow(kFWDocumentWindowKind, FWRect(20, 20, 120, 120), document);
    owned->SetOwnerObject(new Owner(owned));
    auto* other = new FWAppWindow(kFWDocumentWindowKind, FWRect(30, 30, 130, 130));
    EXPECT_EQ(document->GetWindows(), (std::vector<FWAppWindow*>{plain, owned}));
    EXPECT_EQ(app->GetWindows().size(), 3u);
    delete document;
    EXPECT_EQ(app->GetWindows(), std::vector<FWAppWindow*>{other});
    delete other;
}

TEST_F(AppTest, GoingAwayReachesTheDependentsOfEachWindow) {
    Start();
    FWDocument document;
    FWAppWindow a(kFWDocumentWindowKind, FWRect(10, 10, 110, 110), &document);
    FWAppWindow b(kFWDocumentWindowKind, FWRect(20, 20, 120, 120), &document);
    Listener onDocument, onA, onB;
    document.AddDependent(&onDocument);
    a.AddDependent(&onA);
    b.AddDependent(&onB);
    Dependable::NotifyDependents(&document, 1);
    EXPECT_EQ(onDocument.sources, std::vector<Dependable*>{&document});
    EXPECT_EQ(onA.sources, std::vector<Dependable*>{&a});
    EXPECT_EQ(onB.sources, std::vector<Dependable*>{&b});
}

TEST_F(AppTest, EveryOtherWindowIsAskedToUpdate) {
    Start();
    struct Updating : FWAppWindow {
        Updating(FWDocument* d, bool answer) : FWAppWindow(kFWDocumentWindowKind, FWRect(10, 10, 110, 110), d), answer(answer) {}
        bool UpdateSelf() override {
            ++asked;
            return answer;
        }
        bool answer;
        int asked = 0;
    };
    FWDocument document;
    Updating first(&document, true), second(&document, false), third(&document, false);
    EXPECT_TRUE(document.AskOtherWindows(&third));
    EXPECT_EQ(first.asked, 1);
    EXPECT_EQ(second.asked, 1) << "asked also after a true answer";
    EXPECT_EQ(third.asked, 0);
    EXPECT_FALSE(document.AskOtherWindows(&first));
}

}  // namespace
