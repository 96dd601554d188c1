// Every text Kestro shows, in English and in Spanish, written out as it must read.
// The texts come from the code's English and the embedded Spanish translation, so
// a text changed in either place, or a translation gone missing, shows here.
#include <core/commandline/CommandLine.h>
#include <core/language/Language.h>
#include <core/language/ReclaimReportText.h>
#include <core/language/DetailsTexts.h>
#include <core/language/WatchTexts.h>

#include <gtest/gtest.h>
#include <functional>

using platform::CgroupReclaim;
using platform::ReclaimReport;
using platform::ReclaimUnavailable;

namespace {

// Report figures are whole multiples of this constant, and the expected texts read each multiple
// as that many MB. For example, 300 * kDisplayMB shows as "300 MB" and 3040 * kDisplayMB as "3040
// MB".
constexpr uint64_t kDisplayMB = 1044032;

// Builds a report of a run that freed the given number of MB from a single cgroup, app.slice,
// which holds 100 before and 100 - megabytes after. ranAndFreed(40) reads "100 MB → 60 MB" and is
// titled "Freed 40 MB"; ranAndFreed(0) gives the nothing-freed texts. The subtraction is unsigned,
// so megabytes must stay at most 100.
ReclaimReport ranAndFreed(uint64_t megabytes, CgroupReclaim::End end = CgroupReclaim::End::Exhausted)
{
    // Fields not set here keep their defaults; the stage cases set stop and pressurePercent on the
    // returned copy themselves.
    ReclaimReport report;
    report.userCgroup = QStringLiteral("user.slice/user-1000.slice/user@1000.service");
    // The second figure reads as available and the third as free: before gives available 3000 MB
    // and free 300 MB, matching "free 300 → 340 MB, available 3000 → 3040 MB".
    report.before = {true, 3000 * kDisplayMB, 300 * kDisplayMB, 0, 0};
    // These after figures are the only ones quoted by the nothing-freed body and by the
    // unavailable summaries: "(free 340 MB, available 3040 MB)".
    report.after = {true, 3040 * kDisplayMB, 340 * kDisplayMB, 0, 0};
    CgroupReclaim app;
    app.path = QStringLiteral("app.slice");
    // Read back as the left column of the app.slice row, "100 MB →".
    app.currentBefore = 100 * kDisplayMB;
    // With megabytes 40 this is 60 * kDisplayMB, shown as "60 MB" on the right of the row; with 0
    // it equals the before value, which the texts report as nothing freed.
    app.currentAfter = (100 - megabytes) * kDisplayMB;
    // The default End::Exhausted gives the row suffix "(nothing more to take)". endOf passes Bound
    // and Stopped to reach the other two suffixes.
    app.end = end;
    // There is a single cgroup, so every detail case that asks for a line starting with app.slice
    // finds exactly this one row.
    report.cgroups = {app};
    // Read back in the stage line as "in 120 ms" for every way of stopping.
    report.elapsedMs = 120;
    // True reads as "page cache first" in the stage line; the pressure case sets it false to get
    // "kernel without the swappiness key".
    report.cacheOnlyKey = true;
    return report;
}

// Builds a report where freeing could not run for the given reason. It keeps ranAndFreed(0)'s
// before and after figures, so the summaries still end with "(free 340 MB, available 3040 MB)".
ReclaimReport unavailable(ReclaimUnavailable why)
{
    ReclaimReport report = ranAndFreed(0);
    report.unavailable = why;
    // With the cgroup list emptied, the details hold no app.slice row, and the reason line is what
    // the cases read.
    report.cgroups.clear();
    return report;
}

// The line of a multi-line text that starts with start.
QString lineStarting(const QString& text, const QString& start)
{
    // Each line is trimmed before the check, so indented rows of the details match by their first
    // word and come back without their padding. The first matching line wins.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(start))
            return line.trimmed();
    // When nothing matches, the returned text names the start that was sought, so a failing
    // comparison shows what was missing rather than an empty string.
    return QStringLiteral("(no line starting with %1)").arg(start);
}

// Gives the plain summary of a report that could not run. For example, NoMemoryReclaim yields the
// sentence ending with the kernel version it needs and the current figures.
QString reason(ReclaimUnavailable why)
{
    // Only the summary is taken; it puts the reason after "Nothing could be freed: " and appends
    // the after figures.
    return ReclaimReportText::summary(unavailable(why));
}

// Lines such as the reason begin with a translated word, so the start is chosen from the language
// set when the case runs, as Language::key() reports it, not from the case's bool argument.
QString detailLine(const ReclaimReport& report, const char* englishStart, const char* spanishStart)
{
    return lineStarting(ReclaimReportText::details(report),
                        QString::fromUtf8(Language::key() == Language::kEnglishKey ? englishStart : spanishStart));
}

// Returns what the parser would print on standard error for these arguments; each usage error ends
// with the pointer to --help and a newline.
QString usageError(const QStringList& arguments)
{
    // A fresh parser per call, so options parsed by one case never leak into the next.
    KestroCommandLine commandLine;
    // The program name is placed first, as argv[0] would be, which is why every expected message
    // begins with "kestro: ".
    return commandLine.parse(QStringList{QStringLiteral("kestro")} + arguments).standardError;
}

// A low-memory warning: Firefox grew from 50 MB to 2.2 GB in 10 minutes, the editor
// is the largest; pressure as given (nothing: the kernel gives none).
LowMemoryWarning warning(std::optional<double> pressure, bool grew = true)
{
    // Sizes are built in MiB and shown as MB or GB. For example, 307 MiB reads "307 MB", and 10240
    // MiB reads "10.0 GB" in English and "10,0 GB" in Spanish.
    constexpr uint64_t MiB = 1024 * 1024;
    LowMemoryWarning warning;
    // The second field is the optional pressure. 23 reads "Memory pressure 23 %" and 2.5 reads
    // "2.5 %" or "2,5 %"; nullopt drops the pressure phrase from the body and the tooltip line.
    warning.sample = {0, pressure, 307 * MiB, 10240 * MiB};
    // Without a grown application the headline falls back to the available memory, "Low memory:
    // 307 MB available".
    if (grew)
        warning.grewMost =
            ApplicationGrowth{QStringLiteral("firefox"), QStringLiteral("Firefox"), 2200 * MiB, 50 * MiB};
    // Both sizes equal 3072 MiB, which the body shows as "Largest: Editor (3.0 GB)", again by
    // display name.
    warning.largest = ApplicationGrowth{QStringLiteral("editor"), QStringLiteral("Editor"), 3072 * MiB, 3072 * MiB};
    // 600 seconds reads "in 10 minutes"; one case sets 60 to get "in the last minute" instead.
    warning.spanSeconds = 600;
    return warning;
}

// Builds an application row named firefox of the given kind. Session and System rows show the
// kind's translated name instead of that name, and a Program row shared with other users gets an
// "(other users)" suffix.
ApplicationUsage applicationOf(ApplicationUsage::Kind kind, bool otherUsers = false)
{
    ApplicationUsage application;
    application.kind = kind;
    application.name = QStringLiteral("firefox");
    // Only matters for the Program kind in these cases; the Session and System rows leave it
    // false.
    application.otherUsers = otherUsers;
    return application;
}

// One text to check: the label printed on failure, the function that produces the text, and the
// expected English and Spanish.
struct TextCase {
    const char* what;
    std::function<QString(bool english)> text; // in the language in use
    // Kept as UTF-8 bytes and turned into QString with fromUtf8 at comparison, since many
    // expectations hold non-ASCII characters such as → and accented letters.
    const char* english;
    const char* spanish;
};

} // namespace

