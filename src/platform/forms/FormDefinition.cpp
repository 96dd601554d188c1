#include "platform/forms/FormDefinition.h"
#include "platform/forms/PngFile.h"
#include "platform/os/SafeFile.h"

#include <QBuffer>
#include <QFile>

namespace platform {

namespace {

QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at pos; returns the index after the closing quote.
std::optional<int> unescapeText(const QString& line, int pos, QString* out)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return std::nullopt;
    out->clear();
    for (int i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"'))
            return i + 1;
        if (c != QLatin1Char('\\')) {
            *out += c;
            continue;
        }
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i].unicode()) {
        case 'n': *out += QLatin1Char('\n'); break;
        case 'r': *out += QLatin1Char('\r'); break;
        case 't': *out += QLatin1Char('\t'); break;
        default: *out += line[i];
        }
    }
    return std::nullopt;
}

// The PNG data of a base64 text; the reason in problem when it has none.
std::optional<QByteArray> pngData(const QString& base64, QString* problem)
{
    auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (base64.isEmpty() || !decoded) {
        *problem = QStringLiteral("picture data cannot be decoded");
        return std::nullopt;
    }
    return std::move(*decoded);
}

// The reason a picture of the size a header gave cannot be kept: no header, or
// more than FormDefinition::kMostPicturePixels.
QString refusal(QSize size)
{
    if (!size.isValid())
        return QStringLiteral("picture data cannot be decoded");
    return QStringLiteral("picture of %1 x %2 pixels, more than %3")
        .arg(size.width())
        .arg(size.height())
        .arg(FormDefinition::kMostPicturePixels);
}

bool withinPictureBound(QSize size)
{
    return size.isValid() && qint64(size.width()) * size.height() <= FormDefinition::kMostPicturePixels;
}

// Decodes PNG data of at most FormDefinition::kMostPicturePixels; an empty image
// with the reason in problem when it cannot.
QImage decodePng(const QByteArray& png, QString* problem)
{
    QBuffer buffer;
    buffer.setData(png);
    QSize size;
    QImage image = readPng(&buffer, FormDefinition::kMostPicturePixels, &size);
    if (image.isNull())
        *problem = withinPictureBound(size) ? QStringLiteral("picture data cannot be decoded") : refusal(size);
    return image;
}

// The size PNG data's header gives, within FormDefinition::kMostPicturePixels;
// nothing is decoded. Invalid, with the reason in problem, when it is not.
QSize checkedPngSize(const QByteArray& png, QString* problem)
{
    QBuffer buffer;
    buffer.setData(png);
    const QSize size = pngSize(&buffer);
    if (withinPictureBound(size))
        return size;
    *problem = refusal(size);
    return {};
}

QString encodeValue(const QVariant& v)
{
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<Picture>()) {
        const Picture picture = v.value<Picture>();
        if (picture.isEmpty())
            return QStringLiteral("picture none");
        QString text =
            QStringLiteral("picture %1 %2")
                .arg(picture.kind() == Picture::Kind::Icon ? QStringLiteral("icon") : QStringLiteral("bitmap"),
                     QString::fromLatin1(picture.png().toBase64()));
        if (picture.hasImageAt2x())
            text += QStringLiteral(" @2x ") + QString::fromLatin1(picture.pngAt2x().toBase64());
        return text;
    }
    if (type == QMetaType::fromType<QFont>()) {
        const QFont font = v.value<QFont>();
        QString text = QStringLiteral("font %1 %2").arg(escapeText(font.family())).arg(font.pointSizeF());
        if (font.bold())
            text += QLatin1String(" bold");
        if (font.italic())
            text += QLatin1String(" italic");
        if (font.underline())
            text += QLatin1String(" underline");
        if (font.strikeOut())
            text += QLatin1String(" strikeout");
        return text;
    }
    if (type == QMetaType::fromType<PropertyBag::Unreadable>()) {
        const auto unreadable = v.value<PropertyBag::Unreadable>();
        return unreadable.raw.isEmpty() ? QStringLiteral("unreadable") : unreadable.raw;
    }
    switch (type.id()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("bool true") : QStringLiteral("bool false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QStringLiteral("int %1").arg(v.toLongLong());
    default: return QStringLiteral("text %1").arg(escapeText(v.toString()));
    }
}

