/*
 * Checks the application module's life cycle: a test module and a test application append each
 * hook they reach to a shared journal, which is compared with the expected order. It also covers
 * which module registers, the language code taken from locale names and the environment, and the
 * file version text.
 */
#include "uia/application/AppModule.h"
#include "gp/LanguageCode.h"
#include "uia/application/Application.h"
#include "uia/application/FileVersion.h"
#include "uia/application/RunApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Lumo::UIA;

namespace {

// Cleared by each test before the calls it checks; the application's destructor writes to it too.
std::vector<std::string> journal;

class JournalApp : public Application {
public:
    explicit JournalApp(bool initializes) : initializes(initializes) {}
    ~JournalApp() override { journal.push_back("deleted"); }
    bool initialize() override {
        journal.push_back("initialize");
        return Application::initialize() && initializes;
    }
    void terminate(bool created) override {
        journal.push_back(std::string("terminate ") + (created ? "1" : "0"));
        Application::terminate(created);
    }
    int run() override {
        journal.push_back("run");
        postToMainThread([this] { quit(); });
        return Application::run();
    }
    bool initializes;
};

class TestModule : public AppModule {
public:
    bool createApplication() override {
        journal.push_back("create");
        if (!creates)
            return false;
        return attachApplication(new JournalApp(true));
    }
    void destroyApplication(bool created) override {
        journal.push_back(std::string("destroy ") + (created ? "1" : "0"));
        releaseApplication();
    }
    bool creates = true;
};

// The first module constructed is the process's module.
TestModule g_module;
// Constructed after g_module, so the registration stays with g_module.
TestModule g_secondModule;

} // namespace

TEST(AppModuleTest, FirstModuleConstructedIsRegistered) {
    EXPECT_EQ(AppModule::registered(), &g_module);
    EXPECT_NE(AppModule::registered(), &g_secondModule);
}

TEST(AppModuleTest, RunApplicationCreatesRunsAndDestroys) {
    journal.clear();
    g_module.creates = true;
    // destroyApplication runs after run returns, and its releaseApplication is what terminates and
    // deletes the application.
    runApplication();
    EXPECT_EQ(journal, (std::vector<std::string>{"create", "initialize", "run", "destroy 1",
                                                 "terminate 1", "deleted"}));
    EXPECT_EQ(g_module.application(), nullptr);

    journal.clear();
    g_module.creates = false;
    // With no application created, destroy is still called, but nothing is terminated or deleted.
    runApplication();
    EXPECT_EQ(journal, (std::vector<std::string>{"create", "destroy 0"}));
}

TEST(AppModuleTest, AttachRefusesASecondApplicationAndTerminatesAFailedOne) {
    journal.clear();
    TestModule module;
    // A failed initialize makes attach return false and calls terminate with created false.
    EXPECT_FALSE(module.attachApplication(new JournalApp(false)));
    EXPECT_EQ(journal, (std::vector<std::string>{"initialize", "terminate 0"}));
    ASSERT_NE(module.application(), nullptr); // stays attached

    auto* second = new JournalApp(true);
    // Refused while another is attached; the caller keeps ownership, hence the delete and the
    // journal clear after it.
    EXPECT_FALSE(module.attachApplication(second));
    delete second;
    journal.clear();
    // Destroying the module releases what is attached.
    {
        TestModule scoped;
        scoped.attachApplication(new JournalApp(true));
        journal.clear();
    }
    // Releasing through the module's destructor terminates with created false.
    EXPECT_EQ(journal, (std::vector<std::string>{"terminate 0", "deleted"}));
}

TEST(AppModuleTest, LanguageCodeComesFromTheUserLocale) {
    const struct {
        const char* locale;
        const char* code;
    } cases[] = {{"de_DE.UTF-8", "DEU"}, {"de", "DEU"},         {"es_MX", "SPA"},
                 {"fr_CA.UTF-8", "FRA"}, {"it_IT@euro", "ITA"}, {"ja_JP.eucJP", "JPN"},
                 {"en_US.UTF-8", "ENG"}, {"C", "ENG"},          {"", "ENG"},
                 {"pt_BR", "ENG"},       {"dee_XX", "ENG"}};
    for (const auto& c : cases)
        EXPECT_EQ(languageCodeForLocale(c.locale), c.code) << c.locale;

    // An empty LC_ALL is skipped, so LC_MESSAGES wins over LANG. These variables stay set for the
    // later tests in the process.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(userLocale(), "fr_FR.UTF-8");
    // runApplication sets the language code even when no application is created.
    g_module.creates = false;
    runApplication();
    EXPECT_EQ(Lumo::GP::LanguageCode::get(), "FRA");
}

TEST(AppModuleTest, FileVersionIsTheCompiledInVersion) {
    std::string text = "Version ";
    EXPECT_TRUE(getFileVersion(text));
    EXPECT_EQ(text, "Version " LUMO_TEST_PROJECT_VERSION);

    std::string failed = "Version ";
    // An empty source makes the append fail and write a placeholder instead of a version.
    EXPECT_FALSE(appendFileVersion(failed, ""));
    EXPECT_EQ(failed, "Version ?.??.???");
}
