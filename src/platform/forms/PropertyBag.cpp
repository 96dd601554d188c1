/*
 * Implements the control property store. Every keyed call goes through indexOf's case-insensitive
 * linear scan, so each key appears at most once and keeps the spelling and position it was first
 * written with. write compares the new value with its default through valuesEqual and removes the
 * entry instead of storing a match. Reads go through read, which gives the default for an absent
 * key and std::nullopt for an Unreadable entry. The typed reads then convert that value with
 * asWholeNumber or check its stored kind.
 */
#include "platform/forms/PropertyBag.h"

namespace platform {

namespace {
bool isUnreadable(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<PropertyBag::Unreadable>();
}
bool isPicture(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Picture>();
}
bool isFont(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QFont>();
}

// Gives the value as a whole number. A bool becomes -1 or 0, so true matches a stored -1. Doubles
// and numeric texts are rounded with nearbyint and must lie between -2^31 and 2^32-1. A text is
// tried as an integer first, then as true or false in any case, then as a double. For example, "
// 3.6 " fails the integer parse and rounds to 4.
std::optional<qint64> asWholeNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Written as a negation so that NaN, which fails every comparison, is also refused.
        if (!(d >= -2147483648.0 && d <= 4294967295.0))
            return std::nullopt;
        return static_cast<qint64>(std::nearbyint(d));
    }
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            return n;
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return -1;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        const double d = text.toDouble(&ok);
        if (ok && d >= -2147483648.0 && d <= 4294967295.0)
            return static_cast<qint64>(std::nearbyint(d));
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}
} // namespace

// Returns the first match or -1. The match is always the only one, because put replaces an
// existing key.
int PropertyBag::indexOf(const QString& key) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An Unreadable value equals nothing, not even itself, so write never drops one as a default. A
// Picture or QFont equals only a value of its own kind.
bool PropertyBag::valuesEqual(const QVariant& a, const QVariant& b)
{
    if (isUnreadable(a) || isUnreadable(b))
        return false;
    if (isPicture(a) || isPicture(b))
        return isPicture(a) && isPicture(b) && a.value<Picture>() == b.value<Picture>();
    if (isFont(a) || isFont(b))
        return isFont(a) && isFont(b) && a.value<QFont>() == b.value<QFont>();
    if (a.metaType() == b.metaType())
        return a == b;
    // Mixed kinds compare by what they say, so a value read back as another kind
    // still matches its default: numbers by value, a text that is a number against
    // a number by value, otherwise as text.
    const auto na = asWholeNumber(a);
    const auto nb = asWholeNumber(b);
    // For example, the text "0" against the int 0 gives 0 and 0, so they are equal. The text "abc"
    // against 5 falls through to comparing "abc" with "5".
    if (na && nb)
        return *na == *nb;
    return a.toString() == b.toString();
}

void PropertyBag::write(const QString& key, const QVariant& value, const QVariant& def)
{
    // Removing here also drops a value stored earlier, once the key is set back to its default.
    if (def.isValid() && valuesEqual(value, def)) {
        remove(key);
        return;
    }
    put(key, value);
}

void PropertyBag::put(const QString& key, const QVariant& value)
{
    const int i = indexOf(key);
    // Replacing in place keeps the entry's original order and key spelling.
    if (i >= 0)
        entries_[i].value = value;
    else
        entries_.append({key, value});
}

void PropertyBag::putUnreadable(const QString& key, const QString& reason, const QString& raw)
{
    put(key, QVariant::fromValue(Unreadable{reason, raw}));
}

bool PropertyBag::contains(const QString& key) const
{
    return indexOf(key) >= 0;
}

void PropertyBag::remove(const QString& key)
{
    const int i = indexOf(key);
    if (i >= 0)
        entries_.remove(i);
}

QStringList PropertyBag::keys() const
{
    QStringList list;
    for (const Entry& e : entries_)
        list << e.key;
    return list;
}

QVariant PropertyBag::rawValue(const QString& key) const
{
    const int i = indexOf(key);
    return i < 0 ? QVariant() : entries_[i].value;
}

std::optional<QVariant> PropertyBag::read(const QString& key, const QVariant& def) const
{
    const int i = indexOf(key);
    // The default is returned unconverted; the typed reads convert it like a stored value.
    if (i < 0)
        return def;
    if (isUnreadable(entries_[i].value))
        return std::nullopt;
    return entries_[i].value;
}

std::optional<qint32> PropertyBag::readInt(const QString& key, qint32 def) const
{
    const auto v = read(key, def);
    if (!v)
        return std::nullopt;
    const auto n = asWholeNumber(*v);
    if (!n)
        return std::nullopt;
    // 32-bit values such as colours may be stored as unsigned; keep their bits.
    if (*n < -2147483648LL || *n > 4294967295LL)
        return std::nullopt;
    // Values above the int range keep their 32 bits: 4294967295 becomes -1, and 2147483648 becomes
    // -2147483648.
    return static_cast<qint32>(static_cast<quint32>(*n));
}

std::optional<bool> PropertyBag::readBool(const QString& key, const QVariant& def) const
{
    const auto v = read(key, def);
    if (!v)
        return std::nullopt;
    const auto n = asWholeNumber(*v);
    if (!n)
        return std::nullopt;
    // Any nonzero number counts as true, so the text "2" reads as true.
    return *n != 0;
}

std::optional<QString> PropertyBag::readText(const QString& key, const QString& def) const
{
    const auto v = read(key, def);
    if (!v || isPicture(*v) || isFont(*v))
        return std::nullopt;
    // A bool reads as "True" or "False", not QVariant's lowercase text.
    if (v->metaType().id() == QMetaType::Bool)
        return QString(v->toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    return v->toString();
}

std::optional<QFont> PropertyBag::readFont(const QString& key, const QFont& def) const
{
    const auto v = read(key, def);
    if (!v || !isFont(*v))
        return std::nullopt;
    return v->value<QFont>();
}

std::optional<Picture> PropertyBag::readPicture(const QString& key) const
{
    // The default is an empty Picture, so an absent key reads successfully as an empty picture.
    const auto v = read(key, QVariant::fromValue(Picture()));
    if (!v || !isPicture(*v))
        return std::nullopt;
    return v->value<Picture>();
}

} // namespace platform