// How a parse checks a stored picture: decoded, keeping the pixels or not, or
// by the size its header gives, decoded when first drawn.
enum class PictureCheck { DecodeAndDrop, DecodeAndKeep, Header };

PictureCheck pictureCheck(const QString& key, FormDefinition::DecodedPixels keeping,
                          const QStringList& decodedWhenDrawn)
{
    if (decodedWhenDrawn.contains(key, Qt::CaseInsensitive))
        return PictureCheck::Header;
    return keeping == FormDefinition::DecodedPixels::Keep ? PictureCheck::DecodeAndKeep : PictureCheck::DecodeAndDrop;
}

// A stored picture's PNG data checked as check says; the reason in problem when it
// cannot be kept.
std::optional<Picture> checkedPicture(const QByteArray& png, Picture::Kind kind, PictureCheck check, QString* problem)
{
    if (check == PictureCheck::Header) {
        const QSize size = checkedPngSize(png, problem);
        if (!size.isValid())
            return std::nullopt;
        return Picture::fromPngData(png, size, kind);
    }
    const QImage image = decodePng(png, problem);
    if (image.isNull())
        return std::nullopt;
    const Picture picture = Picture::fromPng(png, image, kind);
    // Kept as PNG data until drawn: a window not shown holds no pixels.
    return check == PictureCheck::DecodeAndDrop ? picture.packed() : picture;
}

