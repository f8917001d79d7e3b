#pragma once
// Ravelin's boxes and its folder picker, behind a seam so that window tests
// answer them from a script. QtToolDialogs is the desktop's.
#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace sb::tool {

class ToolDialogs {
public:
    virtual ~ToolDialogs() = default;
    virtual void inform(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    virtual std::optional<std::filesystem::path> folder(const QString& title, const std::filesystem::path& start) = 0;
};

class QtToolDialogs final : public ToolDialogs {
public:
    explicit QtToolDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    void inform(const QString& text) override;
    void error(const QString& text) override;
    std::optional<std::filesystem::path> folder(const QString& title, const std::filesystem::path& start) override;

private:
    QWidget* owner_;
};

}  // namespace sb::tool
