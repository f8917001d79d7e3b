#pragma once
// Dialogs answered from a script: every box is recorded, confirmations and
// choosers take the next scripted answer (OK / the default when the script
// is empty), and nothing blocks.
#include "app/dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sb::test {

class FakeDialogs final : public app::Dialogs {
public:
    // Messages go to `sink` when given (the window harness keeps its own list).
    explicit FakeDialogs(std::vector<std::string>* sink = nullptr) : sink_(sink ? sink : &messages) {}

    void warn(const QString& text) override {
        sink_->push_back(text.toStdString());
        if (onWarn) onWarn(text);
    }
    bool confirm(const QString& text) override {
        confirmations.push_back(text.toStdString());
        if (confirmAnswers.empty()) return true;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    std::optional<QFont> font(const QFont& initial, const QString&) override {
        ++fontRequests;
        if (!fontAnswer) return std::nullopt;
        return *fontAnswer == QFont() ? initial : *fontAnswer;
    }
    std::optional<std::filesystem::path> folder(const QString&, const std::filesystem::path&) override {
        return Next(folderAnswers);
    }
    std::optional<std::filesystem::path> saveFile(const QString&, const std::filesystem::path&,
                                                  const QString&) override {
        return Next(saveAnswers);
    }
    bool print(const QTextDocument&, const QString& title) override {
        printed.push_back(title.toStdString());
        return printAnswer;
    }

    std::function<void(const QString&)> onWarn;  // called after a message is recorded
    std::vector<std::string> messages;
    std::vector<std::string> confirmations;
    std::deque<bool> confirmAnswers;  // empty: OK
    std::optional<QFont> fontAnswer;  // nullopt: cancelled
    int fontRequests = 0;
    std::deque<std::optional<std::filesystem::path>> folderAnswers;  // empty: cancelled
    std::deque<std::optional<std::filesystem::path>> saveAnswers;
    std::vector<std::string> printed;
    bool printAnswer = true;

private:
    static std::optional<std::filesystem::path> Next(std::deque<std::optional<std::filesystem::path>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string>* sink_;
};

}  // namespace sb::test
