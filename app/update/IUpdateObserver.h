#pragma once
// What a front end hears of a running update (IUpdateLogic::startUpdate),
// always on its own thread, from IUpdateLogic::pollUpdate: the worker's
// phase when it changes, the bytes the controller has acknowledged when they
// grow, and once, at the end, what the update came to.
#include "update/IUpdateLogic.h"

#include <cstdint>

namespace Lumo {

class IUpdateObserver {
public:
    virtual ~IUpdateObserver() = default;

    virtual void onPhase(IUpdateLogic::ePhase phase) = 0;
    // acknowledged of total bytes of the image.
    virtual void onProgress(std::uint32_t acknowledged, std::uint32_t total) = 0;
    virtual void onFinished(const IUpdateLogic::tOutcome& outcome) = 0;
};

} // namespace Lumo
