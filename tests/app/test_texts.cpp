// Every text Kestro shows, in English and in Spanish, written out as it must read.
// The texts come from the code's English and the embedded Spanish translation, so
// a text changed in either place, or a translation gone missing, shows here.
#include <app/CommandLine.h>
#include <app/Language.h>
#include <app/ReclaimReportText.h>

#include <gtest/gtest.h>
#include <functional>

using platform::CgroupReclaim;
using platform::ReclaimReport;
using platform::ReclaimUnavailable;

namespace {

constexpr uint64_t kDisplayMB = 1044032;

ReclaimReport ranAndFreed(uint64_t megabytes, CgroupReclaim::End end = CgroupReclaim::End::Exhausted)
{
    ReclaimReport report;
    report.userCgroup = QStringLiteral("user.slice/user-1000.slice/user@1000.service");
    report.before = {true, 3000 * kDisplayMB, 300 * kDisplayMB, 0, 0};
    report.after = {true, 3040 * kDisplayMB, 340 * kDisplayMB, 0, 0};
    CgroupReclaim app;
    app.path = QStringLiteral("app.slice");
    app.currentBefore = 100 * kDisplayMB;
    app.currentAfter = (100 - megabytes) * kDisplayMB;
    app.end = end;
    report.cgroups = {app};
    report.elapsedMs = 120;
    report.cacheOnlyKey = true;
    return report;
}

ReclaimReport unavailable(ReclaimUnavailable why)
{
    ReclaimReport report = ranAndFreed(0);
    report.unavailable = why;
    report.cgroups.clear();
    return report;
}

// The line of a multi-line text that starts with start.
QString lineStarting(const QString& text, const QString& start)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(start))
            return line.trimmed();
    return QStringLiteral("(no line starting with %1)").arg(start);
}

QString reason(ReclaimUnavailable why, bool english)
{
    return ReclaimReportText::summary(unavailable(why), english);
}

QString detailLine(const ReclaimReport& report, const char* englishStart, const char* spanishStart, bool english)
{
    return lineStarting(ReclaimReportText::details(report, english),
                        QString::fromUtf8(english ? englishStart : spanishStart));
}

QString usageError(const QStringList& arguments, bool english)
{
    KestroCommandLine commandLine(english);
    return commandLine.parse(QStringList{QStringLiteral("kestro")} + arguments).standardError;
}

struct TextCase {
    const char* what;
    std::function<QString(bool english)> text;
    const char* english;
    const char* spanish;
};

} // namespace

