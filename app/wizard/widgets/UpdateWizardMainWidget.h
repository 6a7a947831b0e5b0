#pragma once
// The whole visible user interface of the updater: one fixed-size panel with
// a title bar (about button), the firmware panel (newest and installed
// revision, serial number, the controller's picture under a veil until a
// controller is identified), the information panel (icon, busy wheel,
// message), the action button (RESCAN, UPDATE or RETRY) and the quit button
// (QUIT, FINISH at the end), the about panel above them (AboutPanel) and
// the panel of the program's questions and notices above everything
// (QuestionPanel). What it says comes from WizardMessages.
//
// It is a state machine of seven screens, moved on by the action button and,
// while an update runs, by its own timer. It reaches the controller only
// through the update logic's face (setLogic), and hears of a running update
// as the update's observer, on its own timer. The code sets ids,
// style classes, attributes and texts only; the stylesheet
// "FirmwareUpdaterStyles.txt" turns them into the look.
//
// The keyboard works the buttons (UpdateWizardKeys.cpp): Return presses the
// highlighted button, Escape is QUIT (the quit question during an update),
// Tab and Shift+Tab move the highlight between the visible buttons. While
// a question or notice is shown the keys are the question panel's, and the
// wizard's buttons lie under it. The wizard takes the keys that reach the
// window's focus widget or its ancestors; the window holds them back, like
// clicks, while a device operation runs.
//
// Clicks are handled on a later turn of the loop, outside the event routing
// of the window, and so is the check for the rebooted controller: the
// application may run the device operations on a helper thread and turn the
// loop meanwhile (DeviceOperationRunner), which must not happen inside the
// toolkit's own event or timer dispatch.
#include "lwl/Bar.h"
#include "update/IUpdateLogic.h"
#include "update/IUpdateObserver.h"
#include "wizard/widgets/AboutPanel.h"
#include "wizard/widgets/QuestionPanel.h"
#include "wizard/widgets/SpinningProgressWheel.h"
#include "wizard/widgets/WizardMessages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Lumo {
namespace Lwl {
class Button;
class Label;
class MultilineLabel;
class Widget;
} // namespace Lwl
struct FirmwareUpdaterConfig;

class UpdateWizardMainWidget : public Lwl::Bar, private IUpdateObserver {
public:
    enum eScreen : std::int32_t {
        eWaitingForDevice = 0,
        eUpToDate = 1,
        eUpdateAvailable = 2,
        eUpdating = 3,
        eBootFailed = 4,
        eUpdated = 5,
        eFailed = 6,
    };
    // The screens' names, indexed by eScreen: what the state report, the
    // screenshot option and the tests call them.
    static constexpr const char* kScreenNames[] = {
        "WaitingForDevice", "UpToDate", "UpdateAvailable", "Updating",
        "BootFailed",       "Updated",  "Failed"};
    // The about panel over any screen, as the screenshot option names it.
    static constexpr const char* kAboutScreenName = "About";
    // A question or notice over any screen, as the screenshot option names
    // it.
    static constexpr const char* kQuestionScreenName = "Question";
    // Runs a blocking device operation and gives back its result (the
    // application runs it beside its loop); without one the wizard calls the
    // logic itself.
    using tRunner = std::function<bool(const std::function<bool()>&)>;

    // A display name longer than this takes the smaller about title.
    static constexpr std::size_t kLongTitle = AboutPanel::kLongTitle;

    // Copies the texts and builds the widget tree and the about panel.
    // State 0, no screen entered yet.
    explicit UpdateWizardMainWidget(const FirmwareUpdaterConfig& config);
    ~UpdateWizardMainWidget() override;

    // Keeps the logic (which must outlive the wizard's use of it), enters
    // WaitingForDevice and runs the first scan. Where the logic will not
    // write its image to the controller found (a test image or a file the
    // maker did not sign for a real controller, or an image that failed its
    // checks) the wizard shows why instead of offering the update.
    void setLogic(IUpdateLogic& logic, tRunner runner = {});
    // No update starts from now on (the program is about to end); a switch
    // into DFU mode under way is not followed by a transfer.
    void refuseUpdates() { m_refusesUpdates = true; }

