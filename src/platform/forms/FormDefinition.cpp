#include "platform/forms/FormDefinition.h"
#include "platform/forms/PngFile.h"
#include "platform/os/SafeFile.h"

#include <QBuffer>
#include <QSet>
#include <QStringDecoder>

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

// Reads a quoted text starting at pos of UTF-8 bytes; returns the index after
// the closing quote. The runs between escapes are decoded straight into out (no
// byte of a multi-byte character is a quote or a backslash), so a long text
// costs its characters once and no copy of the line.
std::optional<qsizetype> unescapeText(QByteArrayView line, qsizetype pos, QString* out)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    out->resize(line.size() - pos); // a byte gives at most one UTF-16 unit
    QChar* const start = out->data();
    QChar* end = start;
    qsizetype runStart = pos + 1;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '"' && c != '\\')
            continue;
        end = fromUtf8.appendToBuffer(end, line.sliced(runStart, i - runStart));
        if (c == '"') {
            out->resize(end - start);
            return i + 1;
        }
        if (++i >= line.size())
            break;
        runStart = i + 1;
        switch (line[i]) {
        case 'n': *end++ = QLatin1Char('\n'); break;
        case 'r': *end++ = QLatin1Char('\r'); break;
        case 't': *end++ = QLatin1Char('\t'); break;
        default: runStart = i; // the escaped character itself starts the next run
        }
    }
    out->clear();
    return std::nullopt;
}

// The PNG data of a base64 text; the reason in problem when it has none.
std::optional<QByteArray> pngData(QByteArrayView base64, QString* problem)
{
    // Read in place: the form's text is not copied.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(base64.data(), base64.size()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (base64.isEmpty() || !decoded) {
        *problem = QStringLiteral("picture data cannot be decoded");
        return std::nullopt;
    }
    return std::move(*decoded);
}

