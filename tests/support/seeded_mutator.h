#pragma once
// Seeded random edits of a text, for tests that feed damaged input to a
// reader: overwrite a byte, insert a byte from an alphabet, erase a few bytes
// and (optionally) copy a stretch of the text elsewhere. The same seed gives
// the same inputs on every run.
#include <random>
#include <string>

namespace sb::test {

class SeededMutator {
public:
    struct Edits {
        std::size_t maxEdits = 8;     // 1 to maxEdits edits per input
        std::size_t maxErase = 16;    // bytes one erase removes at most
        bool copyStretches = false;   // also copy up to 64 bytes elsewhere
    };

    SeededMutator(unsigned seed, std::string alphabet) : rng_(seed), alphabet_(std::move(alphabet)) {}

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string Mutate(std::string input, const Edits& edits) {
        const std::size_t count = 1 + Pick(edits.maxEdits);
        for (std::size_t e = 0; e < count && !input.empty(); ++e) {
            const std::size_t at = Pick(input.size());
            switch (Pick(edits.copyStretches ? 4 : 3)) {
            case 0:
                input[at] = static_cast<char>(Pick(256));
                break;
            case 1:
                input.insert(at, 1, alphabet_[Pick(alphabet_.size())]);
                break;
            case 2:
                input.erase(at, 1 + Pick(edits.maxErase));
                break;
            default:
                input.insert(at, input.substr(Pick(input.size()), 1 + Pick(64)));
                break;
            }
        }
        return input;
    }

private:
    std::mt19937 rng_;
    std::string alphabet_;
};

}  // namespace sb::test