// Decodes one value; an error message when it cannot be read. pixels counts the
// pixels of the pictures read; check says how a picture is checked.
QVariant decodeValue(const QString& text, QString* problem, qint64* pixels, PictureCheck check)
{
    const int space = text.indexOf(QLatin1Char(' '));
    const QString type = space < 0 ? text : text.left(space);
    const QString rest = space < 0 ? QString() : text.mid(space + 1).trimmed();
    if (type == QLatin1String("int")) {
        bool ok = false;
        const qlonglong n = rest.toLongLong(&ok);
        if (!ok || n < -2147483648LL || n > 4294967295LL) {
            *problem = QStringLiteral("not a 32-bit number: %1").arg(rest.left(40));
            return {};
        }
        return QVariant::fromValue(static_cast<qint32>(static_cast<quint32>(n)));
    }
    if (type == QLatin1String("bool")) {
        if (rest == QLatin1String("true"))
            return true;
        if (rest == QLatin1String("false"))
            return false;
        *problem = QStringLiteral("not true or false: %1").arg(rest.left(40));
        return {};
    }
    if (type == QLatin1String("text")) {
        QString value;
        const auto end = unescapeText(rest, 0, &value);
        if (!end || *end != rest.size()) {
            *problem = QStringLiteral("unterminated text");
            return {};
        }
        return value;
    }
    if (type == QLatin1String("font")) {
        QString family;
        const auto end = unescapeText(rest, 0, &family);
        if (!end) {
            *problem = QStringLiteral("font without a family name");
            return {};
        }
        const QStringList words = rest.mid(*end).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const double size = words.value(0).toDouble(&ok);
        if (!ok || size <= 0 || size > 1000) {
            *problem = QStringLiteral("font without a valid size");
            return {};
        }
        QFont font(family);
        font.setPointSizeF(size);
        for (const QString& w : words.mid(1)) {
            if (w == QLatin1String("bold"))
                font.setBold(true);
            else if (w == QLatin1String("italic"))
                font.setItalic(true);
            else if (w == QLatin1String("underline"))
                font.setUnderline(true);
            else if (w == QLatin1String("strikeout"))
                font.setStrikeOut(true);
            else {
                *problem = QStringLiteral("unknown font attribute %1").arg(w.left(40));
                return {};
            }
        }
        return QVariant::fromValue(font);
    }
    if (type == QLatin1String("picture")) {
        if (rest == QLatin1String("none"))
            return QVariant::fromValue(Picture());
        const int gap = rest.indexOf(QLatin1Char(' '));
        const QString kindWord = gap < 0 ? rest : rest.left(gap);
        Picture::Kind kind;
        if (kindWord == QLatin1String("bitmap"))
            kind = Picture::Kind::Bitmap;
        else if (kindWord == QLatin1String("icon"))
            kind = Picture::Kind::Icon;
        else {
            *problem = QStringLiteral("unknown picture kind %1").arg(kindWord.left(40));
            return {};
        }
        // BASE64-PNG, then optionally "@2x" and the picture at twice the density.
        const QStringList data = rest.mid(gap + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (gap < 0 || !(data.size() == 1 || (data.size() == 3 && data[1] == QLatin1String("@2x")))) {
            *problem = QStringLiteral("picture data cannot be decoded");
            return {};
        }
        // The picture is checked as the parse was asked; its drawing at twice the
        // density, drawn only on a screen at scale 2, is checked by the size its
        // header gives. Should data checked by its header not decode when it is
        // drawn, that drawing is left out.
        const std::optional<QByteArray> png = pngData(data[0], problem);
        if (!png)
            return {};
        const std::optional<Picture> checked = checkedPicture(*png, kind, check, problem);
        if (!checked)
            return {};
        Picture picture = *checked;
        const QSize size = picture.sizePixels();
        *pixels += qint64(size.width()) * size.height();
        if (data.size() == 3) {
            const std::optional<QByteArray> pngAt2x = pngData(data[2], problem);
            if (!pngAt2x)
                return {};
            const QSize sizeAt2x = checkedPngSize(*pngAt2x, problem);
            if (!sizeAt2x.isValid())
                return {};
            if (sizeAt2x != size * 2) {
                *problem = QStringLiteral("the picture at twice the density is %1 x %2 pixels, not twice %3 x %4")
                               .arg(sizeAt2x.width())
                               .arg(sizeAt2x.height())
                               .arg(size.width())
                               .arg(size.height());
                return {};
            }
            *pixels += qint64(sizeAt2x.width()) * sizeAt2x.height();
            picture = picture.withPngAt2x(*pngAt2x);
        }
        return QVariant::fromValue(picture);
    }
    *problem = QStringLiteral("unknown value type %1").arg(type.left(40));
    return {};
}

// Reads "name class left top width height"; the reason when it cannot.
std::optional<FormDefinition::Control> parseControlHeader(const QStringList& words, QString* problem)
{
    if (words.size() != 6) {
        *problem = QStringLiteral("a control line needs a name, a class and four numbers");
        return std::nullopt;
    }
    const char* const names[4] = {"left", "top", "width", "height"};
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const qlonglong n = words[2 + i].toLongLong(&ok);
        const bool isSize = i >= 2;
        const qlonglong lowest = isSize ? 0 : -FormDefinition::kFarthestPlaceTwips;
        const qlonglong highest = isSize ? FormDefinition::kLargestSizeTwips : FormDefinition::kFarthestPlaceTwips;
        if (!ok || n < lowest || n > highest) {
            *problem = QStringLiteral("the %1 of control %2 must be a whole number of twips from %3 to %4, not %5")
                           .arg(QLatin1String(names[i]), words[0])
                           .arg(lowest)
                           .arg(highest)
                           .arg(words[2 + i].left(40));
            return std::nullopt;
        }
        numbers[i] = int(n);
    }
    FormDefinition::Control control;
    control.name = words[0];
    control.className = words[1];
    control.placeTwips = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    return control;
}

} // namespace