TEST(Texts, EveryTextReadsAsItMustInEnglishAndSpanish)
{
    using L = LanguageTexts;
    const auto window = [](QString L::*field) {
        return [field](bool english) { return (english ? Language::english() : Language::spanish()).*field; };
    };
    const auto prefix = [](size_t n) {
        return [n](bool english) { return (english ? Language::english() : Language::spanish()).labelPrefix[n]; };
    };
    const auto reasonOf = [](ReclaimUnavailable why) { return [why](bool english) { return reason(why, english); }; };
    const auto endOf = [](CgroupReclaim::End end) {
        return [end](bool english) { return detailLine(ranAndFreed(40, end), "app.slice", "app.slice", english); };
    };
    const TextCase cases[] = {
        // The windows, in the order the language operations set them.
        {"total memory prefix", prefix(0), "Total memory RAM of the system ", "Memoria total RAM del sistema "},
        {"free memory prefix", prefix(1), "Memory RAM free ", "Memoria RAM libre "},
        {"memory in use prefix", prefix(2), "Memory RAM in use ", "Memoria RAM en uso "},
        {"cmd_optimizar", window(&L::optimise), "Optimize memory RAM", "Optimizar memoria RAM"},
        {"cmd_configuracion", window(&L::settings), "Configuration", "Configuracion"},
        {"cmd_acercade", window(&L::website), "Go to web site of Kestro", "Visitar sitio web de Kestro"},
        {"lblconfiguracion_title", window(&L::settingsTitle), "Configuration", "Configuración"},
        {"check_iniciarconwindows", window(&L::startWithSystem), "Start Kestro with the system",
         "Iniciar Kestro con el sistema."},
        {"lblconfiguracion_tiempodeop", window(&L::minutesExplained),
         "Optimize automatically , for deactivate 0 Min(s).", "Optimizar automaticamente , para desactivar 0 Min(s)."},
        {"cmd_aceptar", window(&L::accept), "Ok", "Aceptar"},
        {"check_umbral", window(&L::usageThreshold), "Optimize when memory in use reaches",
         "Optimizar cuando la memoria en uso llegue al"},
        // The notification-area icon.
        {"tray menu show", window(&L::trayShow), "Show", "Mostrar"},
        {"tray menu optimise", window(&L::trayOptimise), "Optimize", "Optimizar"},
        {"tray menu quit", window(&L::trayQuit), "Quit", "Salir"},
        {"tray figures", window(&L::trayInUse), "In use: %1 of %2 (%3 %)", "En uso: %1 de %2 (%3 %)"},
        // What an optimisation tells: the title, then the plain summary.
        {"title, freed", [](bool e) { return ReclaimReportText::title(ranAndFreed(40), e); }, "Freed 40 MB",
         "Liberados 40 MB"},
        {"title, nothing", [](bool e) { return ReclaimReportText::title(ranAndFreed(0), e); }, "Nothing could be freed",
         "No se pudo liberar nada"},
        {"summary, freed", [](bool e) { return ReclaimReportText::summary(ranAndFreed(40), e); },
         "Freed 40 MB (free 300 → 340 MB, available 3000 → 3040 MB)",
         "Liberados 40 MB (libre 300 → 340 MB, disponible 3000 → 3040 MB)"},
        {"summary, nothing to give", [](bool e) { return ReclaimReportText::summary(ranAndFreed(0), e); },
         "Nothing could be freed: your programs had no memory to give back just now (free 340 MB, available 3040 MB)",
         "No se pudo liberar nada: sus programas no tenían memoria que devolver en este momento (libre 340 MB, "
         "disponible 3040 MB)"},
        {"summary, cgroup v1", reasonOf(ReclaimUnavailable::MemoryNotOnV2),
         "Nothing could be freed: this system does not let a program ask for memory back; Kestro can only show "
         "memory here (free 340 MB, available 3040 MB)",
         "No se pudo liberar nada: este sistema no deja que un programa pida que se le devuelva memoria; aquí Kestro "
         "solo puede mostrar la memoria (libre 340 MB, disponible 3040 MB)"},
        {"summary, old kernel", reasonOf(ReclaimUnavailable::NoMemoryReclaim),
         "Nothing could be freed: this system's Linux is too old to let a program ask for memory back (it needs "
         "Linux 5.19 or newer); Kestro can only show memory here (free 340 MB, available 3040 MB)",
         "No se pudo liberar nada: el Linux de este sistema es demasiado antiguo para que un programa pida que se le "
         "devuelva memoria (hace falta Linux 5.19 o posterior); aquí Kestro solo puede mostrar la memoria (libre "
         "340 MB, disponible 3040 MB)"},
        // The technical account of --optimise --verbose.
        {"reason, no cgroup file",
         [](bool e) { return detailLine(unavailable(ReclaimUnavailable::NoCgroupInfo), "Reason", "Motivo", e); },
         "Reason: /proc/self/cgroup cannot be read", "Motivo: no se puede leer /proc/self/cgroup"},
        {"reason, cgroup v1",
         [](bool e) { return detailLine(unavailable(ReclaimUnavailable::MemoryNotOnV2), "Reason", "Motivo", e); },
         "Reason: the memory controller is not on cgroup v2", "Motivo: el controlador de memoria no está en cgroup v2"},
        {"reason, no user cgroup",
         [](bool e) { return detailLine(unavailable(ReclaimUnavailable::NoUserCgroup), "Reason", "Motivo", e); },
         "Reason: there is no user@1000.service cgroup delegated to you",
         "Motivo: no hay ningún cgroup user@1000.service delegado a su usuario"},
        {"reason, none owned",
         [](bool e) { return detailLine(unavailable(ReclaimUnavailable::NoOwnedCgroup), "Reason", "Motivo", e); },
         "Reason: no cgroup under user@1000.service belongs to you",
         "Motivo: ningún cgroup bajo user@1000.service pertenece a su usuario"},
        {"reason, not delegated",
         [](bool e) { return detailLine(unavailable(ReclaimUnavailable::MemoryNotDelegated), "Reason", "Motivo", e); },
         "Reason: the memory controller is not enabled for your cgroups",
         "Motivo: el controlador de memoria no está activado en sus cgroups"},
        {"reason, no memory.reclaim",
         [](bool e) { return detailLine(unavailable(ReclaimUnavailable::NoMemoryReclaim), "Reason", "Motivo", e); },
         "Reason: this kernel has no memory.reclaim, which needs Linux 5.19 or newer",
         "Motivo: este núcleo no tiene memory.reclaim, que requiere Linux 5.19 o posterior"},
        {"reason, nothing found", [](bool e) { return detailLine(ranAndFreed(0), "Reason", "Motivo", e); },
         "Reason: the kernel found nothing to reclaim in your cgroups",
         "Motivo: el núcleo no encontró nada que recuperar en sus cgroups"},
        {"figures heading", [](bool e) { return detailLine(ranAndFreed(40), "Memory,", "Memoria,", e); },
         "Memory, before → after:", "Memoria, antes → después:"},
        {"swap row", [](bool e) { return detailLine(ranAndFreed(40), "Swap", "Swap", e); },
         "Swap used            0 MB →       0 MB", "Swap en uso          0 MB →       0 MB"},
        {"cgroups heading", [](bool e) { return detailLine(ranAndFreed(40), "memory.current", "memory.current", e); },
         "memory.current of the cgroups under user.slice/user-1000.slice/user@1000.service:",
         "memory.current de los cgroups bajo user.slice/user-1000.slice/user@1000.service:"},
        {"cgroup gave what it held", endOf(CgroupReclaim::End::Bound),
         "app.slice          100 MB →      60 MB (gave what it held)",
         "app.slice          100 MB →      60 MB (cedió lo que tenía)"},
        {"cgroup exhausted", endOf(CgroupReclaim::End::Exhausted),
         "app.slice          100 MB →      60 MB (nothing more to take)",
         "app.slice          100 MB →      60 MB (nada más que recuperar)"},
        {"cgroup stopped", endOf(CgroupReclaim::End::Stopped),
         "app.slice          100 MB →      60 MB (stopped with the stage)",
         "app.slice          100 MB →      60 MB (detenido con la etapa)"},
        {"stage, finished, cache first", [](bool e) { return detailLine(ranAndFreed(40), "Stage", "Etapa", e); },
         "Stage: finished in 120 ms, memory pressure not measured, page cache first",
         "Etapa: terminado en 120 ms, presión de memoria sin medir, primero la caché de páginas"},
        {"stage, pressure",
         [](bool e) {
             ReclaimReport report = ranAndFreed(40);
             report.stop = ReclaimReport::Stop::Pressure;
             report.pressurePercent = 12.5;
             report.cacheOnlyKey = false;
             return detailLine(report, "Stage", "Etapa", e);
         },
         "Stage: memory pressure limit reached in 120 ms, memory pressure 12.5 %, kernel without the swappiness key",
         "Etapa: límite de presión de memoria alcanzado en 120 ms, presión de memoria 12.5 %, núcleo sin la clave "
         "swappiness"},
        {"stage, time",
         [](bool e) {
             ReclaimReport report = ranAndFreed(40);
             report.stop = ReclaimReport::Stop::TimeLimit;
             return detailLine(report, "Stage", "Etapa", e);
         },
         "Stage: time limit reached in 120 ms, memory pressure not measured, page cache first",
         "Etapa: límite de tiempo alcanzado en 120 ms, presión de memoria sin medir, primero la caché de páginas"},
        {"stage, interrupted",
         [](bool e) {
             ReclaimReport report = ranAndFreed(40);
             report.stop = ReclaimReport::Stop::Interrupted;
             return detailLine(report, "Stage", "Etapa", e);
         },
         "Stage: interrupted in 120 ms, memory pressure not measured, page cache first",
         "Etapa: interrumpido en 120 ms, presión de memoria sin medir, primero la caché de páginas"},
        // The command line.
        {"usage line", [](bool e) { return KestroCommandLine(e).helpText().section(QLatin1Char('\n'), 0, 0); },
         "Usage: kestro [options]", "Uso: kestro [opciones]"},
        {"description", [](bool e) { return KestroCommandLine(e).helpText().section(QLatin1Char('\n'), 1, 1); },
         "Watches the machine's physical memory and frees it on demand or on a schedule.",
         "Vigila la memoria física del equipo y la libera cuando se le pide o cada cierto tiempo."},
        {"options heading", [](bool e) { return KestroCommandLine(e).helpText().section(QLatin1Char('\n'), 3, 3); },
         "Options:", "Opciones:"},
        {"--help",
         [](bool e) {
             return lineStarting(KestroCommandLine(e).helpText(), QStringLiteral("-h"))
                 .section(QStringLiteral("  "), 1)
                 .trimmed();
         },
         "Show this help and exit.", "Muestra esta ayuda y termina."},
        {"--version",
         [](bool e) {
             return lineStarting(KestroCommandLine(e).helpText(), QStringLiteral("-v"))
                 .section(QStringLiteral("  "), 1)
                 .trimmed();
         },
         "Show the version and exit.", "Muestra la versión y termina."},
        {"--minimized", [](bool e) { return KestroCommandLine(e).minimized.description(); },
         "Start hidden behind the notification-area icon (shown normally where the desktop has no notification area).",
         "Empieza oculto tras el icono del área de notificación (se muestra como siempre donde el escritorio no tiene "
         "área de notificación)."},
        {"--optimise", [](bool e) { return KestroCommandLine(e).optimise.description(); },
         "Free memory once, print what was freed, and exit. Needs no display.",
         "Libera memoria una vez, escribe lo que se liberó y termina. No necesita pantalla."},
        {"--verbose", [](bool e) { return KestroCommandLine(e).verbose.description(); },
         "With --optimise: print the technical detail of what the kernel was asked and what it did.",
         "Con --optimise: escribe el detalle técnico de lo que se pidió al núcleo y de lo que hizo."},
        {"unknown option", [](bool e) { return usageError({QStringLiteral("--bogus")}, e); },
         "kestro: Unknown option 'bogus'.\nTry 'kestro --help' for more information.\n",
         "kestro: Opción desconocida 'bogus'.\nPruebe 'kestro --help' para más información.\n"},
        {"unknown options",
         [](bool e) {
             return usageError({QStringLiteral("--a"), QStringLiteral("--b")}, e);
         },
         "kestro: Unknown options: a, b.\nTry 'kestro --help' for more information.\n",
         "kestro: Opciones desconocidas: a, b.\nPruebe 'kestro --help' para más información.\n"},
        {"unexpected value", [](bool e) { return usageError({QStringLiteral("--minimized=yes")}, e); },
         "kestro: Unexpected value after '--minimized'.\nTry 'kestro --help' for more information.\n",
         "kestro: Valor inesperado después de '--minimized'.\nPruebe 'kestro --help' para más información.\n"},
        {"missing value", [](bool e) { return usageError({QStringLiteral("-platform")}, e); },
         "kestro: Missing value after '-platform'.\nTry 'kestro --help' for more information.\n",
         "kestro: Falta un valor después de '-platform'.\nPruebe 'kestro --help' para más información.\n"},
        {"unexpected argument", [](bool e) { return usageError({QStringLiteral("stray")}, e); },
         "kestro: Unexpected argument 'stray'.\nTry 'kestro --help' for more information.\n",
         "kestro: Argumento inesperado 'stray'.\nPruebe 'kestro --help' para más información.\n"},
        {"--optimise with --minimized",
         [](bool e) {
             return usageError({QStringLiteral("--optimise"), QStringLiteral("--minimized")}, e);
         },
         "kestro: --optimise opens no window, so --minimized cannot go with it.\nTry 'kestro --help' for more "
         "information.\n",
         "kestro: --optimise no abre ninguna ventana, así que --minimized no puede ir con él.\nPruebe 'kestro --help' "
         "para más información.\n"},
        {"--verbose alone", [](bool e) { return usageError({QStringLiteral("--verbose")}, e); },
         "kestro: --verbose goes with --optimise only.\nTry 'kestro --help' for more information.\n",
         "kestro: --verbose solo va con --optimise.\nPruebe 'kestro --help' para más información.\n"},
        // The windows' messages have no Spanish yet: they read the same in both.
        {"settings not saved",
         [](bool e) {
             return Language::text("frmconfig",
                                   "The settings could not be saved to\n%1\n\nReason: %2\n\nThe file was left as it "
                                   "was, and this window keeps your changes, so you can try again or close it.",
                                   e);
         },
         "The settings could not be saved to\n%1\n\nReason: %2\n\nThe file was left as it was, and this window keeps "
         "your changes, so you can try again or close it.",
         "The settings could not be saved to\n%1\n\nReason: %2\n\nThe file was left as it was, and this window keeps "
         "your changes, so you can try again or close it."},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.text(true), QString::fromUtf8(c.english)) << c.what << ", in English";
        EXPECT_EQ(c.text(false), QString::fromUtf8(c.spanish)) << c.what << ", in Spanish";
    }
}
