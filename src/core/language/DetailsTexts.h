#pragma once

#include "core/applications/ApplicationUsage.h"
#include "core/memory/MemoryBreakdown.h"
#include "platform/os/CompressedSwap.h"
#include "platform/os/MemoryStatus.h"

#include <QtGlobal>
#include <QString>
#include <cstdint>

// The texts of the memory details, in the two interface languages. Each English text
// is the source its translation is looked up by, in the context "DetailsTexts" of
// translations/kestro_<language>.ts.
class DetailsTexts {
public:
    // source marked with QT_TRANSLATE_NOOP("DetailsTexts", ...), in the language.
    static QString text(const char* source);

    // "512 MB", "1,5 GB" (binary units) with the language's decimal mark.
    static QString size(uint64_t bytes);
    // "+120 MB" / "−40 MB"; "—" for unknown.
    static QString change(const std::optional<int64_t>& bytes);
    // The row's name: "Session" and "System" in the language, "(other users)" marked;
    // a name from outside cut to kShownNameLength.
    static QString applicationName(const ApplicationUsage& application);

    // A part of the memory breakdown: "Page cache and buffers", "Could not be attributed".
    static QString breakdownPart(MemoryBreakdown::Part part);
    // What that part holds, said in full (a tooltip, a screen reader's description).
    static QString breakdownPartExplained(MemoryBreakdown::Part part);
    // "Swap in use 2,0 GB: 1,5 GB of it is compressed in RAM, where it takes 400 MB
    // (zram)"; empty where the machine compresses no swap.
    static QString compressedSwap(const platform::MemInfoFigures& memory, const platform::CompressedSwap& compressed);
    // An application's swap held by zswap: "600 MB of it is compressed in RAM, where it
    // takes 150 MB"; empty where it holds none or the kernel does not say.
    static QString applicationZswap(const ApplicationUsage& application);

    // Texts from outside Kestro (process, unit and desktop-entry names, command lines,
    // file names) are shown as they are, never read as markup, and cut to a length a
    // window can show: whoever names a process decides nothing about the window.
    static constexpr int kShownNameLength = 80;
    static constexpr int kShownLineLength = 2000;
    // text cut to length characters at most, "…" marking the cut.
    static QString shortened(const QString& text, int length);
    // A tooltip that shows text literally: Qt reads a tooltip as rich text whenever it
    // looks like markup, so the text goes escaped, its lines and spaces kept, a long
    // line broken every 100 characters.
    static QString plainToolTip(const QString& text);
};