const FormDefinition::Control* FormDefinition::control(const QString& name) const
{
    for (const Control& c : controls)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

FormDefinition::Control* FormDefinition::control(const QString& name)
{
    return const_cast<Control*>(std::as_const(*this).control(name));
}

std::optional<FormDefinition> FormDefinition::parse(const QByteArray& bytes, QString* error, DecodedPixels keeping,
                                                    const QStringList& decodedWhenDrawn)
{
    FormDefinition form;
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    Control* open = nullptr;
    qint64 pixels = 0;
    auto fail = [&](int lineNo, const QString& why) -> std::optional<FormDefinition> {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
        return std::nullopt;
    };
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        const int lineNo = n + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!open) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words[0] == QLatin1String("form") && words.size() == 2 && form.formName.isEmpty()) {
                form.formName = words[1];
            } else if (words[0] == QLatin1String("control")) {
                QString problem;
                const std::optional<Control> control = parseControlHeader(words.mid(1), &problem);
                if (!control)
                    return fail(lineNo, problem);
                if (form.control(control->name))
                    return fail(lineNo, QStringLiteral("control %1 is defined twice").arg(control->name));
                form.controls.append(*control);
                open = &form.controls.last();
            } else {
                return fail(lineNo, QStringLiteral("expected \"form\" or \"control\""));
            }
            continue;
        }
        if (line == QLatin1String("end")) {
            open = nullptr;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return fail(lineNo, QStringLiteral("expected \"key = type value\" or \"end\""));
        const QString key = line.left(eq).trimmed();
        QString problem;
        const QVariant value =
            decodeValue(line.mid(eq + 1).trimmed(), &problem, &pixels, pictureCheck(key, keeping, decodedWhenDrawn));
        if (pixels > kMostFormPixels)
            return fail(lineNo, QStringLiteral("the form's pictures pass %1 pixels in all").arg(kMostFormPixels));
        if (problem.isEmpty())
            open->properties.put(key, value);
        else
            open->properties.putUnreadable(key, problem, line.mid(eq + 1).trimmed());
    }
    if (open)
        return fail(lines.size(), QStringLiteral("control %1 has no \"end\"").arg(open->name));
    if (form.formName.isEmpty())
        return fail(1, QStringLiteral("no \"form\" line"));
    return form;
}

QByteArray FormDefinition::serialize() const
{
    QString out = QStringLiteral("# Kestro form definition: the user controls of %1 and their stored properties.\n")
                      .arg(formName);
    out += QStringLiteral("form %1\n").arg(formName);
    for (const Control& c : controls) {
        out += QStringLiteral("control %1 %2 %3 %4 %5 %6\n")
                   .arg(c.name, c.className)
                   .arg(c.placeTwips.x())
                   .arg(c.placeTwips.y())
                   .arg(c.placeTwips.width())
                   .arg(c.placeTwips.height());
        for (const QString& key : c.properties.keys()) {
            out += QStringLiteral("  %1 = %2\n").arg(key.toLower(), encodeValue(c.properties.rawValue(key)));
        }
        out += QStringLiteral("end\n");
    }
    return out.toUtf8();
}

std::optional<FormDefinition> FormDefinition::load(const QString& path, QString* error, DecodedPixels keeping,
                                                   const QStringList& decodedWhenDrawn)
{
    QFile file(path);
    // Read whole at once: the device's own buffer would only copy it once more.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    constexpr qint64 limit = 64 * 1024 * 1024;
    if (file.size() > limit) {
        if (error)
            *error = QStringLiteral("%1: larger than 64 MiB").arg(path);
        return std::nullopt;
    }
    QString why;
    auto form = parse(file.readAll(), &why, keeping, decodedWhenDrawn);
    if (!form && error)
        *error = QStringLiteral("%1, %2").arg(path, why);
    return form;
}

bool FormDefinition::save(const QString& path, QString* error) const
{
    const SaveResult saved = saveFileSafely(path, serialize());
    if (!saved && error)
        *error = saved.reason;
    return saved.ok;
}

} // namespace platform
