#pragma once

#include "details/ApplicationUsage.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>

// The texts of the memory details, in the two interface languages. Each English text
// is the source a translation is looked up by.
class DetailsTexts {
    Q_DECLARE_TR_FUNCTIONS(DetailsTexts)
public:
    // source marked with QT_TR_NOOP; the Spanish text, or source itself in English.
    static QString text(const char* source, bool english);

    // "512 MB", "1,5 GB" (binary units) with the language's decimal mark.
    static QString size(uint64_t bytes, bool english);
    // "+120 MB" / "−40 MB"; "—" for unknown.
    static QString change(const std::optional<int64_t>& bytes, bool english);
    // The row's name: "Session" and "System" in the language, "(other users)" marked.
    static QString applicationName(const ApplicationUsage& application, bool english);
};
