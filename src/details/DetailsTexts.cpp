/*
 * Formats the details window's texts in English or Spanish: translated sentences through Language,
 * byte sizes in binary units, signed changes and row names.
 */
#include "details/DetailsTexts.h"

#include "app/Language.h"

#include <QLocale>
#include <cstdlib>

QString DetailsTexts::text(const char* source, bool english)
{
    return Language::text("DetailsTexts", source, english);
}

QString DetailsTexts::size(uint64_t bytes, bool english)
{
    const QLocale locale(english ? QLocale::English : QLocale::Spanish);
    // Binary units: 1,610,612,736 bytes is 1536 MiB, at least 1024, so it is shown as "1.5 GB" in
    // English and "1,5 GB" in Spanish; 500 MiB stays in MB, rounded to a whole number.
    const double mib = double(bytes) / (1024.0 * 1024.0);
    if (mib >= 1024.0)
        return locale.toString(mib / 1024.0, 'f', 1) + QStringLiteral(" GB");
    return locale.toString(qRound64(mib)) + QStringLiteral(" MB");
}

QString DetailsTexts::change(const std::optional<int64_t>& bytes, bool english)
{
    if (!bytes)
        return QStringLiteral("—");
    // The sign is written apart from the size, with a true minus sign, so −40 MB and +40 MB share
    // the same amount text.
    const QString amount = size(static_cast<uint64_t>(std::llabs(*bytes)), english);
    return (*bytes < 0 ? QStringLiteral("−") : QStringLiteral("+")) + amount;
}

QString DetailsTexts::applicationName(const ApplicationUsage& application, bool english)
{
    switch (application.kind) {
    case ApplicationUsage::Kind::Session: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Session"), english);
    case ApplicationUsage::Kind::System: return text(QT_TRANSLATE_NOOP("DetailsTexts", "System"), english);
    default: break;
    }
    if (application.otherUsers)
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "%1 (other users)"), english).arg(application.name);
    return application.name;
}
