/*
 * Keeps one process-wide module pointer, set by the first AppModule constructed and cleared by its
 * destructor, and owns the attached application's life: attachApplication wires and initialises
 * it, while releaseApplication, also run by the destructor, terminates, detaches and deletes it.
 */
#include "uia/application/AppModule.h"

#include "uia/application/IApplication.h"

namespace Lumo::UIA {
namespace {

AppModule* g_registered = nullptr;

} // namespace

AppModule::AppModule() {
    // Later modules leave the first one registered.
    if (!g_registered)
        g_registered = this;
}

AppModule::~AppModule() {
    releaseApplication();
    // A module that goes away (only at process exit in the program) leaves
    // no dangling registration behind.
    if (g_registered == this)
        g_registered = nullptr;
}

AppModule* AppModule::registered() {
    return g_registered;
}

std::string AppModule::getLocale(bool /*usePreference*/) {
    return {};
}

bool AppModule::attachApplication(IApplication* application) {
    if (m_application)
        return false;
    m_application = application;
    application->setAppModule(this);
    bool ok = application->initialize();
    // On failure the application stays attached, so another attach returns false until
    // releaseApplication runs.
    if (!ok)
        application->terminate(false);
    return ok;
}

void AppModule::releaseApplication() {
    if (!m_application)
        return;
    IApplication* application = m_application;
    application->terminate(m_created);
    application->setAppModule(nullptr);
    m_application = nullptr;
    delete application;
}

} // namespace Lumo::UIA
