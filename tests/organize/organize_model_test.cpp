// Random sequences of organising commands against the model, fixed seeds.
#include "organize/organize_model.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace sb::test::model {
namespace {

// Each instance gets one seed as its parameter, so a failure names the seed that reproduces it.
class OrganizeModelTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(OrganizeModelTest, NoSequenceOfCommandsLosesAClip) {
    TempFolder folder("sbmodel");
    folder.makeDataFolder();
    NoSyncEnv env(store::DefaultEnv());
    model::Run run(env, folder.path(), GetParam());
    // An empty result means all 150 random steps kept every invariant; otherwise the text is
    // reported under the seed.
    const std::string broken = run.Go(150);
    EXPECT_TRUE(broken.empty()) << "seed " << GetParam() << "\n" << broken;
}

// Range excludes its end, so this runs seeds 1 through 24.
INSTANTIATE_TEST_SUITE_P(Seeds, OrganizeModelTest, ::testing::Range<std::uint32_t>(1, 25));

}  // namespace
}  // namespace sb::test::model
