// Verbs found by name through a chain of containers: a view's, the
// workspace's, the data model's.
#include "world/model/VerbContainer.h"

#include "core/Name.h"
#include "world/model/Verb.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace VNT;

namespace {

// The counter lives in the test and is held by reference, so deletions can still be read once the
// container and its verbs are gone.
class CountingVerb : public Verb {
public:
    CountingVerb(VerbContainer* container, const std::string& name, int& deletions)
        : Verb(container, name), deletions(deletions) {}
    ~CountingVerb() override { ++deletions; }
    void doIt(IDataState*) override {}
    int& deletions;
};

TEST(VerbContainer, FindsVerbsThroughItsParentsAndNeverDeclaresAText) {
    int deletions = 0;
    VerbContainer dataModel;
    VerbContainer workspace(&dataModel);
    VerbContainer view;
    view.setParentContainer(&workspace);
    // Constructing a verb enters it in its container, which deletes it later, so nothing here
    // deletes the group. The counter is declared before the containers and so outlives them.
    auto* group = new CountingVerb(&dataModel, "Group", deletions);
    EXPECT_EQ(group, view.getVerb("Group")) << "two parents up";
    EXPECT_EQ(group, view.getVerb(Name::declare("Group")));
    EXPECT_EQ(nullptr, view.getVerb(Name::getNullName()));
    EXPECT_EQ(nullptr, view.getVerb("NeverDeclaredVerbNameXyz"));
    EXPECT_TRUE(Name::lookup("NeverDeclaredVerbNameXyz").isNull()) << "looked up, not declared";
    EXPECT_EQ(nullptr, dataModel.getVerb("Ungroup")) << "parents only, never children";
}

TEST(VerbContainer, ASecondVerbOfOneNameHidesTheFirstUntilItGoes) {
    int deletions = 0;
    {
        VerbContainer container;
        auto* first = new CountingVerb(&container, "Delete", deletions);
        auto* second = new CountingVerb(&container, "Delete", deletions);
        EXPECT_EQ(second, container.getVerb("Delete"));
        delete first;
        EXPECT_EQ(second, container.getVerb("Delete")) << "the first going leaves the second's name";
        // The third verb takes the name over from the second and gives it back when deleted. With
        // the first gone already, two deletions are counted here, and the second verb makes three
        // when the scope ends.
        auto* third = new CountingVerb(&container, "Delete", deletions);
        delete third;
        EXPECT_EQ(second, container.getVerb("Delete")) << "the replaced verb is found again";
        EXPECT_EQ(2, deletions);
    }
    EXPECT_EQ(3, deletions) << "the container deleted the remaining verb once";
}

TEST(VerbContainer, DeletesEveryVerbStillEnteredExactlyOnce) {
    int deletions = 0;
    {
        VerbContainer container;
        new CountingVerb(&container, "A", deletions);
        new CountingVerb(&container, "A", deletions);
        new CountingVerb(&container, "B", deletions);
    }
    EXPECT_EQ(3, deletions);
    // Verb's constructor throws on a null container before the CountingVerb is complete, so its
    // destructor does not run and the count stays at 3.
    EXPECT_THROW(CountingVerb(nullptr, "Lost", deletions), std::invalid_argument);
}

}  // namespace