    // The operations now write another image: from the firmware file of
    // that name (as shown; empty: the image the program carries). Outside an
    // update the controller is looked at again as at the start, so that the
    // value boxes show the image's release and the screen offers it, or says
    // that the controller runs one as new. The messages name the file. Before
    // setLogic only the name is kept, for the first scan; during an
    // update nothing changes. origin says in one sentence where the file
    // comes from (FirmwareOrigin::sentence); the offer of the file and the
    // screen that says it is not newer end with it.
    void useFirmwareFile(const std::string& fileName, const std::string& origin = {});
    const std::string& firmwareFile() const { return m_messages.firmwareFile(); }
    // A line under the screen's message (why a firmware file was not taken);
    // the next message replaces both.
    void addNote(const std::string& note);

    void onActionClicked();
    void onQuitClicked();
    void showAbout();
    void hideAbout();
    // The user chose to quit during an update: the screen says that the
    // transfer is being finished, the wheel keeps turning, both buttons are
    // hidden and the screens no longer change.
    void showClosing();

    void onTimer() override;
    void onLayout() override;
    bool onKey(std::uint32_t code, const void* data) override;

    // --- What the screen shows (for the application and its tests) ---------
    std::int32_t state() const { return m_state; }
    static const char* screenName(std::int32_t state);
    // What the last update came to, as the failure message numbers it (0
    // while it runs).
    std::int32_t updateResult() const { return m_outcome.result; }
    // Image bytes the controller has acknowledged in the last update, of
    // the image's size (0 of 0 before any).
    std::uint32_t acknowledgedBytes() const { return m_acknowledged; }
    std::uint32_t imageBytes() const { return m_imageBytes; }
    std::int32_t rebootPolls() const { return m_rebootPolls; }
    bool closing() const { return m_closing; }
    std::string message() const;

    Lwl::Button& aboutButton() const { return *m_aboutButton; }
    Lwl::Label& newestValue() const { return *m_newestValue; }
    Lwl::Label& installedValue() const { return *m_installedValue; }
    Lwl::Label& serialValue() const { return *m_serialValue; }
    Lwl::Label& deviceImageVeil() const { return *m_deviceImageVeil; }
    Lwl::Bar& infoPanel() const { return *m_infoPanel; }
    Lwl::Label& infoIcon() const { return *m_infoIcon; }
    Lwl::MultilineLabel& infoLabel() const { return *m_infoLabel; }
    SpinningProgressWheel& wheel() const { return *m_wheel; }
    Lwl::Button& actionButton() const { return *m_actionButton; }
    Lwl::Button& quitButton() const { return *m_quitButton; }
    Lwl::Button& overlay() const { return *m_about; }
    Lwl::Bar& overlayPanel() const { return m_about->panel(); }
    Lwl::Label& aboutTitle() const { return m_about->title(); }
    Lwl::Label& aboutVersion() const { return m_about->version(); }
    // The about panel's contributors lines, 0 to contributorsLines() - 1.
    std::size_t contributorsLines() const { return m_about->contributorsLines(); }
    Lwl::Label& aboutContributorsLine(std::size_t i) const { return m_about->contributorsLine(i); }
    // Where the application asks its questions and tells its notices.
    QuestionPanel& questions() const { return *m_question; }

private:
    // Construction (UpdateWizardTree.cpp).
    void buildTitle(const std::string& displayName);
    void buildFirmwarePanel(Lwl::Bar& body, const std::string& productCode);
    void buildInfoPanel(Lwl::Bar& body);
    void buildButtons(Lwl::Bar& body);

