// Compiled (never linked) with the command-line updater's include path by
// the test app_cli_IncludeRoots: the shared update logic is found, a wizard
// header is not, so the compiler stops at the second include.
#include "update/FirmwareUpdaterConfig.h"
#include "wizard/widgets/UpdateWizardMainWidget.h"
