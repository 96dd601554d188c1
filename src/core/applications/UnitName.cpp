#include "core/applications/UnitName.h"

#include "platform/os/Cgroups.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

namespace UnitName {

namespace {
// A random part as launchers make them: digits or hex, e.g. "12345" or "a1b2c3d4".
bool looksRandom(const QString& part)
{
    if (part.isEmpty())
        return false;
    bool digit = false;
    for (const QChar c : part) {
        if (c.isDigit())
            digit = true;
        else if (!(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    }
    return digit;
}
} // namespace

QString unescape(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(bytes[i]);
    }
    return QString::fromUtf8(out);
}

QString appId(const QString& unit)
{
    const qsizetype dot = unit.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    const QString type = unit.mid(dot + 1);
    QString name = unit.left(dot);
    if (!name.startsWith(QLatin1String("app-")) || (type != QLatin1String("scope") && type != QLatin1String("service")))
        return unescape(name);
    name = name.mid(4);
    bool randomRemoved = false;
    if (const qsizetype at = name.indexOf(QLatin1Char('@')); at >= 0) {
        name = name.left(at);
        randomRemoved = true;
    }
    QStringList parts = name.split(QLatin1Char('-'));
    // A scope ends in its random part; a name without one keeps all its parts.
    if (!randomRemoved && type == QLatin1String("scope") && parts.size() > 1 && looksRandom(parts.last()))
        parts.removeLast();
    // Two parts or more: the first is the launcher. More than two means an app id
    // whose dashes were not escaped: the parts between belong to it.
    if (parts.size() > 1)
        parts.removeFirst();
    return unescape(parts.join(QLatin1Char('-')));
}

std::vector<QString> unitsBelow(const QString& appSlice)
{
    std::vector<QString> units;
    // Units lie below app.slice with up to kMaxSliceDepth slices between.
    platform::walkCgroups(appSlice, platform::kMaxSliceDepth + 1, [&](const QString&, const QString& relative, int) {
        if (relative.endsWith(QLatin1String(".slice")))
            return true;
        units.push_back(relative);
        return false;
    });
    return units;
}

} // namespace UnitName
