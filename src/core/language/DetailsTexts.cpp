#include "core/language/DetailsTexts.h"

#include "core/language/Language.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

QString DetailsTexts::text(const char* source)
{
    return Language::text("DetailsTexts", source);
}

QString DetailsTexts::size(uint64_t bytes)
{
    const QLocale locale = Language::locale();
    const double mib = double(bytes) / (1024.0 * 1024.0);
    if (mib >= 1024.0)
        return locale.toString(mib / 1024.0, 'f', 1) + QStringLiteral(" GB");
    return locale.toString(qRound64(mib)) + QStringLiteral(" MB");
}

QString DetailsTexts::change(const std::optional<int64_t>& bytes)
{
    if (!bytes)
        return QStringLiteral("—");
    const QString amount = size(static_cast<uint64_t>(std::llabs(*bytes)));
    return (*bytes < 0 ? QStringLiteral("−") : QStringLiteral("+")) + amount;
}

QString DetailsTexts::applicationName(const ApplicationUsage& application)
{
    switch (application.kind) {
    case ApplicationUsage::Kind::Session: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Session"));
    case ApplicationUsage::Kind::System: return text(QT_TRANSLATE_NOOP("DetailsTexts", "System"));
    default: break;
    }
    const QString name = shortened(application.name, kShownNameLength);
    if (application.otherUsers)
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "%1 (other users)")).arg(name);
    return name;
}

QString DetailsTexts::shortened(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    // Not between the two halves of a surrogate pair.
    qsizetype cut = std::max(length - 1, 0);
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…");
}

QString DetailsTexts::plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Lines of kToolTipWidth characters at most, broken by us: Qt wraps a rich tooltip
    // at a width of its own, often after a word or two.
    constexpr int kToolTipWidth = 100;
    QStringList lines;
    for (const QString& line : shortened(text, kShownLineLength).split(QLatin1Char('\n'))) {
        for (qsizetype at = 0; at < line.size() || at == 0; at += kToolTipWidth)
            lines << line.mid(at, kToolTipWidth);
    }
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QLatin1Char('\n')).toHtmlEscaped()
           + QStringLiteral("</p>");
}
