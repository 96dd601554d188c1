#include "Language.h"

#include "core/settings/SettingsFile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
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

// Qt's own texts in a language (the command-line parser's, the dialogs' buttons),
// read the first time Qt asks for one of them. A Kestro hidden behind its icon never
// does: Qt's catalogue would take its place in memory for nothing.
class QtTextsOnDemand : public QTranslator {
public:
    explicit QtTextsOnDemand(const QString& code)
        : file_(QStringLiteral("qtbase_") + code)
    {
    }

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (!isQtContext(context))
            return QString();
        // Qt asks each time a translator comes or goes; both our languages read
        // left to right.
        if (qstrcmp(source, "QT_LAYOUT_DIRECTION") == 0)
            return QStringLiteral("LTR");
        if (!asked_) {
            asked_ = true;
            if (!catalogue_.load(file_, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                qWarning("Kestro: Qt's translation %s cannot be loaded", qPrintable(file_));
        }
        return catalogue_.translate(context, source, disambiguation, n);
    }

private:
    // Qt's classes name their contexts: a capital Q, then a capital letter.
    static bool isQtContext(const char* context)
    {
        return context && context[0] == 'Q' && context[1] >= 'A' && context[1] <= 'Z';
    }

    QString file_;
    mutable bool asked_ = false;
    mutable QTranslator catalogue_;
};

// The language in use and the translators installed for it (ours, and Qt's own).
struct Installed {
    QString key = kSpanishKey;
    QTranslator* ours = nullptr;
    QTranslator* qt = nullptr;
};

Installed& installed()
{
    static Installed state;
    return state;
}

void uninstall(QTranslator*& translator)
{
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

// A translator loaded from path, or nothing where the file is missing.
QTranslator* loaded(const QString& file)
{
    auto* translator = new QTranslator;
    if (translator->load(file))
        return translator;
    delete translator;
    return nullptr;
}

} // namespace

void use(const QString& chosen)
{
    Installed& state = installed();
    state.key = chosen == kEnglishKey ? kEnglishKey : kSpanishKey;
    if (!QCoreApplication::instance())
        return;
    uninstall(state.ours);
    uninstall(state.qt);
    // Qt's own texts first, so that ours are asked before them: a text of Qt's that
    // our translation words otherwise (the parser's messages) reads as ours.
    state.qt = new QtTextsOnDemand(code());
    QCoreApplication::installTranslator(state.qt);
    const QString ours = QStringLiteral(":/i18n/kestro_") + code() + QStringLiteral(".qm");
    state.ours = loaded(ours);
    if (state.ours)
        QCoreApplication::installTranslator(state.ours);
    else
        qWarning("Kestro: the translation %s cannot be loaded", qPrintable(ours));
    // The application posts the change to its windows: they retranslate now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

QString key()
{
    return installed().key;
}

QString code()
{
    return key() == kEnglishKey ? QStringLiteral("en") : QStringLiteral("es");
}

QLocale locale()
{
    return key() == kEnglishKey ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                : QLocale(QLocale::Spanish, QLocale::Spain);
}

QString text(const char* context, const char* source, const char* disambiguation, int n)
{
    return QCoreApplication::translate(context, source, disambiguation, n);
}

LanguageTexts texts()
{
    const auto say = [](const char* source) { return text(kContext, source); };
    return {
        {say(QT_TRANSLATE_NOOP("Language", "Total memory RAM of the system ")),
         say(QT_TRANSLATE_NOOP("Language", "Memory RAM free ")),
         say(QT_TRANSLATE_NOOP("Language", "Memory RAM in use "))},
        say(QT_TRANSLATE_NOOP("Language", "Optimize memory RAM")),
        say(QT_TRANSLATE_NOOP("Language", "Configuration")),
        say(QT_TRANSLATE_NOOP("Language", "Go to web site of Kestro")),
        text(kContext, kSettingsTitle.source, kSettingsTitle.comment),
        say(QT_TRANSLATE_NOOP("Language", "Start Kestro with the system")),
        say(QT_TRANSLATE_NOOP("Language", "Optimize automatically , for deactivate 0 Min(s).")),
        say(QT_TRANSLATE_NOOP("Language", "Ok")),
        say(QT_TRANSLATE_NOOP("Language", "Show")),
        say(QT_TRANSLATE_NOOP("Language", "Optimize")),
        say(QT_TRANSLATE_NOOP("Language", "Quit")),
        say(QT_TRANSLATE_NOOP("Language", "In use: %1 of %2 (%3 %)")),
        locale(),
        say(QT_TRANSLATE_NOOP("Language", "Optimize when memory in use reaches")),
    };
}

bool systemSpeaksSpanish()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && QLocale(languages.first()).language() == QLocale::Spanish;
}

QString chosenKey()
{
    const QString settings = SettingsFile::path();
    if (QFileInfo::exists(settings))
        return SettingsFile::shownLanguageKey(SettingsFile::read(settings)) == kEnglishKey ? kEnglishKey : kSpanishKey;
    return systemSpeaksSpanish() ? kSpanishKey : kEnglishKey;
}

} // namespace Language
