/*
 * Provides two IUpdateLogic test doubles. UpdateLogicStub answers every query with an empty, false
 * or default value and keeps only the chosen serial, so a front end meets a logic with no
 * controller and nothing to do. ForwardingUpdateLogic holds a reference to another logic and
 * passes each call through unchanged. A test derives from it and overrides only the answers it
 * wants to change. The wrapped logic is not owned and must outlive the forwarder.
 */
#pragma once
// Update logics for tests of the front ends. UpdateLogicStub is a logic
// with no controller and nothing to do, for a test to override what its
// front end should meet; ForwardingUpdateLogic passes every call on to
// another logic (the real one, say), for a test to change a few answers or
// watch a few calls.
#include "firmware/FirmwareImage.h"
#include "update/IUpdateLogic.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::Testing {

class UpdateLogicStub : public IUpdateLogic {
public:
    // Scanning never succeeds, so deviceInfo and listControllers are all a front end can learn.
    bool scanForDevice() override { return false; }
    tDeviceInfo deviceInfo() override;
    std::vector<tDeviceInfo> listControllers() override { return {}; }
    // The only state the stub keeps: chosenSerial returns exactly what was last chosen, and is
    // empty before any choice.
    void chooseSerial(const std::string& serial) override { m_serial = serial; }
    const std::string& chosenSerial() const override { return m_serial; }
    const std::string& scanFailure() const override { return m_none; }
    const std::vector<std::string>& severalControllers() const override { return m_several; }
    std::string inUseBy() const override { return {}; }
    std::string lockProblem() const override { return {}; }
    void releaseController() override {}
    const FirmwareImage& image() const override { return FirmwareImage::builtIn(); }
    // Refuses every image, so image() keeps returning the built-in one.
    bool setImage(const FirmwareImage&, std::shared_ptr<const void>) override { return false; }
    tImageCheck imageCheck() const override { return {}; }
    bool writesUnsignedImage() const override { return false; }
    bool enterDfuMode() override { return false; }
    bool findDfuDevice() override { return false; }
    bool startUpdate(IUpdateObserver&) override { return false; }
    bool pollUpdate() override { return false; }
    bool isUpdateRunning() override { return false; }
    void stopUpdate() override {}
    void updateWithoutBackup() override {}
    bool canUpload() const override { return false; }
    std::string lastBackup() const override { return {}; }
    tBackup backUp(const std::string&, bool, const std::function<void()>&) override { return {}; }

private:
    std::string m_serial;
    // Both stay empty for the stub's life; they exist because scanFailure and severalControllers
    // return references, which a temporary could not back.
    std::string m_none;
    std::vector<std::string> m_several;
};

class ForwardingUpdateLogic : public IUpdateLogic {
public:
    // Stores only a reference: the wrapped logic is neither copied nor owned, and must outlive
    // this object.
    explicit ForwardingUpdateLogic(IUpdateLogic& inner) : m_inner(inner) {}

    bool scanForDevice() override { return m_inner.scanForDevice(); }
    tDeviceInfo deviceInfo() override { return m_inner.deviceInfo(); }
    std::vector<tDeviceInfo> listControllers() override { return m_inner.listControllers(); }
    void chooseSerial(const std::string& serial) override { m_inner.chooseSerial(serial); }
    const std::string& chosenSerial() const override { return m_inner.chosenSerial(); }
    const std::string& scanFailure() const override { return m_inner.scanFailure(); }
    const std::vector<std::string>& severalControllers() const override {
        return m_inner.severalControllers();
    }
    std::string inUseBy() const override { return m_inner.inUseBy(); }
    std::string lockProblem() const override { return m_inner.lockProblem(); }
    void releaseController() override { m_inner.releaseController(); }
    const FirmwareImage& image() const override { return m_inner.image(); }
    bool setImage(const FirmwareImage& image, std::shared_ptr<const void> owner) override {
        // The owner is moved on, so the inner logic receives the same shared ownership without an
        // extra reference-count increment.
        return m_inner.setImage(image, std::move(owner));
    }
    tImageCheck imageCheck() const override { return m_inner.imageCheck(); }
    bool writesUnsignedImage() const override { return m_inner.writesUnsignedImage(); }
    bool enterDfuMode() override { return m_inner.enterDfuMode(); }
    bool findDfuDevice() override { return m_inner.findDfuDevice(); }
    bool startUpdate(IUpdateObserver& observer) override { return m_inner.startUpdate(observer); }
    bool pollUpdate() override { return m_inner.pollUpdate(); }
    bool isUpdateRunning() override { return m_inner.isUpdateRunning(); }
    void stopUpdate() override { m_inner.stopUpdate(); }
    void updateWithoutBackup() override { m_inner.updateWithoutBackup(); }
    bool canUpload() const override { return m_inner.canUpload(); }
    std::string lastBackup() const override { return m_inner.lastBackup(); }
    tBackup backUp(const std::string& path, bool replace,
                   const std::function<void()>& reading) override {
        return m_inner.backUp(path, replace, reading);
    }

protected:
    // Protected so that a derived test logic can call through to the wrapped logic for the cases
    // it does not change.
    IUpdateLogic& m_inner;
};

} // namespace Lumo::Testing
