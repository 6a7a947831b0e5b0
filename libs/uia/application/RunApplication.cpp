/*
 * Sets the process's language code, then lets the registered module create, run and destroy the
 * application; the module's locale is used as it stands, else the first nonempty of LC_ALL,
 * LC_MESSAGES and LANG is mapped to a three-letter code.
 */
#include "uia/application/RunApplication.h"

#include "gp/LanguageCode.h"
#include "uia/application/AppModule.h"
#include "uia/application/IApplication.h"

#include <cstdlib>

namespace Lumo::UIA {

std::string languageCodeForLocale(std::string_view locale) {
    // For "fr@euro" the prefix is "fr"; a name with none of these separators is taken whole.
    std::string_view language = locale.substr(0, locale.find_first_of("_.@-"));
    if (language == "de")
        return "DEU";
    if (language == "es")
        return "SPA";
    if (language == "fr")
        return "FRA";
    if (language == "it")
        return "ITA";
    if (language == "ja")
        return "JPN";
    return "ENG";
}

std::string userLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

void runApplication() {
    AppModule* module = AppModule::registered();
    if (!module)
        return;
    std::string locale = module->getLocale(module->wantsLocalePreference());
    GP::LanguageCode::set(locale.empty() ? languageCodeForLocale(userLocale()) : locale);

    bool created = module->createApplication();
    module->setCreated(created);
    if (created && module->application())
        module->application()->run();
    // Runs whether or not creation succeeded, and is told which.
    module->destroyApplication(created);
}

} // namespace Lumo::UIA
