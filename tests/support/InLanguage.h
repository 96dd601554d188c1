#pragma once

#include <core/language/Language.h>

// What text() reads in English or in Spanish: the language is set through the one
// function the program uses, Language::use.
template <typename Text> auto inLanguage(bool english, Text&& text)
{
    Language::use(english ? Language::kEnglishKey : Language::kSpanishKey);
    return text();
}
