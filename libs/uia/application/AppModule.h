#pragma once
// The program's application module: creates, attaches and destroys the
// application. The first module constructed registers itself as the
// process's module; runApplication drives it.
#include <string>

namespace Lumo::UIA {

class IApplication;

class AppModule {
public:
    AppModule();
    // Releases an attached application (as releaseApplication).
    virtual ~AppModule();
    AppModule(const AppModule&) = delete;
    AppModule& operator=(const AppModule&) = delete;

    // The registered module, or null.
    static AppModule* registered();

    virtual bool createApplication() = 0;
    virtual void destroyApplication(bool created) = 0;
    virtual bool wantsLocalePreference() { return false; }
    // The program keeps no preferences, so the preferred locale is always
    // empty; with or without the preference the answer is "".
    virtual std::string getLocale(bool usePreference);

    // Attaches the application and initialises it: false when one is
    // already attached or initialize() fails (then terminate(false) has run;
    // the application stays attached).
    bool attachApplication(IApplication* application);
    // Terminates, detaches and deletes the attached application.
    void releaseApplication();

    IApplication* application() const { return m_application; }
    bool created() const { return m_created; }
    void setCreated(bool created) { m_created = created; }

private:
    bool m_created = false;
    IApplication* m_application = nullptr;
};

} // namespace Lumo::UIA
