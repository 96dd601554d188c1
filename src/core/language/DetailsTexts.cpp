/*
 * Turns memory figures and application rows into the strings the details show, in the language in
 * use. Every wording goes through text(), so it follows whichever translator Language::use() last
 * installed. size() is the one byte formatter that change(), compressedSwap() and
 * applicationZswap() build on. shortened() caps names from outside the program, and plainToolTip()
 * escapes them so they never render as markup.
 */
#include "core/language/DetailsTexts.h"

#include "core/language/Language.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

// The lookup happens at each call, so a language switch takes effect on the next call with nothing
// cached.
QString DetailsTexts::text(const char* source)
{
    return Language::text("DetailsTexts", source);
}

QString DetailsTexts::size(uint64_t bytes)
{
    const QLocale locale = Language::locale();
    // Binary units: at 1024 MiB or more it shows GB with one decimal, otherwise whole MB. For
    // example, 1610612736 bytes is 1536 MiB, shown as "1,5 GB" in Spanish; 524288 bytes is 0.5
    // MiB, which qRound64 makes "1 MB".
    const double mib = double(bytes) / (1024.0 * 1024.0);
    if (mib >= 1024.0)
        return locale.toString(mib / 1024.0, 'f', 1) + QStringLiteral(" GB");
    return locale.toString(qRound64(mib)) + QStringLiteral(" MB");
}

QString DetailsTexts::change(const std::optional<int64_t>& bytes)
{
    if (!bytes)
        return QStringLiteral("—");
    // The sign is split off and only the magnitude goes through size(). Zero reads "+0 MB", and a
    // loss uses the minus sign U+2212, not a hyphen.
    const QString amount = size(static_cast<uint64_t>(std::llabs(*bytes)));
    return (*bytes < 0 ? QStringLiteral("−") : QStringLiteral("+")) + amount;
}

QString DetailsTexts::applicationName(const ApplicationUsage& application)
{
    // Session and System rows show a fixed word and never their name; any other kind falls through
    // to its own name.
    switch (application.kind) {
    case ApplicationUsage::Kind::Session: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Session"));
    case ApplicationUsage::Kind::System: return text(QT_TRANSLATE_NOOP("DetailsTexts", "System"));
    default: break;
    }
    // The "(other users)" mark is added after the cut, so shortening never removes it.
    const QString name = shortened(application.name, kShownNameLength);
    if (application.otherUsers)
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "%1 (other users)")).arg(name);
    return name;
}

QString DetailsTexts::breakdownPart(MemoryBreakdown::Part part)
{
    using Part = MemoryBreakdown::Part;
    switch (part) {
    case Part::Applications: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Applications"));
    case Part::Session: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Session"));
    case Part::System: return text(QT_TRANSLATE_NOOP("DetailsTexts", "System"));
    case Part::Kernel: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Kernel"));
    case Part::PageCache: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Page cache and buffers"));
    case Part::SharedMemory: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Shared memory and tmpfs"));
    case Part::CompressedSwap: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Compressed swap"));
    case Part::Free: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Free"));
    case Part::Unattributed: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Could not be attributed"));
    }
    // Reached only by a value outside the named parts, which gets an empty text.
    return {};
}

QString DetailsTexts::breakdownPartExplained(MemoryBreakdown::Part part)
{
    using Part = MemoryBreakdown::Part;
    switch (part) {
    case Part::Applications:
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "What the applications in the list hold, their files in memory "
                                                      "included"));
    case Part::Session: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Your session's shell and services"));
    case Part::System: return text(QT_TRANSLATE_NOOP("DetailsTexts", "The system's services and other users"));
    case Part::Kernel:
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "The kernel's own memory (slab, page tables, stacks) that no "
                                                      "row above holds"));
    case Part::PageCache:
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "Files kept in memory that no row above holds; given back "
                                                      "when memory is needed"));
    case Part::SharedMemory:
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "Shared memory and files in tmpfs that no row above holds"));
    case Part::CompressedSwap:
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "What swap compressed in RAM (zram, zswap) takes of it"));
    case Part::Free: return text(QT_TRANSLATE_NOOP("DetailsTexts", "Memory nothing uses"));
    case Part::Unattributed:
        return text(QT_TRANSLATE_NOOP("DetailsTexts", "What the kernel's figures leave over: memory drivers and "
                                                      "the kernel use that no figure names"));
    }
    return {};
}

QString DetailsTexts::compressedSwap(const platform::MemInfoFigures& memory, const platform::CompressedSwap& compressed)
{
    if (!compressed.any())
        return {};
    const platform::CompressedFigures all = compressed.total();
    // The last branch names zswap whenever zram is not set.
    const QString kinds = compressed.zram && compressed.zswap ? QStringLiteral("zram, zswap")
                          : compressed.zram                   ? QStringLiteral("zram")
                                                              : QStringLiteral("zswap");
    // What compressed swap holds is swap in use; a moment between the two reads may
    // make it seem more.
    const uint64_t used = std::max(memory.swapUsed(), all.stored);
    // For example, if swapUsed is 1.4 GB and stored is 1.5 GB, the sentence says 1.5 GB is in use,
    // so "of it" never exceeds the whole.
    return text(QT_TRANSLATE_NOOP("DetailsTexts", "Swap in use %1: %2 of it is compressed in RAM, where it takes %3 "
                                                  "(%4)"))
        .arg(size(used), size(all.stored), size(all.ramUsed), kinds);
}

QString DetailsTexts::applicationZswap(const ApplicationUsage& application)
{
    // Empty when either figure is unknown or nothing is swapped out; a zero zswap size with
    // something stored is still shown.
    if (!application.zswapped || !application.zswap || *application.zswapped == 0)
        return {};
    return text(QT_TRANSLATE_NOOP("DetailsTexts", "%1 of it is compressed in RAM, where it takes %2"))
        .arg(size(*application.zswapped), size(*application.zswap));
}

QString DetailsTexts::shortened(const QString& text, int length)
{
    // Length counts UTF-16 units, and the ellipsis takes one of them. For example, "abcdefgh" with
    // length 5 gives "abcd…". A high surrogate just before the cut moves it back one unit, giving
    // length − 1. A length of 0 or 1 yields the ellipsis alone.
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
    // Each newline-separated line is chopped into 100-unit pieces: a 250-unit line gives 100, 100
    // and 50. The at == 0 test keeps a blank line as an empty piece.
    for (const QString& line : shortened(text, kShownLineLength).split(QLatin1Char('\n'))) {
        for (qsizetype at = 0; at < line.size() || at == 0; at += kToolTipWidth)
            lines << line.mid(at, kToolTipWidth);
    }
    // Escaping happens after joining, so the paragraph tag is the only markup. white-space:pre
    // keeps the spaces and the breaks.
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QLatin1Char('\n')).toHtmlEscaped()
           + QStringLiteral("</p>");
}
