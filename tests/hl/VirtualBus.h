/*
 * Each test gets a fresh VirtualDriver in the DriverRegistry and the previous time scale restored
 * afterwards. Controllers plugged through plug() are kept, so that TearDown can unplug every one
 * before the driver is removed.
 */
#pragma once
// Test fixture: a virtual driver in the process-wide registry, a fast time
// scale, and helpers to plug in virtual controllers.
#include "gp/TimeScale.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/virtual/VirtualDriver.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Lumo::Lhl2::Testing {

class VirtualBus : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedScale = GP::TimeScale::factor();
        GP::TimeScale::setFactor(0.005);
        m_driver = std::make_shared<VirtualDriver>();
        DriverRegistry::instance().add(m_driver);
    }
    void TearDown() override {
        for (auto& c : m_controllers)
            c->unplug();
        m_controllers.clear();
        DriverRegistry::instance().remove(m_driver);
        m_driver.reset();
        GP::TimeScale::setFactor(m_savedScale);
    }

    // The controller is attached to the driver before it is plugged, so the driver already knows
    // it when it appears.
    std::shared_ptr<VirtualController> plug(VirtualControllerSettings settings = {}) {
        auto c = std::make_shared<VirtualController>(std::move(settings));
        m_driver->attach(c);
        c->plug();
        m_controllers.push_back(c);
        return c;
    }

    std::shared_ptr<VirtualDriver> m_driver;
    std::vector<std::shared_ptr<VirtualController>> m_controllers;
    double m_savedScale = 1;
};

} // namespace Lumo::Lhl2::Testing
