// The long run of the organising model: organize_model_run [first seed]
// [seeds] [steps]. Prints each seed that breaks an invariant (with all its
// steps when a single seed is run).
#include "organize/organize_model.h"

#include "support/temp_folder.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const std::uint32_t first = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000;
    const std::uint32_t seeds = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 200;
    const int steps = argc > 3 ? std::atoi(argv[3]) : 400;
    int failed = 0;
    for (std::uint32_t seed = first; seed < first + seeds; ++seed) {
        sb::test::TempFolder folder("sbmodel");
        folder.makeDataFolder();
        sb::test::model::NoSyncEnv env(sb::store::DefaultEnv());
        sb::test::model::Run run(env, folder.path(), seed);
        const std::string broken = run.Go(steps);
        if (!broken.empty()) {
            ++failed;
            // One seed asked for: the whole sequence, to follow it step by step.
            const auto cut = seeds == 1 ? 0 : broken.rfind("BROKEN");
            std::printf("seed %u: %s\n", seed, broken.substr(cut).c_str());
        }
    }
    std::printf("%d of %u seeds broke an invariant\n", failed, seeds);
    return failed == 0 ? 0 : 1;
}