    // Screens (UpdateWizardScreens.cpp).
    // The information panel's look, after what its message is.
    enum eMessageKind { eInfo, eOk, eError };
    // What each screen shows and enables besides its message is a row of
    // one table (tScreenLook::kScreens), in this order. Failed has two: a
    // failed update and an image that is never written.
    enum eLook {
        eLookWaitingForDevice,
        eLookUpToDate,
        eLookUpdateAvailable,
        eLookBootFailed,
        eLookUpdating,
        eLookUpdated,
        eLookFailed,
        eLookImageRefused,
        eLookClosing,
        eLookCount
    };
    struct tScreenLook;
    void showScreen(eLook look, const std::string& message);
    void showMessage(eMessageKind kind, const std::string& text);
    void highlightButton(const Lwl::Widget* button);
    void refreshLabels();
    void showDeviceInfo(bool& updateAvailable);
    void enterWaitingForDevice();
    void enterUpToDate();
    void enterUpdateAvailable();
    void enterBootFailed();
    void enterUpdating();
    void enterUpdated();
    void showUpdatingPhase();
    void enterFailed();
    void enterImageRefused();

    // Keys (UpdateWizardKeys.cpp).
    Lwl::Button* highlightedButton() const;
    void moveHighlight(bool backwards);
    void onEscape();

    // Steps (UpdateWizardMainWidget.cpp).
    // A blocking operation on the logic (a member such as
    // &IUpdateLogic::scanForDevice, or a step of several), through the
    // runner.
    bool run(const std::function<bool(IUpdateLogic&)>& operation);
    bool imageRefused() const;
    void startTheUpdate();
    // IUpdateObserver: the running update, from pollUpdate on the timer.
    void onPhase(IUpdateLogic::ePhase phase) override;
    void onProgress(std::uint32_t acknowledged, std::uint32_t total) override;
    void onFinished(const IUpdateLogic::tOutcome& outcome) override;
    void checkRebootedController();
    // After a backup that failed: the question whether to update without
    // one, and that update.
    void offerUpdateWithoutBackup();
    void updateWithoutBackup();
    void showScanFailure();
    bool showInUse();
    // Runs the step on a later turn of the loop. A click (once) waits for
    // the one before it to run: further clicks meanwhile are dropped, so a
    // double click starts nothing twice. Other steps are never dropped.
    enum eStepKind { eClick, eCheck };
    void runSoon(std::function<void(UpdateWizardMainWidget&)> step, eStepKind kind);

    WizardMessages m_messages;

    std::shared_ptr<Lwl::Button> m_aboutButton;
    std::shared_ptr<Lwl::Label> m_deviceImageVeil;
    std::shared_ptr<Lwl::Label> m_newestValue;
    std::shared_ptr<Lwl::Label> m_installedValue;
    std::shared_ptr<Lwl::Label> m_serialValue;
    std::shared_ptr<Lwl::Bar> m_infoPanel;
    std::shared_ptr<Lwl::Label> m_infoIcon;
    std::shared_ptr<Lwl::MultilineLabel> m_infoLabel;
    std::shared_ptr<Lwl::Button> m_actionButton;
    std::shared_ptr<Lwl::Button> m_quitButton;
    std::shared_ptr<SpinningProgressWheel> m_wheel;
    std::shared_ptr<AboutPanel> m_about;
    std::shared_ptr<QuestionPanel> m_question;

    IUpdateLogic* m_logic = nullptr;
    tRunner m_runner;
    bool m_refusesUpdates = false;
    bool m_showsBackup = false; // the Updating screen says the firmware is being saved

    std::int32_t m_state = eWaitingForDevice;
    // What the last update came to (its result eRunning while it runs).
    IUpdateLogic::tOutcome m_outcome;
    bool m_backingUp = false; // the update saves the installed firmware
    std::uint32_t m_acknowledged = 0;
    std::uint32_t m_imageBytes = 0;
    std::int32_t m_rebootPolls = 0;
    // The serial number of the controller being updated.
    std::string m_updatedSerial;
    bool m_closing = false;
    // The message a note stands under, and the note.
    std::string m_noteBase;
    std::string m_note;
    // A click waits for its turn of the loop.
    bool m_stepPending = false;
};

} // namespace Lumo
