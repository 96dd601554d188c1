#pragma once

#include "details/ApplicationUsage.h"

#include <QtGlobal>
#include <QString>
#include <cstdint>

// The texts of the memory details, in the two interface languages. Each English text
// is the source its translation is looked up by, in the context "DetailsTexts" of
// translations/kestro_<language>.ts.
class DetailsTexts {
public:
    // source marked with QT_TRANSLATE_NOOP("DetailsTexts", ...), in the language.
    static QString text(const char* source, bool english);

    // "512 MB", "1,5 GB" (binary units) with the language's decimal mark.
    static QString size(uint64_t bytes, bool english);
    // "+120 MB" / "−40 MB"; "—" for unknown.
    static QString change(const std::optional<int64_t>& bytes, bool english);
    // The row's name: "Session" and "System" in the language, "(other users)" marked.
    static QString applicationName(const ApplicationUsage& application, bool english);
};
