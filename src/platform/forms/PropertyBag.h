#pragma once

#include "platform/forms/Picture.h"

#include <QFont>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace platform {

// The keyed store through which a control saves and loads its persisted
// properties. Keys are compared without regard to case; entries keep the order in
// which they were written. Values are QVariants holding qint32, bool, QString,
// QFont or Picture. An entry read from a stored form that could not be decoded is
// kept as an unreadable value: every typed read of it fails, so the caller skips it.
class PropertyBag {
public:
    struct Unreadable {
        QString reason;
        QString raw; // the stored text, written back unchanged
    };

    // Stores nothing when value equals def (a text default such as "0" equals the
    // number 0); an invalid def means "always store".
    void write(const QString& key, const QVariant& value, const QVariant& def = QVariant());
    // Stores the value as it is, default or not (used by the form reader).
    void put(const QString& key, const QVariant& value);
    void putUnreadable(const QString& key, const QString& reason, const QString& raw = QString());

    bool contains(const QString& key) const;
    void remove(const QString& key);
    QStringList keys() const;
    // The stored value as it is, unreadable entries included; invalid when absent.
    QVariant rawValue(const QString& key) const;
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }

    // The stored value, or def when the key is absent. An unreadable entry gives
    // std::nullopt, as do the typed reads below when the value does not convert.
    std::optional<QVariant> read(const QString& key, const QVariant& def) const;
    std::optional<qint32> readInt(const QString& key, qint32 def) const;
    std::optional<bool> readBool(const QString& key, const QVariant& def) const;
    std::optional<QString> readText(const QString& key, const QString& def) const;
    std::optional<QFont> readFont(const QString& key, const QFont& def) const;
    // A missing key gives an empty picture.
    std::optional<Picture> readPicture(const QString& key) const;

    static bool valuesEqual(const QVariant& a, const QVariant& b);

private:
    struct Entry {
        QString key;
        QVariant value;
    };
    int indexOf(const QString& key) const;
    QVector<Entry> entries_;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyBag::Unreadable)