// The reason a picture of the size a header gave cannot be kept: no header, or
// more than FormDefinition::kMostPicturePixels, which refuses the form (pastBound).
QString refusal(QSize size, bool* pastBound)
{
    if (!size.isValid())
        return QStringLiteral("picture data cannot be decoded");
    *pastBound = true;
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
QImage decodePng(const QByteArray& png, QString* problem, bool* pastBound)
{
    QBuffer buffer;
    buffer.setData(png);
    QSize size;
    QImage image = readPng(&buffer, FormDefinition::kMostPicturePixels, &size);
    if (image.isNull())
        *problem =
            withinPictureBound(size) ? QStringLiteral("picture data cannot be decoded") : refusal(size, pastBound);
    return image;
}

// The size PNG data's header gives, within FormDefinition::kMostPicturePixels;
// nothing is decoded. Invalid, with the reason in problem, when it is not.
QSize checkedPngSize(const QByteArray& png, QString* problem, bool* pastBound)
{
    QBuffer buffer;
    buffer.setData(png);
    const QSize size = pngSize(&buffer);
    if (withinPictureBound(size))
        return size;
    *problem = refusal(size, pastBound);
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
std::optional<Picture> checkedPicture(const QByteArray& png, Picture::Kind kind, PictureCheck check, QString* problem,
                                      bool* pastBound)
{
    if (check == PictureCheck::Header) {
        const QSize size = checkedPngSize(png, problem, pastBound);
        if (!size.isValid())
            return std::nullopt;
        return Picture::fromPngData(png, size, kind);
    }
    const QImage image = decodePng(png, problem, pastBound);
    if (image.isNull())
        return std::nullopt;
    const Picture picture = Picture::fromPng(png, image, kind);
    // Kept as PNG data until drawn: a window not shown holds no pixels.
    return check == PictureCheck::DecodeAndDrop ? picture.packed() : picture;
}

// A value of another type than text or picture longer than this is no value
// of ours: it refuses the form rather than being decoded.
constexpr qsizetype kLongestShortValue = FormDefinition::kLongestText;

// The bytes a text of FormDefinition::kLongestText UTF-16 units may take in the
// file, quotes included: at most three bytes of UTF-8 or an escape of two a unit
// (a character of four bytes is two units).
constexpr qsizetype kLongestTextBytes = 3 * FormDefinition::kLongestText + 2;

// Control areas are counted in pixels at 96 dpi, whatever the screen: 15 twips a pixel.
constexpr qint64 kTwipsPerPixelSquared = 15 * 15;

// Decodes a picture value ("none", or a kind and its data); an error message
// when it cannot be read, and pastBound set when it is past a bound of the form.
// pixels counts the pixels of the pictures read.
QVariant decodePicture(QByteArrayView rest, QString* problem, bool* pastBound, qint64* pixels, PictureCheck check)
{
    if (rest == "none")
        return QVariant::fromValue(Picture());
    const qsizetype gap = rest.indexOf(' ');
    const QByteArrayView kindWord = gap < 0 ? rest : rest.first(gap);
    Picture::Kind kind;
    if (kindWord == "bitmap")
        kind = Picture::Kind::Bitmap;
    else if (kindWord == "icon")
        kind = Picture::Kind::Icon;
    else {
        *problem = QStringLiteral("unknown picture kind %1")
                       .arg(QString::fromUtf8(kindWord.first(qMin<qsizetype>(kindWord.size(), 40))));
        return {};
    }
    // BASE64-PNG, then optionally "@2x" and the picture at twice the density.
    QByteArrayView data[3];
    int words = 0;
    for (qsizetype at = gap < 0 ? rest.size() : gap + 1; at < rest.size();) {
        if (rest[at] == ' ') {
            ++at;
            continue;
        }
        qsizetype end = rest.indexOf(' ', at);
        if (end < 0)
            end = rest.size();
        if (words == 3) {
            words = 4;
            break;
        }
        data[words++] = rest.sliced(at, end - at);
        at = end;
    }
    if (!(words == 1 || (words == 3 && data[1] == "@2x"))) {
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
    const std::optional<Picture> checked = checkedPicture(*png, kind, check, problem, pastBound);
    if (!checked)
        return {};
    Picture picture = *checked;
    const QSize size = picture.sizePixels();
    *pixels += qint64(size.width()) * size.height();
    if (words == 3) {
        const std::optional<QByteArray> pngAt2x = pngData(data[2], problem);
        if (!pngAt2x)
            return {};
        const QSize sizeAt2x = checkedPngSize(*pngAt2x, problem, pastBound);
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

// The refusal of a text longer than FormDefinition::kLongestText.
QString textTooLong(bool* pastBound)
{
    *pastBound = true;
    return QStringLiteral("a text of more than %1 characters").arg(FormDefinition::kLongestText);
}

// Decodes one value of UTF-8 text; an error message when it cannot be read, and
// pastBound set when it is past a bound of the form (the form is refused then).
// pixels counts the pixels of the pictures read; check says how a picture is
// checked. Texts and pictures are read from the bytes in place, a text only once
// its length is known to be within the bound.
QVariant decodeValue(QByteArrayView text, QString* problem, bool* pastBound, qint64* pixels, PictureCheck check)
{
    const qsizetype space = text.indexOf(' ');
    const QByteArrayView type = space < 0 ? text : text.first(space);
    const QByteArrayView restBytes = space < 0 ? QByteArrayView() : text.sliced(space + 1).trimmed();
    if (type == "picture")
        return decodePicture(restBytes, problem, pastBound, pixels, check);
    if (type == "text") {
        if (restBytes.size() > kLongestTextBytes) {
            *problem = textTooLong(pastBound);
            return {};
        }
        QString value;
        const auto end = unescapeText(restBytes, 0, &value);
        if (!end || *end != restBytes.size()) {
            *problem = QStringLiteral("unterminated text");
            return {};
        }
        if (value.size() > FormDefinition::kLongestText) {
            *problem = textTooLong(pastBound);
            return {};
        }
        return value;
    }
    if (restBytes.size() > kLongestShortValue) {
        *pastBound = true;
        *problem = QStringLiteral("a %1 value of more than %2 bytes")
                       .arg(QString::fromUtf8(type.first(qMin<qsizetype>(type.size(), 40))))
                       .arg(kLongestShortValue);
        return {};
    }
    const QString rest = QString::fromUtf8(restBytes);
    if (type == "int") {
        bool ok = false;
        const qlonglong n = rest.toLongLong(&ok);
        if (!ok || n < -2147483648LL || n > 4294967295LL) {
            *problem = QStringLiteral("not a 32-bit number: %1").arg(rest.left(40));
            return {};
        }
        return QVariant::fromValue(static_cast<qint32>(static_cast<quint32>(n)));
    }
    if (type == "bool") {
        if (rest == QLatin1String("true"))
            return true;
        if (rest == QLatin1String("false"))
            return false;
        *problem = QStringLiteral("not true or false: %1").arg(rest.left(40));
        return {};
    }
    if (type == "font") {
        QString family;
        const auto end = unescapeText(restBytes, 0, &family);
        if (!end) {
            *problem = QStringLiteral("font without a family name");
            return {};
        }
        const QStringList words = QString::fromUtf8(restBytes.sliced(*end)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
    *problem =
        QStringLiteral("unknown value type %1").arg(QString::fromUtf8(type.first(qMin<qsizetype>(type.size(), 40))));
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
    // Names already taken, case-folded: each new control is checked at once.
    QSet<QString> names;
    Control* open = nullptr;
    qint64 pixels = 0;
    qint64 areaPixels = 0;
    int lineNo = 0;
    auto fail = [&](int at, const QString& why) -> std::optional<FormDefinition> {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(at).arg(why);
        return std::nullopt;
    };
    // The text is read line by line in place; only what a line holds is decoded.
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start).trimmed();
        start = end + 1;
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (!open) {
            if (line.size() > kLongestControlLine)
                return fail(lineNo,
                            QStringLiteral("a line of more than %1 bytes outside a control").arg(kLongestControlLine));
            const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words[0] == QLatin1String("form") && words.size() == 2 && form.formName.isEmpty()) {
                form.formName = words[1];
            } else if (words[0] == QLatin1String("control")) {
                if (form.controls.size() >= kMostControls)
                    return fail(lineNo, QStringLiteral("the form has more than %1 controls").arg(kMostControls));
                QString problem;
                const std::optional<Control> control = parseControlHeader(words.mid(1), &problem);
                if (!control)
                    return fail(lineNo, problem);
                if (names.contains(control->name.toCaseFolded()))
                    return fail(lineNo, QStringLiteral("control %1 is defined twice").arg(control->name));
                areaPixels +=
                    qint64(control->placeTwips.width()) * control->placeTwips.height() / kTwipsPerPixelSquared;
                if (areaPixels > kMostControlAreaPixels)
                    return fail(lineNo, QStringLiteral("the form's controls cover more than %1 pixels in all")
                                            .arg(kMostControlAreaPixels));
                names.insert(control->name.toCaseFolded());
                form.controls.append(*control);
                open = &form.controls.last();
            } else {
                return fail(lineNo, QStringLiteral("expected \"form\" or \"control\""));
            }
            continue;
        }
        if (line == "end") {
            open = nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return fail(lineNo, QStringLiteral("expected \"key = type value\" or \"end\""));
        if (eq > kLongestControlLine)
            return fail(lineNo, QStringLiteral("a key of more than %1 bytes").arg(kLongestControlLine));
        const QString key = QString::fromUtf8(line.first(eq).trimmed());
        if (open->properties.size() >= kMostProperties && !open->properties.contains(key))
            return fail(lineNo,
                        QStringLiteral("control %1 has more than %2 properties").arg(open->name).arg(kMostProperties));
        const QByteArrayView value = line.sliced(eq + 1).trimmed();
        QString problem;
        bool pastBound = false;
        const QVariant decoded =
            decodeValue(value, &problem, &pastBound, &pixels, pictureCheck(key, keeping, decodedWhenDrawn));
        if (pastBound)
            return fail(lineNo, problem);
        if (pixels > kMostFormPixels)
            return fail(lineNo, QStringLiteral("the form's pictures pass %1 pixels in all").arg(kMostFormPixels));
        if (problem.isEmpty())
            open->properties.put(key, decoded);
        else
            open->properties.putUnreadable(key, problem, QString::fromUtf8(value));
    }
    if (open)
        return fail(lineNo, QStringLiteral("control %1 has no \"end\"").arg(open->name));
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
    const ReadResult file = readFileSafely(path, kLargestFileBytes);
    if (!file) {
        if (error)
            *error = file.reason;
        return std::nullopt;
    }
    return parse(file.bytes, error, keeping, decodedWhenDrawn);
}

bool FormDefinition::save(const QString& path, QString* error) const
{
    const SaveResult saved = saveFileSafely(path, serialize());
    if (!saved && error)
        *error = saved.reason;
    return saved.ok;
}

} // namespace platform
