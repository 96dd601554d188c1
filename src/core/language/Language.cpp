#include "Language.h"

#include "core/settings/SettingsFile.h"

#include <QFileInfo>
#include <QTranslator>

namespace Language {

namespace {

constexpr const char* kContext = "Language";

// A source text with the note that tells it from the same English text elsewhere.
struct NotedText {
    const char* source;
    const char* comment;
};
// The settings window's title: in Spanish it has an accent, the button's text not.
constexpr NotedText kSettingsTitle = QT_TRANSLATE_NOOP3("Language", "Configuration", "settings window title");

// The translator of a language, loaded once from the program's resources. An empty
// translator (a missing file) gives every text as its source.
const QTranslator& translator(bool english)
{
    static const auto load = [](const char* file) {
        auto* translator = new QTranslator; // lives as long as the program
        if (!translator->load(QString::fromLatin1(file)))
            qWarning("Kestro: the translation %s cannot be loaded", file);
        return translator;
    };
    if (english) {
        static const QTranslator* const englishTranslator = load(":/i18n/kestro_en.qm");
        return *englishTranslator;
    }
    static const QTranslator* const spanishTranslator = load(":/i18n/kestro_es.qm");
    return *spanishTranslator;
}

LanguageTexts textsIn(bool english, const QLocale& numberLocale)
{
    const auto say = [english](const char* source) { return text(kContext, source, english); };
    return {
        {say(QT_TRANSLATE_NOOP("Language", "Total memory RAM of the system ")),
         say(QT_TRANSLATE_NOOP("Language", "Memory RAM free ")),
         say(QT_TRANSLATE_NOOP("Language", "Memory RAM in use "))},
        say(QT_TRANSLATE_NOOP("Language", "Optimize memory RAM")),
        say(QT_TRANSLATE_NOOP("Language", "Configuration")),
        say(QT_TRANSLATE_NOOP("Language", "Go to web site of Kestro")),
        text(kContext, kSettingsTitle.source, english, kSettingsTitle.comment),
        say(QT_TRANSLATE_NOOP("Language", "Start Kestro with the system")),
        say(QT_TRANSLATE_NOOP("Language", "Optimize automatically , for deactivate 0 Min(s).")),
        say(QT_TRANSLATE_NOOP("Language", "Ok")),
        say(QT_TRANSLATE_NOOP("Language", "Show")),
        say(QT_TRANSLATE_NOOP("Language", "Optimize")),
        say(QT_TRANSLATE_NOOP("Language", "Quit")),
        say(QT_TRANSLATE_NOOP("Language", "In use: %1 of %2 (%3 %)")),
        numberLocale,
        say(QT_TRANSLATE_NOOP("Language", "Optimize when memory in use reaches")),
    };
}

} // namespace

QString text(const char* context, const char* source, bool english, const char* disambiguation)
{
    const QString translated = translator(english).translate(context, source, disambiguation);
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}

const LanguageTexts& spanish()
{
    static const LanguageTexts texts = textsIn(false, QLocale(QLocale::Spanish, QLocale::Spain));
    return texts;
}

const LanguageTexts& english()
{
    static const LanguageTexts texts = textsIn(true, QLocale(QLocale::English, QLocale::UnitedKingdom));
    return texts;
}

bool systemSpeaksSpanish()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && QLocale(languages.first()).language() == QLocale::Spanish;
}

bool commandLineSpeaksEnglish()
{
    const QString settings = SettingsFile::path();
    if (QFileInfo::exists(settings))
        return SettingsFile::shownLanguageKey(SettingsFile::read(settings)) == kEnglishKey;
    return !systemSpeaksSpanish();
}

} // namespace Language
