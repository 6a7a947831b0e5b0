/*
 * Runs a blocking device operation on the helper thread m_helper while the application's loop
 * keeps turning on the calling thread. run turns the loop until the helper sets a shared atomic
 * flag, then joins the helper and hands back the result or rethrows the exception. start returns
 * at once; the helper later posts its own join and whenDone back to the loop. m_busy refuses a
 * second operation while one runs, and finish counts each ended operation and posts the
 * after-operation call. Without an application, both run the operation on the calling thread.
 */
#include "wizard/DeviceOperationRunner.h"

#include "gp/Trace.h"
#include "uia/application/Application.h"

#include <chrono>
#include <memory>

namespace Lumo {
namespace {

// Longer than any device operation: the loop only stops turning when the
// operation ends or the application quits.
constexpr std::chrono::hours kNoLimit{24};

} // namespace

DeviceOperationRunner::DeviceOperationRunner(UIA::Application* application)
    : m_application(application) {}

DeviceOperationRunner::~DeviceOperationRunner() {
    if (m_helper.joinable())
        m_helper.join();
}

bool DeviceOperationRunner::run(const boost::function<bool()>& operation) {
    if (m_busy) {
        LUMO_TRACE(GP::Trace::eError, "DeviceOperationRunner",
                   "DeviceOperationRunner: an operation was started while another one runs\n");
        return false;
    }
    if (!m_application) {
        // Counted here, because finish would post through an application that does not exist.
        ++m_completed;
        return operation();
    }
    setBusy(true);
    auto done = std::make_shared<std::atomic<bool>>(false);
    bool result = false;
    std::exception_ptr error;
    UIA::Application* application = m_application;
    // operation, result and error are captured by reference: run joins the helper before it
    // returns, so they outlive it.
    m_helper = std::thread([&operation, &result, &error, done, application] {
        try {
            result = operation();
        } catch (...) {
            error = std::current_exception();
        }
        done->store(true, std::memory_order_release);
        application->postToMainThread([] {}); // wakes the loop's wait
    });
    m_application->runUntil([&done] { return done->load(std::memory_order_acquire); }, kNoLimit);
    // Returns early only when the application quits: the operation is
    // waited for all the same.
    m_helper.join();
    setBusy(false);
    finish();
    if (error)
        std::rethrow_exception(error);
    return result;
}

boost::function<bool()> DeviceOperationRunner::wrap(boost::function<bool()> operation) {
    return [this, operation = std::move(operation)] { return run(operation); };
}

void DeviceOperationRunner::start(std::function<void()> operation, std::function<void()> whenDone) {
    if (m_busy) {
        LUMO_TRACE(GP::Trace::eError, "DeviceOperationRunner",
                   "DeviceOperationRunner: an operation was started while another one runs\n");
        return;
    }
    if (!m_application) {
        operation();
        whenDone();
        return;
    }
    setBusy(true);
    UIA::Application* application = m_application;
    m_helper = std::thread([this, operation = std::move(operation), whenDone = std::move(whenDone),
                            application]() mutable {
        try {
            operation();
        } catch (...) {
        }
        application->postToMainThread([this, whenDone = std::move(whenDone)] {
            // If the loop stopped turning, waitForHelper has already joined the helper; this late
            // call then counts nothing and skips whenDone.
            if (!m_helper.joinable())
                return; // waited for already
            m_helper.join();
            setBusy(false);
            finish();
            whenDone();
        });
    });
}

void DeviceOperationRunner::waitForHelper() {
    if (m_helper.joinable())
        m_helper.join();
    // Neither finish nor whenDone runs, so an operation waited for here is not counted in
    // completed.
    setBusy(false);
}

void DeviceOperationRunner::setBusy(bool busy) {
    // A repeated setting never reaches m_busyChanged, so the cursor changes only when busy
    // actually turns.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (m_busyChanged)
        m_busyChanged(busy);
}

void DeviceOperationRunner::finish() {
    ++m_completed;
    // Posted rather than called, so m_after runs on a later turn of the loop, after the caller has
    // its result.
    if (m_after)
        m_application->postToMainThread(m_after);
}

} // namespace Lumo
