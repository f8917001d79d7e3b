/*
 * Drives Tools > Option. Option1Click loads the current options and the paste-key section into a
 * TForm7 and switches the global hotkeys off. When the dialog finishes, Finish applies an accepted
 * result through ApplyOk and registers the hotkeys again, whether or not the result was accepted.
 * ApplyOk changes log-on start only when it differs, copies the fields into the shared Options,
 * updates the tray captions and writes the option file in one pass. Failed registrations are
 * recorded in reported_, so each failing combination is told at most once. TellAboutTakenHotkeys
 * reads the same set to leave those combinations out.
 */
#include "settings/option_controller.h"

#include "paste/paste_keys.h"
#include "platform/desktop.h"
#include "settings/option_table.h"
#include "store/env.h"
#include "store/index_paths.h"
#include "store/ini_file.h"

#include <QAction>
#include <QWidget>

namespace sb::settings {
namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

constexpr std::array<const char*, 4> kRoles = {"Disable Capture", "Activate Scrapbinder", "Select Next Clip",
                                               "Select Previous Clip"};

// None has no reason text and yields an empty string.
QString Why(platform::HotkeyFailure f) {
    switch (f) {
    case platform::HotkeyFailure::TakenByAnotherProgram: return QStringLiteral("another program holds it");
    case platform::HotkeyFailure::TakenByThisProgram: return QStringLiteral("another hotkey of Scrapbinder holds it");
    case platform::HotkeyFailure::UnknownKey: return QStringLiteral("the keyboard has no such key");
    case platform::HotkeyFailure::NoDisplay: return QStringLiteral("there is no desktop to register it with");
    case platform::HotkeyFailure::None: break;
    }
    return {};
}

// One word of a command line as a desktop's shortcut settings read it
// (shell rules): quoted when it holds anything but plain characters.
std::string ShellWord(const std::string& word) {
    // A word counts as plain only when it is non-empty and made only of the listed characters. An
    // empty word is therefore quoted as '' and stays a separate argument.
    const bool plain = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789_-+=./:,@%") == std::string::npos;
    if (plain) return word;
    std::string out = "'";
    // Inside single quotes only the quote itself is special. Each ' closes the quote, adds an
    // escaped quote and reopens it, so it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command lines that do what the hotkeys do, for this program on this
// data folder (the log-on command starts exactly that).
std::vector<std::string> ShortcutCommandsFor(const platform::LogonCommand& command) {
    std::string start = ShellWord(command.program.string());
    for (const std::string& a : command.arguments) start += ' ' + ShellWord(a);
    // The N of the third command stays literal in the text the dialog shows.
    return {start + " --toggle-capture", start + " --show-window", start + " --paste-hotkey N"};
}

}  // namespace

// logonCommand_ is built from dataFolder_ in the initializer list. This works only because
// dataFolder_ is declared before it; reordering the members would read the path before it is
// constructed. options and startAtLogon are held by reference and must outlive the controller.
OptionController::OptionController(Widgets widgets, Services services, Options& options, bool& startAtLogon,
                                   store::Env& env, std::filesystem::path dataFolder, QObject* parent)
    : QObject(parent), ui_(widgets), services_(std::move(services)), options_(options), startAtLogon_(startAtLogon),
      env_(env), dataFolder_(std::move(dataFolder)), logonCommand_{dataFolder_ / "Scrapbinder", {}} {}

void OptionController::Option1Click() {
    // A second click only brings the open dialog forward. dialog_ is a QPointer, so it turns null
    // once the dialog deletes itself on close.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // chooseSound is copied as it is now, so a chooser set later does not reach a dialog that is
    // already open.
    TForm7::Services services{[this](const std::string& file) { services_.sound.play(file); }, chooseSound,
                              dataFolder_};
    OptionValues values = OptionValues::From(options_, startAtLogon_);
    // The paste code reads the section at each paste; so does the dialog.
    const auto text = store::ReadIniText(env_, env_.ResolveCaseInsensitive(dataFolder_, store::kOptionFile));
    values.PasteKeys =
        paste::ReadPasteKeys(text ? *text : std::string(), paste::DefaultPasteKeys(), &values.PasteKeysUnread);
    // This snapshot is what ApplyOk compares against, so only the paste lines the user changed get
    // written.
    pasteKeysAtOpen_ = values.PasteKeys;
    // The command lines are given only where hotkeys cannot reach every window; elsewhere the list
    // stays empty and the dialog shows no label for it.
    if (!services_.hotkeys.reachEveryWindow()) values.ShortcutCommands = ShortcutCommandsFor(logonCommand_);
    dialog_ = new TForm7(values, std::move(services), ui_.window);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowModality(Qt::ApplicationModal);
    // The boxes are being set: no hotkey may fire meanwhile.
    for (int s = 0; s < 4; ++s) services_.hotkeys.unregisterHotkey(s);
    // finished fires for OK, Cancel and closing alike, so Finish runs on every exit.
    connect(dialog_, &QDialog::finished, this, &OptionController::Finish);
    dialog_->show();
}

void OptionController::Finish(int result) {
    // dialog_ is checked because the QPointer may already be null. The hotkeys are registered
    // again even after Cancel, since Option1Click switched all four off.
    if (result == QDialog::Accepted && dialog_) ApplyOk(dialog_->result());
    RegisterGlobalHotkeys();
}

void OptionController::ApplyOk(const OptionDialogResult& r) {
    const OptionValues& v = r.values;
    if (v.StartAtLogon != startAtLogon_) StartOnBoot1Click(v.StartAtLogon);
    options_.SaveWinState = v.SaveWinState;
    options_.CapturePlay = v.CapturePlay;
    options_.CaptureWav = v.CaptureWav;
    options_.DisablePlay = v.DisablePlay;
    options_.DisableWav = v.DisableWav;
    TakeOverPendingHotkeys(options_.GlobalHotkeys, r.boxes);
    // The slot order is fixed: box 0 is Disable, 1 Show, 2 Next and 3 Previous, matching kRoles
    // and the four tray actions.
    options_.MenuDisable1 = r.boxes[0].text;
    options_.MenuShow1 = r.boxes[1].text;
    options_.MenuMoveDownClip1 = r.boxes[2].text;
    options_.MenuMoveUp1 = r.boxes[3].text;
    options_.MenuSaved = true;
    ApplyMenuLabels();
    // All three sections in one replacement of the file: never part of them.
    const auto pasteKeyLines = paste::PasteKeyChanges(pasteKeysAtOpen_, v.PasteKeys);
    // Writing stops at the first failing call and returns its status. The Option and Menu sections
    // come from options_ after the fields above were copied into it.
    const store::Status s = WriteIniAtOnce(env_, dataFolder_ / store::kOptionFile, [&](store::IniFile& ini) {
        store::Status w = WriteFields(ini, OptionFields(), options_);
        if (w) w = WriteFields(ini, MenuFields(), options_);
        for (const auto& [key, value] : pasteKeyLines) {
            if (!w) break;
            w = ini.WriteString(paste::kPasteKeysSection, key, value);
        }
        return w;
    });
    // On failure the user is warned, but the in-memory options keep the new values.
    if (!s) services_.warn(QString::fromStdString(s.message()));
}

void OptionController::StartOnBoot1Click(bool on) {
    // The write result is not trusted alone: the entry is read back first. The warning then states
    // the real state, for example "will still" when disabling failed and the entry remains.
    const bool written = on ? services_.autostart.enable(logonCommand_) : services_.autostart.disable(logonCommand_);
    ReadStartAtLogon();
    if (!written || startAtLogon_ != on) {
        services_.warn(QStringLiteral("Cannot write \"%1\"; Scrapbinder %2 start at log-on.")
                           .arg(Text(services_.autostart.location().string()),
                                startAtLogon_ ? QStringLiteral("will still") : QStringLiteral("will not")));
    }
}

// Writes through the shared reference, so the caller's flag follows the entry.
void OptionController::ReadStartAtLogon() { startAtLogon_ = services_.autostart.isEnabledFor(logonCommand_); }

void OptionController::ApplyMenuLabels() {
    const MenuLabelTexts t = MenuLabelsFor(options_);
    // Each caption is a fixed, space-padded prefix followed by the hotkey text from MenuLabelsFor.
    ui_.MoveDownClip1->setText(QStringLiteral(" Select Next Item      ") + Text(t.MoveDownClip1));
    ui_.MoveUp1->setText(QStringLiteral(" Select Previous Item  ") + Text(t.MoveUp1));
    ui_.Disable1->setText(QStringLiteral(" Capture On            ") + Text(t.Disable1));
    ui_.Show1->setText(QStringLiteral(" Show Scrapbinder      ") + Text(t.Show1));
}

void OptionController::RegisterGlobalHotkeys() {
    QStringList lost;
    for (int s = 0; s < 4; ++s) {
        const GlobalHotkey& h = options_.GlobalHotkeys[static_cast<std::size_t>(s)];
        // A slot with no modifiers holds no combination. It is only unregistered and never
        // reported.
        if (h.Modifiers <= 0) {
            services_.hotkeys.unregisterHotkey(s);
            continue;
        }
        services_.hotkeys.describe(s, kRoles[static_cast<std::size_t>(s)]);
        const platform::HotkeyRegistration r = services_.hotkeys.registerHotkey(s, h.Modifiers, h.VirtualKey);
        // insert returns false for a combination already in reported_. Such a combination is
        // skipped, like a successful registration, so each failure is listed only the first time.
        if (r.ok() || !reported_.insert({h.Modifiers, h.VirtualKey}).second) continue;
        lost << QStringLiteral("%1 (%2): %3")
                    .arg(Text(GlobalHotkeyBoxText(h)), QString::fromLatin1(kRoles[static_cast<std::size_t>(s)]),
                         Why(r.failure));
    }
    // Without notify nothing is shown, yet the failures are already in reported_, so they will not
    // be told later either.
    if (!lost.isEmpty() && services_.notify)
        services_.notify(QStringLiteral("These hotkeys do not work: %1. Choose others in Tools > Option.")
                             .arg(lost.join(QStringLiteral("; "))));
}

void OptionController::TellAboutTakenHotkeys() {
    QStringList taken;
    const auto& registered = options_.GlobalHotkeys;
    // Only slots 0 and 1 (capture on/off and show/hide) are told; the clip-selection slots are
    // left out.
    for (int s = 0; s < 2; ++s) {
        const GlobalHotkey& h = registered[static_cast<std::size_t>(s)];
        // A combination in reported_ failed to register and so was taken from nobody; it is left
        // out.
        if (h.Modifiers > 0 && !reported_.count({h.Modifiers, h.VirtualKey}))
            taken << QStringLiteral("%1 (%2)").arg(Text(GlobalHotkeyBoxText(h)),
                                                   s == 0 ? QStringLiteral("capture on/off")
                                                          : QStringLiteral("show or hide Scrapbinder"));
    }
    // Keys that reach the program only through its own windows are taken
    // from nobody; the desktop's notice says what to bind instead.
    if (!taken.isEmpty() && services_.notify && services_.hotkeys.reachEveryWindow())
        services_.notify(QStringLiteral("Scrapbinder has taken %1 from every other program. "
                                        "Change them in Tools > Option.")
                             .arg(taken.join(QStringLiteral(" and "))));
    // Saved in every case, even when nothing was told, so the option file exists after this first
    // start.
    if (store::Status s = SaveOptions(env_, dataFolder_ / store::kOptionFile, options_); !s)
        services_.warn(QString::fromStdString(s.message()));
}

}  // namespace sb::settings