// Each case is produced and compared once in English and once in Spanish, so a change to the
// source text or a lost translation fails that case under its own label.
TEST(Texts, EveryTextReadsAsItMustInEnglishAndSpanish)
{
    using L = LanguageTexts;
    // Takes a pointer to a LanguageTexts member and returns a case function that reads it from
    // Language::texts() at call time, so it sees whichever language was set just before the call.
    const auto window = [](QString L::*field) { return [field](bool) { return Language::texts().*field; }; };
    // Reads the label prefix at index n; the expected values for 0, 1 and 2 are the total, free
    // and in-use prefixes, each with a trailing space.
    const auto prefix = [](size_t n) { return [n](bool) { return Language::texts().labelPrefix[n]; }; };
    // Wraps reason() so a summary of a report that could not run becomes a case function.
    const auto reasonOf = [](ReclaimUnavailable why) { return [why](bool) { return reason(why); }; };
    // Reads the app.slice row of a 40 MB run ending the given way. The start is the same in both
    // languages because the cgroup path is not translated; only the suffix in brackets changes.
    const auto endOf = [](CgroupReclaim::End end) {
        return [end](bool) { return detailLine(ranAndFreed(40, end), "app.slice", "app.slice"); };
    };
    // Passes the source string straight to DetailsTexts::text. In the cases, QT_TRANSLATE_NOOP
    // only marks the string for extraction under its context and yields it unchanged, so each
    // English expectation equals its source.
    const auto details = [](const char* source) { return [source](bool) { return DetailsTexts::text(source); }; };
    // The same wrapper for WatchTexts::text, used by the cases about why one application cannot be
    // freed.
    const auto watch = [](const char* source) { return [source](bool) { return WatchTexts::text(source); }; };
    // Each function builds its report, parser or object afresh when called, so no case depends on
    // state left by another, apart from the language set by the loop.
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
        {"title, freed", [](bool) { return ReclaimReportText::title(ranAndFreed(40)); }, "Freed 40 MB",
         "Liberados 40 MB"},
        {"title, nothing", [](bool) { return ReclaimReportText::title(ranAndFreed(0)); }, "Nothing could be freed",
         "No se pudo liberar nada"},
        // A notification's body under that title, which it does not repeat.
        {"body, freed", [](bool) { return ReclaimReportText::body(ranAndFreed(40)); },
         "Free memory 300 → 340 MB, available 3000 → 3040 MB",
         "Memoria libre 300 → 340 MB, disponible 3000 → 3040 MB"},
        {"body, nothing to give", [](bool) { return ReclaimReportText::body(ranAndFreed(0)); },
         "Your programs had no memory to give back just now (free 340 MB, available 3040 MB)",
         "Sus programas no tenían memoria que devolver en este momento (libre 340 MB, disponible 3040 MB)"},
        {"body, cgroup v1", [](bool) { return ReclaimReportText::body(unavailable(ReclaimUnavailable::MemoryNotOnV2)); },
         "This system does not let a program ask for memory back; Kestro can only show memory here (free 340 MB, "
         "available 3040 MB)",
         "Este sistema no deja que un programa pida que se le devuelva memoria; aquí Kestro solo puede mostrar la "
         "memoria (libre 340 MB, disponible 3040 MB)"},
        {"summary, freed", [](bool) { return ReclaimReportText::summary(ranAndFreed(40)); },
         "Freed 40 MB (free 300 → 340 MB, available 3000 → 3040 MB)",
         "Liberados 40 MB (libre 300 → 340 MB, disponible 3000 → 3040 MB)"},
        {"summary, nothing to give", [](bool) { return ReclaimReportText::summary(ranAndFreed(0)); },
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
         [](bool) { return detailLine(unavailable(ReclaimUnavailable::NoCgroupInfo), "Reason", "Motivo"); },
         "Reason: /proc/self/cgroup cannot be read", "Motivo: no se puede leer /proc/self/cgroup"},
        {"reason, cgroup v1",
         [](bool) { return detailLine(unavailable(ReclaimUnavailable::MemoryNotOnV2), "Reason", "Motivo"); },
         "Reason: the memory controller is not on cgroup v2", "Motivo: el controlador de memoria no está en cgroup v2"},
        {"reason, no user cgroup",
         [](bool) { return detailLine(unavailable(ReclaimUnavailable::NoUserCgroup), "Reason", "Motivo"); },
         "Reason: there is no user@1000.service cgroup delegated to you",
         "Motivo: no hay ningún cgroup user@1000.service delegado a su usuario"},
        {"reason, none owned",
         [](bool) { return detailLine(unavailable(ReclaimUnavailable::NoOwnedCgroup), "Reason", "Motivo"); },
         "Reason: no cgroup under user@1000.service belongs to you",
         "Motivo: ningún cgroup bajo user@1000.service pertenece a su usuario"},
        {"reason, not delegated",
         [](bool) { return detailLine(unavailable(ReclaimUnavailable::MemoryNotDelegated), "Reason", "Motivo"); },
         "Reason: the memory controller is not enabled for your cgroups",
         "Motivo: el controlador de memoria no está activado en sus cgroups"},
        {"reason, no memory.reclaim",
         [](bool) { return detailLine(unavailable(ReclaimUnavailable::NoMemoryReclaim), "Reason", "Motivo"); },
         "Reason: this kernel has no memory.reclaim, which needs Linux 5.19 or newer",
         "Motivo: este núcleo no tiene memory.reclaim, que requiere Linux 5.19 o posterior"},
        {"reason, nothing found", [](bool) { return detailLine(ranAndFreed(0), "Reason", "Motivo"); },
         "Reason: the kernel found nothing to reclaim in your cgroups",
         "Motivo: el núcleo no encontró nada que recuperar en sus cgroups"},
        {"figures heading", [](bool) { return detailLine(ranAndFreed(40), "Memory,", "Memoria,"); },
         "Memory, before → after:", "Memoria, antes → después:"},
        {"swap row", [](bool) { return detailLine(ranAndFreed(40), "Swap", "Swap"); },
         "Swap used            0 MB →       0 MB", "Swap en uso          0 MB →       0 MB"},
        {"cgroups heading", [](bool) { return detailLine(ranAndFreed(40), "memory.current", "memory.current"); },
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
        {"stage, finished, cache first", [](bool) { return detailLine(ranAndFreed(40), "Stage", "Etapa"); },
         "Stage: finished in 120 ms, memory pressure not measured, page cache first",
         "Etapa: terminado en 120 ms, presión de memoria sin medir, primero la caché de páginas"},
        {"stage, pressure",
         [](bool) {
             // Stopping on pressure makes the stage line say the pressure limit was reached and
             // show the measured value. The expected value reads "12.5 %" with a dot in both
             // languages, unlike the decimal comma of the Spanish sizes and tooltip.
             ReclaimReport report = ranAndFreed(40);
             report.stop = ReclaimReport::Stop::Pressure;
             report.pressurePercent = 12.5;
             // Turned off so the same stage line also covers the other ending, "kernel without the
             // swappiness key".
             report.cacheOnlyKey = false;
             return detailLine(report, "Stage", "Etapa");
         },
         "Stage: memory pressure limit reached in 120 ms, memory pressure 12.5 %, kernel without the swappiness key",
         "Etapa: límite de presión de memoria alcanzado en 120 ms, presión de memoria 12.5 %, núcleo sin la clave "
         "swappiness"},
        {"stage, time",
         [](bool) {
             // A time-limit stop with no pressure value set keeps "memory pressure not measured"
             // and, from the default report, "page cache first".
             ReclaimReport report = ranAndFreed(40);
             report.stop = ReclaimReport::Stop::TimeLimit;
             return detailLine(report, "Stage", "Etapa");
         },
         "Stage: time limit reached in 120 ms, memory pressure not measured, page cache first",
         "Etapa: límite de tiempo alcanzado en 120 ms, presión de memoria sin medir, primero la caché de páginas"},
        {"stage, interrupted",
         [](bool) {
             // An interrupted stage reads "interrupted in 120 ms"; the other two parts stay as in
             // the default report.
             ReclaimReport report = ranAndFreed(40);
             report.stop = ReclaimReport::Stop::Interrupted;
             return detailLine(report, "Stage", "Etapa");
         },
         "Stage: interrupted in 120 ms, memory pressure not measured, page cache first",
         "Etapa: interrumpido en 120 ms, presión de memoria sin medir, primero la caché de páginas"},
        // The command line.
        {"usage line", [](bool) { return KestroCommandLine().helpText().section(QLatin1Char('\n'), 0, 0); },
         "Usage: kestro [options] [N]", "Uso: kestro [opciones] [N]"},
        {"description", [](bool) { return KestroCommandLine().helpText().section(QLatin1Char('\n'), 1, 1); },
         "Watches the machine's physical memory and frees it on demand or on a schedule.",
         "Vigila la memoria física del equipo y la libera cuando se le pide o cada cierto tiempo."},
        {"options heading", [](bool) { return KestroCommandLine().helpText().section(QLatin1Char('\n'), 3, 3); },
         "Options:", "Opciones:"},
        {"--help",
         [](bool) {
             // Takes the description of the -h line. Splitting at double spaces and keeping
             // everything from the second field drops the option column. Trimming then removes the
             // separators left by the padding; a double space inside the description would still
             // come back whole.
             return lineStarting(KestroCommandLine().helpText(), QStringLiteral("-h"))
                 .section(QStringLiteral("  "), 1)
                 .trimmed();
         },
         "Show this help and exit.", "Muestra esta ayuda y termina."},
        {"--version",
         [](bool) {
             // The same extraction for the -v line's description.
             return lineStarting(KestroCommandLine().helpText(), QStringLiteral("-v"))
                 .section(QStringLiteral("  "), 1)
                 .trimmed();
         },
         "Show the version and exit.", "Muestra la versión y termina."},
        {"--minimized", [](bool) { return KestroCommandLine().minimized.description(); },
         "Start hidden behind the notification-area icon (shown normally where the desktop has no notification area).",
         "Empieza oculto tras el icono del área de notificación (se muestra como siempre donde el escritorio no tiene "
         "área de notificación)."},
        {"--optimise", [](bool) { return KestroCommandLine().optimise.description(); },
         "Free memory once, print what was freed, and exit. Needs no display.",
         "Libera memoria una vez, escribe lo que se liberó y termina. No necesita pantalla."},
        {"--verbose", [](bool) { return KestroCommandLine().verbose.description(); },
         "With --optimise: print the technical detail of what the kernel was asked and what it did.",
         "Con --optimise: escribe el detalle técnico de lo que se pidió al núcleo y de lo que hizo."},
        {"unknown option", [](bool) { return usageError({QStringLiteral("--bogus")}); },
         "kestro: Unknown option 'bogus'.\nTry 'kestro --help' for more information.\n",
         "kestro: Opción desconocida 'bogus'.\nPruebe 'kestro --help' para más información.\n"},
        {"unknown options",
         [](bool) {
             // Two unknown options switch to the plural message, which lists their names without
             // dashes, separated by a comma.
             return usageError({QStringLiteral("--a"), QStringLiteral("--b")});
         },
         "kestro: Unknown options: a, b.\nTry 'kestro --help' for more information.\n",
         "kestro: Opciones desconocidas: a, b.\nPruebe 'kestro --help' para más información.\n"},
        {"unexpected value", [](bool) { return usageError({QStringLiteral("--minimized=yes")}); },
         "kestro: Unexpected value after '--minimized'.\nTry 'kestro --help' for more information.\n",
         "kestro: Valor inesperado después de '--minimized'.\nPruebe 'kestro --help' para más información.\n"},
        {"missing value", [](bool) { return usageError({QStringLiteral("-platform")}); },
         "kestro: Missing value after '-platform'.\nTry 'kestro --help' for more information.\n",
         "kestro: Falta un valor después de '-platform'.\nPruebe 'kestro --help' para más información.\n"},
        {"unexpected argument", [](bool) { return usageError({QStringLiteral("stray")}); },
         "kestro: Unexpected argument 'stray'.\nTry 'kestro --help' for more information.\n",
         "kestro: Argumento inesperado 'stray'.\nPruebe 'kestro --help' para más información.\n"},
        {"--optimise with --minimized",
         [](bool) {
             // A usage error from a clash of two valid options rather than from a bad one; the
             // message names both and says why they cannot go together.
             return usageError({QStringLiteral("--optimise"), QStringLiteral("--minimized")});
         },
         "kestro: --optimise opens no window, so --minimized cannot go with it.\nTry 'kestro --help' for more "
         "information.\n",
         "kestro: --optimise no abre ninguna ventana, así que --minimized no puede ir con él.\nPruebe 'kestro --help' "
         "para más información.\n"},
        {"--verbose alone", [](bool) { return usageError({QStringLiteral("--verbose")}); },
         "kestro: --verbose goes with --optimise only.\nTry 'kestro --help' for more information.\n",
         "kestro: --verbose solo va con --optimise.\nPruebe 'kestro --help' para más información.\n"},
        {"--top", [](bool) { return KestroCommandLine().top.description(); },
         "Print the N largest applications (10 by default) and exit. Needs no display.",
         "Escribe las N aplicaciones que más memoria usan (10 si no se indica) y termina. No necesita pantalla."},
        {"--json", [](bool) { return KestroCommandLine().json.description(); },
         "With --top or --history, print one JSON object instead of a table; with --watch, one JSON object a line.",
         "Con --top o --history, escribe un objeto JSON en lugar de una tabla; con --watch, un objeto JSON por línea."},
        {"--history", [](bool) { return KestroCommandLine().history.description(); },
         "Print the memory of the last day as Kestro kept it, one line a minute with the five largest applications, "
         "and exit. Needs no display.",
         "Escribe la memoria del último día tal como Kestro la guardó, una línea por minuto con las cinco "
         "aplicaciones más grandes, y termina. No necesita pantalla."},
        {"--watch", [](bool) { return KestroCommandLine().watch.description(); },
         "Watch for low memory, print each warning as one line, and run until interrupted. Needs no display.",
         "Vigila si falta memoria, escribe cada aviso en una línea y sigue hasta que se le interrumpa. No necesita "
         "pantalla."},
        {"--app", [](bool) { return KestroCommandLine().app.description(); },
         "With --optimise, free the memory of this application alone (its id as --top lists it).",
         "Con --optimise, libera solo la memoria de esta aplicación (su identificador tal como lo muestra --top)."},
        {"--top with a wrong count", [](bool) { return usageError({QStringLiteral("--top"), QStringLiteral("0")}); },
         "kestro: --top takes a count of applications greater than 0, not '0'.\nTry 'kestro --help' for more "
         "information.\n",
         "kestro: --top admite un número de aplicaciones mayor que 0, no '0'.\nPruebe 'kestro --help' para más "
         "información.\n"},
        {"--top with --optimise",
         [](bool) {
             // --top refuses --optimise; the message says it goes alone or with --json.
             return usageError({QStringLiteral("--top"), QStringLiteral("--optimise")});
         },
         "kestro: --top opens no window and frees nothing: it goes alone, or with --json.\nTry 'kestro --help' for "
         "more information.\n",
         "kestro: --top no abre ninguna ventana ni libera nada: va solo o con --json.\nPruebe 'kestro --help' para "
         "más información.\n"},
        {"--watch with --minimized",
         [](bool) {
             // --watch refuses --minimized with a message of the same shape as the --top one.
             return usageError({QStringLiteral("--watch"), QStringLiteral("--minimized")});
         },
         "kestro: --watch opens no window and frees nothing: it goes alone, or with --json.\nTry 'kestro --help' for "
         "more information.\n",
         "kestro: --watch no abre ninguna ventana ni libera nada: va solo o con --json.\nPruebe 'kestro --help' "
         "para más información.\n"},
        {"--json alone", [](bool) { return usageError({QStringLiteral("--json")}); },
         "kestro: --json goes with --top, --watch or --history.\nTry 'kestro --help' for more information.\n",
         "kestro: --json va con --top, --watch o --history.\nPruebe 'kestro --help' para más información.\n"},
        {"--app without --optimise",
         [](bool) {
             // --app with a name but without --optimise is refused, and the message names both
             // conditions.
             return usageError({QStringLiteral("--app"), QStringLiteral("firefox")});
         },
         "kestro: --app goes with --optimise and names an application.\nTry 'kestro --help' for more information.\n",
         "kestro: --app va con --optimise y nombra una aplicación.\nPruebe 'kestro --help' para más información.\n"},
        // The memory details window, its plot and kestro --top.
        {"details title", details(QT_TRANSLATE_NOOP("DetailsTexts", "Memory details")), "Memory details",
         "Detalles de memoria"},
        {"tray menu details", details(QT_TRANSLATE_NOOP("DetailsTexts", "Details")), "Details", "Detalles"},
        {"figures tooltip", details(QT_TRANSLATE_NOOP("DetailsTexts", "Click for the memory details (F2)")),
         "Click for the memory details (F2)", "Pulse para ver los detalles de memoria (F2)"},
        {"span, hour", details(QT_TRANSLATE_NOOP("DetailsTexts", "Last hour")), "Last hour", "Última hora"},
        {"span, day", details(QT_TRANSLATE_NOOP("DetailsTexts", "Last day")), "Last day", "Último día"},
        {"summary", details(QT_TRANSLATE_NOOP("DetailsTexts", "Total %1, available %2")), "Total %1, available %2",
         "Total %1, disponible %2"},
        {"plot, in use", details(QT_TRANSLATE_NOOP("DetailsTexts", "In use")), "In use", "En uso"},
        {"plot, cache", details(QT_TRANSLATE_NOOP("DetailsTexts", "Cache")), "Cache", "Caché"},
        {"plot, swap", details(QT_TRANSLATE_NOOP("DetailsTexts", "Swap")), "Swap", "Intercambio"},
        {"plot, pressure", details(QT_TRANSLATE_NOOP("DetailsTexts", "Pressure")), "Pressure", "Presión"},
        {"plot, no pressure", details(QT_TRANSLATE_NOOP("DetailsTexts", "No pressure information")),
         "No pressure information", "Sin información de presión"},
        {"pressure",
         details(QT_TRANSLATE_NOOP("DetailsTexts", "Memory pressure (last 10 s): some programs waited %1 % of the "
                                                   "time, all at once %2 %")),
         "Memory pressure (last 10 s): some programs waited %1 % of the time, all at once %2 %",
         "Presión de memoria (últimos 10 s): algún programa esperó el %1 % del tiempo, todos a la vez el %2 %"},
        {"pressure, no file",
         details(QT_TRANSLATE_NOOP("DetailsTexts",
                                   "Memory pressure: unavailable (this kernel gives no pressure information)")),
         "Memory pressure: unavailable (this kernel gives no pressure information)",
         "Presión de memoria: no disponible (este núcleo no da información de presión)"},
        {"pressure, unreadable",
         details(QT_TRANSLATE_NOOP("DetailsTexts", "Memory pressure: unavailable (the pressure file cannot be read)")),
         "Memory pressure: unavailable (the pressure file cannot be read)",
         "Presión de memoria: no disponible (no se puede leer el archivo de presión)"},
        {"column application", details(QT_TRANSLATE_NOOP("DetailsTexts", "Application")), "Application", "Aplicación"},
        {"column memory", details(QT_TRANSLATE_NOOP("DetailsTexts", "Memory")), "Memory", "Memoria"},
        {"column anonymous", details(QT_TRANSLATE_NOOP("DetailsTexts", "Own data")), "Own data", "Datos propios"},
        {"column file", details(QT_TRANSLATE_NOOP("DetailsTexts", "Files")), "Files", "Archivos"},
        {"column change", details(QT_TRANSLATE_NOOP("DetailsTexts", "Change (10 min)")), "Change (10 min)",
         "Cambio (10 min)"},
        {"filter", details(QT_TRANSLATE_NOOP("DetailsTexts", "Filter by name or id")), "Filter by name or id",
         "Filtrar por nombre o identificador"},
        {"column processes", details(QT_TRANSLATE_NOOP("DetailsTexts", "Processes")), "Processes", "Procesos"},
        {"column pid", details(QT_TRANSLATE_NOOP("DetailsTexts", "PID")), "PID", "PID"},
        {"column command line", details(QT_TRANSLATE_NOOP("DetailsTexts", "Command line")), "Command line",
         "Línea de órdenes"},
        {"processes of", details(QT_TRANSLATE_NOOP("DetailsTexts", "Processes of %1")), "Processes of %1",
         "Procesos de %1"},
        {"other users' tooltip",
         details(QT_TRANSLATE_NOOP("DetailsTexts", "Other users' processes are measured by their resident memory: "
                                                   "pages they share are counted once for each.")),
         "Other users' processes are measured by their resident memory: pages they share are counted once for each.",
         "Los procesos de otros usuarios se miden por su memoria residente: las páginas que comparten se cuentan una "
         "vez por cada uno."},
        {"row, session",
         [](bool) { return DetailsTexts::applicationName(applicationOf(ApplicationUsage::Kind::Session)); },
         "Session", "Sesión"},
        {"row, system",
         [](bool) { return DetailsTexts::applicationName(applicationOf(ApplicationUsage::Kind::System)); },
         "System", "Sistema"},
        {"row, other users",
         [](bool) {
             // A Program row shared with other users keeps the application's own name and adds the
             // translated suffix in brackets.
             return DetailsTexts::applicationName(applicationOf(ApplicationUsage::Kind::Program, true));
         },
         "firefox (other users)", "firefox (otros usuarios)"},
        {"sizes",
         [](bool) {
             // 512 << 20 bytes reads "512 MB" and 1536 << 20 reads "1.5 GB", with a decimal comma
             // in Spanish. A negative change carries the minus sign −, not a hyphen, and a missing
             // change shows as —.
             return DetailsTexts::size(512ull << 20) + QLatin1Char(' ') + DetailsTexts::size(1536ull << 20)
                    + QLatin1Char(' ') + DetailsTexts::change(-int64_t(40) * (1 << 20)) + QLatin1Char(' ')
                    + DetailsTexts::change(std::nullopt);
         },
         "512 MB 1.5 GB −40 MB —", "512 MB 1,5 GB −40 MB —"},
        // The low-memory warning, its actions and the setting.
        {"warning headline", [](bool) { return WatchTexts::headline(warning(23)); },
         "Low memory: Firefox grew by 2.1 GB in 10 minutes", "Memoria baja: Firefox ha crecido 2,1 GB en 10 minutos"},
        {"warning headline, last minute",
         [](bool) {
             // Pressure 23 with growth, as in the plain headline; only the span differs below.
             LowMemoryWarning w = warning(23);
             // Sixty seconds changes the time phrase to "in the last minute"; the rest of the
             // headline is unchanged.
             w.spanSeconds = 60;
             return WatchTexts::headline(w);
         },
         "Low memory: Firefox grew by 2.1 GB in the last minute",
         "Memoria baja: Firefox ha crecido 2,1 GB en el último minuto"},
        {"warning headline, nothing grew", [](bool) { return WatchTexts::headline(warning(23, false)); },
         "Low memory: 307 MB available", "Memoria baja: 307 MB disponibles"},
        {"warning body", [](bool) { return WatchTexts::body(warning(23)); },
         "Memory pressure 23 %, 307 MB available of 10.0 GB. Largest: Editor (3.0 GB).",
         "Presión de memoria 23 %, 307 MB disponibles de 10,0 GB. La mayor: Editor (3,0 GB)."},
        {"warning body, no pressure", [](bool) { return WatchTexts::body(warning(std::nullopt)); },
         "307 MB available of 10.0 GB. Largest: Editor (3.0 GB).",
         "307 MB disponibles de 10,0 GB. La mayor: Editor (3,0 GB)."},
        {"tooltip line", [](bool) { return WatchTexts::tooltipLine(warning(2.5).sample); },
         "Memory low: pressure 2.5 %, 307 MB available", "Memoria baja: presión 2,5 %, 307 MB disponibles"},
        {"tooltip line, no pressure", [](bool) { return WatchTexts::tooltipLine(warning(std::nullopt).sample); },
         "Memory low: 307 MB available", "Memoria baja: 307 MB disponibles"},
        {"action details", [](bool) { return WatchTexts::detailsAction(); }, "Details", "Detalles"},
        {"action optimise", [](bool) { return WatchTexts::optimiseAction(); }, "Optimize", "Optimizar"},
        {"setting", [](bool) { return WatchTexts::settingText(); }, "Warn when memory runs low",
         "Avisar cuando falte memoria"},
        // Freeing one application's memory: the button, and why it cannot.
        {"free button", [](bool) { return WatchTexts::freeButton(); }, "Free memory", "Liberar memoria"},
        {"cannot, system",
         watch(QT_TRANSLATE_NOOP("WatchTexts",
                                 "This system does not let a program ask for one application's memory back.")),
         "This system does not let a program ask for one application's memory back.",
         "Este sistema no permite a un programa pedir que se libere la memoria de una aplicación."},
        {"cannot, another user's", watch(QT_TRANSLATE_NOOP("WatchTexts", "This application belongs to another user.")),
         "This application belongs to another user.", "Esta aplicación pertenece a otro usuario."},
        {"cannot, not delegated",
         watch(QT_TRANSLATE_NOOP("WatchTexts", "This application's memory is not counted apart from the rest.")),
         "This application's memory is not counted apart from the rest.",
         "La memoria de esta aplicación no se cuenta aparte del resto."},
        {"cannot, old kernel",
         watch(QT_TRANSLATE_NOOP("WatchTexts", "This system's kernel cannot free one application's memory (it needs "
                                               "Linux 5.19 or later).")),
         "This system's kernel cannot free one application's memory (it needs Linux 5.19 or later).",
         "El núcleo de este sistema no puede liberar la memoria de una aplicación (necesita Linux 5.19 o posterior)."},
        {"cannot, no unit",
         watch(QT_TRANSLATE_NOOP("WatchTexts", "Only an application started as a unit of its own can be freed alone.")),
         "Only an application started as a unit of its own can be freed alone.",
         "Solo se puede liberar por separado una aplicación iniciada como unidad propia."},
        {"--optimise --app, unknown id",
         [](bool) {
             // Language::text looks the source up within the named context. The %1 placeholder is
             // expected to survive untouched in both languages, to be filled in later by whoever
             // shows the message.
             return Language::text("OptimiseCommand",
                                   "No running application has the id %1. 'kestro --top' lists the running "
                                   "applications and their ids.");
         },
         "No running application has the id %1. 'kestro --top' lists the running applications and their ids.",
         "Ninguna aplicación en marcha tiene el identificador %1. 'kestro --top' lista las aplicaciones en marcha y "
         "sus identificadores."},
        {"--optimise --app, an application with no unit",
         [](bool) {
             // Same context and placeholder rule as the unknown-id message above.
             return Language::text("OptimiseCommand",
                                   "The application %1 does not run as a unit of its own: its memory cannot be "
                                   "freed alone.");
         },
         "The application %1 does not run as a unit of its own: its memory cannot be freed alone.",
         "La aplicación %1 no se ejecuta como una unidad propia: su memoria no se puede liberar por separado."},
        {"settings not saved",
         [](bool) {
             // The line breaks and the blank lines are part of the text, so the Spanish
             // translation must keep both %1 and %2 and the same layout.
             return Language::text("frmconfig",
                                   "The settings could not be saved to\n%1\n\nReason: %2\n\nThe file was left as it "
                                   "was, and this window keeps your changes, so you can try again or close it.");
         },
         "The settings could not be saved to\n%1\n\nReason: %2\n\nThe file was left as it was, and this window keeps "
         "your changes, so you can try again or close it.",
         "No se pudo guardar la configuración en\n%1\n\nMotivo: %2\n\nEl archivo quedó como estaba y esta ventana "
         "conserva sus cambios: puede volver a intentarlo o cerrarla."},
        {"log-on start not set",
         [](bool) {
             // Looked up under the frmconfig context, like the save failure above; %1 is left for
             // the reason.
             return Language::text("frmconfig", "Kestro could not set itself to start when you log on: %1.");
         },
         "Kestro could not set itself to start when you log on: %1.",
         "Kestro no pudo configurarse para iniciarse al iniciar la sesión: %1."},
        {"log-on start not removed",
         [](bool) {
             // The reverse of the log-on start message, under the same context and with the same
             // trailing %1.
             return Language::text("frmconfig", "Kestro could not stop itself from starting when you log on: %1.");
         },
         "Kestro could not stop itself from starting when you log on: %1.",
         "Kestro no pudo dejar de iniciarse al iniciar la sesión: %1."},
        {"no web browser",
         [](bool) {
             // Looked up under the frmindex context; the blank line before the %1 address is part
             // of the expected text in both languages.
             return Language::text("frmindex", "No web browser could be started. The address is:\n\n%1");
         },
         "No web browser could be started. The address is:\n\n%1",
         "No se pudo abrir ningún navegador web. La dirección es:\n\n%1"},
    };
    // Language::use changes global state, so the language is set right before each call rather
    // than once per block; after the loop, Spanish is left active.
    for (const TextCase& c : cases) {
        Language::use(Language::kEnglishKey);
        // The bool only tells the case which language is in use; every case function here ignores
        // it and relies on the global set just above.
        EXPECT_EQ(c.text(true), QString::fromUtf8(c.english)) << c.what << ", in English";
        Language::use(Language::kSpanishKey);
        EXPECT_EQ(c.text(false), QString::fromUtf8(c.spanish)) << c.what << ", in Spanish";
    }
}
