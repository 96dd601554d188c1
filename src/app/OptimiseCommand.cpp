#include "OptimiseCommand.h"

#include "Language.h"
#include "ReclaimReportText.h"
#include "SettingsFile.h"

namespace OptimiseCommand {

int exitCode(const platform::ReclaimReport& report)
{
    return ReclaimReportText::reclaimedSomething(report) ? kReclaimed : kNothingFreed;
}

int run(const std::function<void()>& pass, const std::function<platform::ReclaimReport()>& stage, bool english,
        QTextStream& out)
{
    pass();
    const platform::ReclaimReport report = stage();
    out << ReclaimReportText::details(report, english);
    out.flush();
    return exitCode(report);
}

bool settingsSayEnglish()
{
    const auto lines = SettingsFile::read(SettingsFile::path());
    return lines && lines->languageKey == Language::kEnglishKey;
}

} // namespace OptimiseCommand
